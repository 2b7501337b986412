# Collapses of three catalogue levels, played in the game and timed frame by frame; --base runs an
# older build's bench_scale beside it.
add_executable(bench_scale ${CMAKE_SOURCE_DIR}/bench/bench_scale.cpp)
target_link_libraries(bench_scale PRIVATE demolab_runner demolab_game demolab_physics demolab_core)
set_target_properties(bench_scale PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
