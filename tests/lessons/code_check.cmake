# Runs the code check (tavrel-run --check) over every lesson and example script: scripts
# written to teach must not draw a single warning, or the learner who copies them would be
# taught to ignore the yellow marks.
#   RUNNER   tavrel-run
#   SCRIPTS  the scripts, separated by "|"
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" scripts "${SCRIPTS}")
list(LENGTH scripts count)
if(count LESS 20)
  message(FATAL_ERROR "only ${count} scripts to check")
endif()
set(failures "")
foreach(script ${scripts})
  execute_process(COMMAND ${RUNNER} --check ${script}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE warnings)
  if(NOT status EQUAL 0 OR NOT output STREQUAL "" OR NOT warnings STREQUAL "")
    string(APPEND failures "${script} (status ${status}):\n${output}${warnings}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "The code check warns about scripts that teach:\n${failures}")
endif()
