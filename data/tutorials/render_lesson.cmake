# Runs one lesson script through tavrel-run while building and keeps its drawing.
#   RUNNER    tavrel-run
#   SCRIPT    the script, UTF-8; SCRIPT with .in instead of .txt, when present, is the
#             standard input that its input boxes read (else they read nothing: cancelled)
#   INPUT     another file for that standard input (optional)
#   CALLED    scripts to put beside it, UTF-8, joined by "|" (optional)
#   EXTRA     further files to copy beside it, joined by "|" (optional)
#   WORK_DIR  a folder of its own, emptied first
#   CANVAS    the canvas size, WxH
#   PICTURE   where the drawing goes (.png or .bmp)
#   OUTPUT    where the console output goes, UTF-8 (optional)
# A script that fails fails the build: tavrel-run exits with 1 after a script error.
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/code_page.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
get_filename_component(script_name ${SCRIPT} NAME)
string(REPLACE "|" ";" called "${CALLED}")
foreach(source ${called})
  get_filename_component(called_name ${source} NAME)
  tavrel_convert_to_code_page(${source} ${WORK_DIR}/${called_name})
endforeach()
string(REPLACE "|" ";" extra "${EXTRA}")
foreach(file ${extra})
  file(COPY ${file} DESTINATION ${WORK_DIR})
endforeach()
tavrel_convert_to_code_page(${SCRIPT} ${WORK_DIR}/${script_name})

string(REGEX REPLACE "\\.txt$" ".in" input ${SCRIPT})
if(DEFINED INPUT)
  set(input ${INPUT})
elseif(NOT EXISTS ${input})
  set(input /dev/null)
endif()
get_filename_component(picture_dir ${PICTURE} DIRECTORY)
file(MAKE_DIRECTORY ${picture_dir})
# The build may run where a display is named but cannot be reached; the drawing needs none.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${RUNNER} --canvas ${CANVAS} --save ${PICTURE} ${WORK_DIR}/${script_name}
  WORKING_DIRECTORY ${WORK_DIR}
  INPUT_FILE ${input}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 300)
if(NOT status EQUAL 0)
  file(REMOVE ${PICTURE})
  message(FATAL_ERROR "the lesson script ${SCRIPT} failed (status ${status}):\n${output}${errors}")
endif()
if(DEFINED OUTPUT)
  get_filename_component(output_dir ${OUTPUT} DIRECTORY)
  file(MAKE_DIRECTORY ${output_dir})
  file(WRITE ${OUTPUT} "${output}")
endif()
