# Limits that a learner's script meets on a real machine: a memory cgroup, an address-space
# limit, and a full disk.
# Each test makes its limit itself where the machine lets it and is skipped with its reason
# elsewhere.
if(NOT TAVREL_ENGINE_ONLY)
  foreach(test memory_cgroup full_disk)
    add_test(NAME limits/${test}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${test}.sh $<TARGET_FILE:tavrel-run> ${PROJECT_SOURCE_DIR})
    set_tests_properties(limits/${test} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()
  add_test(NAME limits/canvas_memory
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/canvas_memory.sh $<TARGET_FILE:tavrel-run> $<TARGET_FILE:tavrel-grade>)
  set_tests_properties(limits/canvas_memory PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
