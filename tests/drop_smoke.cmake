# A car's zip dropped on the real launcher under Xvfb and installed (tests/window/drop_smoke.sh).
if(TARGET velodeck AND NOT WIN32)
  find_program(XVFB_RUN xvfb-run REQUIRED)
  add_test(NAME DropSmoke
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
                   ${CMAKE_CURRENT_SOURCE_DIR}/window/drop_smoke.sh $<TARGET_FILE:velodeck> ${CMAKE_BINARY_DIR}/drop_smoke)
  set_tests_properties(DropSmoke PROPERTIES TIMEOUT 400)
endif()
