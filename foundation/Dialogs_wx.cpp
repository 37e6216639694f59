#include "foundation/Dialogs_wx.h"

#include <wx/app.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <gtk/gtk.h>

namespace ql {

namespace {

// Room the window manager takes beside a title (its icon and buttons), in lines of text.
constexpr int kTitleButtonsInLines = 8;

// The width a box needs for the window manager to show its whole title beside its buttons.
int TitleWidth(const wxString& title)
{
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
    const wxSize extent = dc.GetTextExtent(title);
    return extent.x + kTitleButtonsInLines * extent.y;
}

}  // namespace

// The toolkit's own message box, at least as wide as its title needs: sized to a short message
// alone, a window manager cut its title to the first letter. It runs the toolkit's dialog loop,
// which the exit closes by the box's answer.
void WxDialogs::ShowMessage(const std::string& text)
{
    const wxString caption = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
    wxWindow* owner = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    GtkWindow* parent = owner && owner->IsShown() ? GTK_WINDOW(owner->GetHandle()) : nullptr;
    GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s",
                                            text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.utf8_str());
    gtk_window_set_position(GTK_WINDOW(box), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    gtk_widget_set_size_request(box, TitleWidth(caption), -1);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
}

}  // namespace ql
