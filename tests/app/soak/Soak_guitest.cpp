// A soak of the real program: seeded, reproducible sequences of what a user and the desktop do to
// it (clips handed over one at a time and in bursts, Save homepage answered or left open, SIGTERM
// and SIGKILL at any step, restarts), with the invariants checked after every step. The suite
// runs the seeds of tests/app/soak/seeds; `make soak SEED=n MINUTES=m` runs one seed for longer
// and names the seed and step of a failure so that it can be replayed.
#include "app/collection/PageId.h"
#include "app/handover/HandOver.h"
#include "platform/core/CopyDataTransport.h"
#include "platform/core/SafeFile.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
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
#include "tests/app/soak/SoakDesk.h"

namespace ql::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The longest a hand-over may wait for the running program's answer: the answer comes from its
// event loop, so a longer wait means the loop stood still.
constexpr auto kAnswerBudget = 1s;
// An exit by SIGTERM ends within this, whatever was open.
constexpr auto kExitBudget = 5s;

enum class Step {
    HandOver,
    Capture,
    Burst,
    Answer,
    Pause,
    Term,
    Kill,  // the clips' road and the exits
    AddNode,
    EmptyHomepage,
    Rename,
    Delete,
    View,
    Type,
    Select  // the editor's, through its window
};

struct StepKind {
    Step step;
    const char* name;
    int weight;
};
// The steps and their weights: hand-overs, answers and typing most, exits now and then.
constexpr StepKind kSteps[] = {
    {Step::HandOver, "hand-over", 14}, {Step::Capture, "capture", 8},  {Step::Burst, "burst", 5},
    {Step::Answer, "answer", 20},      {Step::Pause, "pause", 5},      {Step::Term, "term", 9},
    {Step::Kill, "kill", 5},           {Step::AddNode, "add-node", 5}, {Step::EmptyHomepage, "empty-homepage", 4},
    {Step::Rename, "rename", 4},       {Step::Delete, "delete", 4},    {Step::View, "view", 4},
    {Step::Type, "type", 10},          {Step::Select, "select", 5},
};

// QUILLORY_SOAK_SKIP names step kinds to leave out ("burst,kill"), to look at the others alone.
bool Skipped(const StepKind& kind)
{
    const char* skip = std::getenv("QUILLORY_SOAK_SKIP");
    return skip && ("," + std::string(skip) + ",").find("," + std::string(kind.name) + ",") != std::string::npos;
}

const StepKind& Pick(std::mt19937& random)
{
    int total = 0;
    for (const StepKind& kind : kSteps)
        total += Skipped(kind) ? 0 : kind.weight;
    int at = std::uniform_int_distribution<int>(0, total - 1)(random);
    for (const StepKind& kind : kSteps) {
        if (Skipped(kind))
            continue;
        if (at < kind.weight)
            return kind;
        at -= kind.weight;
    }
    return kSteps[0];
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

// The files and folders below `root` (links not followed) with their size and time of last change.
using FileStamps = std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>>;
FileStamps Stamps(const fs::path& root)
{
    FileStamps stamps;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // The data and cache folders hold the program's own (its web views' data, named after
        // it), and the cache the compiled shaders of the graphics library the views draw with, as
        // for every program: none of it is a user's data.
        const fs::path name = it->path().filename(), parent = it->path().parent_path().filename();
        if ((name == "quillory" && (parent == "data" || parent == "cache")) ||
            (name == "mesa_shader_cache" && parent == "cache")) {
            it.disable_recursion_pending();
            continue;
        }
        // A folder's time changes with what was made in it and removed again: only files' count.
        std::error_code e;
        const bool file = !it->is_directory(e);
        stamps[it->path().string()] = {file ? it->file_size(e) : 0,
                                       file ? it->last_write_time(e) : fs::file_time_type{}};
    }
    return stamps;
}

class SoakRun {
public:
    explicit SoakRun(unsigned seed) : seed_(seed), random_(seed), session_(Stamps(SessionFolder()))
    {
        program_.WriteSmallCollection();
        Start();
    }

    // Runs steps until `steps` are done or `until` has come; false (with the reason in Failure())
    // once an invariant breaks.
    bool Walk(int steps, Clock::time_point until)
    {
        for (step_ = 1; step_ <= steps && Clock::now() < until; ++step_) {
            const StepKind& kind = Pick(random_);
            log_ << "  " << step_ << ": " << kind.name << '\n';
            Do(kind.step);
            if (failure_.empty())
                CheckRunning();
            if (failure_.empty())
                Probe();
            if (failure_.empty())
                CheckKept();
            if (!failure_.empty())
                break;
        }
        if (failure_.empty()) {
            log_ << "  then: every dialog answered, SIGTERM\n";
            Drain();
        } else  // what the screen showed when it broke
            SaveArtifact(GrabScreen(wxRect(0, 0, DisplayWidth(Display(), 0), DisplayHeight(Display(), 0))),
                         "soak-failure.png");
        return failure_.empty();
    }

    std::string Failure() const
    {
        return "seed " + std::to_string(seed_) + ", step " + std::to_string(step_) + ": " + failure_ + "\nsteps:\n" +
               log_.str() + "replay: make soak SEED=" + std::to_string(seed_);
    }
    int Steps() const { return failure_.empty() ? step_ - 1 : step_; }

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
        desk_.Attach(pid_);
        row_ = view_ = -1;
    }

    void Do(Step step)
    {
        switch (step) {
        case Step::HandOver:
            HandOver(1);
            break;
        case Step::Capture:
            Capture();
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
        case Step::AddNode:
            AddNode(false);
            break;
        case Step::EmptyHomepage:
            AddNode(true);
            break;
        case Step::Rename:
            Rename();
            break;
        case Step::Delete:
            Delete();
            break;
        case Step::View:
            View();
            break;
        case Step::Type:
            Type();
            break;
        case Step::Select:
            Select();
            break;
        }
    }

    // A clip file of its own for each hand-over, and the arguments naming it; its marker is what
    // the collection must show.
    std::pair<std::string, std::vector<std::string>> NewClip()
    {
        const std::string marker = "soak" + std::to_string(seed_) + "x" + std::to_string(++clips_);
        const std::string file = program_.dir().dir() + marker + ".html";
        std::ofstream(file, std::ios::binary) << "<p>" << marker << " text</p>";
        return {marker, {file, "http://example.org/" + marker, "Clip " + marker}};
    }

    // `count` second starts at once, each with a clip of its own. A start that ends with 0 was
    // told "taken": its clip must reach the collection, now or after a restart. Their time is
    // mostly their own start-up: the answer's is measured by Capture and Probe.
    void HandOver(int count)
    {
        std::vector<std::pair<pid_t, std::string>> senders;
        for (int i = 0; i < count; ++i) {
            const auto [marker, args] = NewClip();
            senders.emplace_back(program_.Start(args), marker);
        }
        for (const auto& [pid, marker] : senders) {
            const int status = program_.Wait(pid, 15s);
            if (status == 0)
                taken_.insert(marker);
            else if (status < 0)
                Fail("a second start got no answer in 15 s");
        }
    }

    // Sends `text` as the capture extension does and gives the reply, or fails when the answer
    // takes longer than the budget.
    std::int64_t Send(const std::string& text)
    {
        std::int64_t reply = -1;
        const auto t0 = Clock::now();
        const CopyDataResult result = SendCopyDataMessage(kZoneWindowClass, CopyDataMessage::FromText(text, 0, 0),
                                                          &reply, 5000);
        const auto took = Clock::now() - t0;
        if (result != CopyDataResult::Delivered)
            Fail("a hand-over was not delivered");
        else if (took > kAnswerBudget)
            Fail("a hand-over's answer took " + std::to_string(took / 1ms) + " ms");
        return result == CopyDataResult::Delivered ? reply : -1;
    }

    void Capture()
    {
        const auto [marker, args] = NewClip();
        if (Send(HandOverText(args)) == static_cast<std::int64_t>(HandOverReply::Taken))
            taken_.insert(marker);
    }

    // After every step: a hand-over naming no file is refused by the event loop, within the budget.
    void Probe()
    {
        if (pid_ > 0 &&
            Send(program_.dir().dir() + "no-such-clip.html") != static_cast<std::int64_t>(HandOverReply::NoClipFile))
            Fail("a hand-over of a missing file was not refused");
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
            // A kill may take what was typed; what was saved must stay, and a clip told "taken"
            // is offered again by the next start.
            typed_.clear();
        } else {
            CheckTyped("the exit");
        }
        if (restart)
            Start();
    }

    // The editor's steps need it shown and no Save homepage waiting (its modal loop takes the
    // pointer and the keys).
    bool EditorReady()
    {
        // A clip taken and not yet saved shows its dialog a moment after its answer.
        const bool waiting = std::any_of(taken_.begin(), taken_.end(),
                                         [&](const auto& m) { return !stored_.count(m); });
        if (WaitUntil([&] { return desk_.Dialog("Save homepage") != 0; }, waiting ? 2s : 0s)) {
            log_ << "     skipped: Save homepage waits\n";
            return false;
        }
        if (!desk_.ShowEditor()) {
            // A clip kept by an earlier exit is offered a moment after a restart: its dialog
            // took the click.
            if (desk_.Dialog("Save homepage")) {
                log_ << "     skipped: Save homepage came first\n";
                return false;
            }
            Fail("a click on the zone did not show the editor");
        }
        return failure_.empty();
    }

    // Typed text is found in the pages by its "soak" start; node titles are not.
    std::string NewMarker(char kind)
    {
        return (kind == 't' ? "soak" : "node") + std::to_string(seed_) + kind + std::to_string(++marks_);
    }

    // Add Node from the tree's toolbar or Add Empty Homepage from the zone's menu: a node of the
    // given title with a page, which the editor opens.
    void AddNode(bool fromZone)
    {
        if (!EditorReady())
            return;
        if (fromZone)
            desk_.ZoneMenu(kZoneMenuAddEmptyHomepage);
        else
            desk_.Click(kAddNodeTool);
        const std::string name = NewMarker('n');
        if (!AnswerBox("Input Title:", name))
            return;
        if (!WaitUntil([&] { return NodeWithPage(name); }, 5s))
            Fail("Add Node made no node \"" + name + "\" with a page");
        CheckTyped("the switch to the new node");
        row_ = -1;
        if (fromZone)  // which shows the new page in the Edit view
            view_ = kViewEdit;
    }

    // Types `text` and Return into the program's dialog titled `title`; false (failed) when none shows.
    bool AnswerBox(const std::string& title, const std::string& text)
    {
        const Window box = desk_.WaitDialog(title);
        if (!box && desk_.Dialog("Save homepage"))  // a clip's came first and holds the keyboard
            log_ << "     skipped: Save homepage came first\n";
        else if (!box)
            Fail("no \"" + title + "\" dialog showed");
        if (!box)
            return false;
        if (!text.empty()) {
            PressKeyIn(box, "End");  // the keyboard goes to it
            desk_.Input().Type(text);
        }
        PressKeyIn(box, "Return");
        return true;
    }

    // Clicks a row of the tree other than the one clicked last: a node switch, which saves what
    // was typed. Before the soak knows a row, the first one. False when it could not.
    bool Select()
    {
        if (!EditorReady())
            return false;
        const int row = row_ == 0 && TopLevelNodes() > 1 ? 1 : 0;
        const bool switches = row_ >= 0 && row != row_;
        desk_.ClickRow(row);
        row_ = row;
        Probe();
        if (switches)
            CheckTyped("a node switch");
        return failure_.empty();
    }

    // Rename from a node's menu, a new title typed over the old one: the page goes along.
    void Rename()
    {
        if (!Select() || !desk_.WaitStill())
            return;
        desk_.RowMenu(row_, kRowMenuRename);
        Probe();
        const std::string name = NewMarker('r');
        desk_.Input().Type(name);
        desk_.Input().Key("Return");
        if (WaitUntil([&] { return NodeWithPage(name); }, 5s))
            return;
        if (desk_.Dialog("Save homepage"))  // a clip's came first and took the keys
            log_ << "     skipped: Save homepage came first\n";
        else
            Fail("the node renamed \"" + name + "\" is not in the tree with a page");
    }

    // Deletes the selected node (while another is left) with Yes: the clips and text of its pages
    // go with it, and only they.
    void Delete()
    {
        if (TopLevelNodes() < 2 || !Select())
            return;
        const auto before = MarkersByPage();
        desk_.Click(kDeleteTool);
        if (!AnswerBox("Delete", ""))
            return;
        if (!WaitUntil([&] { return MarkersByPage().size() < before.size(); }, 5s))
            return Fail("Delete removed no page");
        Probe();  // the handler that deletes the node's pages one by one has ended
        const auto after = MarkersByPage();
        for (const auto& [page, markers] : before)
            if (!after.count(page))
                for (const std::string& marker : markers) {
                    stored_.erase(marker);
                    taken_.erase(marker);
                }
        typed_.clear();  // typed into the page deleted
        row_ = -1;
    }

    void SwitchView(int view)
    {
        view_ = view;
        desk_.Click(kViewButtons[view]);
        if (!desk_.WaitStill())
            Fail("the editor did not settle after a view switch");
    }

    void View()
    {
        if (EditorReady())
            SwitchView(std::uniform_int_distribution<int>(0, 2)(random_));
    }

    // Text typed at the end of the page in the Edit or Source view, saved with the Save tool or
    // left for the next node switch or exit to save.
    void Type()
    {
        if (!EditorReady())
            return;
        const bool stay = std::bernoulli_distribution(0.5)(random_);
        bool edit = std::bernoulli_distribution(0.5)(random_);
        const bool save = std::bernoulli_distribution(0.5)(random_);
        // In the view the editor shows, when the soak knows it (as after Add Empty Homepage), or in another.
        if (stay && (view_ == kViewEdit || view_ == kViewSource))
            edit = view_ == kViewEdit;
        else
            SwitchView(edit ? kViewEdit : kViewSource);
        desk_.Click(kPageBody);
        desk_.Input().Key("End", {"Control_L"});
        // The web view moves the caret in a process of its own: keys before that would land where it was.
        desk_.WaitStill();
        const wxImage before = desk_.Page();
        const std::string marker = NewMarker('t');
        desk_.Input().Type(" " + marker + " ");
        // Only what the view showed counts as typed: a page still loading may take no keys.
        if (!WaitUntil([&] { return desk_.PageChanged(before); }, 3s)) {
            log_ << "     typing into the " << (edit ? "Edit" : "Source") << " view showed nothing\n";
            return;
        }
        typed_.insert(marker);
        log_ << "     typed " << marker << " in the " << (edit ? "Edit" : "Source") << " view\n";
        if (save) {
            desk_.Click(kSaveTool);
            CheckTyped("Save");
        }
    }

    // What was typed is on disk once `moment` has passed.
    void CheckTyped(const std::string& moment)
    {
        WaitUntil(
            [&] {
                const auto found = PagesText();
                return std::all_of(typed_.begin(), typed_.end(), [&](const auto& m) { return found.count(m) > 0; });
            },
            pid_ > 0 ? 3s : 0s);
        const auto found = PagesText();
        for (const std::string& marker : typed_)
            if (!found.count(marker))
                Fail("\"" + marker + "\" was typed, but not saved at " + moment);
        stored_.insert(typed_.begin(), typed_.end());
        typed_.clear();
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
        CheckKept();
        CheckNothingWrittenOutside();
    }

    // What was saved (a clip, typed text) stays until its node is deleted.
    void CheckKept()
    {
        const auto found = PagesText();
        for (const std::string& marker : stored_)
            if (!found.count(marker))
                Fail(marker + " was saved, then lost");
    }

    // The program writes its own folders only: in the session's home and XDG folders nothing is
    // new or changed, and in its config folder nothing but its own.
    void CheckNothingWrittenOutside()
    {
        for (const auto& [path, stamp] : Stamps(SessionFolder())) {
            const auto before = session_.find(path);
            if (before == session_.end() || before->second != stamp)
                Fail("the program wrote " + path + (before == session_.end() ? " (new)" : " (changed)"));
        }
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(program_.ConfigDir(), ec))
            if (entry.path().filename() != "quillory")
                Fail("the program wrote " + entry.path().string());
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

    // The markers in each of the collection's pages: clips ('x'), typed text ('t') and titles.
    std::map<std::string, std::set<std::string>> MarkersByPage() const
    {
        std::map<std::string, std::set<std::string>> pages;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(program_.dir().path() / "Collection", ec)) {
            if (entry.path().extension() != ".html")
                continue;
            const std::string text = ReadFileBytes(entry.path().string()).value_or("");
            auto& found = pages[entry.path().string()];
            for (std::size_t at = text.find("soak"); at != std::string::npos; at = text.find("soak", at + 1)) {
                std::size_t end = at + 4;
                while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end]))))
                    ++end;
                found.insert(text.substr(at, end - at));
            }
        }
        return pages;
    }

    std::set<std::string> PagesText() const
    {
        std::set<std::string> found;
        for (const auto& [page, markers] : MarkersByPage())
            found.insert(markers.begin(), markers.end());
        return found;
    }

    // While the program runs: a node titled `title` whose page is there (the tree pair is
    // replaced file by file, so a look between the two may not match yet).
    bool NodeWithPage(const std::string& title) const
    {
        const std::string dir = program_.dir().dir() + "Collection/";
        const auto frame = Lines(ReadFileBytes(dir + "tvframe").value_or(""));
        const auto ids = Lines(ReadFileBytes(dir + "tvdata").value_or(""));
        for (std::size_t i = 0; i < frame.size() && frame.size() == ids.size(); ++i) {
            std::error_code ec;
            if (frame[i].substr(frame[i].find_first_not_of("\t ")) == title)
                return fs::is_regular_file(PageFileName(dir, ids[i]), ec);
        }
        return false;
    }

    int TopLevelNodes() const
    {
        const auto frame = Lines(program_.dir().read("Collection/tvframe"));
        return static_cast<int>(std::count_if(frame.begin(), frame.end(),
                                              [](const std::string& l) { return l[0] != '\t' && l[0] != ' '; }));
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
    ScopedXdgEnv xdg_{program_.ConfigDir(), program_.RuntimeDir()};  // where Send finds the zone
    std::unique_ptr<::Display, CloseDisplay> display_;
    SoakDesk desk_{Display(), [this] { Probe(); }};
    int row_ = -1;   // the tree's row the soak clicked last, -1 before it knows one
    int view_ = -1;  // the editor's view, -1 before the soak knows it
    int marks_ = 0;
    std::set<std::string> typed_;  // typed, not yet saved
    pid_t pid_ = 0;
    int step_ = 0;
    int clips_ = 0;
    std::set<std::string> taken_, stored_;
    FileStamps session_;  // the session's folders before the program's first start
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
