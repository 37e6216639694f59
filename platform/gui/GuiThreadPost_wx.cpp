#include "platform/gui/GuiThreadPost_wx.h"

#include <wx/app.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>

namespace ql {

namespace {

// `window` null: no window to outlive.
GuiPoster poster(wxWindow* window)
{
    // The weak reference is made, read and let go on the GUI thread only; workers copy the
    // pointer to it, never the reference (a copy registers with the window).
    std::shared_ptr<const wxWeakRef<wxWindow>> target = window ? std::make_shared<const wxWeakRef<wxWindow>>(window)
                                                               : nullptr;
    return [target](GuiWork work) {
        if (!wxTheApp)
            return;
        wxTheApp->CallAfter([target, work = std::move(work)] {
            if (!target || *target)
                work();
        });
    };
}

}  // namespace

GuiPoster PostToWindow(wxWindow& window) { return poster(&window); }

GuiPoster PostToApplication() { return poster(nullptr); }

}  // namespace ql
