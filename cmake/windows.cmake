# The Windows build (the `windows` preset with cmake/mingw-w64.cmake); its tests run under Wine.

if(NOT VELODECK_WINDOWS_PREFIX OR NOT EXISTS ${VELODECK_WINDOWS_PREFIX}/.stamp)
  message(FATAL_ERROR "the Windows libraries are missing from ${VELODECK_WINDOWS_PREFIX}: run scripts/setup")
endif()

enable_language(RC)

# The system libraries the Windows platform layer calls, and the Unicode tables made at set-up.
function(velodeck_windows_core target)
  target_include_directories(${target} PRIVATE ${VELODECK_WINDOWS_PREFIX}/include)
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
  target_link_libraries(${target} PUBLIC shell32 ole32 uuid advapi32 user32 ws2_32 shlwapi)
endfunction()

# Under Wine every process start costs seconds (wineserver lingers): each test program is one test,
# not one per case, and nothing runs a program at build time to list its cases.
if(VELODECK_TESTS)
  function(gtest_discover_tests target)
    add_test(NAME ${target} COMMAND ${target})
  endfunction()
endif()
