# The runner's exit statuses for what is not a script run: a script that cannot be read and
# wrong options end with status 2 and a message on standard error.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(WRITE ${WORK_DIR}/ok.txt "x=1\n")

function(expect_status expected)
  execute_process(COMMAND ${RUNNER} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
    WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 60)
  if(NOT status STREQUAL expected)
    message(FATAL_ERROR "tavrel-run ${ARGN}: status ${status}, expected ${expected}\n${out}${err}")
  endif()
  if(expected STREQUAL "2" AND err STREQUAL "")
    message(FATAL_ERROR "tavrel-run ${ARGN}: no message on standard error")
  endif()
endfunction()

expect_status(2)
expect_status(2 ${WORK_DIR}/missing.txt)
expect_status(2 ${WORK_DIR})
expect_status(2 --no-such-option ${WORK_DIR}/ok.txt)
expect_status(2 ${WORK_DIR}/ok.txt ${WORK_DIR}/ok.txt)
expect_status(0 ${WORK_DIR}/ok.txt)

# The usual conventions: --help and --version answer on standard output with status 0;
# options come before the script in any order; "-" reads the script from standard input.
function(expect_output expected_status expected_output)
  cmake_parse_arguments(RUN "" "INPUT" "" ${ARGN})
  set(input_option "")
  if(RUN_INPUT)
    set(input_option INPUT_FILE ${RUN_INPUT})
  endif()
  execute_process(COMMAND ${RUNNER} ${RUN_UNPARSED_ARGUMENTS} ${input_option} OUTPUT_VARIABLE out
    ERROR_VARIABLE err RESULT_VARIABLE status WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 60)
  if(NOT status STREQUAL expected_status OR NOT out MATCHES "${expected_output}")
    message(FATAL_ERROR "tavrel-run ${RUN_UNPARSED_ARGUMENTS}: status ${status}, output\n${out}${err}\n"
      "expected status ${expected_status} and output matching ${expected_output}")
  endif()
endfunction()

expect_output(0 "^tavrel-run [0-9]+\\.[0-9]+\n$" --version)
expect_output(0 "^usage: tavrel-run .*--version" --help)
expect_output(0 "^ok.txt 开始运行\r?\nok.txt 运行完毕" --save ${WORK_DIR}/a.png --canvas 20x10 ok.txt)
expect_output(0 "^ok.txt 开始运行\r?\nok.txt 运行完毕" --canvas 20x10 --save ${WORK_DIR}/a.bmp ok.txt)
# A script typed with `echo` in a terminal is UTF-8 with LF line ends; the file it calls
# is code page 936.
file(WRITE ${WORK_DIR}/echoed.txt "控台输出(\"你好，\" $ 调用(\"called.txt\"))\nx = 1 +\n")
file(WRITE ${WORK_DIR}/called.utf8 "返回(\"世界\")\n")
execute_process(COMMAND iconv -f UTF-8 -t CP936 -o ${WORK_DIR}/called.txt ${WORK_DIR}/called.utf8)
expect_output(1 "^ 开始运行\r?\n你好，世界\r?\n错误信息：;2,行;" - INPUT ${WORK_DIR}/echoed.txt)
expect_output(1 "^echoed.txt 开始运行\r?\n你好，世界\r?\n错误信息：;2,行;" -- echoed.txt)

# --save with a relative path names a file relative to the folder the runner was started
# in, not to the script's folder (where the script's own file names are resolved).
file(MAKE_DIRECTORY ${WORK_DIR}/scripts ${WORK_DIR}/out)
file(WRITE ${WORK_DIR}/scripts/draw.txt "x=1\n")
file(REMOVE ${WORK_DIR}/out/drawn.png)
expect_status(0 --save out/drawn.png scripts/draw.txt)
if(NOT EXISTS ${WORK_DIR}/out/drawn.png)
  message(FATAL_ERROR "tavrel-run --save out/drawn.png scripts/draw.txt did not write out/drawn.png")
endif()
if(EXISTS ${WORK_DIR}/scripts/out/drawn.png)
  message(FATAL_ERROR "--save wrote beside the script")
endif()

# A character that code page 936 lacks runs as "?", and standard error says which one.
file(WRITE ${WORK_DIR}/emoji.txt "控台输出(\"笑😀\")\n")
execute_process(COMMAND ${RUNNER} emoji.txt OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
  WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 60)
if(NOT status STREQUAL "0" OR NOT out MATCHES "\n笑\\?\r?\n" OR NOT err MATCHES "emoji.txt, line 1: .*U\\+1F600")
  message(FATAL_ERROR "tavrel-run emoji.txt: status ${status}\n${out}${err}")
endif()

# --check runs nothing: the warnings go to standard error, one "SCRIPT:LINE: text" each,
# standard output stays empty, and the status says whether there were any. The script
# would write a file if it ran.
file(WRITE ${WORK_DIR}/mistakes.txt
  "写文本文件(\"ran.txt\", \"x\")\n控台输出(你好)\n前进 100\n循环(1 = 1)\n")
file(REMOVE ${WORK_DIR}/ran.txt)
execute_process(COMMAND ${RUNNER} --check mistakes.txt OUTPUT_VARIABLE out ERROR_VARIABLE err
  RESULT_VARIABLE status WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 60)
set(expected_warnings "^mistakes.txt:2: 你好 没有加引号，是想写 \"你好\" 吗？\nmistakes.txt:3: 前进 后面要加括号：前进\\(100\\)\n"
  "mistakes.txt:4: 这个 循环 没有对应的 循环尾[^\n]*\nmistakes.txt:4: 括号里的 = 不会比较两边，比较请写 ==\n$")
string(JOIN "" expected_warnings ${expected_warnings})
if(NOT status STREQUAL "1" OR NOT out STREQUAL "" OR NOT err MATCHES "${expected_warnings}" OR EXISTS ${WORK_DIR}/ran.txt)
  message(FATAL_ERROR "tavrel-run --check mistakes.txt: status ${status}\n${out}${err}")
endif()
execute_process(COMMAND ${RUNNER} --check ok.txt OUTPUT_VARIABLE out ERROR_VARIABLE err
  RESULT_VARIABLE status WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 60)
if(NOT status STREQUAL "0" OR NOT out STREQUAL "" OR NOT err STREQUAL "")
  message(FATAL_ERROR "tavrel-run --check ok.txt: status ${status}\n${out}${err}")
endif()
