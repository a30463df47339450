// POSIX systems keep no file in the cloud behind a local name: nothing to list.
#include "platform/cloud_files.h"

namespace orvex::platform::system_query {

bool ListFolderAttributes(const std::u16string&, std::vector<ListedAttributes>&) { return false; }

bool MayHoldCloudOnlyFiles() noexcept { return false; }

}  // namespace orvex::platform::system_query
