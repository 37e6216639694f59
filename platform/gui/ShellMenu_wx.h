#pragma once
// Shell context menus shown as real menus: the menu data a context menu filled becomes a wx
// menu with the same identifiers.
#include <functional>
#include <memory>
#include <string>
#include <wx/menu.h>
#include <wx/window.h>

#include "platform/core/shell/PopupMenu.h"

namespace ql::shell {

// What a typed character does in a submenu that answers characters itself: nothing found
// (the submenu closes), choose the item at `position`, or only go to it.
struct MenuKeyAnswer {
    enum Action { Close, Choose, Go } action = Close;
    int position = 0;
};
// The submenu of that caption answers typed characters: (highlighted position or -1, the
// character) to what to do.
struct SubmenuKeys {
    std::string caption;
    std::function<MenuKeyAnswer(int highlighted, char32_t typed)> onChar;
};

// `keys`, when given, must outlive the menu.
std::unique_ptr<wxMenu> BuildWxMenu(const PopupMenu& menu, const SubmenuKeys* keys = nullptr);
// Shows the menu at a point of the window and returns the chosen identifier, 0 when the user
// chose nothing.
int TrackShellPopupMenu(wxWindow* window, const PopupMenu& menu, const wxPoint& at, const SubmenuKeys* keys = nullptr);

}  // namespace ql::shell
