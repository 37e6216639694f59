/*
 * Shows a CollectionTree in a wxTreeCtrl through WxTreeItems and decorates the control with folder
 * and page images that follow expand and collapse, and with hot tracking of the item under the
 * pointer. TreeMirror passes the control's selection on to the tree only while the mirror is not
 * changing the control itself, so a selection it sets does not come back as a click.
 */
#include "app/collection/TreeMirror_wx.h"

#include <wx/artprov.h>
#include <wx/imaglist.h>
#include <wx/settings.h>

#include <memory>

namespace ql {

namespace {

// Positions in the image list filled by SetCollectionTreeImages, in the order of its Add calls.
enum TreeImage { kImageClosed = 0, kImageOpen = 1, kImagePage = 3 };

int ImageFor(bool hasChildren, bool expanded)
{
    // A collapsed node with children gets 0 (closed folder); a leaf gets 3 whatever `expanded`
    // says.
    return hasChildren ? (expanded ? kImageOpen : kImageClosed) : kImagePage;
}

}  // namespace

void SetCollectionTreeImages(wxTreeCtrl* control)
{
    const wxSize size(16, 16);
    auto* images = new wxImageList(size.x, size.y, true, 4);
    images->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, size));
    images->Add(wxArtProvider::GetBitmap(wxART_FOLDER_OPEN, wxART_OTHER, size));
    images->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, size));
    images->Add(wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_OTHER, size));
    // The control takes ownership of the list.
    control->AssignImageList(images);
    auto update = [control](wxTreeEvent& e) {
        // Skipped so that other handlers bound to these events still run.
        e.Skip();
        wxTreeItemId item = e.GetItem();
        if (item.IsOk() && control->ItemHasChildren(item)) {
            int image = e.GetEventType() == wxEVT_TREE_ITEM_EXPANDED ? kImageOpen : kImageClosed;
            control->SetItemImage(item, image);
            control->SetItemImage(item, image, wxTreeItemIcon_Selected);
        }
    };
    control->Bind(wxEVT_TREE_ITEM_EXPANDED, update);
    control->Bind(wxEVT_TREE_ITEM_COLLAPSED, update);
}

TreeMirror::TreeMirror(CollectionTree& tree, wxTreeCtrl* control)
    : tree_(tree), control_(control), items_(control, tree, ImageFor)
{
}

void TreeMirror::SelectionFromControl()
{
    // While quiet, the event came from the mirror selecting the tree's node, and passing it back
    // would loop. An item without a node, such as the root, is passed on as nullptr.
    if (!items_.Quiet())
        tree_.Select(NodeOf(control_->GetSelection()));
}

void TrackHotItems(wxTreeCtrl* control)
{
    // The handlers share this id and keep it alive after the function returns; an invalid id means
    // no item is hot.
    auto hot = std::make_shared<wxTreeItemId>();
    auto cool = [control, hot] {
        if (hot->IsOk()) {
            control->SetItemFont(*hot, wxNullFont);
            control->SetItemTextColour(*hot, wxNullColour);
        }
        *hot = wxTreeItemId();
    };
    control->Bind(wxEVT_MOTION, [control, hot, cool](wxMouseEvent& e) {
        e.Skip();
        int flags = 0;
        const wxTreeItemId item = control->HitTest(e.GetPosition(), flags);
        // Only the label or the icon makes an item hot; the rest of its row does not.
        const wxTreeItemId over = flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON) ? item
                                                                                                   : wxTreeItemId();
        if (over == *hot)
            return;
        cool();
        if (!over.IsOk())
            return;
        *hot = over;
        control->SetItemFont(over, control->GetFont().Underlined());
        control->SetItemTextColour(over, wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT));
    });
    control->Bind(wxEVT_LEAVE_WINDOW, [cool](wxMouseEvent& e) {
        e.Skip();
        cool();
    });
    // An item that goes is no longer hot (its node went, or the tree was filled anew).
    control->Bind(wxEVT_TREE_DELETE_ITEM, [hot](wxTreeEvent& e) {
        e.Skip();
        if (e.GetItem() == *hot)
            *hot = wxTreeItemId();
    });
}

}  // namespace ql
