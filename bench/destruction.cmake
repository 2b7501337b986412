add_executable(bench_destruction ${CMAKE_SOURCE_DIR}/bench/bench_destruction.cpp)
target_link_libraries(bench_destruction PRIVATE demolab_game demolab_physics demolab_core benchmark::benchmark)
