# The WebAssembly build under node against the native tavrel-run: the golden scripts, the
# lessons and the examples, and the module's JavaScript API. scripts/test.sh builds the
# module (scripts/web.sh --build) before it runs the tests.
if(NOT TAVREL_ENGINE_ONLY)
  set(web_dir ${PROJECT_SOURCE_DIR}/build-web)
  add_test(NAME web/compare_with_native
    COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/compare_with_native.py $<TARGET_FILE:tavrel-run>
      ${web_dir}/tavrel-run.mjs ${PROJECT_SOURCE_DIR} ${TAVREL_RUN_DIR}/脚本目录1 ${CMAKE_BINARY_DIR}/web-compare)
  add_test(NAME web/api COMMAND node ${CMAKE_CURRENT_LIST_DIR}/api_test.mjs ${web_dir})
  set_tests_properties(web/compare_with_native PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 1800)
endif()
