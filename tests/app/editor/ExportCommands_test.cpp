/*
 * Tests the editor's three export commands: Save As of the selected page, export of the selected
 * subtree into a chosen folder, and the collection index written in place. FakeChoosers scripts
 * the file and folder dialogs and records each request. The fixture's window, dialogs, launcher
 * and activator record what each command did. The fixture builds a top page that shows a picture,
 * with the picture's record in the ini and its file in the collection's images folder, plus one
 * child page. Each test selects a node, presets the chooser answers and calls a command. It then
 * checks the returned path (empty when nothing was written), the files on disk and the messages or
 * questions. ScopedFileSizeLimit caps the size of written files, which stands for a full disk.
 */
#include "app/editor/ExportCommands.h"

#include "tests/app/editor/session/SessionFixture.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeWindowActivator.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

namespace fs = std::filesystem;

// Dialog fake: each call appends a line to asked and returns the preset answer, where std::nullopt
// acts as a cancelled dialog.
struct FakeChoosers : ExportDialogs {
    std::optional<std::string> file, folder;
    std::vector<std::string> asked;  // "save <filter> <proposal>", "folder <caption>"
    std::optional<std::string> SaveFile(const std::string& filter, const std::string& proposedName) override
    {
        asked.push_back("save " + filter + " " + proposedName);
        return file;
    }
    std::optional<std::string> SelectFolder(const std::string& caption) override
    {
        asked.push_back("folder " + caption);
        return folder;
    }
};

// Members are built in declaration order, so choosers, launcher and front must stay declared above
// commands, which keeps references to them.
class ExportCommandsTest : public test::SessionFixture {
protected:
    test::ScopedXdgEnv xdg;  // no browser window of ours listens
    test::TempDir out;
    FakeChoosers choosers;
    test::FakeLauncher launcher;
    test::FakeWindowActivator front;
    ExportCommands commands{*session, window, dialogs, choosers, launcher, front, ini.get()};
    TreeNode* top = nullptr;
    TreeNode* child = nullptr;

    ExportCommandsTest()
    {
        // The title holds '/', ':', '<' and '>' so the tests can check both the proposed file name
        // and the HTML escaping. The page refers to its picture with a backslash path.
        top = AddPage(nullptr, "A/B: <Top>", "top", "<p>top<img src=\"!images\\a.png\"></p>");
        child = AddPage(top, "Child", "child", "<p>child</p>");
        // Records a.png under the top page's id. The copies checked below expect this picture to
        // follow the page.
        EXPECT_TRUE(ini->WriteString("top", "a.png", "http://x/a.png"));
        temp.write("Collection/!images/a.png", "PNG");
    }
};

TEST_F(ExportCommandsTest, SaveAsProposesTheTitleAndWritesHtmlWithThePictures)
{
    // With no selection the command returns an empty path before any dialog is shown.
    EXPECT_EQ(commands.SaveAs1Click(), "");  // no node selected: no dialog
    EXPECT_TRUE(choosers.asked.empty());

    window.SelectNode(top);
    choosers.file = std::nullopt;  // cancelled
    EXPECT_EQ(commands.SaveAs1Click(), "");
    // The proposal is the title with '/', ':', '<' and '>' dropped: "A/B: <Top>" becomes "AB Top".
    EXPECT_EQ(choosers.asked.back(), std::string("save ") + kSaveAsFilter + " AB Top");

    // A chosen ".htm" name is turned into ".html". Only the .html file is written, and the picture
    // lands in an !images folder beside it.
    choosers.file = out.dir() + "saved.htm";
    EXPECT_EQ(commands.SaveAs1Click(), out.dir() + "saved.html");
    EXPECT_EQ(out.read("saved.html"), Page("top"));
    EXPECT_EQ(out.read("!images/a.png"), "PNG");
    EXPECT_FALSE(fs::exists(out.path() / "saved.htm"));
    // No question is asked, because no file existed under the final name.
    EXPECT_TRUE(dialogs.questions.empty());
}

TEST_F(ExportCommandsTest, SaveAsAsksBeforeTheHtmlNameReplacesAnotherFile)
{
    window.SelectNode(top);
    out.write("kept.html", "someone else's");
    choosers.file = out.dir() + "kept.htm";
    dialogs.answer = false;
    // A "no" leaves the existing file untouched and returns an empty path.
    EXPECT_EQ(commands.SaveAs1Click(), "");
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_NE(dialogs.questions[0].find(out.dir() + "kept.html"), std::string::npos);
    EXPECT_EQ(out.read("kept.html"), "someone else's");

    dialogs.answer = true;
    EXPECT_EQ(commands.SaveAs1Click(), out.dir() + "kept.html");
    EXPECT_EQ(out.read("kept.html"), Page("top"));
    // The confirmed name itself was already confirmed by the save dialog: no second question.
    choosers.file = out.dir() + "kept.html";
    EXPECT_EQ(commands.SaveAs1Click(), out.dir() + "kept.html");
    EXPECT_EQ(dialogs.questions.size(), 2u);
}

// The disk fills up during the copies: the page is written, its picture is not. The user is
// told which file is missing, by Save As and by an export alike.
TEST_F(ExportCommandsTest, CopiesThatFailAreToldNotPassedOver)
{
    // A 4000-byte picture cannot pass the 1000-byte cap, while the small page can.
    temp.write("Collection/!images/a.png", std::string(4000, 'p'));
    window.SelectNode(top);
    choosers.file = out.dir() + "saved.html";
    choosers.folder = out.dir() + "export";
    fs::create_directory(out.path() / "export");
    {
        // The cap is lifted when this block ends, so the reads below see the disk as usual.
        test::ScopedFileSizeLimit full(1000);
        EXPECT_EQ(commands.SaveAs1Click(), out.dir() + "saved.html");
        // The export's index is named "index - " plus the cleaned title, inside the chosen folder.
        EXPECT_EQ(commands.Export1Click(), out.dir() + "export/index - AB Top.html");
    }
    EXPECT_EQ(out.read("saved.html"), Page("top"));
    // The failed copy leaves no file behind at its target.
    EXPECT_FALSE(fs::exists(out.path() / "!images/a.png"));
    // Each command reports its own missing copy by full path, in the order the commands ran.
    EXPECT_EQ(dialogs.messages,
              (std::vector<std::string>{"Cannot create file \"" + out.dir() + "!images/a.png\".",
                                        "Cannot create file \"" + out.dir() + "export/!images/a.png\"."}));
    // The message names the first failed file and counts the rest: three names give "a" and "2
    // others".
    EXPECT_EQ(CopiesFailedMessage({"a", "b", "c"}), "Cannot create file \"a\" nor 2 others.");
}

TEST_F(ExportCommandsTest, ExportingASubtreeWritesItsIndexIntoTheChosenFolderAndOpensIt)
{
    window.SelectNode(top);
    choosers.folder = std::nullopt;
    // A cancelled folder choice writes nothing and opens nothing.
    EXPECT_EQ(commands.Export1Click(), "");
    EXPECT_EQ(choosers.asked, (std::vector<std::string>{std::string("folder ") + kSelectDirectoryCaption}));
    EXPECT_TRUE(launcher.opened.empty());

    choosers.folder = out.path().string();  // without a trailing slash
    const std::string index = commands.Export1Click();
    EXPECT_EQ(index, out.dir() + "index - AB Top.html");
    // The index has one CRLF-terminated line per tag. Each tree level nests one more blockquote,
    // titles are HTML-escaped, and links are page file names relative to the index.
    EXPECT_EQ(
        out.read("index - AB Top.html"),
        "<html>\r\n<meta charset=\"utf-8\">\r\n<blockquote>\r\n<a href=\"top.html\">A/B: &lt;Top&gt;</a>\r\n<blockquote>\r\n"
        "<a href=\"child.html\">Child</a>\r\n</blockquote>\r\n</blockquote>\r\n</html>\r\n");
    EXPECT_EQ(out.read("child.html"), "<p>child</p>");
    EXPECT_EQ(out.read("!images/a.png"), "PNG");
    // The status bar is left on the last node written.
    EXPECT_EQ(window.status, "Child");
    EXPECT_EQ(launcher.opened, (std::vector<std::string>{index}));
    // The busy state is undone once the export ends.
    EXPECT_EQ(window.busy, 0);
}

// Each status update repaints the bar at once: a big export shows the first node, then at most
// one node per period, and always ends showing its last node.
TEST_F(ExportCommandsTest, TheExportsStatusChangesAtMostOncePerPeriodAndEndsOnTheLastNode)
{
    AddPage(top, "Second", "second", "<p>second</p>");
    // The clock never advances, so after the first node every update is held back until the final
    // flush.
    auto now = std::chrono::steady_clock::time_point{};
    commands.statusClock = [&now] { return now; };
    window.SelectNode(top);
    choosers.folder = out.dir();
    window.statusUpdates = 0;
    ASSERT_NE(commands.Export1Click(), "");
    // With three nodes (Top, Child, Second), only the first and the last reach the status bar: two
    // updates.
    EXPECT_EQ(window.statusUpdates, 2);
    EXPECT_EQ(window.status, "Second");

    std::vector<std::string> shown;
    // Trace: "a" at time zero is shown. "b" and "c" half a period later are held, and "c" replaces
    // "b". "d" a full period after "a" is shown, and "c" is dropped. Flush has nothing pending.
    // "e" a quarter period later is held until its Flush.
    StatusThrottle throttle([&](const std::string& text) { shown.push_back(text); }, kStatusUpdatePeriod,
                            [&now] { return now; });
    throttle.Show("a");
    now += kStatusUpdatePeriod / 2;
    throttle.Show("b");
    throttle.Show("c");
    now += kStatusUpdatePeriod / 2;
    throttle.Show("d");  // a period after "a"
    throttle.Flush();    // nothing held back
    now += kStatusUpdatePeriod / 4;
    throttle.Show("e");
    throttle.Flush();
    EXPECT_EQ(shown, (std::vector<std::string>{"a", "d", "e"}));
}

TEST_F(ExportCommandsTest, TheCollectionIndexIsNamedByTheDateAndLinksThePagesInPlace)
{
    const std::string index = commands.CreateIndexHtml1Click();
    // The name comes from the fixture clock's date, not from a node title.
    EXPECT_EQ(index, Dir() + "index - 123124.html");  // the clock's date is 12/31/24
    const std::string text = temp.read("Collection/index - 123124.html");
    // Links point at the page files where they already are in the collection folder, so nothing is
    // copied.
    EXPECT_NE(text.find("<a href=\"child.html\">Child</a>"), std::string::npos);
    // No folder is asked for: the index goes into the collection directory.
    EXPECT_TRUE(choosers.asked.empty());
    EXPECT_EQ(launcher.opened, (std::vector<std::string>{index}));
}

TEST_F(ExportCommandsTest, AnIndexThatCannotBeWrittenIsReportedAndNotOpened)
{
    window.SelectNode(child);
    // A folder that does not exist makes the index write fail. The message names the index file,
    // and nothing is launched.
    choosers.folder = out.dir() + "no/such/folder";
    EXPECT_EQ(commands.Export1Click(), "");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("index - Child.html"), std::string::npos);
    EXPECT_TRUE(launcher.opened.empty());
}

}  // namespace
}  // namespace ql
