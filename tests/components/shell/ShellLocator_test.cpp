/*
 * Tests the shell locator and the shell controls unit. For the locator, they check four things:
 * which path and ID-list settings fire OnLocatorChange, how special folders resolve, how locators
 * compare and assign, and how the pidl byte block round-trips. Locators are built either from a
 * path or from a pidl block, and a missing folder falls back to the desktop. The last test checks
 * that shell controls setup is counted per user.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "components/shell/CommandShortcuts.h"
#include "components/shell/ShellControlsUnit.h"
#include "components/shell/ShellLocator.h"
#include "platform/core/ClipboardFormats.h"
#include "tests/support/ShellTestEnv.h"

namespace fs = std::filesystem;
using namespace ql;
using namespace ql::shellctl;

namespace {

// Each test gets a fresh locator whose change handler counts changes and checks the change came
// from that same locator, plus a temporary directory.
class Locator : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::SessionRoot();
        locator.OnLocatorChange = [this](TSvShellLocator& l) {
            EXPECT_EQ(&l, &locator);
            ++changes;
        };
    }
    // Builds a locator from a two-byte block: first byte 1, then the folder number (PidlBytes
    // shows CSIDL_PERSONAL written as {0x01, 0x05}). A refused read fails the test, but the
    // locator is still returned.
    static std::unique_ptr<TSvShellLocator> Special(std::uint8_t csidl)
    {
        auto l = std::make_unique<TSvShellLocator>();
        EXPECT_TRUE(l->ReadPidl({1, csidl}));
        return l;
    }
    TSvShellLocator locator;
    int changes = 0;
    test::TempDir dir;
};

TEST_F(Locator, PathsAndTheChangesTheyFire)
{
    dir.write("folder/x", "");
    std::string folder = (dir.path() / "folder").string();
    locator.SetPath(folder);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(locator.GetPath(), folder);
    locator.SetPath(folder);
    EXPECT_EQ(changes, 1);  // the same folder again
    // A folder that does not exist falls back to the desktop, which counts as a change because the
    // locator held a real folder before.
    locator.SetPath((dir.path() / "missing").string());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(locator.GetIdList(), nullptr);  // the desktop
    EXPECT_EQ(locator.GetPath(), "");
    // The locator already holds the desktop, so this second fallback fires nothing.
    locator.SetPath("/no/such/place");
    EXPECT_EQ(changes, 2);

    // The desktop's empty list on a fresh locator fires, but nil is held.
    TSvShellLocator fresh;
    int freshChanges = 0;
    fresh.OnLocatorChange = [&](TSvShellLocator&) { ++freshChanges; };
    ItemIdList desktop;
    fresh.SetIdList(&desktop);
    EXPECT_EQ(freshChanges, 1);
    EXPECT_EQ(fresh.GetIdList(), nullptr);
    EXPECT_FALSE(fresh.HasPidlData());
    // Clearing a locator that already holds the desktop fires nothing.
    fresh.ClearFolder();
    EXPECT_EQ(freshChanges, 1);
}

// A locator given its own list keeps it (the sanitizer build catches a read of the freed list).
TEST_F(Locator, TakesItsOwnListBack)
{
    std::string folder = (dir.path() / "own").string();
    fs::create_directories(folder);
    locator.SetPath(folder);
    // SetIdList must copy the passed list before releasing the held one, because here they are the
    // same list; since the folder is unchanged, no change fires.
    locator.SetIdList(locator.GetIdList());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(locator.GetPath(), folder);

    auto docs = Special(shell::CSIDL_PERSONAL);
    // Passing back its own resolved list turns a special folder into a plain path-based one.
    docs->SetIdList(docs->GetIdList());
    EXPECT_FALSE(docs->IsSpecialFolder());
    EXPECT_EQ(docs->GetPath(), test::HomeDir().string());
}

TEST_F(Locator, SpecialFoldersResolveLazilyAndAlwaysChange)
{
    auto docsLocator = Special(shell::CSIDL_PERSONAL);
    auto& docs = *docsLocator;
    EXPECT_TRUE(docs.IsSpecialFolder());
    EXPECT_EQ(docs.GetPath(), test::HomeDir().string());
    ASSERT_TRUE(locator.ReadPidl({1, 0x1A}));
    EXPECT_EQ(changes, 0);                    // reading fires nothing
    EXPECT_EQ(locator.GetIdList(), nullptr);  // a folder this desktop lacks: the desktop, asked again later
    auto list = shell::PathToAbsoluteIdList(dir.path().string());
    locator.SetIdList(list.get());
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(locator.IsSpecialFolder());

    auto docs2 = Special(shell::CSIDL_PERSONAL);
    auto drives = Special(shell::CSIDL_DRIVES);
    EXPECT_TRUE(docs.IsSameFolder(*docs2));
    EXPECT_FALSE(docs.IsSameFolder(*drives));
    EXPECT_FALSE(docs.IsSameFolder(locator));
    int assigned = 0;
    docs.OnLocatorChange = [&](TSvShellLocator&) { ++assigned; };
    // An equal folder fires nothing, each different folder fires once, and nullptr clears to the
    // desktop; a second nullptr is then no change.
    docs.Assign(docs2.get());
    EXPECT_EQ(assigned, 0);
    docs.Assign(drives.get());
    EXPECT_EQ(assigned, 1);
    EXPECT_EQ(docs.SpecialFolder(), shell::CSIDL_DRIVES);
    docs.Assign(&locator);
    EXPECT_EQ(assigned, 2);
    EXPECT_EQ(docs.GetPath(), dir.path().string());
    docs.Assign(nullptr);
    EXPECT_EQ(assigned, 3);
    EXPECT_EQ(docs.GetIdList(), nullptr);
    docs.Assign(nullptr);
    EXPECT_EQ(assigned, 3);
}

TEST_F(Locator, PidlBytes)
{
    TSvShellLocator fresh;
    EXPECT_FALSE(fresh.HasPidlData());
    EXPECT_EQ(Special(shell::CSIDL_PERSONAL)->WritePidl(), (std::vector<std::uint8_t>{0x01, 0x05}));

    dir.write("f/x", "");
    auto list = shell::PathToAbsoluteIdList((dir.path() / "f").string());
    locator.SetIdList(list.get());
    // A plain list is written as byte 0, a four-byte size and the list itself. For example, a
    // 30-byte list gives 35 bytes with bytes[1] == 30, and the list's two zero terminator bytes
    // come last.
    auto bytes = locator.WritePidl();
    ASSERT_EQ(bytes.size(), 5 + list->Size());
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], list->Size() & 0xFF);
    EXPECT_EQ(bytes[bytes.size() - 1], 0);
    EXPECT_EQ(bytes[bytes.size() - 2], 0);
    TSvShellLocator copy;
    ASSERT_TRUE(copy.ReadPidl(bytes));
    EXPECT_TRUE(copy.IsSameFolder(locator));
    EXPECT_EQ(copy.GetPath(), (dir.path() / "f").string());

    // Five zero bytes: the desktop as a special folder.
    ASSERT_TRUE(copy.ReadPidl({0, 0, 0, 0, 0}));
    EXPECT_TRUE(copy.IsSpecialFolder());
    EXPECT_EQ(copy.SpecialFolder(), shell::CSIDL_DESKTOP);

    // Malformed blocks are refused and leave the desktop, never a part of a list.
    std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {1},
        {0, 1, 0},
        {0, 9, 0, 0, 0, 5, 0},              // size past the end
        {0, 4, 0, 0, 0, 3, 0, 0, 0},        // an item running past the list
        {0, 3, 0, 0, 0, 0, 0, 0},           // a list shorter than its size
        {0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0},  // a huge size
    };
    // Each locator first reads the good block, so every check below also proves a refused read
    // drops the earlier folder.
    for (const auto& block : bad) {
        TSvShellLocator l;
        ASSERT_TRUE(l.ReadPidl(bytes));
        EXPECT_FALSE(l.ReadPidl(block));
        EXPECT_EQ(l.GetIdList(), nullptr);
        EXPECT_FALSE(l.IsSpecialFolder());
    }
}

// Initialisation is counted per user: only the last FinalizeShellControls clears the column cache
// and shortcut texts, and an extra call is ignored.
TEST(ShellControlsUnit, StartsOnceAndStopsWithTheLastUser)
{
    EXPECT_FALSE(ShellControlsInitialised());
    InitShellControls();
    InitShellControls();
    EXPECT_EQ(ShellIdListFormat(), RegisterClipboardFormat("Shell IDList Array"));
    // Registered clipboard formats take values from 0xC000 upward, unlike the predefined formats.
    EXPECT_GE(ShellIdListFormat(), 0xC000);
    EXPECT_EQ(CommandShortcuts()[4].keyText, "Ctrl+V");
    ColumnWidthCache() = {1, 2, 3};
    FinalizeShellControls();
    EXPECT_TRUE(ShellControlsInitialised());
    EXPECT_EQ(ColumnWidthCache().size(), 3u);
    FinalizeShellControls();
    EXPECT_FALSE(ShellControlsInitialised());
    EXPECT_TRUE(ColumnWidthCache().empty());
    EXPECT_EQ(CommandShortcuts()[4].keyText, "");
    FinalizeShellControls();  // one too many changes nothing
    EXPECT_FALSE(ShellControlsInitialised());
}

}  // namespace
