# Writes the tutorial index as the workbench reads it: code page 936, one lesson name per
# line, every line ended by CR LF.
#   SOURCE  the index kept in the sources, UTF-8
#   INDEX   the index to write
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${SOURCE} names ENCODING UTF-8)
set(text "")
foreach(name ${names})
  string(APPEND text "${name}\r\n")
endforeach()
get_filename_component(index_dir ${INDEX} DIRECTORY)
file(MAKE_DIRECTORY ${index_dir})
file(WRITE ${INDEX}.utf8 "${text}")
execute_process(COMMAND iconv -f UTF-8 -t CP936 ${INDEX}.utf8 OUTPUT_FILE ${INDEX}
  RESULT_VARIABLE converted)
file(REMOVE ${INDEX}.utf8)
if(NOT converted EQUAL 0)
  message(FATAL_ERROR "cannot convert the tutorial index to code page 936")
endif()
