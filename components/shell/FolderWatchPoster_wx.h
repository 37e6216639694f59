#pragma once
// The watching thread's poster of a shell control.
#include <functional>

#include "components/shell/ChangeHandlerThread.h"

class wxWindow;

namespace ql::shellctl {

// Each post only queues `step` to the GUI thread (the control is looked at there alone), where
// it runs while `control` exists. Made on the GUI thread.
TChangeHandlerThread::Poster FolderWatchPoster(wxWindow& control, std::function<void()> step);

}  // namespace ql::shellctl
