# The grader: a folder of learners' scripts with every status, and the sample task of the
# run directory's 评分示例 folder.
if(NOT TAVREL_ENGINE_ONLY)
  add_test(NAME grader/statuses
    COMMAND ${CMAKE_COMMAND} -DGRADER=$<TARGET_FILE:tavrel-grade> -DSOURCE=${CMAKE_CURRENT_LIST_DIR}
      -DWORK_DIR=${CMAKE_BINARY_DIR}/grader/statuses -P ${CMAKE_CURRENT_LIST_DIR}/grade_statuses.cmake)
  add_test(NAME grader/sample
    COMMAND ${CMAKE_COMMAND} -DGRADER=$<TARGET_FILE:tavrel-grade> -DSAMPLE=${TAVREL_RUN_DIR}/评分示例
      -DWORK_DIR=${CMAKE_BINARY_DIR}/grader/sample -P ${CMAKE_CURRENT_LIST_DIR}/grade_sample.cmake)
endif()
