/*
 * Tests the tree editing commands of TreeOperations: deleting a subtree with its pages, folders
 * and picture records, renaming, dragging, adding nodes and stepping through the tree. Two free
 * functions are tested too: one maps a drop hit-test to an attach mode, the other maps children
 * and expansion to an icon. SessionFixture supplies a temporary collection with its tree, views,
 * window, dialogs and the images ini. The helpers here read the saved tree file and create picture
 * files. Each test checks both the tree in memory and the files: page files named by page id, one
 * ini section of picture names per page, and the "tvdata" tree file, which every operation saves
 * at once. ScopedFileSizeLimit stands for a full disk. It checks that failures are reported and
 * that they leave the saved tree and its pages consistent.
 */
#include "app/editor/TreeOperations.h"

#include "app/collection/TreeFiles.h"
#include "tests/app/editor/session/SessionFixture.h"
#include "tests/support/FileSizeLimit.h"

#include <filesystem>

namespace ql {
namespace {

namespace fs = std::filesystem;

// Label and icon attach as last child, nowhere as last sibling, indent before the node, and button
// as first sibling. In combinations, label wins over indent and indent wins over button. A
// right-side hit or no flag gives no drop.
TEST(NodeMoveTest, HitTestGivesTheAttachMode)
{
    EXPECT_EQ(NodeMoveAttachForHit(kHitOnLabel), Attach::LastChild);
    EXPECT_EQ(NodeMoveAttachForHit(kHitOnIcon), Attach::LastChild);
    EXPECT_EQ(NodeMoveAttachForHit(kHitNowhere), Attach::LastSibling);
    EXPECT_EQ(NodeMoveAttachForHit(kHitOnIndent), Attach::InsertBefore);
    EXPECT_EQ(NodeMoveAttachForHit(kHitOnButton), Attach::FirstSibling);
    EXPECT_EQ(NodeMoveAttachForHit(kHitOnButton | kHitOnIndent), Attach::InsertBefore);
    EXPECT_EQ(NodeMoveAttachForHit(kHitOnLabel | kHitOnIndent), Attach::LastChild);
    EXPECT_EQ(NodeMoveAttachForHit(kHitOnRight), std::nullopt);
    EXPECT_EQ(NodeMoveAttachForHit(0), std::nullopt);
}

// A node without children is a leaf whatever its expansion.
TEST(NodeMoveTest, IconsByChildrenAndExpansion)
{
    EXPECT_EQ(NodeIcon(false, false), kIconLeaf);
    EXPECT_EQ(NodeIcon(false, true), kIconLeaf);
    EXPECT_EQ(NodeIcon(true, true), kIconExpanded);
    EXPECT_EQ(NodeIcon(true, false), kIconCollapsed);
}

class TreeOperationsTest : public test::SessionFixture {
protected:
    TreeOperations ops{*session, views, window, dialogs, ini.get()};

    // The saved tree file, compared as whole text with its CRLF line ends.
    std::string TreeData() const { return temp.read("Collection/tvdata"); }
    void Picture(const std::string& name) const { temp.write("Collection/!images/" + name, "gif"); }
    // Looks in the images folder named by the settings, where Picture writes.
    bool PictureExists(const std::string& name) const { return fs::exists(settings.ImagesDir + name); }
};

TEST_F(TreeOperationsTest, DeletingTheOnlyTopLevelNodeIsRefusedButItsChildMayGo)
{
    TreeNode* top = AddPage(nullptr, "Top", "Top", "t");
    TreeNode* child = AddPage(top, "Child", "Child", "c");
    // A null node and the only top-level node are refused with a message, before any question.
    ops.DeleteNodeTree(nullptr);
    ops.DeleteNodeTree(top);
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{kPleaseSelectNode, kCannotDeleteLastNode}));
    EXPECT_TRUE(dialogs.questions.empty());
    EXPECT_EQ(tree.Count(), 2u);

    dialogs.answer = false;
    // A "no" to the question keeps the node.
    ops.DeleteNodeTree(child);
    EXPECT_EQ(dialogs.questions, std::vector<std::string>{"Delete: Delete \"Child\" and all its subitems?"});
    EXPECT_EQ(tree.Count(), 2u);
    dialogs.answer = true;
    ops.DeleteNodeTree(child);
    EXPECT_EQ(tree.Count(), 1u);
    EXPECT_FALSE(fs::exists(File("Child")));
    // The deletion also rewrites the tree file.
    EXPECT_EQ(TreeData(), "Top\r\n");  // saved at once
}

TEST_F(TreeOperationsTest, DeleteRemovesPagesFoldersAndRecordsAndOffersEachPictureOnce)
{
    AddPage(nullptr, "Keep", "Keep", "k");
    TreeNode* a = AddPage(nullptr, "A", "A", "a");
    AddPage(a, "B", "B", "b");
    // A folder named by the page id, with nested contents, goes with the page.
    temp.write("Collection/A/inner/file.txt", "x");
    Picture("one.gif");
    Picture("two.gif");
    EXPECT_TRUE(ini->WriteString("A", "one.gif", "1"));
    EXPECT_TRUE(ini->WriteString("A", "gone.gif", "1"));  // its file is already gone
    EXPECT_TRUE(ini->WriteString("B", "one.gif", "1"));   // the same picture under two pages
    EXPECT_TRUE(ini->WriteString("B", "two.gif", "1"));
    EXPECT_TRUE(ini->WriteString("Keep", "two.gif", "1"));
    window.SelectNode(a);

    dialogs.answer = true;
    std::vector<std::string> pictures;
    // Each picture is listed once, and only if its file exists. B is visited before A, so B's
    // one.gif and two.gif come first and A adds nothing new. gone.gif has no file. two.gif is
    // offered although Keep also records it.
    EXPECT_TRUE(ops.DeleteNodeFiles(a, pictures));
    EXPECT_EQ(pictures, (std::vector<std::string>{"one.gif", "two.gif"}));  // children first
    EXPECT_FALSE(fs::exists(File("A")));
    EXPECT_FALSE(fs::exists(File("B")));
    EXPECT_FALSE(fs::exists(Dir() + "A"));
    // Both deleted pages' sections go and the kept page's stays.
    EXPECT_FALSE(ini->SectionExists("A"));
    EXPECT_FALSE(ini->SectionExists("B"));
    EXPECT_TRUE(ini->SectionExists("Keep"));
    EXPECT_TRUE(fs::exists(File("Keep")));
    EXPECT_EQ(tree.Count(), 1u);
}

TEST_F(TreeOperationsTest, ThePictureQuestionWarnsAndNoKeepsTheFiles)
{
    AddPage(nullptr, "Keep", "Keep", "k");
    TreeNode* a = AddPage(nullptr, "A", "A", "a");
    TreeNode* b = AddPage(nullptr, "B", "B", "b");
    Picture("p.gif");
    Picture("q.gif");
    EXPECT_TRUE(ini->WriteString("A", "p.gif", "1"));
    EXPECT_TRUE(ini->WriteString("A", "q.gif", "1"));
    EXPECT_TRUE(ini->WriteString("B", "q.gif", "1"));
    window.SelectNode(a);

    // The first answer confirms the deletion; the second declines deleting the pictures.
    dialogs.answers = {true, false};
    ops.DeleteNodeTree(a);
    ASSERT_EQ(dialogs.questions.size(), 2u);
    // Each picture is numbered and followed by a space, under a rule of dashes.
    EXPECT_EQ(dialogs.questions[1], "Delete Images: These image files are related to current node:\n" +
                                        std::string(46, '-') +
                                        "\n\n(1)p.gif (2)q.gif \n\nDo you want to delete all of them?\n"
                                        "Note: these images may also used by other pages.");
    EXPECT_TRUE(PictureExists("p.gif"));
    EXPECT_TRUE(PictureExists("q.gif"));
    EXPECT_FALSE(ini->SectionExists("A"));
    EXPECT_EQ(tree.Selected(), b);  // the next sibling takes the selection

    // This time both answers are yes. q.gif goes, and p.gif stays because A's record of it was
    // removed with A.
    dialogs.answers = {true, true};
    ops.DeleteNodeTree(b);
    EXPECT_FALSE(PictureExists("q.gif"));
    EXPECT_TRUE(PictureExists("p.gif"));
    // B was the last top-level node, so its previous sibling is selected.
    EXPECT_EQ(settings.CurrentNodeId, "Keep");  // the previous sibling, as the last one went
}

TEST_F(TreeOperationsTest, NodesWithoutAValidIdDeleteNoFile)
{
    AddPage(nullptr, "Keep", "Keep", "k");
    TreeNode* bad = tree.AddNode(nullptr, Attach::LastSibling, "Bad");
    // An id of ".." would resolve outside the collection folder.
    tree.SetPageId(bad, "..");
    TreeNode* shared = tree.AddNode(nullptr, Attach::LastSibling, "Shared");
    tree.SetPageId(shared, "Keep");  // another node shows the same page
    temp.write("outside.html", "x");
    std::vector<std::string> pictures;
    EXPECT_TRUE(ops.DeleteNodeFiles(bad, pictures));
    EXPECT_TRUE(ops.DeleteNodeFiles(shared, pictures));
    // Neither node's deletion touches a file: not the outside file, not the collection folder, not
    // the page that Keep shares.
    EXPECT_TRUE(fs::exists(temp.dir() + "outside.html"));
    EXPECT_TRUE(fs::is_directory(Dir()));
    EXPECT_TRUE(fs::exists(File("Keep")));
    EXPECT_EQ(tree.Count(), 1u);
}

TEST_F(TreeOperationsTest, NothingWritesTheOpenPageAfterItsNodeWasDeleted)
{
    AddPage(nullptr, "Keep", "Keep", "k");
    TreeNode* a = AddPage(nullptr, "A", "A", "a");
    views.active = kViewHtml;
    window.SelectNode(a);
    views.htmlDocument = "<p>edited</p>";
    // A dirty HTML view with a forced save pending: the deleted page must not be written back.
    views.htmlDirty = true;
    session->ForceNextSave();
    ops.DeleteNodeTree(a);
    EXPECT_FALSE(fs::exists(File("A")));
    EXPECT_EQ(settings.CurrentNodeId, "Keep");  // the remaining node was selected and shown
    views.htmlDirty = true;
    // This save goes to Keep's page, which is now shown, so A's file is not recreated.
    EXPECT_TRUE(session->SaveCurrentPage(""));
    EXPECT_FALSE(fs::exists(File("A")));
    EXPECT_EQ(TreeData(), "Keep\r\n");
}

TEST_F(TreeOperationsTest, RenameMovesThePageAndItsPictureRecordsAndTheOpenPageFollows)
{
    TreeNode* a = AddPage(nullptr, "Old", "Old", "page");
    temp.write("Collection/Old/x.txt", "folder");
    EXPECT_TRUE(ini->WriteString("Old", "p.gif", "1"));
    views.active = kViewText;
    window.SelectNode(a);

    // A blank caption is refused: the node keeps its name and page.
    EXPECT_FALSE(ops.TVEdited(a, " \t"));
    EXPECT_EQ(a->Text(), "Old");
    EXPECT_EQ(Page("Old"), "page");

    // The rename moves the page file and the picture section to the new id, repoints the open page
    // and saves the tree.
    ASSERT_TRUE(ops.TVEdited(a, "New"));
    EXPECT_EQ(a->Text(), "New");
    EXPECT_EQ(a->PageId(), "New");
    EXPECT_EQ(Page("New"), "page");
    EXPECT_FALSE(fs::exists(File("Old")));
    EXPECT_TRUE(fs::exists(Dir() + "Old/x.txt"));  // the page folder stays under the old id
    EXPECT_EQ(ini->ReadString("New", "p.gif", ""), "1");
    EXPECT_FALSE(ini->SectionExists("Old"));
    EXPECT_EQ(settings.CurrentPageFile, File("New"));
    EXPECT_EQ(TreeData(), "New\r\n");

    views.text = "typed";
    views.textModified = true;
    EXPECT_TRUE(session->SaveCurrentPage(""));
    // The text view saves its lines with CRLF ends, into the new file only.
    EXPECT_EQ(Page("New"), "typed\r\n");
    EXPECT_FALSE(fs::exists(File("Old")));

    // The same title again: its page file exists, so the id gets the date suffix.
    ASSERT_TRUE(ops.TVEdited(a, "New"));
    // The id becomes the title plus a suffix from the fixture clock's date.
    EXPECT_EQ(a->PageId(), "New(12-31-24)");
    EXPECT_EQ(Page("New(12-31-24)"), "typed\r\n");
}

TEST_F(TreeOperationsTest, ARenameThatCannotMoveThePageKeepsNodeAndPage)
{
    TreeNode* a = AddPage(nullptr, "Old", "Old", "page");
    views.active = kViewText;
    window.SelectNode(a);
    views.text = "typed";
    views.textModified = true;
    fs::remove(File("Old"));
    // A directory at the page's path makes the pending save of the modified page fail, so the
    // rename is refused and node and id stay as they were.
    fs::create_directory(File("Old"));  // the open page cannot be saved
    EXPECT_FALSE(ops.TVEdited(a, "New"));
    EXPECT_EQ(a->Text(), "Old");
    EXPECT_EQ(a->PageId(), "Old");
}

// On a full disk the page gets its new name, but the tree cannot be saved (the user is told): the
// tree on disk still names the old page, which must still be there whatever ends the program next.
TEST_F(TreeOperationsTest, ARenameWhoseTreeCannotBeSavedLeavesTheOldPageTheSavedTreeNames)
{
    TreeNode* a = AddPage(nullptr, "Old", "Old", "page");
    window.SelectNode(a);
    // The tree on disk names Old before the rename.
    session->SaveTree();
    ASSERT_EQ(TreeData(), "Old\r\n");
    {
        // A 1-byte cap makes the tree file unwritable.
        test::ScopedFileSizeLimit full(1);
        // The rename itself still succeeds in memory.
        ASSERT_TRUE(ops.TVEdited(a, "New"));
    }
    // The failed tree save is reported once.
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(TreeData(), "Old\r\n");
    // Old's page must survive, because the saved tree still names it.
    EXPECT_EQ(Page("Old"), "page");
    EXPECT_EQ(Page("New"), "page");
    // Once the cap is lifted, the next save records the new name.
    session->SaveTree();  // the disk mended
    EXPECT_EQ(TreeData(), "New\r\n");
}

// Records that move with a rename or go with a deletion but cannot be saved: the failure is told.
TEST_F(TreeOperationsTest, PictureRecordsThatCannotBeSavedAreReported)
{
    AddPage(nullptr, "Keep", "Keep", "k");
    TreeNode* a = AddPage(nullptr, "Old", "Old", "page");
    // A hundred records make images.ini too big for the 1024-byte cap, while the tree files still
    // fit.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(ini->WriteString("Keep", "picture" + std::to_string(i) + ".gif", "1"));
    ASSERT_TRUE(ini->WriteString("Old", "p.gif", "1"));
    window.SelectNode(a);
    test::ScopedFileSizeLimit full(1024);  // the tree files fit, "images.ini" does not
    ASSERT_TRUE(ops.TVEdited(a, "New"));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{kSavingFailed});
    // The deletion is confirmed and the pictures are kept. The removed section still cannot be
    // saved, so a second failure is reported.
    dialogs.answers = {true, false};
    ops.DeleteNodeTree(a);
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{kSavingFailed, kSavingFailed}));
    // The tree file was saved anyway.
    EXPECT_EQ(TreeData(), "Keep\r\n");
}

TEST_F(TreeOperationsTest, DraggedNodesMoveByTheHitAndNeverIntoTheirOwnSubtree)
{
    TreeNode* a = AddPage(nullptr, "A", "A", "a");
    TreeNode* b = AddPage(nullptr, "B", "B", "b");
    TreeNode* c = AddPage(b, "C", "C", "c");
    window.SelectNode(a);
    // The selected node is dragged. Dropping A on B's label makes it B's last child after C and
    // expands B, and the tree file follows the new order.
    ASSERT_TRUE(ops.TVDragDrop(b, kHitOnLabel));
    EXPECT_EQ(a->Parent(), b);
    EXPECT_EQ(b->Child(1), a);
    EXPECT_EQ(window.expanded, std::vector<TreeNode*>{b});
    EXPECT_EQ(TreeData(), "B\r\nC\r\nA\r\n");

    // An indent hit on C inserts A before C.
    ASSERT_TRUE(ops.TVDragDrop(c, kHitOnIndent));
    EXPECT_EQ(b->Child(0), a);
    // A hit on nothing moves A to the end of the top level.
    ASSERT_TRUE(ops.TVDragDrop(nullptr, kHitNowhere));
    EXPECT_EQ(tree.TopLevel(1), a);

    window.SelectNode(b);
    // B cannot go into its own child C, onto itself, or onto a right-side hit. Each refusal leaves
    // the tree and its file unchanged.
    EXPECT_FALSE(ops.TVDragDrop(c, kHitOnLabel));
    EXPECT_FALSE(ops.TVDragDrop(b, kHitOnLabel));
    EXPECT_FALSE(ops.TVDragDrop(a, kHitOnRight));
    EXPECT_EQ(tree.TopLevel(0), b);
    EXPECT_EQ(TreeData(), "B\r\nC\r\nA\r\n");
}

TEST_F(TreeOperationsTest, AddedNodesGetTheTemplateOrAnEmptyHtmlDocument)
{
    TreeNode* a = AddPage(nullptr, "A", "A", "a page");
    window.SelectNode(a);
    // A cancelled name input adds no node.
    dialogs.input.reset();
    EXPECT_EQ(ops.AddItemBClick(), nullptr);
    EXPECT_EQ(tree.Count(), 1u);

    temp.write("template.html", "<p>template</p>");
    settings.templateFile = temp.dir() + "template.html";
    dialogs.input = "Child";
    // The template file's text becomes the new page.
    TreeNode* child = ops.AddSubItemBClick();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Parent(), a);
    EXPECT_EQ(Page("Child"), "<p>template</p>");
    EXPECT_EQ(tree.Selected(), child);
    EXPECT_EQ(TreeData(), "A\r\nChild\r\n");

    // With the template missing, the new node gets an empty page and is opened in the HTML view as
    // a new document.
    settings.templateFile = temp.dir() + "missing.html";
    dialogs.input = "Sibling";
    // The selection is Child, so the sibling is added under A.
    TreeNode* sibling = ops.AddItemBClick();
    ASSERT_NE(sibling, nullptr);
    EXPECT_EQ(sibling->Parent(), a);
    EXPECT_EQ(views.active, kViewHtml);
    EXPECT_NE(std::find(views.log.begin(), views.log.end(), "html new"), views.log.end());
    EXPECT_EQ(tree.Selected(), sibling);
    EXPECT_EQ(Page("Sibling"), "");
}

// The template's copy cannot be written (the disk is full), or the tree that would name the new
// page cannot be saved: no node is left without its page, and the user is told.
TEST_F(TreeOperationsTest, ANewNodeWhoseTemplatePageCannotBeWrittenIsNotKept)
{
    window.SelectNode(AddPage(nullptr, "Alpha", "Alpha", "a page"));
    // The tree on disk names Alpha alone before the failed additions.
    ASSERT_EQ(session->SaveTreeFiles(tree), TreeSave::Saved);
    // A 4000-byte template cannot be copied under the 300-byte cap.
    temp.write("template.html", std::string(4000, 't'));
    settings.templateFile = temp.dir() + "template.html";
    dialogs.input = "Child";
    TreeNode* child = nullptr;
    {
        test::ScopedFileSizeLimit full(300);
        child = ops.AddSubItemBClick();
    }
    // No node is kept, and the message names the page path and the system's error text.
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(tree.Count(), 1u);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{std::string(kSavingFailed) + ": cannot write " +
                                                         File("Child") + ": File too large."});
    EXPECT_FALSE(fs::exists(File("Child")));
    EXPECT_EQ(TreeData(), "Alpha\r\n");

    // Without a template the page is made empty when the node is shown: only once a saved
    // tree names it, so not while the tree cannot be saved.
    settings.templateFile.clear();
    dialogs.messages.clear();
    // The test expects a directory at this name to make the tree save fail.
    fs::create_directory(Dir() + ".tvframe.commit");
    // With that failure, the page is not made and no node is added.
    EXPECT_EQ(ops.AddSubItemBClick(), nullptr);
    EXPECT_EQ(tree.Count(), 1u);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(fs::exists(File("Child")));
}

// Page folders that are links, or hold links, lead outside the collection: deleting the node
// removes the links and never what they point at.
TEST_F(TreeOperationsTest, DeletingANodeWhosePageFolderLinksOutsideLeavesTheOutsideAlone)
{
    AddPage(nullptr, "Keep", "Keep", "k");
    TreeNode* a = AddPage(nullptr, "A", "A", "a");
    TreeNode* b = AddPage(nullptr, "B", "B", "b");
    temp.write("outside/!images/pic.png", "mine");
    temp.write("outside/notes.txt", "mine too");
    // A's page folder is itself a link to the outside folder.
    fs::create_directory_symlink(temp.path() / "outside", fs::path(Dir() + "A"));
    temp.write("Collection/B/own.txt", "b's");
    // B's page folder is real but holds a link to the outside pictures.
    fs::create_directory_symlink(temp.path() / "outside" / "!images", fs::path(Dir() + "B/!images"));
    std::vector<std::string> pictures;
    EXPECT_TRUE(ops.DeleteNodeFiles(a, pictures));
    EXPECT_TRUE(ops.DeleteNodeFiles(b, pictures));
    EXPECT_EQ(temp.read("outside/!images/pic.png"), "mine");
    EXPECT_EQ(temp.read("outside/notes.txt"), "mine too");
    // symlink_status checks the link itself, so the link is gone even though its target remains.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Dir() + "A")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Dir() + "B")));
    EXPECT_EQ(tree.Count(), 1u);
}

TEST_F(TreeOperationsTest, TheNewEmptyDocumentNeverGoesOverThePreviousPage)
{
    TreeNode* a = AddPage(nullptr, "A", "A", "a page");
    views.active = kViewHtml;
    window.SelectNode(a);
    // The open page's save was skipped (the control was busy) and a forced save is pending.
    session->ForceNextSave();
    TreeNode* b = tree.AddNode(a, Attach::LastSibling, "B");
    ops.InitNewNodePage(b);
    EXPECT_EQ(tree.Selected(), b);
    EXPECT_EQ(Page("A"), "a page");
}

TEST_F(TreeOperationsTest, PriorAndNextWrapAround)
{
    TreeNode* a = AddPage(nullptr, "A", "A", "a");
    TreeNode* b = AddPage(a, "B", "B", "b");
    TreeNode* c = AddPage(nullptr, "C", "C", "c");
    // ToolButton27Click steps backwards in tree order and wraps. With no selection it starts from
    // the first node, so it lands on C.
    ops.ToolButton27Click();  // no selection counts as the first node
    EXPECT_EQ(tree.Selected(), c);
    // ToolButton42Click steps forwards and wraps: from C to A, then into A's child B.
    ops.ToolButton42Click();
    EXPECT_EQ(tree.Selected(), a);
    ops.ToolButton42Click();
    EXPECT_EQ(tree.Selected(), b);
    ops.ToolButton27Click();
    ops.ToolButton27Click();
    // Two steps back from B pass A and wrap to C.
    EXPECT_EQ(tree.Selected(), c);
}

}  // namespace
}  // namespace ql
