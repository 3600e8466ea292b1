# Runs a test program on a virtual X display with the xcb platform, or reports the test
# as skipped when the display or the key-typing tool is missing.
find_program(XVFB_RUN xvfb-run)
find_program(XDOTOOL xdotool)
find_program(XEV xev)
if(NOT XVFB_RUN)
  message("SKIPPED: xvfb-run is missing (Debian package xvfb)")
  return()
endif()
if(NOT XDOTOOL OR NOT XEV)
  message("SKIPPED: xdotool or xev is missing (Debian packages xdotool, x11-utils)")
  return()
endif()
execute_process(
  COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb ${TEST} ${CLASS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST} ${CLASS} failed: ${result}")
endif()
