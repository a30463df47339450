// The rule a folder listing applies to a link, the same on every platform.
#include "platform/folder.h"

namespace orvex::platform {

std::optional<LinkLeftOut> LinkRule(const LinkFacts& facts) noexcept {
  if (!facts.resolves) return facts.loops ? LinkLeftOut::kLoop : LinkLeftOut::kBroken;
  if (facts.toFolder) return LinkLeftOut::kFolder;
  if (!facts.inside) return LinkLeftOut::kOutside;
  if (!facts.toRegularFile) return LinkLeftOut::kNotAFile;
  return std::nullopt;
}

}  // namespace orvex::platform
