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
