#pragma once
// The program's windows as the soak's user meets them through the X server: the zone's picture
// and menu, and the editor's tools, view buttons, tree and page, reached with the XTest pointer
// and keyboard. Header only, included last: the X11 headers' macros clash with other names.
#include "tests/support/ProgramFolder.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/ScreenGrab.h"
#include "tests/support/XInput.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <string>

namespace ql::test {

// Where the editor's controls lie in its client area at the size it opens with, under the test
// desktop's theme: from its left edge, or from its right one for the view buttons, which their
// bar keeps at the right.
struct Spot {
    int x, y;
    bool fromRight = false;
};
constexpr Spot kAddNodeTool{24, 46}, kDeleteTool{185, 46}, kSaveTool{256, 45}, kPageBody{565, 213};
constexpr Spot kViewButtons[] = {{202, 45, true}, {120, 45, true}, {41, 45, true}};  // Browse, Edit, Source
constexpr int kViewEdit = 1, kViewSource = 2;
constexpr Spot kFirstRow{80, 81};
constexpr int kPageArea[] = {220, 75, 730, 280};  // left, top, width, height: the views' pages
constexpr int kRowHeight = 23;
constexpr int kZoneMenuAddEmptyHomepage = 4, kRowMenuRename = 1;  // menu items, separators not counted

class SoakDesk {
public:
    // `turn` returns once the program's event loop has turned: it has seen the pointer move.
    SoakDesk(Display* display, std::function<void()> turn) : display_(display), turn_(std::move(turn)) {}
    void Attach(pid_t pid) { pid_ = pid; }

    // The editor's client window when it is shown (the zone has the same title but is narrow, and
    // the program's message boxes too, which are dialogs).
    Window Editor() const { return Find(Kind::Editor); }
    Window Zone() const { return Find(Kind::Zone); }
    Window Box() const { return Find(Kind::Box); }
    Window Dialog(const std::string& title) const { return FindMappedWindow(display_, pid_, title); }
    Window WaitDialog(const std::string& title) const
    {
        Window found = 0;
        WaitUntil([&] { return (found = Dialog(title)) != 0; }, std::chrono::seconds(5));
        return found;
    }

    // Clicks the zone's picture when the editor is hidden, as the user shows it, and waits until
    // the window manager has placed it and it has drawn itself.
    bool ShowEditor()
    {
        if (Editor())
            return true;
        const Window zone = Zone();
        if (!zone)
            return false;
        const ScreenRect r = Client(zone);
        ClickAt(r.x + r.width / 2, r.y + r.height / 2);
        ScreenRect last{};
        auto since = std::chrono::steady_clock::now();
        return WaitUntil(
                   [&] {
                       const ScreenRect now = Client(Editor());
                       const auto at = std::chrono::steady_clock::now();
                       if (now.width == 0 || !(now == last)) {
                           last = now;
                           since = at;
                       }
                       return now.width > 0 && at - since > std::chrono::milliseconds(300);
                   },
                   std::chrono::seconds(10)) &&
               WaitStill();
    }

    void Click(Spot spot)
    {
        const ScreenRect r = Client(Editor());
        ClickAt(spot.fromRight ? r.x + r.width - spot.x : r.x + spot.x, r.y + spot.y);
    }
    // Clicks a row of the tree, counted from its first node: the tree is scrolled to its top
    // first with the wheel (it scrolls to the node it opens).
    void ClickRow(int row)
    {
        const ScreenRect r = Client(Editor());
        input_.MoveTo(r.x + kFirstRow.x, r.y + kFirstRow.y + kRowHeight);
        for (int i = 0; i < 20; ++i)
            input_.Click(4);
        Click(Spot{kFirstRow.x, kFirstRow.y + row * kRowHeight});
    }

    // The zone's menu, opened with a right click on its picture; `item` counted from 1 without
    // the separators.
    void ZoneMenu(int item)
    {
        const ScreenRect r = Client(Zone());
        Menu(r.x + r.width / 2, r.y + r.height / 2, item);
    }
    // The tree's menu of the node in `row`.
    void RowMenu(int row, int item)
    {
        const ScreenRect r = Client(Editor());
        Menu(r.x + kFirstRow.x, r.y + kFirstRow.y + row * kRowHeight, item);
    }

    XInput& Input() { return input_; }

    // What the page of the editor's view shows, and whether more than a caret changed since.
    wxImage Page() const
    {
        const ScreenRect r = Client(Editor());
        return GrabScreen(wxRect(r.x + kPageArea[0], r.y + kPageArea[1], kPageArea[2], kPageArea[3]));
    }
    bool PageChanged(const wxImage& before) const
    {
        const wxImage now = Page();
        if (!now.IsOk() || !before.IsOk() || now.GetSize() != before.GetSize())
            return false;
        int differ = 0;
        for (int i = 0, n = now.GetWidth() * now.GetHeight() * 3; i < n; i += 3)
            differ += std::memcmp(now.GetData() + i, before.GetData() + i, 3) != 0;
        return differ > 60;  // a caret is 1 by 20 pixels
    }

    // Waits until the editor's client area shows the same picture for a while: a view it
    // switched to has loaded its page.
    bool WaitStill()
    {
        const ScreenRect r = Client(Editor());
        wxImage last;
        auto since = std::chrono::steady_clock::now();
        return WaitUntil(
            [&] {
                const wxImage now = GrabScreen(wxRect(r.x, r.y, r.width, r.height));
                const auto at = std::chrono::steady_clock::now();
                if (!last.IsOk() || std::memcmp(now.GetData(), last.GetData(), 3u * r.width * r.height) != 0) {
                    last = now;
                    since = at;
                    return false;
                }
                return at - since > std::chrono::milliseconds(300);
            },
            std::chrono::seconds(5));
    }

private:
    // How many of the program's menus are open: its mapped override-redirect windows.
    int Popups() const
    {
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        Window root = 0, up = 0, *children = nullptr;
        unsigned int n = 0;
        int count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &up, &children, &n))
            for (unsigned i = 0; i < n; ++i) {
                XWindowAttributes a;
                count += MappedWindowOf(display_, children[i], pidAtom, pid_) &&
                         XGetWindowAttributes(display_, children[i], &a) && a.override_redirect;
            }
        if (children)
            XFree(children);
        return count;
    }

    enum class Kind { Editor, Zone, Box };
    Window Find(Kind kind) const
    {
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        return VisitMappedWindowsBelow(display_, DefaultRootWindow(display_), pidAtom, pid_, 2, [&](Window w) {
            XWindowAttributes a;
            return Titled(display_, w, "Quillory") && XGetWindowAttributes(display_, w, &a) && KindOf(w, a) == kind;
        });
    }
    bool IsDialog(Window window) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom dialog = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        bool found = false;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False), 0, 8, False,
                               XA_ATOM, &type, &format, &count, &after, &data) == Success &&
            data && format == 32)
            for (unsigned long i = 0; i < count && !found; ++i)
                found = reinterpret_cast<unsigned long*>(data)[i] == dialog;
        if (data)
            XFree(data);
        return found;
    }
    Kind KindOf(Window window, const XWindowAttributes& a) const
    {
        return IsDialog(window) ? Kind::Box : a.width > 400 ? Kind::Editor : Kind::Zone;
    }
    ScreenRect Client(Window window) const
    {
        XWindowAttributes a{};
        int x = 0, y = 0;
        Window child = 0;
        if (!window || !XGetWindowAttributes(display_, window, &a) ||
            !XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
            return {};
        return ScreenRect{x, y, a.width, a.height};
    }
    void Menu(int x, int y, int item)
    {
        input_.MoveTo(x, y);
        turn_();
        const int before = Popups();
        input_.Click(3);
        WaitUntil([&] { return Popups() > before; }, std::chrono::seconds(3));
        for (int i = 0; i < item; ++i)
            input_.Key("Down");
        input_.Key("Return");
    }
    void ClickAt(int x, int y)
    {
        input_.MoveTo(x, y);
        turn_();
        input_.Click();
    }

    Display* display_;
    std::function<void()> turn_;
    pid_t pid_ = 0;
    XInput input_;
};

}  // namespace ql::test
