# Tests of the system built-ins that need programs of their own: the helper that 运行
# starts, and the sound tests, which choose SDL's audio driver themselves (dummy, or disk
# to look at the samples) and so run in programs of their own.
add_executable(tavrel_test_child ${CMAKE_CURRENT_LIST_DIR}/test_child.cpp)
set_target_properties(tavrel_test_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

function(tavrel_system_test_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE tavrel_test_support GTest::gtest_main)
  tavrel_gbk_literals(${name})
  target_compile_definitions(${name} PRIVATE
    TAVREL_TEST_CHILD="$<TARGET_FILE:tavrel_test_child>"
    TAVREL_SOUND_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures/sound")
  add_dependencies(${name} tavrel_test_child)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()

tavrel_system_test_program(tavrel_system_tests
  ${CMAKE_CURRENT_LIST_DIR}/system_process_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/system_sound_test.cpp)
tavrel_system_test_program(tavrel_sound_disk_tests ${CMAKE_CURRENT_LIST_DIR}/sound_disk_test.cpp)

# A stand-in for SDL_mixer without its functions, and the runner playing sounds with it.
if(TARGET tavrel-run)
  add_library(tavrel_stand_in_sdl_mixer SHARED ${CMAKE_CURRENT_LIST_DIR}/stand_in/empty_library.cpp)
  set_target_properties(tavrel_stand_in_sdl_mixer PROPERTIES
    OUTPUT_NAME SDL2_mixer-2.0 SUFFIX .so.0 NO_SONAME ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/stand_in_libraries)
  add_test(NAME runner/sound_libraries
    COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:tavrel-run> -DWORK_DIR=${CMAKE_BINARY_DIR}/golden/sound_libraries
      -DFIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures/sound
      -DSTAND_IN_DIR=$<TARGET_FILE_DIR:tavrel_stand_in_sdl_mixer>
      -P ${CMAKE_CURRENT_LIST_DIR}/sound_libraries.cmake)
  set_tests_properties(runner/sound_libraries PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
endif()
