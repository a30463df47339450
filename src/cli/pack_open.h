// Opening a pack named on the command line, asking for a password only when
// its header says that it is encrypted. Shared by qpk and orvex repair.
#pragma once

#include <string>

#include "cli/password_input.h"
#include "pack/pack_archive.h"

namespace orvex::cli {

// A local copy of a pack kept elsewhere: the name its messages show, and
// whether its whole-file MAC can be checked.
struct PackCopy {
  std::u16string shownName;
  pack::PackArchive::WholeFileCheck wholeFile = pack::PackArchive::WholeFileCheck::kCheck;
};

// False with the reason in `error` ("cannot open 'x'", "'x' is not a pack
// archive", "... wrong password, or the pack is damaged").
[[nodiscard]] bool OpenPackFile(const std::u16string& path, const std::u16string& passwordFile,
                                const QpkEnvironment& env, pack::PackArchive& archive, std::string& error,
                                const PackCopy* copy = nullptr);

}  // namespace orvex::cli
