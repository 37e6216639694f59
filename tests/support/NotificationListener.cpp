/*
 * Implements the private session bus and the test's own notification service. PrivateSessionBus
 * starts a dbus-daemon on a socket in its temporary folder, polls until the socket accepts a
 * connection, then points DBUS_SESSION_BUS_ADDRESS at it and puts the old value back when it goes.
 * NotificationListener runs a GLib loop on a thread and context of its own. Run connects to
 * whatever bus the variable names at that moment, so a PrivateSessionBus must be made first. It
 * then registers the Notifications object, asks for the name and reports Owned or Lost through
 * Settle, which the constructor waits on. The recorded notifications and the name's state are
 * shared with the test thread under the mutex.
 */
#include "tests/support/NotificationListener.h"

#include "tests/support/ProgramFolder.h"
#include "tests/support/Spawn.h"

#include <gio/gio.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace ql::test {

namespace {

// Run registers only interfaces[0], so this must stay the first interface. Notify's eight
// in-arguments match the format string that Handle unpacks.
constexpr char kIntrospection[] = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg direction="out" type="as"/></method>
    <method name="Notify">
      <arg direction="in" type="s"/><arg direction="in" type="u"/><arg direction="in" type="s"/>
      <arg direction="in" type="s"/><arg direction="in" type="s"/><arg direction="in" type="as"/>
      <arg direction="in" type="a{sv}"/><arg direction="in" type="i"/>
      <arg direction="out" type="u"/>
    </method>
  </interface>
</node>)";

constexpr char kBusVariable[] = "DBUS_SESSION_BUS_ADDRESS";

// A connect that succeeds shows the daemon is listening; the socket is closed at once. When
// socket() fails, no connect is tried and the answer is false.
bool Accepts(const std::string& socketPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

}  // namespace

PrivateSessionBus::PrivateSessionBus()
{
    const char* old = std::getenv(kBusVariable);
    had_ = old != nullptr;
    saved_ = old ? old : "";
    const std::string socketPath = dir_.dir() + "bus";
    // With --nofork the spawned pid is the daemon itself, so the destructor's kill and waitpid
    // reach it.
    pid_ = Spawn({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socketPath},
                 SpawnOptions{{}, dir_.dir() + "out", dir_.dir() + "err", {}, false});
    // running_ is false when the spawn failed or nothing accepted within 10 s. The variable is set
    // all the same, so clients then fail to connect rather than reach the user's own bus.
    running_ = pid_ > 0 && WaitUntil([&] { return Accepts(socketPath); }, std::chrono::seconds(10));
    ::setenv(kBusVariable, ("unix:path=" + socketPath).c_str(), 1);
}

PrivateSessionBus::~PrivateSessionBus()
{
    // The old address comes back before the daemon is stopped.
    had_ ? ::setenv(kBusVariable, saved_.c_str(), 1) : ::unsetenv(kBusVariable);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

struct NotificationListener::Impl {
    std::vector<std::string> capabilities;
    bool answers = true;
    mutable std::mutex mutex;
    std::condition_variable settled;
    enum class Name { Pending, Owned, Lost } name = Name::Pending;
    std::vector<Notification> received;
    std::vector<GDBusMethodInvocation*> held;  // calls left unanswered, failed at the end
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    std::thread thread;

    // Called on the bus thread, either from the name callbacks or when no connection was made;
    // notify_all wakes the constructor's wait.
    void Settle(Name n)
    {
        std::lock_guard lock(mutex);
        name = n;
        settled.notify_all();
    }

    void Handle(const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation)
    {
        // A held call keeps its caller waiting; Run fails every held call once the loop has ended.
        if (!answers) {
            held.push_back(invocation);
            return;
        }
        if (g_strcmp0(method, "GetCapabilities") == 0) {
            GVariantBuilder caps;
            g_variant_builder_init(&caps, G_VARIANT_TYPE("as"));
            for (const auto& c : capabilities)
                g_variant_builder_add(&caps, "s", c.c_str());
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &caps));
            return;
        }
        const gchar *app = nullptr, *summary = nullptr, *body = nullptr;
        // The &s strings borrow from `parameters` and are copied into std::string by push_back
        // below. The nullptr arguments skip the replaced id, icon, actions, hints and timeout.
        g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &app, nullptr, nullptr, &summary, &body, nullptr, nullptr,
                      nullptr);
        std::uint32_t id = 0;
        {
            std::lock_guard lock(mutex);
            received.push_back({app, summary, body});
            // The id is the notification's 1-based position: the first gets 1, the second 2.
            id = static_cast<std::uint32_t>(received.size());
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    }

    void Run()
    {
        // Made the thread default, the context dispatches this connection's calls and the name
        // callbacks on this thread's loop.
        g_main_context_push_thread_default(context);
        GDBusConnection* bus = nullptr;
        const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
        if (address)
            bus = g_dbus_connection_new_for_address_sync(
                address,
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
        // With no address or a failed connect, Lost is reported at once, so the constructor does
        // not wait out its 10 s and Owning() is false.
        if (!bus) {
            Settle(Name::Lost);
            g_main_context_pop_thread_default(context);
            return;
        }
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        // The vtable is static because GDBus uses it for as long as the object stays registered.
        static const GDBusInterfaceVTable vtable{
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
               GDBusMethodInvocation* invocation,
               gpointer self) { static_cast<Impl*>(self)->Handle(method, parameters, invocation); },
            nullptr,
            nullptr,
            {}};
        guint object = g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", node->interfaces[0],
                                                         &vtable, this, nullptr, nullptr);
        // With DO_NOT_QUEUE a name that is already owned makes the lost callback run, instead of
        // leaving the request waiting in the queue.
        guint owner = g_bus_own_name_on_connection(
            bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
            [](GDBusConnection*, const gchar*, gpointer self) { static_cast<Impl*>(self)->Settle(Name::Owned); },
            [](GDBusConnection*, const gchar*, gpointer self) { static_cast<Impl*>(self)->Settle(Name::Lost); }, this,
            nullptr);
        g_main_loop_run(loop);
        for (GDBusMethodInvocation* call : held)
            g_dbus_method_invocation_return_dbus_error(call, "org.freedesktop.DBus.Error.Failed", "test ended");
        g_bus_unown_name(owner);
        g_dbus_connection_unregister_object(bus, object);
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
        g_dbus_node_info_unref(node);
        // Drains what closing and unowning left queued, so no callback runs after the context is
        // popped and freed.
        while (g_main_context_iteration(context, FALSE)) {
        }
        g_main_context_pop_thread_default(context);
    }
};

NotificationListener::NotificationListener(std::vector<std::string> capabilities, bool answers)
    : d_(std::make_unique<Impl>())
{

    d_->capabilities = std::move(capabilities);
    d_->answers = answers;
    // The thread starts only after capabilities and answers are set, so Run and Handle read them
    // without the lock.
    d_->thread = std::thread([this] { d_->Run(); });
    std::unique_lock lock(d_->mutex);
    // After the 10 s the state may still be Pending, and Owning() then answers false.
    d_->settled.wait_for(lock, std::chrono::seconds(10), [this] { return d_->name != Impl::Name::Pending; });
}

NotificationListener::~NotificationListener()
{
    // The quit runs on the listener's thread and ends g_main_loop_run. join then waits for Run's
    // cleanup before the loop and the context are released.
    g_main_context_invoke(
        d_->context,
        [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        d_->loop);
    d_->thread.join();
    g_main_loop_unref(d_->loop);
    g_main_context_unref(d_->context);
}

bool NotificationListener::Owning() const
{
    std::lock_guard lock(d_->mutex);
    return d_->name == Impl::Name::Owned;
}

std::vector<Notification> NotificationListener::Received() const
{
    std::lock_guard lock(d_->mutex);
    // A copy, so the test can read it while the bus thread keeps appending.
    return d_->received;
}

}  // namespace ql::test
