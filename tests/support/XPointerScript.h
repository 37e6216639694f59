#pragma once
// Drags with the real pointer through XTest from within the test: the button pressed at one
// point, the pointer moved to another from a timer (which also runs inside a drag's own loop
// and inside a menu's), released there; and the waits that run the toolkit meanwhile.
// Include it after the wx headers: Xlib's macros clash with them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <wx/app.h>
#include <wx/gdicmn.h>

#include <chrono>
#include <functional>
#include <memory>

#include "tests/support/GuiWait.h"

namespace ql::test {

// Runs what is pending in the toolkit, having waited 10 ms for it.
inline void PumpPending()
{
    poll(nullptr, 0, 10);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    wxTheApp->ProcessPendingEvents();
}

inline bool PumpPendingUntil(const std::function<bool()>& done, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        PumpPending();
    }
    return true;
}

// Presses `button` at `from`, moves to `to` and releases once `arrived` holds; waits until
// `done`. Arrived, the pointer keeps moving by a pixel unless it is to rest.
inline void DragPointer(Display* dpy, wxPoint from, wxPoint to, const std::function<bool()>& arrived,
                        const std::function<bool()>& done, unsigned button = 1, bool rest = false)
{
    struct Script {
        Display* dpy;
        wxPoint a, b;
        const std::function<bool()>* arrived;
        unsigned button;
        bool rest;
        int step = 0;
        bool released = false;
    } script{dpy, from, to, &arrived, button, rest};
    XTestFakeMotionEvent(dpy, -1, from.x, from.y, CurrentTime);
    XFlush(dpy);
    PumpPending();
    XTestFakeButtonEvent(dpy, button, True, CurrentTime);
    XFlush(dpy);
    auto timer = std::make_unique<LoopTimer>(15, [s = &script] {
        ++s->step;
        const int x = s->step < 30 ? s->a.x + (s->b.x - s->a.x) * s->step / 30 : s->b.x + s->step % 2;
        const int y = s->step < 30 ? s->a.y + (s->b.y - s->a.y) * s->step / 30 : s->b.y;
        if (!s->released && (s->step <= 30 || !s->rest))
            XTestFakeMotionEvent(s->dpy, -1, x, y, CurrentTime);
        // The button goes up at the end in any case: a drag nobody takes must end, or its
        // loop would never give the test back.
        if (!s->released && s->step >= 30 && ((*s->arrived)() || s->step == 400)) {
            XTestFakeButtonEvent(s->dpy, s->button, False, CurrentTime);
            s->released = true;
        }
        XFlush(s->dpy);
        return s->step < 400;
    });
    EXPECT_TRUE(PumpPendingUntil(done, 8000));
    timer.reset();
    if (!script.released) {
        XTestFakeButtonEvent(dpy, button, False, CurrentTime);
        XFlush(dpy);
    }
}

}  // namespace ql::test
