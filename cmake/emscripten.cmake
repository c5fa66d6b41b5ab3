# Building for the browser and for node with Debian's emscripten (Debian: emscripten):
#
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
#
# This is emscripten's own toolchain file, and one thing more: emcc runs parts of itself under
# node, which must find the JavaScript parser that Debian installs in /usr/share/nodejs. Debian's
# own node looks there by itself; a node from elsewhere (such as the one that brings npm) does not,
# so every compile and link is run with NODE_PATH naming that directory.
set(SREDNIA_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where emscripten is installed")
include(${SREDNIA_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

set(srednia_node_path NODE_PATH=/usr/share/nodejs)
if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
  set(srednia_node_path "NODE_PATH=/usr/share/nodejs:$ENV{NODE_PATH}")
endif()
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${srednia_node_path})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env ${srednia_node_path})
