# tavrel-run loads its canvas module only when a script first needs the canvas. A copy of
# the runner in a folder without the module shows it: a script that draws nothing runs as
# with the module and says nothing of it; one that draws is told on standard error and
# runs on as without a panel (the turtle built-ins do nothing and answer ""); --save then
# cannot write its picture. In an installation the module lies in its own folder beside
# bin/, which the runner finds, and which the grader lets a fenced runner see.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/alone)
file(COPY ${RUNNER} DESTINATION ${WORK_DIR}/alone)
get_filename_component(runner_name ${RUNNER} NAME)
set(alone ${WORK_DIR}/alone/${runner_name})
file(WRITE ${WORK_DIR}/plain.txt "控台输出(\"你好\")\na=1+2\n控台输出(a)\n")
file(WRITE ${WORK_DIR}/draw.txt "前进(10)\n控台输出(取画布宽度())\n控台输出(\"完\")\n")

function(expect runner script expected_status expected_output expected_errors)
  execute_process(COMMAND ${runner} ${ARGN} ${WORK_DIR}/${script} OUTPUT_VARIABLE out ERROR_VARIABLE err
    RESULT_VARIABLE status WORKING_DIRECTORY ${WORK_DIR} TIMEOUT 60)
  set(expected "${script} 开始运行\n${expected_output}${script} 运行完毕\n")
  if(NOT status STREQUAL expected_status OR NOT out STREQUAL expected OR NOT err MATCHES "${expected_errors}")
    message(FATAL_ERROR "${runner} ${ARGN} ${script}: status ${status}, output\n${out}errors\n${err}\n"
      "expected status ${expected_status}, output\n${expected}errors matching ${expected_errors}")
  endif()
endfunction()

expect(${RUNNER} plain.txt 0 "你好\n3\n" "^$")
expect(${alone} plain.txt 0 "你好\n3\n" "^$")
expect(${RUNNER} draw.txt 0 "800\n完\n" "^$")
expect(${alone} draw.txt 0 "\n完\n" "^tavrel-run: cannot load the canvas: [^\n]+\n$")
expect(${RUNNER} draw.txt 0 "800\n完\n" "^$" --save out.png)
expect(${alone} draw.txt 2 "\n完\n" "cannot write [^\n]*out.png" --save out.png)

file(MAKE_DIRECTORY ${WORK_DIR}/installed/bin ${WORK_DIR}/installed/${MODULE_DIR} ${WORK_DIR}/task ${WORK_DIR}/class)
file(COPY ${RUNNER} ${GRADER} DESTINATION ${WORK_DIR}/installed/bin)
file(COPY ${MODULE} DESTINATION ${WORK_DIR}/installed/${MODULE_DIR})
expect(${WORK_DIR}/installed/bin/${runner_name} draw.txt 0 "800\n完\n" "^$")
file(WRITE ${WORK_DIR}/task/expected.txt "800\n完\n")
file(COPY ${WORK_DIR}/draw.txt DESTINATION ${WORK_DIR}/class)
get_filename_component(grader_name ${GRADER} NAME)
execute_process(COMMAND ${WORK_DIR}/installed/bin/${grader_name} --task ${WORK_DIR}/task --out ${WORK_DIR}/grades
    ${WORK_DIR}/class
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
file(READ ${WORK_DIR}/grades/results.jsonl results)
if(NOT status EQUAL 0 OR NOT results MATCHES "\"status\":\"passed\"")
  message(FATAL_ERROR "the installed grader: status ${status}, results\n${results}")
endif()
