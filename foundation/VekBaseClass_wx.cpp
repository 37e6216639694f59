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

bool ShowWithoutActivating(wxTopLevelWindow* window)
{
    if (!window)
        return false;
    if (window->IsShown())
        return true;
    // Mapped without the focus (a user time of 0 for the window manager); later shows, which the
    // user asks for, take it again.
    GtkWindow* gtk = window->GetHandle() ? GTK_WINDOW(window->GetHandle()) : nullptr;
    if (gtk)
        gtk_window_set_focus_on_map(gtk, FALSE);
    window->Show();
    if (gtk)
        gtk_window_set_focus_on_map(gtk, TRUE);
    return true;
}

bool IsKeyDown(int keyCode) { return wxGetKeyState(static_cast<wxKeyCode>(keyCode)); }

}  // namespace ql
