// The program's editor window, made hidden after the zone is shown so that the first drag of a
// run finds it made: it is not shown, and it does not give its default place to the stored
// one at the exit.
#include "foundation/VekAdvClass.h"
#include "platform/core/Registry.h"
#include "tests/support/ProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <signal.h>

// Last: the X11 headers' macros clash with names in other headers.
#include "tests/support/DesktopWindows.h"
#include "tests/support/ProgramWindows.h"

namespace ql::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(ProgramEditorTest, TheEditorMadeAtTheStartStaysHiddenAndKeepsItsStoredPlace)
{
    ProgramFolder program;
    program.WriteSmallCollection();
    fs::create_directories(program.ConfigDir() + "/quillory");
    const std::string store = program.ConfigDir() + "/quillory/registry";
    const char* const bounds[] = {"Left", "Top", "Width", "Height"};
    for (const char* name : bounds)
        ASSERT_TRUE(Registry(store).WriteDWord(RegRoot::CurrentUser, kFormPosKey, name, 321));
    const pid_t pid = program.Start({});
    ASSERT_NE(WaitForMappedWindow(pid, 20s), 0u) << program.Stderr();
    // The editor has loaded the tree (the first load copies it to the ".bak" pair), no drag asked.
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(program.dir().path() / "Collection/tvdata.bak"); }, 20s))
        << program.Stderr();
    {
        Desktop desktop;
        EXPECT_EQ(desktop.WindowsOf(pid).size(), 1u);  // the zone only
    }
    Signal(pid, SIGTERM);
    ASSERT_EQ(program.Wait(pid, 10s), 0) << program.Stderr();
    for (const char* name : bounds)
        EXPECT_EQ(Registry(store).ReadDWord(RegRoot::CurrentUser, kFormPosKey, name), 321u) << name;
}

}  // namespace
}  // namespace ql::test
