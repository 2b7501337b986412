add_executable(bench_fracture ${CMAKE_SOURCE_DIR}/bench/bench_fracture.cpp)
target_link_libraries(bench_fracture PRIVATE demolab_fracture benchmark::benchmark benchmark::benchmark_main)
