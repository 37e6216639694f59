#include "app/zone/KeepAbove_wx.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

// Last: the X11 headers' macros clash with names in other headers.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace ql {

namespace {

GdkFilterReturn OnRootEvent(GdkXEvent* native, GdkEvent*, gpointer self)
{
    const auto* event = static_cast<const XEvent*>(native);
    if (event->xany.window != GDK_WINDOW_XID(gdk_get_default_root_window()))
        return GDK_FILTER_CONTINUE;
    if (event->type == MapNotify)
        static_cast<KeepAbove*>(self)->OtherWindowChanged(event->xmap.window, event->xmap.override_redirect);
    else if (event->type == ConfigureNotify)
        static_cast<KeepAbove*>(self)->OtherWindowChanged(event->xconfigure.window,
                                                          event->xconfigure.override_redirect);
    return GDK_FILTER_CONTINUE;
}

}  // namespace

KeepAbove::KeepAbove(wxTopLevelWindow* window, std::function<bool()> wanted)
    : window_(window), wanted_(std::move(wanted))
{
    GdkWindow* root = gdk_get_default_root_window();
    if (!root || !GDK_IS_X11_WINDOW(root))
        return;
    // The root's children being mapped and restacked, on top of what the toolkit listens to.
    Display* display = GDK_WINDOW_XDISPLAY(root);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, GDK_WINDOW_XID(root), &attributes))
        return;
    XSelectInput(display, GDK_WINDOW_XID(root), attributes.your_event_mask | SubstructureNotifyMask);
    gdk_window_add_filter(nullptr, OnRootEvent, this);  // every event: the root is no window of ours
    filtering_ = true;
}

KeepAbove::~KeepAbove()
{
    if (filtering_)
        gdk_window_remove_filter(nullptr, OnRootEvent, this);
}

void KeepAbove::OtherWindowChanged(unsigned long xid, bool overrideRedirect)
{
    // Pop-ups and drag pictures (override-redirect) come and go above everything; the program's
    // own windows (dialogs above the zone among them) are left where they are.
    if (overrideRedirect || !wanted_() || !window_->IsShown())
        return;
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (gdk_x11_window_lookup_for_display(gdkDisplay, xid))
        return;
    GdkWindow* own = gtk_widget_get_window(window_->GetHandle());
    if (!own || !GDK_IS_X11_WINDOW(own))
        return;
    Display* display = GDK_WINDOW_XDISPLAY(own);
    const ::Window ownId = GDK_WINDOW_XID(own);
    // Framed by a window manager, the manager keeps the zone above.
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, ownId, &root, &parent, &children, &count))
        return;
    if (children)
        XFree(children);
    if (parent != root)
        return;
    XRaiseWindow(display, ownId);
}

}  // namespace ql
