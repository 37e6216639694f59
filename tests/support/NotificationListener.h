#pragma once
// A notification service of the test's own on the session bus: owns the name
// org.freedesktop.Notifications and records every notification it is sent. Tests run it on a
// PrivateSessionBus, so test programs running at once never compete for the name, and a test run
// inside a desktop session never takes it from the desktop's own service.
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/support/TempDir.h"

namespace ql::test {

// A session bus of the test's own while it lives: a dbus-daemon on a socket in a folder of its
// own, named by DBUS_SESSION_BUS_ADDRESS (the previous value comes back at the end).
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    bool Running() const { return running_; }

private:
    TempDir dir_;
    pid_t pid_ = -1;
    bool running_ = false;
    bool had_ = false;
    std::string saved_;
};

struct Notification {
    std::string app;
    std::string summary;
    std::string body;
};

class NotificationListener {
public:
    // `capabilities`: what GetCapabilities answers. With `answers` false the service takes calls
    // and never replies, as a hung service does.
    explicit NotificationListener(std::vector<std::string> capabilities = {}, bool answers = true);
    ~NotificationListener();
    NotificationListener(const NotificationListener&) = delete;
    NotificationListener& operator=(const NotificationListener&) = delete;

    // Whether the bus gave us the name (false without a session bus, or when another owns it).
    bool Owning() const;
    std::vector<Notification> Received() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace ql::test
