/*
 * Turns key events into the virtual-key shortcuts the shell controls' tables use, builds the Send
 * To submenu's letter-key handler over SendToMenuChar, and reads the desktop drag threshold.
 */
#include "components/shell/KeyShortcut_wx.h"

#include <wx/settings.h>

#include <algorithm>

#include "components/shell/CustomTreeViewMenus.h"
#include "components/shell/ShellItemUtils.h"
#include "platform/core/shell/ShellObjects.h"

namespace ql::shellctl {

int VirtualKeyOf(const wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    // Letters map to upper case, since virtual-key codes for letters are the capital ASCII codes.
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 'A';
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return code;
    // Function keys count up from 0x70: F10 gives 0x70 + 9 = 0x79, the header's VK_F10.
    if (code >= WXK_F1 && code <= WXK_F24)
        return 0x70 + (code - WXK_F1);
    switch (code) {
    case WXK_DELETE:
        return 0x2E;
    case WXK_INSERT:
        return 0x2D;
    case WXK_BACK:
        return 0x08;
    case WXK_RETURN:
        return 0x0D;
    case WXK_MENU:
        return VK_APPS;
    default:
        return 0;
    }
}

TShortCut ShortCutOf(const wxKeyEvent& event)
{
    const int key = VirtualKeyOf(event);
    // An unmapped key gives 0 whatever modifiers are down, so a Shift or Ctrl press on its own
    // gives 0.
    if (key == 0)
        return 0;
    TShortCut shortcut = static_cast<TShortCut>(key);
    if (event.ShiftDown())
        shortcut |= scShift;
    if (event.ControlDown())
        shortcut |= scCtrl;
    if (event.AltDown())
        shortcut |= scAlt;
    return shortcut;
}

const shell::SubmenuKeys& SendToSubmenuKeys()
{
    // Built once on first use; MNC_SELECT maps to Go, MNC_EXECUTE to Choose and anything else to
    // Close, with the found position.
    static const shell::SubmenuKeys keys{
        shell::kSendToCaption, [](int highlighted, char32_t typed) {
            const MenuCharResult r = SendToMenuChar(SendToList(), highlighted, typed);
            using A = shell::MenuKeyAnswer;
            return A{r.action == MNC_SELECT ? A::Go : r.action == MNC_EXECUTE ? A::Choose : A::Close, r.position};
        }};
    return keys;
}

TvPoint DragThreshold(const wxWindow* window)
{
    // The toolkit answers -1 where the desktop says nothing: a press then keeps its menu
    // within one pixel.
    return {std::max(1, wxSystemSettings::GetMetric(wxSYS_DRAG_X, window)),
            std::max(1, wxSystemSettings::GetMetric(wxSYS_DRAG_Y, window))};
}

}  // namespace ql::shellctl
