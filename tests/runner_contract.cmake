# The runner's exit statuses for what is not a script run: a script that cannot be read and
# wrong options end with status 2 and a message on standard error.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/ok.txt "x=1\n")

function(expect_status expected)
  execute_process(COMMAND ${RUNNER} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
    WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 60)
  if(NOT status STREQUAL expected)
    message(FATAL_ERROR "tavrel-run ${ARGN}: status ${status}, expected ${expected}\n${out}${err}")
  endif()
  if(expected STREQUAL "2" AND err STREQUAL "")
    message(FATAL_ERROR "tavrel-run ${ARGN}: no message on standard error")
  endif()
endfunction()

expect_status(2)
expect_status(2 ${WORK_DIR}/missing.txt)
expect_status(2 ${WORK_DIR})
expect_status(2 --no-such-option ${WORK_DIR}/ok.txt)
expect_status(2 ${WORK_DIR}/ok.txt ${WORK_DIR}/ok.txt)
expect_status(0 ${WORK_DIR}/ok.txt)
