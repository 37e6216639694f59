// The soak's drags from real browsers: a marked line dragged from Chromium or Firefox, now and
// then across the editor's tree on the way, onto the zone and to one of its targets: its first
// row (a child of that node), below the last row (a sibling of it) or the " Save information" bar
// (the open page). Once the status line has changed for the target, the drop; then the clip must
// be stored where that target says. The zone's tree keeps its scrolling between drags, so its
// first row is not always the first node: which node it shows is not read from the screen.
#include "app/collection/PageId.h"
#include "platform/core/SafeFile.h"
#include "tests/app/soak/SoakBrowsers.h"
#include "tests/app/soak/SoakRun.h"

#include <algorithm>

// Last: the X11 headers' macros clash with names in other headers.
#include "tests/support/BrowserDrag.h"

namespace ql::test {

namespace {

using namespace std::chrono_literals;

enum class Target { FirstRow, BelowTheRows, Bar };
const char* const kTargetNames[] = {"the first row", "below the rows", "the bar"};

// How deep a tree file's line is: its leading tabs.
std::size_t Depth(const std::string& line) { return line.find_first_not_of('\t'); }

// Leads the drag onto the zone, which opens, and there to `target` (the first row when there is
// no room below the rows), until its status line has changed for it: "" then, or what did not come.
std::string IntoTheZone(BrowserDrag& drag, const Desktop& desktop, Window zone, Target& target)
{
    const Box picture = desktop.Where(zone);
    drag.Glide(picture.x + picture.width / 2, picture.y + picture.height / 2);
    if (!drag.RestUntil(10s, [&] { return desktop.Where(zone).width > 100; }))
        return "the zone did not open";
    const OpenZone open{desktop, desktop.Where(zone)};
    // The rows fill at the next move, in the bar, whose status is the first to look at.
    drag.Glide(open.zone.x + OpenZone::kOnNode, open.zone.y + OpenZone::kBarHeight / 2);
    std::string status = open.StatusLook();
    drag.RestUntil(1s, [&] { return open.StatusLook() != status; });
    status = open.StatusLook();
    std::vector<ScreenRow> rows;
    if (!drag.RestUntil(5s, [&] { return !(rows = open.TreeRows()).empty(); }))
        return "the zone showed no rows";
    const int bottom = open.zone.y + open.zone.height - 24;  // above the status line
    if (target == Target::BelowTheRows && rows.back().bottom + 30 > bottom)
        target = Target::FirstRow;  // no room below them
    // Each target's status is told by its change from the one before.
    const auto aim = [&](int y) {
        drag.Glide(open.zone.x + OpenZone::kOnNode, y);
        const bool changed = drag.RestUntil(5s, [&] { return open.StatusLook() != status; });
        status = open.StatusLook();
        return changed;
    };
    bool aimed = true;
    if (target == Target::FirstRow)
        aimed = aim(rows.front().Centre());
    else if (target == Target::BelowTheRows)
        aimed = aim(rows.back().Centre()) && aim(rows.back().bottom + 20);
    else
        aimed = aim(rows.front().Centre()) && aim(open.zone.y + OpenZone::kBarHeight / 2);
    return aimed ? "" : "the zone's status did not change for " + std::string(kTargetNames[static_cast<int>(target)]);
}

// Where the clip dropped on `target` must be: in `into`, the page of a new node that is the last
// child of its parent (the first row's node), the last node of all (the last row's sibling, the
// rows ending above the bottom), or an existing page for the bar. "" when it is there.
std::string Misplaced(Target target, const std::vector<std::string>& frameBefore, const std::string& into,
                      const std::string& collection, const std::map<std::string, std::set<std::string>>& before)
{
    const auto frame = Lines(ReadFileBytes(collection + "tvframe").value_or(""));
    const auto ids = Lines(ReadFileBytes(collection + "tvdata").value_or(""));
    if (target == Target::Bar)
        return frame.size() == frameBefore.size() && before.count(into) ? "" : "it made a node of its own";
    std::size_t line = 0;
    while (line < ids.size() && PageFileName(collection, ids[line]) != into)
        ++line;
    if (line >= frame.size() || frame.size() != frameBefore.size() + 1)
        return "it is no new node's page";
    if (target == Target::BelowTheRows)
        return line + 1 == frame.size() ? "" : "its node is not the tree's last";
    const bool lastChild = Depth(frame[line]) >= 1 &&
                           (line + 1 == frame.size() || Depth(frame[line + 1]) < Depth(frame[line]));
    return lastChild ? "" : "its node is no last child";
}

}  // namespace

// A step of the drag did not come: a dialog that showed meanwhile took the pointer (the drag is
// called off then, and the step skipped), or the program failed.
void SoakRun::Broke(ql::test::BrowserDrag& drag, const std::string& why)
{
    if (CameFirst()) {
        desk_.Input().Key("Escape");
        drag.Drop();
    } else {
        Fail(why);
    }
}

void SoakRun::BrowserDrag()
{
    const Window editor = desk_.Editor();
    DragFromBrowser();
    // Back in front of the browser, for the editor's steps.
    if (editor && desk_.Editor()) {
        Desktop desktop;
        desktop.Activate(desk_.Editor());
        WaitUntil([&] { return desktop.Active() == desk_.Editor(); }, 3s);
    }
}

void SoakRun::DragFromBrowser()
{
    if (DialogsInTheWay())
        return;
    const Window zone = desk_.Zone();
    if (!zone || desk_.Box()) {
        log_ << "     skipped: a box is open\n";
        return;
    }
    const int which = std::uniform_int_distribution<int>(0, browsers_->Count() - 1)(random_);
    auto target = static_cast<Target>(std::uniform_int_distribution<int>(0, 2)(random_));
    const Window editor = desk_.Editor();
    const bool across = editor && std::bernoulli_distribution(0.5)(random_);
    const SoakBrowsers::Page page = browsers_->Front(which);
    if (!page.window)
        return Fail(browsers_->Name(which) + ": " + browsers_->Problem(which));
    const auto frame = Lines(program_.dir().read("Collection/tvframe"));
    const auto pagesBefore = MarkersByPage();

    Desktop desktop;
    const Box from = desktop.Where(page.window);
    ql::test::BrowserDrag drag(desktop);
    if (!drag.Start(from.x + 40, from.y + from.height - 32)) {  // on the selected line
        log_ << "     " << browsers_->Name(which) << " started no drag\n";
        return;
    }
    browsers_->Dragged(which, page.marker);
    if (across) {
        const Box e = desktop.Where(editor);
        drag.Glide(e.x + 80, e.y + e.height * 2 / 3);  // on its tree, below the nodes
        // It comes to the front for the drag, without taking the activation.
        const auto above = [&] {
            const auto all = desktop.Stacking();
            return std::find(all.begin(), all.end(), editor) > std::find(all.begin(), all.end(), page.window);
        };
        // Only noted: what the soak checks is that the zone still takes the drop.
        if (!drag.RestUntil(5s, above))
            log_ << "     the editor stayed behind " << browsers_->Name(which) << " for the drag across it\n";
    }
    if (const std::string broke = IntoTheZone(drag, desktop, zone, target); !broke.empty())
        return Broke(drag, "a drag from " + browsers_->Name(which) + ": " + broke);
    log_ << "     " << browsers_->Name(which) << " dropped " << page.marker << " on "
         << kTargetNames[static_cast<int>(target)] << (across ? ", across the editor" : "") << '\n';
    drag.Drop();
    if (!WaitUntil([&] { return desktop.Where(zone).width < 100; }, 5s))
        return Broke(drag, "the zone stayed open after a drop");
    // On the bar the clip goes into the open page, as if typed there, and is saved with it.
    if (target == Target::Bar && !disk_.empty()) {
        typed_.insert(page.marker);
        return;
    }
    if (!disk_.empty()) {
        AnswerFailureBox("a drop");
        return;
    }
    std::string into;  // the page the clip went to
    const bool stored = WaitUntil(
        [&] {
            for (const auto& [file, markers] : MarkersByPage())
                if (markers.count(page.marker))
                    into = file;
            return !into.empty();
        },
        target == Target::Bar ? 3s : 10s);
    if (!stored && target == Target::Bar) {
        typed_.insert(page.marker);
        log_ << "     " << page.marker << " waits in the open page for its save\n";
        return;
    }
    if (!stored)
        return Broke(drag, "the clip " + page.marker + " dropped on " + kTargetNames[static_cast<int>(target)] +
                               " is in no page");
    stored_.insert(page.marker);
    const std::string wrong = Misplaced(target, frame, into, program_.dir().dir() + "Collection/", pagesBefore);
    if (!wrong.empty())
        Fail("the clip " + page.marker + " dropped on " + kTargetNames[static_cast<int>(target)] + " went to " + into +
             ": " + wrong);
}

}  // namespace ql::test
