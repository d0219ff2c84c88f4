# The real launcher under Xvfb: window, colours, idle frames, clean exit (tests/window/smoke.sh).
if(TARGET velodeck AND NOT WIN32)
  find_program(XVFB_RUN xvfb-run REQUIRED)
  add_library(keep_loaded SHARED ${CMAKE_CURRENT_SOURCE_DIR}/window/keep_loaded.cpp)
  add_test(NAME WindowSmoke
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
                   ${CMAKE_CURRENT_SOURCE_DIR}/window/smoke.sh $<TARGET_FILE:velodeck> ${CMAKE_BINARY_DIR}/window_smoke)
  # Alone: the idle count would take in the halos of stand-in games and Steams that other tests start.
  set_tests_properties(WindowSmoke PROPERTIES TIMEOUT 400 RUN_SERIAL TRUE
                       ENVIRONMENT "VELODECK_PRELOAD=$<TARGET_FILE:keep_loaded>")
endif()
