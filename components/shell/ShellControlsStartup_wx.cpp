/*
 * Starts and stops the shell controls: desktop services and the device-change poster are installed
 * only while ShellControlsInitialised reports false, and the device-change handler is freed once
 * finalising leaves it false.
 */
#include "components/shell/ShellControlsStartup_wx.h"

#include "components/shell/DeviceChangeHandler.h"
#include "components/shell/ShellControlsUnit.h"
#include "platform/gui/GuiThreadPost_wx.h"
#include "platform/gui/ShellDesktop_wx.h"

namespace ql::shellctl {

void StartShellControls()
{
    if (!ShellControlsInitialised()) {
        shell::InstallDesktopShellServices();
        InstallDeviceChangePoster(PostToApplication());
    }
    InitShellControls();
}

void StopShellControls()
{
    FinalizeShellControls();
    if (!ShellControlsInitialised())
        FreeDeviceChangeHandler();
}

}  // namespace ql::shellctl
