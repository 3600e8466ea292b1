# Grades the sample of the run directory: the right square passes, the wrong drawing fails
# on its picture alone, the endless loop times out.
#   GRADER    tavrel-grade
#   SAMPLE    the run directory's 评分示例 folder
#   WORK_DIR  where the results go, emptied first
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${GRADER} --task ${SAMPLE}/正方形 --time-limit 2 --out ${WORK_DIR} ${SAMPLE}/学生
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tavrel-grade ended with ${status}:\n${output}${errors}")
endif()
file(STRINGS ${WORK_DIR}/results.jsonl lines ENCODING UTF-8)
set(seen "")
foreach(line ${lines})
  string(JSON learner GET "${line}" learner)
  string(JSON status GET "${line}" status)
  string(JSON console_match GET "${line}" console_match)
  string(JSON difference GET "${line}" picture_difference)
  list(APPEND seen "${learner}:${status}")
  if(learner STREQUAL "王小明" AND NOT (console_match AND difference EQUAL 0))
    message(FATAL_ERROR "the right square differs from the reference: ${line}")
  endif()
  if(learner STREQUAL "李华" AND NOT (console_match AND difference GREATER 0.5))
    message(FATAL_ERROR "the wrong drawing should differ from the reference alone: ${line}")
  endif()
endforeach()
if(NOT seen STREQUAL "李华:failed;王小明:passed;张伟:timeout")
  message(FATAL_ERROR "statuses ${seen}, expected 李华:failed;王小明:passed;张伟:timeout (in the order of a class list)")
endif()
