/*
 * Searches the collection for text in node titles and page files, ignoring case. BeginSearch
 * collects candidates, from the whole tree or only from the previous result rows when inResults is
 * set. It marks title hits, gives the other candidates a page file unless onlyTitles is set, and
 * clears the rows. RunSearch checks those files through PageTextSearcher, and AddHit appends a row
 * with title, ancestry path and file. Rows keep serials, so NodeOfRow and ForgetSubtree look nodes
 * up again, and a node gone from the tree gives nullptr or loses its row.
 */
#include "app/editor/CollectionSearch.h"

#include "app/collection/CollectionTree.h"
#include "app/collection/TextUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ql {

namespace {

constexpr std::size_t kChunkBytes = 256 * 1024;

// The node's page file; "" for a node without a page id.
std::string PageFileOf(const std::string& collectionDir, const TreeNode& node)
{
    return node.HasPageId() ? collectionDir + node.PageId() + ".html" : std::string();
}

}  // namespace

bool PageFileScanner::FileContains(const std::string& file, const std::string& needle)
{
    if (file.empty() || needle.empty())
        return false;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Each chunk keeps the needle's length - 1 bytes of the one before, so a match across the
    // boundary is found.
    const std::size_t keep = needle.size() - 1;
    // The buffer holds one chunk plus the carried tail: for "abc", keep is 2 and the buffer is
    // 262146 bytes.
    buffer_.resize(kChunkBytes + keep);
    std::size_t have = 0;
    bool found = false;
    for (;;) {
        // New data lands after the tail kept from the previous chunk.
        const ssize_t n = ::read(fd, buffer_.data() + have, kChunkBytes);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file or a read error stops the scan with no match, even after earlier chunks were
        // read.
        if (n <= 0)
            break;
        have += static_cast<std::size_t>(n);
        if (ContainsNoCase(std::string_view(buffer_.data(), have), needle)) {
            found = true;
            break;
        }
        // The min guards a total shorter than keep; with have 10 and keep 2, the last two bytes
        // move to the front.
        const std::size_t tail = std::min(keep, have);
        std::memmove(buffer_.data(), buffer_.data() + have - tail, tail);
        have = tail;
    }
    ::close(fd);
    return found;
}

CollectionSearch::CollectionSearch(const CollectionTree& tree, std::string collectionDir, PageTextSearcher& pages)
    : tree_(tree), collectionDir_(std::move(collectionDir)), pages_(pages)
{
}

bool CollectionSearch::RunSearch(const std::string& text)
{
    // An empty text leaves the previous rows untouched, since BeginSearch is never called.
    if (text.empty())
        return false;
    for (const SearchCandidate& candidate : BeginSearch(text))
        if (candidate.titleHit || (!candidate.file.empty() && pages_.FileContains(candidate.file, text)))
            AddHit(candidate);
    return true;
}

std::vector<SearchCandidate> CollectionSearch::BeginSearch(const std::string& text)
{
    std::vector<SearchCandidate> candidates;
    auto add = [&](const TreeNode& node) {
        SearchCandidate& c = candidates.emplace_back();
        c.serial = node.Serial();
        c.titleHit = ContainsNoCase(node.Text(), text);
        if (!onlyTitles && !c.titleHit)
            c.file = PageFileOf(collectionDir_, node);
    };
    // Narrowing searches only the last results; rows whose node has gone are skipped.
    if (inResults) {
        for (const SearchRow& row : rows_)
            if (const TreeNode* node = tree_.Find(row.serial))
                add(*node);
    } else {
        candidates.reserve(tree_.Count());
        tree_.ForEach([&](const TreeNode& node) { add(node); });
    }
    // Rows are cleared only after the candidates are built, because the inResults branch reads
    // them.
    rows_.clear();
    return candidates;
}

void CollectionSearch::AddHit(const SearchCandidate& candidate)
{
    // A node removed since BeginSearch adds no row.
    if (const TreeNode* node = tree_.Find(candidate.serial))
        rows_.push_back(
            SearchRow{node->Serial(), node->Text(), PositionText(*node), PageFileOf(collectionDir_, *node)});
}

std::string CollectionSearch::ResultText() const { return "Results: " + std::to_string(rows_.size()); }

TreeNode* CollectionSearch::NodeOfRow(std::size_t row) const
{
    return row < rows_.size() ? tree_.Find(rows_[row].serial) : nullptr;
}

void CollectionSearch::ForgetSubtree(const TreeNode& node)
{
    std::erase_if(rows_, [&](const SearchRow& row) {
        const TreeNode* hit = tree_.Find(row.serial);
        // A row goes when its node has gone, is the node itself or lies inside it.
        return !hit || hit == &node || node.IsAncestorOf(hit);
    });
}

std::string CollectionSearch::PositionText(const TreeNode& node)
{
    std::string text = node.Text();
    // A node "Page" under "Sub" under "Root" gives "Root->Sub->Page".
    for (const TreeNode* up = node.Parent(); up; up = up->Parent())
        text = up->Text() + "->" + text;
    return text;
}

}  // namespace ql
