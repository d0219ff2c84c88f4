# Pictures: stb's single-file decoders, encoder and resizer (header-only; Debian's libstb-dev, which a
# cross build reads from the host), zlib for the PNGs the thumbnail cache keeps and, where they are found,
# libdeflate to pack and unpack those faster and libjpeg for JPEGs decoded at a reduced scale.
find_path(VELODECK_STB_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_package(ZLIB REQUIRED)
find_path(VELODECK_LIBDEFLATE_INCLUDE libdeflate.h)
find_library(VELODECK_LIBDEFLATE_LIB deflate)
find_package(JPEG)

# Gives `target` what the picture code (decoding, shrinking, encoding) needs.
function(velodeck_use_pictures target)
  target_include_directories(${target} SYSTEM PUBLIC ${VELODECK_STB_DIR})
  target_link_libraries(${target} PUBLIC ZLIB::ZLIB)
  if(VELODECK_LIBDEFLATE_INCLUDE AND VELODECK_LIBDEFLATE_LIB)
    target_include_directories(${target} SYSTEM PRIVATE ${VELODECK_LIBDEFLATE_INCLUDE})
    target_link_libraries(${target} PUBLIC ${VELODECK_LIBDEFLATE_LIB})
    target_compile_definitions(${target} PRIVATE VELODECK_LIBDEFLATE=1)
  endif()
  if(JPEG_FOUND)
    target_link_libraries(${target} PUBLIC JPEG::JPEG)
    target_compile_definitions(${target} PRIVATE VELODECK_SCALED_JPEG=1)
  endif()
endfunction()
