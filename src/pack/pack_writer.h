// Builds pack archives of versions 1, 2 and 3 in memory: any combination of
// the pack flags, per-entry Zstandard compression and Unlisted entries. Salts,
// IVs and nonces come from the system's secure random source and are never
// reused within a pack, except where the format itself shares one (the
// version 1 IV, the version 3 packNonce).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvex::pack {

struct PackWriteOptions {
  int version = 3;
  // PackFlags exactly as written into the header. A bit that has no effect in
  // this version, or without Encrypted, is written but changes nothing.
  std::uint16_t flags = 0;
  std::u16string password;  // required when Encrypted is set
};

struct PackWriteEntry {
  std::u16string name;  // stored as given: 1 to 4096 UTF-16 code units
  std::vector<std::uint8_t> content;
  bool compress = false;  // one Zstandard frame with its content size recorded
  int compressionLevel = 3;
  bool unlisted = false;  // version 3 only
};

class PackWriter {
 public:
  // Copies the options; the caller wipes its own copy of the password.
  explicit PackWriter(const PackWriteOptions& options);
  ~PackWriter();  // wipes the password and the entries' content
  PackWriter(const PackWriter&) = delete;
  PackWriter& operator=(const PackWriter&) = delete;

  void Add(PackWriteEntry entry);

  // The whole pack, entries in the order added. False (with Error() set) for
  // an unknown version, Encrypted without a password, a name of 0 or more than
  // 4096 code units, Unlisted below version 3, an entry that does not fit the
  // format's 4 GiB / 1 GiB limits, or a failed crypto or compression call.
  [[nodiscard]] bool Build(std::vector<std::uint8_t>& pack);

  [[nodiscard]] const std::string& Error() const noexcept { return error_; }

 private:
  [[nodiscard]] bool Fail(std::string message);

  PackWriteOptions options_;
  std::vector<PackWriteEntry> entries_;
  std::string error_;
};

}  // namespace orvex::pack
