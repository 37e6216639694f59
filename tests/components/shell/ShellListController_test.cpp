/*
 * Drives ShellListController against a fake list view to check how it fills, sorts, filters,
 * refreshes and watches a folder and how it remembers column widths. It also covers keys, opening,
 * renaming, context menus, Send To, trashing, and drag and drop. The fixture gives each test a
 * temporary folder, a fake view and a controller bound to that view. The view records what the
 * controller does to it (rows, selection, focus, sort mark, timer delay, scrolls) and answers as
 * the test sets it (focus, editing, item at a point, menu answer, drag handler). SetUp resets the
 * shared column caches and the shortcut table, and most tests show a folder with Show and read the
 * rows back by name.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include "components/shell/ShellItemUtils.h"
#include "components/shell/ShellListController.h"
#include "components/shell/ShellListFileFilter.h"
#include "components/shell/ShellListKeys.h"
#include "platform/core/ClipboardFormats.h"
#include "platform/core/FileDropFormats.h"
#include "platform/core/Registry.h"
#include "platform/core/shell/ShellFileInfo.h"
#include "platform/core/shell/ShellItems.h"
#include "platform/core/shell/ShellObjects.h"
#include "platform/core/shell/ShellServices.h"
#include "tests/components/shell/ShellListFake.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/MemoryDataObject.h"
#include "tests/support/ProgramFolder.h"  // WaitUntil
#include "tests/support/ShellTestEnv.h"

namespace fs = std::filesystem;
using namespace ql;
using namespace ql::com;
using namespace ql::shellctl;

namespace {

// The default options without dynamic refresh, so no folder watch posts changes while a test runs;
// the tests that need a watch add the flag back.
constexpr TSvShellListOptions kStill = kDefaultShellListOptions & ~svsloDynamicRefresh;

class ShellList : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::SessionRoot();
        // Paired with FinalizeShellControls in TearDown.
        InitShellControls();
        // Column widths and saved column data are shared between tests, and clearing them lets
        // each test start from the default widths.
        ColumnWidthCache().clear();
        SavedDirectoryCols() = SavedColumns{};
        // Other tests of this program change the process's shortcut table; start from the
        // program's own keys.
        EnsureCommandShortcuts();
        for (auto& entry : CommandShortcuts())
            entry.code = TextToShortCut(LoadShConst(entry.text));
        // Options are set before the window is reported created, and by then the drop target has
        // been registered once, which OptionChangesActOnce counts on.
        list.SetOptions(kStill);
        list.WindowCreated();
    }
    void TearDown() override { FinalizeShellControls(); }

    // Setting the folder's path refills the list at once, so Names can be read straight after.
    void Show(const fs::path& folder) { list.Folder.SetPath(folder.string()); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> n;
        for (int i = 0; i < list.Count(); ++i)
            n.push_back(list.ItemText(i, 0));
        return n;
    }
    int IndexOf(const std::string& name) const
    {
        auto n = Names();
        auto it = std::find(n.begin(), n.end(), name);
        return it == n.end() ? -1 : static_cast<int>(it - n.begin());
    }

    test::TempDir dir;
    test::FakeShellListView view;
    // Declared after the view, so the controller, which is built with the view, is destroyed
    // before it.
    ShellListController list{view};
};

TEST_F(ShellList, FillsFoldersFirstThenByNameAndAppliesTheFileFilter)
{
    dir.write("b.htm", "");
    dir.write("a.txt", "");
    dir.write("c.jpg", "");
    fs::create_directory(dir.path() / "d");
    Show(dir.path());
    // Folders come first, then files by name. The first row gets the focus, and the name column
    // carries an ascending sort mark.
    EXPECT_EQ(Names(), (std::vector<std::string>{"d", "a.txt", "b.htm", "c.jpg"}));
    EXPECT_EQ(view.rows.size(), 4u);
    EXPECT_EQ(view.focused, 0);
    EXPECT_EQ(view.sortMarkColumn, 0);
    EXPECT_TRUE(view.sortMarkAscending);

    // Patterns are split at semicolons, empty ones are skipped, and matching ignores case, so
    // *.TXT finds a.txt. The folder d stays whatever the filter.
    list.SetFileFilter("*.TXT;;*.htm");
    EXPECT_EQ(Names(), (std::vector<std::string>{"d", "a.txt", "b.htm"}));
    list.SetFileFilter("*.zzz;*.jpg");  // a pattern that finds nothing leaves the others working
    EXPECT_EQ(Names(), (std::vector<std::string>{"d", "c.jpg"}));
    list.SetFileFilter("*.*");
    EXPECT_EQ(list.Count(), 4);

    // Names are matched as they were when the fill began.
    auto names = BuildFileFilter(dir.path().string(), "*.txt", SplitFileFilter("*.txt"));
    ASSERT_TRUE(names);
    // BuildFileFilter takes the folder's names when it is built, so a later file that fits the
    // pattern does not match. A folder always matches.
    EXPECT_TRUE(MatchesFileFilter(*names, "A.TXT", false));
    EXPECT_FALSE(MatchesFileFilter(*names, "later.txt", false));
    EXPECT_TRUE(MatchesFileFilter(*names, "anything", true));
    // With no folder, or with the filter *, no filter is built.
    EXPECT_FALSE(BuildFileFilter("", "*.txt", {"*.txt"}));
    EXPECT_FALSE(BuildFileFilter(dir.path().string(), "*", {"*"}));
}

TEST_F(ShellList, OptionChangesActOnce)
{
    // OptionChangeActions compares the old and new options. Equal options need no action, and
    // turning off only the drop option only revokes the target.
    ShellListOptionActions a = OptionChangeActions(kDefaultShellListOptions, kDefaultShellListOptions);
    EXPECT_FALSE(a.registerDrop || a.revokeDrop || a.startWatching || a.stopWatching || a.refresh);
    a = OptionChangeActions(kDefaultShellListOptions, kDefaultShellListOptions & ~svsloOleDrop);
    EXPECT_TRUE(a.revokeDrop);
    EXPECT_FALSE(a.registerDrop || a.refresh);

    // WindowCreated registered the drop target once, and setting the same options again does not
    // register it again.
    EXPECT_EQ(view.registrations, 1);
    list.SetOptions(kStill);
    EXPECT_EQ(view.registrations, 1);
    list.SetOptions(kStill & ~svsloOleDrop);
    EXPECT_FALSE(view.dropRegistered);
    list.SetOptions(kStill);
    // Turning the drop option back on registers the target again, for two registrations in all.
    EXPECT_EQ(view.registrations, 2);

    dir.write("shown", "");
    dir.write(".hidden", "");
    Show(dir.path());
    EXPECT_EQ(list.Count(), 2);
    // clears counts how often the view was emptied for a fill.
    const int fills = view.clears;
    list.SetOptions(kStill & ~svsloShowHidden);  // refreshes: the hidden file goes, nothing refills
    EXPECT_EQ(Names(), (std::vector<std::string>{"shown"}));
    EXPECT_EQ(view.clears, fills);
    // Setting the same options a second time changes nothing, so one item remains.
    list.SetOptions(kStill & ~svsloShowHidden);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(ShellList, SortCycleIsStableByNameAndResetsAForeignColumn)
{
    dir.write("b", "12");
    dir.write("c", "1");
    dir.write("a", "12");
    fs::create_directory(dir.path() / "z");
    Show(dir.path());
    view.Select(IndexOf("c"));

    const std::vector<std::string> ascending{"z", "c", "a", "b"};  // the folder, then by size, equal sizes by name
    // ColumnClick takes the view's 0-based column, while SortColumn is 1-based with its sign for
    // the direction, so column 1 ascending is 2.
    list.ColumnClick(1);
    EXPECT_EQ(list.SortColumn(), 2);
    EXPECT_EQ(view.sortMarkColumn, 1);
    EXPECT_TRUE(view.sortMarkAscending);
    EXPECT_EQ(Names(), ascending);
    // A second click on the same column reverses the whole order, the folder included.
    list.ColumnClick(1);
    EXPECT_EQ(list.SortColumn(), -2);
    EXPECT_FALSE(view.sortMarkAscending);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a", "c", "z"}));
    list.ColumnClick(1);
    EXPECT_EQ(Names(), ascending);
    list.ColumnClick(0);  // by name: the folder first
    EXPECT_EQ(Names(), (std::vector<std::string>{"z", "a", "b", "c"}));
    // Back to the size column, which sorts ascending again.
    list.ColumnClick(1);
    // The selection went with its item.
    EXPECT_EQ(view.SelectedIndices(), std::vector<int>{IndexOf("c")});

    // A handler that sorts itself keeps the click from sorting.
    list.OnColumnClick = [&](int) { list.SetSortColumn(-1); };
    list.ColumnClick(3);
    EXPECT_EQ(list.SortColumn(), -1);
    list.OnColumnClick = nullptr;

    // Column 9 does not exist among the four columns. Showing another folder resets the sort to
    // the name column ascending (1), with the mark on view column 0.
    list.SetSortColumn(-9);
    Show(dir.path() / "z");
    EXPECT_EQ(list.SortColumn(), 1);
    EXPECT_EQ(view.sortMarkColumn, 0);
}

TEST_F(ShellList, ColumnWidthsFromTheColumnDataAndFromTheLastList)
{
    test::ScopedXdgEnv env;
    // The controller reads its column data from this registry.
    Registry registry(env.root().path() / "registry");
    list.ColumnRegistry = &registry;
    fs::create_directory(dir.path() / "one");
    fs::create_directory(dir.path() / "two");

    Show(dir.path() / "one");
    ASSERT_EQ(view.columns.size(), 4u);
    EXPECT_EQ(view.columns[0].caption, "Name");
    EXPECT_EQ(view.columns[1].align, ColumnAlign::Right);
    // These are the default widths, used when neither the cache nor the registry gives any.
    EXPECT_EQ(view.ColumnWidths(), (std::vector<int>{200, 60, 100, 120}));

    // The user widens Name: the next folder keeps that.
    view.columns[0].width = 333;
    Show(dir.path() / "two");
    EXPECT_EQ(view.ColumnWidths(), (std::vector<int>{333, 60, 100, 120}));

    // New column data wins over the cache.
    std::string cols = {char(150), 0, 70, 0, 90, 0, char(130), 0};
    ASSERT_TRUE(registry.WriteBinary(RegRoot::CurrentUser, kExplorerKey, kDirectoryColsValue, cols));
    Show(dir.path() / "one");
    EXPECT_EQ(view.ColumnWidths(), (std::vector<int>{150, 70, 90, 130}));

    ASSERT_TRUE(registry.WriteBinary(RegRoot::CurrentUser, kExplorerKey, kDirectoryColsValue, std::string(24, '\x01')));
    EXPECT_EQ(ReadDirectoryCols(&registry).count, 10u);

    std::vector<std::uint8_t> cache;
    // SaveColumnWidths writes the widths into the byte cache that RestoreColumnWidths reads back.
    SaveColumnWidths({5, 6}, cache);
    cache.resize(8);  // the second width is cut off
    std::vector<ListColumn> c(3, ListColumn{"", 1});
    // Restoring from a short cache sets only the widths the cache holds in full. The others keep
    // their width of 1.
    RestoreColumnWidths(cache, c);
    EXPECT_EQ(c[0].width, 5);
    EXPECT_EQ(c[1].width, 1);
}

TEST_F(ShellList, RefreshDeletesAndAddsOnlyTheDifference)
{
    for (const char* n : {"a", "b", "c", "d"})
        dir.write(n, "");
    Show(dir.path());
    // b is selected and focused at index 1, so the checks below show that both survive the
    // refresh.
    view.Select(IndexOf("b"));
    view.focused = IndexOf("b");
    const int inserts = view.inserts;
    std::vector<std::string> told;
    // OnDeleteItem runs while the item is still in the list, so its data is the data at that
    // index.
    list.OnDeleteItem = [&](int index, TSvShListData& data) {
        EXPECT_EQ(list.ItemData(index), &data);
        told.push_back(data.DisplayName());
    };

    fs::remove(dir.path() / "c");
    // Only the removed file leaves the view and nothing is inserted. a, b and d keep their order,
    // so b stays selected and focused at index 1.
    list.RefreshList();
    EXPECT_EQ(view.deletes, 1);
    EXPECT_EQ(told, std::vector<std::string>{"c"});
    EXPECT_EQ(view.inserts, inserts);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(view.SelectedIndices(), std::vector<int>{1});
    EXPECT_EQ(view.focused, 1);

    dir.write("0new", "");  // new items go to the end, unsorted
    list.RefreshList();
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "d", "0new"}));

    // The folder cannot be read: the refresh compares with nothing, so nothing is shown.
    fs::rename(dir.path(), dir.path().string() + ".away");
    list.RefreshList();
    EXPECT_EQ(list.Count(), 0);
    // The folder is put back under its name so the temporary folder can be removed afterwards.
    fs::rename(dir.path().string() + ".away", dir.path());
}

// The desktop unmounts a volume and removes its mount point; mounted again, the list shows the
// volume's files and follows their changes.
TEST_F(ShellList, AVolumeUnmountedAndMountedAgainIsFollowed)
{
    const fs::path volume = dir.path() / "volume";
    fs::create_directory(volume);
    if (::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here (" << std::strerror(errno) << ")";
    struct Unmount {
        fs::path at;
        // Detaching lazily at scope exit leaves no mount behind, even when an assertion ends the
        // test early.
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{volume};
    std::ofstream(volume / "a") << "";
    // Dynamic refresh is switched on here so that the volume is watched.
    list.SetOptions(kStill | svsloDynamicRefresh);
    Show(volume);
    ASSERT_EQ(Names(), std::vector<std::string>{"a"});

    ASSERT_EQ(::umount2(volume.c_str(), 0), 0);
    fs::remove(volume);
    TMessage removal{WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0, 0};
    // A removal event makes the list drop the items of the folder that is gone.
    list.DeviceChanged(removal);
    EXPECT_EQ(list.Count(), 0);

    fs::create_directory(volume);
    ASSERT_EQ(::mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=1m"), 0);
    std::ofstream(volume / "b") << "";
    TMessage arrival{WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0, 0};
    // An arrival refills the folder and watches it again, so a new file on the new mount leads to
    // a change post.
    list.DeviceChanged(arrival);
    EXPECT_EQ(Names(), std::vector<std::string>{"b"});
    const int before = *view.changePosts;
    std::ofstream(volume / "c") << "";
    // The post may come after a delay, so the test waits for it for up to five seconds.
    EXPECT_TRUE(test::WaitUntil([&] { return *view.changePosts > before; }, std::chrono::seconds(5)));
    list.SetOptions(kStill);  // the watch ends before the volume goes
}

TEST_F(ShellList, FilesChangedInPlaceOrRenamedOutsideShowTheirNewState)
{
    dir.write("picture.png", std::string(300 * 1024, 'x'));
    dir.write("notes.txt", "n");
    dir.write("old name.txt", "o");
    Show(dir.path());
    const int picture = IndexOf("picture.png");
    EXPECT_EQ(list.ItemText(picture, 1), FormatFileSize(300 * 1024));

    // Edited outside: three bytes now. The refresh the notification brings shows it; the item
    // keeps its place and nothing else is redrawn.
    dir.write("picture.png", "abc");
    // The notification starts the refresh timer, and firing the timer by hand runs the refresh.
    list.ChangeNotification();
    list.RefreshTimerFired();
    EXPECT_EQ(IndexOf("picture.png"), picture);
    EXPECT_EQ(list.ItemText(picture, 1), FormatFileSize(3));
    EXPECT_EQ(view.updated, std::vector<int>{picture});

    // Renamed outside: the old name goes, the new one comes.
    fs::rename(dir.path() / "old name.txt", dir.path() / "new name.txt");
    // RefreshList compares the folder with the list, so a rename shows as the old item deleted and
    // the new one added, and the count stays 3.
    list.RefreshList();
    EXPECT_EQ(IndexOf("old name.txt"), -1);
    EXPECT_NE(IndexOf("new name.txt"), -1);
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(ShellList, ALinkToAFileIsMarkedAndHiddenFilesAreDimmed)
{
    dir.write("photo.jpg", "j");
    dir.write(".secret", "s");
    fs::create_symlink(dir.path() / "photo.jpg", dir.path() / "shortcut");
    Show(dir.path());
    // A symlink gets overlay 1, while other items have no overlay (-1).
    EXPECT_EQ(list.ItemOverlay(IndexOf("shortcut")), 1);
    EXPECT_EQ(list.ItemOverlay(IndexOf("photo.jpg")), -1);
    // Dot files are reported as hidden.
    EXPECT_TRUE(list.ItemHidden(IndexOf(".secret")));
    EXPECT_FALSE(list.ItemHidden(IndexOf("photo.jpg")));
    // The link shows its target's picture.
    const auto target = shell::IconNamesOf(*shell::PathToAbsoluteIdList((dir.path() / "photo.jpg").string()), false);
    EXPECT_EQ(shell::IconNamesOf(*list.ItemData(IndexOf("shortcut"))->AbsoluteIdList(), false), target);
    EXPECT_NE(shell::IconNamesOf(*shell::PathToAbsoluteIdList((dir.path() / ".secret").string()), false), target);
}

TEST_F(ShellList, ADropOfTheListsOwnDragIsSortedIn)
{
    dir.write("b", "");
    dir.write("d", "");
    Show(dir.path());
    view.Select(IndexOf("d"));
    // dragHandler stands in for the drag loop. It runs inside StartOleDrag, and its return value
    // and effect are taken as the drag's outcome.
    view.dragHandler = [&](IDataObject*, IDropSource*, DWORD, DWORD* effect) {
        dir.write("a", "");  // what the drop brought
        *effect = DROPEFFECT_COPY;
        return DRAGDROP_S_DROP;
    };
    list.StartOleDrag(0);
    // A plain refresh appends new items, but a completed drop of the list's own drag sorts the new
    // item in, so a comes before b.
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "d"}));
    EXPECT_EQ(view.SelectedIndices(), std::vector<int>{IndexOf("d")});
}

TEST_F(ShellList, NotificationsWaitForTheTimerAndSurviveADragOrAnEdit)
{
    dir.write("a", "");
    fs::create_directory(dir.path() / "other");
    dir.write("other/x", "");
    Show(dir.path());

    // The refresh delay depends on whether the view has the focus.
    list.ChangeNotification();
    EXPECT_EQ(view.timerDelay, kRefreshDelayFocused);
    view.focus = false;
    list.ChangeNotification();
    EXPECT_EQ(view.timerDelay, kRefreshDelayUnfocused);

    // A change during the list's own drag is shown when the drag ends.
    view.Select(IndexOf("a"));
    view.dragHandler = [&](IDataObject*, IDropSource*, DWORD, DWORD* effect) {
        dir.write("during", "");
        // During the list's own drag, the timer's refresh is held back: it stays pending and the
        // list still shows two items.
        list.ChangeNotification();
        list.RefreshTimerFired();
        EXPECT_TRUE(list.RefreshPending());
        EXPECT_EQ(list.Count(), 2);
        *effect = DROPEFFECT_NONE;
        return DRAGDROP_S_CANCEL;
    };
    // When the drag ends, the pending refresh runs and the pending flag clears.
    list.StartOleDrag(0);
    EXPECT_FALSE(list.Dragging());
    EXPECT_FALSE(list.RefreshPending());
    EXPECT_NE(IndexOf("during"), -1);

    // A new folder asked for during a drag is shown afterwards.
    view.dragHandler = [&](IDataObject*, IDropSource*, DWORD, DWORD*) {
        // The path changes, but the list is not refilled while the drag runs, so x is not shown
        // yet.
        list.Folder.SetPath((dir.path() / "other").string());
        EXPECT_EQ(IndexOf("x"), -1);
        return DRAGDROP_S_CANCEL;
    };
    list.StartOleDrag(0);
    EXPECT_EQ(Names(), std::vector<std::string>{"x"});

    // One asked for during a label edit waits for its end, cancelled or not.
    view.editing = true;
    dir.write("other/y", "");
    // While a label is being edited the refresh waits, so there is still one item.
    list.RefreshList();
    EXPECT_EQ(list.Count(), 1);
    view.editing = false;
    // The end of the edit, even a cancelled one, runs the waiting refresh, which shows x and y.
    list.LabelEditCancelled();
    EXPECT_EQ(list.Count(), 2);

    // An unknown button starts no drag.
    bool dragged = false;
    view.Select(0);
    view.dragHandler = [&](IDataObject*, IDropSource*, DWORD, DWORD*) {
        dragged = true;
        return DRAGDROP_S_CANCEL;
    };
    list.StartOleDrag(7);
    EXPECT_FALSE(dragged);
}

TEST_F(ShellList, RenamesAreCheckedNeverReplaceAndClearTheFlagWhenNothingHappened)
{
    dir.write("a", "A");
    dir.write("b", "B");
    Show(dir.path());
    const int a = IndexOf("a");
    // The list allows the label of a plain file to be edited.
    ASSERT_TRUE(list.CanEdit(a));

    // CheckNewName refuses a name with a slash, .. and an empty name, and reports an unchanged
    // name as a case of its own.
    EXPECT_EQ(CheckNewName("a", "a"), RenameCheck::Unchanged);
    EXPECT_EQ(CheckNewName("a", "x/y"), RenameCheck::Invalid);
    EXPECT_EQ(CheckNewName("a", ".."), RenameCheck::Invalid);
    EXPECT_EQ(CheckNewName("a", ""), RenameCheck::Invalid);

    // Each refused name leaves both files as they were and the renaming flag clear. b is refused
    // because it exists, so a rename never replaces a file.
    for (const char* refused : {"b", "x/y", "a", ""}) {
        EXPECT_FALSE(list.EndLabelEdit(a, refused)) << refused;
        EXPECT_FALSE(list.Renaming()) << refused;
    }
    EXPECT_EQ(dir.read("b"), "B");
    EXPECT_EQ(dir.read("a"), "A");

    ASSERT_TRUE(list.EndLabelEdit(a, "renamed"));
    EXPECT_EQ(list.ItemText(a, 0), "renamed");
    EXPECT_EQ(dir.read("renamed"), "A");
    // After a rename the flag stays set until the rename's own change notification arrives.
    EXPECT_TRUE(list.Renaming());
    list.ChangeNotification();  // the rename's own notification
    // That notification refreshes with no delay and clears the flag, so the next notification
    // waits the normal delay.
    EXPECT_EQ(view.timerDelay, 0);
    list.ChangeNotification();
    EXPECT_NE(view.timerDelay, 0);

    // The edited hook may change the new name.
    list.OnEdited = [&](int index, std::string& text) {
        EXPECT_EQ(index, a);
        text += ".txt";
    };
    // OnEdited runs before the rename and may change the text, so the file becomes hooked.txt.
    ASSERT_TRUE(list.EndLabelEdit(a, "hooked"));
    EXPECT_EQ(dir.read("hooked.txt"), "A");
}

// A picture hook above 0 replaces the item's own picture; 0 or nothing leaves it.
TEST_F(ShellList, ThePictureHookReplacesTheItemsOwnAbove0)
{
    dir.write("a", "");
    Show(dir.path());
    // -1 means no hooked value, and the item keeps its own picture.
    EXPECT_EQ(list.HookedImageIndex(0), -1);
    int given = 0;
    list.OnGetImageIndex = [&](int index, int& image) {
        EXPECT_EQ(index, 0);
        image = given;
    };
    EXPECT_EQ(list.HookedImageIndex(0), -1);
    given = 3;
    EXPECT_EQ(list.HookedImageIndex(0), 3);
}

TEST_F(ShellList, KeysOfTheCommandTable)
{
    // ListKeyDispatch maps a key code with its modifier flags to an action of the command table.
    // Delete works with or without Shift but not with Ctrl, and a plain letter does nothing.
    EXPECT_EQ(ListKeyDispatch(scCtrl | 'A'), ListKeyAction::SelectAll);
    EXPECT_EQ(ListKeyDispatch(0x74), ListKeyAction::Refill);
    EXPECT_EQ(ListKeyDispatch(scCtrl | 'C'), ListKeyAction::Copy);
    EXPECT_EQ(ListKeyDispatch(scCtrl | 'X'), ListKeyAction::Cut);
    EXPECT_EQ(ListKeyDispatch(scCtrl | 'V'), ListKeyAction::Paste);
    EXPECT_EQ(ListKeyDispatch(0x71), ListKeyAction::Rename);
    EXPECT_EQ(ListKeyDispatch(0x2E), ListKeyAction::Delete);
    EXPECT_EQ(ListKeyDispatch(scShift | 0x2E), ListKeyAction::Delete);
    EXPECT_EQ(ListKeyDispatch(scCtrl | 0x2E), ListKeyAction::None);
    EXPECT_EQ(ListKeyDispatch('A'), ListKeyAction::None);
    // ListCharDispatch maps typed characters: Backspace goes up a folder and Return opens the
    // selection.
    EXPECT_EQ(ListCharDispatch(kKeyBack), ListCharAction::FolderUp);
    EXPECT_EQ(ListCharDispatch(kKeyReturn), ListCharAction::OpenSelection);

    fs::create_directory(dir.path() / "sub");
    dir.write("sub/f", "");
    dir.write("sub/g", "");
    Show(dir.path() / "sub");
    view.focused = -1;
    EXPECT_TRUE(list.KeyDown(0x71));  // F2 without a focused item: consumed, nothing edited
    EXPECT_FALSE(view.editing);
    // Ctrl+A selects both items.
    EXPECT_TRUE(list.KeyDown(scCtrl | 'A'));
    EXPECT_EQ(view.SelectedIndices().size(), 2u);
    view.focused = 0;
    EXPECT_TRUE(list.KeyDown(0x71));
    EXPECT_TRUE(view.editing);
    EXPECT_FALSE(list.KeyChar(kKeyBack));  // not while editing
    view.editing = false;

    // Enter on a folder opens it; Backspace goes up again.
    EXPECT_TRUE(list.KeyChar(kKeyBack));
    EXPECT_EQ(list.Folder.GetPath(), dir.path().string());
    // The selection is cleared so that Enter opens only the folder.
    for (auto& r : view.rows)
        r.selected = false;
    view.Select(IndexOf("sub"));
    EXPECT_TRUE(list.KeyChar(kKeyReturn));
    EXPECT_EQ(list.Folder.GetPath(), (dir.path() / "sub").string());

    // Without default key handling, the controller does not consume keys and returns false.
    list.SetOptions(kStill & ~svsloDefaultKeyHandling);
    EXPECT_FALSE(list.KeyDown(0x71));
    // With svsloDontChangeFolder, FolderUp keeps the shown folder.
    list.SetOptions(kStill | svsloDontChangeFolder);
    list.FolderUp(1);
    EXPECT_EQ(list.Folder.GetPath(), (dir.path() / "sub").string());
}

TEST_F(ShellList, OpeningDocumentsFoldersAndLinks)
{
    // The fake launcher records what is opened, and it is removed again at the end.
    test::FakeLauncher launcher;
    shell::SetShellServices({&launcher, nullptr, nullptr});
    dir.write("doc.txt", "");
    dir.write("other.txt", "");
    dir.write("target/inside", "");
    fs::create_directory_symlink(dir.path() / "target", dir.path() / "link");
    Show(dir.path());

    // A document: the handler may take it over; otherwise it is opened.
    bool handle = true;
    int asked = 0;
    // Setting handled to true stops the controller from opening the document itself.
    list.OnDblClickOpen = [&](bool& handled) {
        ++asked;
        handled = handle;
    };
    view.Select(IndexOf("doc.txt"));
    list.OpenSelection();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(launcher.opened.empty());
    handle = false;
    list.OpenSelection();
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0], (dir.path() / "doc.txt").string());

    // Two documents: one default command over both.
    view.Select(IndexOf("other.txt"));
    // Both documents are now selected, and opening them gives the launcher two more paths, three
    // in all.
    list.OpenSelection();
    EXPECT_EQ(launcher.opened.size(), 3u);

    // A link to a folder shows the folder's contents.
    for (auto& r : view.rows)
        r.selected = false;
    view.Select(IndexOf("link"));
    list.OpenSelection();
    // The link to a folder is followed into that folder, and the launcher is not used.
    EXPECT_EQ(Names(), std::vector<std::string>{"inside"});
    EXPECT_EQ(launcher.opened.size(), 3u);

    // A folder that does not exist: the locator names the desktop, whose items are shown.
    Show(dir.path() / "missing");
    EXPECT_EQ(list.Folder.GetPath(), "");
    EXPECT_GT(list.Count(), 0);
    shell::SetShellServices({});
}

TEST(ShellListLife, FillsOnceItsWindowExistsAndRefreshesOnDeviceChanges)
{
    test::SessionRoot();
    InitShellControls();
    test::TempDir dir;
    dir.write("a", "");
    test::FakeShellListView view;
    ShellListController list(view);
    list.SetOptions(kStill);
    list.Folder.SetPath(dir.path().string());
    EXPECT_EQ(list.Count(), 0);  // no window yet: nothing to fill
    list.WindowCreated();
    // Once the window exists an automatic fill is wanted. FillIfEmpty does the fill and clears the
    // want.
    ASSERT_TRUE(list.AutoFillWanted());
    list.FillIfEmpty();
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.AutoFillWanted());

    dir.write("b", "");
    // A device change with an event code other than arrival or removal leaves the list alone, so b
    // is not shown yet.
    TMessage other{WM_DEVICECHANGE, 0x0007, 0, 0};
    list.DeviceChanged(other);
    EXPECT_EQ(list.Count(), 1);
    TMessage arrival{WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0, 0};
    list.DeviceChanged(arrival);
    // An arrival refreshes the list, which now shows a and b.
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(DriveRefreshCount(), 0);

    // Up from the file-system root is Computer; up from there the desktop, and no further.
    list.Folder.SetPath("/");
    ASSERT_GT(list.Count(), 0);
    list.FolderUp(1);
    EXPECT_EQ(list.Folder.GetPath(), "");
    ASSERT_TRUE(list.Folder.GetIdList());
    // Computer is an item list of one item and has no file-system path.
    EXPECT_EQ(list.Folder.GetIdList()->ItemCount(), 1u);
    list.FolderUp(1);
    // The desktop is the null item list, and going up from it stays there.
    EXPECT_EQ(list.Folder.GetIdList(), nullptr);
    list.FolderUp(1);
    EXPECT_EQ(list.Folder.GetIdList(), nullptr);
    // When the window is being destroyed, the list is emptied.
    list.WindowDestroying();
    EXPECT_EQ(list.Count(), 0);
    FinalizeShellControls();
}

TEST_F(ShellList, ContextMenuRenameEditsTheLabelAndOtherCommandsRun)
{
    test::FakeLauncher launcher;
    shell::SetShellServices({&launcher, nullptr, nullptr});
    dir.write("a.txt", "");
    Show(dir.path());
    view.Select(0);
    view.focused = 0;
    // The fake view answers the popup with the rename command, which starts a label edit on the
    // focused item instead of running a shell command.
    view.menuAnswer = kRenameCommandId;
    list.ShowShellContextMenu(10, 10);
    EXPECT_TRUE(view.editing);
    EXPECT_EQ(view.editedIndex, 0);
    view.editing = false;

    // Shell commands are numbered from kFirstShellCommand, and running open hands the file to the
    // launcher.
    view.menuAnswer = static_cast<int>(kFirstShellCommand + shell::kCmdOpen);
    list.ShowShellContextMenu(10, 10);
    EXPECT_EQ(launcher.opened, std::vector<std::string>{(dir.path() / "a.txt").string()});
    view.menuAnswer = 0;  // dismissed
    list.ShowShellContextMenu(10, 10);
    EXPECT_EQ(launcher.opened.size(), 1u);
    shell::SetShellServices({});
}

// The captions of a menu's "Send To" submenu.
std::vector<std::string> SendToCaptions(const shell::PopupMenu& menu)
{
    std::vector<std::string> captions;
    // Only a submenu entry captioned kSendToCaption counts, and its entries' texts are collected
    // in order.
    for (std::size_t i = 0; i < menu.Count(); ++i)
        if (menu.At(i).submenu && menu.At(i).text == shell::kSendToCaption)
            for (std::size_t k = 0; k < menu.At(i).submenu->Count(); ++k)
                captions.push_back(menu.At(i).submenu->At(k).text);
    return captions;
}

TEST_F(ShellList, SendToEntriesFillTheMenuAndOpenTheSelectionWithTheirApplication)
{
    // The real launcher runs cp, so the copies appear only once that process has finished, which
    // the test waits for.
    SystemLauncher launcher;
    shell::SetShellServices({&launcher, nullptr, nullptr});
    const test::OnlyDataDirs dataDirs(dir.path() / "share");
    SendToList().clear();  // entries stay once read: earlier tests' must go
    const fs::path sendTo = shell::SendToPath();
    fs::create_directories(sendTo);
    fs::create_directories(dir.path() / "sent");
    // The application copies what it is given into "sent".
    std::ofstream(sendTo / "keep.desktop") << "[Desktop Entry]\nType=Application\nName=Keep a Copy\nExec=cp -t \""
                                           << (dir.path() / "sent").string() << "\" %F\n";
    // The name contains a space, and the copy below arriving whole shows that %F passes each
    // selected path as a single argument.
    dir.write("a b.txt", "A");
    dir.write("c.txt", "C");
    Show(dir.path());

    std::vector<std::string> captions;
    std::string hint = "unset";
    view.onMenu = [&](const shell::PopupMenu& menu) {
        captions = SendToCaptions(menu);
        hint = list.MenuHint(1, false);  // the list's own entries have no help text
    };
    view.SelectAllItems();
    // Answer 1 picks the only Send To entry, Keep a Copy.
    view.menuAnswer = 1;
    list.ShowShellContextMenu(5, 5);
    EXPECT_EQ(captions, std::vector<std::string>{"Keep a Copy"});
    EXPECT_EQ(hint, "");
    EXPECT_TRUE(test::WaitUntil(
        [&] { return fs::exists(dir.path() / "sent/a b.txt") && fs::exists(dir.path() / "sent/c.txt"); },
        std::chrono::seconds(5)));
    EXPECT_EQ(dir.read("sent/c.txt"), "C");

    // Hints of the shell's commands come while the menu is up, and only then.
    view.onMenu = [&](const shell::PopupMenu&) { hint = list.MenuHint(int(kFirstShellCommand), false); };
    view.menuAnswer = 0;
    list.ShowShellContextMenu(5, 5);
    EXPECT_EQ(hint, "Opens the selected items.");
    // After the menu has closed, the same id gives no hint.
    EXPECT_EQ(list.MenuHint(int(kFirstShellCommand), false), "");

    SendToList().clear();
    fs::remove_all(sendTo);
    shell::SetShellServices({});
}

TEST_F(ShellList, DeleteKeySendsTheSelectionToTheTrashOnceConfirmed)
{
    // The fake confirmation records each list of paths it is asked about and answers with
    // trashAnswer.
    test::FakeShellConfirm confirm;
    shell::SetShellServices({nullptr, nullptr, &confirm});
    dir.write("gone", "x");
    dir.write("kept", "y");
    Show(dir.path());
    view.Select(IndexOf("gone"));
    confirm.trashAnswer = false;
    // The Delete key (0x2E) is consumed even when the user declines, and the file stays.
    EXPECT_TRUE(list.KeyDown(0x2E));
    EXPECT_EQ(confirm.trashAsked, std::vector<std::vector<std::string>>{{(dir.path() / "gone").string()}});
    EXPECT_TRUE(fs::exists(dir.path() / "gone"));

    confirm.trashAnswer = true;
    EXPECT_TRUE(list.KeyDown(0x2E));
    EXPECT_EQ(confirm.trashAsked.size(), 2u);
    EXPECT_FALSE(fs::exists(dir.path() / "gone"));
    EXPECT_TRUE(fs::exists(dir.path() / "kept"));
    shell::SetShellServices({});
    // The trash names the file after its old name, numbered when that name is taken there.
    const fs::path trash = test::SessionRoot() / "data/Trash";
    bool trashed = false;
    // rfind from position 0 tests that the name starts with gone. Both the file and its .trashinfo
    // record are removed so later tests do not find them.
    for (const auto& e : fs::directory_iterator(trash / "files"))
        if (e.path().filename().string().rfind("gone", 0) == 0) {
            trashed = true;
            fs::remove(e.path());
            fs::remove(trash / "info" / (e.path().filename().string() + ".trashinfo"));
        }
    EXPECT_TRUE(trashed);
}

TEST_F(ShellList, DropEffectsOverItemsEmptySpaceAndTheListsOwnDrag)
{
    test::TempDir elsewhere;
    auto outside = elsewhere.write("in.txt", "data");
    fs::create_directory(dir.path() / "folder");
    dir.write("file", "");
    Show(dir.path());

    auto data = MakeCom<test::MemoryDataObject>();
    // The data object holds a drop list naming a file outside the shown folder.
    data->blocks[CF_HDROP] = BuildHDrop({outside.string()});

    // Another program's drag over empty space goes to the shown folder, with no highlight.
    view.itemAtPoint = -1;
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(list.ListDragEnter(data.get(), MK_LBUTTON, {5, 100}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(view.highlight, -1);
    // Over the folder item: its own target, highlighted.
    view.itemAtPoint = IndexOf("folder");
    effect = DROPEFFECT_COPY;
    // Moving the fake clock on by 500 ms lets the automatic scroll act at once.
    view.tick += 500;
    list.ListDragOver(MK_LBUTTON, {5, 100}, &effect);
    // Near the left edge the effect gains the scroll flag, and the view scrolls one step to the
    // left.
    EXPECT_EQ(effect, DROPEFFECT_COPY | DROPEFFECT_SCROLL);
    EXPECT_EQ(view.highlight, IndexOf("folder"));
    EXPECT_EQ(view.scrolls, (std::vector<std::pair<int, int>>{{-1, 0}}));  // within 26 pixels of the left
    list.ListDragOver(MK_LBUTTON, {5, 100}, &effect);
    EXPECT_EQ(view.scrolls.size(), 1u);  // not again within 100 ms
    // Dropped onto empty space: copied into the shown folder.
    view.itemAtPoint = -1;
    effect = DROPEFFECT_COPY;
    // A drop onto empty space copies the file into the shown folder, leaves the source in place
    // and removes the highlight.
    EXPECT_EQ(list.ListDrop(data.get(), 0, {150, 100}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(dir.read("in.txt"), "data");
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(view.highlight, -1);

    // The list's own items over its own empty space: nothing with the left button; a copy
    // (never a move) with the right.
    view.Select(IndexOf("file"));
    view.dragHandler = [&](IDataObject* own, IDropSource*, DWORD ok, DWORD*) {
        // The list offers copy, move and link for its own items.
        EXPECT_EQ(ok, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
        DWORD e = ok;
        list.ListDragEnter(own, MK_LBUTTON, {150, 100}, &e);
        EXPECT_EQ(e, DROPEFFECT_NONE);
        e = ok;
        list.ListDrop(own, 0, {150, 100}, &e);
        EXPECT_EQ(e, DROPEFFECT_NONE);
        e = ok;
        list.ListDragEnter(own, MK_RBUTTON, {150, 100}, &e);
        EXPECT_EQ(e, DROPEFFECT_COPY);
        e = ok;
        // A right-button copy into the same folder makes a numbered copy, file (2).
        list.ListDrop(own, 0, {150, 100}, &e);
        EXPECT_EQ(e, DROPEFFECT_COPY);
        return DRAGDROP_S_DROP;
    };
    list.StartOleDrag(0);
    EXPECT_TRUE(fs::exists(dir.path() / "file"));
    EXPECT_TRUE(fs::exists(dir.path() / "file (2)"));
    EXPECT_NE(IndexOf("file (2)"), -1);  // a completed drop refreshes the list
}

}  // namespace
