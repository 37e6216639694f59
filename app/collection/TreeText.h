#pragma once
// The tree text: one line per node in absolute order, the caption preceded by one TAB per level
// below the top, lines ended by CR LF. It is the content of "tvframe" and the in-memory form in
// which a tree is copied into another view.
#include "app/collection/CollectionTree.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

// A caption as it can be written: CR, LF and TAB inside become blanks and leading blanks go,
// because on reading every leading TAB or blank counts as one level.
std::string CleanCaption(std::string_view caption);
// The same appended to `out`, without a string of its own.
void AppendCleanCaption(std::string& out, std::string_view caption);

std::string TreeToText(const CollectionTree& tree);

// The top-level nodes [begin, end): a big tree's text is written in such runs side by side, each
// with its nodes' subtrees, and joined in order.
struct TopLevelRun {
    std::size_t begin = 0, end = 0;
};
std::vector<TopLevelRun> TreeTextRuns(const CollectionTree& tree);
// The text of a run's nodes appended to `out`; `visit`, when given, sees each node as its line
// is written (one walk for all that is written of a node).
void AppendTreeText(const CollectionTree& tree, TopLevelRun run, std::string& out,
                    const std::function<void(const TreeNode&)>& visit = {});
inline constexpr std::size_t kTreeLineBytes = 40;  // an ordinary caption, its tabs and line end

// What TextToTree(TreeToText(from), to) makes, without the text: `to` gets `from`'s nodes with
// their captions cleaned and no page ids. Returns the copy of `mark` (nullptr for none).
TreeNode* CopyTreeCaptions(const CollectionTree& from, CollectionTree& to, const TreeNode* mark = nullptr);
// The same, telling `copied` of each node of `from` and its copy, in absolute order.
void CopyTreeCaptionsPaired(const CollectionTree& from, CollectionTree& to,
                            const std::function<void(const TreeNode& node, TreeNode& copy)>& copied);

// Replaces the tree's nodes with those of the text. A line's leading TABs and blanks give its
// level; a level more than one below the previous line's is taken as one below it. Page ids
// are not part of the text: the nodes come without.
void TextToTree(std::string_view text, CollectionTree& tree);

}  // namespace ql
