# Chooses the per-platform implementation files and system libraries.
if(WIN32)
  set(ORVEX_PLATFORM win32)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
  # The executables stand alone: no MinGW runtime DLLs beside them.
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  set(ORVEX_PLATFORM posix)
  find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
endif()

find_package(Threads REQUIRED)

# The JSON library is header-only. The native build takes Debian's package
# through its CMake config; the cross build sees a folder holding only a link
# to those headers, so that no other header of the build machine can shadow
# the MinGW ones.
add_library(orvex_json INTERFACE)
if(CMAKE_CROSSCOMPILING)
  set(json_headers /usr/include/nlohmann)
  if(NOT EXISTS ${json_headers}/json.hpp)
    message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/install-deps.sh)")
  endif()
  set(json_include ${CMAKE_BINARY_DIR}/json-include)
  file(MAKE_DIRECTORY ${json_include})
  file(CREATE_LINK ${json_headers} ${json_include}/nlohmann SYMBOLIC)
  target_include_directories(orvex_json SYSTEM INTERFACE ${json_include})
else()
  find_package(nlohmann_json 3 REQUIRED)
  target_link_libraries(orvex_json INTERFACE nlohmann_json::nlohmann_json)
endif()
