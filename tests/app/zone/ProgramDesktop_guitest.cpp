// The program itself under the window manager, its editor driven through its menus with the XTest
// pointer and keys: Active Desktop twice and then Exit, the road that once left the rendering
// window on the screen and crashed at the next render or at the exit.
#include "app/editor/ActiveDesktop.h"
#include "app/handover/HandOver.h"
#include "platform/core/CopyDataTransport.h"
#include "platform/core/SafeFile.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>

// Last: the X11 headers' macros clash with names in other headers.
#include "tests/app/soak/SoakDesk.h"

namespace ql::test {
namespace {

using namespace std::chrono_literals;

// The menu bar's first title ("Nodes"), from the editor's client area's top left corner.
constexpr Spot kFirstMenuTitle{24, 12};

// The mapped windows of `pid` on the screen, managed or not (a menu, a pop-up).
int MappedWindows(Display* display, Window parent, Atom pidAtom, pid_t pid, int depth)
{
    int count = 0;
    VisitMappedWindowsBelow(display, parent, pidAtom, pid, depth, [&](Window) {
        ++count;
        return false;
    });
    return count;
}

class ProgramDesktopTest : public ::testing::Test {
protected:
    struct CloseDisplay {
        void operator()(::Display* d) const { XCloseDisplay(d); }
    };
    ProgramFolder program;
    ScopedXdgEnv xdg{program.ConfigDir(), program.RuntimeDir()};  // where a hand-over finds the zone
    std::unique_ptr<::Display, CloseDisplay> display{XOpenDisplay(nullptr)};
    // A hand-over naming no file comes back once the program's event loop has turned.
    SoakDesk desk{display.get(), [] { Turn(); }};

    static void Turn()
    {
        std::int64_t reply = 0;
        SendCopyDataMessage(kZoneWindowClass, CopyDataMessage::FromText("/no/such/clip.html", 0, 0), &reply, 5000);
    }

    pid_t pid_ = 0;
    int Windows(pid_t pid) const
    {
        return MappedWindows(display.get(), DefaultRootWindow(display.get()),
                             XInternAtom(display.get(), "_NET_WM_PID", False), pid, 2);
    }
    // Opens the menu bar with a click on its first title and, once the menu is up, presses `keys`
    // and Return. The keys go at once: the toolkit drops keys that come while it moves its grab
    // to another menu, and holds those that came before.
    void ChooseFromMenuBar(std::initializer_list<const char*> keys)
    {
        const std::size_t before = Popups().size();
        desk.Click(kFirstMenuTitle);
        ASSERT_TRUE(WaitUntil([&] { return Popups().size() > before; }, 5s));  // the menu is up
        for (const char* key : keys)
            desk.Input().Key(key);
        desk.Input().Key("Return");
    }
    // The program's mapped windows that no window manager frames: its open menus.
    std::set<Window> Popups() const
    {
        ::Display* d = display.get();
        const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
        Window root = 0, up = 0, *children = nullptr;
        unsigned int n = 0;
        std::set<Window> found;
        if (XQueryTree(d, DefaultRootWindow(d), &root, &up, &children, &n))
            for (unsigned i = 0; i < n; ++i) {
                XWindowAttributes a;
                if (MappedWindowOf(d, children[i], pidAtom, pid_) && XGetWindowAttributes(d, children[i], &a) &&
                    a.override_redirect)
                    found.insert(children[i]);
            }
        if (children)
            XFree(children);
        return found;
    }
};

// Each render writes the picture in turn and leaves no window of its own on the screen; the
// exit that follows ends the process well.
TEST_F(ProgramDesktopTest, ActiveDesktopTwiceThenExitEndsWell)
{
    ASSERT_TRUE(display);
    program.WriteSmallCollection();
    // The wallpaper goes to a settings store of the process's own, not to the desktop's.
    const pid_t pid = pid_ = program.Start({}, {"GSETTINGS_BACKEND=memory", "XDG_CURRENT_DESKTOP=GNOME"});
    ASSERT_GT(pid, 0);
    ASSERT_NE(WaitForMappedWindow(pid, 20s), 0u) << program.Stderr();
    ASSERT_TRUE(program.WaitListening(10s));
    desk.Attach(pid);
    ASSERT_TRUE(desk.ShowEditor());
    ASSERT_EQ(Windows(pid), 2);  // the zone and the editor

    const std::string pictures = program.ConfigDir() + "/quillory/";
    for (const char* name : ActiveDesktop::kPictureNames) {
        // Tools (left of Help, the last) > Active Desktop > Set Current Html as Desktop.
        ASSERT_NO_FATAL_FAILURE(ChooseFromMenuBar({"Left", "Left", "Down", "Down", "Down", "Right"}));
        ASSERT_TRUE(WaitUntil([&] { return FileExists(pictures + name); }, 15s)) << name << program.Stderr();
        ASSERT_TRUE(WaitUntil([&] { return Windows(pid) == 2; }, 5s)) << name;
        const std::string png = ReadFileBytes(pictures + name).value_or("");
        EXPECT_EQ(png.substr(0, 4), "\x89PNG") << name;
    }
    EXPECT_FALSE(FileExists(pictures + ActiveDesktop::kPictureNames[0]));  // the one shown before goes

    ASSERT_NO_FATAL_FAILURE(ChooseFromMenuBar({"Up"}));  // Nodes > Exit, the last entry
    EXPECT_EQ(program.Wait(pid, 5s), 0) << program.Stderr();
}

}  // namespace
}  // namespace ql::test
