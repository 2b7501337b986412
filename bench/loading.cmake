# Selecting and starting every catalogue level in the game, timed frame by frame.
add_executable(bench_loading ${CMAKE_SOURCE_DIR}/bench/bench_loading.cpp)
target_link_libraries(bench_loading PRIVATE demolab_runner demolab_game demolab_physics demolab_core)
set_target_properties(bench_loading PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
