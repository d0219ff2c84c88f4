# Batched compiles: with VELODECK_UNITY on, each target's sources compile in batches of 16, one
# translation unit each, which makes a whole build several times cheaper (the check script builds this
# way). Working builds keep one unit per file, so an edit recompiles only its own file.
option(VELODECK_UNITY "Compile each target's sources in batches (whole builds; the check script's)" OFF)
if(VELODECK_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()

# After every target is declared: what must compile on its own. Platform sources include the system's
# headers, whose macros would reach the files batched after them; the sources below repeat a file-local
# name of another source of their target, or hold a file-local type inside one of the program's classes
# (which the compiler accepts only in a file compiled on its own).
function(velodeck_unity_exceptions)
  if(NOT VELODECK_UNITY)
    return()
  endif()
  # The toolkit's own sources, and the launcher's test programs, whose many file-local helpers and
  # fixtures repeat each other's names, compile one file at a time.
  foreach(target imgui)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
  set(alone
      core/src/games/assetto_corsa/content/content_scan.cpp
      core/src/games/assetto_corsa/content/content_scan_test.cpp
      core/src/games/assetto_corsa/adding/landing_test.cpp
      core/src/net/http.cpp
      core/src/games/assetto_corsa/machine/steam.cpp
      core/src/updater/engineer_test.cpp
      core/src/games/assetto_corsa/formats/ini_test.cpp
      core/src/games/assetto_corsa/formats/setup_sheet_test.cpp
      core/src/peers/lobby.cpp
      core/src/peers/lobby_listing_reader.cpp
      core/src/peers/lobby_order.cpp
      core/src/peers/lobby_reader.cpp
      core/src/peers/lobby_shared.cpp
      core/src/peers/lobby_test.cpp
      src/app/online_page/online_page.cpp
      core/src/pictures/picture.cpp
      src/app/online_page/server_panel.cpp
      src/app/shaders/patch_builds.cpp
      src/app/shaders/shaders_page.cpp
      src/app/settings/rows.cpp
      src/app/settings/settings_view.cpp
      src/app/settings/game/game_view.cpp
      tests/window/palette_click_test.cpp
      bench/support/synthetic_game.cpp)
  file(GLOB_RECURSE platform_sources ${CMAKE_SOURCE_DIR}/core/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.cpp)
  list(FILTER platform_sources INCLUDE REGEX "/platform/")
  set(files ${platform_sources})
  foreach(f IN LISTS alone)
    list(APPEND files ${CMAKE_SOURCE_DIR}/${f})
  endforeach()
  set(dirs ${CMAKE_SOURCE_DIR}/core)
  foreach(d src tests bench fuzz)
    if(EXISTS ${CMAKE_BINARY_DIR}/${d})
      list(APPEND dirs ${CMAKE_SOURCE_DIR}/${d})
    endif()
  endforeach()
  set_source_files_properties(${files} DIRECTORY ${dirs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
