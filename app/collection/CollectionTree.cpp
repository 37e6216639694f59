/*
 * Holds a tree of captioned nodes under a hidden root that the tree owns, each node owning its
 * children through unique pointers in its parent's vector. Absolute order is a pre-order walk, and
 * every walk uses an explicit stack, so deep nesting never recurses. bySerial_ finds a node by
 * serial, pageIdUse_ counts the holders of each page id, count_ counts every node but the root,
 * and selected_ points into the tree. Each change method keeps these in step and then reports
 * through Notify, which tells the view's observer first and then the others, unless an update is
 * open.
 */
#include "app/collection/CollectionTree.h"

#include <algorithm>
#include <utility>

namespace ql {

namespace {
// Static, so PageId can return a reference to it that outlives the call when a node holds no id.
const std::string kNoPageId;
}

TreeNode::TreeNode(CollectionTree* tree, TreeNode* parent, std::string text, std::uint64_t serial)
    : tree_(tree), parent_(parent), text_(std::move(text)), serial_(serial)
{
}

// Iterative, so a tree file with a very deep nesting cannot exhaust the stack.
TreeNode::~TreeNode()
{
    std::vector<std::unique_ptr<TreeNode>> pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<TreeNode> n = std::move(pending.back());
        pending.pop_back();
        // Each popped node has its children moved into pending before it is destroyed, so its own
        // destructor finds an empty vector and destruction never nests more than one level.
        for (auto& c : n->children_)
            pending.push_back(std::move(c));
        n->children_.clear();
    }
}

const std::string& TreeNode::PageId() const { return pageId_ ? *pageId_ : kNoPageId; }

// Only the root lacks a parent_, so a node whose parent has none is top-level and reports nullptr,
// which hides the root from callers.
TreeNode* TreeNode::Parent() const { return (parent_ && parent_->parent_) ? parent_ : nullptr; }

std::size_t TreeNode::IndexInParent() const
{
    // Linear in the number of siblings, and it needs a parent_, so it must not be called on the
    // root.
    const auto& sib = parent_->children_;
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this)
            return i;
    return 0;
}

int TreeNode::Level() const
{
    int level = 0;
    // Counts visible ancestors: a child of a top-level node finds that node, whose Parent() is
    // nullptr, so its level is 1.
    for (const TreeNode* p = Parent(); p; p = p->Parent())
        ++level;
    return level;
}

bool TreeNode::IsAncestorOf(const TreeNode* other) const
{
    // Walks raw parent_ links, so the root counts as an ancestor of every node; a node is never
    // its own ancestor, and nullptr has none.
    for (const TreeNode* p = other ? other->parent_ : nullptr; p; p = p->parent_)
        if (p == this)
            return true;
    return false;
}

// The root gets serial 0, which nextSerial_ (starting at 1) never hands out, so bySerial_ never
// holds the root and count_ leaves it out.
CollectionTree::CollectionTree() : root_(new TreeNode(this, nullptr, std::string(), 0)) {}

CollectionTree::~CollectionTree() = default;

std::size_t CollectionTree::TopLevelCount() const { return root_->children_.size(); }

TreeNode* CollectionTree::TopLevel(std::size_t i) const { return root_->Child(i); }

// Calls visit on every node but the root, parent before children and siblings in order: for A
// holding B, then C, the calls go A, B, C. The stack keeps positions in children vectors, so visit
// must not add, remove or move nodes.
void CollectionTree::ForEach(const std::function<void(TreeNode&)>& visit) const
{
    // Stack of (parent, next child index), walked in absolute order.
    std::vector<std::pair<const TreeNode*, std::size_t>> stack{{root_.get(), 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next >= node->children_.size()) {
            stack.pop_back();
            continue;
        }
        // next is advanced before the child's frame is pushed, so when that frame pops the parent
        // resumes at the following sibling.
        TreeNode* child = node->children_[next++].get();
        visit(*child);
        if (!child->children_.empty())
            stack.emplace_back(child, 0);
    }
}

std::vector<TreeNode*> CollectionTree::Nodes() const
{
    std::vector<TreeNode*> out;
    // count_ is exactly the number of nodes the walk visits, so the vector never grows again.
    out.reserve(count_);
    ForEach([&](TreeNode& n) { out.push_back(&n); });
    return out;
}

TreeNode* CollectionTree::NodeAt(std::size_t absoluteIndex) const
{
    if (absoluteIndex >= count_)
        return nullptr;
    TreeNode* found = nullptr;
    std::size_t i = 0;
    // ForEach cannot stop early; walk by hand.
    std::vector<std::pair<const TreeNode*, std::size_t>> stack{{root_.get(), 0}};
    while (!stack.empty() && !found) {
        auto& [node, next] = stack.back();
        if (next >= node->children_.size()) {
            stack.pop_back();
            continue;
        }
        TreeNode* child = node->children_[next++].get();
        // For A holding B, then C, index 2 passes A (0) and B (1) and stops at C; the found node's
        // children are not pushed because the loop ends there.
        if (i++ == absoluteIndex)
            found = child;
        else if (!child->children_.empty())
            stack.emplace_back(child, 0);
    }
    return found;
}

long CollectionTree::AbsoluteIndex(const TreeNode* node) const
{
    // The root, nodes of another tree and nullptr have no index.
    if (!node || &node->Tree() != this || !node->parent_)
        return -1;
    // The nodes before `node` are: for each ancestor level, the earlier siblings with their
    // subtrees, plus the ancestors themselves.
    auto subtreeSize = [](const TreeNode* n) {
        std::size_t size = 0;
        std::vector<const TreeNode*> stack{n};
        while (!stack.empty()) {
            const TreeNode* t = stack.back();
            stack.pop_back();
            ++size;
            for (const auto& c : t->children_)
                stack.push_back(c.get());
        }
        return size;
    };
    std::size_t index = 0;
    // For A holding B and C, with D under C, D's index is 0 earlier siblings plus 1 for C; then
    // B's subtree (1) before C, plus 1 for A; A's parent is the root, which adds nothing. That
    // makes 3, matching the order A, B, C, D.
    for (const TreeNode* n = node; n->parent_; n = n->parent_) {
        for (const auto& sib : n->parent_->children_) {
            if (sib.get() == n)
                break;
            index += subtreeSize(sib.get());
        }
        if (n->parent_->parent_)
            ++index;  // the parent itself
    }
    return static_cast<long>(index);
}

TreeNode* CollectionTree::Find(std::uint64_t serial) const
{
    // Serials only grow and are never reused, so the serial of a deleted or cleared node finds
    // nothing.
    auto it = bySerial_.find(serial);
    return it == bySerial_.end() ? nullptr : it->second;
}

TreeNode* CollectionTree::Insert(TreeNode* target, Attach mode, std::unique_ptr<TreeNode> node)
{
    // Links an owned node into place without touching the indexes, count_ or observers; AddNode
    // and MoveNode see to those.
    TreeNode* parent = root_.get();
    std::size_t pos = parent->children_.size();
    if (target) {
        switch (mode) {
        case Attach::LastChild:
            parent = target;
            pos = parent->children_.size();
            break;
        case Attach::InsertBefore:
            // A top-level target's parent_ is the root, so the sibling modes work at the top level
            // too.
            parent = target->parent_;
            // The node takes the target's current index, so the target shifts one to the right.
            pos = target->IndexInParent();
            break;
        case Attach::FirstSibling:
            parent = target->parent_;
            pos = 0;
            break;
        case Attach::LastSibling:
        default:
            parent = target->parent_;
            pos = parent->children_.size();
            break;
        }
    } else if (mode == Attach::FirstSibling) {
        pos = 0;
    }
    node->parent_ = parent;
    TreeNode* raw = node.get();
    parent->children_.insert(parent->children_.begin() + static_cast<std::ptrdiff_t>(pos), std::move(node));
    return raw;
}

TreeNode* CollectionTree::AddNode(TreeNode* target, Attach mode, std::string text)
{
    if (target && &target->Tree() != this)
        return nullptr;
    // Notify runs only after both indexes and count_ include the node, so observers can already
    // Find and count it.
    std::uint64_t serial = nextSerial_++;
    TreeNode* node = Insert(target, mode,
                            std::unique_ptr<TreeNode>(new TreeNode(this, nullptr, std::move(text), serial)));
    bySerial_.emplace(serial, node);
    ++count_;
    Notify([&](TreeObserver& o) { o.NodeAdded(*node); });
    return node;
}

bool CollectionTree::MoveNode(TreeNode* node, TreeNode* target, Attach mode)
{
    // Refusing a move into the node's own subtree keeps the node from being linked under itself
    // and cut off from the root.
    if (!node || &node->Tree() != this || !node->parent_ || (target && &target->Tree() != this) || node == target ||
        node->IsAncestorOf(target))
        return false;
    Notify([&](TreeObserver& o) { o.NodeMoving(*node); });
    // Detaching first means Insert computes InsertBefore and FirstSibling positions among siblings
    // that no longer include the node.
    auto& sib = node->parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](const auto& p) { return p.get() == node; });
    std::unique_ptr<TreeNode> owned = std::move(*it);
    sib.erase(it);
    // Serials, count_, page id counts and the selection stay unchanged, because the same nodes
    // remain in the tree.
    Insert(target, mode, std::move(owned));
    Notify([&](TreeObserver& o) { o.NodeMoved(*node); });
    return true;
}

void CollectionTree::Forget(TreeNode& node)
{
    // Only drops the subtree from the indexes, count_ and the selection; the nodes are freed when
    // their owning pointer is erased.
    std::vector<TreeNode*> stack{&node};
    while (!stack.empty()) {
        TreeNode* n = stack.back();
        stack.pop_back();
        bySerial_.erase(n->serial_);
        if (n->pageId_) {
            auto it = pageIdUse_.find(*n->pageId_);
            // An entry goes once its count reaches zero, so UsesPageId finds only ids that some
            // node still holds.
            if (it != pageIdUse_.end() && --it->second <= 0)
                pageIdUse_.erase(it);
        }
        if (selected_ == n)
            selected_ = nullptr;
        --count_;
        for (auto& c : n->children_)
            stack.push_back(c.get());
    }
}

void CollectionTree::Delete(TreeNode* node)
{
    if (!node || &node->Tree() != this || !node->parent_)
        return;
    // Sent while the subtree is still linked, so observers can read it. Forget runs before the
    // erase because the erase frees every node of the subtree.
    Notify([&](TreeObserver& o) { o.NodeRemoving(*node); });
    TreeNode* wasSelected = selected_;
    Forget(*node);
    auto& sib = node->parent_->children_;
    sib.erase(std::find_if(sib.begin(), sib.end(), [&](const auto& p) { return p.get() == node; }));
    // Fires only when the selection lay inside the removed subtree, which Forget cleared.
    if (wasSelected && !selected_)
        Notify([&](TreeObserver& o) { o.SelectionChanged(nullptr); });
}

void CollectionTree::Clear()
{
    // nextSerial_ is kept, so serials of cleared nodes are never reused; the selection is dropped
    // with only TreeReset reported.
    root_->children_.clear();
    bySerial_.clear();
    pageIdUse_.clear();
    selected_ = nullptr;
    count_ = 0;
    Notify([&](TreeObserver& o) { o.TreeReset(); });
}

void CollectionTree::Reserve(std::size_t nodes)
{
    bySerial_.reserve(nodes);
    pageIdUse_.reserve(nodes);
}

void CollectionTree::SetText(TreeNode* node, std::string text)
{
    if (!node)
        return;
    node->text_ = std::move(text);
    Notify([&](TreeObserver& o) { o.NodeTextChanged(*node); });
}

void CollectionTree::SetPageId(TreeNode* node, std::string pageId)
{
    if (!node)
        return;
    // Releasing the old id first keeps counts right when the same id is set again: an id counted
    // once drops to zero, its entry is erased, and it is then counted back to 1. No observer is
    // told of page id changes.
    ClearPageId(node);
    ++pageIdUse_[pageId];
    node->pageId_ = std::move(pageId);
}

void CollectionTree::ClearPageId(TreeNode* node)
{
    if (!node || !node->pageId_)
        return;
    auto it = pageIdUse_.find(*node->pageId_);
    if (it != pageIdUse_.end() && --it->second <= 0)
        pageIdUse_.erase(it);
    node->pageId_.reset();
}

bool CollectionTree::UsesPageId(const std::string& pageId, const TreeNode* except) const
{
    auto it = pageIdUse_.find(pageId);
    if (it == pageIdUse_.end())
        return false;
    // The node's own use is discounted: a count of 1 held by except means no other holder, and 2
    // means one.
    if (except && except->pageId_ && *except->pageId_ == pageId)
        return it->second > 1;
    return true;
}

void CollectionTree::Select(TreeNode* node)
{
    if (node && &node->Tree() != this)
        return;
    if (selected_ == node)
        return;
    selected_ = node;
    Notify([&](TreeObserver& o) { o.SelectionChanged(node); });
}

void CollectionTree::AddObserver(TreeObserver* observer)
{
    // nullptr and repeats are ignored, so each observer hears each change once.
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void CollectionTree::RemoveObserver(TreeObserver* observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void CollectionTree::EndUpdate()
{
    // An unmatched EndUpdate is ignored, and only the outermost of nested pairs reports TreeReset,
    // because observers missed every change made in between.
    if (updating_ > 0 && --updating_ == 0)
        Notify([](TreeObserver& o) { o.TreeReset(); });
}

}  // namespace ql
