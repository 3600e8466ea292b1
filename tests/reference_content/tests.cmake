# The content of the function reference: the generated databases against the registry of
# built-ins, their 首拼, their parameter lists and the examples in their remarks, which run
# through the engine with the turtle group on an offscreen panel. The texts of the
# databases are UTF-8, so this program keeps the compiler's UTF-8 literals.
if(NOT TAVREL_ENGINE_ONLY)
  add_executable(tavrel_reference_content_tests ${CMAKE_CURRENT_LIST_DIR}/reference_content_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../support/gui_test_main.cpp)
  target_link_libraries(tavrel_reference_content_tests PRIVATE
    tavrel_test_support tavrel_turtle tavrel_reference tavrel_access_database Qt6::Gui GTest::gtest)
  target_compile_definitions(tavrel_reference_content_tests PRIVATE
    TAVREL_REFERENCE_FOLDER="${TAVREL_RUN_DIR}/函数库")
  set_target_properties(tavrel_reference_content_tests PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests AUTOMOC OFF)
  # The tests read the databases that the build generates.
  add_dependencies(tavrel_reference_content_tests tavrel_reference_databases)
  gtest_discover_tests(tavrel_reference_content_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
