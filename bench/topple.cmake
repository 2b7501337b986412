# Structures cut at their base: the game's falling groups against the same blocks glued into one
# body in raw Bullet. Runs the game next to it for the game's side.
add_executable(bench_topple ${CMAKE_SOURCE_DIR}/bench/bench_topple.cpp)
add_dependencies(bench_topple demolab)
target_link_libraries(bench_topple PRIVATE demolab_physics demolab_core)
target_compile_definitions(bench_topple PRIVATE DEMOLAB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
set_target_properties(bench_topple PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
