# Turtle drawing speed: the same drawings made directly with QPainter on a QImage, the
# limit that tavrel-run is measured against by turtle_bench.sh.
add_executable(turtle_limit ${CMAKE_CURRENT_LIST_DIR}/turtle_limit.cpp)
target_link_libraries(turtle_limit PRIVATE Qt6::Gui)
set_target_properties(turtle_limit PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
