#pragma once
// A window that stays above the other programs' windows where no window manager keeps it there
// (a bare X display): the stay-on-top hint is the manager's to follow. It is raised again when
// another program's window is mapped or restacked, so nothing runs while nothing changes.
#include <functional>

class wxTopLevelWindow;

namespace ql {

class KeepAbove {
public:
    // `wanted` says whether the window is to be above now (shown, not leaving).
    KeepAbove(wxTopLevelWindow* window, std::function<bool()> wanted);
    ~KeepAbove();
    KeepAbove(const KeepAbove&) = delete;
    KeepAbove& operator=(const KeepAbove&) = delete;

    // Raises the window where nothing else keeps it above; what the X server did with a window
    // of another program (its id, whether it bypasses all managing).
    void OtherWindowChanged(unsigned long xid, bool overrideRedirect);

private:
    wxTopLevelWindow* window_;
    std::function<bool()> wanted_;
    bool filtering_ = false;
};

}  // namespace ql
