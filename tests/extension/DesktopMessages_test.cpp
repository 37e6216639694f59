// The extension's messages on a real session bus, seen by a notification service of the test's
// own.
#include "extension/DesktopMessages.h"
#include "platform/core/DesktopNotification.h"
#include "tests/support/NotificationListener.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ql::brimhook {
namespace {

using test::NotificationListener;

std::string ShownOnStderr(const std::string& text)
{
    DesktopMessages messages;
    testing::internal::CaptureStderr();
    messages.ShowMessage(text);
    return testing::internal::GetCapturedStderr();
}

TEST(DesktopMessages, GoToTheNotificationServiceOfTheSessionBus)
{
    const test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Running());
    const std::string text = "Quillory not properly installed, Please install Quillory again.";
    {
        NotificationListener service;
        ASSERT_TRUE(service.Owning());
        EXPECT_EQ(ShownOnStderr(text), "");
        ASSERT_EQ(service.Received().size(), 1u);
        EXPECT_EQ(service.Received()[0].app, "Quillory");
        EXPECT_EQ(service.Received()[0].summary, "Quillory");
        EXPECT_EQ(service.Received()[0].body, text);
    }
    // A service that reads the body as markup gets the text escaped, so it shows as written.
    NotificationListener markup({"body", "body-markup"});
    ASSERT_TRUE(markup.Owning());
    EXPECT_EQ(ShownOnStderr("Cannot read <runtime>/a&b"), "");
    ASSERT_EQ(markup.Received().size(), 1u);
    EXPECT_EQ(markup.Received()[0].body, "Cannot read &lt;runtime&gt;/a&amp;b");
}

TEST(DesktopMessages, WithoutAServiceOrABusTheyGoToStandardError)
{
    const test::PrivateSessionBus privateBus;
    ASSERT_TRUE(privateBus.Running());
    // No one owns the name on this bus.
    EXPECT_EQ(ShownOnStderr("no service"), "Quillory: no service\n");

    // A hung service: the sender gives up after its timeout.
    {
        NotificationListener hung({}, false);
        ASSERT_TRUE(hung.Owning());
        EXPECT_FALSE(SendDesktopNotification("Quillory", "hung", 200));
    }

    // No session bus at all, and none is started for us.
    test::TempDir dir;
    test::ScopedXdgEnv env;
    const std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(ShownOnStderr("no bus"), "Quillory: no bus\n");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir.dir() + "gone").c_str(), 1);
    EXPECT_EQ(ShownOnStderr("bus gone"), "Quillory: bus gone\n");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
}

}  // namespace
}  // namespace ql::brimhook
