# Building the program for DOS: a .COM file (code, data and stack in one 64 KiB segment, loaded at
# offset 0x100), 16-bit real-mode code that uses the 386's 32-bit registers, made by clang, lld
# and the LLVM tools (Debian: clang, lld-14, llvm-14):
#
#   cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=cmake/dos-i386-com.cmake
#   cmake --build build-dos        # build-dos/SREDNIA.COM
#
# Nothing of a C or C++ runtime library exists for this target: the start-up, the memory
# functions and the float operations are the program's own
# (src/console/dos/runtime/). Of the standard library only headers are used, those of the host's
# GCC, whose parts that need no compiled library work the same here.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(SREDNIA_DOS ON)

find_program(SREDNIA_DOS_CLANG NAMES clang++-14 clang++ REQUIRED)
find_program(SREDNIA_DOS_LLD NAMES ld.lld-14 ld.lld REQUIRED)
# The objects are LLVM's bitcode (-flto, below): LLVM's archiver indexes them, and its objcopy
# makes the .COM file from the linked program.
find_program(SREDNIA_DOS_AR NAMES llvm-ar-14 llvm-ar REQUIRED)
find_program(SREDNIA_DOS_RANLIB NAMES llvm-ranlib-14 llvm-ranlib REQUIRED)
find_program(SREDNIA_DOS_OBJCOPY NAMES llvm-objcopy-14 llvm-objcopy REQUIRED)
set(CMAKE_AR ${SREDNIA_DOS_AR})
set(CMAKE_RANLIB ${SREDNIA_DOS_RANLIB})
set(CMAKE_CXX_COMPILER ${SREDNIA_DOS_CLANG})
set(CMAKE_CXX_COMPILER_TARGET i386-unknown-none-code16)
# The compiler's checks cannot link a program without the start-up; they compile a library.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The headers of the host's libstdc++ and C library. The C library's stubs header names a file
# for 32-bit code that a 64-bit system lacks; an empty one is made for it here.
set(dos_include ${CMAKE_BINARY_DIR}/dos-include)
file(MAKE_DIRECTORY "${dos_include}/gnu")
file(TOUCH "${dos_include}/gnu/stubs-32.h")
file(GLOB dos_gcc_versions LIST_DIRECTORIES true /usr/include/c++/*)
list(SORT dos_gcc_versions COMPARE NATURAL ORDER DESCENDING)
list(GET dos_gcc_versions 0 dos_libstdcxx)
get_filename_component(dos_gcc_version ${dos_libstdcxx} NAME)
# The flags are the words of a command line: a path with a blank in it (the build's own, in a
# folder such as "My projects") is quoted.
set(dos_includes
    "-isystem \"${dos_include}\" -isystem ${dos_libstdcxx} \
-isystem /usr/include/x86_64-linux-gnu/c++/${dos_gcc_version} \
-isystem /usr/include/x86_64-linux-gnu -isystem /usr/include")

# -march=i386: later processors' instructions (cmov from the i686 on) are missing in DOSBox.
# Floats: every float operation is a call (-msoft-float, given to the compiler proper, since the
# driver ignores it for x86) of the runtime's compiler_helpers.cpp, which makes it on the
# coprocessor and stores each result as a float: an x87 left to itself would keep intermediate
# values in 80 bits, which would change the means. The compiler still reports the x87's
# evaluation method (2) for this target; with every operation rounded to binary32 the true one is
# 0, and that is what FLT_EVAL_METHOD says here.
# Small and fast code: the first three arguments of a call in registers (-mregparm=3: no library
# is linked whose calls would expect them on the stack; the compiler passes the helpers' ones so
# too), no frame pointer, and the whole program optimized together when it is linked (-flto),
# for size (-Oz) whatever the build type.
set(CMAKE_CXX_FLAGS_INIT
    "-march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-threadsafe-statics \
-fno-asynchronous-unwind-tables -fno-stack-protector -ffunction-sections -fdata-sections \
-Xclang -msoft-float -mregparm=3 -fomit-frame-pointer -flto \
-U__FLT_EVAL_METHOD__ -D__FLT_EVAL_METHOD__=0 -D_GNU_SOURCE ${dos_includes}")
# The whole program, data and stack included, must fit in 64 KiB, and the .COM file in 4 KiB.
# (CMake would add its own optimization level after anything given as the types' initial flags,
# so the types' flags are set whole.)
set(CMAKE_CXX_FLAGS_DEBUG "-Oz -g" CACHE STRING "Flags of Debug builds")
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG" CACHE STRING "Flags of Release builds")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-Oz -g -DNDEBUG" CACHE STRING "Flags of RelWithDebInfo builds")
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -DNDEBUG" CACHE STRING "Flags of MinSizeRel builds")
# lld links directly: the compiler's driver knows no linker for this target but the host's.
# The program's target gives the linker script (srednia_dos_program, src/console/dos/runtime/).
set(CMAKE_CXX_LINK_EXECUTABLE
    "${SREDNIA_DOS_LLD} <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
