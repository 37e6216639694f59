#pragma once
// Desktop notifications through the session bus (org.freedesktop.Notifications), spoken to
// directly, so no helper program needs to be installed.
#include <string>

namespace ql {

// How long a notification call may wait for the service: a library inside another program must
// not hold that program's thread when nothing answers.
inline constexpr int kNotificationReplyTimeoutMs = 2000;

// Shows `body` under `summary`. True once the notification service took it; false when there is
// no session bus or no service answered in time. A bus is only ever reached at the address the
// session gives (DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus): no bus is started.
bool SendDesktopNotification(const std::string& summary, const std::string& body,
                             int timeoutMs = kNotificationReplyTimeoutMs);

}  // namespace ql
