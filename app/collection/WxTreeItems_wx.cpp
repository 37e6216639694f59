/*
 * Keeps a wxTreeCtrl in step with a CollectionTree. As the tree's observer it hands each change to
 * TreeItems, which calls the TreeItemControl members here to insert, flag and delete items. Each
 * item stores its node's serial, and NodeOf looks that serial up again in the tree. Changes the
 * mirror makes run inside a QuietScope, so Quiet() lets selection handlers tell them from the
 * user's.
 */
#include "app/collection/WxTreeItems_wx.h"

namespace ql {

namespace {

// The control owns this data with its item. It holds a serial, not a pointer, so the item of a
// removed node looks up to nullptr.
class NodeData : public wxTreeItemData {
public:
    explicit NodeData(std::uint64_t serial) : serial(serial) {}
    std::uint64_t serial;
};

}  // namespace

class WxTreeItems::QuietScope {
public:
    // A counter rather than a flag, because scopes nest (TreeReset calls ItemOf): the mirror stays
    // quiet until the outermost scope ends.
    explicit QuietScope(WxTreeItems& items) : items_(items) { ++items_.quiet_; }
    ~QuietScope() { --items_.quiet_; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    WxTreeItems& items_;
};

WxTreeItems::WxTreeItems(wxTreeCtrl* control, CollectionTree& tree, IconFor icon)
    : control_(control), tree_(tree), icon_(icon), items_(tree, *this)
{
    QuietScope quiet(*this);
    root_ = control_->GetRootItem();
    if (!root_.IsOk())
        root_ = control_->AddRoot("");
    control_->Bind(wxEVT_TREE_ITEM_EXPANDING, &WxTreeItems::OnExpanding, this);
    control_->Bind(wxEVT_TREE_ITEM_EXPANDED, &WxTreeItems::OnOpenedOrClosed, this);
    control_->Bind(wxEVT_TREE_ITEM_COLLAPSED, &WxTreeItems::OnOpenedOrClosed, this);
    // Observing starts before the fill, and the fill runs inside the scope, so the selection it
    // sets is not taken for the user's.
    tree_.SetObserver(this);
    TreeReset();
}

WxTreeItems::~WxTreeItems()
{
    // Stops observing first, so no tree change reaches this object while it is being torn down.
    tree_.SetObserver(nullptr);
    control_->Unbind(wxEVT_TREE_ITEM_EXPANDING, &WxTreeItems::OnExpanding, this);
    control_->Unbind(wxEVT_TREE_ITEM_EXPANDED, &WxTreeItems::OnOpenedOrClosed, this);
    control_->Unbind(wxEVT_TREE_ITEM_COLLAPSED, &WxTreeItems::OnOpenedOrClosed, this);
}

wxTreeItemId WxTreeItems::ItemOf(const TreeNode* node)
{
    QuietScope quiet(*this);
    return wxTreeItemId(items_.ItemOf(node));
}

TreeNode* WxTreeItems::NodeOf(const wxTreeItemId& item) const
{
    if (!item.IsOk() || item == root_)
        return nullptr;
    auto* data = static_cast<NodeData*>(control_->GetItemData(item));
    return data ? tree_.Find(data->serial) : nullptr;
}

void WxTreeItems::UpdateIcon(const wxTreeItemId& item)
{
    if (!item.IsOk() || item == root_)
        return;
    const int image = icon_(control_->ItemHasChildren(item), control_->IsExpanded(item));
    for (wxTreeItemIcon which : {wxTreeItemIcon_Normal, wxTreeItemIcon_Selected})
        if (control_->GetItemImage(item, which) != image)
            control_->SetItemImage(item, image, which);
}

void WxTreeItems::TreeReset()
{
    QuietScope quiet(*this);
    items_.Reset();
    // Reset dropped the items, so the selected node's item is made again and selected.
    if (wxTreeItemId selected = ItemOf(tree_.Selected()); selected.IsOk())
        control_->SelectItem(selected);
}

void WxTreeItems::NodeAdded(TreeNode& node)
{
    QuietScope quiet(*this);
    items_.Added(node);
}

void WxTreeItems::NodeRemoving(TreeNode& node)
{
    QuietScope quiet(*this);
    items_.Removing(node);
}

void WxTreeItems::NodeMoving(TreeNode& node) { NodeRemoving(node); }

void WxTreeItems::NodeMoved(TreeNode& node)
{
    QuietScope quiet(*this);
    items_.Moved(node);
    // A move is a removal and then an insert. When the selected node is the moved one or lies
    // inside it, its item may be new, so the control's selection is set again.
    if (TreeNode* selected = tree_.Selected(); selected && (selected == &node || node.IsAncestorOf(selected)))
        control_->SelectItem(ItemOf(selected));
}

void WxTreeItems::NodeTextChanged(TreeNode& node)
{
    // FindItem makes no item: a node that is not yet shown gets its current text when Insert makes
    // its item.
    if (wxTreeItemId item(items_.FindItem(&node)); item.IsOk())
        control_->SetItemText(item, wxString::FromUTF8(node.Text()));
}

void WxTreeItems::SelectionChanged(TreeNode* node)
{
    QuietScope quiet(*this);
    if (wxTreeItemId item = ItemOf(node); item.IsOk()) {
        if (control_->GetSelection() != item)
            control_->SelectItem(item);
        control_->EnsureVisible(item);
    } else {
        control_->UnselectAll();
    }
}

TreeItemControl::Item WxTreeItems::Insert(Item parent, std::size_t index, const TreeNode& node, bool hasChildren)
{
    const wxTreeItemId parentItem(parent);
    const int image = icon_(hasChildren, false);
    const wxTreeItemId item = control_->InsertItem(parentItem, index, wxString::FromUTF8(node.Text()), image, image,
                                                   new NodeData(node.Serial()));
    // The expand button shows before the children have items; they get them when the item is first
    // expanded.
    if (hasChildren)
        control_->SetItemHasChildren(item, true);
    // The parent now has a child, so its icon may change from a page to a folder.
    UpdateIcon(parentItem);
    return item.GetID();
}

void WxTreeItems::SetHasChildren(Item item, bool hasChildren)
{
    control_->SetItemHasChildren(wxTreeItemId(item), hasChildren);
    UpdateIcon(wxTreeItemId(item));
}

void WxTreeItems::Delete(Item item)
{
    // Taken before the delete, after which the item is no longer valid.
    const wxTreeItemId parent = control_->GetItemParent(wxTreeItemId(item));
    control_->Delete(wxTreeItemId(item));
    // The control keeps an expand button it was told of after the last child went.
    if (parent.IsOk() && parent != root_ && control_->GetChildrenCount(parent, false) == 0)
        control_->SetItemHasChildren(parent, false);
    UpdateIcon(parent);
}

void WxTreeItems::DeleteAll() { control_->DeleteChildren(root_); }

void WxTreeItems::OnExpanding(wxTreeEvent& event)
{
    const TreeNode* node = NodeOf(event.GetItem());
    QuietScope quiet(*this);
    // TreeItems makes the children's items here; false means there is nothing to show.
    if (node && !items_.Expanding(*node)) {
        event.Veto();  // nothing to show after all; the button is gone
        return;
    }
    event.Skip();
}

// An open node shows the open folder, a closed one the closed folder.
void WxTreeItems::OnOpenedOrClosed(wxTreeEvent& event)
{
    UpdateIcon(event.GetItem());
    event.Skip();
}

}  // namespace ql
