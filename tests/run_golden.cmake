# Runs one golden script through tavrel-run and compares its standard output.
#
# Beside NAME.out (the expected standard output, UTF-8, LF line ends) stand:
#   NAME.txt   the script, kept as UTF-8 and converted to code page 936 here; every other
#              .txt file of the folder is converted too, so that 调用 finds it, and every
#              .ejb file (a compiled script) is copied; without NAME.txt, NAME.ejb is run
#   NAME.args  optional: runner options, one per line, before the script
#   NAME.in    optional: standard input
#   NAME.code  optional: the expected exit status (else 1 when the output ends with the
#              error line " 异常终止", else 0)
#   NAME.check optional: a CMake script included afterwards to check files the script
#              wrote; the work folder is ${WORK_DIR}, and the script may fail with
#              message(FATAL_ERROR ...)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/code_page.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/classroom_guard.cmake)
get_filename_component(folder ${EXPECTED} DIRECTORY)
get_filename_component(name ${EXPECTED} NAME_WE)
string(REGEX REPLACE "\\.out$" "" base ${EXPECTED})

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
tavrel_skip_while_classroom_profile_is_on(${RUNNER} ${WORK_DIR})
file(GLOB sources ${folder}/*.txt)
foreach(source ${sources})
  get_filename_component(source_name ${source} NAME)
  tavrel_convert_to_code_page(${source} ${WORK_DIR}/${source_name})
endforeach()

file(GLOB compiled_scripts ${folder}/*.ejb)
foreach(compiled ${compiled_scripts})
  file(COPY ${compiled} DESTINATION ${WORK_DIR})
endforeach()
set(script ${WORK_DIR}/${name}.txt)
if(NOT EXISTS ${folder}/${name}.txt)
  set(script ${WORK_DIR}/${name}.ejb)
endif()

set(args "")
if(EXISTS ${base}.args)
  file(STRINGS ${base}.args args)
endif()
set(input_option "")
if(EXISTS ${base}.in)
  set(input_option INPUT_FILE ${base}.in)
endif()

execute_process(COMMAND ${RUNNER} ${args} ${script}
  WORKING_DIRECTORY ${WORK_DIR}
  ${input_option}
  OUTPUT_VARIABLE actual
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120)

file(READ ${EXPECTED} expected)
if(EXISTS ${base}.code)
  file(READ ${base}.code expected_status)
  string(STRIP "${expected_status}" expected_status)
elseif(expected MATCHES "\n 异常终止\n$")
  set(expected_status 1)
else()
  set(expected_status 0)
endif()

if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "output differs\n--- expected\n${expected}--- actual\n${actual}--- standard error\n${errors}")
endif()
if(NOT status STREQUAL expected_status)
  message(FATAL_ERROR "exit status ${status}, expected ${expected_status}\n${errors}")
endif()
if(EXISTS ${base}.check)
  include(${base}.check)
endif()
