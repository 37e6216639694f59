/*
 * Exercises the shell's file objects through their public entry points: folder drop targets from
 * MakeFolderDropTarget, the context menus and data objects a folder hands out through
 * GetUIObjectOf, the TransferInto, CopyTree and MoveTree helpers, and the item-id-list array
 * block. Before each test the ShellObjects fixture installs a fake launcher, clipboard and
 * confirmation service with SetShellServices, and it clears them afterwards. Every menu command
 * and drop therefore runs against those fakes, and the tests check the calls they recorded. Files
 * live under a fresh temporary directory; Write creates them and Read checks their contents.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/ClipboardFormats.h"
#include "platform/core/FileDropFormats.h"
#include "platform/core/shell/FileOperations.h"
#include "platform/core/shell/IdListArray.h"
#include "platform/core/shell/ShellItems.h"
#include "platform/core/shell/ShellObjects.h"
#include "platform/core/shell/ShellServices.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/MemoryDataObject.h"
#include "tests/support/ShellTestEnv.h"

namespace fs = std::filesystem;
using namespace ql;
using namespace ql::shell;
using namespace ql::com;

namespace {

// Returns the whole file, read in binary mode. A missing file gives an empty string because the
// stream yields nothing, so a content check also fails when the file is absent.
std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& p, const std::string& bytes)
{
    // Creates the parent folders first, so a single call can write a nested path such as
    // src/tree/inner/f.
    fs::create_directories(p.parent_path());
    // The temporary stream is flushed and closed at the end of the statement, so the bytes are on
    // disk before any later Read.
    std::ofstream(p, std::ios::binary) << bytes;
}

// Keeps the last paths and cut flag in memory. GetFiles succeeds only while paths is non-empty,
// and that is how an emptied clipboard shows up to the menus, for example as a grayed Paste.
class FakeClipboard : public ShellClipboard {
public:
    std::vector<std::string> paths;
    bool cut = false;
    bool PutFiles(const std::vector<std::string>& p, bool c) override
    {
        paths = p;
        cut = c;
        return true;
    }
    bool GetFiles(std::vector<std::string>& p, bool& c) override
    {
        p = paths;
        c = cut;
        return !paths.empty();
    }
    // Empties paths but leaves cut as it was; GetFiles then reports failure whatever cut holds.
    void Clear() override { paths.clear(); }
};

class ShellObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::SessionRoot();
        // The services are given in the order launcher, clipboard, confirmation; the right-button
        // test adds a drop menu as a fourth.
        SetShellServices({&launcher, &clipboard, &confirm});
    }
    // Clears the services so that no later test reaches fakes owned by a fixture that has already
    // been destroyed.
    void TearDown() override { SetShellServices({}); }

    // Builds a memory data object that offers only CF_HDROP, listing the given paths.
    ComPtr<test::MemoryDataObject> FilesData(const std::vector<std::string>& paths)
    {
        auto data = MakeCom<test::MemoryDataObject>();
        data->blocks[CF_HDROP] = BuildHDrop(paths);
        return data;
    }

    // Drops the files onto the folder with the keys and allowed effects given; the effect made.
    DWORD DropOnto(const std::string& folder, const std::vector<std::string>& paths, DWORD keys,
                   DWORD allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK)
    {
        // DragEnter runs first, so the target has seen the data before the drop, the way a real
        // drag proceeds.
        auto target = MakeFolderDropTarget(folder);
        auto data = FilesData(paths);
        DWORD effect = allowed;
        target->DragEnter(data.get(), keys, {}, &effect);
        // Reset because DragEnter overwrote effect with its own choice; Drop must start again from
        // what the source allows.
        effect = allowed;
        EXPECT_TRUE(SUCCEEDED(target->Drop(data.get(), keys, {}, &effect)));
        return effect;
    }

    // Parses the name relative to the parent folder and asks that folder for the menu of the
    // single item. On failure the expectation is recorded but the empty pointer is still returned,
    // and callers check it.
    ComPtr<IContextMenu> MenuOf(const std::string& parent, const std::string& name)
    {
        auto folder = test::FolderOf(parent);
        IdListPtr item;
        folder->ParseDisplayName(Utf8(name), nullptr, &item, nullptr);
        const ItemIdList* items[] = {item.get()};
        ComPtr<IContextMenu> menu;
        EXPECT_EQ(folder->GetUIObjectOf(items, IContextMenu::IID_, menu.putVoid()), S_OK);
        return menu;
    }
    // Copies each byte into one UTF-16 unit. This matches UTF-16 only for ASCII names, which are
    // the only names passed here.
    static std::u16string Utf8(const std::string& s) { return std::u16string(s.begin(), s.end()); }

    // Runs a command by its verb string rather than by its menu id.
    HRESULT Invoke(IContextMenu* menu, const std::string& verb)
    {
        CMINVOKECOMMANDINFO info;
        info.verb = verb;
        return menu->InvokeCommand(info);
    }

    // Each test gets its own temporary directory, which holds every src and dst tree.
    test::TempDir dir;
    test::FakeLauncher launcher;
    FakeClipboard clipboard;
    test::FakeShellConfirm confirm;
};

TEST_F(ShellObjects, DropsCopyMoveAndLinkWithoutOverwriting)
{
    auto src = dir.path() / "src", dst = dir.path() / "dst";
    Write(src / "a.txt", "new");
    Write(src / "tree/inner/f", "deep");
    Write(dst / "a.txt", "old");
    // A relative link whose text is "f"; the copy has to keep that text rather than resolve it.
    fs::create_symlink("f", src / "tree/inner/rel-link");

    // Ctrl copies; a taken name gets a free one and the old file stays as it was.
    EXPECT_EQ(DropOnto(dst, {(src / "a.txt").string(), (src / "tree").string()}, MK_CONTROL), DROPEFFECT_COPY);
    EXPECT_EQ(Read(dst / "a.txt"), "old");
    // The name a.txt is taken, so " (2)" goes in before the extension.
    EXPECT_EQ(Read(dst / "a (2).txt"), "new");
    EXPECT_EQ(Read(dst / "tree/inner/f"), "deep");
    EXPECT_EQ(fs::read_symlink(dst / "tree/inner/rel-link"), "f");
    EXPECT_TRUE(fs::exists(src / "a.txt"));

    // No key within one file system moves; Alt links.
    EXPECT_EQ(DropOnto(dst, {(src / "a.txt").string()}, 0), DROPEFFECT_MOVE);
    EXPECT_FALSE(fs::exists(src / "a.txt"));
    // Both a.txt and a (2).txt now exist, so the moved file becomes a (3).txt.
    EXPECT_EQ(Read(dst / "a (3).txt"), "new");
    EXPECT_EQ(DropOnto(dst, {(src / "tree").string()}, MK_ALT), DROPEFFECT_LINK);
    // tree already exists in dst from the copy above, so the link is named tree (2).
    EXPECT_TRUE(fs::is_symlink(dst / "tree (2)"));

    // What the source allows wins over the keys.
    Write(src / "b", "b");
    // Shift alone would pick a move, but the source allows only copy, so b stays where it was.
    EXPECT_EQ(DropOnto(dst, {(src / "b").string()}, MK_SHIFT, DROPEFFECT_COPY), DROPEFFECT_COPY);
    EXPECT_TRUE(fs::exists(src / "b"));
}

// A drop with the right button asks the drop menu at the drop point: the effects allowed, the
// keys' choice the default, then Cancel; the choice is what happens.
TEST_F(ShellObjects, ARightButtonDropDoesWhatItsMenuChooses)
{
    // Records every item's text, the item flagged MF_DEFAULT and the point, then returns answer as
    // the chosen command. The test sets answer to DROPEFFECT values, so the command ids it gets
    // back equal the effects they stand for.
    struct FakeDropMenu : ShellDropMenu {
        std::vector<std::string> shown;
        std::string suggested;
        POINTL at{};
        int answer = 0;
        int Track(const PopupMenu& menu, POINTL point) override
        {
            // Cleared on every call so that shown holds only the latest menu; suggested is not
            // cleared.
            shown.clear();
            for (std::size_t i = 0; i < menu.Count(); ++i) {
                shown.push_back(menu.At(i).text);
                if (menu.At(i).flags & MF_DEFAULT)
                    suggested = menu.At(i).text;
            }
            at = point;
            return answer;
        }
    } menu;
    // Re-installs the services with the fake drop menu added as the fourth.
    SetShellServices({&launcher, &clipboard, &confirm, &menu});
    auto src = dir.path() / "src", dst = dir.path() / "dst";
    Write(src / "a.txt", "a");
    fs::create_directories(dst);
    // Calls Drop without DragEnter, so the target must read the data and choose the effect at the
    // drop itself.
    auto drop = [&](DWORD keys, DWORD allowed, POINTL at) {
        auto target = MakeFolderDropTarget(dst.string());
        auto data = FilesData({(src / "a.txt").string()});
        DWORD effect = allowed;
        EXPECT_EQ(target->Drop(data.get(), keys, at, &effect), S_OK);
        return effect;
    };
    menu.answer = static_cast<int>(DROPEFFECT_COPY);
    EXPECT_EQ(drop(MK_RBUTTON, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, {300, 200}), DROPEFFECT_COPY);
    using V = std::vector<std::string>;
    // The empty string is the separator. Link is listed because the source allows it, and the
    // order stays move, copy, link whatever the keys choose.
    EXPECT_EQ(menu.shown, (V{"&Move Here", "&Copy Here", "Create &Link Here", "", "Cancel"}));
    EXPECT_EQ(menu.suggested, "&Move Here");  // no key, one file system
    EXPECT_EQ(menu.at, (POINTL{300, 200}));
    EXPECT_EQ(Read(dst / "a.txt"), "a");
    EXPECT_TRUE(fs::exists(src / "a.txt"));

    menu.answer = static_cast<int>(DROPEFFECT_MOVE);
    EXPECT_EQ(drop(MK_RBUTTON, DROPEFFECT_COPY | DROPEFFECT_MOVE, {}), DROPEFFECT_MOVE);
    // With link not allowed, its item is left out and the separator follows Copy directly.
    EXPECT_EQ(menu.shown, (V{"&Move Here", "&Copy Here", "", "Cancel"}));
    EXPECT_FALSE(fs::exists(src / "a.txt"));
    // a.txt exists in dst from the copy, so the moved file becomes a (2).txt.
    EXPECT_EQ(Read(dst / "a (2).txt"), "a");

    // Cancel (or a menu closed with nothing chosen) drops nothing; the left button asks nothing.
    Write(src / "a.txt", "a");
    menu.answer = 0;
    // An answer of 0 is a closed menu; the effect is none and nothing is written.
    EXPECT_EQ(drop(MK_RBUTTON, DROPEFFECT_COPY | DROPEFFECT_MOVE, {}), DROPEFFECT_NONE);
    EXPECT_FALSE(fs::exists(dst / "a (3).txt"));
    menu.shown.clear();
    // Without MK_RBUTTON no menu is shown, and Ctrl copies; the new file is a (3).txt since a.txt
    // and a (2).txt are taken.
    EXPECT_EQ(drop(MK_CONTROL, DROPEFFECT_COPY | DROPEFFECT_MOVE, {}), DROPEFFECT_COPY);
    EXPECT_TRUE(menu.shown.empty());
    EXPECT_EQ(Read(dst / "a (3).txt"), "a");
}

// Like a drag from another program: the files are offered at once but handed over at the drop.
class LateData : public test::MemoryDataObject {
public:
    bool dropped = false;
    HRESULT GetData(const FORMATETC* f, STGMEDIUM* m) override
    {
        return dropped ? MemoryDataObject::GetData(f, m) : E_UNEXPECTED;
    }
};

TEST_F(ShellObjects, DragsWhoseDataComesAtTheDrop)
{
    auto src = dir.path() / "src", dst = dir.path() / "dst";
    Write(src / "f", "1");
    fs::create_directories(dst);
    auto data = MakeCom<LateData>();
    data->blocks[CF_HDROP] = BuildHDrop({(src / "f").string()});
    auto target = MakeFolderDropTarget(dst.string());
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // The paths cannot be read yet, so with no key the target offers copy, and Shift still picks
    // move. At the drop the paths can be read, both sit on one file system, and the keyless drop
    // becomes a move.
    ASSERT_EQ(target->DragEnter(data.get(), 0, {}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->DragOver(MK_SHIFT, {}, &effect);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    data->dropped = true;
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(target->Drop(data.get(), 0, {}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);  // known now: one file system
    EXPECT_EQ(Read(dst / "f"), "1");
    EXPECT_FALSE(fs::exists(src / "f"));

    // Text alone is no drop of files.
    auto text = MakeCom<test::MemoryDataObject>();
    text->SetText(CF_TEXT, "hello");
    effect = DROPEFFECT_COPY;
    target->DragEnter(text.get(), 0, {}, &effect);
    // Only CF_TEXT is offered, with no file list, so the target refuses it.
    EXPECT_EQ(effect, DROPEFFECT_NONE);
}

TEST_F(ShellObjects, AFolderNeverGoesIntoItself)
{
    auto top = dir.path() / "top";
    Write(top / "child/f", "1");
    // Dropping top onto itself and onto its own child are both refused, at DragEnter and at Drop
    // alike. Drop still returns S_OK, reporting none as the effect.
    for (auto into : {top, top / "child"}) {
        auto target = MakeFolderDropTarget(into.string());
        auto data = FilesData({top.string()});
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        target->DragEnter(data.get(), MK_CONTROL, {}, &effect);
        EXPECT_EQ(effect, DROPEFFECT_NONE);
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        EXPECT_EQ(target->Drop(data.get(), 0, {}, &effect), S_OK);
        EXPECT_EQ(effect, DROPEFFECT_NONE);
    }
    // TransferInto reports errno-style codes; EINVAL here, and child is left untouched.
    auto result = TransferInto({top.string()}, (top / "child").string(), TransferKind::Copy);
    EXPECT_EQ(result.error, EINVAL);
    // The first entry of child is still f, so nothing was copied into it.
    EXPECT_EQ(fs::directory_iterator(top / "child")->path().filename(), "f");
    // A link to the folder moves as a link, even below the folder it points to.
    fs::create_symlink(top, dir.path() / "toplink");
    // The link is moved as itself, not followed, so placing it below top does not nest top inside
    // itself.
    result = TransferInto({(dir.path() / "toplink").string()}, (top / "child").string(), TransferKind::Move);
    EXPECT_EQ(result.error, 0);
    EXPECT_TRUE(fs::is_symlink(top / "child/toplink"));
    // A move onto the folder it is in changes nothing.
    result = TransferInto({(top / "child").string()}, top.string(), TransferKind::Move);
    EXPECT_EQ(result.error, 0);
    EXPECT_TRUE(result.created.empty());
    EXPECT_TRUE(fs::exists(top / "child/f"));
}

TEST_F(ShellObjects, FailedCopyLeavesNothingBehind)
{
    auto src = dir.path() / "src";
    Write(src / "ok", "1");
    Write(src / "sub/f", "2");
    // CopyTree refuses the pipe with ENOTSUP. The copy made of ok and sub/f before that point is
    // removed, so copy does not exist afterwards.
    ASSERT_EQ(::mkfifo((src / "sub/pipe").c_str(), 0600), 0);  // pipes are not copied
    EXPECT_EQ(CopyTree(src.string(), (dir.path() / "copy").string()), ENOTSUP);
    EXPECT_FALSE(fs::exists(dir.path() / "copy"));
    // Copying the file ok onto the existing path sub fails with EEXIST and leaves sub/f as it was.
    EXPECT_EQ(CopyTree((src / "ok").string(), (src / "sub").string()), EEXIST);
    EXPECT_EQ(Read(src / "sub/f"), "2");
}

TEST_F(ShellObjects, MoveAcrossFileSystemsCopiesFirst)
{
    struct stat a {
    }, b{};
    // The test needs /dev/shm to be on a different device (st_dev) from the temporary directory
    // and to be writable, so that MoveTree has to copy across file systems rather than rename.
    if (::stat("/dev/shm", &b) != 0 || ::stat(dir.path().c_str(), &a) != 0 || a.st_dev == b.st_dev ||
        ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system";
    // mkdtemp replaces the XXXXXX with a unique suffix and creates the folder.
    char templ[] = "/dev/shm/quillory-move-XXXXXX";
    ASSERT_TRUE(::mkdtemp(templ));
    std::string other = templ;
    Write(dir.path() / "tree/f", "data");
    EXPECT_EQ(MoveTree((dir.path() / "tree").string(), other + "/tree"), 0);
    EXPECT_EQ(Read(fs::path(other) / "tree/f"), "data");
    EXPECT_FALSE(fs::exists(dir.path() / "tree"));
    // A copy that fails keeps the source where it was.
    Write(fs::path(other) / "bad/f", "keep");
    ASSERT_EQ(::mkfifo((other + "/bad/pipe").c_str(), 0600), 0);
    // The pipe makes the copy fail. The source under /dev/shm stays whole, and no partial bad is
    // left at the destination.
    EXPECT_EQ(MoveTree(other + "/bad", (dir.path() / "bad").string()), ENOTSUP);
    EXPECT_EQ(Read(fs::path(other) / "bad/f"), "keep");
    EXPECT_FALSE(fs::exists(dir.path() / "bad"));
    // Removes the folder made on the second file system, which the temporary directory does not
    // cover.
    fs::remove_all(other);
}

TEST_F(ShellObjects, ContextMenuCommandsFromFifty)
{
    Write(dir.path() / "f.txt", "1");
    auto menu = MenuOf(dir.path().string(), "f.txt");
    ASSERT_TRUE(menu);
    PopupMenu popup;
    // Ids start at idCmdFirst 50, and the return is the count of offsets used.
    HRESULT hr = menu->QueryContextMenu(popup, 0, 50, 0x7FFF, CMF_EXPLORE | CMF_CANRENAME);
    EXPECT_EQ(hr, 20);  // offsets up to the Send To placeholder's 19 are taken
    ASSERT_TRUE(popup.FindById(50));
    EXPECT_EQ(popup.FindById(50)->text, "&Open");
    EXPECT_TRUE(popup.FindById(50)->flags & MF_DEFAULT);
    // Send To follows Open, holding only its grayed placeholder for the controls to fill.
    ASSERT_GE(popup.Count(), 2u);
    ASSERT_TRUE(popup.At(1).submenu);
    EXPECT_EQ(popup.At(1).text, "Se&nd To");
    ASSERT_EQ(popup.At(1).submenu->Count(), 1u);
    // The placeholder has offset 19, giving id 50 + 19 = 69.
    EXPECT_EQ(popup.At(1).submenu->At(0).id, 69);
    EXPECT_TRUE(popup.At(1).submenu->At(0).flags & MF_GRAYED);
    ASSERT_TRUE(popup.FindById(68));
    // Rename is offset 18 (id 68) and appears only with CMF_CANRENAME, as the plain menu below
    // shows.
    EXPECT_EQ(popup.FindById(68)->text, "Rena&me");
    EXPECT_FALSE(popup.FindById(53));  // paste goes into folders only
    std::string verb;
    // GetCommandString takes an offset, not an id: offset 4 is delete (id 54). Offset 7 names no
    // command and gives E_INVALIDARG.
    EXPECT_EQ(menu->GetCommandString(4, GCS_VERBA, &verb), S_OK);
    EXPECT_EQ(verb, "delete");
    EXPECT_EQ(menu->GetCommandString(7, GCS_VERBA, &verb), E_INVALIDARG);

    PopupMenu plain;
    menu->QueryContextMenu(plain, 0, 50, 0x7FFF, CMF_EXPLORE);
    EXPECT_FALSE(plain.FindById(68));
    PopupMenu defaults;
    // CMF_DEFAULTONLY adds just the default Open, so one offset is used.
    EXPECT_EQ(menu->QueryContextMenu(defaults, 0, 50, 0x7FFF, CMF_DEFAULTONLY), 1);
    EXPECT_EQ(defaults.Count(), 1u);

    // Open goes to the desktop's handler; an unknown verb or paste on a file runs nothing.
    EXPECT_EQ(Invoke(menu.get(), "OPEN"), S_OK);
    EXPECT_EQ(launcher.opened, std::vector<std::string>{(dir.path() / "f.txt").string()});
    EXPECT_EQ(Invoke(menu.get(), "paste"), E_INVALIDARG);
    EXPECT_EQ(Invoke(menu.get(), "explode"), E_INVALIDARG);

    // Home can be opened and copied, never cut, deleted or renamed.
    auto homeItem = *ItemIdList::FromItems({ShellItem{ItemKind::Home, true, {}}.Encode()});
    const ItemIdList* homeItems[] = {&homeItem};
    ComPtr<IContextMenu> homeMenu;
    ASSERT_EQ(test::Desktop()->GetUIObjectOf(homeItems, IContextMenu::IID_, homeMenu.putVoid()), S_OK);
    PopupMenu homePopup;
    homeMenu->QueryContextMenu(homePopup, 0, 50, 0x7FFF, CMF_CANRENAME);
    EXPECT_TRUE(homePopup.FindById(50) && homePopup.FindById(52) && homePopup.FindById(53));
    EXPECT_FALSE(homePopup.FindById(51) || homePopup.FindById(54) || homePopup.FindById(68));
    EXPECT_EQ(Invoke(homeMenu.get(), "delete"), E_INVALIDARG);
    // Home's delete is refused before anything runs, so the home folder is still there.
    EXPECT_TRUE(fs::exists(test::HomeDir()));

    // The menu of Computer cannot be had: it is no file.
    IdListPtr computer;
    // Computer's absolute list is no file, so the desktop refuses to make a menu for it.
    SHGetSpecialFolderLocation(CSIDL_DRIVES, &computer);
    const ItemIdList* items[] = {computer.get()};
    ComPtr<IContextMenu> none;
    EXPECT_EQ(test::Desktop()->GetUIObjectOf(items, IContextMenu::IID_, none.putVoid()), E_INVALIDARG);
}

TEST_F(ShellObjects, CutCopyAndPasteThroughTheClipboard)
{
    Write(dir.path() / "src/a", "A");
    Write(dir.path() / "src/b", "B");
    fs::create_directories(dir.path() / "dst");
    EXPECT_EQ(Invoke(MenuOf((dir.path() / "src").string(), "a").get(), "copy"), S_OK);
    // A copy stores the path with cut false.
    EXPECT_FALSE(clipboard.cut);
    auto dstMenu = MenuOf(dir.path().string(), "dst");
    PopupMenu popup;
    // With the clipboard holding files, Paste on a folder is enabled.
    dstMenu->QueryContextMenu(popup, 0, 50, 0x7FFF, 0);
    ASSERT_TRUE(popup.FindById(53));
    EXPECT_FALSE(popup.FindById(53)->flags & MF_GRAYED);
    EXPECT_EQ(Invoke(dstMenu.get(), "paste"), S_OK);
    EXPECT_EQ(Read(dir.path() / "dst/a"), "A");
    EXPECT_TRUE(fs::exists(dir.path() / "src/a"));
    EXPECT_FALSE(clipboard.paths.empty());  // a copy can be pasted again

    EXPECT_EQ(Invoke(MenuOf((dir.path() / "src").string(), "b").get(), "cut"), S_OK);
    EXPECT_TRUE(clipboard.cut);
    EXPECT_EQ(Invoke(dstMenu.get(), "paste"), S_OK);
    EXPECT_EQ(Read(dir.path() / "dst/b"), "B");
    EXPECT_FALSE(fs::exists(dir.path() / "src/b"));
    // A pasted cut empties the clipboard, so the same files cannot be moved twice.
    EXPECT_TRUE(clipboard.paths.empty());

    PopupMenu empty;
    dstMenu->QueryContextMenu(empty, 0, 50, 0x7FFF, 0);
    // With the clipboard empty, Paste is shown grayed rather than left out.
    EXPECT_TRUE(empty.FindById(53)->flags & MF_GRAYED);

    std::vector<std::string> paths;
    bool cut = false;
    // The round trip keeps spaces and non-ASCII characters, and keeps the cut flag.
    EXPECT_TRUE(ParseCopiedFilesText(BuildCopiedFilesText({"/a b/ü", "/c"}, true), paths, cut));
    EXPECT_EQ(paths, (std::vector<std::string>{"/a b/ü", "/c"}));
    EXPECT_TRUE(cut);
    // The text is the word copy or cut, a newline, then one file URI per path with
    // percent-encoding; there is no trailing newline.
    EXPECT_EQ(BuildCopiedFilesText({"/a b"}, false), "copy\nfile:///a%20b");
    // The URI list ends each line with CRLF and percent-encodes '#'.
    EXPECT_EQ(BuildUriListText({"/x#1"}), "file:///x%231\r\n");
    // Only copy and cut are accepted as the first line.
    EXPECT_FALSE(ParseCopiedFilesText("move\nfile:///a", paths, cut));
}

TEST_F(ShellObjects, DeleteGoesToTheTrashOnlyWhenConfirmedAndOnlyAConfirmedDeleteIsPermanent)
{
    // The trash lives under the session root as data/Trash, with files/ and info/ below it.
    auto trash = test::SessionRoot() / "data/Trash";
    auto home = test::HomeDir() / "deltest";
    Write(home / "doomed.txt", "bye");
    auto doomed = MenuOf(home.string(), "doomed.txt");

    // Declined, or with nobody to ask: the file stays where it is.
    confirm.trashAnswer = false;
    EXPECT_EQ(Invoke(doomed.get(), "delete"), E_ABORT);
    ASSERT_EQ(confirm.trashAsked.size(), 1u);
    EXPECT_EQ(confirm.trashAsked[0], std::vector<std::string>{(home / "doomed.txt").string()});
    // With no confirmation service, delete aborts without asking anyone; trashAsked stays at one,
    // as the later count of two shows.
    SetShellServices({&launcher, &clipboard, nullptr});
    EXPECT_EQ(Invoke(doomed.get(), "delete"), E_ABORT);
    SetShellServices({&launcher, &clipboard, &confirm});
    EXPECT_EQ(Read(home / "doomed.txt"), "bye");
    EXPECT_FALSE(fs::exists(trash / "files/doomed.txt"));

    confirm.trashAnswer = true;
    EXPECT_EQ(Invoke(doomed.get(), "delete"), S_OK);
    EXPECT_EQ(confirm.trashAsked.size(), 2u);
    EXPECT_FALSE(fs::exists(home / "doomed.txt"));
    EXPECT_EQ(Read(trash / "files/doomed.txt"), "bye");
    EXPECT_TRUE(fs::exists(trash / "info/doomed.txt.trashinfo"));
    // When the trash works, no permanent delete is ever asked about.
    EXPECT_TRUE(confirm.permanentAsked.empty());

    // With the trash unusable, the user is asked again: no keeps the file, yes removes it.
    fs::rename(trash, test::SessionRoot() / "data/Trash.saved");
    // A regular file in place of the Trash folder makes moving to the trash fail.
    Write(trash, "not a folder");
    Write(home / "kept.txt", "1");
    auto menu = MenuOf(home.string(), "kept.txt");
    // The trash question is answered yes, the trash fails, then the permanent question is answered
    // no, so the file stays.
    EXPECT_EQ(Invoke(menu.get(), "delete"), E_ABORT);
    ASSERT_EQ(confirm.permanentAsked.size(), 1u);
    EXPECT_EQ(confirm.permanentAsked[0], std::vector<std::string>{(home / "kept.txt").string()});
    EXPECT_TRUE(fs::exists(home / "kept.txt"));
    confirm.permanentAnswer = true;
    EXPECT_EQ(Invoke(menu.get(), "delete"), S_OK);
    EXPECT_FALSE(fs::exists(home / "kept.txt"));
    // Two earlier asks plus one for each of the two deletes here, since every attempt asks about
    // the trash first.
    EXPECT_EQ(confirm.trashAsked.size(), 4u);
    // Puts the real trash folder back and removes the test's home folder so later tests see
    // neither change.
    fs::remove(trash);
    fs::rename(test::SessionRoot() / "data/Trash.saved", trash);
    fs::remove_all(home);
}

TEST_F(ShellObjects, DataObjectNamesTheItems)
{
    Write(dir.path() / "x/one", "1");
    Write(dir.path() / "x/two", "2");
    auto folder = test::FolderOf((dir.path() / "x").string());
    IdListPtr one, two;
    folder->ParseDisplayName(u"one", nullptr, &one, nullptr);
    folder->ParseDisplayName(u"two", nullptr, &two, nullptr);
    const ItemIdList* items[] = {one.get(), two.get()};
    ComPtr<IDataObject> data;
    // The data object names both items of folder x.
    ASSERT_EQ(folder->GetUIObjectOf(items, IDataObject::IID_, data.putVoid()), S_OK);
    std::vector<std::string> expected{(dir.path() / "x/one").string(), (dir.path() / "x/two").string()};
    // The paths come back in the order the items were given.
    EXPECT_EQ(PathsOfDataObject(data.get()), expected);
    std::vector<std::uint8_t> block;
    ASSERT_TRUE(FetchHGlobal(data.get(), static_cast<CLIPFORMAT>(ShellIdListFormat()), block));
    auto array = ParseIdListArray(block);
    ASSERT_TRUE(array);
    // The block pairs the folder's absolute list with each item's relative list, unchanged.
    EXPECT_EQ(array->folder, *PathToAbsoluteIdList((dir.path() / "x").string()));
    EXPECT_EQ(array->items, (std::vector<ItemIdList>{*one, *two}));

    // The item-id-list array alone is enough to drop.
    auto only = MakeCom<test::MemoryDataObject>();
    // A data object offering only the id-list format still yields the same paths.
    only->blocks[ShellIdListFormat()] = block;
    EXPECT_EQ(PathsOfDataObject(only.get()), expected);
    // A drop target only for a single folder.
    ComPtr<IDropTarget> target;
    // Two items are no single folder, so no drop target is made.
    EXPECT_EQ(folder->GetUIObjectOf(items, IDropTarget::IID_, target.putVoid()), E_INVALIDARG);
}

TEST(IdListArray, LayoutAndMalformedBlocks)
{
    // 16 bytes of item data make a 20-byte list. Header: a 4-byte count (1) and two 4-byte
    // offsets, so the folder starts at 12. The empty folder list takes 2 bytes, so the item starts
    // at 14, and 14 + 20 gives 34 bytes.
    auto item = *ItemIdList::FromItems({std::string(16, 'a')});  // a list of 20 bytes
    auto block = BuildIdListArray(ItemIdList(), {item});
    ASSERT_EQ(block.size(), 34u);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[4], 12);
    EXPECT_EQ(block[8], 14);
    EXPECT_EQ(ParseIdListArray(block)->items[0], item);
    auto shortBlock = block;
    // Cut short inside the item, so it is rejected.
    shortBlock.resize(20);
    EXPECT_FALSE(ParseIdListArray(shortBlock));
    auto wild = block;
    // An offset far past the 34-byte block is rejected.
    wild[8] = 200;
    EXPECT_FALSE(ParseIdListArray(wild));
    auto huge = block;
    // Sets the count's high byte, little-endian, so the count no longer fits the block.
    huge[3] = 0x40;  // a count of items far past the block
    EXPECT_FALSE(ParseIdListArray(huge));
}

}  // namespace
