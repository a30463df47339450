// Files whose content is only in the cloud: a sync client's placeholders,
// which the system downloads in full when they are read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvex::platform {

// The attribute bits that say a file's content is not on this computer
// (Windows' values; no other system sets them).
inline constexpr std::uint32_t kAttributeOffline = 0x00001000;
inline constexpr std::uint32_t kAttributeRecallOnDataAccess = 0x00400000;

[[nodiscard]] constexpr bool IsCloudOnly(std::uint32_t attributes) noexcept {
  return (attributes & (kAttributeOffline | kAttributeRecallOnDataAccess)) != 0;
}

// One entry of a folder listing with what the system keeps of it.
struct ListedAttributes {
  std::u16string name;
  std::uint32_t attributes = 0;
  std::uint64_t size = 0;  // the file's size, downloaded or not
};

// Every entry directly in `folder` that is no folder, from one listing (a
// few system calls per folder, no file opened). False when the folder cannot
// be listed so, and always where the system keeps no file in the cloud.
[[nodiscard]] bool ListFolderAttributes(const std::u16string& folder, std::vector<ListedAttributes>& entries);

// Whether listings can find cloud-only files at all; where not (POSIX),
// callers skip the listings altogether.
[[nodiscard]] bool MayHoldCloudOnlyFiles();

namespace test_seam {

// Answers ListFolderAttributes in place of the system, which then also
// counts as one that may hold cloud-only files; an empty one puts the
// system's answer back. For tests only: no system under test has such files.
using FolderAttributesQuery = std::function<bool(const std::u16string& folder, std::vector<ListedAttributes>& entries)>;
void SetFolderAttributes(FolderAttributesQuery query);

}  // namespace test_seam

// The system's own answers, behind the seam.
namespace system_query {
[[nodiscard]] bool ListFolderAttributes(const std::u16string& folder, std::vector<ListedAttributes>& entries);
[[nodiscard]] bool MayHoldCloudOnlyFiles() noexcept;
}  // namespace system_query

}  // namespace orvex::platform
