# Read after CMake's own rules for the system that cmake/zig.cmake names: CMake asks a compiler
# for Apple's systems what it links with -v -Wl,-v, and the linker of zig takes no -v; zig's -v
# alone tells it.
set(CMAKE_CXX_VERBOSE_FLAG "-v")
