// The cloud-only file queries, answered by the system or by a test's data.
#include <mutex>
#include <utility>

#include "platform/cloud_files.h"

namespace orvex::platform {
namespace {

// Answers the folder queries through a replaceable function while one is set, else through the
// system; one mutex guards that function.
std::mutex& SeamMutex() {
  static std::mutex mutex;
  return mutex;
}

test_seam::FolderAttributesQuery& Seam() {
  static test_seam::FolderAttributesQuery query;
  return query;
}

}  // namespace

bool ListFolderAttributes(const std::u16string& folder, std::vector<ListedAttributes>& entries) {
  entries.clear();
  // Copied under the lock but called after its release, so a query that itself calls
  // SetFolderAttributes does not deadlock.
  test_seam::FolderAttributesQuery seam;
  {
    const std::lock_guard lock(SeamMutex());
    seam = Seam();
  }
  return seam ? seam(folder, entries) : system_query::ListFolderAttributes(folder, entries);
}

bool MayHoldCloudOnlyFiles() {
  const std::lock_guard lock(SeamMutex());
  return Seam() ? true : system_query::MayHoldCloudOnlyFiles();
}

// An empty `query` hands both answers back to the system.
void test_seam::SetFolderAttributes(FolderAttributesQuery query) {
  const std::lock_guard lock(SeamMutex());
  Seam() = std::move(query);
}

}  // namespace orvex::platform
