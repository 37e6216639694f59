/*
 * Exercises the shell components against a real GTK display: the shared small and large system
 * image lists and their icon indexes, shell popup menus turned into wx menus and driven by typed
 * keys, the desktop clipboard for cut files, wheel scrolling of a scrolled window, client-data
 * lookup in a choice, and the startup of the shell controls with their device-change relay. Tests
 * that need real windows hold a test::ActiveLoop and wait with test::PumpUntil until the frame is
 * mapped, since menus and sizes only work after mapping. SendToList and the shell services are
 * process-wide and are cleared at the end of the tests that fill them.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <typeinfo>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/scrolwin.h>
#include <wx/uiaction.h>

#include "components/shell/DeviceChangeHandler.h"
#include "components/shell/ImageComboItem_wx.h"
#include "components/shell/KeyShortcut_wx.h"
#include "components/shell/ShellControlsStartup_wx.h"
#include "components/shell/ShellControlsUnit.h"
#include "components/shell/ShellIcons_wx.h"
#include "components/shell/ShellItemUtils.h"
#include "components/shell/ShellScroll_wx.h"
#include "platform/core/shell/ShellFileInfo.h"
#include "platform/core/shell/ShellObjects.h"
#include "platform/gui/ShellDesktop_wx.h"
#include "platform/gui/ShellMenu_wx.h"
#include "tests/support/GuiWait.h"
#include "tests/support/OwnedFrame.h"
#include "tests/support/ShellTestEnv.h"

// The MIME database behind icons and type names keeps its tables for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libgio-2.0.so\n"; }

namespace fs = std::filesystem;
using namespace ql;
using namespace ql::shellctl;

namespace {

TEST(ShellWx, IconsShareOneIndexInBothListsAndCarryOverlays)
{
    // Called for its effect before any icon lookup; the returned path is not used here.
    test::SessionRoot();
    test::TempDir dir;
    dir.write("a.txt", "x");
    dir.write("b.txt", "y");
    dir.write("folder/x", "");
    // Resolves a name inside the temp dir to an absolute id list and asks for its index; flags are
    // passed through, e.g. SHGFI_OPENICON for the open variant.
    auto index = [&](const char* name, unsigned flags = 0) {
        auto list = shell::PathToAbsoluteIdList((dir.path() / name).string());
        return GetIconIndex(list.get(), flags);
    };
    wxImageList* small = GetSystemImageList(0);
    wxImageList* large = GetSystemImageList(1);
    ASSERT_TRUE(small && large);
    // Overlay 1 must already have an index; it is kept to check later that asking again does not
    // add it a second time.
    int overlay = shell::SystemImageLists::Get().OverlayImage(1);
    EXPECT_GE(overlay, 0);
    // Two files of one type get the same index, so the lists hold one image per icon, not per
    // file.
    int text = index("a.txt");
    EXPECT_EQ(index("b.txt"), text);
    int folder = index("folder");
    EXPECT_NE(folder, text);
    EXPECT_NE(index("folder", shell::SHGFI_OPENICON), folder);
    // Both lists keep the same count, which is what lets one index name a picture in either size:
    // 16 px wide in list 0, 32 px in list 1.
    EXPECT_EQ(small->GetImageCount(), large->GetImageCount());
    int w = 0, h = 0;
    small->GetSize(folder, w, h);
    EXPECT_EQ(w, 16);
    large->GetSize(folder, w, h);
    EXPECT_EQ(w, 32);
    EXPECT_TRUE(small->GetBitmap(folder).IsOk());
    // Asking again adds no overlays and no images.
    int count = small->GetImageCount();
    GetSystemImageList(0);
    index("a.txt");
    EXPECT_EQ(small->GetImageCount(), count);
    EXPECT_EQ(shell::SystemImageLists::Get().OverlayImage(1), overlay);
    // A null list and the forged list both give index 0 instead of failing.
    EXPECT_EQ(GetIconIndex(nullptr, 0), 0);
    auto forged = *ItemIdList::FromItems({"\x09"});
    EXPECT_EQ(GetIconIndex(&forged, 0), 0);
    // An empty id list stands for the desktop, whose first icon name is user-desktop.
    EXPECT_EQ(shell::IconNamesOf(ItemIdList(), false).front(), "user-desktop");
}

TEST(ShellWx, APictureGivenAsAFileIsLoaded)
{
    test::TempDir dir;
    const std::string file = (dir.path() / "red.png").string();
    wxImage red(20, 20);
    red.SetRGB(wxRect(0, 0, 20, 20), 255, 0, 0);
    // The wx handler list is global, so the PNG handler is added only when absent, never twice.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    ASSERT_TRUE(red.SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG));
    // The first name is the PNG's path, so the picture for this index is read from that file.
    const int index = shell::SystemImageLists::Get().IndexFor({file, "text-plain"});
    for (int kind : {0, 1}) {
        const wxImage shown = GetSystemImageList(kind)->GetBitmap(index).ConvertToImage();
        // Whatever size each list gives the 20x20 picture, its middle pixel stays pure red (red
        // 255, green 0).
        const int middle = shown.GetWidth() / 2;
        EXPECT_EQ(shown.GetRed(middle, middle), 255);
        EXPECT_EQ(shown.GetGreen(middle, middle), 0);
    }
}

TEST(ShellWx, ContextMenusBecomeRealMenus)
{
    shell::PopupMenu menu;
    // Ids, labels and flags carry over: MF_DEFAULT stays a normal item, MF_SEPARATOR becomes a
    // separator and MF_GRAYED a disabled item, and the & mnemonic is left out of the label text.
    menu.Append({50, "&Open", shell::MF_DEFAULT, nullptr, {}});
    menu.Append({0, "", shell::MF_SEPARATOR, nullptr, {}});
    menu.Append({53, "&Paste", shell::MF_GRAYED, nullptr, {}});
    auto sub = std::make_unique<shell::PopupMenu>();
    // The first icon name does not exist, yet the entry still gets a picture from its names.
    sub->Append({1, "Entry", 0, nullptr, {"no-such-icon", "text-plain"}});
    sub->Append({2, "Plain", 0, nullptr, {}});
    menu.Append({0, "Send To", 0, std::move(sub), {}});
    auto wx = shell::BuildWxMenu(menu);
    // Four top-level items: Open, the separator, Paste and the Send To submenu.
    ASSERT_EQ(wx->GetMenuItemCount(), 4u);
    EXPECT_EQ(wx->FindItemByPosition(0)->GetId(), 50);
    EXPECT_EQ(wx->FindItemByPosition(0)->GetItemLabelText(), "Open");
    EXPECT_TRUE(wx->FindItemByPosition(1)->IsSeparator());
    EXPECT_FALSE(wx->IsEnabled(53));
    EXPECT_TRUE(wx->FindItemByPosition(3)->IsSubMenu());
    EXPECT_TRUE(wx->FindItem(1));
    // An entry with icon names shows the system list's small picture of them.
    const wxBitmap picture = wx->FindItem(1)->GetBitmap();
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(picture.GetSize(), wxSize(16, 16));
    EXPECT_FALSE(wx->FindItem(2)->GetBitmap().IsOk());
    // The flag is read from the underlying GtkImageMenuItem, a deprecated GTK type, so deprecation
    // warnings are turned off around the call.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    EXPECT_TRUE(gtk_image_menu_item_get_always_show_image(GTK_IMAGE_MENU_ITEM(wx->FindItem(1)->GetMenuItem())));
    G_GNUC_END_IGNORE_DEPRECATIONS
}

// Keys typed into a real Send To submenu, from inside the menu's own loop.
int ChooseWithKeys(wxWindow* window, const shell::PopupMenu& menu, std::vector<int> keys)
{
    // The script lives in this stack frame; the timer that reads it is removed before the function
    // returns.
    struct Script {
        std::vector<int> keys;
        std::size_t next = 0;
    } script{std::move(keys)};
    // Every 150 ms the GLib timeout fires from inside the menu's own loop and types the next key;
    // after the last key it types Escape on each tick, so TrackShellPopupMenu always returns.
    const guint timer = g_timeout_add(
        150,
        +[](gpointer p) -> gboolean {
            auto* s = static_cast<Script*>(p);
            wxUIActionSimulator sim;
            sim.Char(s->next < s->keys.size() ? s->keys[s->next++] : WXK_ESCAPE);  // never left open
            return TRUE;
        },
        &script);
    // Blocks in the menu loop until an entry is chosen or Escape closes the menu, and returns the
    // chosen id.
    const int chosen = shell::TrackShellPopupMenu(window, menu, wxPoint(10, 10), &SendToSubmenuKeys());
    // The source must be gone before script leaves scope, or a later tick would read a dead stack
    // frame.
    g_source_remove(timer);
    return chosen;
}

TEST(ShellWx, LetterKeysGoToAndChooseSendToEntries)
{
    test::ActiveLoop loop;
    test::OwnedFrame<> frame(new wxFrame(nullptr, wxID_ANY, "menu", wxPoint(50, 50), wxSize(200, 200)));
    frame->Show();
    // A menu needs a mapped window to pop up from.
    ASSERT_TRUE(test::PumpUntil([&] { return test::MappedOnScreen(frame.get()); }));
    // Data dirs point at an empty folder, so only the four entries below make up the Send To list.
    const test::OnlyDataDirs dataDirs(test::SessionRoot() / "no-shared-data");
    SendToList().clear();
    for (const char* caption : {"Alpha", "Fax", "fold", "Zip"})
        SendToList().push_back(SendToEntry{std::string(caption) + ".desktop", -1, "", caption, {}});
    // Each call builds a fresh top menu whose Send To holds a grayed placeholder until
    // FillSendToSubmenu fills it from SendToList.
    auto menu = [] {
        shell::PopupMenu top, placeholder;
        placeholder.Append({1, "(empty)", shell::MF_GRAYED, nullptr, {}});
        top.Append({0, shell::kSendToCaption, 0, std::make_unique<shell::PopupMenu>(std::move(placeholder)), {}});
        FillSendToSubmenu(top);
        return top;
    };
    // Ids are 1-based positions in SendToList: Alpha 1, Fax 2, fold 3, Zip 4; -1 if the caption is
    // absent.
    auto id = [](const std::string& caption) {
        for (std::size_t i = 0; i < SendToList().size(); ++i)
            if (SendToList()[i].Caption() == caption)
                return static_cast<int>(i + 1);
        return -1;
    };
    // Two entries begin with f: each f goes to the next of them; Enter chooses it.
    EXPECT_EQ(ChooseWithKeys(frame.get(), menu(), {WXK_DOWN, WXK_RIGHT, 'f', 'f', WXK_RETURN}), id("fold"));
    // Only one begins with z: typing it chooses it.
    EXPECT_EQ(ChooseWithKeys(frame.get(), menu(), {WXK_DOWN, WXK_RIGHT, 'z'}), id("Zip"));
    // Cleared so the entries do not reach other tests through the process-wide list.
    SendToList().clear();
}

TEST(ShellWx, CutFilesTravelThroughTheDesktopClipboard)
{
    // The test display is private to this run: no user's clipboard is touched.
    shell::WxShellClipboard clipboard;
    // true marks the files as cut, which GetFiles reports back through its second out parameter; a
    // space and a non-ASCII name check that the paths survive encoding.
    ASSERT_TRUE(clipboard.PutFiles({"/tmp/a b", "/tmp/ü"}, true));
    std::vector<std::string> paths;
    bool cut = false;
    ASSERT_TRUE(clipboard.GetFiles(paths, cut));
    EXPECT_EQ(paths, (std::vector<std::string>{"/tmp/a b", "/tmp/ü"}));
    EXPECT_TRUE(cut);
    clipboard.Clear();
    // After Clear there are no files, so GetFiles returns false.
    EXPECT_FALSE(clipboard.GetFiles(paths, cut));
}

TEST(ShellWx, WheelScrollingSendsStepsOnlyWhenThereIsSomethingToScroll)
{
    test::ActiveLoop loop;
    test::OwnedFrame<> frame(new wxFrame(nullptr, wxID_ANY, "scroll", wxDefaultPosition, wxSize(200, 200)));
    auto* window = new wxScrolledWindow(frame, wxID_ANY);
    // With 10 px units and a 150 px wide virtual area, only vertical scrolling is possible once
    // the client is wider than 150.
    window->SetScrollRate(10, 10);
    window->SetVirtualSize(150, 2000);
    frame->Show();
    // Under a window manager the frame gets its size only once the manager has placed it.
    EXPECT_TRUE(
        ql::test::PumpUntil([&] { return ql::test::MappedOnScreen(frame) && window->GetClientSize().x > 150; }));
    int x = 0, y = 0;
    // Three line steps up from the top leave the view start at 0.
    ScrollByWheel(window, 1, ScrollCommand::LineUp, ScrollCommand::PageUp, 3);
    window->GetViewStart(&x, &y);
    EXPECT_EQ(y, 0);  // already at the top
    // Three line steps down move the view start to 3 units, that is 30 px.
    ScrollByWheel(window, 1, ScrollCommand::LineDown, ScrollCommand::PageDown, 3);
    window->GetViewStart(&x, &y);
    EXPECT_EQ(y, 3);
    // With a count of -1 the page command is used, moving the view further than one line, past 4
    // units.
    ScrollByWheel(window, 1, ScrollCommand::LineDown, ScrollCommand::PageDown, -1);
    int afterPage = 0;
    window->GetViewStart(&x, &afterPage);
    EXPECT_GT(afterPage, 4);
    // Orientation 0 is sideways; the 150 px virtual width fits the client, so x stays 0.
    ScrollByWheel(window, 0, ScrollCommand::LineDown, ScrollCommand::PageDown, 3);
    window->GetViewStart(&x, &y);
    EXPECT_EQ(x, 0);  // nothing to scroll sideways
}

TEST(ShellWx, ImageComboItemsAreCheckedByClass)
{
    test::OwnedFrame<> frame(new wxFrame(nullptr, wxID_ANY, "combo"));
    auto* choice = new wxChoice(frame, wxID_ANY);
    // The choice takes ownership of its client data, so item is not freed here.
    auto* item = new TSvImageComboItem;
    item->Indent = 2;
    choice->Append("with item", item);
    choice->Append("plain");
    choice->Append("other", new wxStringClientData("x"));
    // The lookup gives nullptr for an entry without client data and throws std::bad_cast for
    // client data of another class.
    EXPECT_EQ(GetImageComboItem(*choice, 0), item);
    EXPECT_EQ(GetImageComboItem(*choice, 0)->Indent, 2);
    EXPECT_EQ(GetImageComboItem(*choice, 1), nullptr);
    EXPECT_THROW(GetImageComboItem(*choice, 2), std::bad_cast);
}

TEST(ShellWx, StartUpInstallsServicesAndRelaysDeviceChangesOnTheGuiThread)
{
    test::ActiveLoop loop;
    // Installs the clipboard and the launcher into the shell services.
    StartShellControls();
    EXPECT_TRUE(shell::GetShellServices().clipboard);
    EXPECT_TRUE(shell::GetShellServices().launcher);
    int calls = 0;
    DeviceChangeHandler().AddHandler(&calls, [&](TSvDeviceChangeHandler&, TMessage& m) {
        EXPECT_EQ(m.WParam, DBT_DEVICEARRIVAL);
        ++calls;
    });
    // The handler is not called synchronously: calls stays 0 until the event loop runs the relayed
    // call.
    DeviceChangeHandler().WindowProc(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(test::PumpUntil([&] { return calls == 1; }));
    // Handler removed, controls stopped and services emptied, so later tests see none of this
    // state.
    DeviceChangeHandler().RemoveHandler(&calls);
    StopShellControls();
    EXPECT_FALSE(ShellControlsInitialised());
    shell::SetShellServices({});
}

}  // namespace
