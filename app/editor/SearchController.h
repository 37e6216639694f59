#pragma once
// The search panel of the editor window: showing and hiding it, running a search into its list,
// opening a hit in the Browse view with the search text marked once the page is complete, and
// dropping the rows of deleted nodes.
#include "app/editor/CollectionSearch.h"
#include "app/editor/ParallelPageSearch.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ql {

class Dialogs;
class EditorWindow;
class PageSession;
class PageViews;
class TreeNode;

// The Browse view's Tag while a search hit is being opened: its next completed document gets
// the search text marked.
inline constexpr int kWebTagSearchHit = 1000;

// The panel's controls and the Browse view's marking, as the controller sees them.
class SearchPanelView {
public:
    virtual ~SearchPanelView() = default;
    virtual bool PanelVisible() const = 0;
    // Shown, the panel covers the tree and the search text takes the focus.
    virtual void ShowPanel(bool show) = 0;
    virtual void SetSearchButtonDown(bool down) = 0;
    virtual void ShowRows(const std::vector<SearchRow>& rows) = 0;
    // The rows from `first` on were added to those shown.
    virtual void AppendRows(const std::vector<SearchRow>& rows, std::size_t first) = 0;
    virtual int BrowseTag() const = 0;
    virtual void SetBrowseTag(int tag) = 0;
    // Gives every occurrence of `text` in the Browse view's document a yellow background.
    virtual void HighlightInBrowse(const std::string& text) = 0;
};

class SearchController {
public:
    // Runs a call on the GUI thread later; called from worker threads.
    using PostToGui = std::function<void(std::function<void()>)>;

    // The page files are read by `threads` workers (0: ParallelPageSearch's choice), each with a
    // searcher from `makeSearcher`; their answers come back through `post`.
    SearchController(PageSession& session, PageViews& views, EditorWindow& window, Dialogs& dialogs,
                     SearchPanelView& panel, ParallelPageSearch::SearcherFactory makeSearcher, PostToGui post,
                     unsigned threads = 0);
    ~SearchController();

    // The tree toolbar's check button (it shows its own state); hiding the panel stops a
    // running search.
    void SearchBClick();
    void Search2Click();  // the Tools menu: the button follows the panel
    // Enter in the search text and "&Go": replaces the rows, shows them as the pages are read
    // while the window goes on, and tells their number at the end. A search still running is
    // stopped first.
    void RunSearch(const std::string& text, bool inResults, bool onlyTitles);
    // Stops a running search: the rows found so far stay, no number is told.
    void CancelSearch();
    bool Searching() const { return running_ != nullptr; }
    // A row was clicked (nullopt: none selected).
    void SearchLVClick(std::optional<std::size_t> row);
    // The Browse view completed a document.
    void webDocumentComplete(const std::string& searchText);
    // A node and its subtree are about to be deleted.
    void NodeDeleting(const TreeNode& node);

    const CollectionSearch& Search() const { return search_; }

private:
    void TakeResults(std::uint64_t generation);  // on the GUI thread, after a worker's wake-up
    void FinishSearch();

    PageSession& session_;
    PageViews& views_;
    EditorWindow& window_;
    Dialogs& dialogs_;
    SearchPanelView& panel_;
    std::unique_ptr<PageTextSearcher> ownSearcher_;  // the rows' own, which reads no page here
    CollectionSearch search_;
    ParallelPageSearch::SearcherFactory makeSearcher_;
    PostToGui post_;
    unsigned threads_;
    std::uint64_t generation_ = 0;  // wake-ups of an earlier search are ignored
    std::unique_ptr<ParallelPageSearch> running_;
    std::unique_ptr<ParallelPageSearch> stopped_;  // cancelled, its workers ending
    std::vector<std::size_t> hits_;
};

}  // namespace ql
