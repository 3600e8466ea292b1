# The grader: its comparisons of console texts and pictures, a folder of learners' scripts
# with every status, task folders and the grader's own run, the sample task of the run directory's 评分示例 folder, and the
# teacher's classroom file as tavrel-run reads it.
if(NOT TAVREL_ENGINE_ONLY)
  add_executable(tavrel_grade_tests ${CMAKE_CURRENT_LIST_DIR}/compare_test.cpp)
  target_link_libraries(tavrel_grade_tests PRIVATE tavrel_grade GTest::gtest_main)
  set_target_properties(tavrel_grade_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(tavrel_grade_tests DISCOVERY_MODE PRE_TEST)
  add_test(NAME grader/statuses
    COMMAND ${CMAKE_COMMAND} -DGRADER=$<TARGET_FILE:tavrel-grade> -DSOURCE=${CMAKE_CURRENT_LIST_DIR}
      -DWORK_DIR=${CMAKE_BINARY_DIR}/grader/statuses -P ${CMAKE_CURRENT_LIST_DIR}/grade_statuses.cmake)
  add_test(NAME grader/tasks
    COMMAND ${CMAKE_COMMAND} -DGRADER=$<TARGET_FILE:tavrel-grade> -DWORK_DIR=${CMAKE_BINARY_DIR}/grader/tasks
      -P ${CMAKE_CURRENT_LIST_DIR}/grade_tasks.cmake)
  add_test(NAME grader/sample
    COMMAND ${CMAKE_COMMAND} -DGRADER=$<TARGET_FILE:tavrel-grade> -DSAMPLE=${TAVREL_RUN_DIR}/评分示例
      -DWORK_DIR=${CMAKE_BINARY_DIR}/grader/sample -P ${CMAKE_CURRENT_LIST_DIR}/grade_sample.cmake)
  add_test(NAME grader/classroom-file
    COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:tavrel-run>
      -DWORK_DIR=${CMAKE_BINARY_DIR}/grader/classroom-file -P ${CMAKE_CURRENT_LIST_DIR}/classroom_file.cmake)
  set_tests_properties(grader/classroom-file PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
endif()
