# Writes one lesson page: the lesson's body (lessons/NAME.htm) inside the frame page.htm,
# with the links to the lessons before and after it in 目录.txt. In the body,
#   <!--代码 S-->  becomes the text of the script S (scripts/S.txt or called/S.txt),
#                  ready to copy into the editor;
#   <!--图片 S-->  becomes the picture that S drew while building (S.png beside the page);
#   <!--输出 S-->  becomes what S wrote to the console, without the start and end lines.
#   NAME         the lesson name
#   SOURCE_DIR   data/tutorials
#   OUTPUTS_DIR  where the console outputs of the lesson scripts were kept
#   PAGE         the page to write
cmake_minimum_required(VERSION 3.25)

function(escape_html text result)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REGEX REPLACE "\n+$" "" text "${text}")
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# The page file of a lesson as a link: every byte of the name percent-encoded, so that the
# link holds no byte a browser could read as anything but a file name.
function(lesson_link name result)
  string(HEX "${name}" hex)
  string(REGEX REPLACE "(..)" "%\\1" encoded "${hex}")
  set(${result} "${encoded}.htm" PARENT_SCOPE)
endfunction()

file(STRINGS ${SOURCE_DIR}/目录.txt names ENCODING UTF-8)
list(FIND names "${NAME}" position)
list(LENGTH names count)
if(position LESS 0)
  message(FATAL_ERROR "${NAME} is not a lesson of 目录.txt")
endif()

file(READ ${SOURCE_DIR}/lessons/${NAME}.htm body)
string(REGEX MATCHALL "<!--(代码|图片|输出) [^ >]+-->" placeholders "${body}")
foreach(placeholder ${placeholders})
  string(REGEX REPLACE "^<!--([^ ]+) ([^ >]+)-->$" "\\1" kind "${placeholder}")
  string(REGEX REPLACE "^<!--([^ ]+) ([^ >]+)-->$" "\\2" script "${placeholder}")
  if(kind STREQUAL "代码")
    if(EXISTS ${SOURCE_DIR}/scripts/${script}.txt)
      file(READ ${SOURCE_DIR}/scripts/${script}.txt code)
    elseif(EXISTS ${SOURCE_DIR}/called/${script}.txt)
      file(READ ${SOURCE_DIR}/called/${script}.txt code)
    else()
      message(FATAL_ERROR "${NAME}: no script ${script}")
    endif()
    escape_html("${code}" code)
    set(replacement "<pre class=\"code\">${code}</pre>")
  elseif(kind STREQUAL "图片")
    if(NOT EXISTS ${SOURCE_DIR}/scripts/${script}.txt)
      message(FATAL_ERROR "${NAME}: no lesson script ${script} draws a picture")
    endif()
    set(replacement "<p class=\"picture\"><img src=\"${script}.png\" width=\"480\" height=\"360\" alt=\"运行结果\"></p>")
  else()
    if(NOT EXISTS ${OUTPUTS_DIR}/${script}.out)
      message(FATAL_ERROR "${NAME}: no console output of ${script}")
    endif()
    file(READ ${OUTPUTS_DIR}/${script}.out output)
    string(REGEX REPLACE "^[^\n]*\n" "" output "${output}")
    string(REGEX REPLACE "[^\n]*\n$" "" output "${output}")
    escape_html("${output}" output)
    set(replacement "<pre class=\"output\">${output}</pre>")
  endif()
  string(REPLACE "${placeholder}" "${replacement}" body "${body}")
endforeach()

set(previous "<span></span>")
if(position GREATER 0)
  math(EXPR index "${position} - 1")
  list(GET names ${index} previous_name)
  lesson_link("${previous_name}" link)
  set(previous "<a href=\"${link}\">← 上一课：${previous_name}</a>")
endif()
set(next "<span></span>")
math(EXPR index "${position} + 1")
if(index LESS count)
  list(GET names ${index} next_name)
  lesson_link("${next_name}" link)
  set(next "<a href=\"${link}\">下一课：${next_name} →</a>")
endif()
math(EXPR number "${position} + 1")

file(READ ${SOURCE_DIR}/page.htm page)
string(REPLACE "@标题@" "${NAME}" page "${page}")
string(REPLACE "@进度@" "共 ${count} 课，这是第 ${number} 课" page "${page}")
string(REPLACE "@上一课@" "${previous}" page "${page}")
string(REPLACE "@下一课@" "${next}" page "${page}")
string(REPLACE "@正文@" "${body}" page "${page}")
file(WRITE ${PAGE} "${page}")
