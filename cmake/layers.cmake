# The floors include downwards only. Run by the build (the `layers` target) over every source's
# #include "..." lines; a file that reaches up fails the build with its name and the include.
#   core/ includes nothing of src/;
#   the kit includes nothing of src/ but the kit, nor the game's types;
#   kit, art, kept, session and update include nothing of the app.
# cmake -DROOT=<checkout> -P layers.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB launcher_floors LIST_DIRECTORIES true RELATIVE ${ROOT}/src ${ROOT}/src/*)
set(launcher_folders)
foreach(entry IN LISTS launcher_floors)
  if(IS_DIRECTORY ${ROOT}/src/${entry})
    list(APPEND launcher_folders ${entry})
  endif()
endforeach()

# check(folder forbidden...): every source under ROOT/folder including "<forbidden>/..." is reported.
set(faults)
function(check folder)
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^/\"]*)/.*$" "\\1" top "${line}")
      set(forbidden ${ARGN})
      if(top IN_LIST forbidden)
        file(RELATIVE_PATH shown ${ROOT} ${source})
        list(APPEND faults "${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
  set(faults ${faults} PARENT_SCOPE)
endfunction()

check(core ${launcher_folders})
set(above_kit ${launcher_folders})
list(REMOVE_ITEM above_kit kit)
check(src/kit ${above_kit} games)
foreach(floor art kept session update)
  check(src/${floor} app)
endforeach()

if(faults)
  list(JOIN faults "\n  " shown)
  message(FATAL_ERROR "Includes that climb a floor:\n  ${shown}")
endif()
