add_executable(bench_rooms ${CMAKE_SOURCE_DIR}/bench/bench_rooms.cpp)
target_link_libraries(bench_rooms PRIVATE demolab_net Threads::Threads)
target_compile_options(bench_rooms PRIVATE ${DEMOLAB_NET_NO_RESTRICT})
add_dependencies(bench_rooms demolab-server)
# Beside the server it starts: build/bench_rooms finds build/demolab-server.
set_target_properties(bench_rooms PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
