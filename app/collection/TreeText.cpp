#include "app/collection/TreeText.h"

#include <algorithm>
#include <future>
#include <vector>

namespace ql {

void AppendCleanCaption(std::string& out, std::string_view caption)
{
    auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; };
    std::size_t first = 0;
    while (first < caption.size() && blank(caption[first]))
        ++first;
    caption.remove_prefix(first);
    // Line breaks and tabs inside a caption are rare: looked for without an early exit, which the
    // compiler turns into a few wide compares, before anything is changed.
    bool plain = true;
    for (const char c : caption)
        plain &= c != '\r' && c != '\n' && c != '\t';
    const std::size_t from = out.size();
    out.append(caption);
    if (plain)
        return;
    for (std::size_t i = from; i < out.size(); ++i)
        if (out[i] == '\r' || out[i] == '\n' || out[i] == '\t')
            out[i] = ' ';
}

std::string CleanCaption(std::string_view caption)
{
    std::string out;
    AppendCleanCaption(out, caption);
    return out;
}

namespace {

// Trees from this size on have their text written in parts, by this many threads.
constexpr std::size_t kSplitTextFromNodes = 40000;
constexpr std::size_t kTextParts = 4;

}  // namespace

std::vector<TopLevelRun> TreeTextRuns(const CollectionTree& tree)
{
    const std::size_t tops = tree.TopLevelCount();
    const std::size_t parts = tree.Count() < kSplitTextFromNodes ? 1
                                                                 : std::max<std::size_t>(1, std::min(kTextParts, tops));
    std::vector<TopLevelRun> runs;
    for (std::size_t part = 0; part < parts; ++part)
        runs.push_back({part * tops / parts, (part + 1) * tops / parts});
    return runs;
}

void AppendTreeText(const CollectionTree& tree, TopLevelRun run, std::string& out,
                    const std::function<void(const TreeNode&)>& visit)
{
    // Levels are tracked while walking, so deep trees cost no parent walks.
    std::vector<std::pair<const TreeNode*, std::size_t>> stack;
    for (std::size_t i = run.begin; i < run.end; ++i) {
        stack.clear();
        const TreeNode* top = tree.TopLevel(i);
        AppendCleanCaption(out, top->Text());
        out += "\r\n";
        if (visit)
            visit(*top);
        stack.emplace_back(top, 0);
        while (!stack.empty()) {
            auto& [node, next] = stack.back();
            if (next >= node->ChildCount()) {
                stack.pop_back();
                continue;
            }
            const TreeNode* child = node->Child(next++);
            out.append(stack.size(), '\t');
            AppendCleanCaption(out, child->Text());
            out += "\r\n";
            if (visit)
                visit(*child);
            if (child->ChildCount())
                stack.emplace_back(child, 0);
        }
    }
}

std::string TreeToText(const CollectionTree& tree)
{
    // The walk of a big tree waits on memory more than on the processor: its runs are written by
    // threads of their own and joined in order. Nothing changes the tree meanwhile (the caller
    // waits here).
    const std::vector<TopLevelRun> runs = TreeTextRuns(tree);
    std::vector<std::future<std::string>> later;
    for (std::size_t part = 1; part < runs.size(); ++part)
        later.push_back(std::async(std::launch::async, [&tree, run = runs[part], parts = runs.size()] {
            std::string text;
            text.reserve(tree.Count() / parts * kTreeLineBytes);
            AppendTreeText(tree, run, text);
            return text;
        }));
    std::string out;
    out.reserve(tree.Count() * kTreeLineBytes);
    if (!runs.empty())
        AppendTreeText(tree, runs.front(), out);
    for (auto& text : later)
        out += text.get();
    return out;
}

TreeNode* CopyTreeCaptions(const CollectionTree& from, CollectionTree& to, const TreeNode* mark)
{
    TreeNode* markCopy = nullptr;
    CopyTreeCaptionsPaired(from, to, [&](const TreeNode& node, TreeNode& copy) {
        if (&node == mark)
            markCopy = &copy;
    });
    return markCopy;
}

void CopyTreeCaptionsPaired(const CollectionTree& from, CollectionTree& to,
                            const std::function<void(const TreeNode& node, TreeNode& copy)>& copied)
{
    to.BeginUpdate();
    to.Clear();
    to.Reserve(from.Count());
    // (node of `from`, its copy), walked without recursion in absolute order.
    std::vector<std::pair<const TreeNode*, TreeNode*>> stack;
    for (std::size_t i = from.TopLevelCount(); i-- > 0;)
        stack.emplace_back(from.TopLevel(i), nullptr);
    while (!stack.empty()) {
        const auto [node, parentCopy] = stack.back();
        stack.pop_back();
        TreeNode* copy = to.AddNode(parentCopy, Attach::LastChild, CleanCaption(node->Text()));
        copied(*node, *copy);
        for (std::size_t i = node->ChildCount(); i-- > 0;)
            stack.emplace_back(node->Child(i), copy);
    }
    to.EndUpdate();
}

void TextToTree(std::string_view text, CollectionTree& tree)
{
    tree.BeginUpdate();
    tree.Clear();
    // A node per line; lines end in CR LF, LF or CR.
    tree.Reserve(static_cast<std::size_t>(
                     std::max(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'))) +
                 1);
    // path[k] is the last node read at level k.
    std::vector<TreeNode*> path;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        std::size_t next;
        if (end == std::string_view::npos) {
            end = text.size();
            next = end;
        } else {
            next = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
        }
        std::string_view line = text.substr(start, end - start);
        start = next;

        std::size_t level = 0;
        while (level < line.size() && (line[level] == '\t' || line[level] == ' '))
            ++level;
        std::string caption(line.substr(level));
        if (level > path.size())
            level = path.size();
        TreeNode* parent = level == 0 ? nullptr : path[level - 1];
        TreeNode* node = tree.AddNode(parent, Attach::LastChild, std::move(caption));
        path.resize(level);
        path.push_back(node);
    }
    tree.EndUpdate();
}

}  // namespace ql
