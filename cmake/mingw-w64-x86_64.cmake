# Cross-building for 64-bit Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64), and running
# the built programs under Wine (Debian: wine):
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The compilers are the ones with POSIX threads, which the C++ thread library needs (the tests
# use it). Everything is linked statically, so srednia.exe runs with no DLL of the compiler's
# beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# ctest runs every test program through Wine.
find_program(SREDNIA_WINE wine)
if(SREDNIA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SREDNIA_WINE})
endif()
