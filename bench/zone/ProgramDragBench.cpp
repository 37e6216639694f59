// The drop zone as the user meets it, in the program itself (run under Xvfb with a window
// manager): the program is started on a collection of 1,000 and of 100,000 nodes written by
// the collection's own code, and a real X11 drag (the drag helper of the drop tests, moved
// with the XTest pointer) goes onto its zone. Timed from outside:
//  - a drag: the pointer entering the zone -> the zone's window grown to its tree panel and
//    the panel's tree drawn on the screen (white rows with text), for the first drag of a run,
//    a later one and the first one after a drop;
//  - the drop: the button released -> the new page written and the tree pair committed (the
//    pair's commit marker removed after both files were renamed into place).
// Each figure is given as min / median / max over the runs, with its ratio of 100,000 to 1,000
// nodes. Each drag begins once the program is idle, as at a user's pace. A smoke run starts the
// program once, at 1,000 nodes.
#include "app/collection/CollectionTree.h"
#include "app/collection/PageId.h"
#include "app/collection/TreeFiles.h"
#include "bench/support/BenchRuns.h"
#include "bench/support/BigTree.h"
#include "platform/core/SafeFile.h"
#include "tests/support/DragSourceProcess.h"
#include "tests/support/ProgramFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

// Last: the X11 headers' macros clash with names in other headers.
#include "tests/support/DesktopWindows.h"
#include "tests/support/ProgramWindows.h"

namespace {

using namespace ql;
using namespace ql::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Where the zone is put, and the places the drags go through: the zone's picture, the first
// row of its tree panel, and a place outside it.
constexpr int kZoneX = 600, kZoneY = 300;
constexpr std::pair<int, int> kInZone{615, 315};
constexpr std::pair<int, int> kFirstRow{660, 333};
constexpr std::pair<int, int> kOutside{100, 80};
// The top of the tree panel's rows, on the screen: drawn once a third of it is white (one row
// may be highlighted) and some of it is text. What lies below the closed zone is no such thing.
constexpr int kRowsLeft = kZoneX + 20, kRowsTop = kZoneY + 26, kRowsWidth = 150, kRowsHeight = 40;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Waits for `done`, reading the drag helper's output meanwhile.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout, DragSource* source = nullptr)
{
    const auto end = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > end)
            return false;
        if (source) {
            pollfd p{source->Fd(), POLLIN, 0};
            poll(&p, 1, 1);
            source->Read();
        } else {
            poll(nullptr, 0, 1);
        }
    }
    return true;
}

// The program's CPU time so far (user and system), in clock ticks.
long CpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

// Waits until the program has used no CPU for half a second.
bool WaitIdle(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto end = Clock::now() + timeout;
    long last = CpuTicks(pid);
    auto since = Clock::now();
    while (Clock::now() < end) {
        poll(nullptr, 0, 50);
        const long now = CpuTicks(pid);
        if (now != last) {
            last = now;
            since = Clock::now();
        } else if (Clock::now() - since >= 500ms) {
            return true;
        }
    }
    return false;
}

// The collection folder's changes that make a drop durable: a page file put into place, and the
// tree pair's commit marker removed once both tree files were renamed into place.
class DropWatch {
public:
    explicit DropWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE) < 0)
            throw std::runtime_error("the collection folder cannot be watched");
    }
    ~DropWatch() { ::close(fd_); }
    DropWatch(const DropWatch&) = delete;
    DropWatch& operator=(const DropWatch&) = delete;

    void Read()
    {
        alignas(inotify_event) char buf[8192];
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) {
            for (char* at = buf; at < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(at);
                const std::string name = e->len ? e->name : "";
                if ((e->mask & (IN_MOVED_TO | IN_CLOSE_WRITE)) && name.size() > 5 &&
                    name.compare(name.size() - 5, 5, ".html") == 0)
                    pageAt = Clock::now();
                if ((e->mask & IN_DELETE) && name == ".tvframe.commit")
                    pairAt = Clock::now();
                at += sizeof(inotify_event) + e->len;
            }
        }
    }
    bool Durable() const { return pageAt && pairAt; }
    Clock::time_point DurableAt() const { return std::max(*pageAt, *pairAt); }

    std::optional<Clock::time_point> pageAt, pairAt;

private:
    int fd_;
};

// One start of the program on a collection of `nodes` nodes, and its drags.
class ProgramRun {
public:
    explicit ProgramRun(int nodes)
    {
        WriteCollection(nodes);
        pid_ = program_.Start({});
        if (pid_ <= 0 || !WaitForMappedWindow(pid_, 30s) || !program_.WaitListening(30s))
            throw std::runtime_error("the program did not start: " + program_.Stderr());
        if (!WaitFor(
                [&] {
                    for (::Window w : desktop_.WindowsOf(pid_))
                        if (const Box at = desktop_.Where(w); at.x == kZoneX && at.y == kZoneY)
                            zone_ = w;
                    return zone_ != 0;
                },
                20s))
            throw std::runtime_error("the zone was not put at its place");
    }
    ~ProgramRun()
    {
        Signal(pid_, SIGTERM);
        program_.Wait(pid_, 20s);
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // A drag onto the zone, left again without a drop: the milliseconds from the pointer
    // entering the zone to its tree panel drawn.
    double DragWithoutDrop()
    {
        DragSource source(QL_DRAG_SOURCE, "chromium-selection", 40, 40, true);
        BeginDrag(source);
        const double ms = EnterZone(source);
        Step(source, kOutside, false);
        Expect(WaitFor([&] { return ZoneWidth() < 100; }, 10s, &source), "the zone did not close after the leave");
        EndDrag(source);
        return ms;
    }

    // A drag onto the zone's first row and a drop there: the milliseconds from the button's
    // release to the page and the tree pair on disk.
    double DragAndDrop()
    {
        DropWatch watch(program_.dir().dir() + "Collection");
        DragSource source(QL_DRAG_SOURCE, "chromium-selection", 40, 40, true);
        BeginDrag(source);
        EnterZone(source);
        Step(source, kFirstRow, true);
        Step(source, {kFirstRow.first + 1, kFirstRow.second}, true);
        watch.Read();
        watch.pageAt.reset();
        watch.pairAt.reset();
        const auto t0 = Clock::now();
        desktop_.Button(false);
        Expect(WaitFor(
                   [&] {
                       watch.Read();
                       return watch.Durable();
                   },
                   30s, &source),
               "the drop was not written");
        const double ms = Ms(t0, watch.DurableAt());
        Expect(WaitFor([&] { return source.Said("end"); }, 5s, &source), "the drag did not end");
        return ms;
    }

private:
    void WriteCollection(int nodes)
    {
        program_.WriteSmallCollection();  // the settings: the zone at its place, no editor at start
        CollectionTree tree;
        bench::BuildBigTree(tree, nodes);
        tree.SetLoaded(true);
        const std::string collection = program_.dir().dir() + "Collection/";
        std::string error;
        if (SaveTreeFiles(collection, tree, DefaultRandomSource(), &error) != TreeSave::Saved ||
            !WriteFileAtomic(PageFileName(collection, tree.NodeAt(0)->PageId()), "<html><body>topic</body></html>\r\n"))
            throw std::runtime_error("the collection could not be written: " + error);
    }

    static void Expect(bool ok, const std::string& what)
    {
        if (!ok)
            throw std::runtime_error(what);
    }

    int ZoneWidth() const { return desktop_.Where(zone_).width; }

    // The tree panel's first rows as the screen shows them: white in good part, with some text.
    bool RowsDrawn() const
    {
        XImage* image = XGetImage(desktop_.display(), desktop_.Root(), kRowsLeft, kRowsTop, kRowsWidth, kRowsHeight,
                                  AllPlanes, ZPixmap);
        if (!image)
            return false;
        int white = 0, dark = 0;
        for (int y = 0; y < kRowsHeight; ++y)
            for (int x = 0; x < kRowsWidth; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                const int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
                white += sum > 3 * 235;
                dark += sum < 3 * 100;
            }
        XDestroyImage(image);
        return white > kRowsWidth * kRowsHeight / 3 && dark > 10;
    }

    // The helper's drag begun, the pointer outside the zone.
    void BeginDrag(DragSource& source)
    {
        // A user's drag comes once the program has done what its start or the last drop began.
        Expect(WaitIdle(pid_, 60s), "the program did not settle");
        Expect(WaitFor([&] { return source.Said("ready"); }, 10s, &source), "the drag helper did not start");
        int x = kOutside.first, y = kOutside.second;
        desktop_.PointerTo(x, y);
        desktop_.Button(true);
        Expect(WaitFor(
                   [&] {
                       desktop_.PointerTo(x += 4, y += 2);
                       return source.Said("begin");
                   },
                   5s, &source),
               "the drag did not begin");
    }

    // Moves the pointer to `at` and waits for the zone's answer there.
    void Step(DragSource& source, std::pair<int, int> at, bool answered)
    {
        const std::size_t seen = source.lines.size();
        desktop_.PointerTo(at.first, at.second);
        const std::string answer = "answered " + std::to_string(at.first) + " " + std::to_string(at.second);
        Expect(!answered || WaitFor([&] { return source.SaidSince(seen, answer); }, 30s, &source),
               "no answer at " + answer);
    }

    double EnterZone(DragSource& source)
    {
        const auto t0 = Clock::now();
        desktop_.PointerTo(kInZone.first, kInZone.second);
        Expect(WaitFor([&] { return ZoneWidth() > 100 && RowsDrawn(); }, 30s, &source),
               "the zone did not open on its tree");
        const double ms = Ms(t0, Clock::now());
        // The drag source looks the pointer up in the window as it is now.
        Step(source, {kInZone.first + 1, kInZone.second}, true);
        return ms;
    }

    void EndDrag(DragSource& source)
    {
        desktop_.Button(false);
        Expect(WaitFor([&] { return source.Said("end"); }, 5s, &source), "the drag did not end");
    }

    ProgramFolder program_;
    Desktop desktop_;
    pid_t pid_ = -1;
    ::Window zone_ = 0;
};

struct Figures {
    std::map<std::string, std::vector<double>> ms;  // by measure
};

const char* const kMeasures[] = {"first drag of a run", "later drag", "first drag after a drop", "drop to durable"};

void Measure(int nodes, int runs, Figures& figures)
{
    for (int run = 0; run < runs; ++run) {
        ProgramRun program(nodes);
        figures.ms[kMeasures[0]].push_back(program.DragWithoutDrop());
        figures.ms[kMeasures[1]].push_back(program.DragWithoutDrop());
        figures.ms[kMeasures[3]].push_back(program.DragAndDrop());
        figures.ms[kMeasures[2]].push_back(program.DragWithoutDrop());
    }
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Print(const std::map<int, Figures>& bySize)
{
    std::printf("\n%-28s %8s %10s %10s %10s  (ms, wall clock, %s)\n", "measure", "nodes", "min", "median", "max",
                "the program under the X server");
    for (const char* measure : kMeasures)
        for (const auto& [nodes, figures] : bySize) {
            const std::vector<double>& v = figures.ms.at(measure);
            std::printf("%-28s %8d %10.1f %10.1f %10.1f\n", measure, nodes, *std::min_element(v.begin(), v.end()),
                        Median(v), *std::max_element(v.begin(), v.end()));
        }
    if (bySize.size() == 2) {
        const Figures& small = bySize.begin()->second;
        const Figures& big = bySize.rbegin()->second;
        for (const char* measure : kMeasures)
            std::printf("ratio %s %d / %d nodes = %.2f\n", measure, bySize.rbegin()->first, bySize.begin()->first,
                        Median(big.ms.at(measure)) / Median(small.ms.at(measure)));
    }
    double load[3] = {};
    if (getloadavg(load, 3) == 3)
        std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    std::fflush(stdout);
}

}  // namespace

int main()
{
    // The program is the one built beside this benchmark.
    setenv("QUILLORY_TEST_BUILD", QL_BUILD_DIR, 0);
    if (!ql::test::WindowManagerRunning()) {
        std::fprintf(stderr, "ERROR OCCURRED: the program's drags are measured under a window manager\n");
        return 1;
    }
    std::map<int, Figures> bySize;
    try {
        const bool smoke = ql::bench::SmokeRun();
        const int runs = ql::bench::Runs(5);
        for (int nodes : smoke ? std::vector<int>{1000} : std::vector<int>{1000, 100000})
            Measure(nodes, runs, bySize[nodes]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ERROR OCCURRED: %s\n", e.what());
        return 1;
    }
    Print(bySize);
    return 0;
}
