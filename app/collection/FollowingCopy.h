#pragma once
// A copy of a collection tree that follows the original change by change: captions cleaned as
// the tree text writes them, no page ids, the same order and nesting. The drop zone shows one:
// a big collection is copied whole once, and each later change costs what it changes.
#include "app/collection/CollectionTree.h"

#include <cstdint>
#include <unordered_map>

namespace ql {

class FollowingCopy : private TreeObserver {
public:
    // Fills `copy`, which nothing else changes, while this lives.
    explicit FollowingCopy(CollectionTree& copy) : copy_(copy) {}
    ~FollowingCopy() override;
    FollowingCopy(const FollowingCopy&) = delete;
    FollowingCopy& operator=(const FollowingCopy&) = delete;

    // Brings the copy up to date with `original` and follows it from now on. The copy is made
    // whole when it followed another tree (or none), or lost step with this one.
    void Follow(CollectionTree& original);
    // The copy of a node of the original, and the original of a node of the copy; nullptr for
    // none (a node gone, or of another tree).
    TreeNode* CopyOf(const TreeNode* original) const;
    TreeNode* OriginalOf(const TreeNode* copy) const;

private:
    void CopyWhole();
    // Where `node` stands in the original, as a place in the copy; false when the copy lacks
    // a node that place is given by.
    bool PlaceOf(const TreeNode& node, TreeNode*& target, Attach& mode) const;
    void Forget(const TreeNode& original);  // the node and its subtree
    void Link(const TreeNode& original, const TreeNode& copy);

    void TreeReset() override;
    void NodeAdded(TreeNode& node) override;
    void NodeRemoving(TreeNode& node) override;
    void NodeMoved(TreeNode& node) override;
    void NodeTextChanged(TreeNode& node) override;

    CollectionTree& copy_;
    CollectionTree* original_ = nullptr;
    bool outOfStep_ = false;  // a change could not be followed: the next Follow copies whole
    std::unordered_map<std::uint64_t, std::uint64_t> toCopy_;      // serials: original -> copy
    std::unordered_map<std::uint64_t, std::uint64_t> toOriginal_;  // serials: copy -> original
};

}  // namespace ql
