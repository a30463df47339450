// Cloud-only files on the console: the option and the line before the run.
#include "cli/cloud_recall.h"

#include "cli/progress_text.h"
#include "cli/verdict.h"
#include "platform/cloud_files.h"

namespace orvex::cli {

void AddNoRecallOption(std::vector<CommandOption>& options, bool& noRecall) {
  options.push_back({u"--no-recall", "", [&noRecall](const std::u16string&) -> std::optional<std::string> {
                       noRecall = true;
                       return std::nullopt;
                     }});
}

std::string CloudOnlyLine(const verify::CloudOnlyEntries& cloud, bool noRecall) {
  const std::size_t count = cloud.indices.size();
  if (count == 0) return {};
  const bool one = count == 1;
  const std::string what = GroupedNumber(count) + (one ? " file (" : " files (") + ByteCountText(cloud.bytes) +
                           (one ? ") is only in the cloud: " : ") are only in the cloud: ");
  if (noRecall) {
    return what + (one ? "it is" : "they are") + " left unread (--no-recall) and told as not downloaded";
  }
  return what + (one ? "reading it downloads it; --no-recall leaves it unread"
                     : "reading them downloads them; --no-recall leaves them unread");
}

bool FindCloudOnly(std::string_view command, const CheckedList& list, const std::u16string& baseFolder, bool noRecall,
                   verify::CloudOnlyEntries& cloud, const CliIo& io) {
  cloud = {};
  // Where no file can be in the cloud, the list is not read again for it.
  if (!platform::MayHoldCloudOnlyFiles()) return true;
  ListEntries entries;
  if (!entries.Open(command, list, io)) return false;
  cloud = verify::FindCloudOnlyEntries(entries, baseFolder);
  const std::string line = CloudOnlyLine(cloud, noRecall);
  if (!line.empty()) io.writeErr(std::string(command) + ": " + line + "\n");
  return true;
}

}  // namespace orvex::cli
