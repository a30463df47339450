// The console's words for links a listing left out.
#include "cli/listing_notes.h"

#include "text/path_text.h"
#include "text/utf.h"

namespace orvex::cli {

// Writes one line on standard error for each link a folder listing left out. TellLeftOutLinks goes
// through the notes in their order and takes the wording of each reason from LeftOutLinkText.
std::string_view LeftOutLinkText(platform::LinkLeftOut why) {
  switch (why) {
    case platform::LinkLeftOut::kOutside: return "it points outside the folder";
    case platform::LinkLeftOut::kFolder: return "it points to a folder";
    case platform::LinkLeftOut::kBroken: return "it is broken";
    case platform::LinkLeftOut::kLoop: return "it leads round in a loop";
    case platform::LinkLeftOut::kNotAFile: return "it points to something that is no regular file";
  }
  // The switch has no default, so a value outside the named cases ends up here and is told as
  // broken.
  return "it is broken";
}

void TellLeftOutLinks(std::string_view tool, const std::u16string& folder, const platform::ListingNotes& notes,
                      const CliIo& io) {
  for (const platform::LeftOutLink& link : notes.links) {
    const std::u16string path = folder.empty() ? link.relativePath : text::JoinToFolder(folder, link.relativePath);
    io.writeErr(std::string(tool) + ": skipped link '" + text::Utf16ToUtf8Escaped(path) +
                "': " + std::string(LeftOutLinkText(link.why)) + "\n");
  }
}

}  // namespace orvex::cli
