#include "foundation/VekBaseClass_wx.h"

#include <wx/toplevel.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

namespace ql {

bool SetTopMost(wxTopLevelWindow* window, bool on)
{
    if (!window)
        return false;
    long style = window->GetWindowStyleFlag();
    long wanted = on ? (style | wxSTAY_ON_TOP) : (style & ~static_cast<long>(wxSTAY_ON_TOP));
    if (wanted != style)
        window->SetWindowStyleFlag(wanted);
    return true;
}

bool RaiseWithoutActivating(wxTopLevelWindow* window)
{
    if (!window || !window->IsShown())
        return false;
    // The toolkit's own raise presents the window, which asks the window manager to activate
    // it. A plain restack of the toplevel is a request the manager grants without the focus.
    GdkWindow* gdk = window->GetHandle() ? gtk_widget_get_window(window->GetHandle()) : nullptr;
    if (!gdk)
        return false;
    gdk_window_raise(gdk);
    return true;
}

bool IsKeyDown(int keyCode) { return wxGetKeyState(static_cast<wxKeyCode>(keyCode)); }

}  // namespace ql
