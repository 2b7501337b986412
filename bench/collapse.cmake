# The largest level demolished by a script, run through the game itself (headless and, with a
# display, in a window), freezing and combining on and off.
add_executable(bench_collapse ${CMAKE_SOURCE_DIR}/bench/bench_collapse.cpp)
add_dependencies(bench_collapse demolab)
set_target_properties(bench_collapse PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
