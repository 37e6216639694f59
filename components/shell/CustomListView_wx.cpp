/*
 * Extends the toolkit's report list with context menus, a header drawn with sort arrows, column
 * fitting and custom-draw hooks. A context request goes through OnContextMenu. A keyboard request
 * opens its menu at once; a mouse press is held in rightPress_ until OnRightUp, unless a right
 * drag starts first. Both routes end in the control menu or in ItemContextMenu, where
 * OnItemContextMenu may move the menu or replace it. inMenu_ holds back a new request while a menu
 * is up. PaintHeader and ColumnWidthToFit both build the header buttons through HeaderButton, so
 * what is measured matches what is drawn.
 */
#include "components/shell/CustomListView_wx.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <set>

#include "components/shell/CustomTreeViewMenus.h"
#include "components/shell/KeyShortcut_wx.h"
#include "components/shell/ShellUtils.h"

namespace ql::shellctl {

// Right-button releases are bound on the rows window, because mouse events over the rows go to
// that child window. A right drag is reported to rightPress_, which the release in OnRightUp then
// consults.
TSvCustomListView::TSvCustomListView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : wxListCtrl(parent, id, pos, size, style)
{
    Bind(wxEVT_CONTEXT_MENU, &TSvCustomListView::OnContextMenu, this);
    Bind(wxEVT_KEY_DOWN, &TSvCustomListView::OnKeyDown, this);
    RowsWindow()->Bind(wxEVT_RIGHT_UP, &TSvCustomListView::OnRightUp, this);
    if (wxWindow* header = HeaderWindow())
        header->Bind(wxEVT_PAINT, &TSvCustomListView::PaintHeader, this);
    Bind(wxEVT_LIST_BEGIN_RDRAG, [this](wxListEvent& event) {
        rightPress_.DragStarted();
        event.Skip();
    });
}

TSvCustomListView::~TSvCustomListView() = default;

void TSvCustomListView::SetSortColumn(int column)
{
    if (column == sortColumn_)
        return;
    sortColumn_ = column;
    UpdateHeaderSortDisplay();
}

void TSvCustomListView::SetSortAscending(bool ascending)
{
    if (ascending == sortAscending_)
        return;
    sortAscending_ = ascending;
    UpdateHeaderSortDisplay();
}

// The indicator is removed when the mode is svlvNone or the column is outside the current columns,
// as with the default column of -1.
void TSvCustomListView::UpdateHeaderSortDisplay()
{
    if (sortDisplay_ == svlvNone || sortColumn_ < 0 || sortColumn_ >= GetColumnCount())
        RemoveSortIndicator();
    else
        ShowSortIndicator(sortColumn_, sortAscending_);
}

TSvFont TSvCustomListView::ControlFont() const { return SvFontOf(GetFont(), GetForegroundColour()); }

// Both handlers share one draw object. The Ex handler sees every stage, and the plain one only
// item prepaint. The item is -1 for stages without CDDS_ITEM. A null result means no handler ran
// and nothing was applied.
std::unique_ptr<TSvCustomDraw> TSvCustomListView::CustomDrawItem(NMCUSTOMDRAW& record, std::uint32_t& answer)
{
    std::unique_ptr<TSvCustomDraw> cd;
    const long item = (record.dwDrawStage & CDDS_ITEM) ? static_cast<long>(record.dwItemSpec) : -1;
    if (OnItemCustomDrawEx) {
        cd = std::make_unique<TSvLvCustomDraw>(&record, ControlFont(), &answer);
        OnItemCustomDrawEx(*this, *cd, item);
    }
    if (OnItemCustomDraw && record.dwDrawStage == CDDS_ITEMPREPAINT) {
        if (!cd)
            cd = std::make_unique<TSvLvCustomDraw>(&record, ControlFont(), &answer);
        OnItemCustomDraw(*this, *cd, item);
    }
    if (cd)
        cd->Apply();
    if (record.dwDrawStage & 1)
        answer |= CDRF_NOTIFYITEMDRAW;
    return cd;
}

// The record is seeded with the item's current look, using the control's foreground when the item
// has no colour of its own. With no handler the item is left as it is. Otherwise both colours are
// always written back, but the font only when the answer carries CDRF_NEWFONT.
void TSvCustomListView::DrawItemLook(long index)
{
    const wxColour text = GetItemTextColour(index);
    const TSvItemLook look{GetFont(), text.IsOk() ? text : GetForegroundColour(), GetBackgroundColour()};
    NMCUSTOMDRAW record = ItemPrePaintRecord(static_cast<std::uintptr_t>(index), 0, look);
    std::uint32_t answer = 0;
    if (!CustomDrawItem(record, answer))
        return;
    const TSvItemLook chosen = ChosenLook(record, answer, look);
    SetItemTextColour(index, chosen.text);
    SetItemBackgroundColour(index, chosen.back);
    if (answer & CDRF_NEWFONT)
        SetItemFont(index, chosen.font);
}

// Column widths and rows ---------------------------------------------------------------------

namespace {
// The toolkit's report rows keep this much of each cell free of text, and add this much to the
// taller of a line of text and a small icon for a row.
constexpr int kCellTextRoom = 8;
constexpr int kRowPadding = 6;
}  // namespace

// Takes the first child other than the rows window whose top is not below the rows window's top;
// null when there is no such child.
wxWindow* TSvCustomListView::HeaderWindow() const
{
    for (wxWindow* child : GetChildren())
        if (child != RowsWindow() && child->GetPosition().y <= RowsWindow()->GetPosition().y)
            return child;
    return nullptr;
}

// An out-of-range column gives 0. The header is measured with an up arrow, so the arrow's room
// counts even when the column is not sorted.
int TSvCustomListView::ColumnWidthToFit(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return 0;
    // The header button says what its caption, margins and sort arrow take.
    wxWindow* header = HeaderWindow();
    // The memory DC only needs a bitmap to draw into; the drawing is thrown away and only the
    // returned width is used.
    wxBitmap scratch(1, 1);
    wxMemoryDC headerDc(scratch);
    wxHeaderButtonParams params = HeaderButton(column);
    // Drawn into room enough, the button's answer is its caption's whole width.
    int width = wxRendererNative::Get().DrawHeaderButton(header ? header : this, headerDc, wxRect(0, 0, 10000, 30), 0,
                                                         wxHDR_SORT_ICON_UP, &params);
    // The rows: only the longest texts can be the widest.
    std::size_t longest = 0;
    for (long i = 0; i < GetItemCount(); ++i)
        longest = std::max(longest, GetItemText(i, column).length());
    std::set<wxString> widest;
    // Texts within one character of the longest are measured once each: with a longest of 12,
    // texts of 11 and 12 characters go in. With no rows the header width stands.
    for (long i = 0; i < GetItemCount() && longest > 0; ++i)
        if (wxString text = GetItemText(i, column); text.length() + 1 >= longest)
            widest.insert(text);
    wxClientDC rowsDc(RowsWindow());
    rowsDc.SetFont(GetFont());
    for (const wxString& text : widest)
        width = std::max(width, rowsDc.GetTextExtent(text).x + kCellTextRoom);
    return width;
}

// The caption's font and colour come from the header window, or from the list when there is none.
// Right and centre column formats map to the matching alignment; anything else is left-aligned.
wxHeaderButtonParams TSvCustomListView::HeaderButton(int column) const
{
    wxListItem info;
    info.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
    GetColumn(column, info);
    wxWindow* header = HeaderWindow();
    wxHeaderButtonParams params;
    params.m_labelText = info.GetText();
    params.m_labelFont = (header ? header : this)->GetFont();
    params.m_labelColour = (header ? header : this)->GetForegroundColour();
    params.m_labelAlignment = info.GetAlign() == wxLIST_FORMAT_RIGHT    ? wxALIGN_RIGHT
                              : info.GetAlign() == wxLIST_FORMAT_CENTRE ? wxALIGN_CENTER
                                                                        : wxALIGN_LEFT;
    return params;
}

// Bound only when a header window was found at construction.
void TSvCustomListView::PaintHeader(wxPaintEvent&)
{
    // The toolkit's header draws a right-aligned caption over the sort arrow: the buttons are
    // drawn here with their captions, which keep clear of the arrow.
    wxWindow* header = HeaderWindow();
    wxPaintDC dc(header);
    int unit = 0, start = 0;
    GetScrollPixelsPerUnit(&unit, nullptr);
    GetViewStart(&start, nullptr);
    // The origin moves left by the horizontal scroll: a view start of 3 units of 15 pixels shifts
    // every button 45 pixels.
    dc.SetDeviceOrigin(-start * unit, 0);  // sideways with the rows
    dc.SetFont(header->GetFont());
    const int height = header->GetClientSize().y;
    int x = 0;
    for (int i = 0; i < GetColumnCount(); ++i) {
        const int width = GetColumnWidth(i);
        wxHeaderButtonParams params = HeaderButton(i);
        const wxHeaderSortIconType arrow = sortDisplay_ == svlvNone || i != sortColumn_ ? wxHDR_SORT_ICON_NONE
                                           : sortAscending_                             ? wxHDR_SORT_ICON_UP
                                                                                        : wxHDR_SORT_ICON_DOWN;
        int flags = i == 0 ? int(wxCONTROL_SPECIAL) : 0;
        if (!IsEnabled())
            flags |= wxCONTROL_DISABLED;
        // The clip keeps a caption wider than its column from spilling into the next one.
        wxDCClipper clip(dc, wxRect(x, 0, width, height));
        wxRendererNative::Get().DrawHeaderButton(header, dc, wxRect(x, 0, width, height), flags, arrow, &params);
        x += width;
    }
    // In the shifted coordinates the visible right edge is the client width plus the scroll
    // offset; the space past the last column is filled with an empty button.
    const int right = header->GetClientSize().x + start * unit;
    if (x < right)
        wxRendererNative::Get().DrawHeaderButton(header, dc, wxRect(x, 0, right - x, height), wxCONTROL_DIRTY);
}

// Never narrows a column.
void TSvCustomListView::WidenColumnToFit(int column)
{
    const int width = ColumnWidthToFit(column);
    if (width > GetColumnWidth(column))
        SetColumnWidth(column, width);
}

// The first row's rectangle is used when there is one. Otherwise the height is estimated: with
// text 15 pixels high and icons 16, the result is 22.
int TSvCustomListView::RowHeight()
{
    wxRect row;
    if (GetItemCount() > 0 && GetItemRect(0, row))
        return row.height;
    wxClientDC dc(RowsWindow());
    dc.SetFont(GetFont());
    int height = dc.GetTextExtent("H").y;
    if (wxImageList* icons = GetImageList(wxIMAGE_LIST_SMALL); icons && icons->GetImageCount() > 0)
        height = std::max(height, icons->GetSize().y);
    return height + kRowPadding;
}

// frame is the outer height minus the client height. With a frame of 4, a header of 24, rows of 22
// and 5 rows, the result is 138.
int TSvCustomListView::HeightForRows(int rows)
{
    wxWindow* header = HeaderWindow();
    const int headerHeight = header ? header->GetSize().y : wxRendererNative::Get().GetHeaderButtonHeight(this);
    const int frame = GetSize().y - GetClientSize().y;
    return frame + headerHeight + rows * RowHeight();
}

// Context menus ---------------------------------------------------------------------------------

wxPoint TSvCustomListView::IconCentre(long item) const
{
    // GetItemRect is not const, hence the cast; (0, 0) when the rectangle is not available.
    wxRect r;
    if (!const_cast<TSvCustomListView*>(this)->GetItemRect(item, r, wxLIST_RECT_ICON))
        return {0, 0};
    return {(r.GetLeft() + r.GetRight()) / 2, (r.GetTop() + r.GetBottom()) / 2};
}

// A focused and selected item places the menu at its icon. A focused but unselected item with some
// selection uses the first selected icon. Anything else, including a selection with nothing
// focused, shows the control menu at `pos`.
void TSvCustomListView::KeyboardContextMenu(wxPoint pos)
{
    const long focused = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    const long firstSelected = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (focused >= 0 && GetItemState(focused, wxLIST_STATE_SELECTED))
        pos = IconCentre(focused);
    else if (focused >= 0 && firstSelected >= 0)
        pos = IconCentre(firstSelected);
    else {
        if (ControlMenu) {
            ++menusShown_;
            PopupMenu(ControlMenu, pos);
        }
        return;
    }
    ItemContextMenu(pos);
}

// The handler is given the focused item even when the position came from the first selected one.
// menusShown_ counts only menus actually popped up.
void TSvCustomListView::ItemContextMenu(wxPoint pos)
{
    wxMenu* menu = ControlMenu;
    DoItemContextMenu(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), pos, menu);
    if (menu) {
        ++menusShown_;
        PopupMenu(menu, pos);
    }
}

void TSvCustomListView::DoItemContextMenu(long item, wxPoint& pos, wxMenu*& menu)
{
    if (OnItemContextMenu)
        OnItemContextMenu(*this, item, pos, menu);
}

void TSvCustomListView::OnContextMenu(wxContextMenuEvent& event)
{
    // A right click, the menu key and Shift+F10 all arrive here; one request, one menu (a
    // request that comes while a menu is up belongs to that menu).
    if (inMenu_)
        return;
    // wxDefaultPosition marks a request from the keyboard; TScopedDepth keeps inMenu_ raised until
    // the menu is gone.
    const wxPoint pos = event.GetPosition();
    if (pos == wxDefaultPosition) {
        const TScopedDepth up(inMenu_);
        KeyboardContextMenu(wxPoint(0, 0));
        return;
    }
    const wxPoint at = ScreenToClient(pos);
    // The toolkit asks on the press: the menu waits for the release, so a right drag can start.
    if (wxGetMouseState().RightIsDown()) {
        rightPress_.Press({at.x, at.y});
        return;
    }
    MouseContextMenu(at);
}

// Skipped so the toolkit still sees the release. The position is converted from rows-window to
// control coordinates by way of the screen, to match the coordinates the press was stored in.
void TSvCustomListView::OnRightUp(wxMouseEvent& event)
{
    event.Skip();
    const wxPoint at = ScreenToClient(RowsWindow()->ClientToScreen(event.GetPosition()));
    const TvPoint threshold = DragThreshold(this);
    // Release yields the stored press point only when the menu should open, judged against the
    // drag threshold; the menu opens where the press was.
    if (auto pressed = rightPress_.Release({at.x, at.y}, threshold))
        MouseContextMenu({pressed->x, pressed->y});
}

void TSvCustomListView::MouseContextMenu(wxPoint pos)
{
    // Opened by the pointer, the menu shows where the pointer is.
    if (inMenu_)
        return;
    const TScopedDepth up(inMenu_);
    // With nothing selected, the control menu is shown instead of an item menu.
    if (GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) < 0) {
        if (ControlMenu) {
            ++menusShown_;
            PopupMenu(ControlMenu, pos);
        }
        return;
    }
    ItemContextMenu(pos);
}

void TSvCustomListView::OnKeyDown(wxKeyEvent& event)
{
    if (!IsContextMenuKey(ShortCutOf(event))) {
        ListKeyDown(event);
        return;
    }
    // The synthesized request has no position, so it takes OnContextMenu's keyboard route and its
    // guard against a menu already up.
    wxContextMenuEvent request(wxEVT_CONTEXT_MENU, GetId(), wxDefaultPosition);
    request.SetEventObject(this);
    OnContextMenu(request);
}

}  // namespace ql::shellctl
