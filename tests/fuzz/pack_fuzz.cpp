// Fuzz target: opening a pack archive and reading every entry, over arbitrary
// file contents, always with the seeds' password ("fuzz"). It links the pack
// code with a one-iteration key derivation (weak_kdf_iterations.cpp), so a
// mutated encrypted version 2 or 3 seed gets past its password check cheaply
// and the counts block, GCM and CBC index, file MAC, keystream and per-entry
// decoding all meet damaged input. Such seeds open only with that pack code.
// Run: cmake --preset linux-fuzz -B build/linux-fuzz && cmake --build build/linux-fuzz --target pack_fuzz &&
//      build/linux-fuzz/tests/fuzz/pack_fuzz -max_len=65536 -malloc_limit_mb=1024 tests/fuzz/corpus/pack
// The seeds are made by tests/fuzz/make-pack-corpus.sh with qpk_weak_kdf.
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
  if (!archive.Open(orvex::text::Utf8ToUtf16(ScratchFile().string()), u"fuzz")) {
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
