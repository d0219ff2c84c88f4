# The kit gallery, a developer's window (scripts/kit-gallery screenshots it under Xvfb).
add_executable(velodeck-kit-gallery ${CMAKE_CURRENT_SOURCE_DIR}/kit_gallery/main.cpp)
target_link_libraries(velodeck-kit-gallery PRIVATE velodeck_app)
velodeck_warnings(velodeck-kit-gallery)

# It opens and draws a frame on a virtual screen.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME kit_gallery_draws
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:velodeck-kit-gallery> --once)
  # The system's GL driver keeps a few small blocks to the end of the process; leak checks belong to
  # the windowless tests.
  add_test(NAME kit_gallery_draws_controls
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:velodeck-kit-gallery> --page controls
                   --once)
  set_tests_properties(kit_gallery_draws kit_gallery_draws_controls
                       PROPERTIES TIMEOUT 120 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
