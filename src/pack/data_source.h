// The support files' source: the optional open pack archive next to the
// executable, and whole-file reads from it by relative path.
//
// Contract for callers (configuration loaders):
//   DataSource source;
//   source.Open(baseFolder, folderName, password);   // result may be ignored
//   if (source.IsPackOpen()) {
//     std::vector<std::uint8_t> bytes;
//     if (source.ReadFile(u"Orvex_config_u.txt", bytes)) { /* use bytes */ }
//     else { /* fall back to disk: the caller decides */ }
//   }
// Nothing here shows a message, throws for bad input or falls back to disk.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvex::pack {

class PackArchive;

class DataSource {
 public:
  DataSource() noexcept;
  ~DataSource();  // closes the pack, wiping its keys
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;

  // Opens exeDir + "\" + folderName + ".qpk" with the password (empty for an
  // unencrypted pack). Any pack held before is closed first, so a failed open
  // leaves no pack open. True when a pack is now open.
  [[nodiscard]] bool Open(const std::u16string& exeDir, const std::u16string& folderName,
                          const std::u16string& password);

  // True when a pack is held and its file is open. Takes no lock.
  [[nodiscard]] bool IsPackOpen() const noexcept;

  // Reads one entry whole (decrypted, decompressed, CRC-checked) by its path
  // inside the pack; "/" and "\" are alike and A-Z match a-z. False when no
  // pack is open, the entry is missing or it cannot be delivered intact;
  // `out` is then to be ignored.
  [[nodiscard]] bool ReadFile(const std::u16string& relativePath, std::vector<std::uint8_t>& out);

  // Closes the pack, if any (also done by the destructor).
  void Close() noexcept;

 private:
  std::unique_ptr<PackArchive> archive_;
};

}  // namespace orvex::pack
