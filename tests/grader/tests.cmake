# The grader: a folder of learners' scripts with every status.
if(NOT TAVREL_ENGINE_ONLY)
  add_test(NAME grader/statuses
    COMMAND ${CMAKE_COMMAND} -DGRADER=$<TARGET_FILE:tavrel-grade> -DSOURCE=${CMAKE_CURRENT_LIST_DIR}
      -DWORK_DIR=${CMAKE_BINARY_DIR}/grader/statuses -P ${CMAKE_CURRENT_LIST_DIR}/grade_statuses.cmake)
endif()
