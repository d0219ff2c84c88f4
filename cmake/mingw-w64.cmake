# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix thread model, so std::thread and
# std::jthread work). Everything links statically: velodeck.exe needs no DLL beside it.
#
# Libraries built for Windows by scripts/setup.d/30-windows-deps.sh live in one prefix under
# third_party/fetched/windows; find_package and pkg-config look there and in the mingw sysroot only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

get_filename_component(VELODECK_WINDOWS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../third_party/fetched/windows/prefix"
                       ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${VELODECK_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_LIBDIR} "${VELODECK_WINDOWS_PREFIX}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Test programs run under Wine (ctest and gtest_discover_tests use this).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
