# The teacher's system-wide classroom file (/etc/tavrel/classroom.ini) fences every run of
# tavrel-run on the machine, and TAVREL_CLASSROOM_INI in the environment can switch the
# profile on as well. A script test whose script starts a program, reaches a file outside
# its folder or writes more than the cap allows then fails by chance, whenever someone on
# the machine has switched the profile on. So each test run through a cmake -P driver that
# includes this file runs without the variable, and is skipped, saying why, while the
# machine's own file switches the profile on (as the runner itself answers: 运行 refused).
#   tavrel_skip_while_classroom_profile_is_on(RUNNER WORK_DIR)  ends the driver with SKIPPED:
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/code_page.cmake)
unset(ENV{TAVREL_CLASSROOM_INI})

macro(tavrel_skip_while_classroom_profile_is_on runner work_dir)
  file(MAKE_DIRECTORY ${work_dir}/classroom_probe)
  file(WRITE ${work_dir}/classroom_probe/probe.utf8 "控台输出(运行(\"true\",1))\n")
  tavrel_convert_to_code_page(${work_dir}/classroom_probe/probe.utf8 ${work_dir}/classroom_probe/probe.txt)
  execute_process(COMMAND ${runner} ${work_dir}/classroom_probe/probe.txt
    OUTPUT_VARIABLE _tavrel_probe_output ERROR_QUIET TIMEOUT 60)
  file(REMOVE_RECURSE ${work_dir}/classroom_probe)
  if(NOT _tavrel_probe_output MATCHES "\n1\n")
    message("SKIPPED: the machine's classroom profile is on (/etc/tavrel/classroom.ini), which fences this test's script")
    return()
  endif()
endmacro()
