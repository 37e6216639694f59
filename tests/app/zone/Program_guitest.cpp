// The program itself, started from a temporary program folder of its own (its Collection/,
// ini, config and runtime folders): start-up to a visible zone, the second start and its
// hand-over (also many at once, and across an exit), drops from real X11 drags, the exit
// sequence on SIGTERM and SIGINT (also with a failing disk), a kill right after a drop, and the
// line printed without a display.
#include "platform/core/Registry.h"
#include "platform/core/UniqueFd.h"
#include "tests/support/BareDisplay.h"
#include "tests/support/DragSourceProcess.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/UrlCacheWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>

// Last: the X11 headers' macros clash with names in other headers.
#include "tests/support/DesktopWindows.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/XInput.h"

namespace ql::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* const kIniKeys[] = {
    "AutoUnicode",    "AutoCleanUp",       "LastNode",         "DragZoneTop",         "DragZoneLeft", "ActiveTabIndex",
    "EditWith",       "ShowMainForm",      "ShowImageList",    "AutoChangeTxtToHtml", "DragUseHtml",  "DragCreateNew",
    "DragUseUnicode", "DragHideAfterSave", "DragIncludeImage", "MonitorFileChange",   "ShowToolbar",  "ShowTree",
    "template",       "DefaultCharset",    "UseDiv",           "imagechecked",        "showDragForm"};

// The keys of section "set" in file order, and their values.
std::vector<std::pair<std::string, std::string>> SetSection(const std::string& ini)
{
    std::vector<std::pair<std::string, std::string>> keys;
    std::istringstream in(ini);
    std::string line;
    bool inSet = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inSet = line == "[set]";
            continue;
        }
        auto eq = line.find('=');
        if (inSet && eq != std::string::npos)
            keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return keys;
}

class ProgramTest : public ::testing::Test {
protected:
    ProgramFolder program;

    // Starts the first instance and waits for its zone; gives the time that took.
    pid_t StartFirst(double* msToVisible = nullptr) { return StartFirst({}, msToVisible); }
    pid_t StartFirst(const std::vector<std::string>& env, double* msToVisible = nullptr)
    {
        const auto t0 = std::chrono::steady_clock::now();
        pid_t pid = program.Start({}, env);
        EXPECT_GT(pid, 0);
        EXPECT_NE(WaitForMappedWindow(pid, 20s), 0u) << program.Stderr();
        const auto t1 = std::chrono::steady_clock::now();
        if (msToVisible)
            *msToVisible = std::chrono::duration<double, std::milli>(t1 - t0).count();
        EXPECT_TRUE(program.WaitListening(10s));
        return pid;
    }

    // A second start hands clip.html over to the first instance `pid`, which shows its Save
    // homepage dialog and is then ended by SIGTERM; the milliseconds the second start took.
    double HandOverAndEnd(pid_t pid, const std::string& title)
    {
        const auto t0 = std::chrono::steady_clock::now();
        pid_t second = program.Start({program.dir().dir() + "clip.html", "http://example.org/", title});
        EXPECT_EQ(program.Wait(second, 10s), 0) << program.Stderr();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_NE(WaitForMappedWindow(pid, 10s, "Save homepage"), 0u);
        Signal(pid, SIGTERM);
        EXPECT_EQ(program.Wait(pid, 10s), 0);
        return ms;
    }

    // The settings file of a first start holds section "set" with all its keys in order.
    void ExpectFreshSettings(const std::string& top, const std::string& left)
    {
        auto keys = SetSection(program.dir().read("gleanhoard.ini"));
        ASSERT_EQ(keys.size(), std::size(kIniKeys));
        for (std::size_t i = 0; i < keys.size(); ++i)
            EXPECT_EQ(keys[i].first, kIniKeys[i]);
        std::map<std::string, std::string> values(keys.begin(), keys.end());
        EXPECT_EQ(values["DragZoneTop"], top);
        EXPECT_EQ(values["DragZoneLeft"], left);
    }
};

TEST_F(ProgramTest, StartsToAVisibleZoneAndSigtermRunsTheExitSaves)
{
    double ms = 0;
    pid_t pid = StartFirst(&ms);
    std::printf("start to zone visible: %.0f ms\n", ms);
    RecordProperty("start_to_zone_visible_ms", static_cast<int>(ms));
    // The zone is placed once the toolkit has seen its map, which can come after the window
    // manager shows it; an exit before that keeps the stored place by design.
    const int left = ScreenWidth() * 3 / 4;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window zone = FindMappedWindow(display, pid, "");
    EXPECT_TRUE(WaitUntil(
        [&] {
            const ScreenRect at = FrameRect(display, zone);
            return at.x == left && at.y == 10;
        },
        10s));
    XCloseDisplay(display);
    Signal(pid, SIGTERM);
    EXPECT_EQ(program.Wait(pid, 10s), 0) << program.Stderr();
    // The zone's place: the default, three quarters across the screen.
    ExpectFreshSettings("10", std::to_string(left));
}

TEST_F(ProgramTest, SigintRunsTheSameSavesAndASecondStartNeverWritesTheSettings)
{
    // No editor at start, a zone position of its own, and a section the program must keep.
    program.dir().write("gleanhoard.ini",
                        "[set]\r\nShowMainForm=0\r\nDragZoneTop=200\r\nDragZoneLeft=300\r\n[mine]\r\nkept=yes\r\n");
    pid_t pid = StartFirst();
    // A second start without arguments shows nothing, hands nothing over and ends.
    pid_t second = program.Start({});
    EXPECT_EQ(program.Wait(second, 10s), 0);
    EXPECT_EQ(program.Stderr(), "");
    EXPECT_EQ(SetSection(program.dir().read("gleanhoard.ini")).size(), 3u);

    Signal(pid, SIGINT);
    EXPECT_EQ(program.Wait(pid, 10s), 0);
    const std::string ini = program.dir().read("gleanhoard.ini");
    auto keys = SetSection(ini);
    EXPECT_EQ(keys.size(), std::size(kIniKeys));
    std::map<std::string, std::string> values(keys.begin(), keys.end());
    EXPECT_EQ(values["DragZoneTop"], "200");
    EXPECT_EQ(values["DragZoneLeft"], "300");
    EXPECT_EQ(values["ShowMainForm"], "0");
    EXPECT_NE(ini.find("[mine]\r\nkept=yes"), std::string::npos) << ini;
}

// A save that fails while the program ends by a signal (here the tree files cannot be replaced:
// a folder stands where their commit marker goes) waits in no box: it is logged, the program
// ends within seconds, and the tree files stay as they were.
TEST_F(ProgramTest, AnExitBySignalWithAFailingSaveEndsWithinSeconds)
{
    program.WriteSmallCollection();
    program.dir().write("gleanhoard.ini", "[set]\r\nShowMainForm=1\r\nDragZoneTop=300\r\nDragZoneLeft=600\r\n");
    pid_t pid = StartFirst();
    // The editor has loaded the tree (the first load copies it to the ".bak" pair).
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(program.dir().path() / "Collection/tvdata.bak"); }, 20s));
    fs::create_directory(program.dir().path() / "Collection/.tvframe.commit");
    const auto t0 = std::chrono::steady_clock::now();
    Signal(pid, SIGTERM);
    const int status = program.Wait(pid, 15s);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("exit by SIGTERM with a failing save: %.0f ms\n", ms);
    // Status 0: the saves ran and the loop ended; the exit deadline (status 1) was not needed.
    EXPECT_EQ(status, 0) << (status == -1 ? "still running after 15 s" : program.Stderr());
    EXPECT_LT(ms, 3000);
    EXPECT_NE(program.Stderr().find("Saving Failed"), std::string::npos) << program.Stderr();
    EXPECT_EQ(program.dir().read("Collection/tvframe"), "Notes\r\n");
}

// The box of a failed save is already waiting for its answer when the signal comes (a clip was
// handed over while the tree files cannot be replaced, and the Save homepage dialog waits behind
// the box): the box is closed, so is the dialog shown after it, and the program ends at once.
TEST_F(ProgramTest, AnExitBySignalClosesTheBoxesThatWaitForAnAnswer)
{
    program.WriteSmallCollection();
    program.dir().write("gleanhoard.ini", "[set]\r\nShowMainForm=1\r\nDragZoneTop=300\r\nDragZoneLeft=600\r\n");
    program.dir().write("clip.html", "<p>a clip</p>");
    pid_t pid = StartFirst();
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(program.dir().path() / "Collection/tvdata.bak"); }, 20s));
    fs::create_directory(program.dir().path() / "Collection/.tvframe.commit");
    pid_t second = program.Start({program.dir().dir() + "clip.html", "http://example.org/", "A clip"});
    EXPECT_EQ(program.Wait(second, 10s), 0) << program.Stderr();
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(pid, "Quillory"); }, 20s)) << program.Stderr();
    const auto t0 = std::chrono::steady_clock::now();
    Signal(pid, SIGTERM);
    const int status = program.Wait(pid, 15s);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("exit by SIGTERM with a box waiting: %.0f ms\n", ms);
    EXPECT_EQ(status, 0) << (status == -1 ? "still running after 15 s" : program.Stderr());
    EXPECT_LT(ms, 3000);
    EXPECT_EQ(program.dir().read("Collection/tvframe"), "Notes\r\n");
    // Nobody read the box: what it said is in the first instance's log, once.
    const std::string err = program.dir().read("stderr-1.txt");
    const std::string closed =
        "quillory: exit: closed unanswered: Saving Failed: the collection tree could not be written";
    EXPECT_NE(err.find(closed), std::string::npos) << err;
    EXPECT_EQ(err.find(closed), err.rfind(closed)) << err;
}

// The collection folder is moved away while the program runs. A clip handed over then is not
// saved, the user is told, and no new collection folder is made at the old place, by the save
// or by anything shown meanwhile, up to the exit.
TEST_F(ProgramTest, ACollectionMovedAwayIsNotMadeAgain)
{
    program.WriteSmallCollection();
    program.dir().write("gleanhoard.ini", "[set]\r\nShowMainForm=1\r\nDragZoneTop=300\r\nDragZoneLeft=600\r\n");
    program.dir().write("clip.html", "<p>a clip</p>");
    pid_t pid = StartFirst();
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(program.dir().path() / "Collection/tvdata.bak"); }, 20s));
    const fs::path collection = program.dir().path() / "Collection";
    fs::rename(collection, program.dir().path() / "Moved");
    pid_t second = program.Start({program.dir().dir() + "clip.html", "http://example.org/", "A clip"});
    EXPECT_EQ(program.Wait(second, 10s), 0) << program.Stderr();
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(pid, "Quillory"); }, 20s)) << program.Stderr();
    EXPECT_FALSE(fs::exists(collection));
    Signal(pid, SIGTERM);
    EXPECT_EQ(program.Wait(pid, 10s), 0) << program.Stderr();
    EXPECT_FALSE(fs::exists(collection));
    EXPECT_EQ(program.dir().read("Moved/tvframe"), "Notes\r\n");
}

// Without a usable single-instance lock (a runtime folder other users may write to) nothing
// keeps a second zone off the collection: the start says which folder is wrong and ends.
TEST_F(ProgramTest, AStartThatCannotTakeTheLockSaysWhyAndRunsNoZone)
{
    const fs::path folder = fs::path(program.RuntimeDir()) / "quillory";
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all);
    pid_t pid = program.Start({});
    EXPECT_EQ(program.Wait(pid, 10s), 1);
    const std::string err = program.Stderr();
    EXPECT_NE(err.find(folder.string() + " is open to other users"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(program.dir().path() / "gleanhoard.ini"));
}

// A runtime folder too deep for a socket: the zone runs but says why it takes no clips, and a
// second start with a clip says the same at once instead of waiting for it.
TEST_F(ProgramTest, ARuntimeFolderTooDeepForTheSocketIsNamedByBothStarts)
{
    const std::string deep = program.dir().dir() + "run-" + std::string(80, 'x');
    fs::create_directories(deep);
    fs::permissions(deep, fs::perms::owner_all);
    program.dir().write("clip.html", "<p>clip</p>");
    pid_t first = program.Start({}, {"XDG_RUNTIME_DIR=" + deep});
    ASSERT_NE(WaitForMappedWindow(first, 20s), 0u) << program.Stderr();
    ASSERT_TRUE(WaitUntil([&] { return program.Stderr().find("too deep") != std::string::npos; }, 10s))
        << program.Stderr();
    const auto t0 = std::chrono::steady_clock::now();
    pid_t second = program.Start({program.dir().dir() + "clip.html"}, {"XDG_RUNTIME_DIR=" + deep});
    EXPECT_EQ(program.Wait(second, 10s), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    const std::string err = program.Stderr();
    EXPECT_NE(err.find("cannot be handed over to the running Quillory: the socket path " + deep), std::string::npos)
        << err;
    Signal(first, SIGTERM);
    EXPECT_EQ(program.Wait(first, 10s), 0);
}

// A hundred connections of the same user that never say anything (more than the zone serves at
// once): a real second start still hands its clip over within a second.
TEST_F(ProgramTest, ASecondStartGetsItsClipThroughAHundredIdlePeers)
{
    program.WriteSmallCollection();
    program.dir().write("clip.html", "<p>clip</p>");
    pid_t pid = StartFirst();
    std::vector<UniqueFd> idle;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", program.SocketPath().c_str());
    for (int i = 0; i < 100; ++i) {
        idle.emplace_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_EQ(::connect(idle.back().get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0) << i;
    }
    const double ms = HandOverAndEnd(pid, "Through");
    std::printf("second start to its clip handed over, 100 idle peers: %.0f ms\n", ms);
    EXPECT_LT(ms, 1000);
}

// The runtime folder is emptied while the zone runs (a cleaner of old files, a user): the zone
// makes its lock file and socket again, so a later start hands its clip over instead of running
// a second zone on the collection.
TEST_F(ProgramTest, ARuntimeFolderEmptiedWhileTheZoneRunsIsMadeAgain)
{
    program.WriteSmallCollection();
    program.dir().write("clip.html", "<p>clip</p>");
    pid_t pid = StartFirst();
    fs::remove_all(fs::path(program.RuntimeDir()) / "quillory");
    EXPECT_TRUE(program.WaitListening(5s));
    EXPECT_TRUE(fs::exists(fs::path(program.RuntimeDir()) / "quillory/thGleanhoard.lock"));
    HandOverAndEnd(pid, "After the cleaner");
}

// The same, but a start comes before the zone has made its lock again (the zone is stopped
// meanwhile, so the start surely comes first): that start runs the zone now. The first tells
// the user and ends once the box is answered, and writes nothing more: its exit saves would
// put its tree and settings over those of the zone that goes on.
TEST_F(ProgramTest, AZoneWhoseLockAnotherStartTookTellsTheUserAndEndsWithoutWriting)
{
    program.WriteSmallCollection();
    program.dir().write("gleanhoard.ini", "[set]\r\nShowMainForm=1\r\nDragZoneTop=300\r\nDragZoneLeft=600\r\n");
    // A collection in use has its pictures folder, which the second zone's editor, made at its
    // start, would make while the files are compared.
    const fs::path collection = program.dir().path() / "Collection";
    fs::create_directories(collection / "!images");
    pid_t first = StartFirst();
    // The editor has loaded the tree and finished copying it to the ".bak" pair.
    ASSERT_TRUE(WaitUntil(
        [&] { return fs::exists(collection / "tvdata.bak") && !fs::exists(collection / ".tvframe.bak.commit"); }, 20s));
    Signal(first, SIGSTOP);
    fs::remove_all(fs::path(program.RuntimeDir()) / "quillory");
    pid_t second = program.Start({});
    ASSERT_NE(WaitForMappedWindow(second, 20s), 0u) << program.Stderr();
    ASSERT_TRUE(program.WaitListening(10s));
    auto files = [&] {
        std::map<std::string, std::string> all;
        for (const char* name : {"gleanhoard.ini", "Collection/tvframe", "Collection/tvdata"})
            all[name] = program.dir().read(name);
        for (const auto& e : fs::directory_iterator(collection))
            all[e.path().filename().string()] += "|" + std::to_string(e.last_write_time().time_since_epoch().count());
        return all;
    };
    const auto before = files();
    Signal(first, SIGCONT);
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(first, "Quillory"); }, 20s)) << program.Stderr();
    XInput input;
    input.Key("Return");
    EXPECT_EQ(program.Wait(first, 10s), 0) << program.Stderr();
    EXPECT_EQ(files(), before);
    EXPECT_NE(program.dir().read("stderr-1.txt").find("another Quillory took the single-instance lock"),
              std::string::npos)
        << program.Stderr();
    Signal(second, SIGTERM);  // the zone that went on
    EXPECT_EQ(program.Wait(second, 10s), 0) << program.Stderr();
}

// The times the process's main thread went to sleep and was woken since it started.
long MainThreadWakeUps(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

// Whether `upper` is stacked above `lower`, both children of the root.
bool StackedAbove(Display* display, Window upper, Window lower)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &n))
        return false;
    int up = -1, low = -1;  // bottom first
    for (unsigned i = 0; i < n; ++i) {
        up = children[i] == upper ? static_cast<int>(i) : up;
        low = children[i] == lower ? static_cast<int>(i) : low;
    }
    if (children)
        XFree(children);
    return up > low && low >= 0;
}

// Where no window manager keeps the zone above (a bare X display), a window another program
// maps over it is covered by the zone again. Idle, the zone's main thread sleeps: nothing looks
// at the runtime folder on a timer.
TEST_F(ProgramTest, OnABareDisplayTheZoneStaysAboveWindowsMappedLaterAndSleepsWhileIdle)
{
    BareDisplay bare(800, 600);
    ASSERT_FALSE(bare.Name().empty()) << bare.Error();
    program.WriteSmallCollection();
    const pid_t pid = StartFirst();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window zone = FindMappedWindow(display, pid, "");
    const Window cover = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
    XMapRaised(display, cover);
    XFlush(display);
    EXPECT_TRUE(WaitUntil([&] { return StackedAbove(display, zone, cover); }, 5s));

    // The restacking just done still has its echoes (the manager-less raise, the frame clock):
    // idle is measured once half a second has passed without a wake-up.
    long settled = MainThreadWakeUps(pid);
    EXPECT_TRUE(WaitUntil(
        [&, since = std::chrono::steady_clock::now()]() mutable {
            const long now = MainThreadWakeUps(pid);
            if (now != settled) {
                settled = now;
                since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since >= 500ms;
        },
        10s));
    const long before = MainThreadWakeUps(pid);
    std::this_thread::sleep_for(2s);  // the span measured, not a wait for a state
    EXPECT_LE(MainThreadWakeUps(pid) - before, 1);
    XDestroyWindow(display, cover);
    XCloseDisplay(display);
    Signal(pid, SIGTERM);
    EXPECT_EQ(program.Wait(pid, 10s), 0) << program.Stderr();
}

TEST_F(ProgramTest, EveryStartRecordsItsPathAlsoOneThatOnlyHandsAClipOver)
{
    program.WriteSmallCollection();
    pid_t pid = StartFirst();
    const std::string store = program.ConfigDir() + "/quillory/registry";
    auto recorded = [&] {
        return Registry(store).ReadString(RegRoot::CurrentUser, "\\Software\\Tessaly\\Pouchly", "exe").value_or("");
    };
    EXPECT_EQ(recorded(), program.Exe());

    // Another copy of the program, started for the same user, hands its clip over and ends.
    ProgramFolder copy;
    copy.dir().write("clip.html", "<p>x</p>");
    pid_t second = copy.Start({"clip.html"},
                              {"XDG_RUNTIME_DIR=" + program.RuntimeDir().substr(0, program.RuntimeDir().size() - 1),
                               "XDG_CONFIG_HOME=" + program.ConfigDir()},
                              copy.dir().dir());
    EXPECT_EQ(copy.Wait(second, 10s), 0) << copy.Stderr();
    EXPECT_EQ(recorded(), copy.Exe());
    EXPECT_NE(WaitForMappedWindow(pid, 10s, "Save homepage"), 0u);
    Signal(pid, SIGTERM);
    EXPECT_EQ(program.Wait(pid, 10s), 0) << program.Stderr();
}

// Started again at once, the program gets the X connection its last run had, and with it that
// run's window ids, unless it moves its own on: a drag source's picture of the desktop would
// take the new zone for the one that is gone. The test looks through one connection made
// before, so that, as on a desktop, nothing else takes the freed one meanwhile.
TEST_F(ProgramTest, AQuickRestartNamesItsZoneUnlikeTheRunBefore)
{
    program.WriteSmallCollection();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const pid_t first = program.Start({});
    const Window before = WaitForMappedWindow(display, first, 20s);
    Signal(first, SIGTERM);
    EXPECT_EQ(program.Wait(first, 10s), 0) << program.Stderr();
    const pid_t second = program.Start({});
    const Window after = WaitForMappedWindow(display, second, 20s);
    EXPECT_NE(before, 0u);
    EXPECT_NE(after, 0u);
    EXPECT_NE(after, before);
    Signal(second, SIGTERM);
    EXPECT_EQ(program.Wait(second, 10s), 0) << program.Stderr();
    XCloseDisplay(display);
}

TEST_F(ProgramTest, WithoutADisplayOneLineSaysWhatIsMissing)
{
    pid_t pid = program.Start({}, {"DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(program.Wait(pid, 10s), 1);
    const std::string err = program.Stderr();
    EXPECT_NE(err.find("DISPLAY is not set"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(std::filesystem::exists(program.dir().path() / "gleanhoard.ini.tmp"));
}

// Waits for a condition with a deadline, reading the drag helper's output meanwhile.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout, DragSource* source = nullptr)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (source) {
            pollfd p{source->Fd(), POLLIN, 0};
            poll(&p, 1, 10);
            source->Read();
        } else {
            std::this_thread::sleep_for(5ms);
        }
    }
    return true;
}

TEST_F(ProgramTest, ASecondStartWithAClipMakesTheFirstSaveItUnderTheChosenNode)
{
    program.WriteSmallCollection();
    program.dir().write("elsewhere/clip.html", "<p>captured text</p>");
    pid_t pid = StartFirst();
    // A relative path from another folder: the first instance gets it made absolute.
    pid_t second = program.Start({"clip.html", "http://site/p.html", "Captured"}, {},
                                 program.dir().dir() + "elsewhere");
    EXPECT_EQ(program.Wait(second, 10s), 0) << program.Stderr();
    Window dialog = WaitForMappedWindow(pid, 10s, "Save homepage");
    ASSERT_NE(dialog, 0u);
    // Save is the default button and "Notes" the preselected node.
    PressKeyIn(dialog, "Return");
    auto newPage = [&] { return program.PageOfNode(1); };
    ASSERT_TRUE(WaitFor([&] { return newPage().find("captured text") != std::string::npos; }, 10s)) << newPage();
    EXPECT_NE(program.dir().read("Collection/tvframe").find("Notes\r\n\tCaptured"), std::string::npos);
    const std::string page = newPage();
    EXPECT_EQ(page.rfind("<!-- From: \"http://site/p.html\" -->\r\n<base href=\"http://site/p.html\">\r\n", 0), 0u)
        << page;
    EXPECT_NE(page.find("<p>captured text</p>"), std::string::npos) << page;
    Signal(pid, SIGTERM);
    EXPECT_EQ(program.Wait(pid, 10s), 0);
}

// Answers the Save homepage dialogs of `pid` with Return (Save, under the preselected node)
// until the tree files hold `target` nodes; false when they did not come. A dialog just mapped
// may not take the key yet: it is pressed again when no save followed.
bool SaveDialogs(ProgramFolder& program, pid_t pid, int target)
{
    const auto nodes = [&] {
        const std::string frame = program.dir().read("Collection/tvframe");
        return static_cast<int>(std::count(frame.begin(), frame.end(), '\n'));
    };
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });  // a dialog may close as it is pressed
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (nodes() < target && std::chrono::steady_clock::now() < end) {
        const Window dialog = WaitForMappedWindow(pid, 2s, "Save homepage");
        const int before = nodes();
        if (dialog) {
            PressKeyIn(dialog, "Return");
            WaitUntil([&] { return nodes() > before; }, 3s);
        }
    }
    return nodes() == target;
}

// Ten second starts at once, all told "taken": each clip gets its own Save homepage dialog in turn.
// The program ends (SIGTERM, or SIGKILL: "taken" outlasts any end) while the eighth is open and two
// wait: the next start offers those three, in the order taken. All ten are saved, none twice.
class TenClipsTest : public ProgramTest, public ::testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(EndedBy, TenClipsTest, ::testing::Values(SIGTERM, SIGKILL));
TEST_P(TenClipsTest, TenClipsHandedOverAtOnceAreEachSavedAlsoAcrossAnEnd)
{
    program.WriteSmallCollection();
    for (int i = 0; i < 10; ++i)
        program.dir().write("clip" + std::to_string(i) + ".html", "<p>clip text " + std::to_string(i) + "</p>");
    pid_t pid = StartFirst();
    std::vector<pid_t> seconds;
    for (int i = 0; i < 10; ++i)
        seconds.push_back(program.Start({program.dir().dir() + "clip" + std::to_string(i) + ".html",
                                         "http://site/" + std::to_string(i), "Clip " + std::to_string(i)}));
    for (pid_t second : seconds)
        EXPECT_EQ(program.Wait(second, 20s), 0) << program.Stderr();
    ASSERT_TRUE(SaveDialogs(program, pid, 8))
        << program.dir().read("Collection/tvframe") << program.dir().read("stderr-1.txt");
    ASSERT_NE(WaitForMappedWindow(pid, 20s, "Save homepage"), 0u);
    Signal(pid, GetParam());
    EXPECT_EQ(program.Wait(pid, 10s), GetParam() == SIGKILL ? 128 + SIGKILL : 0);
    std::error_code ec;
    std::set<fs::path> kept;  // named in the order they were taken
    for (const auto& entry : fs::directory_iterator(program.dir().dir() + "Waiting clips", ec))
        kept.insert(entry.path());
    ASSERT_EQ(kept.size(), 3u);
    std::string waiting;  // their titles, as the tree is to show them
    for (const fs::path& file : kept) {
        const std::string clip = program.dir().read("Waiting clips/" + file.filename().string());
        const std::size_t title = clip.find("\r\n", clip.find("\r\n") + 2) + 2;
        waiting += "\t" + clip.substr(title, clip.find("\r\n", title) + 2 - title);
    }
    pid = StartFirst();
    ASSERT_TRUE(SaveDialogs(program, pid, 11)) << program.dir().read("Collection/tvframe");
    Signal(pid, SIGTERM);
    EXPECT_EQ(program.Wait(pid, 10s), 0);
    const std::string frame = program.dir().read("Collection/tvframe");
    EXPECT_TRUE(frame.ends_with(waiting)) << frame << "\n---\n" << waiting;
    for (int i = 0; i < 10; ++i) {
        const std::string title = "\tClip " + std::to_string(i) + "\r\n";
        EXPECT_NE(frame.find(title), std::string::npos) << frame;
        EXPECT_EQ(frame.find(title), frame.rfind(title)) << frame;
    }
    for (std::size_t line = 1; line <= 10; ++line)
        EXPECT_TRUE(WaitUntil([&] { return program.PageOfNode(line).find("clip text") != std::string::npos; }, 5s))
            << line;
}

// The tree save that follows a handed-over clip's new node fails (the disk gives EIO on the
// staged tree file) and its box waits; then SIGTERM. The exit ends at once, leaves no node
// naming an empty page, says nothing untrue, and the clip is offered again by the next start.
TEST_F(ProgramTest, AnExitDuringTheBoxOfAFailedClipSaveKeepsTheClipForTheNextStart)
{
    program.WriteSmallCollection();
    program.dir().write("clip.html", "<p>" + std::string(300 * 1024, 'c') + "</p>");
    const std::string failing = program.dir().dir() + "disk-fails";
    pid_t pid = StartFirst({"LD_PRELOAD=" QL_FAULTS_LIBRARY, "QL_FAULT_PATH=*/.tvframe.new*", "QL_FAULT_CALLS=write",
                            "QL_FAULT_ERRNO=EIO", "QL_FAULT_SWITCH=" + failing});
    pid_t second = program.Start({program.dir().dir() + "clip.html", "http://example.org/", "A clip"});
    EXPECT_EQ(program.Wait(second, 10s), 0) << program.Stderr();
    const Window dialog = WaitForMappedWindow(pid, 20s, "Save homepage");
    ASSERT_NE(dialog, 0u);
    program.dir().write("disk-fails", "");
    PressKeyIn(dialog, "Return");
    ASSERT_TRUE(WaitUntil([&] { return DialogShown(pid, "Quillory"); }, 20s)) << program.Stderr();
    const auto t0 = std::chrono::steady_clock::now();
    Signal(pid, SIGTERM);
    const int status = program.Wait(pid, 15s);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("exit by SIGTERM with the box of a failed clip save waiting: %.0f ms\n", ms);
    EXPECT_EQ(status, 0) << program.Stderr();
    EXPECT_LT(ms, 1000);
    const std::string err = program.dir().read("stderr-1.txt");
    EXPECT_EQ(err.find("collection folder  is"), std::string::npos) << err;
    EXPECT_NE(err.find("\"A clip\" waits for its Save homepage dialog at the next start"), std::string::npos) << err;
    for (std::size_t line = 0; !program.IdOfNode(line).empty(); ++line)
        EXPECT_NE(program.PageOfNode(line), "") << program.IdOfNode(line);

    fs::remove(failing);
    pid = StartFirst();
    ASSERT_TRUE(SaveDialogs(program, pid, 2)) << program.Stderr();
    EXPECT_TRUE(WaitUntil([&] { return program.PageOfNode(1).find(std::string(1000, 'c')) != std::string::npos; }, 5s))
        << program.dir().read("Collection/tvdata") << program.PageOfNode(1).substr(0, 200) << program.Stderr();
    Signal(pid, SIGTERM);
    EXPECT_EQ(program.Wait(pid, 10s), 0);
}

TEST_F(ProgramTest, SaveHomepageWithIncludeImagesKeepsThePicturesFromTheCacheAndMakesLinksAbsolute)
{
    program.WriteSmallCollection();
    program.dir().write("gleanhoard.ini", "[set]\r\nShowMainForm=0\r\nimagechecked=1\r\n");
    program.dir().write(
        "xdg-cache/chromium/Default/Cache/Cache_Data/0000000000000001_0",
        ChromiumEntry("1/0/_dk_http://site http://site http://site/dir/img/a.png", "the picture's bytes"));
    program.dir().write("xdg-cache/chromium/Default/Cache/Cache_Data/index-dir/the-real-index", "");
    program.dir().write("elsewhere/clip.html",
                        "<p>captured <img src=\"img/a.png\"> <a href=\"more.html\">more</a></p>");
    pid_t pid =
        StartFirst({"XDG_CACHE_HOME=" + program.dir().dir() + "xdg-cache", "HOME=" + program.dir().dir() + "home"});
    pid_t second = program.Start({program.dir().dir() + "elsewhere/clip.html", "http://site/dir/p.html", "Captured"});
    EXPECT_EQ(program.Wait(second, 10s), 0) << program.Stderr();
    Window dialog = WaitForMappedWindow(pid, 10s, "Save homepage");
    ASSERT_NE(dialog, 0u);
    PressKeyIn(dialog, "Return");
    auto newPage = [&] { return program.PageOfNode(1); };
    ASSERT_TRUE(WaitFor([&] { return newPage().find("!images\\") != std::string::npos; }, 15s)) << newPage();
    const std::string page = newPage();
    EXPECT_EQ(page.rfind("<!-- From: \"http://site/dir/p.html\" -->", 0), 0u) << page;
    EXPECT_EQ(page.find("<base "), std::string::npos) << page;
    EXPECT_NE(page.find("<img src=\"!images\\a1.png\">"), std::string::npos) << page;
    EXPECT_NE(page.find("href=\"http://site/dir/more.html\""), std::string::npos) << page;
    EXPECT_EQ(program.dir().read("Collection/!images/a1.png"), "the picture's bytes");
    const std::string id = program.IdOfNode(1);
    EXPECT_NE(program.dir().read("Collection/images.ini").find("[" + id + "]\r\na1.png=1"), std::string::npos)
        << program.dir().read("Collection/images.ini");
    Signal(pid, SIGTERM);
    EXPECT_EQ(program.Wait(pid, 10s), 0);
}

// Drags what the helper offers for `mode` over the picture of the zone of `pid` at (600, 300),
// then through `stops` of the tree panel it opens into, and drops at the last one.
void DragOntoZone(pid_t pid, const std::string& mode, const std::vector<std::pair<int, int>>& stops)
{
    Desktop desktop;
    ASSERT_NE(desktop.display(), nullptr);
    // The zone is placed once mapped: the window manager may show it elsewhere first.
    ::Window zone = 0;
    WaitFor(
        [&] {
            for (::Window w : desktop.WindowsOf(pid))
                if (const Box at = desktop.Where(w); at.x == 600 && at.y == 300)
                    zone = w;
            return zone != 0;
        },
        10s);
    auto zoneWidth = [&] { return desktop.Where(zone).width; };
    EXPECT_NE(zone, 0u);
    {
        DragSource source(QL_DRAG_SOURCE, mode, 40, 40, true);
        ASSERT_TRUE(WaitFor([&] { return source.Said("ready"); }, 5s, &source));
        int x = 100, y = 80;
        desktop.PointerTo(x, y);
        desktop.Button(true);
        EXPECT_TRUE(WaitFor(
            [&] {
                desktop.PointerTo(x += 4, y += 2);
                return source.Said("begin");
            },
            3s, &source));
        std::vector<std::pair<int, int>> path{{615, 315}, {616, 315}};
        path.insert(path.end(), stops.begin(), stops.end());
        path.push_back({stops.back().first + 1, stops.back().second});
        // Each place is left once the zone has answered it, so the drop lands where the zone
        // last looked. The first drag-over makes the editor (a web engine starts) and opens the
        // zone, whose tree is filled at the second; the panel is entered once the window has
        // grown (a drag source looks the pointer up in the window as it is).
        bool answered = true;
        for (auto at = path.begin(); answered && at != path.end(); ++at) {
            const std::size_t seen = source.lines.size();
            const std::string answer = "answered " + std::to_string(at->first) + " " + std::to_string(at->second);
            desktop.PointerTo(at->first, at->second);
            answered = WaitFor([&] { return source.SaidSince(seen, answer); }, 20s, &source) &&
                       (at - path.begin() != 1 || WaitFor([&] { return zoneWidth() > 100; }, 10s, &source));
            EXPECT_TRUE(answered) << "at " << at->first << ", " << at->second << ": "
                                  << ::testing::PrintToString(source.lines);
        }
        desktop.Button(false);  // also after a failure: the next test needs the button up
        EXPECT_TRUE(WaitFor([&] { return source.Said("end"); }, 5s, &source));
    }
}

// The zone at (600, 300): its " Save information" bar, and the first node of its tree.
const std::pair<int, int> kBar{700, 311};
const std::pair<int, int> kFirstNode{660, 333};

TEST_F(ProgramTest, ADropOnANodeMakesAChildPageWithItsPicturesAndOneOnTheBarAppends)
{
    program.WriteSmallCollection();
    program.dir().write("gleanhoard.ini", "[set]\r\nShowMainForm=0\r\nDragIncludeImage=1\r\n"
                                          "DragZoneTop=300\r\nDragZoneLeft=600\r\n");
    // The picture of the clip, in a browser's cache of the program's own user.
    program.dir().write("xdg-cache/chromium/Default/Cache/Cache_Data/0000000000000001_0",
                        ChromiumEntry("1/0/_dk_http://127.0.0.1 http://127.0.0.1 http://127.0.0.1:8799/img/a.png",
                                      "the picture's bytes"));
    program.dir().write("xdg-cache/chromium/Default/Cache/Cache_Data/index-dir/the-real-index", "");
    pid_t pid =
        StartFirst({"XDG_CACHE_HOME=" + program.dir().dir() + "xdg-cache", "HOME=" + program.dir().dir() + "home"});
    ASSERT_NO_FATAL_FAILURE(DragOntoZone(pid, "chromium-selection-picture", {{640, 320}, kFirstNode}));
    const std::string id = "Grüße aus dem Test";
    auto page = [&] { return program.dir().read("Collection/" + id + ".html"); };
    const std::string localised = "<img src=\"!images\\";
    ASSERT_TRUE(WaitFor([&] { return page().find(localised) != std::string::npos; }, 10s)) << page();
    const std::string text = page();
    EXPECT_EQ(text.rfind("<!-- From: \"http://127.0.0.1:8799\" -->\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("Grüße aus dem <b>Test</b>"), std::string::npos);
    const std::size_t name = text.find(localised) + localised.size();
    EXPECT_EQ(program.dir().read("Collection/!images/" + text.substr(name, text.find('"', name) - name)),
              "the picture's bytes");
    EXPECT_EQ(program.dir().read("Collection/tvframe"), "Notes\r\n\t" + id + "\r\n");

    // The new page is the open one: a drop on the bar goes into it and makes no node.
    ASSERT_NO_FATAL_FAILURE(DragOntoZone(pid, "chromium-selection", {{650, 311}, kBar}));
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string text = page();
            return text.find("Grüße aus dem <b>Test</b>") != text.rfind("Grüße aus dem <b>Test</b>");
        },
        10s))
        << page();
    EXPECT_EQ(program.dir().read("Collection/tvframe"), "Notes\r\n\t" + id + "\r\n");
    Signal(pid, SIGTERM);
    EXPECT_EQ(program.Wait(pid, 10s), 0);
}

TEST_F(ProgramTest, APageDroppedAndThenKilledIsCompleteOnDisk)
{
    program.WriteSmallCollection();
    pid_t pid = StartFirst();
    ASSERT_NO_FATAL_FAILURE(DragOntoZone(pid, "chromium-selection", {kFirstNode}));
    ASSERT_TRUE(WaitFor(
        [&] {
            return program.dir().read("Collection/tvdata").find("\r\n") !=
                   program.dir().read("Collection/tvdata").rfind("\r\n");
        },
        5s));
    Signal(pid, SIGKILL);
    EXPECT_EQ(program.Wait(pid, 10s), 128 + SIGKILL);
    // Both tree files name the same nodes, and every page they name is there and whole.
    const std::string frame = program.dir().read("Collection/tvframe"), data = program.dir().read("Collection/tvdata");
    EXPECT_EQ(std::count(frame.begin(), frame.end(), '\n'), 2);
    EXPECT_EQ(std::count(data.begin(), data.end(), '\n'), 2);
    const std::string id = data.substr(data.find("\r\n") + 2, data.size() - data.find("\r\n") - 4);
    const std::string page = program.dir().read("Collection/" + id + ".html");
    EXPECT_EQ(page.rfind("<!-- From: \"http://127.0.0.1:8799\" -->", 0), 0u) << page;
    EXPECT_NE(page.find("Grüße aus dem <b>Test</b>"), std::string::npos) << page;
    EXPECT_NE(page.find("</HTML>"), std::string::npos) << page;
}

}  // namespace
}  // namespace ql::test
