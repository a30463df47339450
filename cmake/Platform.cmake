# Chooses the per-platform implementation files and system libraries.
if(WIN32)
  set(ORVEX_PLATFORM win32)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
  # The executables stand alone: no MinGW runtime DLLs beside them.
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  set(ORVEX_PLATFORM posix)
endif()

find_package(Threads REQUIRED)

# A library the Windows build links statically, built from Debian's source
# package by scripts/mingw-deps.sh (once per version; cached outside the
# build tree). Sets `out_prefix` to the folder holding its include/ and lib/.
function(orvex_mingw_dependency name out_prefix)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/mingw-deps.sh ${name}
                  OUTPUT_VARIABLE prefix RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0 OR NOT EXISTS ${prefix}/lib)
    message(FATAL_ERROR "The Windows build needs ${name} built from Debian's source package: "
                        "run scripts/install-deps.sh as root, then configure again.")
  endif()
  file(READ ${prefix}/version version)
  string(STRIP "${version}" version)
  message(STATUS "${name} ${version} for MinGW-w64: ${prefix}")
  set(${out_prefix} ${prefix} PARENT_SCOPE)
endfunction()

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
