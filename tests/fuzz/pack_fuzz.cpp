// Fuzz target: opening a pack archive and reading every entry, over arbitrary
// file contents. Version 1 files are opened with the seeds' password ("fuzz"),
// so mutated encrypted seeds get past the key check. Other versions get no
// password: an encrypted version 2 or 3 pack then fails before its PBKDF2
// derivation (500000 iterations, seconds under the sanitizers), which nothing
// mutated could get past anyway, since GCM tags and key checks guard all
// that follows; the unit tests cover those packs.
// Run: cmake --preset linux-fuzz -B build/linux-fuzz && cmake --build build/linux-fuzz --target pack_fuzz &&
//      build/linux-fuzz/tests/fuzz/pack_fuzz -max_len=65536 -malloc_limit_mb=1024 tests/fuzz/corpus/pack
// The seeds are made by tests/fuzz/make-pack-corpus.sh with the qpk tool.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pack/pack_archive.h"
#include "text/utf.h"

namespace {

const std::filesystem::path& ScratchFile() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("orvex-pack-fuzz-" + std::to_string(::getpid()) + ".qpk");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  orvex::pack::PackArchive archive;
  const bool version1 = size >= 6 && data[4] == 1 && data[5] == 0;
  if (!archive.Open(orvex::text::Utf8ToUtf16(ScratchFile().string()), version1 ? u"fuzz" : u"")) {
    // A failed open leaves nothing behind.
    if (archive.IsOpen() || !archive.Entries().empty() || archive.Version() != 0) __builtin_trap();
    return 0;
  }
  const std::vector<orvex::pack::PackEntry> entries = archive.Entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::vector<std::uint8_t> bytes;
    const bool read = archive.ReadEntryAt(i, bytes);
    if (entries[i].IsUnlisted() && read) __builtin_trap();
    // A compressed entry that reads is exactly contentSize long.
    if (read && entries[i].compression != 0 && bytes.size() != entries[i].contentSize) __builtin_trap();
    std::vector<std::uint8_t> byName;
    (void)archive.ReadFile(entries[i].name, byName);
  }
  return 0;
}
