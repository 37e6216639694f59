#include "platform/gui/PageSnapshot_wx.h"

#include "tests/support/TempDir.h"
#include "tests/support/WebTestSupport.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <wx/image.h>

#include <optional>

// Last: the X11 headers' macros clash with names in other headers.
#include "tests/support/DesktopWindows.h"
#include "tests/support/ProgramWindows.h"

namespace ql::web {
namespace {

TEST(PageSnapshotTest, RendersThePageIntoAPicture)
{
    test::TempDir dir;
    dir.write("page.html", "<html><body style=\"margin:0;background:#ff0000\">"
                           "<div style=\"height:60px;background:#0000ff\"></div></body></html>");
    std::optional<bool> result;
    auto snapshot = PageSnapshot::Start(dir.dir() + "page.html", dir.dir() + "wall.png", 200, 150,
                                        [&](bool ok) { result = ok; });
    ASSERT_TRUE(snapshot);
    ASSERT_TRUE(test::PumpUntil([&] { return result.has_value(); }));
    ASSERT_TRUE(*result);
    wxImage picture(wxString::FromUTF8(dir.dir() + "wall.png"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(picture.GetWidth(), 200);
    EXPECT_EQ(picture.GetHeight(), 150);
    EXPECT_EQ(picture.GetBlue(10, 10), 255);  // the blue strip at the top
    EXPECT_EQ(picture.GetRed(10, 10), 0);
    EXPECT_EQ(picture.GetRed(10, 120), 255);  // the red page below it
}

TEST(PageSnapshotTest, AMissingPageStartsNothingAndDestroyingStopsTheCallback)
{
    test::TempDir dir;
    EXPECT_FALSE(PageSnapshot::Start(dir.dir() + "missing.html", dir.dir() + "x.png", 100, 100, [](bool) {}));
    dir.write("page.html", "<p>x</p>");
    bool called = false;
    auto snapshot = PageSnapshot::Start(dir.dir() + "page.html", dir.dir() + "x.png", 100, 100,
                                        [&](bool) { called = true; });
    ASSERT_TRUE(snapshot);
    snapshot.reset();
    test::PumpUntil([] { return false; }, 300);
    EXPECT_FALSE(called);
}

// The process's windows on the screen that the window manager manages (not override-redirect).
std::size_t Managed(const test::Desktop& desktop)
{
    std::size_t n = 0;
    for (::Window w : desktop.WindowsOf(getpid())) {
        XWindowAttributes a;
        n += XGetWindowAttributes(desktop.display(), w, &a) && !a.override_redirect;
    }
    return n;
}

// Under a window manager: no window of the rendering is ever managed (it would be put on the
// screen, and closing it there crashed the program), and none is left once the picture is
// written. A second picture started while the first renders replaces it.
TEST(PageSnapshotTest, RendersWithoutAManagedWindowAndFreesItsWindowOnceWritten)
{
    ASSERT_TRUE(test::WindowManagerRunning()) << "no window manager: run under tests/support/with-window-manager";
    test::TempDir dir;
    dir.write("page.html", "<html><body style=\"background:#00ff00\">x</body></html>");
    test::Desktop desktop;
    auto toplevels = [] {
        GList* list = gtk_window_list_toplevels();
        const guint n = g_list_length(list);
        g_list_free(list);
        return n;
    };
    const guint before = toplevels();
    const std::size_t ours = Managed(desktop);
    bool managed = false;
    std::optional<bool> first, second;
    auto a = PageSnapshot::Start(dir.dir() + "page.html", dir.dir() + "a.png", 320, 200, [&](bool ok) { first = ok; });
    ASSERT_TRUE(a);
    auto b = PageSnapshot::Start(dir.dir() + "page.html", dir.dir() + "b.png", 320, 200, [&](bool ok) { second = ok; });
    a.reset();
    ASSERT_TRUE(test::PumpUntil([&] {
        managed = managed || Managed(desktop) > ours;
        return second.has_value();
    }));
    EXPECT_TRUE(*second);
    EXPECT_FALSE(first.has_value());
    EXPECT_FALSE(managed);
    EXPECT_TRUE(test::PumpUntil([&] { return toplevels() == before; }))
        << toplevels() << " windows, " << before << " before";
    b.reset();  // after its window went
    wxImage picture(wxString::FromUTF8(dir.dir() + "b.png"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(picture.GetGreen(5, 5), 255);
}

}  // namespace
}  // namespace ql::web
