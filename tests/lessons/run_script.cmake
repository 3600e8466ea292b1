# Runs one lesson or example script through tavrel-run and expects it to end without error.
#   RUNNER         tavrel-run
#   SCRIPT         the script, UTF-8
#   COMPANION_DIR  every .txt there is converted beside it, so that 调用 finds it
#   PICTURE_DIR    every .bmp there is copied beside it, for the scripts that load pictures
#   INPUT          standard input (empty: none, so the first input box is cancelled)
#   EXPECTED       optional: the expected standard output, UTF-8
#   CHECK_HEADER   ON: the first line must be a comment that says in Chinese what the script shows
#   WORK_DIR       a folder of its own, emptied first
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/code_page.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../classroom_guard.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
tavrel_skip_while_classroom_profile_is_on(${RUNNER} ${WORK_DIR})
file(GLOB companions ${COMPANION_DIR}/*.txt)
foreach(source ${companions} ${SCRIPT})
  get_filename_component(source_name ${source} NAME)
  tavrel_convert_to_code_page(${source} ${WORK_DIR}/${source_name})
endforeach()
file(GLOB pictures ${PICTURE_DIR}/*.bmp)
foreach(picture ${pictures})
  file(COPY ${picture} DESTINATION ${WORK_DIR})
endforeach()

if(CHECK_HEADER)
  file(STRINGS ${SCRIPT} first_line LIMIT_COUNT 1 ENCODING UTF-8)
  # A byte outside printable ASCII is part of a Chinese character.
  string(REGEX MATCH "^//.*[^ -~]" header "${first_line}")
  if(NOT header)
    message(FATAL_ERROR "${SCRIPT} does not begin with a Chinese comment line: ${first_line}")
  endif()
endif()

set(input ${INPUT})
if(NOT input)
  set(input /dev/null)
endif()
get_filename_component(script_name ${SCRIPT} NAME)
execute_process(COMMAND ${RUNNER} ${WORK_DIR}/${script_name}
  WORKING_DIRECTORY ${WORK_DIR}
  INPUT_FILE ${input}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120)
if(NOT status EQUAL 0 OR output MATCHES "错误信息：")
  message(FATAL_ERROR "${script_name} ended with status ${status}\n${output}${errors}")
endif()
if(EXPECTED)
  file(READ ${EXPECTED} expected)
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "output differs\n--- expected\n${expected}--- actual\n${output}")
  endif()
endif()
