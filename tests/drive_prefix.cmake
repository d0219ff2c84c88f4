# The game's prefix made while the real launcher runs under Xvfb: Drive becomes pressable without a
# restart (tests/window/drive_prefix.sh).
if(TARGET velodeck AND NOT WIN32)
  find_program(XVFB_RUN xvfb-run REQUIRED)
  add_test(NAME DrivePrefix
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
                   ${CMAKE_CURRENT_SOURCE_DIR}/window/drive_prefix.sh $<TARGET_FILE:velodeck> ${CMAKE_BINARY_DIR}/drive_prefix)
  set_tests_properties(DrivePrefix PROPERTIES TIMEOUT 200)
endif()
