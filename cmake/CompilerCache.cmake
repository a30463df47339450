# Compiles through ccache when it is installed. Paths are taken relative to the
# source tree and the build folder is left out of the key, so a second checkout
# of the same sources (another work tree, a CI clone) reuses the objects.
find_program(ORVEX_CCACHE ccache)
if(ORVEX_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${ORVEX_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
