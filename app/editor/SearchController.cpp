/*
 * Runs the search panel's searches. RunSearch cancels any earlier search, shows the rows
 * CollectionSearch starts with, and starts a ParallelPageSearch whose wake-ups post TakeResults to
 * the GUI thread. A generation counter, raised on every start, cancel and finish, makes posted
 * calls from earlier searches do nothing. A cancelled search waits in stopped_ until the next
 * RunSearch releases it. Clicking a row opens that node in Browse and tags the view, so the next
 * completed document gets the search text marked.
 */
#include "app/editor/SearchController.h"

#include "app/editor/session/PageSession.h"

namespace ql {

// ownSearcher_ is declared before search_, so it exists when search_ is given a reference to it.
SearchController::SearchController(PageSession& session, PageViews& views, EditorWindow& window, Dialogs& dialogs,
                                   SearchPanelView& panel, ParallelPageSearch::SearcherFactory makeSearcher,
                                   PostToGui post, unsigned threads)
    : session_(session),
      views_(views),
      window_(window),
      dialogs_(dialogs),
      panel_(panel),
      ownSearcher_(makeSearcher()),
      search_(session.EditorTree(), session.AppSettings().CollectionDir, *ownSearcher_),
      makeSearcher_(std::move(makeSearcher)),
      post_(std::move(post)),
      threads_(threads)
{
}

SearchController::~SearchController() = default;

void SearchController::SearchBClick()
{
    if (panel_.PanelVisible())
        CancelSearch();  // closing the panel stops what would fill it
    panel_.ShowPanel(!panel_.PanelVisible());
}

void SearchController::Search2Click()
{
    SearchBClick();
    panel_.SetSearchButtonDown(panel_.PanelVisible());
}

void SearchController::RunSearch(const std::string& text, bool inResults, bool onlyTitles)
{
    // Empty text leaves the rows and any running search as they are.
    if (text.empty())
        return;
    CancelSearch();
    stopped_.reset();  // its workers are each at most one file from their end
    search_.inResults = inResults;
    search_.onlyTitles = onlyTitles;
    std::vector<SearchCandidate> candidates = search_.BeginSearch(text);
    panel_.ShowRows(search_.Rows());
    window_.SetBusyCursor(true);
    // For example, a search started at 5 and cancelled moves the counter to 6; a new search takes
    // 7, so a late TakeResults(5) returns at once.
    const std::uint64_t generation = ++generation_;
    running_ = std::make_unique<ParallelPageSearch>(
        std::move(candidates), text, makeSearcher_,
        [this, generation] { post_([this, generation] { TakeResults(generation); }); }, threads_);
    TakeResults(generation);  // what needs no page: all of it when only titles are searched
}

void SearchController::CancelSearch()
{
    if (!running_)
        return;
    running_->Cancel();
    // Replacing stopped_ destroys any search kept there before, and its destructor joins that
    // search's workers.
    stopped_ = std::move(running_);
    ++generation_;
    window_.SetBusyCursor(false);
}

void SearchController::TakeResults(std::uint64_t generation)
{
    if (generation != generation_ || !running_)
        return;
    hits_.clear();
    const bool finished = running_->TakeDecided(hits_);
    // With 10 rows shown, the rows AddHit adds go to the panel as AppendRows(rows, 10).
    const std::size_t first = search_.Rows().size();
    for (std::size_t i : hits_)
        search_.AddHit(running_->Candidates()[i]);
    if (search_.Rows().size() != first)
        panel_.AppendRows(search_.Rows(), first);
    if (finished)
        FinishSearch();
}

void SearchController::FinishSearch()
{
    // Raising the generation makes any TakeResults still posted for this search return without
    // acting.
    running_.reset();
    ++generation_;
    window_.SetBusyCursor(false);
    dialogs_.ShowMessage(search_.ResultText());
}

void SearchController::SearchLVClick(std::optional<std::size_t> row)
{
    // A row with no node, or no row at all, does nothing.
    TreeNode* node = row ? search_.NodeOfRow(*row) : nullptr;
    if (!node)
        return;
    // Edits that could not be saved stay in their view (the user was told).
    if (!session_.SaveCurrentPage(""))
        return;
    views_.SwitchView(kViewBrowse, false);
    // The tag is set before the node is selected, so the page this selection loads is the one that
    // gets marked.
    panel_.SetBrowseTag(kWebTagSearchHit);
    // The node already selected loads nothing now: its mark comes with the next complete page.
    if (node != session_.EditorTree().Selected())
        window_.SelectNode(node);
}

void SearchController::webDocumentComplete(const std::string& searchText)
{
    if (panel_.BrowseTag() == kWebTagSearchHit)
        panel_.HighlightInBrowse(searchText);
    // The tag is cleared on every completed document, so only the first one after a click is
    // marked.
    panel_.SetBrowseTag(0);
}

void SearchController::NodeDeleting(const TreeNode& node)
{
    const std::size_t before = search_.Rows().size();
    search_.ForgetSubtree(node);
    // The list is redrawn only when forgetting the subtree removed rows.
    if (search_.Rows().size() != before)
        panel_.ShowRows(search_.Rows());
}

}  // namespace ql
