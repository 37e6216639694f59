#pragma once
// The one way from a worker thread to the GUI thread: the work is queued with CallAfter and runs
// there only while the window it is for still exists, so a window destroyed meanwhile gets
// nothing. Every worker's poster is made here (the shell controls' folder watchers, the device
// changes, the hand-over servers).
#include <functional>

class wxWindow;

namespace ql {

using GuiWork = std::function<void()>;
// Callable from any thread; returns at once.
using GuiPoster = std::function<void(GuiWork work)>;

// For `window`; made on the GUI thread.
GuiPoster PostToWindow(wxWindow& window);
// For process-wide work that no window owns: it runs while the application does.
GuiPoster PostToApplication();

}  // namespace ql
