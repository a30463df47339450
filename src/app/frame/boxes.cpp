// The window's message boxes: error, version and settings, and its yes-or-no question.
#include "app/frame/fixed_texts.h"
#include "app/main_window.h"
#include "app/frame/message_box.h"
#include "config/settings_text.h"
#include "platform/win32/wide.h"

namespace orvex::app {

// Puts texts into modal message boxes. The error, version and settings boxes go through
// ShowMessageBox, which adds a single OK button to the caller's icon; the question calls
// MessageBoxW itself because it needs two buttons and their answer. Each call returns only once
// its box is closed.
void ShowMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT icon) {
  // A view need not end in a null character, which MessageBoxW relies on, so both texts are copied
  // into strings that outlive the call.
  const std::u16string textStorage(text), captionStorage(caption);
  MessageBoxW(owner, platform::win32::Wide(textStorage), platform::win32::Wide(captionStorage), MB_OK | icon);
}

void MainWindow::ShowErrorBox(std::u16string_view text) {
  ShowMessageBox(window, text, Text(config::text_place::kBoxCaption), MB_ICONERROR);
}

// Returns MessageBoxW's own code, IDYES or IDNO, or 0 when the box could not be made; a test for
// nonzero would take No for Yes.
int MainWindow::AskYesNo(std::u16string_view question) {
  const std::u16string textStorage(question), captionStorage(Text(config::text_place::kBoxCaption));
  return MessageBoxW(window, platform::win32::Wide(textStorage), platform::win32::Wide(captionStorage),
                     MB_YESNO | MB_ICONQUESTION);
}

void MainWindow::ShowVersionBox() {
  ShowMessageBox(window, kVersionText, Text(config::text_place::kWindowTitle) + std::u16string(kVersionCaptionSuffix),
          MB_ICONINFORMATION);
}

void MainWindow::ShowSettingsBox() {
  const std::u16string listPath = config::HashListPath(baseFolder, listPathOverride, userConfig);
  ShowMessageBox(window, config::BuildSettingsText(userConfig, appIni, listPath, dataSource.IsPackOpen()),
          kSettingsCaption, MB_ICONINFORMATION);
}

}  // namespace orvex::app
