#include "app/collection/FollowingCopy.h"
#include "app/collection/TreeText.h"

#include <gtest/gtest.h>

#include <string>

namespace ql {
namespace {

// "" when the copy shows the original (captions cleaned, order, nesting) and each node of the
// copy stands for the original at its place; otherwise what differs.
std::string Mismatch(const CollectionTree& tree, const CollectionTree& copy, const FollowingCopy& follower)
{
    if (TreeToText(copy) != TreeToText(tree))
        return "copy:\n" + TreeToText(copy) + "original:\n" + TreeToText(tree);
    for (std::size_t i = 0; i < tree.Count(); ++i)
        if (follower.OriginalOf(copy.NodeAt(i)) != tree.NodeAt(i) || follower.CopyOf(tree.NodeAt(i)) != copy.NodeAt(i))
            return "node " + std::to_string(i) + " stands for another";
    return "";
}

TreeNode* Add(CollectionTree& tree, TreeNode* target, Attach mode, const char* caption)
{
    return tree.AddNode(target, mode, caption);
}

// Every kind of change shows in the copy as it happens, without the copy being made again: the
// copies of the nodes a change does not touch stay the same nodes.
TEST(FollowingCopy, FollowsEveryChangeOfTheOriginalAsItHappens)
{
    CollectionTree tree, copy;
    TreeNode* a = Add(tree, nullptr, Attach::LastChild, "A");
    TreeNode* b = Add(tree, a, Attach::LastChild, "B");
    TreeNode* c = Add(tree, nullptr, Attach::LastChild, "C");
    FollowingCopy follower(copy);
    follower.Follow(tree);
    ASSERT_EQ(Mismatch(tree, copy, follower), "");
    const std::uint64_t copyOfA = follower.CopyOf(a)->Serial();
    const std::uint64_t copyOfC = follower.CopyOf(c)->Serial();

    auto step = [&](const char* what, auto change) {
        change();
        EXPECT_EQ(Mismatch(tree, copy, follower), "") << what;
    };
    TreeNode* d = nullptr;
    step("a last child", [&] { d = Add(tree, a, Attach::LastChild, "D"); });
    step("an insert before", [&] { Add(tree, b, Attach::InsertBefore, "before B"); });
    step("a first sibling", [&] { Add(tree, c, Attach::FirstSibling, "first"); });
    step("a top-level node at the end", [&] { Add(tree, nullptr, Attach::LastSibling, "last"); });
    step("a child of a node below another", [&] { Add(tree, d, Attach::LastChild, "E"); });
    step("a rename, with a tab and a line break", [&] { tree.SetText(b, "  B\trenamed\r\n"); });
    step("a move forward among siblings", [&] { tree.MoveNode(tree.TopLevel(0), c, Attach::InsertBefore); });
    step("a move back among siblings", [&] { tree.MoveNode(d, a->Child(0), Attach::InsertBefore); });
    step("a move with its subtree into another node", [&] { tree.MoveNode(d, c, Attach::LastChild); });
    step("a move to the end of the top level", [&] { tree.MoveNode(d, nullptr, Attach::LastSibling); });
    step("a move to the start of the top level", [&] { tree.MoveNode(b, nullptr, Attach::FirstSibling); });
    step("a move that is refused", [&] { EXPECT_FALSE(tree.MoveNode(d, d->Child(0), Attach::LastChild)); });
    const std::uint64_t copyOfD = follower.CopyOf(d)->Serial();
    step("a delete with the subtree", [&] { tree.Delete(d); });
    step("the last child's delete", [&] { tree.Delete(b); });

    follower.Follow(tree);
    EXPECT_EQ(Mismatch(tree, copy, follower), "");
    EXPECT_EQ(follower.CopyOf(a)->Serial(), copyOfA);
    EXPECT_EQ(follower.CopyOf(c)->Serial(), copyOfC);
    EXPECT_EQ(copy.Find(copyOfD), nullptr);
}

// A tree filled anew (a load, told as one reset) is copied anew; following another tree copies
// that one, and the first is no longer followed.
TEST(FollowingCopy, ALoadOrAnotherTreeIsCopiedWhole)
{
    CollectionTree tree, other, copy;
    Add(tree, nullptr, Attach::LastChild, "old");
    Add(other, nullptr, Attach::LastChild, "other");
    FollowingCopy follower(copy);
    follower.Follow(tree);
    TextToTree("A\r\n\tB\r\nC\r\n", tree);
    EXPECT_EQ(Mismatch(tree, copy, follower), "");
    tree.Clear();
    EXPECT_EQ(Mismatch(tree, copy, follower), "");

    follower.Follow(other);
    EXPECT_EQ(Mismatch(other, copy, follower), "");
    Add(tree, nullptr, Attach::LastChild, "not followed");
    EXPECT_EQ(Mismatch(other, copy, follower), "");
    EXPECT_EQ(follower.CopyOf(tree.NodeAt(0)), nullptr);
}

}  // namespace
}  // namespace ql
