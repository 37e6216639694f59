// The program's message box under the window manager: wide enough for the manager to show its
// whole title beside its buttons, also for the shortest message.
#include "foundation/Dialogs_wx.h"

#include "tests/support/YieldUntil.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <chrono>
#include <vector>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

// Last: the X11 headers' macros clash with names in other headers.
#include "tests/support/ProgramWindows.h"
#include "tests/support/ScreenGrab.h"

namespace ql {
namespace {

using namespace std::chrono_literals;

// The window manager's frame extents of `window` (left, right, top, bottom), empty until framed.
std::vector<long> FrameExtents(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> extents;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        data && count == 4)
        extents.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + 4);
    if (data)
        XFree(data);
    return extents;
}

TEST(DialogsGui, AShortMessagesBoxLeavesRoomForItsWholeTitle)
{
    ASSERT_TRUE(test::WindowManagerRunning());
    wxTheApp->SetAppDisplayName("Quillory");
    int titleRoom = 0, needed = 0;
    bool seen = false;
    // Looked at once framed, then answered with Return.
    wxTheApp->CallAfter([&] {
        GtkWidget* box = nullptr;
        test::YieldUntil(
            [&] {
                GList* windows = gtk_window_list_toplevels();
                for (GList* w = windows; w; w = w->next)
                    if (gtk_widget_get_mapped(GTK_WIDGET(w->data)) &&
                        gtk_window_get_window_type(GTK_WINDOW(w->data)) == GTK_WINDOW_TOPLEVEL)
                        box = GTK_WIDGET(w->data);
                g_list_free(windows);
                return box != nullptr;
            },
            5s);
        ASSERT_TRUE(box);
        Display* display = GDK_WINDOW_XDISPLAY(gtk_widget_get_window(box));
        const Window xid = GDK_WINDOW_XID(gtk_widget_get_window(box));
        std::vector<long> extents;
        test::YieldUntil([&] { return (extents = FrameExtents(display, xid)).size() == 4 && extents[2] > 0; }, 5s);
        ASSERT_EQ(extents.size(), 4u);
        seen = true;
        // The manager's icon and three buttons, and the gaps between them, take about five
        // times its title bar's height; the title is drawn in bold.
        const test::ScreenRect frame = test::FrameRect(display, xid);
        titleRoom = frame.width - static_cast<int>(5 * extents[2]);
        wxScreenDC dc;
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
        needed = dc.GetTextExtent(gtk_window_get_title(GTK_WINDOW(box))).x;
        bool drawn = false;
        g_signal_connect_after(box, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer p) {
                                   *static_cast<bool*>(p) = true;
                                   return FALSE;
                               }),
                               &drawn);
        gtk_widget_queue_draw(box);
        test::YieldUntil([&] { return drawn; }, 5s);
        XSync(display, False);
        // The picture: the manager's frame from the screen, the box's own pixels inside it (the
        // screen shows a box of the toolkit's black where its window has an alpha channel).
        wxImage picture = test::GrabScreen(wxRect(frame.x, frame.y, frame.width, frame.height));
        XWindowAttributes a{};
        XGetWindowAttributes(display, xid, &a);
        if (XImage* inside = XGetImage(display, xid, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap)) {
            for (int y = 0; y < a.height; ++y)
                for (int x = 0; x < a.width; ++x) {
                    const unsigned long px = XGetPixel(inside, x, y);
                    if (x + extents[0] < frame.width && y + extents[2] < frame.height)
                        picture.SetRGB(int(x + extents[0]), int(y + extents[2]), (px >> 16) & 0xFF, (px >> 8) & 0xFF,
                                       px & 0xFF);
                }
            XDestroyImage(inside);
        }
        test::SaveArtifact(picture, "message-box-title.png");
        wxUIActionSimulator().Char(WXK_RETURN);
    });
    WxDialogs().ShowMessage("Results: 3");
    ASSERT_TRUE(seen);
    EXPECT_GE(titleRoom, needed) << "room " << titleRoom << " needed " << needed;
}

}  // namespace
}  // namespace ql
