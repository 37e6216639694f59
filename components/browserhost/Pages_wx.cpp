// The page control: wx events in, layout and drawing from the headless halves.
#include <algorithm>
#include <exception>

#include <wx/dcbuffer.h>
#include <wx/log.h>
#include <wx/renderer.h>

#include "components/browserhost/PagesChange.h"
#include "components/browserhost/Pages_wx.h"
#include "platform/core/ErrorLog.h"

namespace ql {

namespace {
// Event handlers run user callbacks; nothing may unwind into the toolkit.
template <typename Fn>
void Guarded(Fn&& fn)
{
    GuardHandler("page control", std::forward<Fn>(fn));
}

TSize ImageSize(wxImageList* images) { return TSize{images->GetSize().x, images->GetSize().y}; }

// Draws the tab of `sheet` in the place and colours already in `face`; the caption, the image
// and the font are the sheet's, whoever chose the colours.
void DrawSheetTab(WxCanvas& canvas, const TCustomTabSheetes& sheet, wxImageList* images, TabFace face)
{
    // face arrives by value: the rect and colours the caller chose are kept, and only the sheet's
    // own caption, image and font are filled in here.
    face.caption = sheet.Caption().utf8_string();
    face.images = images != nullptr;
    if (images)
        face.imageSize = ImageSize(images);
    face.imageIndex = sheet.ImageIndex();
    canvas.DC().SetFont(sheet.GetFont());
    DrawColouredTab(canvas, face);
}
}  // namespace

// SetBackgroundStyle(wxBG_STYLE_PAINT) tells wx not to erase the window first, since OnPaint
// covers the whole client area through EraseBackground; wxAutoBufferedPaintDC needs that style.
// The tab layout depends on the client size, so the whole control is repainted on resize. The char
// hook sees Ctrl+Tab before the parent's keyboard navigation can use it.
TCustomPageControles::TCustomPageControles(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE);
    Bind(wxEVT_PAINT, &TCustomPageControles::OnPaint, this);
    Bind(wxEVT_SIZE, &TCustomPageControles::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &TCustomPageControles::OnLeftDown, this);
    Bind(wxEVT_MOTION, &TCustomPageControles::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &TCustomPageControles::OnLeave, this);
    Bind(wxEVT_CHAR_HOOK, &TCustomPageControles::OnCharHook, this);
    Bind(wxEVT_KEY_DOWN, &TCustomPageControles::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &TCustomPageControles::OnFocusChange, this);
    Bind(wxEVT_KILL_FOCUS, &TCustomPageControles::OnFocusChange, this);
}

TCustomPageControles::~TCustomPageControles()
{
    // wx destroys the sheets after this destructor; they must not call back into it.
    for (TCustomTabSheetes* page : pages_)
        page->pageControl_ = nullptr;
    pages_.clear();
}

TCustomTabSheetes* TCustomPageControles::Pages(int index) const
{
    // Any index outside 0..PageCount()-1 gives nullptr rather than failing.
    return index >= 0 && index < PageCount() ? pages_[std::size_t(index)] : nullptr;
}

void TCustomPageControles::SetActivePageIndex(int index)
{
    // -1 is allowed and means no page is shown. Choosing the page that is already active returns
    // early, so it causes no relayout.
    if (index < -1 || index >= PageCount() || index == activePage_)
        return;
    activePage_ = index;
    Realign();
}

void TCustomPageControles::SetActivePage(TCustomTabSheetes* page)
{
    // A null page clears the active page. A page that is not in pages_ is ignored.
    if (!page) {
        SetActivePageIndex(-1);
        return;
    }
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it != pages_.end())
        SetActivePageIndex(int(it - pages_.begin()));
}

// Tab indices count only pages whose tab is visible, in page order. With pages A (hidden), B and
// C, tab 0 is B but B's page index is 1, so tab and page indices must not be mixed.
std::vector<TCustomTabSheetes*> TCustomPageControles::VisibleTabs() const
{
    std::vector<TCustomTabSheetes*> tabs;
    for (TCustomTabSheetes* page : pages_)
        if (page->TabVisible())
            tabs.push_back(page);
    return tabs;
}

int TCustomPageControles::TabCount() const
{
    return int(std::count_if(pages_.begin(), pages_.end(), [](auto* p) { return p->TabVisible(); }));
}

int TCustomPageControles::TabIndex() const
{
    const TCustomTabSheetes* page = ActivePage();
    return page ? page->TabIndex() : -1;
}

TCustomTabSheetes* TCustomPageControles::PageForTab(int tab) const
{
    const auto tabs = VisibleTabs();
    return tab >= 0 && tab < int(tabs.size()) ? tabs[std::size_t(tab)] : nullptr;
}

TRect TCustomPageControles::TabRect(int tab) const
{
    // layout_ is rebuilt only by Realign. A tab index outside the last layout gives an empty rect.
    return tab >= 0 && tab < int(layout_.tabs.size()) ? layout_.tabs[std::size_t(tab)].outer : TRect{};
}

int TCustomPageControles::IndexOfTabAt(int x, int y) const { return TabAtPoint(layout_, TabIndex(), x, y); }

// AdjustDisplayRect is virtual. TPageControles narrows the display rect according to its border
// setting.
TRect TCustomPageControles::PageRect() const { return AdjustDisplayRect(layout_.display); }

TRect TCustomPageControles::ClientTRect() const
{
    const wxSize size = GetClientSize();
    return TRect{0, 0, size.x, size.y};
}

void TCustomPageControles::SetTabPosition(TTabPosition value)
{
    if (value == tabPosition_)
        return;
    tabPosition_ = value;
    Realign();
}

void TCustomPageControles::SetMultiLine(bool value)
{
    if (value == multiLine_)
        return;
    multiLine_ = value;
    Realign();
}

// Turning hot tracking on or off drops any remembered hot tab, so no stale highlight stays drawn.
// Only a repaint is needed because tab sizes do not change.
void TCustomPageControles::SetHotTrack(bool value)
{
    if (value == hotTrack_)
        return;
    hotTrack_ = value;
    hotTab_ = -1;
    Refresh();
}

void TCustomPageControles::SetImages(wxImageList* value)
{
    // There is no equality check: the image size changes every tab's size, so the layout is always
    // redone.
    images_ = value;
    Realign();
}

void TCustomPageControles::SetColor(TColor value)
{
    if (value == color_)
        return;
    color_ = value;
    Refresh();
    // Sheets that take the control's colour repaint too, because their background changes with it.
    for (TCustomTabSheetes* page : pages_)
        if (page->ParentColor())
            page->Refresh();
}

void TCustomPageControles::SetTabFillGradient(bool value)
{
    if (value == tabFillGradient_)
        return;
    tabFillGradient_ = value;
    Refresh();
}

void TCustomPageControles::AddPage(TCustomTabSheetes* page)
{
    pages_.push_back(page);
    // Only the first page added becomes active. Later additions leave the active page alone.
    if (activePage_ < 0)
        activePage_ = PageCount() - 1;
    Realign();
}

void TCustomPageControles::RemovePage(TCustomTabSheetes* page)
{
    const auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end())
        return;
    const int index = int(it - pages_.begin());
    pages_.erase(it);
    // Worked cases: with pages 0..3 and page 2 active, removing page 1 makes the index 1, which is
    // still the same page. Removing page 2 keeps index 2, so the next page takes its place.
    // Removing the last page, 3 when 3 is active, gives min(3, 2) = 2. Removing the only page
    // gives min(0, -1) = -1, so no page is active.
    if (activePage_ > index)
        --activePage_;
    else if (activePage_ == index)
        activePage_ = std::min(index, PageCount() - 1);
    hotTab_ = -1;
    Realign();
}

void TCustomPageControles::Realign()
{
    // Each caption is measured with its own sheet's font. The layout must be stored before
    // PageRect() is called below, because PageRect() reads layout_.display.
    const auto tabs = VisibleTabs();
    TabLayoutInput in;
    in.client = ClientTRect();
    in.position = tabPosition_;
    in.multiLine = multiLine_;
    for (TCustomTabSheetes* sheet : tabs) {
        int w = 0, h = 0;
        const wxFont font = sheet->GetFont();
        GetTextExtent(sheet->Caption(), &w, &h, nullptr, nullptr, &font);
        in.captions.push_back(TSize{w, h});
    }
    if (images_) {
        in.images = true;
        in.imageSize = ImageSize(images_);
    }
    in.activeTab = TabIndex();
    layout_ = LayoutTabs(in);

    const TRect page = PageRect();
    for (int i = 0; i < PageCount(); ++i) {
        TCustomTabSheetes* sheet = pages_[std::size_t(i)];
        if (i == activePage_) {
            // When the client area is smaller than the tabs and frame, the page rect can have a
            // negative size; it is clamped to 0.
            sheet->SetSize(page.Left, page.Top, std::max(0, page.Width()), std::max(0, page.Height()));
            sheet->Show();
        } else {
            sheet->Hide();
        }
    }
    Refresh();
}

bool TCustomPageControles::CanChangeToTab(int tab)
{
    // A handler may set allow to false to veto the change. With no handler, every change is
    // allowed.
    bool allow = true;
    if (OnChangingToTab)
        OnChangingToTab(this, tab, allow);
    return allow;
}

bool TCustomPageControles::CanChange()
{
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    return allow;
}

void TCustomPageControles::ChangeToTabByUser(int tab)
{
    TabChangeSteps steps;
    steps.canChangeToTab = [this](int t) { return CanChangeToTab(t); };
    steps.canChange = [this] { return CanChange(); };
    // RequestTabChange works in visible-tab indices. PageForTab maps the chosen tab back to its
    // page before it is activated.
    steps.activate = [this](int t) { SetActivePage(PageForTab(t)); };
    steps.changed = [this] {
        if (OnChange)
            OnChange(this);
    };
    RequestTabChange(TabIndex(), tab, TabCount(), steps);
}

void TCustomPageControles::DrawTab(WxCanvas& canvas, int tabIndex, const TRect& rect, bool active)
{
    const TCustomTabSheetes* sheet = PageForTab(tabIndex);
    if (!sheet)
        return;
    // Sheet colours are resolved against the current system palette, so system colour values
    // follow the theme.
    const SystemPalette palette = CurrentSystemPalette();
    TabFace face;
    face.rect = rect;
    face.active = active;
    face.position = tabPosition_;
    face.tabColor = ColorToRGB(sheet->TabColor(), palette);
    face.fontColor = ColorToRGB(sheet->TabFontColor(), palette);
    face.fillGradient = tabFillGradient_;
    face.hotTrack = hotTrack_;
    DrawSheetTab(canvas, *sheet, images_, face);
}

void TCustomPageControles::EraseBackground(WxCanvas& canvas)
{
    canvas.FillRect(ClientTRect(), ColorToRGB(color_, CurrentSystemPalette()));
}

// The base control has nothing to paint into a foreign DC. TPageControles overrides this.
void TCustomPageControles::PaintBackground(wxDC&) {}

void TCustomPageControles::PaintTab(WxCanvas& canvas, const SystemPalette& palette, int tab, bool active)
{
    // There is no bounds check here: the caller must pass a tab inside layout_.tabs, as OnPaint
    // does. Tabs the layout left with an empty outer rect are skipped.
    const TabPlacement& place = layout_.tabs[std::size_t(tab)];
    const TCustomTabSheetes* sheet = PageForTab(tab);
    if (place.outer.IsEmpty() || !sheet)
        return;
    DrawTabEdges(canvas, place.outer, tabPosition_, palette);
    if (ownerDraw_) {
        DrawTab(canvas, tab, place.item, active);
    } else {
        // The plain look: button face, button text, the hot colour under the mouse.
        TabFace face;
        face.rect = place.item;
        face.active = active;
        face.position = tabPosition_;
        face.tabColor = palette.btnFace;
        // In the plain look only the hovered tab uses the hot colour, and only while hot tracking
        // is on.
        face.fontColor = hotTrack_ && tab == hotTab_ ? palette.hotLight : palette.btnText;
        DrawSheetTab(canvas, *sheet, images_, face);
    }
    // The focus rectangle sits 2 px inside the active tab and is drawn only while the control has
    // focus. OnFocusChange repaints so that it appears and disappears.
    if (active && HasFocus()) {
        TRect r = place.item;
        InflateRect(r, -2, -2);
        if (!r.IsEmpty())
            wxRendererNative::Get().DrawFocusRect(this, canvas.DC(), wxRect(r.Left, r.Top, r.Width(), r.Height()));
    }
}

void TCustomPageControles::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    WxCanvas canvas(dc, images_);
    const SystemPalette palette = CurrentSystemPalette();
    EraseBackground(canvas);
    const int active = TabIndex();
    const int count = int(layout_.tabs.size());
    // Inactive tabs are painted first, then the frame, then the active tab last so that it lies
    // over the frame and its neighbours.
    for (int tab = 0; tab < count; ++tab)
        if (tab != active)
            PaintTab(canvas, palette, tab, false);
    DrawDisplayFrame(canvas, layout_.frame, palette);
    if (active >= 0 && active < count)
        PaintTab(canvas, palette, active, true);
}

void TCustomPageControles::OnSize(wxSizeEvent& event)
{
    // Skip lets wx's default size handling still run after the relayout.
    Realign();
    event.Skip();
}

void TCustomPageControles::OnLeftDown(wxMouseEvent& event)
{
    Guarded([&] {
        // Hit testing uses the last layout. A negative result means the click missed every tab and
        // leaves the active page unchanged.
        const int hit = IndexOfTabAt(event.GetX(), event.GetY());
        if (hit < 0)
            return;
        clickedTab_ = hit;
        SetFocus();
        ChangeToTabByUser(hit);
    });
    event.Skip();
}

void TCustomPageControles::OnMotion(wxMouseEvent& event)
{
    // Owner-drawn tabs never read hotTab_, so tracking it there would only cause needless
    // repaints.
    if (hotTrack_ && !ownerDraw_) {
        const int hit = IndexOfTabAt(event.GetX(), event.GetY());
        if (hit != hotTab_) {
            hotTab_ = hit;
            Refresh();
        }
    }
    event.Skip();
}

void TCustomPageControles::OnLeave(wxMouseEvent& event)
{
    if (hotTab_ != -1) {
        hotTab_ = -1;
        Refresh();
    }
    event.Skip();
}

void TCustomPageControles::OnCharHook(wxKeyEvent& event)
{
    int target = -1;
    // Ctrl+Tab and Ctrl+PageDown go to the next tab, and Ctrl+Shift+Tab and Ctrl+PageUp to the
    // previous one, wrapping at both ends. When the key is handled, Skip is not called, so the key
    // is consumed.
    if (event.ControlDown() && !event.AltDown()) {
        const int key = event.GetKeyCode();
        if (key == WXK_TAB)
            target = TabForKey(event.ShiftDown() ? TabKey::PreviousWrap : TabKey::NextWrap, TabIndex(), TabCount());
        else if (key == WXK_PAGEDOWN)
            target = TabForKey(TabKey::NextWrap, TabIndex(), TabCount());
        else if (key == WXK_PAGEUP)
            target = TabForKey(TabKey::PreviousWrap, TabIndex(), TabCount());
    }
    if (target < 0) {
        event.Skip();
        return;
    }
    Guarded([&] { ChangeToTabByUser(target); });
}

void TCustomPageControles::OnKeyDown(wxKeyEvent& event)
{
    int target = -1;
    // Arrow keys without modifiers use the non-wrapping moves. Any key that yields no target is
    // skipped so that it passes on.
    if (!event.HasAnyModifiers()) {
        switch (event.GetKeyCode()) {
        case WXK_LEFT:
        case WXK_UP:
            target = TabForKey(TabKey::Previous, TabIndex(), TabCount());
            break;
        case WXK_RIGHT:
        case WXK_DOWN:
            target = TabForKey(TabKey::Next, TabIndex(), TabCount());
            break;
        default:
            break;
        }
    }
    if (target < 0) {
        event.Skip();
        return;
    }
    Guarded([&] { ChangeToTabByUser(target); });
}

void TCustomPageControles::OnFocusChange(wxFocusEvent& event)
{
    Refresh();
    event.Skip();
}

TPageControles::TPageControles(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : TCustomPageControles(parent, id, pos, size),
      background_(PageBackground::HolderTiling::Clipped, [this] { Refresh(); })
{
}

void TPageControles::SetBevelInner(TBevelCut value)
{
    bevels_.BevelInner = value;
    Realign();
}

void TPageControles::SetBevelOuter(TBevelCut value)
{
    bevels_.BevelOuter = value;
    Realign();
}

void TPageControles::SetBevelWidth(int value)
{
    // Widths below 1 are raised to 1, so 0 or -3 both become 1.
    bevels_.BevelWidth = std::max(1, value);
    Realign();
}

void TPageControles::SetBorderInvisible(bool value)
{
    if (value == borderInvisible_)
        return;
    borderInvisible_ = value;
    Realign();
}

TRect TPageControles::AdjustDisplayRect(const TRect& display) const
{
    // borderInvisible_ is passed on so that the page rect accounts for the border setting.
    return AdjustPageRect(display, TabPosition(), borderInvisible_);
}

void TPageControles::PaintOwnBackground(WxCanvas& canvas)
{
    const SystemPalette palette = CurrentSystemPalette();
    background_.Paint(canvas, ClientTRect(), ColorToRGB(Color(), palette), bevels_, palette);
}

// OnPaint and painting into a foreign DC both end in PaintOwnBackground, so both draw the same
// background and bevels.
void TPageControles::EraseBackground(WxCanvas& canvas) { PaintOwnBackground(canvas); }

void TPageControles::PaintBackground(wxDC& dc)
{
    WxCanvas canvas(dc);
    PaintOwnBackground(canvas);
}

}  // namespace ql
