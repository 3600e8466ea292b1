# The grader's handling of task folders and of its own run: a task it cannot read is an
# error, not a task without answers; a task without answers says so instead of passing
# everyone; a console-only task shows no drawings; the time limit holds on the clock; an
# interrupted grader writes nothing; the temporary folders of killed graders are cleaned
# up, those of running ones are not.
#   GRADER    tavrel-grade
#   WORK_DIR  a folder of its own, emptied first
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(WRITE ${WORK_DIR}/learners/正确.txt "控台输出(\"你好\")\n")
file(WRITE ${WORK_DIR}/sleeper/睡.txt "延迟(30000)\n")
file(WRITE ${WORK_DIR}/问候/expected.txt "你好\n")
file(MAKE_DIRECTORY ${WORK_DIR}/空任务)

function(grade expected_status)
  execute_process(COMMAND ${GRADER} ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status STREQUAL expected_status)
    message(FATAL_ERROR "tavrel-grade ${ARGN}: status ${status}, expected ${expected_status}\n${output}${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

# --version and --help answer on standard output; the help names every option.
grade(0 --version)
if(NOT output MATCHES "^tavrel-grade [0-9]")
  message(FATAL_ERROR "--version printed: ${output}")
endif()
grade(0 --help)
foreach(option --task --time-limit --jobs --out --version output_limit results.csv picture_match)
  if(NOT output MATCHES "${option}")
    message(FATAL_ERROR "--help does not tell of ${option}:\n${output}")
  endif()
endforeach()

# A task that cannot be read stops the grading. Root reads every folder, so the folder
# without permissions is tried as nobody where the test runs as root.
set(as_nobody "")
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0")
  find_program(SETPRIV setpriv)
  if(SETPRIV)
    set(as_nobody ${SETPRIV} --reuid=nobody --regid=nogroup --clear-groups)
    # The build may lie where nobody cannot go (a checkout in /root).
    execute_process(COMMAND ${as_nobody} ${GRADER} --version RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
    if(NOT status EQUAL 0)
      set(as_nobody "")
    endif()
  endif()
endif()
if(uid STREQUAL "0" AND NOT as_nobody)
  message(STATUS "skipped the unreadable task folder: running as root, and nobody cannot run the grader")
else()
  file(COPY ${WORK_DIR}/问候/ DESTINATION ${WORK_DIR}/locked)
  execute_process(COMMAND chmod 000 ${WORK_DIR}/locked)
  file(MAKE_DIRECTORY ${WORK_DIR}/open)
  execute_process(COMMAND chmod 777 ${WORK_DIR}/open)
  execute_process(COMMAND ${as_nobody} ${GRADER} --task ${WORK_DIR}/locked --out ${WORK_DIR}/open/out ${WORK_DIR}/learners
    ERROR_VARIABLE errors RESULT_VARIABLE status OUTPUT_QUIET TIMEOUT 60)
  execute_process(COMMAND chmod 700 ${WORK_DIR}/locked)
  if(NOT status EQUAL 2 OR NOT errors MATCHES "cannot read the task folder")
    message(FATAL_ERROR "an unreadable task folder: status ${status}, expected 2 with a message\n${errors}")
  endif()
endif()
# A task.ini that is no readable file would lose the teacher's settings without a word.
file(COPY ${WORK_DIR}/问候/ DESTINATION ${WORK_DIR}/bad-ini)
file(MAKE_DIRECTORY ${WORK_DIR}/bad-ini/task.ini)
grade(2 --task ${WORK_DIR}/bad-ini --out ${WORK_DIR}/out-bad ${WORK_DIR}/learners)
if(NOT errors MATCHES "cannot read .*task.ini" OR EXISTS ${WORK_DIR}/out-bad)
  message(FATAL_ERROR "a task.ini that cannot be read: ${errors}")
endif()
file(REMOVE_RECURSE ${WORK_DIR}/bad-ini/task.ini)
file(WRITE ${WORK_DIR}/bad-ini/task.ini "[task]\npicture_match=round\n")
grade(2 --task ${WORK_DIR}/bad-ini --out ${WORK_DIR}/out-bad ${WORK_DIR}/learners)
if(NOT errors MATCHES "picture_match takes exact or shape, not round")
  message(FATAL_ERROR "a picture_match that is neither exact nor shape: ${errors}")
endif()

# Without anything to compare, a script that runs is "ran", and the report says why.
grade(0 --task ${WORK_DIR}/空任务 --out ${WORK_DIR}/out-empty ${WORK_DIR}/learners)
file(READ ${WORK_DIR}/out-empty/results.jsonl results)
file(READ ${WORK_DIR}/out-empty/report.html report)
if(NOT results MATCHES "\"status\":\"ran\"" OR NOT report MATCHES "没有可比较的答案")
  message(FATAL_ERROR "a task without answers:\n${results}")
endif()
# A console-only task has nothing to say about drawings.
grade(0 --task ${WORK_DIR}/问候 --out ${WORK_DIR}/out-console ${WORK_DIR}/learners)
file(READ ${WORK_DIR}/out-console/report.html report)
if(NOT report MATCHES "class=\"status passed\"" OR report MATCHES "画布上什么也没画|没有可比较的答案")
  message(FATAL_ERROR "the report of a console-only task speaks of drawings or of no answers")
endif()

# The limit is kept on the wall clock: a script that sleeps is ended at half a second,
# not a second later. The runner's own seconds are measured, not the grader's start-up.
grade(0 --time-limit 0.5 --jobs 1 --out ${WORK_DIR}/out-sleep ${WORK_DIR}/sleeper)
file(STRINGS ${WORK_DIR}/out-sleep/results.jsonl line ENCODING UTF-8)
string(JSON status GET "${line}" status)
string(JSON seconds GET "${line}" seconds)
if(NOT status STREQUAL "timeout" OR seconds GREATER 1.4)
  message(FATAL_ERROR "延迟(30000) under a 0.5 s limit: ${status} after ${seconds} s")
endif()

# Ctrl-C ends the grading with status 130 and leaves no output folder behind.
execute_process(COMMAND sh -c "\"$0\" --time-limit 20 --out \"$1\" \"$2\" & sleep 2; kill -INT $!; wait $!"
    ${GRADER} ${WORK_DIR}/out-interrupted ${WORK_DIR}/sleeper
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
if(NOT status EQUAL 130 OR EXISTS ${WORK_DIR}/out-interrupted)
  message(FATAL_ERROR "an interrupted grader ended with ${status} or left its output folder")
endif()

# A killed grader's temporary folder goes at the next start; a running grader's (its lock
# held) and one just made (no lock yet) stay.
set(temporary ${WORK_DIR}/tmp)
file(WRITE ${temporary}/tavrel-grade-killed/.lock "")
file(WRITE ${temporary}/tavrel-grade-killed/3/work/a.txt "x")
file(WRITE ${temporary}/tavrel-grade-running/.lock "")
file(MAKE_DIRECTORY ${temporary}/tavrel-grade-new)
set(ENV{TMPDIR} ${temporary})
execute_process(COMMAND flock ${temporary}/tavrel-grade-running/.lock
    ${GRADER} --out ${WORK_DIR}/out-tmp ${WORK_DIR}/learners
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
unset(ENV{TMPDIR})
file(GLOB left RELATIVE ${temporary} ${temporary}/*)
if(NOT status EQUAL 0 OR NOT left STREQUAL "tavrel-grade-new;tavrel-grade-running")
  message(FATAL_ERROR "status ${status}; temporary folders left: ${left}")
endif()
