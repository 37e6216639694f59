#pragma once
// One walk of the soak: a seed's reproducible sequence of what a user and the desktop do to the
// real program, with the invariants checked after every step. Its parts lie in files named for
// what they hold: the driver (SoakRun.cpp), the clips' steps (SoakClipSteps.cpp), the editor's
// (SoakEditorSteps.cpp), the disk's (SoakDiskSteps.cpp), the browsers' drags
// (SoakBrowserSteps.cpp) and the invariants (SoakInvariants.cpp).
#include "tests/support/ProgramFolder.h"
#include "tests/support/TestSession.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Last: the X11 headers' macros clash with names in other headers.
#include "tests/app/soak/SoakDesk.h"

namespace ql::test {

using SoakClock = std::chrono::steady_clock;

// What the program logs when a save failed at an exit, with nobody there to read a box.
inline constexpr char kSavingFailedText[] = "Saving Failed";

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
    Select,     // the editor's, through its window
    DiskFault,  // the collection's disk fails or fills, or mends
    BrowserDrag,
};

struct StepKind {
    Step step;
    const char* name;
    int weight;
};

// The files and folders below a root with their size and time of last change.
using FileStamps = std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>>;
FileStamps Stamps(const std::filesystem::path& root);
std::vector<std::string> Lines(const std::string& text);

class SoakBrowsers;
class BrowserDrag;

class SoakRun {
public:
    // `browsers` (may be null) serves the drag steps: started once for all the walks of a run.
    SoakRun(unsigned seed, SoakBrowsers* browsers);
    ~SoakRun();

    // Runs steps until `steps` are done or `until` has come; false (with the reason in Failure())
    // once an invariant breaks.
    bool Walk(int steps, SoakClock::time_point until);
    std::string Failure() const;
    int Steps() const { return failure_.empty() ? step_ - 1 : step_; }
    std::string Kinds() const;  // how many steps of each kind were walked

private:
    // The driver: SoakRun.cpp.
    void Fail(const std::string& why);
    void Start();
    void Do(Step step);
    void End(int signal, bool restart = true);
    void Drain();
    ::Display* Display();

    // The clips' road: SoakClipSteps.cpp.
    std::pair<std::string, std::vector<std::string>> NewClip();
    void HandOver(int count);
    std::int64_t Send(const std::string& text);
    void Capture();
    void Probe();
    void Answer();
    void NoteStoredClips();

    // The editor, through its window: SoakEditorSteps.cpp.
    bool EditorReady();
    bool DialogsInTheWay();
    bool CameFirst();
    std::string NewMarker(char kind);
    void AddNode(bool fromZone);
    bool AnswerBox(const std::string& title, const std::string& text);
    bool Select();
    void Rename();
    void Delete();
    void SwitchView(int view);
    void View();
    void Type();

    // The disk: SoakDiskSteps.cpp.
    std::string DiskSwitch() const;
    std::vector<std::string> FaultEnvironment() const;
    void DiskFault();
    void DiskLater();
    void DiskMend();
    bool AnswerFailureBox(const std::string& what);
    void AnswerStrayBoxes();

    // The browsers: SoakBrowserSteps.cpp.
    void BrowserDrag();
    void DragFromBrowser();
    void Broke(ql::test::BrowserDrag& drag, const std::string& why);

    // The invariants: SoakInvariants.cpp.
    void CheckTyped(const std::string& moment);
    void CheckKept();
    void CheckNothingWrittenOutside();
    void CheckRunning();
    void CheckTreePair();
    std::map<std::string, std::set<std::string>> MarkersByPage() const;
    std::set<std::string> PagesText() const;
    bool NodeWithPage(const std::string& title) const;
    int TopLevelNodes() const;
    std::string ProgramLog() const;

    struct CloseDisplay {
        void operator()(::Display* d) const { XCloseDisplay(d); }
    };

    unsigned seed_;
    std::mt19937 random_;
    SoakBrowsers* browsers_;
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
    std::string disk_;     // the error the collection's writes fail with now, "" while they do not
    int diskSteps_ = 0;    // the steps it goes on failing
    int sinceMend_ = 100;  // the steps since it was mended
    int programRun_ = 0;   // the program's start among all the starts, for its log
    FileStamps session_;   // the session's folders before the program's first start
    std::ostringstream log_;
    std::map<std::string, int> kinds_;
    std::string failure_;
};

}  // namespace ql::test
