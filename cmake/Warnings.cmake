# Warnings are errors, set here once; every Orvex target links orvex_warnings.
add_library(orvex_warnings INTERFACE)
target_compile_options(orvex_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Werror
  # GCC 12 reports false -Wrestrict hits inside std::string concatenation at -O2+.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)

if(ORVEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ORVEX_FUZZ)
  # Coverage feedback for libFuzzer from every library it drives.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
