/*
 * Tests the shell namespace layer that presents the Linux file tree through IShellFolder-style
 * objects and item id lists. The tests cover converting absolute paths to lists and back, the
 * desktop's virtual contents, special folder lookups, enumeration filters, parsing, binding and
 * display names, attributes taken from real permissions, the comparison order, renaming, user-dirs
 * and mountinfo parsing, and item id decoding. Most tests build real files in a fresh HomeTree
 * below the test home, then reach them through test::FolderOf or test::Desktop. The helpers Names,
 * Parse and Attributes wrap single folder calls and turn failures into expectations or marker
 * values, so one bad call does not stop the rest of a test.
 */
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/TextEncoding.h"
#include "platform/core/shell/ShellFileInfo.h"
#include "platform/core/shell/ShellFolder.h"
#include "platform/core/shell/ShellItems.h"
#include "tests/support/ShellTestEnv.h"

namespace fs = std::filesystem;
using namespace ql;
using namespace ql::shell;
using ql::com::ComPtr;
using ql::com::FAILED;

namespace {

// A tree below HOME, made fresh for each test and removed afterwards.
class HomeTree {
public:
    HomeTree()
    {
        // The counter gives each tree a distinct folder (tree1, tree2, ...) within one test run,
        // so a tree left behind by an earlier test never collides with a new one.
        static int n = 0;
        root_ = test::HomeDir() / ("tree" + std::to_string(++n));
        fs::create_directories(root_);
    }
    ~HomeTree()
    {
        // The error_code overloads keep the destructor from throwing, and the loop stops at the
        // first error.
        std::error_code ec;
        // Tests leave folders with no permissions or with read and execute only, and remove_all
        // cannot empty such folders. So write and execute are added back to each directory first.
        // Permissions are set on an entry before increment() descends into it, which lets the
        // iterator enter a folder that was unreadable.
        for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    fs::path operator/(const std::string& rel) const { return root_ / rel; }
    std::string str() const { return root_.string(); }
    // Parent folders are made first, so a call like File("a/b/c.txt") works on an empty tree. The
    // default content "x" makes each file one byte long.
    void File(const std::string& rel, const std::string& bytes = "x") const
    {
        fs::create_directories((root_ / rel).parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the next call.
        std::ofstream(root_ / rel, std::ios::binary) << bytes;
    }
    void Dir(const std::string& rel) const { fs::create_directories(root_ / rel); }

private:
    fs::path root_;
};

// Sorting makes the result independent of enumeration order. Byte order puts uppercase names
// first, for example "Computer" before "note.txt".
std::vector<std::string> Names(IShellFolder* folder, DWORD flags)
{
    ComPtr<IEnumIDList> e;
    std::vector<std::string> names;
    // A failed enumeration becomes the one-element list {"<failed>"}, so a mismatch shows up in
    // the expectation's output instead of crashing on a null enumerator.
    if (FAILED(folder->EnumObjects(flags, e.put())))
        return {"<failed>"};
    IdListPtr item;
    ULONG got = 0;
    // The loop stops as soon as Next returns anything but S_OK or returns no item.
    while (e->Next(1, &item, &got) == com::S_OK && got == 1)
        names.push_back(test::DisplayName(folder, *item, SHGDN_INFOLDER));
    std::sort(names.begin(), names.end());
    return names;
}

ItemIdList Parse(IShellFolder* folder, const std::string& name)
{
    IdListPtr out;
    // A failure is recorded but not fatal, and the name is printed with it. An empty list is
    // returned so the caller can carry on.
    EXPECT_EQ(folder->ParseDisplayName(Utf8ToUtf16(name), nullptr, &out, nullptr), com::S_OK) << name;
    return out ? *out : ItemIdList();
}

// The mask defaults to all bits, so every attribute is requested. GetAttributesOf narrows the mask
// in place, and the value returned is what it kept.
ULONG Attributes(IShellFolder* folder, const ItemIdList& item, ULONG mask = 0xFFFFFFFF)
{
    const ItemIdList* items[] = {&item};
    EXPECT_EQ(folder->GetAttributesOf(items, &mask), com::S_OK);
    return mask;
}

class ShellNamespace : public ::testing::Test {
protected:
    void SetUp() override { test::SessionRoot(); }
};

TEST_F(ShellNamespace, PathsAndListsRoundTripInsideAndOutsideHome)
{
    HomeTree tree;
    tree.File("Grüße/.hidden");
    tree.File("Grüße/sub/leaf.txt");
    std::string inside = (tree / "Grüße/sub/leaf.txt").string();
    auto list = PathToAbsoluteIdList(inside);
    ASSERT_TRUE(list);
    // Home, the tree folder, Grüße, sub, leaf.txt
    EXPECT_EQ(list->ItemCount(), 5u);
    // The path lies below HOME, so the list starts from the Home item and not from Computer.
    EXPECT_EQ(ShellItem::Decode(list->ItemData(0))->kind, ItemKind::Home);
    EXPECT_EQ(SHGetPathFromIDList(list.get()), inside);
    EXPECT_EQ(SHGetPathFromIDList(PathToAbsoluteIdList((tree / "Grüße/.hidden").string()).get()),
              (tree / "Grüße/.hidden").string());
    // Dots and doubled slashes are tidied; the home folder itself is Home.
    EXPECT_EQ(*PathToAbsoluteIdList(tree.str() + "//Grüße/./sub/../sub/leaf.txt"), *list);
    // HOME itself becomes just the single Home item.
    EXPECT_EQ(PathToAbsoluteIdList(test::HomeDir().string())->ItemCount(), 1u);

    test::TempDir outside;
    outside.write("a b/c", "1");
    auto out = PathToAbsoluteIdList((outside.path() / "a b/c").string());
    ASSERT_TRUE(out);
    // Outside HOME the list starts with Computer and then the file-system root. This gives
    // Computer, root, the temp folders, "a b", c.
    EXPECT_EQ(ShellItem::Decode(out->ItemData(0))->kind, ItemKind::Computer);
    EXPECT_EQ(ShellItem::Decode(out->ItemData(1))->kind, ItemKind::FileSystemRoot);
    EXPECT_EQ(SHGetPathFromIDList(out.get()), (outside.path() / "a b/c").string());
    EXPECT_EQ(SHGetPathFromIDList(PathToAbsoluteIdList("/").get()), "/");

    // Missing items and relative paths name nothing; long paths are never cut short.
    EXPECT_FALSE(PathToAbsoluteIdList((tree / "Grüße/missing").string()));
    EXPECT_FALSE(PathToAbsoluteIdList("relative/path"));
    // Each segment is 120 characters, so the relative part alone is 362 characters, which is more
    // than the 260-character MAX_PATH of the Windows API.
    std::string longRel = std::string(120, 'a') + "/" + std::string(120, 'b') + "/" + std::string(120, 'c');
    tree.File(longRel);
    auto longList = PathToAbsoluteIdList((tree / longRel).string());
    ASSERT_TRUE(longList);
    EXPECT_EQ(SHGetPathFromIDList(longList.get()), (tree / longRel).string());

    // The desktop and Computer have no path; a list with a forged name has none either.
    ItemIdList desktop;
    EXPECT_EQ(SHGetPathFromIDList(&desktop), "");
    EXPECT_EQ(SHGetPathFromIDList(nullptr), "");
    // The second item names "..", which would climb out of Home, so the whole list yields no path.
    auto forged = ItemIdList::FromItems({ShellItem{ItemKind::Home, true, {}}.Encode(), std::string("\x05\x01..", 4)});
    EXPECT_EQ(SHGetPathFromIDList(&*forged), "");
}

TEST_F(ShellNamespace, DesktopHoldsHomeTheDesktopFolderEntriesAndComputer)
{
    HomeTree tree;
    tree.File("MyDesk/note.txt");
    tree.Dir("MyDesk/Projects");
    // The user-dirs.dirs entry uses the $HOME/ form, which is resolved against the home folder.
    std::ofstream(test::SessionRoot() / "config/user-dirs.dirs")
        << "# written by a test\nXDG_DESKTOP_DIR=\"$HOME/" << (tree / "MyDesk").filename().string() << "\"\n";
    // The desktop folder named in user-dirs.dirs is relative to the tree folder's parent, HOME.
    fs::rename(tree / "MyDesk", test::HomeDir() / (tree / "MyDesk").filename());
    auto desk = test::HomeDir() / "MyDesk";
    EXPECT_EQ(DesktopDirectoryPath(), desk.string());

    auto desktop = test::Desktop();
    // The desktop mixes the virtual Computer and Home items with the entries of the desktop
    // folder: Projects is a folder and note.txt is a file.
    EXPECT_EQ(Names(desktop.get(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS),
              (std::vector<std::string>{"Computer", "Home", "Projects", "note.txt"}));
    // Only note.txt remains, because Computer, Home and Projects all count as folders.
    EXPECT_EQ(Names(desktop.get(), SHCONTF_NONFOLDERS), (std::vector<std::string>{"note.txt"}));

    // A desktop entry resolves into the desktop folder and can be renamed there.
    auto note = Parse(desktop.get(), (desk / "note.txt").string());
    EXPECT_EQ(SHGetPathFromIDList(&note), (desk / "note.txt").string());
    // A one-item list holding a plain File item is relative to the desktop, so it resolves into
    // the desktop folder.
    auto entry = *ItemIdList::FromItems({ShellItem{ItemKind::File, false, "note.txt"}.Encode()});
    EXPECT_EQ(SHGetPathFromIDList(&entry), (desk / "note.txt").string());
    EXPECT_EQ(desktop->SetNameOf(entry, u"memo.txt", SHGDN_INFOLDER, nullptr), com::S_OK);
    EXPECT_TRUE(fs::exists(desk / "memo.txt"));

    // Computer holds the file-system root.
    IdListPtr computer;
    ASSERT_EQ(SHGetSpecialFolderLocation(CSIDL_DRIVES, &computer), com::S_OK);
    ComPtr<IShellFolder> drives;
    // Binding the Computer list gives a folder whose first folder by name is the file-system root.
    ASSERT_EQ(desktop->BindToObject(*computer, IShellFolder::IID_, drives.putVoid()), com::S_OK);
    auto names = Names(drives.get(), SHCONTF_FOLDERS);
    EXPECT_EQ(names.front(), "File System");

    // HOME and the session config persist across tests. Removing the config file and the folder
    // restores the defaults that SpecialFolders expects: no user-dirs.dirs and no desktop folder.
    fs::remove(test::SessionRoot() / "config/user-dirs.dirs");
    fs::remove_all(desk);
}

TEST_F(ShellNamespace, SpecialFolders)
{
    IdListPtr list;
    ASSERT_EQ(SHGetSpecialFolderLocation(CSIDL_DESKTOP, &list), com::S_OK);
    EXPECT_TRUE(list->IsEmpty());
    // Send To is the program's own folder below the user's data folder, once it exists.
    EXPECT_TRUE(FAILED(SHGetSpecialFolderLocation(CSIDL_SENDTO, &list)));
    fs::create_directories(SendToPath());
    ASSERT_EQ(SHGetSpecialFolderLocation(CSIDL_SENDTO, &list), com::S_OK);
    EXPECT_EQ(SHGetPathFromIDList(list.get()), SendToPath());
    fs::remove_all(SendToPath());
    EXPECT_TRUE(FAILED(SHGetSpecialFolderLocation(0x1A, &list)));  // one that does not exist here
    // A failed lookup also clears the out list, even though it still held the Send To list from
    // before.
    EXPECT_FALSE(list);
    // Documents without user-dirs.dirs is the home folder itself.
    ASSERT_EQ(SHGetSpecialFolderLocation(CSIDL_PERSONAL, &list), com::S_OK);
    EXPECT_EQ(SHGetPathFromIDList(list.get()), test::HomeDir().string());
    // The desktop folder does not exist in the test home: its lookup fails.
    EXPECT_TRUE(FAILED(SHGetSpecialFolderLocation(CSIDL_DESKTOPDIRECTORY, &list)));
    // Creating Desktop in HOME is enough for the lookup to succeed. The folder is removed
    // afterwards so later tests again find none.
    fs::create_directories(test::HomeDir() / "Desktop");
    EXPECT_EQ(SHGetSpecialFolderLocation(CSIDL_DESKTOPDIRECTORY, &list), com::S_OK);
    EXPECT_EQ(SHGetPathFromIDList(list.get()), (test::HomeDir() / "Desktop").string());
    fs::remove(test::HomeDir() / "Desktop");
}

TEST_F(ShellNamespace, EnumerationHonoursFoldersNonFoldersAndHidden)
{
    HomeTree tree;
    tree.Dir("dir");
    tree.Dir(".hiddendir");
    tree.File("file");
    tree.File(".dotfile");
    // A link to a folder is listed as a folder. The dangling link has no target to inspect, so it
    // is listed among the non-folders.
    fs::create_symlink(tree / "dir", tree / "linkdir");
    fs::create_symlink(tree / "missing", tree / "dangling");
    auto folder = test::FolderOf(tree.str());
    ASSERT_TRUE(folder);
    using V = std::vector<std::string>;
    EXPECT_EQ(Names(folder.get(), SHCONTF_FOLDERS), (V{"dir", "linkdir"}));
    EXPECT_EQ(Names(folder.get(), SHCONTF_NONFOLDERS), (V{"dangling", "file"}));
    EXPECT_EQ(Names(folder.get(), SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN), (V{".hiddendir", "dir", "linkdir"}));
    // The six entries are dir, .hiddendir, file, .dotfile, linkdir and dangling.
    EXPECT_EQ(Names(folder.get(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN).size(), 6u);
    // With no flags, no kind of item is requested and the list is empty.
    EXPECT_EQ(Names(folder.get(), 0), V{});

    // A folder we may not read cannot be listed.
    tree.File("locked/inside");
    fs::permissions(tree / "locked", fs::perms::none);
    auto locked = test::FolderOf((tree / "locked").string());
    // Making a folder object for the locked folder still succeeds. The missing read permission
    // only shows when its entries are listed.
    ASSERT_TRUE(locked);
    ComPtr<IEnumIDList> e;
    // ErrnoOfHResult takes the errno carried in the failure code. The enumerator is left null.
    EXPECT_EQ(ErrnoOfHResult(locked->EnumObjects(SHCONTF_NONFOLDERS, e.put())), EACCES);
    EXPECT_FALSE(e);
}

TEST_F(ShellNamespace, ParseBindAndDisplayNames)
{
    HomeTree tree;
    tree.File("a/b/c.txt");
    auto folder = test::FolderOf(tree.str());
    auto abc = Parse(folder.get(), "a/b/c.txt");
    EXPECT_EQ(abc.ItemCount(), 3u);
    IdListPtr out;
    // "a/../../x" goes above the folder being parsed, so it is refused even though "a" exists.
    EXPECT_TRUE(FAILED(folder->ParseDisplayName(u"a/../../x", nullptr, &out, nullptr)));
    EXPECT_TRUE(FAILED(folder->ParseDisplayName(u"a/missing", nullptr, &out, nullptr)));
    // An absolute path is refused by a folder's ParseDisplayName, even when it points inside that
    // folder.
    EXPECT_TRUE(FAILED(folder->ParseDisplayName(Utf8ToUtf16((tree / "a").string()), nullptr, &out, nullptr)));
    ULONG eaten = 0, attrs = SFGAO_FOLDER;
    ASSERT_EQ(folder->ParseDisplayName(u"a/b", &eaten, &out, &attrs), com::S_OK);
    // eaten counts the UTF-16 units consumed: "a/b" is 3.
    EXPECT_EQ(eaten, 3u);
    // attrs comes in as SFGAO_FOLDER and asks about that bit only. Because a/b is a folder, the
    // bit stays set.
    EXPECT_EQ(attrs, SFGAO_FOLDER);

    ComPtr<IShellFolder> b;
    ASSERT_EQ(folder->BindToObject(*out, IShellFolder::IID_, b.putVoid()), com::S_OK);
    auto c = Parse(b.get(), "c.txt");
    EXPECT_EQ(test::DisplayName(b.get(), c, SHGDN_NORMAL), "c.txt");
    EXPECT_EQ(test::DisplayName(b.get(), c, SHGDN_INFOLDER | SHGDN_FORPARSING), "c.txt");
    // Only SHGDN_FORPARSING without SHGDN_INFOLDER gives the full path. The other forms give just
    // the leaf name.
    EXPECT_EQ(test::DisplayName(b.get(), c, SHGDN_FORPARSING), (tree / "a/b/c.txt").string());
    ComPtr<IShellFolder> notFolder;
    EXPECT_EQ(ErrnoOfHResult(b->BindToObject(c, IShellFolder::IID_, notFolder.putVoid())), ENOTDIR);

    auto desktop = test::Desktop();
    auto home = *ItemIdList::FromItems({ShellItem{ItemKind::Home, true, {}}.Encode()});
    EXPECT_EQ(test::DisplayName(desktop.get(), home, SHGDN_NORMAL), "Home");
    EXPECT_EQ(test::DisplayName(desktop.get(), home, SHGDN_FORPARSING), test::HomeDir().string());
    // An item id that does not decode is refused everywhere.
    auto bad = *ItemIdList::FromItems({std::string("\x09\x00z", 3)});
    STRRET name;
    EXPECT_EQ(folder->GetDisplayNameOf(bad, SHGDN_NORMAL, &name), com::E_INVALIDARG);
    EXPECT_EQ(folder->BindToObject(bad, IShellFolder::IID_, notFolder.putVoid()), com::E_INVALIDARG);
}

TEST_F(ShellNamespace, AttributesComeFromRealPermissions)
{
    HomeTree tree;
    tree.File("dir/sub/f");
    tree.File("empty/.keep");
    tree.File("ro.txt");
    tree.File(".hidden");
    fs::permissions(tree / "ro.txt", fs::perms::owner_read);
    fs::create_symlink(tree / "dir", tree / "link");
    auto folder = test::FolderOf(tree.str());
    ULONG dir = Attributes(folder.get(), Parse(folder.get(), "dir"));
    EXPECT_TRUE(dir & SFGAO_FOLDER);
    // dir contains sub, so it has a subfolder. empty contains only the file .keep, so it does not.
    EXPECT_TRUE(dir & SFGAO_HASSUBFOLDER);
    EXPECT_TRUE(dir & SFGAO_FILESYSTEM);
    // SFGAO_DROPTARGET is masked out, so only the five copy, move, link, rename and delete
    // capabilities are checked.
    EXPECT_EQ(dir & SFGAO_CAPABILITYMASK & ~SFGAO_DROPTARGET,
              SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK | SFGAO_CANRENAME | SFGAO_CANDELETE);
    EXPECT_FALSE(dir & (SFGAO_LINK | SFGAO_HIDDEN | SFGAO_READONLY));
    EXPECT_FALSE(Attributes(folder.get(), Parse(folder.get(), "empty")) & SFGAO_HASSUBFOLDER);
    ULONG ro = Attributes(folder.get(), Parse(folder.get(), "ro.txt"));
    EXPECT_TRUE(ro & SFGAO_READONLY);
    EXPECT_FALSE(ro & SFGAO_FOLDER);
    EXPECT_TRUE(Attributes(folder.get(), Parse(folder.get(), ".hidden")) & SFGAO_HIDDEN);
    ULONG link = Attributes(folder.get(), Parse(folder.get(), "link"));
    EXPECT_TRUE((link & SFGAO_LINK) && (link & SFGAO_FOLDER));

    // In a folder we may not write, nothing can be renamed, moved or deleted; the
    // intersection over several items keeps only what all of them have.
    auto sub = Parse(folder.get(), "dir/sub");
    // Renaming, moving and deleting sub all change dir, so removing dir's write bit takes those
    // capabilities away from sub. Copying only reads sub, so that stays.
    fs::permissions(tree / "dir", fs::perms::owner_read | fs::perms::owner_exec);
    ULONG s = Attributes(folder.get(), sub);
    EXPECT_FALSE(s & (SFGAO_CANRENAME | SFGAO_CANMOVE | SFGAO_CANDELETE));
    EXPECT_TRUE(s & SFGAO_CANCOPY);
    auto d = Parse(folder.get(), "dir");
    auto r = Parse(folder.get(), "ro.txt");
    const ItemIdList* both[] = {&d, &r};
    ULONG mask = SFGAO_FOLDER | SFGAO_READONLY | SFGAO_CANCOPY;
    ASSERT_EQ(folder->GetAttributesOf(both, &mask), com::S_OK);
    // SFGAO_FOLDER is dropped because ro.txt is not a folder. SFGAO_READONLY now holds for both
    // items, and both can still be copied.
    EXPECT_EQ(mask, SFGAO_READONLY | SFGAO_CANCOPY);  // "dir" lost its write bit above

    fs::remove(tree / ".hidden");
    ULONG gone = SFGAO_FOLDER;
    auto hidden = *ItemIdList::FromItems({ShellItem{ItemKind::File, false, ".hidden"}.Encode()});
    const ItemIdList* one[] = {&hidden};
    // The item id still decodes, but the file behind it is gone, so the lookup reports ENOENT.
    EXPECT_EQ(ErrnoOfHResult(folder->GetAttributesOf(one, &gone)), ENOENT);
}

TEST_F(ShellNamespace, CompareIsAStrictOrderWithFoldersFirst)
{
    HomeTree tree;
    tree.File("b.txt", "1234567");
    tree.File("B.txt", "1");
    tree.File("a.zip", "12");
    tree.File("c.abc", "123");
    tree.Dir("zdir");
    tree.Dir("Adir");
    auto folder = test::FolderOf(tree.str());
    // by lets another folder object, such as a copy from FolderForOneSort, do the ordering, while
    // names are still read from folder.
    auto sorted = [&](int column, IShellFolder* by = nullptr) {
        IShellFolder* order = by ? by : folder.get();
        ComPtr<IEnumIDList> e;
        folder->EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, e.put());
        std::vector<ItemIdList> items;
        IdListPtr item;
        while (e->Next(1, &item, nullptr) == com::S_OK)
            items.push_back(*item);
        // Every distinct pair is ordered one way and its reverse the other.
        for (auto& x : items)
            for (auto& y : items) {
                int xy = ShortFromResult(order->CompareIDs(column, x, y));
                int yx = ShortFromResult(order->CompareIDs(column, y, x));
                // CompareIDs must be antisymmetric and return zero only for equal lists, which is
                // what lets std::sort below use it as a strict weak order.
                EXPECT_EQ(xy, -yx);
                EXPECT_EQ(xy == 0, x == y);
            }
        std::sort(items.begin(), items.end(), [&](const ItemIdList& x, const ItemIdList& y) {
            return ShortFromResult(order->CompareIDs(column, x, y)) < 0;
        });
        std::vector<std::string> names;
        for (auto& i : items)
            names.push_back(test::DisplayName(folder.get(), i, SHGDN_INFOLDER));
        return names;
    };
    using V = std::vector<std::string>;
    // Folders come first. Names compare without regard to case, yet B.txt and b.txt still get a
    // fixed order, as the strict-order check above requires.
    EXPECT_EQ(sorted(kColumnName), (V{"Adir", "zdir", "a.zip", "B.txt", "b.txt", "c.abc"}));
    // The sizes are B.txt 1 byte, a.zip 2, c.abc 3 and b.txt 7. The folders still come first.
    EXPECT_EQ(sorted(kColumnSize), (V{"Adir", "zdir", "B.txt", "a.zip", "c.abc", "b.txt"}));
    // Type sorts by the text shown, not the extension; a link has its target's type.
    for (const char* name : {"b.txt", "B.txt", "a.zip", "c.abc"})
        fs::remove(tree / name);
    tree.File("a.jpg");
    tree.File("b.gif");
    tree.File("c.bmp");
    tree.File("d.ico");
    fs::create_symlink(tree / "b.gif", tree / "link");
    EXPECT_EQ(shell::TypeNameOf((tree / "link").string()), shell::TypeNameOf((tree / "b.gif").string()));
    // By extension the order would be bmp, gif, ico, jpg, so this different order shows the sort
    // uses the type text. link has b.gif's type, and ties are broken by name.
    EXPECT_EQ(sorted(kColumnType), (V{"Adir", "zdir", "b.gif", "link", "a.jpg", "c.bmp", "d.ico"}));
    // A copy for one sort orders the same, keeping the types it looked up; the next copy looks
    // them up anew.
    ComPtr<IShellFolder> once = shell::FolderForOneSort(folder.get());
    EXPECT_EQ(sorted(kColumnType, once.get()), (V{"Adir", "zdir", "b.gif", "link", "a.jpg", "c.bmp", "d.ico"}));
    // Repointing link at d.ico changes its type on disk, but once keeps the type it looked up
    // before.
    fs::remove(tree / "link");
    fs::create_symlink(tree / "d.ico", tree / "link");
    EXPECT_EQ(sorted(kColumnType, once.get()), (V{"Adir", "zdir", "b.gif", "link", "a.jpg", "c.bmp", "d.ico"}));
    // A fresh copy looks the type up again. link now shares d.ico's type and comes after "d.ico"
    // by name.
    EXPECT_EQ(sorted(kColumnType, shell::FolderForOneSort(folder.get()).get()),
              (V{"Adir", "zdir", "b.gif", "a.jpg", "c.bmp", "d.ico", "link"}));

    // Deeper lists compare item by item; a parent comes before its children.
    tree.File("zdir/x");
    auto zdir = Parse(folder.get(), "zdir");
    auto zx = Parse(folder.get(), "zdir/x");
    // zdir is a prefix of zdir/x, so it sorts first.
    EXPECT_LT(ShortFromResult(folder->CompareIDs(0, zdir, zx)), 0);
    // The first items differ, Adir against zdir, and that alone decides the order.
    EXPECT_LT(ShortFromResult(folder->CompareIDs(0, Parse(folder.get(), "Adir"), zx)), 0);
}

TEST_F(ShellNamespace, RenameNeverReplacesAndRefusesBadNames)
{
    HomeTree tree;
    tree.File("one", "1");
    tree.File("two", "2");
    tree.Dir("folder");
    auto folder = test::FolderOf(tree.str());
    auto one = Parse(folder.get(), "one");
    EXPECT_EQ(ErrnoOfHResult(folder->SetNameOf(one, u"two", SHGDN_INFOLDER, nullptr)), EEXIST);
    // An existing folder blocks the new name just as an existing file does. Neither is replaced.
    EXPECT_EQ(ErrnoOfHResult(folder->SetNameOf(one, u"folder", SHGDN_INFOLDER, nullptr)), EEXIST);
    std::ifstream two(tree / "two");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(two), {}), "2");
    // The names refused are the empty name, ".", "..", a name containing a slash, and a name with
    // an embedded NUL. The explicit length of 3 keeps the NUL in the string.
    for (std::u16string bad : std::vector<std::u16string>{u"", u".", u"..", u"a/b", std::u16string(u"a\0b", 3)})
        EXPECT_EQ(folder->SetNameOf(one, bad, 0, nullptr), com::E_INVALIDARG);
    EXPECT_TRUE(fs::exists(tree / "one"));

    IdListPtr renamed;
    // The new UTF-16 name is written to disk as UTF-8, and the returned list carries the new name.
    ASSERT_EQ(folder->SetNameOf(one, u"één", SHGDN_INFOLDER, &renamed), com::S_OK);
    EXPECT_TRUE(fs::exists(tree / "één"));
    EXPECT_FALSE(fs::exists(tree / "one"));
    EXPECT_EQ(test::DisplayName(folder.get(), *renamed, SHGDN_INFOLDER), "één");
    // Virtual items have no name on disk to change.
    auto home = *ItemIdList::FromItems({ShellItem{ItemKind::Home, true, {}}.Encode()});
    EXPECT_EQ(test::Desktop()->SetNameOf(home, u"x", 0, nullptr), com::E_INVALIDARG);
}

TEST(ShellPlaces, UserDirsAndMountInfo)
{
    std::string dirs = "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"/data/docs/\"\r\n"
                       "XDG_MUSIC_DIR=\"relative\"\n";
    // $HOME is expanded against the given home, and a trailing slash or \r\n is dropped. A
    // relative value or a missing key gives "".
    EXPECT_EQ(UserDirFromText(dirs, "XDG_DESKTOP_DIR", "/home/u"), "/home/u/Schreibtisch");
    EXPECT_EQ(UserDirFromText(dirs, "XDG_DOCUMENTS_DIR", "/home/u"), "/data/docs");
    EXPECT_EQ(UserDirFromText(dirs, "XDG_MUSIC_DIR", "/home/u"), "");
    EXPECT_EQ(UserDirFromText(dirs, "XDG_VIDEOS_DIR", "/home/u"), "");

    std::string info = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                       "40 22 8:17 / /media/u/My\\040Stick rw shared:2 - vfat /dev/sdb1 rw\n"
                       "41 22 8:33 / /run/media/u/DISK rw - ext4 /dev/sdc1 rw\n"
                       "42 22 8:49 / /mnt rw - ext4 /dev/sdd1 rw\n"
                       "43 22 8:50 / /mnt/backup rw - ext4 /dev/sdd2 rw\n"
                       "44 22 0:5 / /proc rw - proc proc rw\n"
                       "45 22 8:51 / /media/u/../../etc rw - ext4 /dev/sdd3 rw\n"
                       "46 22 8:50 / /mnt/backup rw - ext4 /dev/sdd2 rw\n"
                       "short line\n";
    // Only a path below /media counts. Neither /media itself nor a folder named media elsewhere
    // does.
    EXPECT_TRUE(IsOnRemovableVolume("/media/u/stick/file"));
    EXPECT_FALSE(IsOnRemovableVolume("/media"));
    EXPECT_FALSE(IsOnRemovableVolume("/home/u/media/x"));
    // The \040 escape in mountinfo is a space. Excluded are /, /mnt itself, /proc, the entry
    // containing "..", the repeated /mnt/backup line and the malformed short line.
    EXPECT_EQ(VolumesFromMountInfo(info),
              (std::vector<std::string>{"/media/u/My Stick", "/run/media/u/DISK", "/mnt/backup"}));
}

TEST(ShellItems, TailsOfLists)
{
    auto list = *ItemIdList::FromItems({"a", "bb", "ccc"});
    EXPECT_EQ(list.Tail(1), *ItemIdList::FromItems({"bb", "ccc"}));
    EXPECT_EQ(list.Tail(2).ItemData(0), "ccc");
    // The join equals the list only if Ancestor(2) is the single first item "a".
    EXPECT_EQ(*ItemIdList::Join(*list.Ancestor(2), list.Tail(1)), list);
    EXPECT_TRUE(list.Tail(3).IsEmpty());
    // A tail past the end is empty rather than an error.
    EXPECT_TRUE(list.Tail(9).IsEmpty());
    EXPECT_EQ(list.Tail(0), list);
}

TEST(ShellItems, DecodingRefusesIdsThatCouldLeaveTheirFolder)
{
    // A freshly encoded File item decodes. The strings below are all refused: empty or truncated
    // data, names such as "..", "a/b", a relative path and a path through "..".
    EXPECT_TRUE(ShellItem::Decode(ShellItem{ItemKind::File, true, "ok name"}.Encode()));
    for (std::string bad :
         {std::string(""), std::string("\x05"), std::string("\x05\x00", 2), std::string("\x05\x00..", 4),
          std::string("\x05\x00"
                      "a/b",
                      5),
          std::string("\x05\x02x", 3), std::string("\x01\x01x", 3), std::string("\x04\x01relative", 10),
          std::string("\x04\x01/mnt/../etc", 13), std::string("\x07\x00x", 3)})
        EXPECT_FALSE(ShellItem::Decode(bad)) << bad;
}

}  // namespace
