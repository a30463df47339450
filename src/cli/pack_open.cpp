// Recognising, unlocking and opening a pack for the console tools.
#include "cli/pack_open.h"

#include <vector>

#include "pack/pack_format.h"
#include "platform/file.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

std::string Quote(const std::u16string& text) { return "'" + text::Utf16ToUtf8(text) + "'"; }

}  // namespace

bool OpenPackFile(const std::u16string& path, const std::u16string& passwordFile, const QpkEnvironment& env,
                  pack::PackArchive& archive, std::string& error) {
  platform::InputFile file;
  if (!file.Open(path)) {
    error = "cannot open " + Quote(path);
    return false;
  }
  std::vector<std::uint8_t> header(pack::kMaxHeaderSize);
  std::size_t got = 0, filled = 0;
  while (filled < header.size() && file.Read(header.data() + filled, header.size() - filled, got) && got > 0) {
    filled += got;
  }
  file.Close();
  header.resize(filled);
  pack::PackHeader parsed;
  const int version = pack::RecognizeVersion(header);
  if (version == 0) {
    error = Quote(path) + " is not a pack archive";
    return false;
  }
  if (!pack::ParseHeader(header, parsed)) {
    error = Quote(path) + " is truncated: its header is incomplete";
    return false;
  }
  const bool encrypted = (pack::EffectiveFlags(version, parsed.flags) & pack::kFlagEncrypted) != 0;
  QpkPassword password;
  std::string reason;
  if (encrypted && !GetPassword(passwordFile, env, false, password, reason)) {
    error = Quote(path) + " is encrypted and " + reason;
    return false;
  }
  if (archive.Open(path, password.text)) return true;
  error = "cannot open " + Quote(path) +
          (encrypted ? ": wrong password, or the pack is damaged" : ": the pack is damaged");
  return false;
}

}  // namespace orvex::cli
