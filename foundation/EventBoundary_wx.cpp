#include "foundation/EventBoundary_wx.h"

#include "platform/core/ErrorLog.h"

#include <string_view>
#include <wx/thread.h>

namespace ql {

namespace {

// Queued work is taken off its queue before it runs, so each retry gets further; the bound only
// keeps work that keeps failing and queueing itself again from holding the loop.
constexpr int kQueuedFailuresPerPass = 100;

// Runs `work`; an exception is logged, and when nothing may go on the main loop is ended too (a
// modal dialog's loop may be the active one).
template <class F>
bool AtTheBoundary(std::string_view where, F&& work)
{
    try {
        work();
        return true;
    } catch (...) {
        ContinueAfterEscapedException(where);
    }
    return false;
}

// A guard on another thread may run out of memory too: the loop is ended on its own thread.
void EndMainLoop() noexcept
{
    if (!wxTheApp)
        return;
    if (wxIsMainThread()) {
        wxTheApp->ExitMainLoop();
        return;
    }
    try {
        wxTheApp->CallAfter([] { wxTheApp->ExitMainLoop(); });
    } catch (...) {
        // Not even that could be queued: the program goes on until its next failure.
    }
}

}  // namespace

GuardedApp::GuardedApp() { InstallEndAfterOutOfMemory(&EndMainLoop); }

GuardedApp::~GuardedApp() { InstallEndAfterOutOfMemory(nullptr); }

void GuardedApp::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const
{
    AtTheBoundary("event handler", [&] { wxApp::CallEventHandler(handler, functor, event); });
}

void GuardedApp::ProcessPendingEvents()
{
    for (int i = 0; i < kQueuedFailuresPerPass; ++i)
        if (AtTheBoundary("queued work", [&] { wxApp::ProcessPendingEvents(); }))
            return;
}

bool GuardedApp::OnExceptionInMainLoop() { return ContinueAfterEscapedException(); }

}  // namespace ql
