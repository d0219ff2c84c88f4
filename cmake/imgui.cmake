# Dear ImGui 1.90.1 with its GLFW and OpenGL 3 backends, built from the source tree scripts/setup fetches.
# It is third-party code: its own flags, warnings off, never -Werror.
set(VELODECK_IMGUI_DIR ${CMAKE_SOURCE_DIR}/third_party/fetched/imgui CACHE PATH "Dear ImGui source tree")
if(NOT EXISTS ${VELODECK_IMGUI_DIR}/imgui.cpp)
  message(FATAL_ERROR "Dear ImGui sources are missing from ${VELODECK_IMGUI_DIR}: run scripts/setup")
endif()
# The tree carries our patches (third_party/patches/imgui-*.patch); its stamp names their digest, so a tree
# unpacked before a patch changed is caught here rather than half-built.
file(GLOB imgui_patches ${CMAKE_SOURCE_DIR}/third_party/patches/imgui-*.patch)
list(SORT imgui_patches)
set(imgui_patched "")
foreach(p IN LISTS imgui_patches)
  file(READ ${p} text)
  string(APPEND imgui_patched "${text}")
endforeach()
string(SHA256 imgui_patches_digest "${imgui_patched}")
set(imgui_stamp "")
if(EXISTS ${VELODECK_IMGUI_DIR}/.version)
  file(READ ${VELODECK_IMGUI_DIR}/.version imgui_stamp)
endif()
if(NOT imgui_stamp MATCHES " patches ${imgui_patches_digest}")
  message(FATAL_ERROR "The Dear ImGui tree in ${VELODECK_IMGUI_DIR} lacks the current patches: run scripts/setup")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${imgui_patches} ${VELODECK_IMGUI_DIR}/.version)
unset(imgui_patched)
unset(text)

pkg_check_modules(GLFW3 REQUIRED IMPORTED_TARGET glfw3)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED)

set(dir ${VELODECK_IMGUI_DIR})
add_library(imgui STATIC
  ${dir}/imgui.cpp ${dir}/imgui_draw.cpp ${dir}/imgui_tables.cpp ${dir}/imgui_widgets.cpp
  ${dir}/misc/cpp/imgui_stdlib.cpp
  ${dir}/backends/imgui_impl_glfw.cpp ${dir}/backends/imgui_impl_opengl3.cpp)
target_include_directories(imgui SYSTEM PUBLIC ${dir} ${dir}/backends ${dir}/misc/cpp)
# Characters past U+FFFF (emoji, flags' letters, rarer scripts) are read and drawn as themselves.
target_compile_definitions(imgui PUBLIC IMGUI_DISABLE_OBSOLETE_FUNCTIONS IMGUI_USE_WCHAR32)
if(VELODECK_UNITY)
  # The vector operators for every user, defined as the sources that ask for them define them: a batched
  # compile has the same options whichever of its sources includes the toolkit first.
  target_compile_definitions(imgui PUBLIC IMGUI_DEFINE_MATH_OPERATORS=)
endif()
# The toolkit's debug windows are never shown; without them its allocator keeps no per-context record,
# so a font atlas can be built on a worker while the GUI thread draws. (Only the toolkit's own sources
# read the switch.)
target_compile_definitions(imgui PRIVATE IMGUI_DISABLE_DEBUG_TOOLS)
target_compile_options(imgui PRIVATE -w)
if(VELODECK_SANITIZE)
  # The toolkit is not what the sanitizers look for, and unoptimised and checked it bakes a font atlas
  # in most of a second, which every windowless test pays.
  target_compile_options(imgui PRIVATE -O2 -fno-sanitize=address,undefined)
endif()
target_link_libraries(imgui PUBLIC PkgConfig::GLFW3 OpenGL::GL ${CMAKE_DL_LIBS})
# Colour emoji are drawn through FreeType: on Linux where the system has it (with its PNG support, for
# the usual colour face's pictures), else the toolkit's own rasteriser draws emoji from the symbol faces;
# on Windows always, built by scripts/setup with the other Windows libraries (the system's colour face is
# layers of outlines, which FreeType draws itself).
pkg_check_modules(FREETYPE2 IMPORTED_TARGET freetype2)
if(WIN32 AND NOT FREETYPE2_FOUND)
  message(FATAL_ERROR "FreeType is missing from the Windows libraries in ${VELODECK_WINDOWS_PREFIX}: "
                      "run scripts/setup")
endif()
if(FREETYPE2_FOUND)
  # Only the kit's colour emoji source reads FreeType's headers; the others compile as before.
  set(freetype_includes)
  foreach(d IN LISTS FREETYPE2_INCLUDE_DIRS)
    # The compiler's own folders (zlib's, as the cross toolchain lists it) stay where the compiler puts
    # them: named again here they would come first and break its #include_next.
    if(NOT d IN_LIST CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
      list(APPEND freetype_includes -isystem ${d})
    endif()
  endforeach()
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/kit/fonts_colour_emoji.cpp
    DIRECTORY ${CMAKE_SOURCE_DIR}/src
    PROPERTIES COMPILE_DEFINITIONS VELODECK_COLOUR_EMOJI COMPILE_OPTIONS "${freetype_includes}"
               SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  unset(freetype_includes)
  target_link_libraries(imgui PUBLIC ${FREETYPE2_LINK_LIBRARIES})
  if(WIN32)
    # The static library reads gzip-packed faces through the zlib the other libraries link.
    find_package(ZLIB REQUIRED)
    target_link_libraries(imgui PUBLIC ZLIB::ZLIB)
  endif()
endif()
unset(dir)
