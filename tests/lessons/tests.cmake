# The lessons and the example scripts. Every lesson script, every script a lesson calls and
# every example script runs through tavrel-run and must end without an error; a script that
# asks for input reads NAME.in and runs once more with no input at all, which cancels its
# first input box. examples/NAME.out and lessons/NAME.out are expected console outputs. The run
# directory's tutorial folder must hold exactly the pages its index lists, with their pictures.
# The code check finds nothing to warn about in any of them.
if(NOT TAVREL_ENGINE_ONLY)
  set(tutorial_sources ${PROJECT_SOURCE_DIR}/data/tutorials)
  set(example_sources ${PROJECT_SOURCE_DIR}/data/examples)

  function(tavrel_script_test test_name script companion_dir input expected check_header)
    set(arguments -DRUNNER=$<TARGET_FILE:tavrel-run> -DSCRIPT=${script}
      -DCOMPANION_DIR=${companion_dir} -DPICTURE_DIR=${TAVREL_RUN_DIR}/脚本目录1
      -DINPUT=${input} -DEXPECTED=${expected} -DCHECK_HEADER=${check_header})
    add_test(NAME ${test_name}
      COMMAND ${CMAKE_COMMAND} ${arguments} -DWORK_DIR=${CMAKE_BINARY_DIR}/lessons/${test_name}
        -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run_script.cmake)
    set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      SKIP_REGULAR_EXPRESSION "SKIPPED:")
    if(input)
      add_test(NAME ${test_name}/cancelled
        COMMAND ${CMAKE_COMMAND} ${arguments} -DINPUT= -DEXPECTED=
          -DWORK_DIR=${CMAKE_BINARY_DIR}/lessons/cancelled/${test_name}
          -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/run_script.cmake)
      set_tests_properties(${test_name}/cancelled PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        SKIP_REGULAR_EXPRESSION "SKIPPED:")
    endif()
  endfunction()

  file(GLOB lesson_scripts CONFIGURE_DEPENDS ${tutorial_sources}/scripts/*.txt
    ${tutorial_sources}/called/*.txt ${tutorial_sources}/pictures/*.txt)
  foreach(script ${lesson_scripts})
    get_filename_component(name ${script} NAME_WLE)
    get_filename_component(folder ${script} DIRECTORY)
    get_filename_component(folder ${folder} NAME)
    set(input "")
    if(EXISTS ${tutorial_sources}/${folder}/${name}.in)
      set(input ${tutorial_sources}/${folder}/${name}.in)
    endif()
    # The pages quote what the lesson scripts print and explain it; lessons/NAME.out keeps
    # that output, so that a changed built-in cannot silently contradict a lesson.
    set(expected "")
    if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/lessons/${name}.out)
      set(expected ${CMAKE_CURRENT_LIST_DIR}/lessons/${name}.out)
    endif()
    tavrel_script_test(lessons/${folder}/${name} ${script} ${tutorial_sources}/called "${input}" "${expected}" OFF)
  endforeach()

  file(GLOB example_scripts CONFIGURE_DEPENDS ${example_sources}/*.txt)
  foreach(script ${example_scripts})
    get_filename_component(name ${script} NAME_WLE)
    set(input "")
    if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/examples/${name}.in)
      set(input ${CMAKE_CURRENT_LIST_DIR}/examples/${name}.in)
    endif()
    set(expected "")
    if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/examples/${name}.out)
      set(expected ${CMAKE_CURRENT_LIST_DIR}/examples/${name}.out)
    endif()
    tavrel_script_test(examples/${name} ${script} ${example_sources} "${input}" "${expected}" ON)
  endforeach()

  set(checked_scripts ${lesson_scripts} ${example_scripts})
  list(JOIN checked_scripts "|" checked_scripts)
  add_test(NAME lessons/code_check
    COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:tavrel-run> "-DSCRIPTS=${checked_scripts}"
      -P ${CMAKE_CURRENT_LIST_DIR}/code_check.cmake)

  add_test(NAME lessons/index
    COMMAND ${CMAKE_COMMAND} -DTUTORIAL_DIR=${TAVREL_RUN_DIR}/教程 -DSOURCE_INDEX=${tutorial_sources}/目录.txt
      -P ${CMAKE_CURRENT_LIST_DIR}/check_tutorial.cmake)
endif()
