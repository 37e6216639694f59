// A soak of the real program: seeded, reproducible sequences of what a user and the desktop do to
// it (clips handed over one at a time and in bursts, Save homepage answered or left open, SIGTERM
// and SIGKILL at any step, restarts), with the invariants checked after every step. The suite
// runs the seeds of tests/app/soak/seeds; `make soak SEED=n MINUTES=m` runs one seed for longer
// and names the seed and step of a failure so that it can be replayed.
#include "app/collection/PageId.h"
#include "platform/core/SafeFile.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Last: the X11 headers' macros clash with names in other headers.
#include "tests/support/ProgramWindows.h"

namespace ql::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The longest a second start may wait for the running program's answer: the answer comes from
// its event loop, so a longer wait means the loop stood still.
constexpr auto kHandOverBudget = 2s;
// An exit by SIGTERM ends within this, whatever was open.
constexpr auto kExitBudget = 5s;

enum class Step { HandOver, Burst, Answer, Pause, Term, Kill };

const char* NameOf(Step step)
{
    switch (step) {
    case Step::HandOver:
        return "hand-over";
    case Step::Burst:
        return "burst of hand-overs";
    case Step::Answer:
        return "answer Save homepage";
    case Step::Pause:
        return "leave the dialogs open";
    case Step::Term:
        return "SIGTERM and restart";
    case Step::Kill:
        return "SIGKILL and restart";
    }
    return "?";
}

// The steps' weights: hand-overs and answers most, exits now and then.
Step Pick(std::mt19937& random)
{
    static const std::pair<Step, int> weights[] = {{Step::HandOver, 30}, {Step::Burst, 8}, {Step::Answer, 30},
                                                   {Step::Pause, 10},    {Step::Term, 14}, {Step::Kill, 8}};
    int total = 0;
    for (const auto& w : weights)
        total += w.second;
    int at = std::uniform_int_distribution<int>(0, total - 1)(random);
    for (const auto& w : weights) {
        if (at < w.second)
            return w.first;
        at -= w.second;
    }
    return Step::Pause;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

class SoakRun {
public:
    explicit SoakRun(unsigned seed) : seed_(seed), random_(seed)
    {
        program_.WriteSmallCollection();
        Start();
    }

    // Runs steps until `steps` are done or `until` has come; false (with the reason in Failure())
    // once an invariant breaks.
    bool Walk(int steps, Clock::time_point until)
    {
        for (step_ = 1; step_ <= steps && Clock::now() < until && failure_.empty(); ++step_) {
            const Step step = Pick(random_);
            log_ << "  " << step_ << ": " << NameOf(step) << '\n';
            Do(step);
            if (failure_.empty())
                CheckRunning();
        }
        if (failure_.empty())
            Drain();
        return failure_.empty();
    }

    std::string Failure() const
    {
        return "seed " + std::to_string(seed_) + ", step " + std::to_string(step_) + ": " + failure_ + "\nsteps:\n" +
               log_.str() + "replay: make soak SEED=" + std::to_string(seed_);
    }
    int Steps() const { return step_ - 1; }

private:
    void Fail(const std::string& why)
    {
        if (failure_.empty())
            failure_ = why;
    }

    void Start()
    {
        pid_ = program_.Start({});
        if (pid_ <= 0 || !WaitForMappedWindow(pid_, 20s) || !program_.WaitListening(10s))
            Fail("the program did not start: " + program_.Stderr());
    }

    void Do(Step step)
    {
        switch (step) {
        case Step::HandOver:
            HandOver(1);
            break;
        case Step::Burst:
            HandOver(std::uniform_int_distribution<int>(2, 10)(random_));
            break;
        case Step::Answer:
            Answer();
            break;
        case Step::Pause:
            std::this_thread::sleep_for(50ms);
            break;
        case Step::Term:
            End(SIGTERM);
            break;
        case Step::Kill:
            End(SIGKILL);
            break;
        }
    }

    // `count` second starts at once, each with a clip of its own. A start that ends with 0 was
    // told "taken": its clip must reach the collection, now or after a restart.
    void HandOver(int count)
    {
        std::vector<std::pair<pid_t, std::string>> senders;
        const auto t0 = Clock::now();
        for (int i = 0; i < count; ++i) {
            const std::string marker = "soak" + std::to_string(seed_) + "x" + std::to_string(++clips_);
            const std::string file = program_.dir().dir() + marker + ".html";
            std::ofstream(file, std::ios::binary) << "<p>" << marker << " text</p>";
            senders.emplace_back(program_.Start({file, "http://example.org/" + marker, "Clip " + marker}), marker);
        }
        for (const auto& [pid, marker] : senders) {
            const int status = program_.Wait(pid, 15s);
            if (status == 0)
                taken_.insert(marker);
            else if (status < 0)
                Fail("a second start got no answer in 15 s");
        }
        // Each sender starts a process of its own; the answer itself must come within the budget.
        const auto took = Clock::now() - t0;
        if (count == 1 && took > kHandOverBudget + 1s)  // the second start's own start-up included
            Fail("a hand-over took " + std::to_string(took / 1ms) + " ms");
    }

    // Confirms the first Save homepage dialog shown with Return and waits for it to go; the clips
    // now in the collection's pages are kept for good.
    void Answer()
    {
        const Window dialog = FindMappedWindow(Display(), pid_, "Save homepage");
        if (!dialog)
            return;
        PressKeyIn(dialog, "Return");
        if (!WaitUntil([&] { return FindMappedWindow(Display(), pid_, "Save homepage") != dialog; }, 5s))
            Fail("the Save homepage dialog did not close on Return");
        NoteStoredClips();
    }

    void End(int signal, bool restart = true)
    {
        Signal(pid_, signal);
        const int status = program_.Wait(pid_, signal == SIGTERM ? kExitBudget : 5s);
        if (signal == SIGTERM && status != 0)
            Fail("SIGTERM ended the program with status " + std::to_string(status) + ": " + program_.Stderr());
        pid_ = 0;
        CheckTreePair();
        NoteStoredClips();
        if (signal == SIGKILL) {
            // A kill may take what waited for an answer; what a dialog confirmed must stay.
            taken_ = stored_;
        }
        if (restart)
            Start();
    }

    // Answers every dialog the program shows (also after a restart), then every clip a sender was
    // told "taken" must be in the collection.
    void Drain()
    {
        for (int rounds = 0; rounds < 40 && failure_.empty(); ++rounds) {
            if (!WaitUntil([&] { return FindMappedWindow(Display(), pid_, "Save homepage") != 0; }, 1500ms))
                break;
            Answer();
        }
        End(SIGTERM, false);
        for (const std::string& marker : taken_)
            if (!stored_.count(marker))
                Fail("clip " + marker + " was answered \"taken\" but is not in the collection");
        for (const std::string& marker : stored_)
            if (!PagesText().count(marker))
                Fail("clip " + marker + " was stored, then lost");
    }

    void CheckRunning()
    {
        int status = 0;
        if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            Fail("the program ended by itself (status " + std::to_string(status) + ")");
            pid_ = 0;
        }
    }

    // Read while the program is not running: one id per node, and a page for every id.
    void CheckTreePair()
    {
        const std::string dir = program_.dir().dir() + "Collection/";
        const auto frame = Lines(ReadFileBytes(dir + "tvframe").value_or(""));
        const auto ids = Lines(ReadFileBytes(dir + "tvdata").value_or(""));
        if (frame.size() != ids.size())
            Fail("tvframe has " + std::to_string(frame.size()) + " nodes, tvdata " + std::to_string(ids.size()) +
                 " ids");
        for (const std::string& id : ids) {
            std::error_code ec;
            if (!fs::is_regular_file(PageFileName(dir, id), ec))
                Fail("the tree names page " + id + ", which is not there");
        }
    }

    // The markers of the clips in the collection's pages.
    std::set<std::string> PagesText() const
    {
        std::set<std::string> found;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(program_.dir().path() / "Collection", ec)) {
            if (entry.path().extension() != ".html")
                continue;
            const std::string text = ReadFileBytes(entry.path().string()).value_or("");
            for (std::size_t at = text.find("soak"); at != std::string::npos; at = text.find("soak", at + 1)) {
                std::size_t end = at + 4;
                while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end]))))
                    ++end;
                found.insert(text.substr(at, end - at));
            }
        }
        return found;
    }

    void NoteStoredClips()
    {
        for (const std::string& marker : PagesText())
            stored_.insert(marker);
    }

    ::Display* Display()
    {
        if (!display_)
            display_.reset(XOpenDisplay(nullptr));
        return display_.get();
    }

    struct CloseDisplay {
        void operator()(::Display* d) const { XCloseDisplay(d); }
    };

    unsigned seed_;
    std::mt19937 random_;
    ProgramFolder program_;
    std::unique_ptr<::Display, CloseDisplay> display_;
    pid_t pid_ = 0;
    int step_ = 0;
    int clips_ = 0;
    std::set<std::string> taken_, stored_;
    std::ostringstream log_;
    std::string failure_;
};

// One seed a line, "seed steps"; '#' starts a comment.
std::vector<std::pair<unsigned, int>> FixedSeeds()
{
    std::vector<std::pair<unsigned, int>> seeds;
    std::ifstream in(QUILLORY_SOAK_SEEDS);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line.substr(0, line.find('#')));
        unsigned seed = 0;
        int steps = 0;
        if (fields >> seed >> steps)
            seeds.emplace_back(seed, steps);
    }
    return seeds;
}

TEST(Soak, SeededSequencesKeepEveryClipTheSendersWereToldWasTaken)
{
    ASSERT_TRUE(WindowManagerRunning()) << "the soak runs under a window manager";
    const char* seed = std::getenv("QUILLORY_SOAK_SEED");
    const char* minutes = std::getenv("QUILLORY_SOAK_MINUTES");
    if (seed && *seed) {
        const auto until = Clock::now() + std::chrono::minutes(minutes && *minutes ? std::atoi(minutes) : 5);
        SoakRun run(static_cast<unsigned>(std::strtoul(seed, nullptr, 10)));
        EXPECT_TRUE(run.Walk(1 << 30, until)) << run.Failure();
        std::printf("soak: seed %s, %d steps\n", seed, run.Steps());
        return;
    }
    const auto seeds = FixedSeeds();
    ASSERT_FALSE(seeds.empty()) << "no seeds in " << QUILLORY_SOAK_SEEDS;
    int steps = 0;
    for (const auto& [s, count] : seeds) {
        SoakRun run(s);
        EXPECT_TRUE(run.Walk(count, Clock::now() + 60s)) << run.Failure();
        steps += run.Steps();
    }
    std::printf("soak: %zu seeds, %d steps\n", seeds.size(), steps);
}

}  // namespace
}  // namespace ql::test
