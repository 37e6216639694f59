/*
 * Tests the search panel's controller: toggling the panel, searches run on worker threads, opening
 * a hit in the browse view, and keeping rows in step with deletions. Workers hand their results to
 * a post callback. PostedCalls queues those calls, and the test thread runs them with RunUntil as
 * the window's event loop would, so results are handled on one thread. GatedScanner wraps the real
 * PageFileScanner and reports every read to a shared Gate. A test can hold the read of one page
 * file there, to make workers finish out of order or to check that a cancelled search stops
 * reading. FakePanel records the rows, the panel state and the pending browse mark.
 */
#include "app/editor/SearchController.h"

#include "app/editor/TreeOperations.h"
#include "tests/app/editor/session/SessionFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace ql {
namespace {

// Bounds every wait, so a stuck worker fails the test instead of hanging it.
constexpr auto kPatience = std::chrono::seconds(20);

// The GUI thread's queue as the search's workers post to it.
class PostedCalls {
public:
    // Called from worker threads. The lock guards the deque, and the notify wakes RunUntil.
    void Post(std::function<void()> call)
    {
        const std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
        posted_.notify_one();
    }
    // Runs the posted calls as they come until `done`; false when none came in time.
    bool RunUntil(const std::function<bool()>& done)
    {
        // done is checked before each wait, so a search that has already finished returns true at
        // once.
        while (!done()) {
            std::unique_lock lock(mutex_);
            // The predicate also catches calls posted before the wait began.
            if (!posted_.wait_for(lock, kPatience, [&] { return !calls_.empty(); }))
                return false;
            std::function<void()> call = std::move(calls_.front());
            calls_.pop_front();
            // The lock is released before running the call, so the call or the workers can post
            // again without deadlock.
            lock.unlock();
            call();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> calls_;
};

// Holds the reads of one file until it is opened; counts every read.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    std::string heldFile;
    // Starts open, so reads are held only once a test closes the gate.
    bool open = true;
    int reads = 0;
    std::vector<std::string> texts;  // what each read looked for
    // Opens the gate once `reads` other files were read (0: only by Open).
    int openAfterReads = 0;

    void Open()
    {
        const std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

class GatedScanner : public PageTextSearcher {
public:
    explicit GatedScanner(Gate& gate) : gate_(gate) {}
    // Counts the read and records its text under the lock. A read of the held file then waits
    // until the gate opens or kPatience runs out. The real scan runs after the lock is released,
    // so other workers are never blocked by a file being scanned.
    bool FileContains(const std::string& file, const std::string& text) override
    {
        {
            std::unique_lock lock(gate_.mutex);
            ++gate_.reads;
            gate_.texts.push_back(text);
            // The held read counts too. For example, with 63 nodes and openAfterReads at 62, the
            // gate opens on the 63rd read, once every other file has been read.
            if (gate_.openAfterReads && gate_.reads > gate_.openAfterReads)
                gate_.open = true;
            // Wakes the held reader on every read, so it sees a gate opened by another worker.
            gate_.changed.notify_all();
            if (file == gate_.heldFile)
                gate_.changed.wait_for(lock, kPatience, [&] { return gate_.open; });
        }
        return real_.FileContains(file, text);
    }

private:
    Gate& gate_;
    PageFileScanner real_;
};

struct FakePanel : SearchPanelView {
    bool visible = false;
    bool buttonDown = false;
    int focused = 0;
    std::vector<std::string> titles;  // the rows shown
    int shown = 0;
    int tag = 0;
    std::vector<std::string> highlighted;

    bool PanelVisible() const override { return visible; }
    void ShowPanel(bool show) override
    {
        visible = show;
        // Counts each showing, so tests can tell how often the panel was shown.
        focused += show;
    }
    void SetSearchButtonDown(bool down) override { buttonDown = down; }
    void ShowRows(const std::vector<SearchRow>& rows) override
    {
        ++shown;
        titles.clear();
        AppendRows(rows, 0);
    }
    void AppendRows(const std::vector<SearchRow>& rows, std::size_t first) override
    {
        // The controller must append only rows after those already shown. Rows holds the whole
        // list and the loop starts at first.
        ASSERT_EQ(first, titles.size());
        for (std::size_t i = first; i < rows.size(); ++i)
            titles.push_back(rows[i].title);
    }
    int BrowseTag() const override { return tag; }
    void SetBrowseTag(int t) override { tag = t; }
    void HighlightInBrowse(const std::string& text) override { highlighted.push_back(text); }
};

class SearchControllerTest : public test::SessionFixture {
protected:
    FakePanel panel;
    PostedCalls gui;
    Gate gate;
    // Declared after panel, gui and gate, because Controller's callbacks reach them through this.
    SearchController search = Controller(0);
    TreeNode* science = nullptr;
    TreeNode* physics = nullptr;
    TreeNode* recipes = nullptr;

    SearchControllerTest()
    {
        science = AddPage(nullptr, "Science", "sci", "<p>Atoms and quarks</p>");
        physics = AddPage(science, "Physics", "phys", "<B>Quarks</B>");
        recipes = AddPage(nullptr, "Recipes", "rec", "<p>bread</p>");
        // Selecting another node first lets the tests see an opened hit change the selection.
        window.SelectNode(recipes);
        // Clears the log so each test sees only its own view calls.
        views.log.clear();
    }
    SearchController Controller(unsigned threads)
    {
        // Each scanner the factory makes shares the one gate, and every worker post goes to the
        // gui queue.
        return SearchController(
            *session, views, window, dialogs, panel, [this] { return std::make_unique<GatedScanner>(gate); },
            [this](std::function<void()> call) { gui.Post(std::move(call)); }, threads);
    }
    // Runs a search to its end, as the window's event loop would.
    void Search(const std::string& text, bool inResults = false, bool onlyTitles = false)
    {
        search.RunSearch(text, inResults, onlyTitles);
        ASSERT_TRUE(gui.RunUntil([&] { return !search.Searching(); }));
    }
};

TEST_F(SearchControllerTest, ThePanelTogglesAndTheToolsMenuKeepsTheButtonWithIt)
{
    // The toolbar button toggles the panel. Each showing counts one focus.
    search.SearchBClick();
    EXPECT_TRUE(panel.visible);
    EXPECT_EQ(panel.focused, 1);
    search.SearchBClick();
    EXPECT_FALSE(panel.visible);
    // The tools menu entry toggles the panel and keeps the toolbar button's pressed state in step.
    search.Search2Click();
    EXPECT_TRUE(panel.visible);
    EXPECT_TRUE(panel.buttonDown);
    search.Search2Click();
    EXPECT_FALSE(panel.visible);
    EXPECT_FALSE(panel.buttonDown);
}

TEST_F(SearchControllerTest, ASearchShowsItsRowsAndTellsTheirNumber)
{
    // Empty search text shows nothing and reports nothing.
    search.RunSearch("", false, false);
    EXPECT_EQ(panel.shown, 0);
    EXPECT_TRUE(dialogs.messages.empty());

    // The match ignores case: "QUARKS" finds "quarks" in Science's page and "Quarks" inside <B> in
    // Physics. Rows come in tree order.
    Search("QUARKS");
    EXPECT_EQ(panel.titles, (std::vector<std::string>{"Science", "Physics"}));
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"Results: 2"}));
    EXPECT_EQ(window.busy, 0);

    // Only titles, then within the results.
    search.RunSearch("s", false, true);  // no page to read: done at once
    EXPECT_FALSE(search.Searching());
    // "s" is in all three titles.
    EXPECT_EQ(panel.titles, (std::vector<std::string>{"Science", "Physics", "Recipes"}));
    Search("b", true);
    // Within the previous results, "b" matches Physics by its "<B>" tag and Recipes by "bread".
    // Science has no b.
    EXPECT_EQ(panel.titles, (std::vector<std::string>{"Physics", "Recipes"}));
    EXPECT_EQ(dialogs.messages.back(), "Results: 2");
}

TEST_F(SearchControllerTest, AHitOpensInBrowseAndIsMarkedOnceItsPageIsComplete)
{
    views.active = kViewText;
    Search("quarks");
    // Row 1 is Physics.
    search.SearchLVClick(1);
    EXPECT_EQ(tree.Selected(), physics);
    EXPECT_EQ(views.active, kViewBrowse);
    ASSERT_GE(views.log.size(), 2u);
    EXPECT_EQ(views.log[0], "switch 0");  // without loading: the selection shows the page
    EXPECT_EQ(views.browsed, File("phys"));
    // The tag marks a highlight that waits for the browsed page to complete.
    EXPECT_EQ(panel.tag, kWebTagSearchHit);

    // The first complete page is highlighted with the search text and the pending tag is cleared.
    search.webDocumentComplete("quarks");
    EXPECT_EQ(panel.highlighted, (std::vector<std::string>{"quarks"}));
    EXPECT_EQ(panel.tag, 0);
    // Later pages are not marked.
    search.webDocumentComplete("quarks");
    EXPECT_EQ(panel.highlighted.size(), 1u);

    // The selected node's row loads nothing; its mark waits for the next complete page.
    views.log.clear();
    // Physics is already selected, so only the view switches, and the mark is armed again.
    search.SearchLVClick(1);
    EXPECT_EQ(views.log, (std::vector<std::string>{"switch 0"}));
    EXPECT_EQ(panel.tag, kWebTagSearchHit);

    // No row selected, or a row past the end: nothing.
    views.log.clear();
    // A missing row index and one past the two rows are both ignored.
    search.SearchLVClick(std::nullopt);
    search.SearchLVClick(7);
    EXPECT_TRUE(views.log.empty());
}

TEST_F(SearchControllerTest, DeletingANodeTakesTheRowsOfItsSubtree)
{
    // "a" is in Science's page "Atoms", Physics's "Quarks" and Recipes's "bread".
    Search("a");  // Science, Physics (by page), Recipes
    ASSERT_EQ(panel.titles.size(), 3u);
    TreeOperations ops(*session, views, window, dialogs, ini.get());
    // The hook lets the controller drop rows for each node that goes.
    ops.onDeleting = [&](const TreeNode& node) { search.NodeDeleting(node); };
    dialogs.answer = true;
    ops.DeleteNodeTree(science);
    // Science's row goes along with the row of its child, Physics.
    EXPECT_EQ(panel.titles, (std::vector<std::string>{"Recipes"}));
    ASSERT_EQ(search.Search().Rows().size(), 1u);
    EXPECT_EQ(search.Search().NodeOfRow(0), recipes);
}

TEST_F(SearchControllerTest, ARowWhoseNodeWentIsNeverFollowed)
{
    Search("quarks");
    // No hook runs, so the row stays. Clicking it must not follow the removed node.
    tree.Delete(physics);  // gone without the tree operations
    views.log.clear();
    search.SearchLVClick(1);
    EXPECT_TRUE(views.log.empty());
    EXPECT_EQ(tree.Selected(), recipes);
    // No mark is armed either.
    EXPECT_EQ(panel.tag, 0);
}

// Joins title, position and file name, so two row lists compare in full.
std::vector<std::string> Described(const std::vector<SearchRow>& rows)
{
    std::vector<std::string> described;
    for (const SearchRow& row : rows)
        described.push_back(row.title + "|" + row.position + "|" + row.fileName);
    return described;
}

// The workers overtake each other (the first node's page is read last of all): the rows still
// come in the order of a search of one file after another, within the results too.
TEST_F(SearchControllerTest, RowsComeInTheOrderOfASearchOfOneFileAfterAnother)
{
    // i divisible by 3 starts a new top-level node; the others become children of the last
    // top-level node. Pages where i divides by 4 hold "quark". This gives 15 pages (0, 4, ... 56),
    // and with Science and Physics makes the 17 rows expected.
    for (int i = 0; i < 60; ++i) {
        TreeNode* parent = i % 3 ? tree.TopLevel(tree.TopLevelCount() - 1) : nullptr;
        AddPage(parent, "Node " + std::to_string(i), "n" + std::to_string(i), i % 4 ? "<p>Q</p>" : "<i>quark</i>");
    }
    // Science's page is held until every other page has been read, so the first node's read
    // finishes last.
    gate.heldFile = File("sci");
    gate.open = false;
    gate.openAfterReads = static_cast<int>(tree.Count()) - 1;
    SearchController parallel = Controller(4);
    PageFileScanner scanner;
    // Reference run on one thread with the real scanner.
    CollectionSearch sequential(tree, Dir(), scanner);

    parallel.RunSearch("QUARK", false, false);
    ASSERT_TRUE(gui.RunUntil([&] { return !parallel.Searching(); }));
    sequential.RunSearch("QUARK");
    EXPECT_EQ(sequential.Rows().size(), 17u);
    EXPECT_EQ(Described(parallel.Search().Rows()), Described(sequential.Rows()));
    EXPECT_EQ(panel.titles.size(), 17u);

    // Science moves to the end of the tree, yet the in-results search must keep the previous rows'
    // order.
    ASSERT_TRUE(tree.MoveNode(tree.TopLevel(0), nullptr, Attach::LastSibling));  // the rows keep their order
    parallel.RunSearch("<i>", true, false);
    ASSERT_TRUE(gui.RunUntil([&] { return !parallel.Searching(); }));
    sequential.inResults = true;
    sequential.RunSearch("<i>");
    EXPECT_EQ(Described(parallel.Search().Rows()), Described(sequential.Rows()));
    // Of the 17 rows, only the 15 "<i>" pages match: Physics uses <B> and Science has no tag.
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"Results: 17", "Results: 15"}));
}

TEST_F(SearchControllerTest, ACancelledSearchReadsNoMoreAndTellsNothing)
{
    for (int i = 0; i < 20; ++i)
        AddPage(nullptr, "Node " + std::to_string(i), "n" + std::to_string(i), "<p>quarks</p>");
    // With one worker, the held read stops this search until the gate opens.
    gate.heldFile = File("sci");
    gate.open = false;
    SearchController one = Controller(1);
    panel.visible = true;
    one.RunSearch("quarks", false, false);
    one.SearchBClick();  // closing the panel stops the search
    EXPECT_FALSE(panel.visible);
    // Cancelling ends the search at once, while its worker is still held.
    EXPECT_FALSE(one.Searching());
    EXPECT_EQ(window.busy, 0);
    // Frees the held worker. Its result must not reach the next search.
    gate.Open();

    one.RunSearch("bread", false, false);
    ASSERT_TRUE(gui.RunUntil([&] { return !one.Searching(); }));
    EXPECT_EQ(panel.titles, (std::vector<std::string>{"Recipes"}));
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"Results: 1"}));
    // The worker may still write to texts, so it is read under the gate's lock.
    const std::lock_guard lock(gate.mutex);
    // After the cancel no other page was read for "quarks": at most the held read.
    EXPECT_LE(std::count(gate.texts.begin(), gate.texts.end(), "quarks"), 1);
}

}  // namespace
}  // namespace ql
