# The function reference: the Jet 4 writer, the text sources, the generated databases of
# the run directory and the reader in reference/. Its texts are UTF-8, so this program
# keeps the compiler's UTF-8 literals.
if(NOT TAVREL_ENGINE_ONLY)
  file(GLOB reference_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_executable(tavrel_reference_tests ${reference_test_sources})
  target_link_libraries(tavrel_reference_tests PRIVATE
    tavrel_reference tavrel_access_database tavrel_mdb_writer tavrel_builtins GTest::gtest_main)
  target_compile_definitions(tavrel_reference_tests PRIVATE
    TAVREL_REFERENCE_FOLDER="${TAVREL_RUN_DIR}/函数库")
  set_target_properties(tavrel_reference_tests PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests AUTOMOC OFF)
  # The tests read the databases that the build generates.
  add_dependencies(tavrel_reference_tests tavrel_reference_databases)
  gtest_discover_tests(tavrel_reference_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TAVREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endif()
