// The shell list on a temporary folder under the X server: it fills, follows changes made
// outside, renames with F2, deletes to the trash, drags its files out as a file list and copies
// dropped files in.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <glib.h>
#include <poll.h>
#include <wx/app.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "components/shell/ShellList_wx.h"
#include "platform/core/ClipboardFormats.h"
#include "platform/core/FileDropFormats.h"
#include "platform/core/Registry.h"
#include "platform/core/shell/ShellServices.h"
#include "platform/gui/DragBridge_wx.h"
#include "tests/support/GuiWait.h"
#include "tests/support/MemoryDataObject.h"
#include "tests/support/OwnedFrame.h"
#include "tests/support/ScreenGrab.h"  // last: Xlib's macros clash with other headers
#include "tests/support/ShellTestEnv.h"
#include "tests/support/XPointerScript.h"

namespace fs = std::filesystem;
using namespace ql;
using namespace ql::com;
using namespace ql::shellctl;

namespace {

// Shorthand for the support helper that handles pending events; tests call it in loops of five or
// twenty where one round of events leads to another.
void Pump() { test::PumpPending(); }

// Pumps events until done holds or ms milliseconds pass and reports which came first; tests wrap
// it in ASSERT or EXPECT so a timeout fails with a message.
bool WaitFor(const std::function<bool()>& done, int ms) { return test::PumpPendingUntil(done, ms); }

// A window that takes file lists as the file managers offer them.
class UriListTarget : public wxDropTarget {
public:
    std::string received;
    // Counts drag-over calls; tests release only after two or more, so the target has been entered
    // before the drop.
    int overs = 0;
    // wxDropTarget owns the data object handed to SetDataObject; data_ is kept only to read the
    // dropped bytes.
    UriListTarget() : data_(new wxCustomDataObject(wxDataFormat("text/uri-list"))) { SetDataObject(data_); }
    wxDragResult OnDragOver(wxCoord, wxCoord, wxDragResult) override
    {
        ++overs;
        // Always offers a copy, so the source sees that the target accepts.
        return wxDragCopy;
    }
    wxDragResult OnData(wxCoord, wxCoord, wxDragResult def) override
    {
        // GetData fills data_ from the drag; if that fails there is nothing to read and the drop
        // is refused.
        if (!GetData())
            return wxDragNone;
        received.assign(static_cast<const char*>(data_->GetData()), data_->GetSize());
        // Returns the effect that wx proposed.
        return def;
    }

private:
    wxCustomDataObject* data_;
};

// Cancels the drag on Escape and otherwise returns S_OK, so it never ends a drag itself; the
// cursors are left at their defaults.
class CopySource : public ComObject<IDropSource> {
public:
    HRESULT QueryContinueDrag(bool escape, DWORD) override { return escape ? DRAGDROP_S_CANCEL : S_OK; }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// A window of the test's own that drags `file` out as a file drop once the pointer is pressed
// and moved on it, as a file manager does.
struct FileDragSource {
    explicit FileDragSource(const fs::path& file)
        : other(new wxFrame(nullptr, wxID_ANY, "source", wxDefaultPosition, wxSize(300, 300), wxBORDER_NONE)),
          panel(new wxPanel(other, wxID_ANY, wxPoint(0, 0), wxSize(300, 300)))
    {
        // Offers the one file as an HDROP block.
        data->blocks[CF_HDROP] = BuildHDrop({file.string()});
        panel->Bind(wxEVT_MOTION, [this](wxMouseEvent& ev) {
            // Only the first motion with the left button down starts a drag; `started` keeps
            // motion events that arrive during the drag from starting another.
            if (!ev.LeftIsDown() || started)
                return;
            started = true;
            DWORD effect = 0;
            // `result` stays E_FAIL until DoDragDrop returns, which is how tests tell that the
            // drop has finished.
            result = ql::DoDragDrop(data.get(), source.get(), DROPEFFECT_COPY, &effect, panel);
        });
    }
    test::OwnedFrame<> other;
    wxPanel* panel;
    ComPtr<test::MemoryDataObject> data = MakeCom<test::MemoryDataObject>();
    ComPtr<CopySource> source = MakeCom<CopySource>();
    bool started = false;
    HRESULT result = E_FAIL;
};

class ShellListGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::SessionRoot();  // HOME and XDG_DATA_HOME (the trash) are private to this run
        dpy = XOpenDisplay(nullptr);
        ASSERT_NE(dpy, nullptr);
        // Three files whose contents are their own names, plus one folder, give four rows.
        for (const char* n : {"alpha.txt", "beta.png", "gamma.html"})
            dir.write(n, n);
        fs::create_directory(dir.path() / "pictures");
        frame.reset(new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(560, 360), wxBORDER_NONE));
        list = new TSvShellList(frame, wxID_ANY, wxPoint(0, 0), wxSize(560, 360));
        list->OnError = [this](const std::string& e) { errors.push_back(e); };
        frame->Show();
        // The frame must be mapped before the folder is loaded and before any pointer input is
        // aimed at it.
        ASSERT_TRUE(WaitFor([&] { return ql::test::MappedOnScreen(frame); }, 5000));
        // Setting the path last fills the list, so every test starts with pictures, alpha.txt,
        // beta.png and gamma.html.
        list->Folder().SetPath(dir.path().string());
    }
    void TearDown() override
    {
        // The frame is destroyed and its events handled before the display closes; an error the
        // list reported at any point fails the test here.
        frame.reset();
        Pump();
        if (dpy)
            XCloseDisplay(dpy);
        EXPECT_EQ(errors, std::vector<std::string>{});
    }

    // Starting at -1 searches from the first row; a missing name gives -1, which tests read as
    // "not shown" through < 0.
    long Find(const std::string& name) const { return list->FindItem(-1, wxString::FromUTF8(name)); }
    // Clears the selection on every row, then selects and focuses the one item, so keys and drags
    // act on it alone.
    void SelectOnly(long item)
    {
        for (long i = 0; i < list->GetItemCount(); ++i)
            list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
        list->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    // A key as the rows' window receives it from the toolkit.
    void Key(int code, int modifiers = wxMOD_NONE)
    {
        // Handled directly by the rows' window's handler rather than going through the X server,
        // so the key has taken effect when Key returns.
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.m_keyCode = code;
        e.m_shiftDown = modifiers & wxMOD_SHIFT;
        e.m_controlDown = modifiers & wxMOD_CONTROL;
        e.SetEventObject(list->RowsWindow());
        list->RowsWindow()->GetEventHandler()->ProcessEvent(e);
    }
    wxPoint ItemCentre(long item)
    {
        wxRect r;
        list->GetItemRect(item, r, wxLIST_RECT_LABEL);
        return list->ClientToScreen(r.GetPosition() + wxPoint(10, r.GetHeight() / 2));  // the list's own coordinates
    }

    // Shows a second frame right of the list's. It is placed once mapped: under a window manager
    // a frame placed before its map keeps a wrong origin in the toolkit, which then refuses drops.
    void ShowBesideTheList(wxFrame* other)
    {
        other->Show();
        ASSERT_TRUE(WaitFor([&] { return ql::test::MappedOnScreen(other); }, 5000));
        other->Move(700, 0);
        // Waits for the toolkit to report the new origin, not just the request, since that origin
        // is what drops are checked against.
        ASSERT_TRUE(WaitFor([&] { return other->ClientToScreen(wxPoint(0, 0)) == wxPoint(700, 0); }, 5000));
    }

    void DragPointer(wxPoint from, wxPoint to, const std::function<bool()>& arrived, const std::function<bool()>& done,
                     unsigned button = 1, bool rest = false)
    {
        // The tests pass an arrived check (the target has seen the pointer) and a done check (the
        // drop has finished); button 3 makes a right drag and rest holds the pointer still at the
        // end.
        test::DragPointer(dpy, from, to, arrived, done, button, rest);
    }

    Display* dpy = nullptr;
    test::TempDir dir;
    test::OwnedFrame<> frame;
    TSvShellList* list = nullptr;
    std::vector<std::string> errors;
};

TEST_F(ShellListGui, FillsAndFollowsTheFolderOnDisk)
{
    // Three files and the folder from SetUp.
    ASSERT_EQ(list->GetItemCount(), 4);
    EXPECT_EQ(list->GetItemText(0).utf8_string(), "pictures");  // folders first, then by name
    EXPECT_EQ(list->GetItemText(1).utf8_string(), "alpha.txt");
    EXPECT_EQ(list->GetColumnCount(), 4);
    EXPECT_EQ(list->GetColumn(0, *std::make_unique<wxListItem>()), true);
    // alpha.txt holds 9 bytes ("alpha.txt") yet shows as 1KB.
    EXPECT_EQ(list->GetItemText(1, 1).utf8_string(), "1KB");
    // Sorted by the Name column at the start.
    EXPECT_EQ(list->GetSortIndicator(), 0);

    list->SetFocus();
    const auto start = std::chrono::steady_clock::now();
    dir.write("delta.txt", "new");
    // Each wait allows up to 5 s; the time taken is printed, not checked.
    ASSERT_TRUE(WaitFor([&] { return Find("delta.txt") >= 0; }, 5000)) << "a new file did not appear";
    fs::remove(dir.path() / "beta.png");
    ASSERT_TRUE(WaitFor([&] { return Find("beta.png") < 0; }, 5000)) << "a deleted file did not vanish";
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("created and deleted outside, both shown within %lld ms\n", static_cast<long long>(ms.count()));
    // One file added and one removed leave the count at four.
    EXPECT_EQ(list->GetItemCount(), 4);

    // Changed in place: the new size shows; renamed outside: the new name.
    dir.write("alpha.txt", std::string(5000, 'a'));
    // 5000 bytes show as 5KB, just as the 9 bytes showed as 1KB.
    EXPECT_TRUE(WaitFor([&] { return list->GetItemText(Find("alpha.txt"), 1) == "5KB"; }, 5000))
        << list->GetItemText(Find("alpha.txt"), 1);
    fs::rename(dir.path() / "gamma.html", dir.path() / "omega.html");
    EXPECT_TRUE(WaitFor([&] { return Find("omega.html") >= 0 && Find("gamma.html") < 0; }, 5000));

    // The header's arrow follows the sort: Size ascending, then descending. Selection and
    // focus stay with their item.
    SelectOnly(Find("delta.txt"));
    // The same click event is sent twice: the first sorts Size ascending, the second turns it to
    // descending.
    wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
    click.m_col = 1;
    click.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(list->GetSortIndicator(), 1);
    EXPECT_TRUE(list->IsAscendingSortIndicator());
    list->GetEventHandler()->ProcessEvent(click);
    EXPECT_FALSE(list->IsAscendingSortIndicator());
    // Looked up after the sorts, since they move delta.txt's row.
    const long delta = Find("delta.txt");
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), delta);
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), delta);

    // A picture of the frame, saved under QUILLORY_TEST_BUILD or else the temp directory; nothing
    // is compared against it.
    wxBitmap shot(frame->GetClientSize());
    {
        wxMemoryDC mem(shot);
        wxClientDC screen(frame);
        mem.Blit(0, 0, shot.GetWidth(), shot.GetHeight(), &screen, 0, 0);
    }
    const char* build = std::getenv("QUILLORY_TEST_BUILD");
    fs::path out = (build ? fs::path(build) : fs::temp_directory_path()) / "artifacts";
    fs::create_directories(out);
    shot.SaveFile((out / "shell-list.png").string(), wxBITMAP_TYPE_PNG);
}

// The Size column holds its caption with the sort arrow and its widest size, in the fonts the
// header and the rows draw with, also after the rows' font grew.
TEST_F(ShellListGui, TheSizeColumnFitsItsCaptionWithTheArrowAndItsWidestSize)
{
    // 2051 KiB: its size still reads in KB, with at least six characters, the widest size in the
    // folder.
    dir.write("big.bin", std::string(2051 * 1024, 'b'));
    // Refreshed at once instead of waiting for the change to be noticed.
    list->RefreshList();
    const long big = Find("big.bin");
    ASSERT_GE(big, 0);
    const wxString size = list->GetItemText(big, 1);
    ASSERT_TRUE(size.EndsWith("KB") && size.length() >= 6) << size;
    // Sorted by Size through a click on its header.
    wxRect row;
    list->GetItemRect(0, row);
    // Halfway across column 1 and halfway down the space above the first row, which is the
    // header's Size caption.
    const wxPoint header =
        list->ClientToScreen(wxPoint(list->GetColumnWidth(0) + list->GetColumnWidth(1) / 2, row.GetTop() / 2));
    XTestFakeMotionEvent(dpy, -1, header.x, header.y, CurrentTime);
    XFlush(dpy);
    // The motion is handled before the press, so the click lands where the pointer already is.
    Pump();
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XFlush(dpy);
    ASSERT_TRUE(WaitFor([&] { return list->GetSortIndicator() == 1; }, 5000));

    auto needed = [&] {
        // The rows leave 8 pixels of a cell free of text; the header button gives its own width
        // for a caption with the arrow.
        wxClientDC rows(list->RowsWindow());
        rows.SetFont(list->GetFont());
        wxWindow* head = nullptr;
        // The header is taken to be the child that is not the rows' window.
        for (wxWindow* child : list->GetChildren())
            if (child != list->RowsWindow())
                head = child;
        wxBitmap scratch(1, 1);
        wxMemoryDC dc(scratch);
        wxHeaderButtonParams params;
        params.m_labelText = "Size";
        params.m_labelFont = head->GetFont();
        // The wide rectangle leaves the caption unclipped; the width returned is what the renderer
        // needs for the caption, the sort arrow and its margins.
        const int caption = wxRendererNative::Get().DrawHeaderButton(head, dc, wxRect(0, 0, 1000, 30), 0,
                                                                     wxHDR_SORT_ICON_UP, &params);
        dc.SetFont(head->GetFont());
        EXPECT_GT(caption, dc.GetTextExtent("Size").x + 8);  // the arrow takes room of its own
        // The column needs whichever is wider: the big size plus the 8 free pixels, or the caption
        // with the arrow.
        return std::max(rows.GetTextExtent(list->GetItemText(Find("big.bin"), 1)).x + 8, caption);
    };
    EXPECT_GE(list->GetColumnWidth(1), needed()) << "size " << size.utf8_string();
    // Pumped so header and rows are drawn before the screen grab.
    for (int i = 0; i < 5; ++i)
        Pump();
    test::SaveArtifact(test::GrabScreen(wxRect(list->GetScreenPosition(), wxSize(560, 140))),
                       "shell-list-size-column.png");

    const int before = list->GetColumnWidth(1);
    // After the rows' font grows 1.6 times, the column must still fit and must be wider than
    // before.
    list->SetFont(list->GetFont().Scaled(1.6f));
    list->RefreshList();
    EXPECT_GE(list->GetColumnWidth(1), needed());
    EXPECT_GT(list->GetColumnWidth(1), before);
}

TEST_F(ShellListGui, WheelScrollsTheRows)
{
    // 60 more files give 64 rows, more than fit in 360 pixels, so the rows can scroll.
    for (int i = 0; i < 60; ++i)
        dir.write("many" + std::to_string(100 + i), "");
    list->RefreshList();
    ASSERT_EQ(list->GetItemCount(), 64);
    for (int i = 0; i < 5; ++i)
        Pump();
    EXPECT_EQ(list->GetTopItem(), 0);
    // One notch of the real wheel over the rows: the desktop's lines per notch (3).
    const wxPoint over = list->RowsWindow()->ClientToScreen(wxPoint(100, 60));
    XTestFakeMotionEvent(dpy, -1, over.x, over.y, CurrentTime);
    XTestFakeButtonEvent(dpy, 5, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 5, False, CurrentTime);
    XFlush(dpy);
    EXPECT_TRUE(WaitFor([&] { return list->GetScrollPos(wxVERTICAL) == 3; }, 5000)) << list->GetScrollPos(wxVERTICAL);

    // A turn of two notches at once scrolls twice as far; back up by one.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    // Rotation comes in multiples of the 120 delta; a negative rotation scrolls down.
    wheel.m_wheelRotation = -240;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    wheel.SetEventObject(list->RowsWindow());
    auto turn = [&](int rotation, int lines) {
        wheel.m_wheelRotation = rotation;
        wheel.m_linesPerAction = lines;
        list->RowsWindow()->GetEventHandler()->ProcessEvent(wheel);
        for (int i = 0; i < 5; ++i)
            Pump();
        return list->GetScrollPos(wxVERTICAL);
    };
    // -240 is two notches of 3 lines, from 3 to 9; +120 is one notch back up, to 6.
    EXPECT_EQ(turn(-240, 3), 9);
    EXPECT_EQ(turn(120, 3), 6);
    // Page-scroll mode: a notch turns a page, more than the three lines.
    EXPECT_GT(turn(-120, -1), 9);
}

TEST_F(ShellListGui, ALinkShowsItsTargetsPictureWithTheLinkMark)
{
    // shortcut is a symlink to beta.png.
    fs::create_symlink(dir.path() / "beta.png", dir.path() / "shortcut");
    list->RefreshList();
    ASSERT_GE(Find("shortcut"), 0);
    auto image = [&](long item) {
        wxListItem info;
        info.SetId(item);
        info.SetMask(wxLIST_MASK_IMAGE);
        list->GetItem(info);
        return info.GetImage();
    };
    const int link = image(Find("shortcut")), target = image(Find("beta.png"));
    ASSERT_GE(link, 0);
    ASSERT_GE(target, 0);
    // The link has an image index of its own rather than sharing the target's.
    EXPECT_NE(link, target);
    // The same picture, and the mark drawn over part of it.
    wxImageList* images = list->GetImageList(wxIMAGE_LIST_SMALL);
    const wxImage a = images->GetBitmap(link).ConvertToImage(), b = images->GetBitmap(target).ConvertToImage();
    ASSERT_EQ(a.GetSize(), b.GetSize());
    // Pixels are compared on red, green and blue only; the mark has to change some pixels yet
    // leave more than two thirds unchanged (same > 2 × differ).
    int same = 0, differ = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const bool equal = a.GetRed(x, y) == b.GetRed(x, y) && a.GetGreen(x, y) == b.GetGreen(x, y) &&
                               a.GetBlue(x, y) == b.GetBlue(x, y);
            (equal ? same : differ)++;
        }
    EXPECT_GT(differ, 0);
    EXPECT_GT(same, 2 * differ);
}

TEST_F(ShellListGui, TheFileManagersColumnWidthsAreRead)
{
    // The list from SetUp is destroyed so that a new one is built after the value below is
    // written.
    frame.reset();
    Pump();
    // The file manager's column data in the user's registry: Name, Size, Type, Modified.
    ASSERT_TRUE(Registry(Registry::DefaultStoreFile())
                    .WriteBinary(RegRoot::CurrentUser, kExplorerKey, kDirectoryColsValue,
                                 std::string{char(150), 0, 70, 0, 90, 0, char(130), 0}));
    frame.reset(new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(560, 360), wxBORDER_NONE));
    list = new TSvShellList(frame, wxID_ANY, wxPoint(0, 0), wxSize(560, 360));
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return ql::test::MappedOnScreen(frame); }, 5000));
    list->Folder().SetPath(dir.path().string());
    // The first and last entries written, 150 and 130, come back as the widths of columns 0 and 3.
    EXPECT_EQ(list->GetColumnWidth(0), 150);
    EXPECT_EQ(list->GetColumnWidth(3), 130);
    // Removing the value keeps lists built afterwards in the same store from taking these widths.
    EXPECT_TRUE(
        Registry(Registry::DefaultStoreFile()).DeleteValue(RegRoot::CurrentUser, kExplorerKey, kDirectoryColsValue));
}

TEST_F(ShellListGui, OneMenuPerContextRequest)
{
    // With the list's own context menus off, each request goes to OnItemContextMenu; the handler
    // sets menu to nullptr and only counts.
    list->SetOptions(list->Options() & ~svsloContextMenus);
    int asked = 0;
    list->OnItemContextMenu = [&](TSvCustomListView&, long item, wxPoint&, wxMenu*& menu) {
        ++asked;
        EXPECT_EQ(item, Find("alpha.txt"));
        menu = nullptr;
    };
    SelectOnly(Find("alpha.txt"));
    // A context-menu event over the rows, then Shift+F10: each asks once, while Ctrl+F10 must not
    // ask.
    wxContextMenuEvent click(wxEVT_CONTEXT_MENU, list->GetId(), list->ClientToScreen(wxPoint(20, 40)));
    click.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(asked, 1);
    Key(WXK_F10, wxMOD_SHIFT);
    EXPECT_EQ(asked, 2);
    Key(WXK_F10, wxMOD_CONTROL);  // not a menu key
    EXPECT_EQ(asked, 2);
}

// A right click opens the menu where the pointer is, on the release; a right drag starts a
// drag instead of a menu.
TEST_F(ShellListGui, RightClickMenuAtThePointerAndRightDrags)
{
    list->SetOptions(list->Options() & ~svsloContextMenus);
    wxMenu own;
    own.Append(wxID_ANY, "Right-click menu");
    std::vector<wxPoint> asked;
    // Decides whether the handler returns a menu: on for the click, off for the drag, so a stray
    // request during the drag shows nothing.
    bool real = true;
    list->OnItemContextMenu = [&](TSvCustomListView&, long, wxPoint& pos, wxMenu*& menu) {
        asked.push_back(pos);
        menu = real ? &own : nullptr;
    };
    const long item = Find("gamma.html");
    wxRect row;
    list->GetItemRect(item, row);
    // 300 pixels right of the row's left edge, halfway down, in screen coordinates.
    const wxPoint at = list->ClientToScreen(wxPoint(row.GetLeft() + 300, row.GetTop() + row.GetHeight() / 2));
    // Seen, shot and closed from inside the menu's own loop.
    struct Up {
        Display* dpy;
        wxPoint at;
    } up{dpy, at};
    // The glib timer still fires inside the menu's modal loop: every 300 ms it grabs the screen
    // and sends Escape, and returning TRUE keeps it repeating until it is removed below.
    guint timer = g_timeout_add(
        300,
        +[](gpointer p) -> gboolean {
            auto* u = static_cast<Up*>(p);
            test::SaveArtifact(test::GrabScreen(wxRect(u->at - wxPoint(300, 100), wxSize(600, 300))),
                               "shell-list-menu-at-pointer.png");
            const KeyCode escape = XKeysymToKeycode(u->dpy, XK_Escape);
            XTestFakeKeyEvent(u->dpy, escape, True, CurrentTime);
            XTestFakeKeyEvent(u->dpy, escape, False, CurrentTime);
            XFlush(u->dpy);
            return TRUE;
        },
        &up);
    XTestFakeMotionEvent(dpy, -1, at.x, at.y, CurrentTime);
    XFlush(dpy);
    Pump();
    XTestFakeButtonEvent(dpy, 3, True, CurrentTime);
    XFlush(dpy);
    Pump();  // the press is seen while the button is still down, as a person clicks
    XTestFakeButtonEvent(dpy, 3, False, CurrentTime);
    XFlush(dpy);
    // MenusShown counts the menus the list has shown; the timer is removed whether or not one
    // appeared.
    const bool menuSeen = WaitFor([&] { return list->MenusShown() == 1; }, 5000);
    g_source_remove(timer);
    ASSERT_TRUE(menuSeen);
    ASSERT_EQ(asked.size(), 1u);
    // The handler gets the position in the list's client coordinates; converted to the screen it
    // matches the pointer.
    EXPECT_EQ(list->ClientToScreen(asked[0]), at);

    test::OwnedFrame<> other(
        new wxFrame(nullptr, wxID_ANY, "target", wxDefaultPosition, wxSize(300, 300), wxBORDER_NONE));
    auto* panel = new wxPanel(other, wxID_ANY, wxPoint(0, 0), wxSize(300, 300));
    auto* target = new UriListTarget;
    panel->SetDropTarget(target);
    ShowBesideTheList(other);
    real = false;
    asked.clear();
    // Starts at 1 so the check below fails if arrived is never called.
    std::size_t askedBeforeTheDrop = 1;
    SelectOnly(Find("alpha.txt"));
    // A drag with button 3 (right); each arrived call records how many menu requests have come in,
    // and none may have come before the target saw the pointer.
    DragPointer(
        ItemCentre(Find("alpha.txt")), panel->GetScreenPosition() + wxPoint(150, 150),
        [&] {
            askedBeforeTheDrop = asked.size();
            return target->overs >= 2;
        },
        [&] { return !target->received.empty(); }, 3);
    EXPECT_EQ(askedBeforeTheDrop, 0u);
    EXPECT_NE(target->received.find("file://" + (dir.path() / "alpha.txt").string()), std::string::npos);
}

TEST_F(ShellListGui, F2RenamesTheFocusedItem)
{
    SelectOnly(Find("alpha.txt"));
    Key(WXK_F2);
    wxTextCtrl* edit = list->GetEditControl();
    ASSERT_NE(edit, nullptr) << "F2 did not start editing";
    // EndEditLabel(false) commits the typed name rather than cancelling; the rename is then
    // awaited on disk.
    edit->SetValue("omega.txt");
    list->EndEditLabel(false);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir.path() / "omega.txt"); }, 3000));
    EXPECT_FALSE(fs::exists(dir.path() / "alpha.txt"));
    // The content is still the old name, so the file was renamed, not created anew.
    EXPECT_EQ(dir.read("omega.txt"), "alpha.txt");
    EXPECT_GE(Find("omega.txt"), 0);
    EXPECT_LT(Find("alpha.txt"), 0);

    // A name that is taken is refused: nothing is replaced, the old caption stays.
    SelectOnly(Find("omega.txt"));
    Key(WXK_F2);
    ASSERT_NE(list->GetEditControl(), nullptr);
    // gamma.html already exists, so this rename must be refused; the twenty pumps give the list a
    // chance to act before the checks.
    list->GetEditControl()->SetValue("gamma.html");
    list->EndEditLabel(false);
    for (int i = 0; i < 20; ++i)
        Pump();
    // gamma.html still holds its own content, so it was not overwritten.
    EXPECT_EQ(dir.read("gamma.html"), "gamma.html");
    EXPECT_GE(Find("omega.txt"), 0);
}

TEST_F(ShellListGui, DeleteMovesTheSelectionToTheTrashAfterTheConfirmation)
{
    // The desktop's question, answered here.
    const shell::ShellServices desktop = shell::GetShellServices();
    ASSERT_NE(desktop.confirm, nullptr);
    test::FakeShellConfirm confirm;
    // Only the confirmer is replaced; launcher and clipboard stay the desktop's, and the original
    // set goes back after the second Delete.
    shell::SetShellServices({desktop.launcher, desktop.clipboard, &confirm});
    list->SetFocus();
    SelectOnly(Find("gamma.html"));
    // Answered no first: the question lists the one selected path, and the file stays.
    confirm.trashAnswer = false;
    Key(WXK_DELETE);
    EXPECT_EQ(confirm.trashAsked, std::vector<std::vector<std::string>>{{(dir.path() / "gamma.html").string()}});
    EXPECT_TRUE(fs::exists(dir.path() / "gamma.html"));

    confirm.trashAnswer = true;
    Key(WXK_DELETE);
    shell::SetShellServices(desktop);
    EXPECT_EQ(confirm.trashAsked.size(), 2u);
    EXPECT_FALSE(fs::exists(dir.path() / "gamma.html"));
    // The trash lies under the session root; a trashed file may get a changed name, so any entry
    // starting with gamma counts and is removed.
    const fs::path trash = test::SessionRoot() / "data/Trash/files";
    bool found = false;
    for (const auto& e : fs::directory_iterator(trash))
        if (e.path().filename().string().rfind("gamma", 0) == 0) {
            found = true;
            fs::remove(e.path());
        }
    EXPECT_TRUE(found);
    // The row goes away once the change on disk is noticed.
    EXPECT_TRUE(WaitFor([&] { return Find("gamma.html") < 0; }, 5000));
}

TEST_F(ShellListGui, DraggedOutAsAFileList)
{
    test::OwnedFrame<> other(
        new wxFrame(nullptr, wxID_ANY, "target", wxDefaultPosition, wxSize(300, 300), wxBORDER_NONE));
    auto* panel = new wxPanel(other, wxID_ANY, wxPoint(0, 0), wxSize(300, 300));
    auto* target = new UriListTarget;
    panel->SetDropTarget(target);
    ShowBesideTheList(other);

    const long item = Find("alpha.txt");
    SelectOnly(item);
    // A left drag from alpha.txt's label to the middle of the target panel, released after two
    // drag-overs and done once the uri list has arrived.
    DragPointer(
        ItemCentre(item), panel->GetScreenPosition() + wxPoint(150, 150), [&] { return target->overs >= 2; },
        [&] { return !target->received.empty(); });
    const std::string expected = "file://" + (dir.path() / "alpha.txt").string();
    EXPECT_NE(target->received.find(expected), std::string::npos) << target->received;
    // The drop only copied, so the file is still in the folder.
    EXPECT_TRUE(fs::exists(dir.path() / "alpha.txt"));
}

TEST_F(ShellListGui, DroppedFileIsCopiedIn)
{
    test::TempDir elsewhere;
    const fs::path outside = elsewhere.write("dropped.jpg", "picture");
    // The source window is placed to the right of the list.
    FileDragSource drag(outside);
    ShowBesideTheList(drag.other);

    // Onto the empty space below the items: the shown folder takes it.
    const wxPoint empty = list->RowsWindow()->GetScreenPosition() + wxPoint(200, 250);
    int overs = 0;
    // The drag starts on the source panel; arrived holds after 40 calls, which gives the list time
    // to see the pointer, and done holds once DoDragDrop has returned.
    DragPointer(
        drag.panel->GetScreenPosition() + wxPoint(150, 150), empty, [&] { return ++overs > 40; },
        [&] { return drag.started && drag.result != E_FAIL; });
    EXPECT_EQ(drag.result, DRAGDROP_S_DROP);
    EXPECT_EQ(dir.read("dropped.jpg"), "picture");
    // Copied, not moved: the original stays where it was.
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(WaitFor([&] { return Find("dropped.jpg") >= 0; }, 5000));
}

// A file held over a folder row marks that row as the target, and the drop goes into the folder.
TEST_F(ShellListGui, TheFolderRowUnderADragIsMarked)
{
    test::TempDir elsewhere;
    const fs::path outside = elsewhere.write("held.jpg", "picture");
    FileDragSource drag(outside);
    ShowBesideTheList(drag.other);
    // Clears every row's selection and focus, so the only highlight colour left on screen is the
    // drop mark.
    for (long i = 0; i < list->GetItemCount(); ++i)
        list->SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    const long folder = Find("pictures");
    wxRect row;
    list->GetItemRect(folder, row);
    // Right of the name, where only the row's background shows (the folder's icon is blue too).
    const wxRect onScreen(list->ClientToScreen(row.GetPosition() + wxPoint(220, 0)), wxSize(100, row.GetHeight()));
    const wxColour mark = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    // A pixel within a summed channel distance of 30 from the system highlight colour counts as
    // marked.
    auto marked = [&](const wxImage& shot) {
        return test::AnyPixel(shot, wxRect(wxPoint(0, 0), shot.GetSize()), [&](int r, int g, int b) {
            return std::abs(r - mark.Red()) + std::abs(g - mark.Green()) + std::abs(b - mark.Blue()) < 30;
        });
    };
    bool markedWhileHeld = false;
    int overs = 0;
    DragPointer(
        drag.panel->GetScreenPosition() + wxPoint(150, 150),
        list->ClientToScreen(row.GetPosition() + wxPoint(40, row.GetHeight() / 2)),
        [&] {
            // From the fortieth call on, the mark is sampled while the file is still held over the
            // row, then the drop goes ahead.
            if (++overs < 40)
                return false;
            const wxImage shot = test::GrabScreen(onScreen);
            markedWhileHeld = marked(shot);
            test::SaveArtifact(test::GrabScreen(wxRect(list->GetScreenPosition(), list->GetSize())),
                               "shell-list-drop-highlight.png");
            return true;
        },
        [&] { return drag.started && drag.result != E_FAIL; });
    EXPECT_TRUE(markedWhileHeld);
    EXPECT_EQ(drag.result, DRAGDROP_S_DROP);
    // The drop went into the folder under the pointer, not into the shown folder.
    EXPECT_EQ(dir.read("pictures/held.jpg"), "picture");
    // The mark goes away after the drop.
    EXPECT_TRUE(WaitFor([&] { return !marked(test::GrabScreen(onScreen)); }, 3000));
}

// A drag held still near the bottom edge keeps scrolling the rows.
TEST_F(ShellListGui, ADragRestingNearTheBottomEdgeScrolls)
{
    for (int i = 0; i < 60; ++i)
        dir.write("file" + std::to_string(100 + i) + ".txt", "x");
    // Waits for the changes to be noticed instead of refreshing by hand.
    ASSERT_TRUE(WaitFor([&] { return list->GetItemCount() == 64; }, 5000));
    test::TempDir elsewhere;
    const fs::path outside = elsewhere.write("held.txt", "x");
    FileDragSource drag(outside);
    ShowBesideTheList(drag.other);
    list->EnsureVisible(0);
    ASSERT_EQ(list->GetTopItem(), 0);
    wxWindow* rows = list->RowsWindow();
    // 8 pixels above the bottom of the rows' window.
    const wxPoint band = rows->ClientToScreen(wxPoint(300, rows->GetClientSize().y - 8));
    // rest holds the pointer still at that point; the drop is released once at least 8 rows have
    // scrolled off the top.
    DragPointer(
        drag.panel->GetScreenPosition() + wxPoint(150, 150), band, [&] { return list->GetTopItem() >= 8; },
        [&] { return drag.started && drag.result != E_FAIL; }, 1, true);
    EXPECT_GE(list->GetTopItem(), 8);
}

}  // namespace
