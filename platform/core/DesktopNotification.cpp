#include "platform/core/DesktopNotification.h"

#include "platform/core/RuntimeDir.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <memory>

namespace ql {

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";

struct GObjectUnref {
    void operator()(gpointer p) const { g_object_unref(p); }
};
struct VariantUnref {
    void operator()(GVariant* v) const { g_variant_unref(v); }
};
using Connection = std::unique_ptr<GDBusConnection, GObjectUnref>;
using Reply = std::unique_ptr<GVariant, VariantUnref>;

// The session bus's address as the session states it. GIO's own lookup would fall back to
// starting a bus of its own (autolaunch), a program we must not start inside a browser.
std::string SessionBusAddress()
{
    if (const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    const char* runtime = AbsoluteEnvPath("XDG_RUNTIME_DIR");
    if (!runtime)
        return {};
    const std::string socket = std::string(runtime) + "/bus";
    struct stat st {};
    if (::stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return {};
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    std::string address = std::string("unix:path=") + escaped;
    g_free(escaped);
    return address;
}

// A connection of our own, closed when we are done: the library may be unloaded afterwards,
// and the process's shared connection is its host's.
Connection ConnectSessionBus()
{
    const std::string address = SessionBusAddress();
    if (address.empty())
        return nullptr;
    GError* error = nullptr;
    auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GDBusConnection* c = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, &error);
    if (error)
        g_error_free(error);
    return Connection(c);
}

Reply Call(GDBusConnection* bus, const char* method, GVariant* args, const char* replyType, int timeoutMs)
{
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, kService, kPath, kService, method, args,
                                                  G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr,
                                                  &error);
    if (error)
        g_error_free(error);
    return Reply(reply);
}

// The body is markup for services that say so: then our text is escaped, else shown as it is.
bool TakesBodyMarkup(GDBusConnection* bus, int timeoutMs)
{
    Reply caps = Call(bus, "GetCapabilities", nullptr, "(as)", timeoutMs);
    if (!caps)
        return false;
    GVariantIter* iter = nullptr;
    g_variant_get(caps.get(), "(as)", &iter);
    bool markup = false;
    const gchar* cap = nullptr;
    while (g_variant_iter_next(iter, "&s", &cap))
        markup = markup || g_strcmp0(cap, "body-markup") == 0;
    g_variant_iter_free(iter);
    return markup;
}

}  // namespace

bool SendDesktopNotification(const std::string& summary, const std::string& body, int timeoutMs)
{
    Connection bus = ConnectSessionBus();
    if (!bus)
        return false;
    gchar* shown = TakesBodyMarkup(bus.get(), timeoutMs) ? g_markup_escape_text(body.c_str(), -1)
                                                         : g_strdup(body.c_str());
    GVariantBuilder actions, hints;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // Application, no notification replaced, no icon, summary, body, no actions, no hints, the
    // service's own display time.
    GVariant* args = g_variant_new("(susssasa{sv}i)", summary.c_str(), 0u, "", summary.c_str(), shown, &actions, &hints,
                                   -1);
    g_free(shown);
    const bool taken = Call(bus.get(), "Notify", args, "(u)", timeoutMs) != nullptr;
    g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
    return taken;
}

}  // namespace ql
