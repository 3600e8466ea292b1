# The editor's colours on a long script (run it under a display, e.g. xvfb-run, or offscreen).
if(TARGET tavrel_workbench)
  add_executable(tavrel_editor_bench ${CMAKE_CURRENT_LIST_DIR}/editor_colours.cpp)
  target_link_libraries(tavrel_editor_bench PRIVATE tavrel_workbench Qt6::Test)
  set_target_properties(tavrel_editor_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
