# A click on DRIVE in the real launcher in a player's Steam home on Linux (tests/window/steam_start_smoke.sh).
if(TARGET velodeck AND NOT WIN32)
  find_program(XVFB_RUN xvfb-run REQUIRED)
  add_test(NAME SteamStartSmoke
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
                   ${CMAKE_CURRENT_SOURCE_DIR}/window/steam_start_smoke.sh $<TARGET_FILE:velodeck>
                   ${CMAKE_BINARY_DIR}/steam_start_smoke)
  set_tests_properties(SteamStartSmoke PROPERTIES TIMEOUT 120)
endif()
