#pragma once
// A notification service of the test's own on the session bus: owns the name
// org.freedesktop.Notifications (so the tests must run inside a session bus of their own, as the
// suite does under dbus-run-session) and records every notification it is sent.
#include <memory>
#include <string>
#include <vector>

namespace ql::test {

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
