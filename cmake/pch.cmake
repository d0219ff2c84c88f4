# Precompiled headers: most of a source's compile time here is the standard, test and GUI headers.
option(VELODECK_PCH "Precompile the standard, test and GUI headers every source uses" ON)

set(velodeck_pch_common <algorithm> <array> <chrono> <cstdint> <expected> <filesystem> <functional> <map>
    <memory> <mutex> <optional> <span> <string> <string_view> <thread> <unordered_map> <utility> <variant>
    <vector> <fmt/format.h>)

if(VELODECK_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 inlines the standard strings differently once their headers are precompiled and then
  # reports out-of-bounds copies that cannot happen; the plain builds keep these warnings.
  add_compile_options(-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
endif()

# velodeck_precompile(target [TESTS] [GUI])
# GUI sources choose their own toolkit options before they include it, so its header is not precompiled.
function(velodeck_precompile target)
  if(NOT VELODECK_PCH)
    return()
  endif()
  cmake_parse_arguments(arg "TESTS;GUI" "" "" ${ARGN})
  set(headers ${velodeck_pch_common})
  if(arg_TESTS)
    list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
