/*
 * The wxWidgets shell list: it implements ShellListView for its ShellListController and turns the
 * toolkit's list events into calls on that controller. Every call into the controller runs through
 * Guard, so an error in a step is shown with ShowError instead of leaving the event handler. The
 * controller decides what rows exist; SetItemTexts asks it for each row's texts, picture, overlay
 * and hidden state, then adds the drop highlight. The destructor stops, in order, device changes
 * and watch posts, the refresh timer and the controller before the image list and shell controls
 * are released.
 */
#include "components/shell/ShellList_wx.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "components/shell/DeviceChangeHandler.h"
#include "components/shell/FolderWatchPoster_wx.h"
#include "components/shell/KeyShortcut_wx.h"
#include "components/shell/ShellControlsStartup_wx.h"
#include "components/shell/ShellIcons_wx.h"
#include "components/shell/ShellListKeys.h"
#include "components/shell/ShellScroll_wx.h"
#include "platform/core/ErrorLog.h"
#include "platform/gui/ShellMenu_wx.h"

namespace ql::shellctl {

TSvCustomShellList::TSvCustomShellList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : TSvCustomListView(parent, id, pos, size, wxLC_REPORT | wxLC_EDIT_LABELS), shell_(*this)
{
    // Paired with StopShellControls as the last step of the destructor.
    StartShellControls();
    // Small icons are the list's own, each with its item's overlay drawn in; large ones are the
    // system's (shared: never freed here).
    SetImageList(icons_.List(), wxIMAGE_LIST_SMALL);
    SetImageList(GetSystemImageList(1), wxIMAGE_LIST_NORMAL);
    // columnData_ is declared before shell_, so it is destroyed after the controller and the
    // pointer stays valid for the controller's whole life.
    shell_.ColumnRegistry = &columnData_;

    // The timer is started one-shot by StartRefreshTimer, so each start leads to at most one
    // RefreshTimerFired.
    refreshTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Guard([&] { shell_.RefreshTimerFired(); }); });
    Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { Guard([&] { shell_.ColumnClick(e.GetColumn()); }); });
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { Guard([&] { shell_.OpenSelection(); }); });
    // The number passed is the button: 0 for a left drag, 1 for a right drag.
    Bind(wxEVT_LIST_BEGIN_DRAG, [this](wxListEvent&) { Guard([&] { shell_.StartOleDrag(0); }); });
    Bind(wxEVT_LIST_BEGIN_RDRAG, [this](wxListEvent&) { Guard([&] { shell_.StartOleDrag(1); }); });
    Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, [this](wxListEvent& e) {
        bool allowed = false;
        // If the step raises, allowed stays false and the edit is vetoed; editing_ makes
        // ListKeyDown leave keys to the edit control.
        Guard([&] { allowed = shell_.CanEdit(static_cast<int>(e.GetIndex())); });
        if (allowed)
            editing_ = true;
        else
            e.Veto();
    });
    Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& e) {
        editing_ = false;
        // The list sets the caption itself, from the renamed item.
        e.Veto();
        const int index = static_cast<int>(e.GetIndex());
        const std::string text = e.GetLabel().utf8_string();
        // Index, text and cancel state are copied out now, because the event no longer exists when
        // the deferred step runs.
        const bool cancelled = e.IsEditCancelled();
        // The edit control is still up while this runs: finish after it has gone.
        CallAfter([this, index, text, cancelled] {
            Guard([&] {
                if (cancelled)
                    shell_.LabelEditCancelled();
                else
                    shell_.EndLabelEdit(index, text);
            });
        });
    });
    RowsWindow()->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
        // The toolkit gives the wheel to the control under the pointer, so no other shell
        // control needs it handed on; the notch scrolls this list by lines or pages.
        if (e.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || e.GetWheelRotation() == 0) {
            // Horizontal or zero-rotation wheel events go on to the toolkit's own handling.
            e.Skip();
            return;
        }
        // A list of columns scrolls sideways, the other views up and down.
        ScrollByWheelEvent(this, HasFlag(wxLC_LIST) ? 0 : 1, e);
    });
    Bind(wxEVT_MENU_HIGHLIGHT, [this](wxMenuEvent& e) {
        // The hint is worked out only when someone listens; a negative menu id is passed as a
        // popup or system item.
        if (shell_.OnPopupHint)
            Guard([&] { shell_.OnPopupHint(shell_.MenuHint(e.GetMenuId(), e.GetMenuId() < 0)); });
    });
    // WhileAlive ties the handler to liveness_, so after liveness_.End() in the destructor it no
    // longer reaches the controller.
    DeviceChangeHandler().AddHandler(this, liveness_.WhileAlive([this](TSvDeviceChangeHandler&, TMessage& m) {
        Guard([&] { shell_.DeviceChanged(m); });
    }));

    shell_.WindowCreated();
    // The first fill waits for the event loop, after the constructor has returned.
    if (shell_.AutoFillWanted())
        CallAfter([this] { Guard([&] { shell_.FillIfEmpty(); }); });
}

TSvCustomShellList::~TSvCustomShellList()
{
    // Ended first so no watch post or device change reaches the controller while it is being torn
    // down.
    liveness_.End();
    DeviceChangeHandler().RemoveHandler(this);
    refreshTimer_.Stop();
    // No error reporter here: errors while destroying go only to GuardHandler's own handling, not
    // to OnError.
    GuardHandler("shell list", [&] { shell_.WindowDestroying(); });
    // The small list belongs to icons_, a member destroyed before the base list control, so it is
    // detached here first.
    SetImageList(nullptr, wxIMAGE_LIST_SMALL);
    StopShellControls();
}

void TSvCustomShellList::Guard(const std::function<void()>& step)
{
    GuardHandler("shell list", step, [this](const std::string& text) { ShowError(text); });
}

void TSvCustomShellList::ShowError(const std::string& text)
{
    // The text is passed as an argument to "%s", so percent signs in it are not read as format
    // directives.
    if (OnError)
        OnError(text);
    else
        wxLogError("%s", wxString::FromUTF8(text));
}

// Custom draw and menus -------------------------------------------------------------------------

std::unique_ptr<TSvCustomDraw> TSvCustomShellList::CustomDrawItem(NMCUSTOMDRAW& record, std::uint32_t& answer)
{
    auto cd = std::make_unique<TSvLvCustomDraw>(&record, ControlFont(), &answer);
    // Only item stages carry an item index; the other stages pass -1, and the handlers may get nil
    // data.
    const long item = (record.dwDrawStage & CDDS_ITEM) ? static_cast<long>(record.dwItemSpec) : -1;
    TSvShListData* data = shell_.ItemData(static_cast<int>(item));
    if (OnCustomDrawShEx)
        OnCustomDrawShEx(*this, *cd, item, data);
    if (OnCustomDrawSh && record.dwDrawStage == CDDS_ITEMPREPAINT)
        OnCustomDrawSh(*this, *cd, item, data);
    cd->Apply();
    // Asks for per-item notifications so the item stages also reach this method and its handlers.
    if (record.dwDrawStage & 1)
        answer |= CDRF_NOTIFYITEMDRAW;
    return cd;
}

void TSvCustomShellList::DoItemContextMenu(long item, wxPoint& pos, wxMenu*& menu)
{
    // The base builds its menu first; when the shell menu is shown, menu is set to nil so no
    // toolkit menu follows it.
    TSvCustomListView::DoItemContextMenu(item, pos, menu);
    if ((shell_.Options() & svsloContextMenus) && !shell_.Dragging()) {
        Guard([&] { shell_.ShowShellContextMenu(pos.x, pos.y); });
        menu = nullptr;
    }
}

void TSvCustomShellList::ListKeyDown(wxKeyEvent& event)
{
    if (editing_) {
        event.Skip();
        return;
    }
    bool handled = false;
    const TShortCut shortcut = ShortCutOf(event);
    // The low byte holds the key. Plain Backspace or Enter goes to KeyChar; the same keys with a
    // modifier (say Ctrl+Enter) go to neither and are skipped on to the toolkit, as is a shortcut
    // of 0.
    Guard([&] {
        // Backspace and Enter act as characters, and only without modifiers.
        if (shortcut == kKeyBack || shortcut == kKeyReturn)
            handled = shell_.KeyChar(shortcut);
        else if (shortcut != 0 && (shortcut & 0xFF) != kKeyBack && (shortcut & 0xFF) != kKeyReturn)
            handled = shell_.KeyDown(shortcut);
    });
    if (!handled)
        event.Skip();
}

int TSvCustomShellList::TrackMenu(const shell::PopupMenu& menu, int x, int y)
{
    return shell::TrackShellPopupMenu(this, menu, wxPoint(x, y), &SendToSubmenuKeys());
}

// Items -----------------------------------------------------------------------------------------

void TSvCustomShellList::BeginUpdate() { updates_.Begin(); }

void TSvCustomShellList::EndUpdate()
{
    updates_.End();
    // Updates nest: after Begin, Begin, End nothing is fitted; only the outer End fits the size
    // column, once.
    if (!updates_.Active())
        FitSizeColumn();
}

void TSvCustomShellList::FitSizeColumn()
{
    // The sizes are short and set at a width the toolkit's fonts may not fit: the column grows
    // to its caption with the sort arrow and its widest size.
    if (GetColumnCount() > shell::kColumnSize)
        WidenColumnToFit(shell::kColumnSize);
}

void TSvCustomShellList::ClearItems()
{
    DeleteAllItems();
    // The rows are gone, so no row stays marked as the drop target.
    dropHighlight_ = -1;
}

void TSvCustomShellList::SetItemTexts(int index)
{
    TSvShListData* data = shell_.ItemData(index);
    int system = shell_.HookedImageIndex(index);
    // OnGetImageIndex comes first; without it the item's small system icon is used; with neither
    // the row has no image.
    if (system < 0 && data)
        system = GetIconIndex(data->AbsoluteIdList(), shell::SHGFI_SMALLICON);
    // The system index and the overlay are combined into an image of the list's own small image
    // list.
    const int image = system >= 0 ? icons_.ImageFor(system, shell_.ItemOverlay(index)) : -1;
    SetItem(index, 0, wxString::FromUTF8(shell_.ItemText(index, 0)), image);
    for (int column = 1; column < GetColumnCount(); ++column)
        SetItem(index, column, wxString::FromUTF8(shell_.ItemText(index, column)));
    // Hidden items are drawn dimmed.
    SetItemTextColour(index, shell_.ItemHidden(index) ? wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT)
                                                      : GetForegroundColour());
    // The background is reset on every redraw so a row that lost the drop highlight returns to
    // normal colours.
    SetItemBackgroundColour(index, GetBackgroundColour());
    DrawItemLook(index);
    // The toolkit's list draws no drop state of its own: the target row is marked in the
    // selection colours.
    if (index == dropHighlight_) {
        SetItemBackgroundColour(index, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
        SetItemTextColour(index, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    }
}

void TSvCustomShellList::InsertItem(int index)
{
    // Inserted empty, then filled from the controller like any update.
    wxListCtrl::InsertItem(index, wxString());
    SetItemTexts(index);
    if (!updates_.Active())
        FitSizeColumn();
}

void TSvCustomShellList::DeleteItem(int index)
{
    wxListCtrl::DeleteItem(index);
    // Keeps the highlight on its row: with the highlight on row 5, deleting row 3 moves it to 4;
    // deleting row 5 clears it.
    if (dropHighlight_ == index)
        dropHighlight_ = -1;
    else if (dropHighlight_ > index)
        --dropHighlight_;
}

void TSvCustomShellList::UpdateItem(int index)
{
    SetItemTexts(index);
    if (!updates_.Active())
        FitSizeColumn();
}

void TSvCustomShellList::ReorderItems(const std::vector<int>& newIndexOf)
{
    // The toolkit's sort drops selection and focus: both are put back on their items.
    const int focused = FocusedIndex();
    const std::vector<int> selected = SelectedIndices();
    // Each row's data becomes its current position, so the comparator can look up that row's new
    // position in newIndexOf.
    for (long i = 0; i < GetItemCount(); ++i)
        SetItemData(i, i);
    SortItems(
        [](wxIntPtr a, wxIntPtr b, wxIntPtr order) -> int {
            const auto& to = *reinterpret_cast<const std::vector<int>*>(order);
            // Rows order by their new positions: with newIndexOf {2, 0, 1}, old row 1 comes first,
            // then row 2, then row 0.
            return to[static_cast<std::size_t>(a)] - to[static_cast<std::size_t>(b)];
        },
        reinterpret_cast<wxIntPtr>(&newIndexOf));
    // Selection was read as old positions before sorting and is mapped to the new ones.
    for (int i : selected)
        SetItemState(newIndexOf[static_cast<std::size_t>(i)], wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (focused >= 0 && static_cast<std::size_t>(focused) < newIndexOf.size())
        SetFocusedIndex(newIndexOf[static_cast<std::size_t>(focused)]);
}

std::vector<int> TSvCustomShellList::SelectedIndices() const
{
    std::vector<int> out;
    for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        out.push_back(static_cast<int>(i));
    return out;
}

int TSvCustomShellList::FocusedIndex() const
{
    // GetNextItem gives -1 when no row has focus.
    return static_cast<int>(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
}

void TSvCustomShellList::SetFocusedIndex(int index)
{
    // Indexes outside the rows are ignored.
    if (index >= 0 && index < GetItemCount())
        SetItemState(index, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

void TSvCustomShellList::SelectAllItems()
{
    for (long i = 0; i < GetItemCount(); ++i)
        SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void TSvCustomShellList::SetColumns(const std::vector<ListColumn>& columns)
{
    // Columns are always rebuilt from scratch; alignments other than right and center are shown
    // left.
    DeleteAllColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ListColumn& c = columns[i];
        const wxListColumnFormat format = c.align == ColumnAlign::Right    ? wxLIST_FORMAT_RIGHT
                                          : c.align == ColumnAlign::Center ? wxLIST_FORMAT_CENTRE
                                                                           : wxLIST_FORMAT_LEFT;
        InsertColumn(static_cast<long>(i), wxString::FromUTF8(c.caption), format, c.width);
    }
    FitSizeColumn();
}

std::vector<int> TSvCustomShellList::ColumnWidths() const
{
    std::vector<int> widths;
    for (int i = 0; i < GetColumnCount(); ++i)
        widths.push_back(GetColumnWidth(i));
    return widths;
}

void TSvCustomShellList::ShowSortMark(int column, bool ascending)
{
    // Column -1 goes to the base unchanged, which removes the mark.
    SetSortAscending(ascending);
    SetSortColumn(column);
}

void TSvCustomShellList::EditLabel(int index)
{
    SetFocus();
    wxListCtrl::EditLabel(index);
}

bool TSvCustomShellList::HasFocus() const { return FocusWithin(*this); }

void TSvCustomShellList::SetBusy(bool busy) { busy_.Set(busy); }

TChangeHandlerThread::Poster TSvCustomShellList::ChangePoster()
{
    // The poster handed to the watching thread leads to ChangeNotification, run under Guard like
    // the other events.
    return FolderWatchPoster(*this, [this] { Guard([&] { shell_.ChangeNotification(); }); });
}

// Drag and drop ---------------------------------------------------------------------------------

int TSvCustomShellList::ItemAtScreen(com::POINTL pt) const
{
    // Hits are taken in the rows window, which the given screen point is converted to.
    wxPoint p = RowsWindow()->ScreenToClient(wxPoint(pt.x, pt.y));
    int flags = 0;
    long item = const_cast<TSvCustomShellList*>(this)->HitTest(p, flags);
    // Only a hit on an item counts; empty space, even beside a row, gives -1.
    return (flags & wxLIST_HITTEST_ONITEM) ? static_cast<int>(item) : -1;
}

void TSvCustomShellList::SetDropHighlight(int index)
{
    // An unchanged target does nothing, so repeated drag-over calls on the same row cost no
    // redraw.
    if (index == dropHighlight_)
        return;
    const int old = dropHighlight_;
    dropHighlight_ = index;
    // Both the old and new rows are redrawn; -1 or a row that no longer exists is skipped by the
    // range check.
    for (int row : {old, index})
        if (row >= 0 && row < GetItemCount()) {
            SetItemState(row, row == index ? wxLIST_STATE_DROPHILITED : 0, wxLIST_STATE_DROPHILITED);
            SetItemTexts(row);
        }
    // Drawn now: during a drag the loop may not come back to paint before the pointer moves on.
    RowsWindow()->Update();
}

}  // namespace ql::shellctl
