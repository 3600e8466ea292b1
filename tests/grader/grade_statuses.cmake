# Grades a folder holding a correct script, one with a wrong console text, one with a
# script error, an endless loop, one that prints without end, one that reaches outside its
# folder with 删除目录, 写文本文件 and 运行, two learners handed in as links and a video
# too large to copy: every status must be right, the loop must end at its limit, nothing
# outside the working folders may change, the refused calls are listed, and results.jsonl
# must parse.
#   GRADER    tavrel-grade
#   SOURCE    this folder (learners/ and the task 问候/)
#   WORK_DIR  a folder of its own, emptied first
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/code_page.cmake)

set(time_limit 2)
file(REMOVE_RECURSE ${WORK_DIR})
set(outside ${WORK_DIR}/outside)
file(WRITE ${outside}/keep.txt "kept")
file(WRITE ${outside}/folder/inner.txt "inner")
file(MAKE_DIRECTORY ${WORK_DIR}/learners)
file(GLOB learners ${SOURCE}/learners/*.txt)
foreach(source ${learners})
  get_filename_component(name ${source} NAME)
  file(READ ${source} text)
  string(REPLACE "@OUTSIDE@" "${outside}" text "${text}")
  file(WRITE ${WORK_DIR}/utf8/${name} "${text}")
  tavrel_convert_to_code_page(${WORK_DIR}/utf8/${name} ${WORK_DIR}/learners/${name})
endforeach()
file(COPY ${SOURCE}/问候 DESTINATION ${WORK_DIR})
# A refused call in a script that the learner's script calls is told with that script.
file(WRITE ${WORK_DIR}/utf8/问候.txt "控台输出(\"你好\")\n调用(\"帮手.txt\")\n控台输出(\"结果是 1\")\n")
file(WRITE ${WORK_DIR}/utf8/帮手.txt "// 帮手\na = 删除目录(\"../..\")\n")
file(MAKE_DIRECTORY ${WORK_DIR}/learners/调用者)
tavrel_convert_to_code_page(${WORK_DIR}/utf8/问候.txt ${WORK_DIR}/learners/调用者/问候.txt)
tavrel_convert_to_code_page(${WORK_DIR}/utf8/帮手.txt ${WORK_DIR}/learners/调用者/帮手.txt)
# A refused call with a huge path must not crowd out the calls refused after it.
string(REPEAT "x" 20000 long_name)
file(WRITE ${WORK_DIR}/utf8/长路径.txt "a = 删除目录(\"../${long_name}\")\nb = 删除目录(\"../..\")\n控台输出(\"你好\")\n")
tavrel_convert_to_code_page(${WORK_DIR}/utf8/长路径.txt ${WORK_DIR}/learners/长路径.txt)
# Links are not followed into what they point to, but their learners are listed.
file(CREATE_LINK ${WORK_DIR}/learners/正确.txt ${WORK_DIR}/learners/链接.txt SYMBOLIC)
file(CREATE_LINK ${outside} ${WORK_DIR}/learners/链接夹 SYMBOLIC)
# A file larger than a run may write is left behind; the scripts beside it still run.
file(TOUCH ${WORK_DIR}/learners/视频.mp4)
execute_process(COMMAND truncate -s 70M ${WORK_DIR}/learners/视频.mp4 COMMAND_ERROR_IS_FATAL ANY)

function(snapshot variable)
  file(GLOB_RECURSE files LIST_DIRECTORIES true ${outside}/*)
  set(state "")
  foreach(file ${files})
    set(contents "")
    if(NOT IS_DIRECTORY ${file})
      file(READ ${file} contents)
    endif()
    string(APPEND state "${file}=${contents};")
  endforeach()
  set(${variable} "${state}" PARENT_SCOPE)
endfunction()
snapshot(before)

execute_process(COMMAND ${GRADER} --task ${WORK_DIR}/问候 --time-limit ${time_limit} --jobs 2 --out ${WORK_DIR}/out
    ${WORK_DIR}/learners
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tavrel-grade ended with ${status}:\n${output}${errors}")
endif()

snapshot(after)
if(NOT after STREQUAL before OR EXISTS ${outside}/ran)
  message(FATAL_ERROR "a script changed what lies outside its folder:\nbefore ${before}\nafter  ${after}")
endif()

# learner|status|field=value|…; "\n" in a value stands for a line end, null reads as "".
# A field may name a member of an array ("refused.0.line"); "refused[]" is its length.
set(expectations
  "正确|passed|console_match=ON|error_line=|skipped_files.0=视频.mp4（过大，70 MiB）"
  "输出不对|failed|console_match=OFF"
  "出错|error|error_line=2|error_text=#0,表达式错误|refused[]=0"
  "死循环|timeout|console_match=OFF"
  "空行结尾|passed|console=你好\\n结果是 1\\n"
  "输出过多|output_limit"
  "路径|error|error_line=2|error_text=未找到指定脚本 ../outside.txt|refused.0.path=../outside.txt"
  "调用者|passed|script=调用者/问候.txt|refused[]=1|refused.0.script=帮手.txt|refused.0.line=2|refused.0.code=|refused.0.path=../.."
  "长路径|failed|refused[]=2|refused.1.path=../.."
  "链接|error|error_text=是符号链接，没有评分：请交上文件或文件夹本身"
  "链接夹|error|script=链接夹"
  "越界|passed|console=你好\\n结果是 0000\\n|refused[]=4|refused.0.line=2|refused.0.script=|refused.2.path=|refused.3.code=d = 删除目录(\"../..\")|refused.3.path=../..")
# The endless loop is ended at its limit, not left to run; the slack is for a busy machine.
set(latest_end 5)
file(STRINGS ${WORK_DIR}/out/results.jsonl lines ENCODING UTF-8)
list(LENGTH lines count)
list(LENGTH expectations expected_count)
if(NOT count EQUAL expected_count)
  message(FATAL_ERROR "results.jsonl holds ${count} lines, not ${expected_count}")
endif()
foreach(line ${lines})
  string(JSON learner ERROR_VARIABLE json_error GET "${line}" learner)
  if(json_error)
    message(FATAL_ERROR "results.jsonl: ${json_error}\n${line}")
  endif()
  string(JSON status GET "${line}" status)
  string(JSON seconds GET "${line}" seconds)
  set(found FALSE)
  foreach(expectation ${expectations})
    string(REPLACE "|" ";" parts "${expectation}")
    list(POP_FRONT parts name expected_status)
    if(NOT name STREQUAL learner)
      continue()
    endif()
    set(found TRUE)
    if(NOT status STREQUAL expected_status)
      message(FATAL_ERROR "${learner}: status ${status}, expected ${expected_status}\n${line}")
    endif()
    foreach(pair ${parts})
      string(REGEX MATCH "^([a-z_.0-9]+)(\\[\\])?=(.*)$" ignored "${pair}")
      string(REPLACE "." ";" field "${CMAKE_MATCH_1}")
      string(REPLACE "\\n" "\n" wanted "${CMAKE_MATCH_3}")
      if(CMAKE_MATCH_2)
        string(JSON value LENGTH "${line}" ${field})
      else()
        string(JSON value GET "${line}" ${field})
      endif()
      if(value STREQUAL "null")
        set(value "")
      endif()
      if(NOT "${value}" STREQUAL "${wanted}")
        message(FATAL_ERROR "${learner}: ${field} is \"${value}\", expected \"${wanted}\"\n${line}")
      endif()
    endforeach()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "results.jsonl names an unexpected learner ${learner}")
  endif()
  if(seconds GREATER latest_end)
    message(FATAL_ERROR "${learner} ran ${seconds} seconds, past its limit of ${time_limit}")
  endif()
endforeach()
if(NOT EXISTS ${WORK_DIR}/out/report.html)
  message(FATAL_ERROR "no report.html")
endif()
# The script error is explained under its text, in the words the workbench uses.
file(READ ${WORK_DIR}/out/report.html report)
if(NOT report MATCHES "<div class=\"explain\">这一行算不下去了")
  message(FATAL_ERROR "report.html does not explain the script error #0,表达式错误")
endif()

# Bad options and an unreadable folder end with status 2.
foreach(arguments "" "--jobs;0;${WORK_DIR}/learners" "--time-limit;x;${WORK_DIR}/learners"
    "${WORK_DIR}/missing" "--task;${WORK_DIR}/missing;${WORK_DIR}/learners")
  execute_process(COMMAND ${GRADER} ${arguments} --out ${WORK_DIR}/out2 RESULT_VARIABLE status
    OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
  if(NOT status EQUAL 2)
    message(FATAL_ERROR "tavrel-grade ${arguments}: status ${status}, expected 2")
  endif()
endforeach()
