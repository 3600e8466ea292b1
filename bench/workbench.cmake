# The workbench drawing benchmark (run it under a display, e.g. xvfb-run, or offscreen).
if(TARGET tavrel_workbench)
  add_executable(tavrel_workbench_bench ${CMAKE_CURRENT_LIST_DIR}/workbench_draw.cpp)
  target_link_libraries(tavrel_workbench_bench PRIVATE tavrel_workbench Qt6::Test)
  set_target_properties(tavrel_workbench_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(tavrel_workbench_bench tavrel-run)
endif()

# Start-up as a user sees it: the time until a colour shows in the middle of the screen
# (bench/startup_bench.sh runs it under xvfb-run).
add_executable(first_frame ${CMAKE_CURRENT_LIST_DIR}/first_frame.cpp)
target_link_libraries(first_frame PRIVATE Qt6::Gui)
set_target_properties(first_frame PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
