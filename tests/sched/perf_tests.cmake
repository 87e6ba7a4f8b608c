# The load-time lookup structures against a plain walk over the tree, fed
# texts straight to the parse step, and the configuration generator they
# share with the benchmarks (tests/support).
set(_perf_dir ${CMAKE_CURRENT_LIST_DIR})

add_executable(sched_perf_tests
  ${_perf_dir}/perf_index_test.cpp
  ${_perf_dir}/perf_load_test.cpp)
target_link_libraries(sched_perf_tests PRIVATE camsched_options
  camsched_static camsched_test_support GTest::gtest_main camsched::tinyxml2)
gtest_discover_tests(sched_perf_tests NO_PRETTY_VALUES)
