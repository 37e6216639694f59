/*
 * Gives the shell drag-and-drop code its window side over a wx surface and control: drop points in
 * client coordinates, one-line scroll steps, an immediate repaint, a millisecond tick, the drag
 * loop and drop-target registration on the surface.
 */
#include "components/shell/ShellDragPort_wx.h"

#include <chrono>

#include "components/shell/ShellScroll_wx.h"
#include "platform/gui/DragBridge_wx.h"

namespace ql::shellctl {

void TShellDragPort_wx::ClientGeometry(com::POINTL pt, int& x, int& y, int& width, int& height) const
{
    // Drop points arrive in screen coordinates; the size is the surface's client area.
    const wxPoint p = surface_.ScreenToClient(wxPoint(pt.x, pt.y));
    x = p.x;
    y = p.y;
    surface_.GetClientSize(&width, &height);
}

void TShellDragPort_wx::ScrollOneStep(int dx, int dy)
{
    // Bar 0 scrolls for dx and bar 1 for dy, one line per call toward each sign; a zero leaves
    // that bar alone.
    if (dx)
        shellctl::ScrollOneStep(&control_, 0, dx < 0 ? ScrollCommand::LineUp : ScrollCommand::LineDown);
    if (dy)
        shellctl::ScrollOneStep(&control_, 1, dy < 0 ? ScrollCommand::LineUp : ScrollCommand::LineDown);
}

void TShellDragPort_wx::RepaintNow()
{
    // Update after Refresh paints now rather than when the queued paint comes round.
    control_.Refresh();
    control_.Update();
}

std::uint32_t TShellDragPort_wx::TickCount() const
{
    using namespace std::chrono;
    // Milliseconds of the steady clock cut to 32 bits, so the count wraps after about 49.7 days.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

com::HRESULT TShellDragPort_wx::DoDragDrop(com::IDataObject* data, com::IDropSource* source, com::DWORD okEffects,
                                           com::DWORD* effect)
{
    return ql::DoDragDrop(data, source, okEffects, effect, &surface_);
}

bool TShellDragPort_wx::RegisterDropTarget(com::IDropTarget* target)
{
    // The list and the tree scroll while a drag rests near their edges.
    return ql::RegisterDragDrop(&surface_, target, DragRest::Repeat) == com::S_OK;
}

void TShellDragPort_wx::RevokeDropTarget() { ql::RevokeDragDrop(&surface_); }

}  // namespace ql::shellctl
