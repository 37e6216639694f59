/*
 * Builds the watch thread's poster: every call ignores its two arguments and queues `step` to the
 * control's window.
 */
#include "components/shell/FolderWatchPoster_wx.h"

#include "platform/gui/GuiThreadPost_wx.h"

namespace ql::shellctl {

TChangeHandlerThread::Poster FolderWatchPoster(wxWindow& control, std::function<void()> step)
{
    return [post = PostToWindow(control), step = std::move(step)](std::uint32_t, int) { post(step); };
}

}  // namespace ql::shellctl
