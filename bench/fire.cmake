add_executable(bench_fire ${CMAKE_SOURCE_DIR}/bench/bench_fire.cpp)
target_link_libraries(bench_fire PRIVATE demolab_game demolab_physics demolab_core)
