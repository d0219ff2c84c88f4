# The window runner in a real window under Xvfb (tests/window/*_test.cpp): one program, one test.
if(TARGET velodeck_app AND NOT WIN32)
  file(GLOB window_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/window/*_test.cpp)
  add_executable(window_tests ${window_tests})
  target_link_libraries(window_tests PRIVATE velodeck_app velodeck_fake GTest::gtest GTest::gtest_main)
  velodeck_warnings(window_tests)
  # The keyboard and card tests type and click through the X server with the smoke tests' helper.
  target_compile_definitions(window_tests PRIVATE X11_WINDOW_SCRIPT="${CMAKE_CURRENT_SOURCE_DIR}/window/x11_window.py")
  target_compile_definitions(window_tests PRIVATE VELODECK_SANITIZED=$<BOOL:${VELODECK_SANITIZE}>)
  find_program(XVFB_RUN xvfb-run REQUIRED)
  # The desktop is set to 150 % (144 dots per inch), as many laptops are; the server keeps the setting
  # when the client that made it goes (-noreset).
  add_test(NAME WindowRunner
           COMMAND ${XVFB_RUN} -a -s "-noreset -screen 0 1280x1024x24" /bin/sh -c
                   "/usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/window/x11_window.py dpi 144 && exec $<TARGET_FILE:window_tests>")
  # The system's GL driver keeps a few small blocks to the end of the process.
  set_tests_properties(WindowRunner PROPERTIES TIMEOUT 400 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
