#include "tests/support/TestSession.h"

#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace ql::test {

namespace {
constexpr const char* kSessionVar = "QUILLORY_TEST_SESSION_ROOT";

// The system data a GTK program cannot start or draw without; nothing else of /usr/share.
constexpr const char* kSystemData[] = {"icons", "pixmaps", "themes", "mime", "glib-2.0"};
}  // namespace

std::unique_ptr<TempDir> PrivateSession()
{
    const char* given = std::getenv(kSessionVar);
    std::error_code ec;
    if (given && *given && fs::is_directory(given, ec))
        return nullptr;
    auto root = std::make_unique<TempDir>();
    const struct {
        const char* var;
        const char* sub;
    } folders[] = {
        {"HOME", "home"}, {"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"}};
    for (const auto& f : folders) {
        fs::create_directories(root->path() / f.sub);
        setenv(f.var, (root->path() / f.sub).c_str(), 1);
    }
    const fs::path system = root->path() / "system";
    fs::create_directories(system);
    for (const char* name : kSystemData) {
        const fs::path real = fs::path("/usr/share") / name;
        if (fs::is_directory(real, ec))
            fs::create_directory_symlink(real, system / name);
    }
    setenv("XDG_DATA_DIRS", system.c_str(), 1);
    // What the tests start (the program, the browsers) puts its sockets below TMPDIR: a short one.
    fs::create_directories(root->path() / "tmp");
    setenv("TMPDIR", (root->path() / "tmp").c_str(), 1);
    setenv(kSessionVar, root->path().c_str(), 1);
    return root;
}

fs::path SessionFolder()
{
    const char* given = std::getenv(kSessionVar);
    if (!given || !*given)
        throw std::logic_error("the test program's main set up no private session");
    return given;
}

}  // namespace ql::test
