# tavrel-run obeys the teacher's classroom file as the workbench does: with the profile
# switched on there, a script cannot write beside its folder; switched off, it can.
#   RUNNER    tavrel-run
#   WORK_DIR  a folder of its own, emptied first
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/code_page.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../classroom_guard.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/learner)
tavrel_skip_while_classroom_profile_is_on(${RUNNER} ${WORK_DIR})
file(WRITE ${WORK_DIR}/write.utf8 "控台输出(写文本文件(\"../outside.txt\", \"x\"))\n")
tavrel_convert_to_code_page(${WORK_DIR}/write.utf8 ${WORK_DIR}/learner/write.txt)

foreach(setting "enabled=1:0" "enabled=0:1")
  string(REPLACE ":" ";" parts "${setting}")
  list(GET parts 0 line)
  list(GET parts 1 expected)
  file(REMOVE ${WORK_DIR}/outside.txt)
  file(WRITE ${WORK_DIR}/classroom.ini "[classroom]\n${line}\n")
  set(ENV{TAVREL_CLASSROOM_INI} ${WORK_DIR}/classroom.ini)
  set(ENV{QT_QPA_PLATFORM} offscreen)
  execute_process(COMMAND ${RUNNER} ${WORK_DIR}/learner/write.txt OUTPUT_VARIABLE output RESULT_VARIABLE status TIMEOUT 60)
  if(NOT output MATCHES "\n${expected}\n")
    message(FATAL_ERROR "with ${line} the write outside answered otherwise than ${expected}:\n${output}")
  endif()
endforeach()

# The switch fails closed: a value it does not understand (a comment after the value is
# part of it) or a file that cannot be read keeps the profile on, with a warning.
function(expect_fenced what)
  file(REMOVE ${WORK_DIR}/outside.txt)
  execute_process(COMMAND ${RUNNER} ${WORK_DIR}/learner/write.txt
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
  if(NOT output MATCHES "\n0\n" OR NOT errors MATCHES "classroom profile is on")
    message(FATAL_ERROR "with ${what} the profile was not on with a warning:\n${output}\n${errors}")
  endif()
endfunction()
file(WRITE ${WORK_DIR}/classroom.ini "[classroom]\nenabled=0 ; off\n")
expect_fenced("enabled=0 ; off")
file(REMOVE ${WORK_DIR}/classroom.ini)
file(MAKE_DIRECTORY ${WORK_DIR}/classroom.ini)
expect_fenced("a settings file that cannot be read")
