# The browser build compiles with emscripten's clang, whose -fexec-charset knows only
# UTF-8. Its targets compile copies of their sources whose plain string literals are
# written as code page 936 escapes (tools/web/gbk_literals.py), made when CMake runs and
# again whenever one of the files changes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TAVREL_WEB_LITERALS_DIR ${CMAKE_BINARY_DIR}/gbk)
# The folders whose headers hold code page 936 literals: their copies come first on the
# include path, so every "engine/…" include finds the converted header.
set(TAVREL_WEB_LITERAL_FOLDERS engine builtins diagnostics turtle_core web/host)

function(tavrel_web_convert)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/web/gbk_literals.py
            ${PROJECT_SOURCE_DIR} ${TAVREL_WEB_LITERALS_DIR} ${ARGN}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "tools/web/gbk_literals.py failed")
  endif()
  set(watched ${ARGN})
  list(TRANSFORM watched PREPEND ${PROJECT_SOURCE_DIR}/)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${watched} ${PROJECT_SOURCE_DIR}/tools/web/gbk_literals.py)
endfunction()

# Every header of the folders, once.
set(headers)
foreach(folder ${TAVREL_WEB_LITERAL_FOLDERS})
  file(GLOB_RECURSE found RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  list(APPEND headers ${found})
endforeach()
tavrel_web_convert(${headers})
include_directories(BEFORE ${TAVREL_WEB_LITERALS_DIR})

# Replaces the target's sources by their converted copies.
function(tavrel_web_literals target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(relative_sources)
  set(converted)
  foreach(source ${sources})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    list(APPEND relative_sources ${relative})
    list(APPEND converted ${TAVREL_WEB_LITERALS_DIR}/${relative})
  endforeach()
  tavrel_web_convert(${relative_sources})
  set_target_properties(${target} PROPERTIES SOURCES "${converted}")
endfunction()
