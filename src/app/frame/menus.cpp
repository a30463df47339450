// The menu bar: its pop-ups, items and texts, the items that follow whether a
// worker runs, and the View menu's check mark.
#include <array>
#include <initializer_list>

#include "app/main_window.h"
#include "app/frame/window_messages.h"
#include "platform/win32/wide.h"

namespace orvex::app {
namespace {

namespace place = config::text_place;

// Builds the menu bar from one static table and later changes the state of its items. CreateMenus
// walks MenuTree, looks up each text and finishes with the "all" view checked and the idle state
// set. SetRunMenuState and CheckViewItem find a pop-up by its position and then an item by its
// command, so these three positions must follow the order of the table. SetRunMenuState also
// starts and clears the progress on the taskbar button.
constexpr int kFileMenuPosition = 0;
constexpr int kViewMenuPosition = 2;
constexpr int kToolsMenuPosition = 3;

// A separator's command is not read; the table gives it 0.
struct MenuItem {
  const config::TextPlace* text;  // null: a separator
  UINT command;
};

struct PopupMenu {
  const config::TextPlace* text;
  // An initializer_list only refers to its items. They live as long as the table because the table
  // is a static aggregate initialised in place; a list assigned from a temporary would be left
  // dangling.
  std::initializer_list<MenuItem> items;
};

// The table is built on the first call. Its order sets the positions on the bar: File 0, Edit 1,
// View 2, Tools 3, Help 4. A pop-up inserted before Tools shifts the position constants.
const std::array<PopupMenu, 5>& MenuTree() {
  static const std::array<PopupMenu, 5> tree = {{
      {&place::kFileMenu,
       {{&place::kStartMenu, kCommandStart}, {&place::kCancelMenu, kCommandCancel}, {nullptr, 0},
        {&place::kCloseMenu, kCommandExit}}},
      {&place::kEditMenu, {{&place::kCopyMenu, kCommandCopy}, {&place::kSaveResultMenu, kCommandSave}}},
      {&place::kViewMenu,
       {{&place::kViewFilterAll, kCommandShowAll},
        {&place::kViewFilterOk, kCommandShowOkOnly},
        {&place::kViewFilterBroken, kCommandShowBrokenOnly},
        {&place::kViewFilterNotFound, kCommandShowNotFoundOnly}}},
      {&place::kToolsMenu,
       {{&place::kToolsMakeList, kCommandMakeList},
        {&place::kToolsRepair, kCommandRepair},
        {&place::kToolsQuickCheck, kCommandQuickCheck},
        {&place::kToolsWatchStart, kCommandStartWatch},
        {&place::kToolsWatchStop, kCommandStopWatch},
        {nullptr, 0},
        {&place::kToolsComparePrev, kCommandCompare},
        {nullptr, 0},
        {&place::kToolsSettings, kCommandSettings}}},
      {&place::kHelpMenu, {{&place::kAboutMenu, kCommandVersion}}},
  }};
  return tree;
}

UINT CommandFor(ViewFilter mode) {
  switch (mode) {
    case ViewFilter::kOkOnly: return kCommandShowOkOnly;
    case ViewFilter::kBrokenOnly: return kCommandShowBrokenOnly;
    case ViewFilter::kNotFoundOnly: return kCommandShowNotFoundOnly;
    // kAll leaves the switch and shares the final return with any value outside the enumeration.
    case ViewFilter::kAll: break;
  }
  return kCommandShowAll;
}

}  // namespace

void MainWindow::CreateMenus() {
  menuBar = CreateMenu();
  for (const PopupMenu& popup : MenuTree()) {
    HMENU menu = CreatePopupMenu();
    for (const MenuItem& item : popup.items) {
      if (item.text == nullptr) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      // The string must live until AppendMenuW returns; Windows keeps its own copy in the menu.
      const std::u16string text = Text(*item.text);
      AppendMenuW(menu, MF_STRING, item.command, platform::win32::Wide(text));
    }
    const std::u16string text = Text(*popup.text);
    // For MF_POPUP the pop-up's handle takes the place of a command. The bar then owns the pop-up
    // and destroys it along with itself.
    AppendMenuW(menuBar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), platform::win32::Wide(text));
  }
  SetMenu(window, menuBar);
  // This call and the next look their items up through menuBar, so they come after all pop-ups
  // have been added.
  CheckViewItem(ViewFilter::kAll);
  SetRunMenuState(false);
}

void MainWindow::SetRunMenuState(bool running) {
  HMENU fileMenu = GetSubMenu(menuBar, kFileMenuPosition);
  if (fileMenu != nullptr) {
    // Start and Cancel are set to opposite states, so one of the two is available at a time.
    EnableMenuItem(fileMenu, kCommandStart, static_cast<UINT>(MF_BYCOMMAND | (running ? MF_GRAYED : MF_ENABLED)));
    EnableMenuItem(fileMenu, kCommandCancel, static_cast<UINT>(MF_BYCOMMAND | (running ? MF_ENABLED : MF_GRAYED)));
  }
  // A repair or a quick check is refused while any worker runs, as Start is.
  HMENU toolsMenu = GetSubMenu(menuBar, kToolsMenuPosition);
  if (toolsMenu != nullptr) {
    for (const UINT command : {kCommandRepair, kCommandQuickCheck}) {
      EnableMenuItem(toolsMenu, command, static_cast<UINT>(MF_BYCOMMAND | (running ? MF_GRAYED : MF_ENABLED)));
    }
  }
  DrawMenuBar(window);
  // The taskbar button follows the run as the menus do: a run's bar from 0,
  // and nothing once it ends (unless its end turns the bars red).
  taskbar.Show(running ? TaskbarState::kNormal : TaskbarState::kNone, 0);
}

void MainWindow::CheckViewItem(ViewFilter mode) {
  HMENU viewMenu = GetSubMenu(menuBar, kViewMenuPosition);
  if (viewMenu == nullptr) return;
  // Windows does not treat these items as a group, so all four marks are cleared before the one
  // for the mode is set.
  for (UINT command : {kCommandShowAll, kCommandShowOkOnly, kCommandShowBrokenOnly, kCommandShowNotFoundOnly}) {
    CheckMenuItem(viewMenu, command, static_cast<UINT>(MF_BYCOMMAND | MF_UNCHECKED));
  }
  CheckMenuItem(viewMenu, CommandFor(mode), static_cast<UINT>(MF_BYCOMMAND | MF_CHECKED));
}

}  // namespace orvex::app
