# tavrel-run as a whole program: what it writes besides the console output (the animation
# of a run, the explanation of an error).
if(NOT TAVREL_ENGINE_ONLY)
  find_package(GIF REQUIRED)
  file(GLOB runner_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
  add_executable(tavrel_runner_tests ${runner_test_sources})
  target_link_libraries(tavrel_runner_tests PRIVATE tavrel_engine GTest::gtest_main Qt6::Gui GIF::GIF)
  target_compile_definitions(tavrel_runner_tests PRIVATE
    TAVREL_RUNNER="$<TARGET_FILE:tavrel-run>" TAVREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  add_dependencies(tavrel_runner_tests tavrel-run)
  set_target_properties(tavrel_runner_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(tavrel_runner_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
