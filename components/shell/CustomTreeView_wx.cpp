/*
 * Wraps the toolkit's tree control so that context menus, per-node drawing and node release follow
 * TvContextMenus and the custom-draw helpers. Right presses, menu keys and the desktop's context
 * events become calls on menus_, which calls back through the TvMenuHost overrides to pick and
 * show one menu. Each node's own colours and font live in ownLook_; DrawItemLook starts from them,
 * runs the custom-draw handlers and writes the result into the toolkit's item attributes.
 * Deletions release the nodes that go, children first, before the toolkit removes them, and
 * inDeletion_ keeps nested deletions from releasing twice.
 */
#include "components/shell/CustomTreeView_wx.h"

#include <wx/menu.h>

#include "components/shell/KeyShortcut_wx.h"
#include "platform/core/ErrorLog.h"

namespace ql::shellctl {

namespace {

// Drawing runs from the toolkit's events: nothing of a handler's raises past them. A box for
// each drawing that fails would stand in front of the drawing: the failure is logged.
template <class F>
void Logged(F&& f)
{
    GuardHandler("tree view", std::forward<F>(f));
}

}  // namespace

// Handlers are bound in the body, after every member is built, so no event reaches a half-made
// control.
TSvCustomTreeView::TSvCustomTreeView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : wxTreeCtrl(parent, id, pos, size, style)
{
    LinkHandlers(true);
}

TSvCustomTreeView::~TSvCustomTreeView()
{
    // The nodes go first, while ownLook_, hot_ and the bindings are still in place.
    DestroyNodes();
    // The toolkit's own teardown below (focus leaving, the pointer leaving) reaches nothing of
    // this class.
    LinkHandlers(false);
}

void TSvCustomTreeView::LinkHandlers(bool on)
{
    // One list serves both directions, so each Unbind names the same type, handler and this as its
    // Bind, which Unbind needs to find it.
    auto link = [&](const auto& type, auto handler) {
        if (on)
            Bind(type, handler, this);
        else
            Unbind(type, handler, this);
    };
    link(wxEVT_KEY_DOWN, &TSvCustomTreeView::OnKeyDown);
    link(wxEVT_CONTEXT_MENU, &TSvCustomTreeView::OnContextMenu);
    link(wxEVT_TREE_ITEM_RIGHT_CLICK, &TSvCustomTreeView::OnRightClick);
    // Press and release share one handler, which tells them apart with RightUp.
    link(wxEVT_RIGHT_DOWN, &TSvCustomTreeView::OnRightButton);
    link(wxEVT_RIGHT_UP, &TSvCustomTreeView::OnRightButton);
    link(wxEVT_TREE_BEGIN_RDRAG, &TSvCustomTreeView::OnRightDrag);
    link(wxEVT_TREE_SEL_CHANGED, &TSvCustomTreeView::OnSelectionChanged);
    link(wxEVT_MOTION, &TSvCustomTreeView::OnMouseMove);
    // Leaving the window goes through the same handler, which then clears the hot node.
    link(wxEVT_LEAVE_WINDOW, &TSvCustomTreeView::OnMouseMove);
    link(wxEVT_SET_FOCUS, &TSvCustomTreeView::OnFocus);
    // Gaining and losing focus both redraw the focused node.
    link(wxEVT_KILL_FOCUS, &TSvCustomTreeView::OnFocus);
}

void TSvCustomTreeView::OnRightClick(wxTreeEvent& event)
{
    // Taken here, the click raises no desktop request of its own. Its menu waits for the
    // release, so that a right drag can start from the press.
    const wxPoint at = event.GetPoint();
    // Kept until the release, a right drag or the next press.
    rightPress_.Press({at.x, at.y});
}

void TSvCustomTreeView::OnRightButton(wxMouseEvent& event)
{
    // Skipped first so the toolkit still sees the button on every path, the early return included.
    event.Skip();
    if (event.RightUp()) {
        const wxPoint at = event.GetPosition();
        // Release clears the pending press either way and gives back the press point only when the
        // release lies within the threshold each way: with (4,4), a release 3 pixels right and 5
        // down of the press shows no menu.
        if (auto pressed = rightPress_.Release({at.x, at.y}, DragThreshold(this))) {
            int flags = 0;
            // Hit-tested at the press point, so the menu belongs to the node that was pressed even
            // if the pointer moved a little.
            const wxTreeItemId node = HitTest(wxPoint(pressed->x, pressed->y), flags);
            if (node.IsOk())
                menus_.RightClick(NodeOf(node), *pressed);
            return;  // answered: no desktop request follows a release
        }
    }
    // A press, or a release with no press waiting, ends the last request. For a right click on a
    // node the press clears menuShown_ here, the release shows the menu and sets it, and a desktop
    // request that follows then finds it set and shows nothing more.
    menus_.RightButton();
}

void TSvCustomTreeView::OnRightDrag(wxTreeEvent& event)
{
    // Forgetting the press means its release shows no menu; Skip lets the toolkit go on with the
    // drag.
    rightPress_.DragStarted();
    event.Skip();
}

void TSvCustomTreeView::OnSelectionChanged(wxTreeEvent& event)
{
    // The node losing and the node gaining the selection are both drawn again, since CDIS_SELECTED
    // changes for each; an unset old item is ignored by DrawItemLook.
    Logged([&] {
        DrawItemLook(event.GetOldItem());
        DrawItemLook(event.GetItem());
    });
    event.Skip();
}

void TSvCustomTreeView::OnMouseMove(wxMouseEvent& event)
{
    wxTreeItemId hot;
    if (!event.Leaving()) {
        int flags = 0;
        // Only a hit reported as on the item itself makes it hot; elsewhere on the row there is no
        // hot node.
        const wxTreeItemId item = HitTest(event.GetPosition(), flags);
        if (item.IsOk() && (flags & wxTREE_HITTEST_ONITEM))
            hot = item;
    }
    SetHot(hot);
    event.Skip();
}

void TSvCustomTreeView::OnFocus(wxFocusEvent& event)
{
    // The focused node is drawn with the control's focus.
    const wxTreeItemId focused = GetFocusedItem();
    // HasFocus inside DrawItemLook decides whether the focus state is drawn.
    Logged([&] { DrawItemLook(focused); });
    event.Skip();
}

// Custom draw ----------------------------------------------------------------------------------

std::unique_ptr<TSvCustomDraw> TSvCustomTreeView::CreateCustomDraw(NMCUSTOMDRAW& record, std::uint32_t& answer)
{
    auto cd = std::make_unique<TSvTvCustomDraw>(&record, SvFontOf(GetFont(), GetForegroundColour()), &answer);
    cd->NotifyItemDraw = true;
    return cd;
}

std::unique_ptr<TSvCustomDraw> TSvCustomTreeView::CustomDrawItem(NMCUSTOMDRAW& record, std::uint32_t& answer)
{
    // Only item stages carry a node in dwItemSpec; other stages get an unset id.
    const wxTreeItemId node = (record.dwDrawStage & CDDS_ITEM) ? ItemOf(reinterpret_cast<TTreeNode>(record.dwItemSpec))
                                                               : wxTreeItemId();
    TSvTvCustomDrawEvents events;
    // These lambdas capture locals by reference, so they are good only while this call runs.
    events.create = [&] { return CreateCustomDraw(record, answer); };
    if (OnItemCustomDrawEx)
        events.everyStage = [&](TSvCustomDraw& cd) { OnItemCustomDrawEx(*this, cd, node); };
    if (OnItemCustomDraw)
        events.itemPrePaint = [&](TSvCustomDraw& cd) { OnItemCustomDraw(*this, cd, node); };
    return TvCustomDrawStep(record, answer, events);
}

void TSvCustomTreeView::DrawItemLook(const wxTreeItemId& item)
{
    // A handler that changes the node it is drawing does not draw it again from inside.
    if (!item.IsOk() || drawing_ > 0)
        return;
    // The starting look: each part the node was given, else the control's font or colour.
    OwnLook own;
    if (auto it = ownLook_.find(NodeOf(item)); it != ownLook_.end())
        own = it->second;
    const TSvItemLook look{own.font.IsOk() ? own.font : GetFont(), own.text.IsOk() ? own.text : GetForegroundColour(),
                           own.back.IsOk() ? own.back : GetBackgroundColour()};
    // The state bits the handlers see; focus counts only while the control itself has focus.
    std::uint32_t state = 0;
    if (IsSelected(item))
        state |= CDIS_SELECTED;
    if (item == GetFocusedItem() && HasFocus())
        state |= CDIS_FOCUS;
    if (item == hot_)
        state |= CDIS_HOT;
    NMCUSTOMDRAW record = ItemPrePaintRecord(reinterpret_cast<std::uintptr_t>(NodeOf(item)), state, look);
    std::uint32_t answer = 0;
    std::unique_ptr<TSvCustomDraw> cd;
    {
        // drawing_ is raised only across the handler call; any DrawItemLook it causes, for this
        // node or another, returns at once.
        const TScopedDepth drawing(drawing_);
        cd = CustomDrawItem(record, answer);
    }
    // What the drawing left alone shows as the node's own look.
    OwnLook shown = own;
    if (cd) {
        // Only what the handlers changed counts: a text or back colour whose two record fields
        // differ, and a font when the answer asks for a new one. A handler that only sets red text
        // leaves back and font at the node's own.
        const TSvItemLook chosen = ChosenLook(record, answer, look);
        if (record.clrText != record.textColor)
            shown.text = chosen.text;
        if (record.clrTextBk != record.bkColor)
            shown.back = chosen.back;
        if (answer & CDRF_NEWFONT)
            shown.font = chosen.font;
    }
    // Only what differs: each change repaints the node.
    if (wxTreeCtrl::GetItemTextColour(item) != shown.text)
        wxTreeCtrl::SetItemTextColour(item, shown.text);
    // The base-class setters are called by name: this class's overrides would store the drawn look
    // in ownLook_ as the node's own and draw once more.
    if (wxTreeCtrl::GetItemBackgroundColour(item) != shown.back)
        wxTreeCtrl::SetItemBackgroundColour(item, shown.back);
    if (!(wxTreeCtrl::GetItemFont(item) == shown.font))
        wxTreeCtrl::SetItemFont(item, shown.font);
}

void TSvCustomTreeView::DrawAllItemLooks()
{
    Logged([&] {
        // Every node under the root, and the root itself unless it is hidden.
        ForEachNode(GetRootItem(), !HasFlag(wxTR_HIDE_ROOT), [this](const wxTreeItemId& item) { DrawItemLook(item); });
    });
}

bool TSvCustomTreeView::SetFont(const wxFont& font)
{
    // The base setter runs first so the redraw reads the new value; its result is returned
    // unchanged.
    const bool changed = wxTreeCtrl::SetFont(font);
    DrawAllItemLooks();
    return changed;
}

bool TSvCustomTreeView::SetForegroundColour(const wxColour& colour)
{
    const bool changed = wxTreeCtrl::SetForegroundColour(colour);
    DrawAllItemLooks();
    return changed;
}

bool TSvCustomTreeView::SetBackgroundColour(const wxColour& colour)
{
    const bool changed = wxTreeCtrl::SetBackgroundColour(colour);
    DrawAllItemLooks();
    return changed;
}

void TSvCustomTreeView::SetHot(const wxTreeItemId& item)
{
    if (item == hot_)
        return;
    const wxTreeItemId old = hot_;
    // hot_ moves before drawing, so the old node draws without CDIS_HOT and the new one with it.
    hot_ = item;
    Logged([&] {
        DrawItemLook(old);
        DrawItemLook(item);
    });
}

void TSvCustomTreeView::SetItemTextColour(const wxTreeItemId& item, const wxColour& colour)
{
    // Stored first, so the redraw starts from it; custom draw may still show something else on
    // screen.
    ownLook_[NodeOf(item)].text = colour;
    wxTreeCtrl::SetItemTextColour(item, colour);
    DrawItemLook(item);
}

void TSvCustomTreeView::SetItemBackgroundColour(const wxTreeItemId& item, const wxColour& colour)
{
    ownLook_[NodeOf(item)].back = colour;
    wxTreeCtrl::SetItemBackgroundColour(item, colour);
    DrawItemLook(item);
}

void TSvCustomTreeView::SetItemFont(const wxTreeItemId& item, const wxFont& font)
{
    ownLook_[NodeOf(item)].font = font;
    wxTreeCtrl::SetItemFont(item, font);
    DrawItemLook(item);
}

void TSvCustomTreeView::SetItemText(const wxTreeItemId& item, const wxString& text)
{
    // Text, image, data and boldness leave ownLook_ alone; the redraw lets the handlers react to
    // the change.
    wxTreeCtrl::SetItemText(item, text);
    DrawItemLook(item);
}

void TSvCustomTreeView::SetItemImage(const wxTreeItemId& item, int image, wxTreeItemIcon which)
{
    wxTreeCtrl::SetItemImage(item, image, which);
    DrawItemLook(item);
}

void TSvCustomTreeView::SetItemData(const wxTreeItemId& item, wxTreeItemData* data)
{
    wxTreeCtrl::SetItemData(item, data);
    DrawItemLook(item);
}

void TSvCustomTreeView::SetItemBold(const wxTreeItemId& item, bool bold)
{
    wxTreeCtrl::SetItemBold(item, bold);
    DrawItemLook(item);
}

wxTreeItemId TSvCustomTreeView::DoInsertItem(const wxTreeItemId& parent, size_t pos, const wxString& text, int image,
                                             int selectedImage, wxTreeItemData* data)
{
    // A new node is drawn at once; with no ownLook_ entry yet it starts from the control's look.
    const wxTreeItemId item = wxTreeCtrl::DoInsertItem(parent, pos, text, image, selectedImage, data);
    DrawItemLook(item);
    return item;
}

wxTreeItemId TSvCustomTreeView::DoInsertAfter(const wxTreeItemId& parent, const wxTreeItemId& after,
                                              const wxString& text, int image, int selectedImage, wxTreeItemData* data)
{
    const wxTreeItemId item = wxTreeCtrl::DoInsertAfter(parent, after, text, image, selectedImage, data);
    DrawItemLook(item);
    return item;
}

// Deletion -------------------------------------------------------------------------------------

void TSvCustomTreeView::ForEachNode(const wxTreeItemId& item, bool withItem,
                                    const std::function<void(const wxTreeItemId&)>& visit)
{
    // An unset item visits nothing, not even itself with withItem.
    if (!item.IsOk())
        return;
    auto firstChild = [this](TTreeNode node) -> TTreeNode {
        wxTreeItemIdValue cookie;
        const wxTreeItemId child = GetFirstChild(ItemOf(node), cookie);
        return child.IsOk() ? NodeOf(child) : nullptr;
    };
    auto nextSibling = [this](TTreeNode node) -> TTreeNode {
        const wxTreeItemId next = GetNextSibling(ItemOf(node));
        return next.IsOk() ? NodeOf(next) : nullptr;
    };
    // The walk starts at item's first child, so it covers item's descendants and none of its
    // siblings: for R with children A (holding a1) and B, the order is a1, A, B, then R when
    // withItem.
    ForEachLeafFirst(firstChild(NodeOf(item)), firstChild, nextSibling, [&](TTreeNode node) { visit(ItemOf(node)); });
    if (withItem)
        visit(item);
}

void TSvCustomTreeView::ReleaseNodes(const wxTreeItemId& item, bool withItem)
{
    ForEachNode(item, withItem, [this](const wxTreeItemId& node) {
        // Its own look and hot mark go before NodeDeletion, so no later redraw reaches a deleted
        // id through them.
        ownLook_.erase(NodeOf(node));
        if (node == hot_)
            hot_ = wxTreeItemId();
        NodeDeletion(node);
    });
}

template <class F>
void TSvCustomTreeView::Deleting(const wxTreeItemId& item, bool withItem, F&& deleteInToolkit)
{
    // The toolkit's deletions may call each other (all items through the root's Delete): the
    // nodes were released by the outermost one.
    if (!inDeletion_)
        ReleaseNodes(item, withItem);
    // Raised across the toolkit's call only, so the next top-level deletion releases again.
    const TScopedDepth deleting(inDeletion_);
    deleteInToolkit();
}

void TSvCustomTreeView::Delete(const wxTreeItemId& item)
{
    Deleting(item, true, [&] { wxTreeCtrl::Delete(item); });
}

void TSvCustomTreeView::DeleteChildren(const wxTreeItemId& item)
{
    Deleting(item, false, [&] { wxTreeCtrl::DeleteChildren(item); });
}

void TSvCustomTreeView::DeleteAllItems()
{
    // Starts from the root, with the root itself, hidden or not; with no root nothing is released.
    Deleting(GetRootItem(), true, [&] { wxTreeCtrl::DeleteAllItems(); });
}

void TSvCustomTreeView::DestroyNodes()
{
    if (GetRootItem().IsOk())
        DeleteAllItems();
}

// Context menus --------------------------------------------------------------------------------

void TSvCustomTreeView::DoItemContextMenu(const wxTreeItemId& node, wxPoint& pos, wxMenu*& menu)
{
    // Without a handler, pos and menu stay as given, so the control's menu shows at that point.
    if (OnItemContextMenu)
        OnItemContextMenu(*this, node, pos, menu);
}

void TSvCustomTreeView::ItemContextMenu(const wxTreeItemId& node, wxPoint pos)
{
    // Goes through menus_, so it shows nothing while another menu is up.
    menus_.ItemContextMenu(NodeOf(node), {pos.x, pos.y});
}

void TSvCustomTreeView::ChooseItemMenu(TTreeNode node, TvPoint& pos, wxMenu*& menu)
{
    // The handler's pos is copied back, so a moved point is where the menu shows.
    wxPoint at(pos.x, pos.y);
    DoItemContextMenu(ItemOf(node), at, menu);
    pos = {at.x, at.y};
}

void TSvCustomTreeView::ShowMenu(wxMenu& menu, TvPoint at) { PopupMenu(&menu, wxPoint(at.x, at.y)); }

TTreeNode TSvCustomTreeView::SelectedNode() const
{
    // With multiple selection the focused item stands for the selection; a hidden root counts as
    // none, so the key menu then falls back to the control's menu at (0,0).
    const wxTreeItemId item = HasFlag(wxTR_MULTIPLE) ? GetFocusedItem() : GetSelection();
    if (!item.IsOk() || (item == GetRootItem() && HasFlag(wxTR_HIDE_ROOT)))
        return nullptr;
    return NodeOf(item);
}

TvRect TSvCustomTreeView::NodeTextRect(TTreeNode node) const
{
    wxRect r;
    // Text part only; when it can't be had, the empty rect's centre is (0,0). For x=10, y=20,
    // width 50, height 16 the rect is {10,20,60,36} and its centre (35,28).
    if (!GetBoundingRect(ItemOf(node), r, true))
        return {};
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

void TSvCustomTreeView::OnContextMenu(wxContextMenuEvent& event)
{
    const wxPoint pos = event.GetPosition();
    // The toolkit marks a keyboard-raised event with wxDefaultPosition; otherwise its point is on
    // the screen, hence the conversion below.
    const bool fromKeyboard = pos == wxDefaultPosition;
    if (!fromKeyboard && rightPress_.Pending())
        return;  // the press's own menu comes on its release
    // Made a client point, as TvContextMenus expects; the event is not skipped.
    const wxPoint at = fromKeyboard ? wxPoint(0, 0) : ScreenToClient(pos);
    menus_.ContextRequest(fromKeyboard, {at.x, at.y});
}

void TSvCustomTreeView::OnKeyDown(wxKeyEvent& event)
{
    // Context-menu keys are consumed here; every other key goes to TreeKeyDown.
    if (!menus_.KeyDown(ShortCutOf(event)))
        TreeKeyDown(event);
}

}  // namespace ql::shellctl
