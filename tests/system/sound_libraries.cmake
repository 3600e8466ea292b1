# The sound libraries are opened when a script first plays a sound. The same script runs
# through tavrel-run twice: with the libraries it plays, and with a stand-in SDL_mixer that
# lacks every function, every sound is one that cannot be played and the run goes on.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../classroom_guard.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
tavrel_skip_while_classroom_profile_is_on(${RUNNER} ${WORK_DIR})
file(WRITE ${WORK_DIR}/sound.txt
  "控台输出(播放音乐(\"${FIXTURES}/tone.wav\",1))\n"
  "停止播放()\n"
  "播放MP3(\"${FIXTURES}/tone.mp3\")\n"
  "控台输出(取MP3播放状态())\n"
  "播放MP3(\"\")\n")

function(expect_output library_path expected)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy "LD_LIBRARY_PATH=${library_path}"
      ${RUNNER} ${WORK_DIR}/sound.txt
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 60)
  set(expected_output "sound.txt 开始运行\n${expected}sound.txt 运行完毕\n")
  if(NOT status STREQUAL "0" OR NOT out STREQUAL expected_output)
    message(FATAL_ERROR "LD_LIBRARY_PATH=${library_path}: status ${status}, output\n${out}${err}\n"
      "expected status 0 and output\n${expected_output}")
  endif()
endfunction()

expect_output("" "1\n1\n")
expect_output("${STAND_IN_DIR}" "0\n0\n")
