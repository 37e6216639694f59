#pragma once
// The window and keyboard helpers of VekBaseClass.
class wxTopLevelWindow;

namespace ql {

// Puts the window into (on) or out of (off) the stay-on-top band, without moving, resizing or
// activating it. False for no window.
bool SetTopMost(wxTopLevelWindow* window, bool on);
// Puts a shown window above the others without activating it: the window in use keeps the
// keyboard and stays the active one. False for no window or one not shown.
bool RaiseWithoutActivating(wxTopLevelWindow* window);
// Shows a hidden window without activating it: the window manager maps it and leaves the
// keyboard where it was. False for no window.
bool ShowWithoutActivating(wxTopLevelWindow* window);
// True while the key (a wx key code: 'A', WXK_SHIFT, WXK_CONTROL ...) is down.
bool IsKeyDown(int keyCode);

}  // namespace ql
