# What the support check and releasing a falling group cost, this build beside an older one
# (--old PATH/demolab), played headless by both.
add_executable(bench_topple_cost ${CMAKE_SOURCE_DIR}/bench/bench_topple_cost.cpp)
add_dependencies(bench_topple_cost demolab)
target_compile_definitions(bench_topple_cost PRIVATE DEMOLAB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
set_target_properties(bench_topple_cost PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
