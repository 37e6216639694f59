/*
 * Drives a shell tree control inside a real, mapped frame under GTK and X11 and checks that it
 * behaves as a user would see it: the first fill, lazy expansion, folders appearing and vanishing
 * on disk, F2 rename, wheel routing, scrolling while dragging near an edge, and drag-and-drop that
 * copies or moves. The fixture builds a fresh frame and tree over a temporary directory for each
 * test, and collects every OnError message so that TearDown can fail the test if any arrived.
 * Waiting is always done through PumpUntil, which runs both the GLib and wx loops. Real input is
 * faked through XTest on a separately opened display, and timers drive the pointer because they
 * keep firing inside the drag's own nested loop.
 */
#include "components/shell/ShellTree_wx.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include "tests/support/GuiWait.h"
#include "tests/support/OwnedFrame.h"
#include "tests/support/ShellTestEnv.h"

// After the wx headers: Xlib defines macros that clash with them.
#include "tests/support/ScreenGrab.h"
#include "tests/support/XPointerScript.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <glib.h>
#include <poll.h>

namespace fs = std::filesystem;
using namespace ql;
using namespace ql::shellctl;

namespace {

// Runs the toolkit's loop (the drag's own loop included) until a condition holds.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    // The condition is tested before the deadline, so one that already holds returns true at once;
    // a condition that never holds, as in `[] { return false; }`, turns this into a plain pump for
    // the whole limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // A poll with no descriptors is just a 10 ms sleep, which keeps the loop from spinning
        // while it waits on X and the file watcher.
        poll(nullptr, 0, 10);
        // Non-blocking iterations drain every ready GLib source, including those of a nested drag
        // or menu loop, before wx handles its queued and idle events.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
    return true;
}

// Each test gets its own temporary directory, frame and tree; the tree is a child of the frame, so
// resetting the frame destroys it as well.
class ShellTreeGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::SessionRoot();
        frame.reset(new wxFrame(nullptr, wxID_ANY, "Shell tree", wxPoint(40, 40), wxSize(420, 520), wxBORDER_NONE));
        tree = new TSvCustomShellTree(frame);
        // Errors are recorded rather than shown, so an error dialog can never block a test and
        // every reported error fails it in TearDown.
        tree->OnError = [this](const std::string& text) { errors.push_back(text); };
        frame->Show();
        // Geometry and XTest coordinates only mean something once the frame is mapped on the
        // screen.
        ASSERT_TRUE(PumpUntil([&] { return ql::test::MappedOnScreen(frame); }));
    }
    void TearDown() override
    {
        frame.reset();
        // A short pump lets deletion and any events queued by the frame's destruction run before
        // the next test starts.
        PumpUntil([] { return false; }, std::chrono::milliseconds(30));
        // gtest only streams the message when the check fails, so front() is read only when the
        // vector holds at least one error.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    wxTreeItemId Top() const
    {
        wxTreeItemIdValue cookie;
        return tree->GetFirstChild(tree->GetRootItem(), cookie);
    }
    // Linear scan of the direct children; the first child whose caption matches wins, and an
    // invalid id means no match.
    wxTreeItemId Child(const wxTreeItemId& parent, const std::string& caption) const
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie))
            if (tree->GetItemText(c).utf8_string() == caption)
                return c;
        return {};
    }
    wxPoint ScreenCentre(const wxTreeItemId& item) const
    {
        wxRect r;
        // The true argument asks for the label's rectangle only, so the centre lands on the text
        // rather than on the indent or the icon.
        tree->GetBoundingRect(item, r, true);
        return tree->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    }
    void ShowRoot(TSvShellTreeOptions options)
    {
        // Options are set before the root so the refill triggered by SetPath already uses them.
        tree->Shell().Options = options;
        tree->Shell().RootFolder.SetPath(dir.path().string());  // refills with svstoAutoFill
        ASSERT_TRUE(Top().IsOk());
        // The single top node is captioned with the root directory's own name, not its full path.
        ASSERT_EQ(tree->GetItemText(Top()).utf8_string(), dir.path().filename().string());
    }

    test::TempDir dir;
    test::OwnedFrame<> frame;
    TSvCustomShellTree* tree = nullptr;
    std::vector<std::string> errors;
};

TEST_F(ShellTreeGui, FirstFillExpandAndAFolderMadeOutside)
{
    // Nothing set: the posted first fill shows the desktop.
    ASSERT_TRUE(PumpUntil([&] { return Top().IsOk(); }));
    // The posted first fill leaves its top node expanded.
    EXPECT_TRUE(tree->IsExpanded(Top()));

    fs::create_directories(dir.path() / "a/inner");
    fs::create_directories(dir.path() / "b");
    // The custom-draw event chooses a node's look, and the node keeps it.
    tree->Shell().OnCustomDrawSh = [](TSvCustomDraw& cd, TTreeNode, TSvShTreeData* data) {
        if (data && data->Path().ends_with("/b")) {
            TSvFont font = cd.Font();
            font.bold = true;
            cd.SetFont(font);
            // The check below expects this value to show as wxRED, so the colour is read with red
            // in its lowest byte.
            cd.SetFontColor(0x0000FF);
        }
    };
    ShowRoot(kDefaultShellTreeOptions);
    EXPECT_EQ(tree->GetItemFont(Child(Top(), "b")).GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(tree->GetItemTextColour(Child(Top(), "b")), *wxRED);
    // "a" passes either with no font of its own or with one that is not bold, so only "b" receives
    // the custom look.
    EXPECT_FALSE(tree->GetItemFont(Child(Top(), "a")).IsOk() &&
                 tree->GetItemFont(Child(Top(), "a")).GetWeight() == wxFONTWEIGHT_BOLD);

    // A link shows its folder's icon with the link mark: an image of its own.
    fs::create_directory_symlink(dir.path() / "b", dir.path() / "link");
    // FillTree is called by hand because the symlink was made after the last fill.
    tree->Shell().FillTree();
    const int plain = tree->GetItemImage(Child(Top(), "b"));
    const int linked = tree->GetItemImage(Child(Top(), "link"));
    EXPECT_GE(plain, 0);
    EXPECT_GE(linked, 0);
    // The linked folder must get its own image index; sharing b's index would mean the link mark
    // was lost.
    EXPECT_NE(linked, plain);
    fs::remove(dir.path() / "link");
    const wxTreeItemId a = Child(Top(), "a");
    ASSERT_TRUE(a.IsOk());
    EXPECT_TRUE(Child(Top(), "b").IsOk());
    EXPECT_TRUE(tree->ItemHasChildren(a));
    // Before expansion a folder only carries the has-children mark and holds no nodes; its
    // children are read when it is expanded.
    EXPECT_EQ(tree->GetChildrenCount(a), 0u);
    tree->Expand(a);
    EXPECT_TRUE(Child(a, "inner").IsOk());

    // A folder made by somebody else shows up after the change notification's delay.
    tree->SetFocus();
    fs::create_directories(dir.path() / "c");
    ASSERT_TRUE(PumpUntil([&] { return Child(Top(), "c").IsOk(); }));
    fs::remove(dir.path() / "a/inner");
    ASSERT_TRUE(PumpUntil([&] { return !Child(a, "inner").IsOk(); }));
}

TEST_F(ShellTreeGui, RenameThroughF2)
{
    fs::create_directories(dir.path() / "before");
    ShowRoot(kDefaultShellTreeOptions);
    const wxTreeItemId item = Child(Top(), "before");
    ASSERT_TRUE(item.IsOk());
    tree->SelectItem(item);
    tree->SetFocus();
    // F2 has to reach the tree, so the test waits until wx reports it as the focused window.
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == tree; }));

    wxUIActionSimulator sim;
    sim.Char(WXK_F2);
    // The edit control exists only while the label editor is open, which makes it the sign that F2
    // was handled.
    ASSERT_TRUE(PumpUntil([&] { return tree->GetEditControl() != nullptr; }));
    tree->GetEditControl()->SetValue("after");
    sim.Char(WXK_RETURN);
    // The disk is checked first and the caption second, because the node is only updated after the
    // rename on disk succeeds.
    ASSERT_TRUE(PumpUntil([&] { return fs::is_directory(dir.path() / "after"); }));
    ASSERT_TRUE(PumpUntil([&] { return tree->GetItemText(item) == "after"; }));
    EXPECT_FALSE(fs::exists(dir.path() / "before"));
    EXPECT_EQ(tree->Shell().SelectedFolder.GetPath(), (dir.path() / "after").string());

    // The rename's own notification is not followed; the node stays the same.
    PumpUntil([] { return false; }, std::chrono::milliseconds(600));
    EXPECT_EQ(Child(Top(), "after"), item);
}

// A wheel turned over a neighbouring shell tree scrolls that tree, not the focused one.
TEST_F(ShellTreeGui, WheelOverANeighbourScrollsTheNeighbour)
{
    // Eighty folders overflow a 280-pixel-high tree, so both trees are able to scroll.
    for (int i = 0; i < 80; ++i)
        fs::create_directories(dir.path() / ("f" + std::to_string(100 + i)));
    frame->SetSize(wxSize(420, 300));
    auto* other = new TSvCustomShellTree(frame, wxID_ANY, wxPoint(210, 0), wxSize(200, 280));
    tree->SetSize(0, 0, 200, 280);
    ShowRoot(kDefaultShellTreeOptions);
    other->Shell().Options = kDefaultShellTreeOptions;
    other->Shell().RootFolder.SetPath(dir.path().string());
    ASSERT_TRUE(PumpUntil([&] { return other->GetCount() > 50; }));
    // Extra pumping lets the second tree finish laying out before both are scrolled back to the
    // top.
    PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    other->Scroll(0, 0);
    tree->Scroll(0, 0);

    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    const wxPoint over = other->GetScreenPosition() + wxPoint(100, 100);
    XTestFakeMotionEvent(dpy, -1, over.x, over.y, CurrentTime);
    XFlush(dpy);
    // The wheel is only routed by where the pointer is once wx sees it over the neighbour.
    ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == over; }));
    tree->SetFocus();
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(tree);
    // A rotation of -120 over a delta of 120 is one notch toward the user, which scrolls down, so
    // the neighbour's view start has to grow above 0.
    wheel.m_wheelRotation = -120;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    // The event goes to the focused tree's handler; the neighbour may only move if that handler
    // passes it on to the tree under the pointer.
    tree->GetEventHandler()->ProcessEvent(wheel);
    int x = 0, y = 0;
    ASSERT_TRUE(PumpUntil([&] {
        other->GetViewStart(&x, &y);
        return y > 0;
    }));
    tree->GetViewStart(&x, &y);
    EXPECT_EQ(y, 0);
    XCloseDisplay(dpy);
}

// A drag held near the bottom edge scrolls the tree a line at a time while it can scroll.
TEST_F(ShellTreeGui, DragNearTheBottomEdgeScrolls)
{
    // Sixty folders in a 240-pixel-high tree leave room to scroll downward.
    for (int i = 0; i < 60; ++i)
        fs::create_directories(dir.path() / ("f" + std::to_string(100 + i)));
    frame->SetSize(wxSize(300, 240));
    tree->SetSize(0, 0, 300, 240);
    ShowRoot(kDefaultShellTreeOptions);
    tree->Scroll(0, 0);
    PumpUntil([] { return false; }, std::chrono::milliseconds(30));
    const wxSize client = tree->GetClientSize();
    // Five pixels above the client bottom lies inside the edge zone that makes a drag scroll.
    const wxPoint bottom = tree->ClientToScreen(wxPoint(client.x / 2, client.y - 5));
    com::DWORD effect = com::DROPEFFECT_COPY;
    // DragEnter gets no data object; only the position and the left-button state matter for edge
    // scrolling.
    tree->Shell().DragEnter(nullptr, com::MK_LBUTTON, {bottom.x, bottom.y}, &effect);
    int x = 0, y = 0;
    ASSERT_TRUE(PumpUntil([&] {
        // DragOver may rewrite the effect, so it is reset on each call, which makes every call ask
        // for a copy afresh.
        effect = com::DROPEFFECT_COPY;
        tree->Shell().DragOver(com::MK_LBUTTON, {bottom.x, bottom.y}, &effect);
        tree->GetViewStart(&x, &y);
        // A view start of 2 or more needs at least two scroll steps, so one lone step is not taken
        // for repeated scrolling.
        return y >= 2;
    }));
    // The effect from the last DragOver must still carry the scroll flag while the tree was
    // scrolling.
    EXPECT_TRUE(effect & com::DROPEFFECT_SCROLL);
    // DragLeave ends the drag state that DragEnter began.
    tree->Shell().DragLeave();
}

// A file dragged from the tree onto a folder of the tree: moved without a modifier, copied
// with Ctrl held.
TEST_F(ShellTreeGui, DragOntoAFolderMovesOrCopiesPerModifier)
{
    fs::create_directories(dir.path() / "into");
    dir.write("moved.txt", "m");
    dir.write("copied.txt", "c");
    ShowRoot(kDefaultShellTreeOptions | svstoShowNonFolders);
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);

    // Shared between the test and the timer's callback: the end points, the tick count, and
    // whether the button went up.
    struct Script {
        Display* dpy;
        wxPoint from, to;
        int step = 0;
        bool released = false;
    };
    auto drag = [&](const std::string& name, bool ctrl) {
        const wxTreeItemId item = Child(Top(), name);
        const wxTreeItemId into = Child(Top(), "into");
        ASSERT_TRUE(item.IsOk() && into.IsOk());
        Script script{dpy, ScreenCentre(item), ScreenCentre(into)};
        const KeyCode control = XKeysymToKeycode(dpy, XK_Control_L);
        XTestFakeMotionEvent(dpy, -1, script.from.x, script.from.y, CurrentTime);
        XFlush(dpy);
        // A short rest over the source item before the press lets the tree see the pointer there
        // before the drag starts.
        PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        // Ctrl goes down before the button, so it is already held when the drag begins and decides
        // the effect.
        if (ctrl)
            XTestFakeKeyEvent(dpy, control, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XFlush(dpy);
        // The pointer is moved by a timer, which also runs inside the drag's own loop.
        auto timer = std::make_unique<test::LoopTimer>(15, [s = &script] {
            ++s->step;
            const int n = 30;
            // The pointer reaches the target in 30 steps, for example halfway at step 15; the
            // added step % 2 jitters x by one pixel so that ticks after arrival are still real
            // motion.
            const int x = s->from.x + (s->to.x - s->from.x) * std::min(s->step, n) / n + s->step % 2;
            const int y = s->from.y + (s->to.y - s->from.y) * std::min(s->step, n) / n;
            XTestFakeMotionEvent(s->dpy, -1, x, y, CurrentTime);
            // At step 45 the button is released, after 15 ticks of hovering over the target
            // folder.
            if (s->step == n + 15) {
                XTestFakeButtonEvent(s->dpy, 1, False, CurrentTime);
                s->released = true;
            }
            XFlush(s->dpy);
            // Returning false at step 300 stops the timer if the drop never finishes.
            return s->step < 300;
        });
        const fs::path arrived = dir.path() / "into" / name;
        const bool done = PumpUntil([&] { return script.released && fs::exists(arrived) && !tree->Shell().Dragging(); },
                                    std::chrono::seconds(8));
        // The timer goes first so it can no longer fake input; a button still held is then
        // released, so a failed drag leaves no stuck button or Ctrl.
        timer.reset();
        if (!script.released)
            XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        if (ctrl)
            XTestFakeKeyEvent(dpy, control, False, CurrentTime);
        XFlush(dpy);
        EXPECT_TRUE(done) << name;
    };

    drag("moved.txt", false);
    EXPECT_EQ(dir.read("into/moved.txt"), "m");
    EXPECT_FALSE(fs::exists(dir.path() / "moved.txt"));
    // The moved file's node disappears only once the tree refreshes after the drop.
    EXPECT_TRUE(PumpUntil([&] { return !Child(Top(), "moved.txt").IsOk(); }));  // refreshed after the drop

    drag("copied.txt", true);
    EXPECT_EQ(dir.read("into/copied.txt"), "c");
    // A copy leaves the source file in place with its content unchanged.
    EXPECT_EQ(dir.read("copied.txt"), "c");
    XCloseDisplay(dpy);
}

// The drop menu while it is up: where it opened, and the key that chose from it.
struct DropMenuAnswer {
    Display* dpy = nullptr;
    const char* key = "";
    std::string shot;
    bool seen = false, answered = false;
    wxPoint origin, pointer;
    std::string first;  // the first entry's caption
};

// Polled by a GLib timeout that returns TRUE each time, so it stays alive until the test removes
// it: the first tick that finds the menu records it, the next one shoots it and presses the key,
// and later ticks do nothing.
gboolean AnswerDropMenu(gpointer p)
{
    auto* answer = static_cast<DropMenuAnswer*>(p);
    if (answer->answered)
        return TRUE;
    if (answer->seen) {
        // A tick after it opened, the menu is drawn: shot, then chosen by its mnemonic.
        const wxPoint corner(std::max(0, answer->pointer.x - 150), std::max(0, answer->pointer.y - 100));
        test::SaveArtifact(test::GrabScreen(wxRect(corner, wxSize(450, 300))), answer->shot);
        // The key is the chosen entry's mnemonic, given as a keysym name such as "c" or "m".
        const KeyCode code = XKeysymToKeycode(answer->dpy, XStringToKeysym(answer->key));
        XTestFakeKeyEvent(answer->dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(answer->dpy, code, False, CurrentTime);
        XFlush(answer->dpy);
        answer->answered = true;
        return TRUE;
    }
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l && !answer->seen; l = l->next) {
        GtkWidget* window = GTK_WIDGET(l->data);
        // Only a mapped popup window whose child is a GtkMenu counts as the drop menu.
        if (gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_POPUP || !gtk_widget_get_mapped(window))
            continue;
        GtkWidget* menu = gtk_bin_get_child(GTK_BIN(window));
        if (!menu || !GTK_IS_MENU(menu))
            continue;
        GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
        if (items && GTK_IS_MENU_ITEM(items->data))
            if (const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(items->data)))
                answer->first = label;
        // The child list returned by GTK is freed here, as the toplevel list is below.
        g_list_free(items);
        int x = 0, y = 0;
        gdk_window_get_origin(gtk_widget_get_window(window), &x, &y);
        answer->origin = {x, y};
        // The pointer is recorded now, so it can be compared with the menu's origin afterwards.
        answer->pointer = wxGetMousePosition();
        answer->seen = true;
    }
    g_list_free(tops);
    return TRUE;
}

// A node dragged with the right button onto a folder of the tree: at the drop the drop menu
// opens where the pointer is, and what is chosen from it happens (copy, then move).
TEST_F(ShellTreeGui, RightDragOntoAFolderAsksTheDropMenu)
{
    fs::create_directories(dir.path() / "into");
    dir.write("file.txt", "f");
    fs::create_directories(dir.path() / "sub");
    dir.write("sub/inner.txt", "i");
    ShowRoot(kDefaultShellTreeOptions | svstoShowNonFolders);
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    auto drag = [&](const std::string& name, const char* key, const fs::path& arrived) {
        const wxTreeItemId item = Child(Top(), name);
        const wxTreeItemId into = Child(Top(), "into");
        ASSERT_TRUE(item.IsOk() && into.IsOk()) << name;
        DropMenuAnswer answer;
        answer.dpy = dpy;
        answer.key = key;
        answer.shot = std::string("shell-tree-drop-menu-") + key + ".png";
        // The watch runs inside the drag and menu loops and reads `answer`, so it is removed
        // before `answer` goes out of scope.
        guint watch = g_timeout_add(50, AnswerDropMenu, &answer);
        int rests = 0;
        test::DragPointer(
            dpy, ScreenCentre(item), ScreenCentre(into), [&] { return ++rests > 20; },
            [&] { return answer.answered && fs::exists(arrived) && !tree->Shell().Dragging(); }, 3);
        g_source_remove(watch);
        ASSERT_TRUE(answer.seen) << "no drop menu for " << name;
        // The first entry of the menu has to offer the move.
        EXPECT_NE(answer.first.find("Move Here"), std::string::npos) << answer.first;
        // The menu must open within 8 pixels of the pointer in each direction.
        EXPECT_LE(std::abs(answer.origin.x - answer.pointer.x), 8) << answer.origin.x << " " << answer.pointer.x;
        EXPECT_LE(std::abs(answer.origin.y - answer.pointer.y), 8) << answer.origin.y << " " << answer.pointer.y;
    };

    drag("file.txt", "c", dir.path() / "into/file.txt");
    EXPECT_EQ(dir.read("into/file.txt"), "f");
    // "c" chose copy, so the source file is still there.
    EXPECT_EQ(dir.read("file.txt"), "f");
    // "m" moves a whole folder, so the file inside it is what marks arrival.
    drag("sub", "m", dir.path() / "into/sub/inner.txt");
    EXPECT_EQ(dir.read("into/sub/inner.txt"), "i");
    EXPECT_FALSE(fs::exists(dir.path() / "sub"));
    // The moved folder's node disappears once the tree refreshes after the drop.
    EXPECT_TRUE(PumpUntil([&] { return !Child(Top(), "sub").IsOk(); }));
    XCloseDisplay(dpy);
}

}  // namespace
