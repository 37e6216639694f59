// The soak's editor steps, through its window with the XTest pointer and keys: Add Node, Add
// Empty Homepage from the zone's menu, rename, delete, view switches, node switches and typing
// saved or left for the next switch or exit. While the disk fails, what would be saved must be
// told to have failed instead.
#include "tests/app/soak/SoakRun.h"

#include <algorithm>

namespace ql::test {

using namespace std::chrono_literals;

// The editor's steps need it shown and no Save homepage waiting (its modal loop takes the pointer
// and the keys).
bool SoakRun::EditorReady()
{
    if (DialogsInTheWay())
        return false;
    // A clip kept by an earlier exit is offered a moment after a restart, and a start on a failing
    // disk tells what it could not save: their dialogs take the click.
    if (desk_.ShowEditor())
        return true;
    if (!CameFirst())
        Fail("a click on the zone did not show the editor");
    return false;
}

// Whether Save homepage dialogs wait, in the way of the editor and the zone (their modal loop
// takes the pointer and the keys): the step is skipped then, or, now and then, the user answers
// them all first, as Drain does. A clip taken and not yet saved shows its dialog a moment after
// its answer.
bool SoakRun::DialogsInTheWay()
{
    const bool waiting = std::any_of(taken_.begin(), taken_.end(), [&](const auto& m) { return !stored_.count(m); });
    const auto shown = [&] { return desk_.Dialog("Save homepage") != 0; };
    if (!WaitUntil(shown, waiting ? 2s : 0s))
        return false;
    if (!disk_.empty() || !std::bernoulli_distribution(0.4)(random_)) {
        log_ << "     skipped: Save homepage waits\n";
        return true;
    }
    log_ << "     every Save homepage answered first\n";
    for (int rounds = 0; rounds < 20 && failure_.empty() && WaitUntil(shown, 1500ms); ++rounds)
        Answer();
    return !failure_.empty() || shown();
}

// Whether a dialog the step did not ask for showed first and holds the pointer and the keys: a
// clip's Save homepage, or while the disk fails a box telling of a failed save. The step is
// skipped then.
bool SoakRun::CameFirst()
{
    const bool boxes = !disk_.empty() || sinceMend_ <= 2;
    if (desk_.Dialog("Save homepage"))
        log_ << "     skipped: Save homepage came first\n";
    else if (boxes && desk_.Box())
        log_ << "     skipped: a box came first\n";
    else
        return false;
    return true;
}

// Typed text is found in the pages by its "soak" start; node titles are not.
std::string SoakRun::NewMarker(char kind)
{
    return (kind == 't' ? "soak" : "node") + std::to_string(seed_) + kind + std::to_string(++marks_);
}

// Add Node from the tree's toolbar or Add Empty Homepage from the zone's menu: a node of the
// given title with a page, which the editor opens.
void SoakRun::AddNode(bool fromZone)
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
    row_ = -1;
    if (!disk_.empty()) {
        AnswerFailureBox("Add Node");
        typed_.clear();  // the switch to the new node could not save them either
        return;
    }
    if (!WaitUntil([&] { return NodeWithPage(name); }, 5s) && !CameFirst())  // it took the keys
        Fail("Add Node made no node \"" + name + "\" with a page");
    CheckTyped("the switch to the new node");
    if (fromZone)  // which shows the new page in the Edit view
        view_ = kViewEdit;
}

// Types `text` and Return into the program's dialog titled `title`; false (failed) when none shows.
bool SoakRun::AnswerBox(const std::string& title, const std::string& text)
{
    const Window box = desk_.WaitDialog(title);
    if (!box && !CameFirst())  // another dialog holds the keyboard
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

// Clicks a row of the tree other than the one clicked last: a node switch, which saves what was
// typed. Before the soak knows a row, the first one. False when it could not.
bool SoakRun::Select()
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
void SoakRun::Rename()
{
    if (!Select() || !desk_.WaitStill())
        return;
    desk_.RowMenu(row_, kRowMenuRename);
    Probe();
    const std::string name = NewMarker('r');
    desk_.Input().Type(name);
    desk_.Input().Key("Return");
    if (!disk_.empty()) {
        AnswerFailureBox("a rename");
        row_ = -1;
        return;
    }
    if (!WaitUntil([&] { return NodeWithPage(name); }, 5s) && !CameFirst())  // it took the keys
        Fail("the node renamed \"" + name + "\" is not in the tree with a page");
}

// Deletes the selected node (while another is left) with Yes: the clips and text of its pages go
// with it, and only they.
void SoakRun::Delete()
{
    if (TopLevelNodes() < 2 || !Select())
        return;
    const auto before = MarkersByPage();
    desk_.Click(kDeleteTool);
    if (!AnswerBox("Delete", ""))
        return;
    if (!disk_.empty()) {
        // The tree cannot be saved without the node: its pages must stay for the tree that names them.
        AnswerFailureBox("a deletion");
        row_ = -1;
        return;
    }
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

void SoakRun::SwitchView(int view)
{
    view_ = view;
    desk_.Click(kViewButtons[view]);
    if (!desk_.WaitStill())
        Fail("the editor did not settle after a view switch");
}

void SoakRun::View()
{
    if (EditorReady())
        SwitchView(std::uniform_int_distribution<int>(0, 2)(random_));
}

// Text typed at the end of the page in the Edit or Source view, saved with the Save tool or left
// for the next node switch or exit to save.
void SoakRun::Type()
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
    // Only what the view showed counts as typed: a page still loading may take no keys, and a
    // dialog that came meanwhile took them.
    if (!WaitUntil([&] { return desk_.PageChanged(before); }, 3s) || CameFirst()) {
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

}  // namespace ql::test
