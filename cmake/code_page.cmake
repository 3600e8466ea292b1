# Script sources are kept as UTF-8; the program reads code page 936. Scripts run with
# cmake -P include this to convert a source into a file the program can read.
function(tavrel_convert_to_code_page source target)
  execute_process(COMMAND iconv -f UTF-8 -t CP936 ${source} OUTPUT_FILE ${target} RESULT_VARIABLE converted)
  if(NOT converted EQUAL 0)
    message(FATAL_ERROR "cannot convert ${source} to code page 936")
  endif()
endfunction()
