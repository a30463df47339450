// Whole-folder stamp listings, kept for the last few folders asked.
#include "quick/folder_stamps.h"

#include <algorithm>
#include <numeric>

#include "platform/file.h"
#include "text/path_text.h"

namespace orvex::quick {

const FolderStamps::Listing* FolderStamps::ListingOf(const std::u16string& folder) {
  for (const Listing& listing : kept_) {
    if (listing.folder == folder) return &listing;
  }
  // Before each new listing: by then the ones made before it have had their
  // files asked for.
  if (listed_ > kListingSlack + kListedPerAnswer * answered_) useListings_ = false;
  if (!useListings_) return nullptr;
  if (kept_.size() == kKeptListings) kept_.erase(kept_.begin());
  Listing listing;
  listing.folder = folder;
  std::vector<platform::NamedFileStamp> found;
  listing.listed = platform::GetFolderFileStamps(folder, found);
  // A folder that is there and still cannot be listed so: the system has no
  // such listings, and every file is asked by itself from now on.
  platform::FileAttributes attributes;
  if (!listing.listed && platform::GetAttributes(folder, attributes) && attributes.isDirectory) {
    useListings_ = false;
  }
  listed_ += found.size();
  std::vector<std::size_t> order(found.size());
  std::iota(order.begin(), order.end(), std::size_t {0});
  std::vector<std::u16string> keys;
  keys.reserve(found.size());
  for (const platform::NamedFileStamp& named : found) keys.push_back(platform::NameComparisonKey(named.name));
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  for (const std::size_t at : order) {
    listing.keys.push_back(std::move(keys[at]));
    listing.stamps.push_back(found[at].stamp);
  }
  kept_.push_back(std::move(listing));
  return &kept_.back();
}

std::size_t FolderStamps::ListedCount() {
  const std::lock_guard lock(mutex_);
  return listed_;
}

bool FolderStamps::Find(const std::u16string& path, platform::FileStamp& stamp) {
  {
    const std::lock_guard lock(mutex_);
    const Listing* listing = useListings_ ? ListingOf(text::ParentFolder(path)) : nullptr;
    if (listing != nullptr && listing->listed) {
      const std::u16string key = platform::NameComparisonKey(text::FileNamePart(path));
      const auto at = std::lower_bound(listing->keys.begin(), listing->keys.end(), key);
      if (at != listing->keys.end() && *at == key) {
        stamp = listing->stamps[static_cast<std::size_t>(at - listing->keys.begin())];
        ++answered_;
        return true;
      }
    }
  }
  // Not in a listing: a link, a name the listing spells otherwise, or a
  // system without such listings.
  return platform::GetFileStamp(path, stamp);
}

}  // namespace orvex::quick
