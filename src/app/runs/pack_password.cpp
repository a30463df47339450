// Opening a pack with a typed password, which is wiped afterwards.
#include "app/runs/pack_password.h"

#include "crypto/cipher.h"

namespace orvex::app {

void WipeSecret(std::u16string& text) noexcept { crypto::SecureZero(text.data(), text.size() * sizeof(char16_t)); }

bool OpenPackAndWipePassword(pack::PackArchive& archive, const std::u16string& path, std::u16string& password,
                             pack::PackArchive::WholeFileCheck wholeFile) {
  const bool opened = archive.Open(path, password, wholeFile);
  WipeSecret(password);
  return opened;
}

}  // namespace orvex::app
