// Recognising, unlocking and opening a pack for the console tools.
#include "cli/pack_open.h"

#include "pack/pack_format.h"
#include "platform/file.h"
#include "text/utf.h"

namespace orvex::cli {
namespace {

// Opens a pack in stages, each with its own error message: the file's kind is inspected first, a
// password is obtained only for an encrypted pack, and only then is the archive opened. Messages
// quote the name shown to the user, which for a local copy differs from the path read.
std::string Quote(const std::u16string& text) { return "'" + text::Utf16ToUtf8(text) + "'"; }

// The pack could not be read: asked again of the file, for the reason.
std::string WhyUnreadable(const std::u16string& path) {
  // This second attempt may succeed where the inspection failed; no system reason is left to give
  // then, hence the general text.
  platform::InputFile file;
  return file.Open(path) ? std::string("a read failed") : file.FailureText();
}

}  // namespace

bool OpenPackFile(const std::u16string& path, const std::u16string& passwordFile, const QpkEnvironment& env,
                  pack::PackArchive& archive, std::string& error, const PackCopy* copy) {
  const std::u16string& shown = copy != nullptr ? copy->shownName : path;
  const pack::PackFileKind kind = pack::InspectPackFile(path);
  switch (kind) {
    case pack::PackFileKind::kUnreadable: error = "cannot open " + Quote(shown) + ": " + WhyUnreadable(path); return false;
    case pack::PackFileKind::kNotAPack: error = Quote(shown) + " is not a pack archive"; return false;
    case pack::PackFileKind::kTruncated: error = Quote(shown) + " is truncated: its header is incomplete"; return false;
    case pack::PackFileKind::kPlain:
    case pack::PackFileKind::kEncrypted: break;
  }
  const bool encrypted = kind == pack::PackFileKind::kEncrypted;
  // Stays empty for a plain pack and is wiped by its destructor on every return below.
  QpkPassword password;
  std::string reason;
  if (encrypted && !GetPassword(passwordFile, env, false, password, reason)) {
    error = Quote(shown) + " is encrypted and " + reason;
    return false;
  }
  const auto wholeFile = copy != nullptr ? copy->wholeFile : pack::PackArchive::WholeFileCheck::kCheck;
  if (archive.Open(path, password.text, wholeFile)) return true;
  // For an encrypted pack a failed Open does not tell the two causes apart, so the message names
  // both.
  error = "cannot open " + Quote(shown) +
          (encrypted ? ": wrong password, or the pack is damaged" : ": the pack is damaged");
  return false;
}

}  // namespace orvex::cli
