// Opening a pack named on the command line, asking for a password only when
// its header says that it is encrypted. Shared by qpk and orvex repair.
#pragma once

#include <string>

#include "cli/password_input.h"
#include "pack/pack_archive.h"

namespace orvex::cli {

// False with the reason in `error` ("cannot open 'x'", "'x' is not a pack
// archive", "... wrong password, or the pack is damaged").
[[nodiscard]] bool OpenPackFile(const std::u16string& path, const std::u16string& passwordFile,
                                const QpkEnvironment& env, pack::PackArchive& archive, std::string& error);

}  // namespace orvex::cli
