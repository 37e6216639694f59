/*
 * Keeps copy_ a mirror of one original tree by observing it as a further observer. Two serial maps
 * link each original node to its copy and back, and each lookup goes through Find, so a node gone
 * from either tree maps to nullptr. A whole copy fills the maps pair by pair through Link. Each
 * later add, removal, move or caption change is repeated in the copy at the place PlaceOf works
 * out, and a change that cannot be repeated sets outOfStep_, so the next Follow rebuilds the copy
 * whole.
 */
#include "app/collection/FollowingCopy.h"

#include "app/collection/TreeText.h"

#include <vector>

namespace ql {

FollowingCopy::~FollowingCopy()
{
    if (original_)
        original_->RemoveObserver(this);
}

void FollowingCopy::Follow(CollectionTree& original)
{
    // Equal counts serve as a cheap sign that no change was missed.
    if (original_ == &original && !outOfStep_ && copy_.Count() == original.Count())
        return;
    if (original_ != &original) {
        if (original_)
            original_->RemoveObserver(this);
        original_ = &original;
        original_->AddObserver(this);
    }
    CopyWhole();
}

TreeNode* FollowingCopy::CopyOf(const TreeNode* original) const
{
    if (!original || !original_ || &original->Tree() != original_)
        return nullptr;
    const auto it = toCopy_.find(original->Serial());
    return it == toCopy_.end() ? nullptr : copy_.Find(it->second);
}

TreeNode* FollowingCopy::OriginalOf(const TreeNode* copy) const
{
    if (!copy || !original_ || &copy->Tree() != &copy_)
        return nullptr;
    const auto it = toOriginal_.find(copy->Serial());
    return it == toOriginal_.end() ? nullptr : original_->Find(it->second);
}

void FollowingCopy::Link(const TreeNode& original, const TreeNode& copy)
{
    toCopy_[original.Serial()] = copy.Serial();
    toOriginal_[copy.Serial()] = original.Serial();
}

void FollowingCopy::CopyWhole()
{
    outOfStep_ = false;
    toCopy_.clear();
    toOriginal_.clear();
    toCopy_.reserve(original_->Count());
    toOriginal_.reserve(original_->Count());
    CopyTreeCaptionsPaired(*original_, copy_, [this](const TreeNode& node, TreeNode& copy) { Link(node, copy); });
}

bool FollowingCopy::PlaceOf(const TreeNode& node, TreeNode*& target, Attach& mode) const
{
    // Runs after the change in the original, so the node already stands at its new place. A node
    // at index 1 of three under P goes just before the copy of P's child 2; a last child goes last
    // under its parent's copy, or at the end of the top level.
    const TreeNode* parent = node.Parent();
    const std::size_t next = node.IndexInParent() + 1;
    // Parent() hides the root, so top-level siblings come through TopLevel.
    if (const TreeNode* sibling = parent ? parent->Child(next) : original_->TopLevel(next)) {
        target = CopyOf(sibling);
        mode = Attach::InsertBefore;
        return target != nullptr;
    }
    target = parent ? CopyOf(parent) : nullptr;
    mode = parent ? Attach::LastChild : Attach::LastSibling;
    return !parent || target;
}

void FollowingCopy::Forget(const TreeNode& original)
{
    std::vector<const TreeNode*> stack{&original};
    while (!stack.empty()) {
        const TreeNode* n = stack.back();
        stack.pop_back();
        if (const auto it = toCopy_.find(n->Serial()); it != toCopy_.end()) {
            toOriginal_.erase(it->second);
            toCopy_.erase(it);
        }
        for (std::size_t i = 0; i < n->ChildCount(); ++i)
            stack.push_back(n->Child(i));
    }
}

void FollowingCopy::TreeReset() { CopyWhole(); }

void FollowingCopy::NodeAdded(TreeNode& node)
{
    TreeNode* target = nullptr;
    Attach mode = Attach::LastSibling;
    // The original's AddNode only ever adds a leaf, so a single AddNode here copies the node
    // whole.
    TreeNode* copy = PlaceOf(node, target, mode) ? copy_.AddNode(target, mode, CleanCaption(node.Text())) : nullptr;
    if (copy)
        Link(node, *copy);
    else
        outOfStep_ = true;
}

void FollowingCopy::NodeRemoving(TreeNode& node)
{
    // Looked up before Forget erases the mapping; Delete on the copy removes its subtree too.
    TreeNode* copy = CopyOf(&node);
    Forget(node);
    if (copy)
        copy_.Delete(copy);
    else
        outOfStep_ = true;
}

void FollowingCopy::NodeMoved(TreeNode& node)
{
    TreeNode* copy = CopyOf(&node);
    TreeNode* target = nullptr;
    Attach mode = Attach::LastSibling;
    // MoveNode keeps serials, so the maps stay right for the whole moved subtree.
    if (!copy || !PlaceOf(node, target, mode) || !copy_.MoveNode(copy, target, mode))
        outOfStep_ = true;
}

void FollowingCopy::NodeTextChanged(TreeNode& node)
{
    if (TreeNode* copy = CopyOf(&node))
        copy_.SetText(copy, CleanCaption(node.Text()));
    else
        outOfStep_ = true;
}

}  // namespace ql
