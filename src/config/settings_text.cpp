// The settings box's text.
#include "config/settings_text.h"

#include "config/resolve_path.h"
#include "text/utf.h"

namespace orvex::config {
namespace {

// Builds the plain-text summary of the current settings and works out the hashed-list path shown
// in it. The caller passes that path and the pack state in, so building the text reads no files.
std::u16string_view YesNo(bool value) { return value ? u"Yes" : u"No"; }

}  // namespace

std::u16string HashListPath(std::u16string_view baseFolder, std::u16string_view listPathOverride,
                            const UserConfig& userConfig) {
  // An override is returned as given, not joined to baseFolder, unlike the configured path below.
  if (!listPathOverride.empty()) return std::u16string(listPathOverride);
  return ResolvePath(baseFolder, userConfig.fileListPath, kFileListName);
}

std::u16string BuildSettingsText(const UserConfig& userConfig, const AppIni& appIni, std::u16string_view listPath,
                                 bool packOpen) {
  std::u16string text = u"Current Settings:\r\n\r\n";
  text += u"Font: " + userConfig.fontName + u" " + text::Ascii(std::to_string(userConfig.fontSize)) + u"px\r\n";
  text += u"Language: " + userConfig.language + u"\r\n";
  text += u"Show OK files: ";
  // Appended in its own statement because YesNo returns a string view, which += accepts directly.
  text += YesNo(appIni.showOkFiles);
  text += u"\r\nAuto start: ";
  text += YesNo(appIni.autoStart);
  text += u"\r\nFile list: ";
  text += listPath;
  text += u"\r\nPack mode: ";
  text += YesNo(packOpen);
  text += u"\r\n\r\nTo change settings, edit the INI files directly.";
  return text;
}

}  // namespace orvex::config
