add_executable(bench_explosion ${CMAKE_SOURCE_DIR}/bench/bench_explosion.cpp)
target_link_libraries(bench_explosion PRIVATE demolab_game demolab_physics demolab_core)
