# Vocabulary, actuator and service tests, linked against the static archive.
# Each case runs in its own process, so every one starts from fresh singletons.
set(_svc_dir ${CMAKE_CURRENT_LIST_DIR})

add_executable(sched_vocabulary_tests ${_svc_dir}/vocabulary_test.cpp)
target_link_libraries(sched_vocabulary_tests PRIVATE camsched_options camsched_static GTest::gtest_main)
gtest_discover_tests(sched_vocabulary_tests NO_PRETTY_VALUES)

add_executable(sched_service_tests
  ${_svc_dir}/impl_test.cpp
  ${_svc_dir}/service_unit_test.cpp)
target_link_libraries(sched_service_tests PRIVATE camsched_options
  camsched_static camsched_test_support lumenperf_client cutils GTest::gtest_main)
gtest_discover_tests(sched_service_tests NO_PRETTY_VALUES)
