# Turns a file into C++ source at build time: a constant byte array and a function returning it as a span.
#   velodeck_embed(target FILE path FUNCTION ns::name HEADER header.h)
# The header must declare `std::span<const unsigned char> ns::name();`.
set(VELODECK_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)

function(velodeck_embed target)
  cmake_parse_arguments(arg "" "FILE;FUNCTION;HEADER" "" ${ARGN})
  get_filename_component(stem ${arg_FILE} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${stem}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${arg_FILE} -DOUT=${out} -DFUNCTION=${arg_FUNCTION} -DHEADER=${arg_HEADER}
            -P ${VELODECK_EMBED_SCRIPT}
    DEPENDS ${arg_FILE} ${VELODECK_EMBED_SCRIPT}
    COMMENT "Embedding ${stem}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  # Each embedded file names its bytes alike: batched compiles take them one by one.
  set_source_files_properties(${out} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
