/*
 * Waits for the clipboard to get a new owner, or for a timeout, and then runs a callback once.
 * Changes connects a toolkit owner-change handler on its first call and returns a running count. A
 * caller reads that count before the copy starts and passes it to After, whose timer lets Check
 * compare it every 20 ms.
 */
#include "app/zone/ClipboardWait_wx.h"

#include "platform/core/ErrorLog.h"

#include <gtk/gtk.h>
#include <wx/time.h>

#include <utility>

namespace ql {

namespace {

constexpr int kCheckEveryMs = 20;

}  // namespace

ClipboardWait::ClipboardWait()
{
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Check(); });
}

std::uint64_t ClipboardWait::Changes()
{
    // The toolkit hears of every new owner, other programs' too.
    if (!handler_)
        handler_ = g_signal_connect(
            gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "owner-change",
            G_CALLBACK(+[](GtkClipboard*, GdkEvent*, gpointer self) { ++static_cast<ClipboardWait*>(self)->changes_; }),
            this);
    // Before the first call no handler counts, so a change that happens earlier is never seen.
    return changes_;
}

ClipboardWait::~ClipboardWait()
{
    Stop();
    if (handler_)
        g_signal_handler_disconnect(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), handler_);
}

void ClipboardWait::After(std::uint64_t from, int timeoutMs, std::function<void()> then)
{
    from_ = from;
    // The deadline is absolute: After(n, 500, f) at time T runs f at the first check after T+500
    // if the count is still n.
    deadline_ = wxGetUTCTimeMillis().GetValue() + timeoutMs;
    then_ = std::move(then);
    timer_.Start(kCheckEveryMs);
}

void ClipboardWait::Stop()
{
    timer_.Stop();
    then_ = nullptr;
}

void ClipboardWait::Check()
{
    if (changes_ == from_ && wxGetUTCTimeMillis().GetValue() < deadline_)
        return;
    timer_.Stop();
    // then_ is cleared before the call, so a callback that calls After again keeps its new
    // callback, and a later check never reruns the old one.
    if (std::function<void()> then = std::exchange(then_, nullptr))
        GuardHandler("clipboard", then);
}

}  // namespace ql
