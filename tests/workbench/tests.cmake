# The workbench tests: Qt Test classes run by one program on the offscreen platform, and
# the function keys on a virtual X display.
if(NOT TAVREL_ENGINE_ONLY AND TARGET tavrel_workbench)
  # Every class that a test file registers with TAVREL_WORKBENCH_TEST(Class) is one test;
  # the files are read again whenever one of them changes.
  function(tavrel_workbench_test_classes out)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
    set(classes)
    foreach(source ${ARGN})
      file(STRINGS ${source} registrations REGEX "^TAVREL_WORKBENCH_TEST\\([A-Za-z0-9_]+\\);")
      foreach(registration ${registrations})
        string(REGEX REPLACE "^TAVREL_WORKBENCH_TEST\\(([A-Za-z0-9_]+)\\);.*" "\\1" test_class "${registration}")
        list(APPEND classes ${test_class})
      endforeach()
    endforeach()
    set(${out} ${classes} PARENT_SCOPE)
  endfunction()

  set(workbench_tests_dir ${CMAKE_CURRENT_LIST_DIR})
  file(GLOB workbench_test_sources CONFIGURE_DEPENDS ${workbench_tests_dir}/*.cpp ${workbench_tests_dir}/*.h)

  add_executable(tavrel_workbench_tests ${workbench_test_sources})
  target_include_directories(tavrel_workbench_tests PRIVATE ${PROJECT_SOURCE_DIR})
  # The function reference tests write small databases of their own.
  target_link_libraries(tavrel_workbench_tests PRIVATE tavrel_workbench tavrel_mdb_writer Qt6::Test)
  target_compile_definitions(tavrel_workbench_tests PRIVATE TAVREL_PROGRAM="$<TARGET_FILE:tavrel>")
  add_dependencies(tavrel_workbench_tests tavrel)
  set_target_properties(tavrel_workbench_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  tavrel_workbench_test_classes(workbench_test_classes ${workbench_test_sources})
  foreach(test_class ${workbench_test_classes})
    add_test(NAME workbench/${test_class} COMMAND tavrel_workbench_tests ${test_class})
    set_tests_properties(workbench/${test_class} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endforeach()

  # The tests on a virtual X display: a program of their own with the same main() and
  # helpers, and the classes of xcb/.
  set(workbench_test_support ${workbench_test_sources})
  list(FILTER workbench_test_support EXCLUDE REGEX "_test\\.cpp$")
  file(GLOB xcb_test_sources CONFIGURE_DEPENDS ${workbench_tests_dir}/xcb/*_test.cpp)
  add_executable(tavrel_workbench_xcb_tests ${workbench_test_support} ${xcb_test_sources})
  target_include_directories(tavrel_workbench_xcb_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(tavrel_workbench_xcb_tests PRIVATE tavrel_workbench Qt6::Test)
  set_target_properties(tavrel_workbench_xcb_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  tavrel_workbench_test_classes(xcb_test_classes ${xcb_test_sources})
  foreach(test_class ${xcb_test_classes})
    add_test(NAME workbench/${test_class}
      COMMAND ${CMAKE_COMMAND} -DTEST=$<TARGET_FILE:tavrel_workbench_xcb_tests> -DCLASS=${test_class}
        -P ${workbench_tests_dir}/xcb/run_under_xvfb.cmake)
    set_tests_properties(workbench/${test_class} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
  endforeach()
endif()
