/*
 * Tests the helpers behind the shell views: the size, date and type texts of list columns, and
 * context menus built for items and the verbs run through them. It also covers splitting absolute
 * item lists, reaching the desktop folder, the drop effects a data object's items permit, Send To
 * entries read from desktop files and folders, and the arithmetic that turns wheel turns into
 * scroll steps. Tests that touch the file system first call SessionRoot and write into a temporary
 * folder. Tests that install shell services reset them before returning, because the fakes they
 * point to go out of scope.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "components/shell/ShellErrors.h"
#include "components/shell/ShellItemUtils.h"
#include "platform/core/ClipboardFormats.h"
#include "platform/core/FileDropFormats.h"
#include "platform/core/shell/IdListArray.h"
#include "platform/core/shell/PopupMenu.h"
#include "platform/core/shell/ShellItems.h"
#include "platform/core/shell/ShellObjects.h"
#include "platform/core/shell/ShellServices.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/MemoryDataObject.h"
#include "tests/support/ShellTestEnv.h"

namespace fs = std::filesystem;
using namespace ql;
using namespace ql::shellctl;

// The MIME database behind the type names keeps its tables for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libgio-2.0.so\n"; }

namespace {

TEST(ShellItemUtils, FileSizesInKilobytes)
{
    // Sizes are rounded up to whole kilobytes and grouped with the given separator, so 1025 bytes
    // is 2KB and 1048576 bytes is 1024KB, shown as 1,024KB.
    EXPECT_EQ(FormatFileSize(0, ","), "0KB");
    EXPECT_EQ(FormatFileSize(1, ","), "1KB");
    EXPECT_EQ(FormatFileSize(1024, ","), "1KB");
    EXPECT_EQ(FormatFileSize(1025, ","), "2KB");
    EXPECT_EQ(FormatFileSize(1048576, ","), "1,024KB");
    // Five gibibytes is 5 × 1048576 = 5242880 kilobytes, grouped here with dots.
    EXPECT_EQ(FormatFileSize(1048576ull * 1024 * 5, "."), "5.242.880KB");
    EXPECT_EQ(FormatFileSize(999 * 1024, ","), "999KB");
}

TEST(ShellItemUtils, ColumnTextsOfFilesFoldersAndRoots)
{
    test::SessionRoot();
    test::TempDir dir;
    dir.write("notes.txt", std::string(3000, 'x'));
    dir.write("folder/x", "");
    // The outputs start as "old" so the checks show that they are overwritten, even when a folder
    // or the root gets empty text.
    std::string size = "old", modified = "old", type;
    auto file = shell::PathToAbsoluteIdList((dir.path() / "notes.txt").string());
    GetSizeAndModifiedText(file.get(), size, modified);
    EXPECT_EQ(size, FormatFileSize(3000));
    EXPECT_FALSE(modified.empty());
    auto folder = shell::PathToAbsoluteIdList((dir.path() / "folder").string());
    GetSizeAndModifiedText(folder.get(), size, modified);
    EXPECT_EQ(size, "");
    EXPECT_FALSE(modified.empty());
    auto root = shell::PathToAbsoluteIdList("/");
    GetSizeAndModifiedText(root.get(), size, modified);
    // The file-system root gets neither a size nor a date.
    EXPECT_EQ(size + modified, "");
    EXPECT_FALSE(IsBeyondDriveRoot("/"));
    EXPECT_FALSE(IsBeyondDriveRoot(""));
    // Only a path inside a volume counts as beyond its root. The root itself, an empty path and a
    // mount point do not.
    EXPECT_TRUE(IsBeyondDriveRoot((dir.path() / "folder").string()));
    EXPECT_FALSE(IsBeyondDriveRoot("/proc"));  // a mount point

    GetTypeNameText(file.get(), shell::SFGAO_FILESYSTEM, type);
    EXPECT_FALSE(type.empty());
    std::string folderType;
    GetTypeNameText(folder.get(), shell::SFGAO_FILESYSTEM | shell::SFGAO_FOLDER, folderType);
    EXPECT_NE(folderType, type);
    IdListPtr computer;
    shell::SHGetSpecialFolderLocation(shell::CSIDL_DRIVES, &computer);
    // The folder found as CSIDL_DRIVES, which is not a file-system folder, gets a fixed type name.
    GetTypeNameText(computer.get(), shell::SFGAO_FOLDER, type);
    EXPECT_EQ(type, "System Folder");
    EXPECT_EQ(FormatModifiedTime(0).empty(), false);
}

TEST(ShellItemUtils, VerbsRunThroughTheItemsMenu)
{
    test::SessionRoot();
    test::TempDir dir;
    dir.write("doc.txt", "1");
    test::FakeLauncher launcher;
    // The fake launcher records each path it is asked to open instead of starting a program.
    shell::SetShellServices({&launcher, nullptr, nullptr});
    auto folder = test::FolderOf(dir.path().string());
    IdListPtr item;
    folder->ParseDisplayName(u"doc.txt", nullptr, &item, nullptr);
    const ItemIdList* items[] = {item.get()};
    ComPtr<shell::IContextMenu> menu;
    shell::PopupMenu popup;
    // Shell commands are numbered from kFirstShellCommand, and the menu is asked for with the
    // explore and can-rename flags.
    HRESULT hr = CreateItemContextMenu(folder.get(), items, menu, popup, kFirstShellCommand,
                                       shell::CMF_EXPLORE | shell::CMF_CANRENAME);
    ASSERT_TRUE(com::SUCCEEDED(hr));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(popup.FindById(50));
    EXPECT_TRUE(popup.FindById(68));
    // FindVerbCommand gives a command's offset from the first shell command, or -1 when the menu
    // lacks that verb.
    EXPECT_EQ(FindVerbCommand(menu.get(), "Delete"), 4);
    // Without a clipboard there is nothing to paste into and nothing runs.
    EXPECT_EQ(FindVerbCommand(menu.get(), "paste"), -1);
    EXPECT_EQ(InvokeContextMenuVerb(menu.get(), std::string("paste")), com::S_FALSE);
    // Running offset 0 hands the file to the launcher once, and the verb name also matches in a
    // different case.
    EXPECT_EQ(InvokeContextMenuVerb(menu.get(), 0u), com::S_OK);
    EXPECT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(InvokeContextMenuVerb(menu.get(), std::string("OPEN")), com::S_OK);
    EXPECT_EQ(launcher.opened.size(), 2u);

    // A folder that cannot give a menu leaves none behind.
    auto forged = *ItemIdList::FromItems({"\x09"});
    const ItemIdList* bad[] = {&forged};
    shell::PopupMenu none;
    // On failure the out pointer is reset, so the menu from the earlier call is not left behind.
    EXPECT_TRUE(com::FAILED(CreateItemContextMenu(folder.get(), bad, menu, none, 50, 0)));
    EXPECT_FALSE(menu);
    // The services go back to none before the fake launcher goes out of scope.
    shell::SetShellServices({});

    try {
        // An error code made from an errno value is raised as EShellError, and its text is that
        // errno's system message.
        RaiseSystemError(shell::HResultFromErrno(ENOENT));
        ADD_FAILURE();
    } catch (const EShellError& e) {
        EXPECT_STREQ(e.what(), "No such file or directory");
    }
}

TEST(ShellItemUtils, SplitAndObjectsOfAbsoluteLists)
{
    test::SessionRoot();
    test::TempDir dir;
    dir.write("box/in", "");
    auto box = shell::PathToAbsoluteIdList((dir.path() / "box").string());
    ComPtr<IShellFolder> folder;
    IdListPtr parent, last;
    // The split gives the parent folder's object, the parent's item list and a last part of
    // exactly one item.
    ASSERT_EQ(SplitIdList(box.get(), folder, parent, last), com::S_OK);
    EXPECT_EQ(IdListToPath(parent.get()), dir.path().string());
    EXPECT_EQ(last->ItemCount(), 1u);
    ComPtr<com::IDropTarget> target;
    EXPECT_EQ(GetUIObjectOfIdList(box.get(), com::IDropTarget::IID_, target.putVoid()), com::S_OK);
    EXPECT_TRUE(target);

    // The desktop stands for its folder on disk, which the test home lacks until made.
    EXPECT_TRUE(com::FAILED(GetDesktopDropTarget(target)));
    // With no desktop folder on disk, both parts come back empty.
    SplitDesktopDirectoryIdList(parent, last);
    EXPECT_FALSE(parent || last);
    fs::create_directories(test::HomeDir() / "Desktop");
    EXPECT_EQ(GetDesktopDropTarget(target), com::S_OK);
    ItemIdList desktop;
    // An empty item list is the desktop, and once the desktop folder exists its parent is the home
    // folder.
    ASSERT_EQ(SplitIdList(&desktop, folder, parent, last), com::S_OK);
    EXPECT_EQ(IdListToPath(parent.get()), test::HomeDir().string());
    SplitDesktopDirectoryIdList(parent, last);
    EXPECT_EQ(IdListToPath(parent.get()), test::HomeDir().string());
    // The desktop folder is removed again so that later tests find the home folder without one.
    fs::remove(test::HomeDir() / "Desktop");
}

TEST(ShellItemUtils, AllowedDropEffectsAreWhatEveryItemAllows)
{
    test::SessionRoot();
    test::TempDir dir;
    dir.write("src/a", "");
    dir.write("src/b", "");
    auto data = com::MakeCom<test::MemoryDataObject>();
    // With no item list in the data object, all three effects are allowed: copy 1, move 2 and link
    // 4 make 7.
    EXPECT_EQ(AllowedDropEffects(data.get()), 7u);

    auto folder = shell::PathToAbsoluteIdList((dir.path() / "src").string());
    auto item = [&](const char* name) {
        return *ItemIdList::FromItems({shell::ShellItem{shell::ItemKind::File, false, name}.Encode()});
    };
    data->blocks[shell::ShellIdListFormat()] = shell::BuildIdListArray(*folder, {item("a"), item("b")});
    EXPECT_EQ(AllowedDropEffects(data.get()), 7u);
    // Making the items' folder read-only takes move away, which leaves copy and link.
    fs::permissions(dir.path() / "src", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(AllowedDropEffects(data.get()), com::DROPEFFECT_COPY | com::DROPEFFECT_LINK);
    fs::permissions(dir.path() / "src", fs::perms::owner_all);
    // Items that are gone, or a block that does not parse, allow nothing.
    data->blocks[shell::ShellIdListFormat()] = shell::BuildIdListArray(*folder, {item("gone")});
    EXPECT_EQ(AllowedDropEffects(data.get()), 0u);
    data->blocks[shell::ShellIdListFormat()] = {1, 0, 0};
    EXPECT_EQ(AllowedDropEffects(data.get()), 0u);
}

TEST(ShellItemUtils, SendToEntriesAreApplicationsAndVisibleFilesSortedByCaption)
{
    test::TempDir dir;
    dir.write("Zip.desktop",
              "[Desktop Entry]\nType=Application\nName=Zip Archive\nExec=zip %F\nIcon=package-x-generic\n");
    dir.write("fax.desktop",
              "[Desktop Entry]\nType=Application\nName=Fax\nName[de]=Telefax\nExec=fax %f\nIcon=/opt/fax/fax.png\n");
    dir.write("link.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=http://a/\n");
    dir.write("gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=gone\nHidden=true\n");
    dir.write("missing.desktop", "[Desktop Entry]\nType=Application\nName=Missing\nExec=x\nTryExec=/no/such/program\n");
    dir.write(".hidden", "");
    dir.write("folder/x", "");
    dir.write("readme.txt", "");
    // The patterns go in order, desktop files first and then any other file, and the callback
    // gives every entry icon index 3.
    std::vector<SendToEntry> list;
    FillSendToList(
        dir.path().string(), {"*.desktop", "*"}, [](const std::string&) { return 3; }, list);
    // Of the paths written, these are left out: the link entry, the hidden application, the one
    // whose TryExec program is missing, the dot file and the folder. That leaves Fax, Zip and
    // readme.txt.
    ASSERT_EQ(list.size(), 3u);
    // Captions sort without regard to case: Fax, readme, Zip Archive. A case-sensitive order would
    // put readme last. A plain file's caption drops its extension, and an application's caption
    // comes from its Name key.
    EXPECT_EQ(list[0].Caption(), "Fax");
    EXPECT_EQ(list[1].Caption(), "readme");
    EXPECT_EQ(list[2].Caption(), "Zip Archive");
    EXPECT_EQ(list[2].name, "Zip.desktop");
    EXPECT_EQ(list[2].path, (dir.path() / "Zip.desktop").string());
    EXPECT_EQ(list[0].iconIndex, 3);
    // Pictures: an application's own icon before its file's; a plain file's by its kind.
    ASSERT_GE(list[2].iconNames.size(), 2u);
    EXPECT_EQ(list[2].iconNames[0], "package-x-generic");
    // One given as a file is kept as its path, for the picture to be loaded from it.
    EXPECT_EQ(list[0].iconNames[0], "/opt/fax/fax.png");
    // Both desktop files share the same icons after the application's own, so only the first name
    // differs.
    EXPECT_EQ(std::vector<std::string>(list[0].iconNames.begin() + 1, list[0].iconNames.end()),
              std::vector<std::string>(list[2].iconNames.begin() + 1, list[2].iconNames.end()));
    EXPECT_NE(std::find(list[1].iconNames.begin(), list[1].iconNames.end(), "text-plain"), list[1].iconNames.end());

    // The menu's entries carry them.
    const test::OnlyDataDirs dataDirs(dir.path() / "share");
    shell::PopupMenu menu, placeholder;
    placeholder.Append({1, "(empty)", shell::MF_GRAYED, nullptr, {}});
    menu.Append({0, "Send To", 0, std::make_unique<shell::PopupMenu>(std::move(placeholder)), {}});
    // FillSendToSubmenu reads the shared list, so the list is set just for the call and emptied
    // afterwards for the tests that follow.
    SendToList() = list;
    FillSendToSubmenu(menu);
    SendToList().clear();
    // The three entries take the place of the grayed placeholder.
    ASSERT_EQ(menu.At(0).submenu->Count(), 3u);
    EXPECT_EQ(menu.At(0).submenu->At(2).icon, list[2].iconNames);
}

TEST(ShellItemUtils, SendToFoldersAreTheProgramsOwnThenTheFileManagers)
{
    test::SessionRoot();
    test::TempDir system;
    // The user's data folder, read from XDG_DATA_HOME, is where the first two Send To folders lie.
    const std::string data = std::getenv("XDG_DATA_HOME");
    const test::OnlyDataDirs dataDirs(system.dir() + "share/:relative:" + system.dir() + "share");
    // The program's own folder comes first, then the file manager's in the user's data folder,
    // then the file manager's under each data dir. The relative entry is dropped, and share/ and
    // share count once.
    EXPECT_EQ(shell::SendToFolders(), (std::vector<std::string>{data + "/quillory/sendto", data + "/Thunar/sendto",
                                                                system.dir() + "share/Thunar/sendto"}));

    // An entry of the program's own folder hides the file manager's of the same name.
    system.write("share/Thunar/sendto/mail.desktop", "[Desktop Entry]\nType=Application\nName=Mail\nExec=mail %F\n");
    system.write("share/Thunar/sendto/burn.desktop", "[Desktop Entry]\nType=Application\nName=Burn\nExec=burn %F\n");
    fs::create_directories(data + "/quillory/sendto");
    std::ofstream(data + "/quillory/sendto/mail.desktop")
        << "[Desktop Entry]\nType=Application\nName=Our Mail\nExec=ourmail %F\n";
    // The Send To special folder is the program's own one.
    EXPECT_EQ(GetSpecialFolderPath(shell::CSIDL_SENDTO), data + "/quillory/sendto");
    SendToList().clear();
    // Entries are read from every folder, and an earlier folder wins by file name. So the
    // program's mail.desktop replaces the other one, and the result is sorted by caption.
    FillSendToListFromFolders();
    ASSERT_EQ(SendToList().size(), 2u);
    EXPECT_EQ(SendToList()[0].Caption(), "Burn");
    EXPECT_EQ(SendToList()[1].Caption(), "Our Mail");
    SendToList().clear();
    // The program's folder is removed so later tests see only the file manager's folders.
    fs::remove_all(data + "/quillory");
}

TEST(ShellItemUtils, WheelNotchesScrollLinesOrPages)
{
    // The second argument is the lines-per-notch setting; -1 means scrolling by page.
    EXPECT_FALSE(WheelScrollOf(1, 3).byPage);
    EXPECT_EQ(WheelScrollOf(1, 3).steps, 3);
    EXPECT_EQ(WheelScrollOf(0, 3).steps, 1);  // the horizontal bar: one line whatever the setting
    EXPECT_EQ(WheelScrollOf(0, 9).steps, 1);
    EXPECT_EQ(WheelScrollOf(1, 0x105).steps, 5);
    EXPECT_TRUE(WheelScrollOf(1, -1).byPage);
    EXPECT_EQ(WheelScrollOf(1, -1).steps, 1);
    EXPECT_TRUE(WheelScrollOf(0, -1).byPage);

    // A turn of two notches down with three lines each; in page mode one page per notch.
    WheelTurn turn = WheelTurnOf(1, -240, 120, false, 3);
    // The delta is divided by the notch size: -240 / 120 gives 2 notches, downward because the
    // delta is negative, and 2 times 3 lines is 6 steps.
    EXPECT_TRUE(turn.down);
    EXPECT_FALSE(turn.byPage);
    EXPECT_EQ(turn.steps, 6);
    turn = WheelTurnOf(1, 240, 120, true, 3);
    EXPECT_FALSE(turn.down);
    EXPECT_TRUE(turn.byPage);
    EXPECT_EQ(turn.steps, 2);
    EXPECT_EQ(WheelTurnOf(0, -360, 120, false, 3).steps, 3);  // sideways: one line a notch
    EXPECT_EQ(WheelTurnOf(1, 60, 120, false, 3).steps, 0);    // less than a notch
    // A notch size of 0 yields no steps.
    EXPECT_EQ(WheelTurnOf(1, 120, 0, false, 3).steps, 0);
}

TEST(ShellItemUtils, SendToMenuCharactersAndHints)
{
    std::vector<SendToEntry> list{
        {"Fax", -1, "", "", {}}, {"mail", -1, "", "", {}}, {"fold", -1, "", "", {}}, {"Zip", -1, "", "", {}}};
    // Two entries begin with f: the next one after the highlighted is selected, not run.
    auto r = SendToMenuChar(list, 0, U'f');
    // Matching ignores case. With several matches, the next one after the highlighted position is
    // selected and the search wraps, so from fold at 2 it goes back to Fax at 0.
    EXPECT_EQ(r.action, MNC_SELECT);
    EXPECT_EQ(r.position, 2);
    r = SendToMenuChar(list, 2, U'F');
    EXPECT_EQ(r.position, 0);
    // A single match runs at once, even when nothing is highlighted (-1).
    r = SendToMenuChar(list, -1, U'z');
    EXPECT_EQ(r.action, MNC_EXECUTE);
    EXPECT_EQ(r.position, 3);
    // No match, or an empty list, closes the menu.
    EXPECT_EQ(SendToMenuChar(list, 0, U'q').action, MNC_CLOSE);
    EXPECT_EQ(SendToMenuChar({}, 0, U'a').action, MNC_CLOSE);

    test::SessionRoot();
    test::TempDir dir;
    dir.write("f", "");
    auto folder = test::FolderOf(dir.path().string());
    IdListPtr item;
    folder->ParseDisplayName(u"f", nullptr, &item, nullptr);
    const ItemIdList* items[] = {item.get()};
    ComPtr<shell::IContextMenu> menu;
    folder->GetUIObjectOf(items, shell::IContextMenu::IID_, menu.putVoid());
    // A hint is given only for a command of the menu. With the flag set, for another id, or
    // without a menu, the hint is empty.
    EXPECT_EQ(MenuSelectHint(menu.get(), 54, false), "Moves the selected items to the trash.");
    EXPECT_EQ(MenuSelectHint(menu.get(), 54, true), "");
    EXPECT_EQ(MenuSelectHint(menu.get(), 3, false), "");
    EXPECT_EQ(MenuSelectHint(menu.get(), 60, false), "");
    EXPECT_EQ(MenuSelectHint(nullptr, 54, false), "");
}

// A chosen entry that cannot do its work says which one and why.
TEST(ShellItemUtils, SendToNamesTheEntryAndWhatWentWrong)
{
    test::SessionRoot();
    test::TempDir dir;
    dir.write("file.txt", "x");
    auto data = com::MakeCom<test::MemoryDataObject>();
    // The data object carries the file as a drop list, which SendToItem hands to the entry.
    data->blocks[ql::CF_HDROP] = ql::BuildHDrop({(dir.path() / "file.txt").string()});
    auto failure = [&](const SendToEntry& entry) {
        try {
            SendToItem(entry, data.get());
        } catch (const EShellError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // A desktop file that does not exist fails with the system message, prefixed by the entry's
    // quoted caption.
    EXPECT_EQ(failure(SendToEntry{"Mail.desktop", -1, "/nowhere/Mail.desktop", "Mail", {}}),
              "\"Mail\": No such file or directory");

    dir.write("gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=/no/such/program %F\n");
    // The real launcher is used here, since the failure comes from starting a program that does
    // not exist.
    SystemLauncher launcher;
    shell::SetShellServices({&launcher, nullptr, nullptr});
    EXPECT_EQ(failure(SendToEntry{"gone.desktop", -1, (dir.path() / "gone.desktop").string(), "Gone", {}}),
              "\"Gone\": its program could not be started");
    shell::SetShellServices({});
}

}  // namespace
