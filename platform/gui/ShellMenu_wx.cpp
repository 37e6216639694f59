/*
 * Turns the shell's PopupMenu data into a wx menu with the same identifiers, nested submenus and
 * icons, and TrackShellPopupMenu shows it. For the one submenu named by SubmenuKeys, printable
 * keys are caught at the GTK level and passed to its onChar. The answer then closes the menu,
 * highlights an item or activates it.
 */
#include "platform/gui/ShellMenu_wx.h"

#include "platform/gui/ShellImageLists_wx.h"

#include <gtk/gtk.h>

namespace ql::shell {

namespace {

// The desktop may hide menu pictures (gtk-menu-images); an entry's picture is part of it.
void ShowPictureAlways(wxMenuItem* item)
{
    GtkWidget* widget = item->GetMenuItem();
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (widget && GTK_IS_IMAGE_MENU_ITEM(widget))
        gtk_image_menu_item_set_always_show_image(GTK_IMAGE_MENU_ITEM(widget), TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// A printable character typed in the submenu goes to its own handler; every other key (arrows,
// Enter, Escape) is the menu's.
gboolean SubmenuKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer keys)
{
    // Shortcuts with Ctrl or Alt, and keys with no printable character, fall through to the menu's
    // own handling.
    if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))
        return FALSE;
    const gunichar typed = gdk_keyval_to_unicode(event->keyval);
    if (!typed || !g_unichar_isgraph(typed))
        return FALSE;
    GtkMenuShell* shell = GTK_MENU_SHELL(widget);
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    GtkWidget* selected = gtk_menu_shell_get_selected_item(shell);
    // The index counts every child widget of the menu, separators included, and is -1 when nothing
    // is highlighted.
    const int highlighted = selected ? g_list_index(children, selected) : -1;
    const MenuKeyAnswer answer = static_cast<const SubmenuKeys*>(keys)->onChar(highlighted, typed);
    auto* item = static_cast<GtkWidget*>(g_list_nth_data(children, static_cast<guint>(answer.position)));
    g_list_free(children);
    // A position past the last child yields no item, which closes the menu just as a Close answer
    // does.
    if (answer.action == MenuKeyAnswer::Close || !item)
        gtk_menu_shell_cancel(shell);
    else if (answer.action == MenuKeyAnswer::Go)
        gtk_menu_shell_select_item(shell, item);
    else
        gtk_menu_shell_activate_item(shell, item, TRUE);
    // TRUE consumes the key, so the menu's own type-ahead does not also act on it.
    return TRUE;
}

}  // namespace

std::unique_ptr<wxMenu> BuildWxMenu(const PopupMenu& menu, const SubmenuKeys* keys)
{
    auto out = std::make_unique<wxMenu>();
    for (std::size_t i = 0; i < menu.Count(); ++i) {
        const auto& item = menu.At(i);
        if (item.flags & MF_SEPARATOR) {
            out->AppendSeparator();
            continue;
        }
        wxString text = wxString::FromUTF8(item.text);
        if (item.submenu) {
            std::unique_ptr<wxMenu> sub = BuildWxMenu(*item.submenu, keys);
            // Submenus receive the same keys pointer, so the caption can match at any depth; the
            // signal handler keeps that pointer.
            if (keys && keys->onChar && item.text == keys->caption)
                g_signal_connect(sub->m_menu, "key-press-event", G_CALLBACK(SubmenuKeyPress),
                                 const_cast<SubmenuKeys*>(keys));
            out->AppendSubMenu(sub.release(), text);
            continue;
        }
        auto* added = new wxMenuItem(out.get(), item.id, text);
        // Set before the item joins the menu: the toolkit takes no picture afterwards.
        if (!item.icon.empty()) {
            wxImageList* small = SystemImageLists::Get().List(0);
            added->SetBitmap(small->GetBitmap(SystemImageLists::Get().IndexFor(item.icon)));
        }
        out->Append(added);
        if (!item.icon.empty())
            ShowPictureAlways(added);
        if (item.flags & MF_GRAYED)
            added->Enable(false);
    }
    return out;
}

int TrackShellPopupMenu(wxWindow* window, const PopupMenu& menu, const wxPoint& at, const SubmenuKeys* keys)
{
    if (!window)
        return 0;
    auto wx = BuildWxMenu(menu, keys);
    int chosen = window->GetPopupMenuSelectionFromUser(*wx, at);
    // The menu is built for each call and destroyed on return; wxID_NONE, for a dismissed menu,
    // becomes 0.
    return chosen == wxID_NONE ? 0 : chosen;
}

}  // namespace ql::shell
