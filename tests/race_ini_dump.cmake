# race-ini-dump on a small game folder prints the race.ini a Drive of the saved plan writes.
if(NOT WIN32)
  add_test(NAME RaceIniDump.PrintsWhatADriveWrites
           COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:race-ini-dump>
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/race_ini_dump
                   -DGOLDEN=${CMAKE_CURRENT_SOURCE_DIR}/race_ini_dump/race.ini
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/race_ini_dump/check.cmake)
endif()
