/*
 * These tests drive PageSession through SessionFixture's fakes and cover node selection, page
 * saves from the HTML and Text views, new-clip conversions, the text commands, tree loading and
 * saving, picture localization and renames. Each test creates pages with AddPage or WritePage and
 * acts through window.SelectNode or a command handler. It then checks the page files on disk
 * (Page, temp.read) and what the fakes recorded. Selecting through window.SelectNode runs
 * TVChanging first, so a save of the old page that fails keeps the old node selected.
 */
#include "app/collection/TextTransforms.h"
#include "app/collection/TreeFiles.h"
#include "tests/app/editor/session/SessionFixture.h"

#include <filesystem>
#include <iterator>

namespace ql {
namespace {

namespace fs = std::filesystem;
using test::SessionFixture;

class PageSessionTest : public SessionFixture {};

TEST_F(PageSessionTest, SelectingANodeSavesTheOldPageAndShowsTheNewOne)
{
    TreeNode* a = AddPage(nullptr, "A", "A", "<p>a</p>\r\n");
    TreeNode* b = AddPage(nullptr, "B", "B", "<p>b</p>\r\n");
    views.active = kViewHtml;
    window.SelectNode(a);
    EXPECT_EQ(views.htmlLoadedFile, File("A"));
    EXPECT_EQ(window.status, "[FILENAME] " + File("A"));

    views.htmlDocument = "<p>edited a</p>";
    views.htmlDirty = true;
    // Leaving A with dirty HTML saves A first. The file's previous content goes to html.bak, and
    // the saved document gets a trailing CRLF ("<p>edited a</p>" becomes "<p>edited a</p>\r\n").
    window.SelectNode(b);
    EXPECT_EQ(Page("A"), "<p>edited a</p>\r\n");
    EXPECT_EQ(temp.read("Collection/html.bak"), "<p>a</p>\r\n");
    EXPECT_EQ(settings.CurrentNodeId, "B");
    EXPECT_EQ(views.htmlLoadedFile, File("B"));
    EXPECT_EQ(tree.Selected(), b);
}

// The HTML view's document goes back in the set its page was read in; a set that cannot be
// written keeps the edits in the view and the page as it was.
TEST_F(PageSessionTest, TheHtmlViewSavesInThePagesCharset)
{
    TreeNode* a = AddPage(nullptr, "A", "A", "old\r\n");
    views.active = kViewHtml;
    window.SelectNode(a);
    views.htmlDocument = "<meta charset=gb2312>\xE4\xBD\xA0\xE5\xA5\xBD\r\n";
    views.htmlCharset = "GBK";
    views.htmlDirty = true;
    // The UTF-8 bytes of the document are written back as the GBK bytes for the same text, which
    // turns those six bytes into four, because htmlCharset names GBK.
    ASSERT_TRUE(session->SaveCurrentPage(""));
    EXPECT_EQ(Page("A"), "<meta charset=gb2312>\xC4\xE3\xBA\xC3\r\n");

    views.htmlCharset = "x-user-defined";
    views.htmlDirty = true;
    // A charset the save cannot encode into fails the save. The file keeps its last content, the
    // view stays dirty and one message names the charset.
    EXPECT_FALSE(session->SaveCurrentPage(""));
    EXPECT_EQ(Page("A"), "<meta charset=gb2312>\xC4\xE3\xBA\xC3\r\n");
    EXPECT_TRUE(views.htmlDirty);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("x-user-defined"), std::string::npos);
}

TEST_F(PageSessionTest, AFailedSaveIsReportedAndKeepsTheEditsAndTheSelection)
{
    TreeNode* a = AddPage(nullptr, "A", "A", "old a\r\n");
    TreeNode* b = AddPage(nullptr, "B", "B", "old b\r\n");
    views.active = kViewText;
    window.SelectNode(a);
    views.text = "typed";
    views.textModified = true;
    // A folder in the page's place is not written over, and the box says why.
    fs::remove(File("A"));
    fs::create_directory(File("A"));
    // Selecting B requires saving A first. A folder in A's place makes that save fail, so
    // TVChanging refuses and A stays selected with its typed text.
    window.SelectNode(b);
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{std::string(kSavingFailed) + ": " + File("A") + " is not a regular file."});
    EXPECT_EQ(tree.Selected(), a);
    EXPECT_TRUE(views.textModified);
    EXPECT_EQ(views.text, "typed");
    EXPECT_FALSE(session->SaveCurrentPage(""));

    // An empty HTML document is never written over the page.
    fs::remove(File("A"));
    WritePage("A", "keep\r\n");
    views.active = kViewHtml;
    views.htmlDirty = true;
    views.htmlDocument = "";
    // Even with the dirty flag set, an empty document makes the save fail and leaves the file
    // untouched.
    EXPECT_FALSE(session->SaveCurrentPage(""));
    EXPECT_EQ(Page("A"), "keep\r\n");
}

TEST_F(PageSessionTest, SavingWritesTheFileTheDocumentCameFrom)
{
    TreeNode* a = AddPage(nullptr, "A", "A", "a\r\n");
    AddPage(nullptr, "B", "B", "b\r\n");
    views.active = kViewText;
    window.SelectNode(a);
    views.text = "edited a\r\n";
    views.textModified = true;
    // The current page moves on while the view still holds A (a new clip's page being prepared).
    ASSERT_TRUE(session->PreparePageFile("B"));
    EXPECT_TRUE(session->SaveCurrentPage(""));
    EXPECT_EQ(Page("A"), "edited a\r\n");
    EXPECT_EQ(Page("B"), "b\r\n");
    EXPECT_FALSE(views.textModified);
    // Nothing to save is no failure, and writes nothing.
    EXPECT_TRUE(session->SaveCurrentPage(""));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PageSessionTest, APageTheTextViewCannotReadLeavesNoOtherPageInIt)
{
    TreeNode* a = AddPage(nullptr, "A", "A", "a text\r\n");
    TreeNode* b = AddPage(nullptr, "B", "B", "");
    // Growing B past kMaxPageBytes makes the Text view refuse to read it.
    fs::resize_file(File("B"), kMaxPageBytes + 1);  // sparse: too big to take in
    views.active = kViewText;
    window.SelectNode(a);
    // Even though B cannot be read, the selection still moves: the view is emptied, left
    // unmodified, and the user is told "Cannot open".
    window.SelectNode(b);
    EXPECT_EQ(tree.Selected(), b);
    EXPECT_EQ(views.text, "");
    EXPECT_FALSE(views.textModified);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"Cannot open " + File("B")});
    // Nothing of A's is saved anywhere, and A is not written by what is typed now.
    EXPECT_TRUE(session->SaveCurrentPage(""));
    EXPECT_EQ(fs::file_size(File("B")), kMaxPageBytes + 1);
    views.text = "typed";
    views.textModified = true;
    // Text typed while B was shown is not saved into A when A is selected again.
    window.SelectNode(a);
    EXPECT_EQ(Page("A"), "a text\r\n");
}

TEST_F(PageSessionTest, PreparePageFileCreatesAndNormalisesThePage)
{
    settings.AutoChangeTxtToHtml = true;
    // An empty id and an id that climbs out of the folder with ".." are both rejected.
    EXPECT_FALSE(session->PreparePageFile(""));  // no page known yet
    EXPECT_FALSE(session->PreparePageFile("../escape"));
    ASSERT_TRUE(session->PreparePageFile("fresh"));
    EXPECT_TRUE(fs::exists(File("fresh")));
    EXPECT_EQ(Page("fresh"), "");

    WritePage("plain", "a\r\nb\r\n");
    views.active = kViewText;
    // In the Text view a plain page stays as it is. Shown in the Browse view with
    // AutoChangeTxtToHtml, each CRLF line gets "<br>" before its line end, and CurrentPageTime is
    // reset to 0.
    session->PreparePageFile("plain");
    EXPECT_EQ(Page("plain"), "a\r\nb\r\n");
    views.active = kViewBrowse;
    session->ShowCurrentPage("plain");
    EXPECT_EQ(Page("plain"), "a<br>\r\nb<br>\r\n");
    EXPECT_EQ(views.browsed, File("plain"));
    EXPECT_EQ(settings.CurrentPageTime, 0);
}

TEST_F(PageSessionTest, NewClipConversionsRunOnceAndNotForImportedHomepages)
{
    settings.AutoCleanUp = true;
    settings.AutoUnicode = true;
    WritePage("clip", "x?&nbsp;y\r\n");
    // ExpectNewClip arms the new-clip conversions for one show. Here they add kUnicodeMetaLine and
    // turn "x?&nbsp;y" into "x&nbsp;y", and the flag is cleared afterwards.
    session->ExpectNewClip();
    session->ShowCurrentPage("clip");
    EXPECT_EQ(Page("clip"), std::string(kUnicodeMetaLine) + "\r\nx&nbsp;y\r\n");
    EXPECT_FALSE(session->NewClipExpected());
    session->ShowCurrentPage("clip");  // once only
    EXPECT_EQ(Page("clip"), std::string(kUnicodeMetaLine) + "\r\nx&nbsp;y\r\n");

    WritePage("home", "<meta content=\"charset=unicode\">?&nbsp;\r\n");
    // When a homepage import is also expected, the page's "charset=unicode" content is emptied and
    // the "?" stays. The import flag is cleared too.
    session->ExpectHomepageImport();
    session->ExpectNewClip();
    session->ShowCurrentPage("home");
    EXPECT_EQ(Page("home"), "<meta content=\"\">?&nbsp;\r\n");
    EXPECT_FALSE(session->HomepageImportExpected());
}

TEST_F(PageSessionTest, TextCommandsRewriteTheOpenPage)
{
    const std::string page = "<html>\r\n<body>\xC2&amp;</body>\r\n</html>\r\n";
    TreeNode* a = AddPage(nullptr, "A", "A", page);
    window.SelectNode(a);
    // BtnUnicodeClick toggles: the first click adds the kUnicodeMetaLine line, the second removes
    // it. The clean-up then drops the stray lead byte before "&amp;".
    session->BtnUnicodeClick();
    EXPECT_EQ(Page("A"), std::string(kUnicodeMetaLine) + "\r\n" + page);
    session->BtnUnicodeClick();
    EXPECT_EQ(Page("A"), page);
    session->BtnCleanupClick();
    EXPECT_EQ(Page("A"), "<html>\r\n<body>&amp;</body>\r\n</html>\r\n");

    views.active = kViewText;
    views.renderedText = "rendered words";
    // Pure Text asks before rendering. "No" leaves the Text view as it was; "yes" replaces it with
    // the rendered text and marks it modified, so it will be saved.
    dialogs.answer = false;
    session->ToolButton8Click();
    EXPECT_NE(views.text, "rendered words");
    dialogs.answer = true;
    session->ToolButton8Click();
    EXPECT_EQ(views.text, "rendered words");
    EXPECT_TRUE(views.textModified);
    EXPECT_EQ(dialogs.questions.back(), "Pure Text: Clear all html tag and keep only pure text?");
}

TEST_F(PageSessionTest, TreeLoadsOnceAndSelectsTheLastNode)
{
    CollectionTree saved;
    TreeNode* x = saved.AddNode(nullptr, Attach::LastChild, "X");
    saved.SetPageId(x, "X");
    TreeNode* y = saved.AddNode(x, Attach::LastChild, "Y");
    saved.SetPageId(y, "Y");
    ASSERT_EQ(SaveTreeFiles(Dir(), saved, [] { return 1u; }), TreeSave::Saved);
    WritePage("Y", "y page");

    tree.SetLoaded(false);
    // LastNode is a position in tree order, so 1 selects Y, the child, and makes Y the current
    // node.
    settings.LastNode = 1;
    session->LoadTreeOnce();
    ASSERT_EQ(tree.Count(), 2u);
    EXPECT_EQ(tree.Selected(), tree.NodeAt(1));
    EXPECT_EQ(settings.CurrentNodeId, "Y");
    // Once the tree is loaded, a second LoadTreeOnce reads nothing.
    session->LoadTreeOnce();  // no second load
    EXPECT_EQ(tree.Count(), 2u);

    tree.Select(tree.NodeAt(0));
    views.active = kViewHtml;
    // Saving the editor state records the selected node's position and the active view.
    ASSERT_TRUE(session->SaveEditorState());
    EXPECT_EQ(settings.LastNode, 0);
    EXPECT_EQ(settings.ActiveTabIndex, kViewHtml);
}

TEST_F(PageSessionTest, ANodeLoadedWithoutIdGetsAPageOfItsOwn)
{
    temp.write("Collection/tvframe", "A\r\nNo id\r\n");
    // With tvdata one line short, the second node loads without a page id and is given a new one.
    temp.write("Collection/tvdata", "A\r\n");  // one line short
    WritePage("A", "a page\r\n");
    tree.SetLoaded(false);
    settings.LastNode = 0;
    views.active = kViewText;
    session->LoadTreeOnce();
    ASSERT_EQ(tree.Count(), 2u);
    TreeNode* noId = tree.NodeAt(1);
    ASSERT_TRUE(noId->HasPageId());
    const std::string id = noId->PageId();

    window.SelectNode(noId);
    EXPECT_EQ(settings.CurrentPageFile, File(id));
    EXPECT_EQ(views.text, "");
    views.text = "typed into the second node";
    views.textModified = true;
    window.SelectNode(tree.NodeAt(0));
    EXPECT_EQ(Page("A"), "a page\r\n");
    EXPECT_EQ(Page(id), "typed into the second node\r\n");
    ASSERT_TRUE(session->SaveEditorState());
    // The new id is written as tvdata's second line when the state is saved.
    EXPECT_EQ(temp.read("Collection/tvdata"), "A\r\n" + id + "\r\n");
}

TEST_F(PageSessionTest, AFailedTreeSaveIsReported)
{
    TreeNode* a = AddPage(nullptr, "Page A", "A", "a\r\n");
    tree.Select(a);
    // A folder in the place of "tvdata" makes its replacement fail.
    fs::create_directories(Dir() + "tvdata/keep");
    EXPECT_EQ(session->SaveTreeFiles(tree), TreeSave::Failed);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].rfind(std::string(kSavingFailed) + ": the collection tree", 0), 0u)
        << dialogs.messages[0];
    EXPECT_NE(dialogs.messages[0].find("tvdata"), std::string::npos);

    // Closing the form tries the tree save again and reports that failure too. Adding a clip whose
    // node is missing from the saved tree adds a third message.
    session->FormClose();
    EXPECT_EQ(dialogs.messages.size(), 2u);
    // A new clip's node that is not in the saved tree is reported too.
    clips->SetClipTarget(a);
    clips->AddTextClip("clip");
    EXPECT_EQ(dialogs.messages.size(), 3u);
}

TEST_F(PageSessionTest, TreeFilesThatCannotBeReadAreNeverOverwritten)
{
    temp.write("Collection/tvframe", "Kept\r\n");
    // A folder where "tvdata" should be: it is there but cannot be read.
    fs::create_directories(Dir() + "tvdata/keep");
    tree.SetLoaded(false);
    // A tvdata path that exists but cannot be read is reported once, and later saves of the tree
    // and the state fail instead of writing over the kept files.
    session->LoadTreeOnce();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("could not be read"), std::string::npos) << dialogs.messages[0];
    session->LoadTreeOnce();  // told once
    EXPECT_EQ(dialogs.messages.size(), 1u);

    // The user goes on with an empty tree; the files on disk stay as they are.
    TreeNode* n = AddPage(nullptr, "New node", "New node", "");
    tree.Select(n);
    EXPECT_EQ(session->SaveTreeFiles(tree), TreeSave::Failed);
    EXPECT_FALSE(session->SaveEditorState());
    EXPECT_EQ(temp.read("Collection/tvframe"), "Kept\r\n");
    EXPECT_TRUE(fs::is_directory(Dir() + "tvdata"));
    EXPECT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[1].rfind(kSavingFailed, 0), 0u);
}

TEST_F(PageSessionTest, AStructureWhoseIdsWereLostIsShownButNeverSavedOver)
{
    // Only tvframe exists. The nodes get distinct ids and the message names "tvdata", but nothing
    // may be saved that would pair this structure with new ids.
    temp.write("Collection/tvframe", "Topic\r\n\tClip\r\n");
    tree.SetLoaded(false);
    session->LoadTreeOnce();
    ASSERT_EQ(tree.Count(), 2u);
    EXPECT_EQ(tree.NodeAt(1)->Text(), "Clip");
    EXPECT_NE(tree.NodeAt(0)->PageId(), tree.NodeAt(1)->PageId());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("\"tvdata\""), std::string::npos) << dialogs.messages[0];
    // The shown node gets no page no saved tree would name; nothing typed makes one.
    EXPECT_EQ(tree.Selected(), tree.NodeAt(0));
    views.active = kViewHtml;
    window.SelectNode(tree.NodeAt(1));
    views.htmlDocument = "typed";
    views.htmlDirty = true;
    EXPECT_FALSE(session->SaveCurrentPage(""));
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()), 1);  // tvframe alone
    views.htmlDirty = false;

    tree.AddNode(nullptr, Attach::LastChild, "Added later");
    EXPECT_FALSE(session->SaveEditorState());
    EXPECT_EQ(temp.read("Collection/tvframe"), "Topic\r\n\tClip\r\n");
    EXPECT_FALSE(fs::exists(Dir() + "tvdata"));
}

// A load tells once what it could not keep: the ".bak" copies of a sound pair that could not be
// written (a folder stands in their place), and, for a page list whose lines are indented, that
// the nodes got new pages and where the files as they were are kept.
TEST_F(PageSessionTest, WhatATreeLoadCouldNotKeepIsToldOnceWithWhereAndWhy)
{
    temp.write("Collection/tvframe", "Topic\r\n");
    temp.write("Collection/tvdata", "Topic\r\n");
    // A folder at tvframe.bak stops the backup copies. Two loads still give only one message,
    // which names both copies and the reason.
    fs::create_directories(Dir() + "tvframe.bak/keep");
    CollectionTree loaded, again;
    session->LoadTreeFiles(loaded);
    session->LoadTreeFiles(again);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].rfind(std::string(kSavingFailed) + ": the copies of the collection tree", 0), 0u);
    EXPECT_NE(dialogs.messages[0].find("\"tvframe.bak\" and \"tvdata.bak\") in " + Dir() +
                                       " could not be written (cannot read " + Dir() + "tvframe.bak"),
              std::string::npos)
        << dialogs.messages[0];

    dialogs.messages.clear();
    // Indented tvdata lines give no usable page id. The nodes get new pages, and the files as they
    // were are kept with a ".damaged" suffix.
    temp.write("Collection/tvframe", "Topic\r\n\tChild\r\n");
    temp.write("Collection/tvdata", "Topic\r\n\tChild\r\n");
    tree.SetLoaded(false);
    session->LoadTreeOnce();
    CollectionTree copy;
    session->LoadTreeFiles(copy);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("1 node(s) had no usable page id"), std::string::npos) << dialogs.messages[0];
    EXPECT_NE(dialogs.messages[0].find("kept as \"tvframe.damaged\" and \"tvdata.damaged\" in " + Dir()),
              std::string::npos)
        << dialogs.messages[0];
    EXPECT_EQ(temp.read("Collection/tvdata.damaged"), "Topic\r\n\tChild\r\n");
}

TEST_F(PageSessionTest, PagesSharedByDuplicateIdsAreSplitAndToldOnce)
{
    temp.write("Collection/tvframe", "One\r\nTwo\r\n");
    // Two nodes name the same page. On load the second gets a new id and a copy of the page, so
    // edits to one no longer reach the other.
    temp.write("Collection/tvdata", "Same\r\nSame\r\n");
    WritePage("Same", "<p>both</p>\r\n");
    tree.SetLoaded(false);
    session->LoadTreeOnce();
    ASSERT_EQ(tree.Count(), 2u);
    const std::string second = tree.NodeAt(1)->PageId();
    EXPECT_NE(second, "Same");
    EXPECT_EQ(Page(second), "<p>both</p>\r\n");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("shared a page"), std::string::npos) << dialogs.messages[0];

    // Editing one node's page leaves the other's alone.
    views.active = kViewText;
    window.SelectNode(tree.NodeAt(1));
    views.text = "only two";
    views.textModified = true;
    window.SelectNode(tree.NodeAt(0));
    EXPECT_EQ(Page("Same"), "<p>both</p>\r\n");
    EXPECT_EQ(Page(second), "only two\r\n");

    // Another copy of the tree (the Save homepage dialog's) finds nothing more to tell.
    CollectionTree copy;
    // Loading another copy of the tree gives its second node the same new id and adds no message.
    session->LoadTreeFiles(copy);
    EXPECT_EQ(copy.NodeAt(1)->PageId(), second);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(PageSessionTest, ViewChangesAndTheClearCommand)
{
    TreeNode* a = AddPage(nullptr, "A", "A", "<p>a</p>\r\n");
    views.active = kViewHtml;
    window.SelectNode(a);
    views.htmlDirty = true;
    views.htmlDocument = "<p>changed</p>";
    // Leaving the HTML view saves its dirty document. Changing to the Text view then loads the
    // saved page, unmodified.
    EXPECT_TRUE(session->PageControl1Changing());
    EXPECT_EQ(Page("A"), "<p>changed</p>\r\n");
    views.active = kViewText;
    session->PageControl1Change();
    EXPECT_EQ(views.text, "<p>changed</p>\r\n");
    EXPECT_FALSE(views.textModified);

    dialogs.answer = false;
    // Empty asks first: "no" leaves the page, "yes" writes it as an empty file.
    session->ToolButton12Click();
    EXPECT_EQ(Page("A"), "<p>changed</p>\r\n");
    dialogs.answer = true;
    session->ToolButton12Click();
    EXPECT_EQ(Page("A"), "");
    EXPECT_EQ(dialogs.questions.back(), "Empty: Clear all, are you sure?");

    // The page cleared is the one the view shows, even while another is being made current.
    WritePage("A", "a again\r\n");
    WritePage("B", "b stays\r\n");
    // A is shown while B is only prepared as current; Empty must clear A, the page in the view.
    session->ShowCurrentPage("A");
    ASSERT_TRUE(session->PreparePageFile("B"));
    session->ToolButton12Click();
    EXPECT_EQ(Page("A"), "");
    EXPECT_EQ(Page("B"), "b stays\r\n");
}

TEST_F(PageSessionTest, OpenedFileReplacesThePageWithItsPicturesKept)
{
    TreeNode* a = AddPage(nullptr, "A", "A", "old\r\n");
    views.active = kViewHtml;
    window.SelectNode(a);
    temp.write("elsewhere/pic.gif", "GIF");
    const std::string file = temp.write("elsewhere/doc.html", "<p><img src=\"pic.gif\"></p>\r\n").string();
    dialogs.file = file;
    // Opening a file loads it into the HTML view and arms localization. When the document
    // completes, the picture is copied into the images folder and its src is rewritten to
    // "!images\pic.gif". The picture is also recorded in the page's ini section, the view goes to
    // Browse, the pending work and forced save are cleared, and the busy count ends balanced.
    session->ToolButton46Click();
    EXPECT_EQ(session->PendingDocumentWork(), DocumentWork::Localize);
    EXPECT_EQ(views.htmlLoadedFile, file);
    session->dtDocumentComplete();
    EXPECT_EQ(Page("A"), "<p><img src=\"!images\\pic.gif\"></p>\r\n");
    EXPECT_EQ(ini->ReadString("A", "pic.gif", ""), "1");
    EXPECT_EQ(views.active, kViewBrowse);
    EXPECT_EQ(session->PendingDocumentWork(), DocumentWork::None);
    EXPECT_FALSE(session->SaveForced());
    EXPECT_EQ(window.busy, 0);
}

TEST_F(PageSessionTest, PicturesWaitingForAnotherPageLeaveTheCurrentOneAlone)
{
    clipSourceUrl = "https://ex.org/";
    WritePage("A", "<a href=\"x.html\">a</a>\r\n");
    WritePage("B", "<a href=\"y.html\">b</a>\r\n");
    session->PreparePageFile("A");
    session->ArmPictureLocalization(File("A"));
    // Pictures were armed for A, but B is now current, so completing the document leaves B
    // unchanged, keeps the HTML view and drops the pending work.
    session->PreparePageFile("B");  // the new page's selection went elsewhere
    views.active = kViewHtml;
    session->dtDocumentComplete();
    EXPECT_EQ(Page("B"), "<a href=\"y.html\">b</a>\r\n");
    EXPECT_EQ(views.active, kViewHtml);
    EXPECT_EQ(session->PendingDocumentWork(), DocumentWork::None);

    // Armed for B, relative links are made absolute with clipSourceUrl, and the view goes to
    // Browse.
    session->ArmPictureLocalization(File("B"));
    session->dtDocumentComplete();
    EXPECT_EQ(Page("B"), "<a href=\"https://ex.org/y.html\">b</a>\r\n");
    EXPECT_EQ(views.active, kViewBrowse);
}

TEST_F(PageSessionTest, PicturesThatCannotBeCopiedAreNamedAndKeptOnline)
{
    clipSourceUrl = "https://ex.org/";
    temp.write("cache/a.png", "PNG");
    cache["https://ex.org/a.png"] = temp.dir() + "cache/a.png";
    // A file where the images folder belongs makes the copy fail. Both tags fall back to the
    // absolute URL, the message counts the one address once, and no picture record is made.
    temp.write("Collection/!images", "a file where the images folder belongs");
    WritePage("A", "<p><img src=\"a.png\"><img src=\"a.png\"></p>\r\n");
    session->PreparePageFile("A");
    session->ArmPictureLocalization(File("A"));
    views.active = kViewHtml;
    session->dtDocumentComplete();
    EXPECT_EQ(Page("A"), "<p><img src=\"https://ex.org/a.png\"><img src=\"https://ex.org/a.png\"></p>\r\n");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("1 picture(s) could not be copied"), std::string::npos) << dialogs.messages[0];
    EXPECT_NE(dialogs.messages[0].find("\r\nhttps://ex.org/a.png"), std::string::npos);
    EXPECT_TRUE(ini->ReadSection("A").empty());
    EXPECT_EQ(views.active, kViewBrowse);
}

TEST_F(PageSessionTest, APageWithABaseAddressIsNeitherWalkedNorGivenAnother)
{
    clipSourceUrl = "https://ex.org/";
    temp.write("cache/a.png", "PNG");
    cache["https://ex.org/a.png"] = temp.dir() + "cache/a.png";
    const std::string text =
        "<BASE href=\"https://ex.org/\">\r\n<!-- From: \"https://ex.org/\" -->\r\n<img src=\"a.png\"><a href=\"x.html\">x</a>\r\n";
    WritePage("A", text);
    session->PreparePageFile("A");
    session->ArmPictureLocalization(File("A"));
    views.active = kViewHtml;
    session->dtDocumentComplete();
    // With a BASE tag the page is written back unchanged and no images folder is created, yet the
    // view still switches to Browse.
    EXPECT_EQ(Page("A"), text);
    EXPECT_FALSE(fs::exists(settings.ImagesDir));
    EXPECT_EQ(views.active, kViewBrowse);  // still shown as a new clip
}

TEST_F(PageSessionTest, RenamedPageIsFollowedBySaves)
{
    TreeNode* a = AddPage(nullptr, "A", "A", "a\r\n");
    views.active = kViewText;
    window.SelectNode(a);
    fs::rename(File("A"), File("A2"));
    tree.SetPageId(a, "A2");
    // After NotePageRenamed, saves go to A2, nothing recreates A, and the current page file
    // follows the rename.
    session->NotePageRenamed("A", "A2");
    views.text = "after rename\r\n";
    views.textModified = true;
    ASSERT_TRUE(session->SaveCurrentPage(""));
    EXPECT_EQ(Page("A2"), "after rename\r\n");
    EXPECT_FALSE(fs::exists(File("A")));
    EXPECT_EQ(settings.CurrentPageFile, File("A2"));
}

TEST_F(PageSessionTest, PageIdsAreOnlyReadFromALoadedTree)
{
    TreeNode* a = AddPage(nullptr, "A", "A", "");
    EXPECT_EQ(session->PageIdOfNode(a), "A");
    EXPECT_EQ(session->PageFileOfNode(a), File("A"));
    // Once the tree is marked unloaded, PageIdOfNode returns "" even for a node that has an id,
    // and also for null.
    tree.SetLoaded(false);
    EXPECT_EQ(session->PageIdOfNode(a), "");
    EXPECT_EQ(session->PageIdOfNode(nullptr), "");
}

}  // namespace
}  // namespace ql
