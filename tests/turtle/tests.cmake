# Turtle panel tests: a GoogleTest program on the panel (offscreen), and the pictures that
# the golden scripts of tests/scripts/turtle load as "../pictures/NAME", copied next to
# their working folders.
file(COPY ${CMAKE_CURRENT_LIST_DIR}/../fixtures/pictures DESTINATION ${CMAKE_BINARY_DIR}/golden/turtle)

if(NOT TAVREL_ENGINE_ONLY)
  file(GLOB turtle_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_executable(tavrel_turtle_tests ${turtle_test_sources} ${CMAKE_CURRENT_LIST_DIR}/../support/gui_test_main.cpp)
  target_link_libraries(tavrel_turtle_tests PRIVATE tavrel_turtle tavrel_test_support GTest::gtest)
  tavrel_gbk_literals(tavrel_turtle_tests)
  set_target_properties(tavrel_turtle_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(tavrel_turtle_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAVREL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endif()
