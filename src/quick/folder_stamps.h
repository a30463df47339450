// File stamps looked up through whole-folder listings where the system gives
// them in a few calls (Windows), else file by file; shared by the hashing
// threads of one run.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_stamp.h"

namespace orvex::quick {

class FolderStamps {
 public:
  // The stamp of the file at `path`, as GetFileStamp gives it.
  [[nodiscard]] bool Find(const std::u16string& path, platform::FileStamp& stamp);
  // How many stamps the listings made so far held.
  [[nodiscard]] std::size_t ListedCount();

 private:
  struct Listing {
    std::u16string folder;
    bool listed = false;                // false: the folder is asked file by file
    std::vector<std::u16string> keys;  // NameComparisonKey of each name, sorted
    std::vector<platform::FileStamp> stamps;
  };
  // A list's entries of one folder mostly come together: a few listings
  // kept are enough, and memory stays bounded whatever the list's size.
  static constexpr std::size_t kKeptListings = 4;
  // Null once listings are given up.
  [[nodiscard]] const Listing* ListingOf(const std::u16string& folder);

  // Listings pay while most of what they hold is asked for. A list that goes
  // round more folders than are kept would list a whole folder per file: once
  // the listed stamps outrun the ones asked for by far, files are asked by
  // themselves.
  static constexpr std::size_t kListingSlack = 128;
  static constexpr std::size_t kListedPerAnswer = 4;

  std::mutex mutex_;
  std::vector<Listing> kept_;  // newest last
  bool useListings_ = true;
  std::size_t listed_ = 0;    // stamps taken in by listings
  std::size_t answered_ = 0;  // lookups a listing answered
};

}  // namespace orvex::quick
