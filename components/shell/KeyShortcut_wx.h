#pragma once
// A key event as the shell controls' shortcut table counts keys: the virtual-key code with
// the Shift, Ctrl and Alt bits; and how far the pointer may move before a press becomes a drag.
#include <wx/event.h>

#include "components/shell/CommandShortcuts.h"
#include "components/shell/CustomTreeViewMenus.h"
#include "platform/gui/ShellMenu_wx.h"

namespace ql::shellctl {

// The virtual-key code of letters, digits, function keys, Delete, Insert, Backspace, Enter and
// the Applications (menu) key;
// 0 for other keys.
int VirtualKeyOf(const wxKeyEvent& event);
// That code with the modifier bits; 0 for other keys.
TShortCut ShortCutOf(const wxKeyEvent& event);

// The Send To submenu's letter keys: the entry whose caption begins so, after the highlighted
// one; chosen when it is the only one, else only gone to.
const shell::SubmenuKeys& SendToSubmenuKeys();

// The desktop's drag threshold in pixels, each way.
TvPoint DragThreshold(const wxWindow* window);

}  // namespace ql::shellctl
