# Builds the fixture under WORK, runs TOOL on it and compares its output with GOLDEN byte for byte.
file(REMOVE_RECURSE ${WORK})
set(game ${WORK}/game)
file(WRITE ${game}/content/cars/vd_gt/ui/ui_car.json [[{"name": "VD GT", "brand": "VD", "class": "GT3"}]])
foreach(skin b a c)
  file(MAKE_DIRECTORY ${game}/content/cars/vd_gt/skins/${skin})
endforeach()
file(WRITE ${game}/content/tracks/vd_ring/ui/club/ui_track.json [[{"name": "VD Ring", "pitboxes": "12"}]])
file(WRITE ${WORK}/velodeck.json
     [[{"car": "vd_gt", "skin": "a", "track": "vd_ring", "track_config": "club", "kind": "Race", "opponents": 3, "penalties": true}]])
# The driver's name comes from Steam's list of accounts in this made-up home.
file(WRITE ${WORK}/home/.steam/steam/config/loginusers.vdf
     "\"users\"\n{\n\t\"76561190000000001\"\n\t{\n\t\t\"AccountName\"\t\t\"sam\"\n\t\t\"PersonaName\"\t\t\"Sam Rider\"\n\t\t\"MostRecent\"\t\t\"1\"\n\t}\n}\n")

execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home ${TOOL} ${WORK}/velodeck.json ${game}
                OUTPUT_FILE ${WORK}/race.ini RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "race-ini-dump failed with ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/race.ini ${GOLDEN} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  file(READ ${WORK}/race.ini got)
  message(FATAL_ERROR "race-ini-dump printed:\n${got}\nwhich differs from ${GOLDEN}")
endif()
