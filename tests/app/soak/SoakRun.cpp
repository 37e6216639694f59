// The soak's driver: the steps picked by the seed, the program's starts and exits, and the walk's
// end, where every dialog is answered and every clip a sender was told was taken must be saved.
#include "tests/app/soak/SoakRun.h"

#include "tests/app/soak/SoakBrowsers.h"
#include "tests/support/ScreenGrab.h"

#include <signal.h>

#include <cstdlib>
#include <thread>

namespace ql::test {

namespace {

using namespace std::chrono_literals;

// An exit by SIGTERM ends within this, whatever was open.
constexpr auto kExitBudget = 5s;

// The steps and their weights: hand-overs, answers and typing most, exits now and then.
constexpr StepKind kSteps[] = {
    {Step::HandOver, "hand-over", 14}, {Step::Capture, "capture", 8},  {Step::Burst, "burst", 5},
    {Step::Answer, "answer", 20},      {Step::Pause, "pause", 5},      {Step::Term, "term", 9},
    {Step::Kill, "kill", 5},           {Step::AddNode, "add-node", 5}, {Step::EmptyHomepage, "empty-homepage", 4},
    {Step::Rename, "rename", 4},       {Step::Delete, "delete", 4},    {Step::View, "view", 4},
    {Step::Type, "type", 10},          {Step::Select, "select", 5},    {Step::DiskFault, "disk", 4},
    {Step::BrowserDrag, "browser", 3},
};

// QUILLORY_SOAK_SKIP names step kinds to leave out ("burst,kill"), to look at the others alone.
bool Skipped(const StepKind& kind)
{
    const char* skip = std::getenv("QUILLORY_SOAK_SKIP");
    return skip && ("," + std::string(skip) + ",").find("," + std::string(kind.name) + ",") != std::string::npos;
}

const StepKind& Pick(std::mt19937& random, bool browsers)
{
    const auto weight = [&](const StepKind& kind) {
        return Skipped(kind) || (kind.step == Step::BrowserDrag && !browsers) ? 0 : kind.weight;
    };
    int total = 0;
    for (const StepKind& kind : kSteps)
        total += weight(kind);
    int at = std::uniform_int_distribution<int>(0, total - 1)(random);
    for (const StepKind& kind : kSteps) {
        if (at < weight(kind))
            return kind;
        at -= weight(kind);
    }
    return kSteps[0];
}

}  // namespace

SoakRun::SoakRun(unsigned seed, SoakBrowsers* browsers)
    : seed_(seed), random_(seed), browsers_(browsers), session_(Stamps(SessionFolder()))
{
    program_.WriteSmallCollection();
    // Drops make nodes of HTML text.
    program_.dir().write("gleanhoard.ini", "[set]\r\nShowMainForm=0\r\nimagechecked=0\r\nDragIncludeImage=0\r\n"
                                           "DragZoneTop=300\r\nDragZoneLeft=600\r\nDragUseHtml=1\r\n"
                                           "DragUseUnicode=1\r\nDragCreateNew=1\r\n");
    Start();
}

SoakRun::~SoakRun() = default;

bool SoakRun::Walk(int steps, SoakClock::time_point until)
{
    for (step_ = 1; step_ <= steps && SoakClock::now() < until; ++step_) {
        const StepKind& kind = Pick(random_, browsers_ && browsers_->Any());
        log_ << "  " << step_ << ": " << kind.name << '\n';
        ++kinds_[kind.name];
        AnswerStrayBoxes();
        if (failure_.empty())
            Do(kind.step);
        if (failure_.empty())
            CheckRunning();
        if (failure_.empty())
            Probe();
        if (failure_.empty())
            CheckKept();
        if (failure_.empty())
            DiskLater();
        if (!failure_.empty())
            break;
    }
    if (failure_.empty()) {
        log_ << "  then: the disk mended, every dialog answered, SIGTERM\n";
        Drain();
    } else  // what the screen showed when it broke
        SaveArtifact(GrabScreen(wxRect(0, 0, DisplayWidth(Display(), 0), DisplayHeight(Display(), 0))),
                     "soak-failure-" + std::to_string(seed_) + ".png");
    return failure_.empty();
}

std::string SoakRun::Kinds() const
{
    std::string kinds;
    for (const auto& [name, count] : kinds_)
        kinds += (kinds.empty() ? "" : ", ") + std::to_string(count) + " " + name;
    return kinds;
}

std::string SoakRun::Failure() const
{
    return "seed " + std::to_string(seed_) + ", step " + std::to_string(step_) + ": " + failure_ + "\nsteps:\n" +
           log_.str() + "the program's log:\n" + ProgramLog() + "replay: make soak SEED=" + std::to_string(seed_);
}

void SoakRun::Fail(const std::string& why)
{
    if (failure_.empty())
        failure_ = why;
}

void SoakRun::Start()
{
    pid_ = program_.Start({}, FaultEnvironment());
    programRun_ = program_.Runs();
    if (pid_ <= 0 || !WaitForMappedWindow(pid_, 20s) || !program_.WaitListening(10s))
        Fail("the program did not start");
    desk_.Attach(pid_);
    row_ = view_ = -1;
}

void SoakRun::Do(Step step)
{
    switch (step) {
    case Step::HandOver:
        return HandOver(1);
    case Step::Capture:
        return Capture();
    case Step::Burst:
        return HandOver(std::uniform_int_distribution<int>(2, 10)(random_));
    case Step::Answer:
        return Answer();
    case Step::Pause:
        return std::this_thread::sleep_for(50ms);
    case Step::Term:
        return End(SIGTERM);
    case Step::Kill:
        return End(SIGKILL);
    case Step::AddNode:
        return AddNode(false);
    case Step::EmptyHomepage:
        return AddNode(true);
    case Step::Rename:
        return Rename();
    case Step::Delete:
        return Delete();
    case Step::View:
        return View();
    case Step::Type:
        return Type();
    case Step::Select:
        Select();
        return;
    case Step::DiskFault:
        return DiskFault();
    case Step::BrowserDrag:
        return BrowserDrag();
    }
}

void SoakRun::End(int signal, bool restart)
{
    Signal(pid_, signal);
    // A little longer than the budget, for the program's own deadline to say it was missed.
    const int status = program_.Wait(pid_, kExitBudget + 2s);
    if (signal == SIGTERM && status != 0)
        Fail("SIGTERM ended the program with status " + std::to_string(status) + " (-1: still running); its log:\n" +
             ProgramLog());
    pid_ = 0;
    CheckTreePair();
    NoteStoredClips();
    if (signal == SIGKILL) {
        // A kill may take what was typed; what was saved must stay, and a clip told "taken"
        // is offered again by the next start.
        typed_.clear();
    } else {
        CheckTyped("the exit");
    }
    if (restart)
        Start();
}

void SoakRun::Drain()
{
    DiskMend();
    for (int rounds = 0; rounds < 40 && failure_.empty(); ++rounds) {
        // A box of a save that failed before the mend may stand in front of a dialog.
        AnswerStrayBoxes();
        if (!WaitUntil([&] { return desk_.Box() || FindMappedWindow(Display(), pid_, "Save homepage"); }, 1500ms))
            break;
        if (!desk_.Box())
            Answer();
    }
    End(SIGTERM, false);
    for (const std::string& marker : taken_)
        if (!stored_.count(marker))
            Fail("clip " + marker + " was answered \"taken\" but is not in the collection");
    CheckKept();
    CheckNothingWrittenOutside();
}

::Display* SoakRun::Display()
{
    if (!display_)
        display_.reset(XOpenDisplay(nullptr));
    return display_.get();
}

}  // namespace ql::test
