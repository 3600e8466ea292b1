# The workbench drawing benchmark (run it under a display, e.g. xvfb-run, or offscreen).
if(TARGET tavrel_workbench)
  add_executable(tavrel_workbench_bench ${CMAKE_CURRENT_LIST_DIR}/workbench_draw.cpp)
  target_link_libraries(tavrel_workbench_bench PRIVATE tavrel_workbench Qt6::Test)
  set_target_properties(tavrel_workbench_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(tavrel_workbench_bench tavrel-run)
endif()
