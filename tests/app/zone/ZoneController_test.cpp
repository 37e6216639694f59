#include "app/zone/ZoneController.h"
#include "app/zone/KeptClips.h"
#include "app/zone/ZoneTargeting.h"
#include "foundation/PageLimit.h"
#include "tests/app/editor/session/SessionFixture.h"
#include "tests/app/zone/FakeZone.h"
#include "tests/support/FakeLauncher.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

#include <filesystem>

#include <filesystem>

namespace ql::test {
namespace {

namespace fs = std::filesystem;

class ZoneControllerTest : public SessionFixture {
protected:
    FakeZoneWindow zoneWindow;
    FakeActionTimer timer;
    FakeLauncher launcher;
    FakeZoneEditor* editor = nullptr;
    int settingsSaves = 0;
    bool settingsSaveResult = true;
    bool tray = true;
    std::unique_ptr<ZoneController> zone;

    void Make(std::vector<std::string> args = {})
    {
        ZoneControllerDeps deps{settings, zoneWindow, dialogs, launcher, timer};
        deps.editorFactory = [this](const ZoneCommandRunner&) {
            auto e = std::make_unique<FakeZoneEditor>(*session, *clips, views);
            editor = e.get();
            return std::unique_ptr<ZoneEditor>(std::move(e));
        };
        deps.args = std::move(args);
        deps.trayAvailable = tray;
        deps.saveSettings = [this] {
            ++settingsSaves;
            return settingsSaveResult;
        };
        deps.appDir = temp.dir();
        zone = std::make_unique<ZoneController>(std::move(deps));
        timer.onTick = [this] { zone->Timer1Timer(); };
    }

    void SaveTree() { ASSERT_EQ(session->SaveTreeFiles(tree), TreeSave::Saved); }
};

// Each clip taken is a clip of the user's: two hand-overs within 100 ms get a dialog each, in
// order, with the text each had when it was taken.
TEST_F(ZoneControllerTest, TwoHandOversWithin100MsOpenADialogEachWithTheirTextAsTaken)
{
    Make();
    temp.write("clip1.html", "first");
    temp.write("clip2.html", "second");
    EXPECT_EQ(zone->HandOver(temp.dir() + "clip1.html\r\nhttp://one/\r\nOne"), 0);
    timer.Advance(50);
    EXPECT_EQ(zone->HandOver(temp.dir() + "clip2.html\nhttp://two/\nTwo"), 0);
    // A later capture rewriting the clip file cannot change what was taken.
    temp.write("clip2.html", "rewritten");
    timer.Advance(400);
    EXPECT_EQ(zoneWindow.log, (std::vector<std::string>{
                                  "front", "save homepage " + temp.dir() + "clip1.html|http://one/|One|first\r\n",
                                  "front", "save homepage " + temp.dir() + "clip2.html|http://two/|Two|second\r\n"}));
    EXPECT_TRUE(zone->PendingHandOvers().empty());
    EXPECT_GE(editor->formShows, 1);
}

// Showing the editor may bring up a box (its tree's load could not write the copies of the tree,
// on a full disk): in the hand-over's handler that box held the sender's answer for as long as it
// stayed open. The editor is shown when the clip's dialog is.
TEST_F(ZoneControllerTest, AHandOverIsAnsweredBeforeTheEditorIsShownForItsDialog)
{
    Make();
    temp.write("a.html", "a");
    EXPECT_EQ(zone->HandOver(temp.dir() + "a.html\r\nu\r\nA"), static_cast<std::int64_t>(HandOverReply::Taken));
    EXPECT_TRUE(editor == nullptr || editor->formShows == 0);
    timer.Advance(200);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->formShows, 1);
    EXPECT_EQ(zoneWindow.log.back(), "save homepage " + temp.dir() + "a.html|u|A|a\r\n");
}

// Clips wait up to a count and a size; past either the sender hears Busy. A clip that finds
// none waiting is taken whatever its size, and room made by a dialog is room again.
TEST_F(ZoneControllerTest, HandOversPastTheQueuesBoundsAreRefusedAsBusy)
{
    const auto taken = static_cast<std::int64_t>(HandOverReply::Taken);
    const auto busy = static_cast<std::int64_t>(HandOverReply::Busy);
    Make();
    temp.write("big.html", std::string(100, 'x'));
    temp.write("small.html", "s");
    ZoneControllerDeps limited{settings, zoneWindow, dialogs, launcher, timer};
    limited.handOverLimits = {3, 120};
    limited.appDir = temp.dir();
    zone = std::make_unique<ZoneController>(std::move(limited));
    EXPECT_EQ(zone->HandOver(temp.dir() + "big.html"), taken);
    EXPECT_EQ(zone->HandOver(temp.dir() + "big.html"), busy);  // bytes
    EXPECT_EQ(zone->HandOver(temp.dir() + "small.html"), taken);
    EXPECT_EQ(zone->HandOver(temp.dir() + "small.html"), taken);
    EXPECT_EQ(zone->HandOver(temp.dir() + "small.html"), busy);  // count
    EXPECT_EQ(zone->PendingHandOvers().size(), 3u);
    EXPECT_EQ(HandOverSendForReply(busy), HandOverSend::Busy);
    EXPECT_NE(HandOverFailureLine(HandOverSend::Busy).find("too many clips"), std::string::npos);
}

// A clip that cannot be kept on disk is never told "taken": nothing waits for it, and the
// sender hears why.
TEST_F(ZoneControllerTest, AHandOverThatCannotBeKeptOnDiskIsRefused)
{
    Make();
    temp.write("clip.html", "text");
    temp.write("Waiting clips", "a file where the folder goes");
    const std::int64_t reply = zone->HandOver(temp.dir() + "clip.html");
    EXPECT_EQ(reply, static_cast<std::int64_t>(HandOverReply::NotKept));
    EXPECT_TRUE(zone->PendingHandOvers().empty());
    timer.Advance(1000);
    EXPECT_TRUE(zoneWindow.log.empty());
    EXPECT_NE(HandOverFailureLine(HandOverSendForReply(reply)).find("could not keep it safely"), std::string::npos);
}

// A clip is kept from its "taken" on: a program killed with clips waiting (here: dropped without
// an exit) offers them at the next start, before a hand-over that comes before the zone is shown,
// each once and in the order taken. A clip's file goes once it is stored or discarded; one whose
// save failed is offered again at once, and an exit in its dialog writes it no second time.
TEST_F(ZoneControllerTest, ClipsTakenOutlastAKillAndAreOfferedOnceInTheOrderTaken)
{
    Make();
    for (const char* name : {"a.html", "b.html", "c.html", "d.html", "e.html"})
        temp.write(name, name);
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(zone->HandOver(temp.dir() + name + ".html\r\nhttp://x/\r\n" + name), 0);
    Make();  // killed
    EXPECT_EQ(zone->HandOver(temp.dir() + "d.html\r\nhttp://x/\r\nd"), 0);
    bool cFailed = false;
    zoneWindow.onSaveHomepage = [&](const ClipHandOver& h) {
        const bool fail = h.Title == "c" && !std::exchange(cFailed, true);
        zoneWindow.saveHomepageEnd = h.Title == "b" ? SaveHomepageEnd::Cancelled
                                     : fail         ? SaveHomepageEnd::Failed
                                                    : SaveHomepageEnd::Saved;
    };
    const auto shownTitles = [&] {
        std::string titles;
        for (const std::string& line : zoneWindow.log)
            if (line.rfind("save homepage ", 0) == 0)
                titles += line.substr(line.find("|http://x/|") + 11, 1);
        return titles;
    };
    zone->FormShow();
    timer.Advance(2000);
    EXPECT_EQ(shownTitles(), "abccd");
    EXPECT_TRUE(fs::is_empty(temp.dir() + kKeptClipsFolder));

    EXPECT_EQ(zone->HandOver(temp.dir() + "e.html\r\nhttp://x/\r\ne"), 0);
    Make();  // killed
    zoneWindow.log.clear();
    zoneWindow.onSaveHomepage = [&](const ClipHandOver&) {
        zoneWindow.saveHomepageEnd = SaveHomepageEnd::Cancelled;  // closed by the exit
        zone->Exit1Click(ZoneController::ExitBy::Outside);
    };
    zone->FormShow();
    timer.Advance(1000);
    EXPECT_EQ(shownTitles(), "e");
    Make();
    ASSERT_EQ(zone->PendingHandOvers().size(), 1u);
    EXPECT_EQ(zone->PendingHandOvers().front().Text, "e.html\r\n");
}

// An exit keeps the clips still waiting, and the one whose dialog it closed unsaved, for the
// next start, which offers them first, oldest first; a clip's file goes once its dialog was
// answered.
TEST_F(ZoneControllerTest, ClipsWaitingAtAnExitAreOfferedByTheNextStart)
{
    Make();
    for (const char* name : {"a.html", "b.html", "c.html"})
        temp.write(name, name);
    zoneWindow.onSaveHomepage = [&](const ClipHandOver& h) {
        if (h.Title != "A")
            return;
        zone->HandOver(temp.dir() + "b.html\r\nhttp://b/\r\nB");
        zone->HandOver(temp.dir() + "c.html\r\nhttp://c/\r\nC");
        zoneWindow.saveHomepageEnd = SaveHomepageEnd::Cancelled;  // the exit closes it unanswered
        zone->Exit1Click(ZoneController::ExitBy::Outside);
    };
    zone->HandOver(temp.dir() + "a.html\r\nhttp://a/\r\nA");
    timer.Advance(200);
    EXPECT_EQ(zoneWindow.log.size(), 2u);  // A's dialog only
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.dir() + kKeptClipsFolder), fs::directory_iterator()), 3);
    for (const char* name : {"a.html", "b.html", "c.html"})
        fs::remove(temp.dir() + name);  // the clip files are gone meanwhile

    zoneWindow.log.clear();
    zoneWindow.onSaveHomepage = nullptr;
    zoneWindow.saveHomepageEnd = SaveHomepageEnd::Saved;
    Make();
    zone->FormShow();
    timer.Advance(1000);
    std::vector<std::string> shown;
    for (const std::string& line : zoneWindow.log)
        if (line.rfind("save homepage ", 0) == 0)
            shown.push_back(line);
    EXPECT_EQ(shown, (std::vector<std::string>{"save homepage " + temp.dir() + "a.html|http://a/|A|a.html\r\n",
                                               "save homepage " + temp.dir() + "b.html|http://b/|B|b.html\r\n",
                                               "save homepage " + temp.dir() + "c.html|http://c/|C|c.html\r\n"}));
    EXPECT_TRUE(fs::is_empty(temp.dir() + kKeptClipsFolder));
}

// The dialog closes before its save runs: a save that fails (a full disk; the user was told why)
// must not take the clip with it, which the sender was told was taken. It is offered again, before
// the clips that came after it; one the user cancels goes.
TEST_F(ZoneControllerTest, AClipWhoseSaveFailedIsOfferedAgainFirstAndACancelledOneGoes)
{
    Make();
    for (const char* name : {"a.html", "b.html"})
        temp.write(name, name);
    std::vector<std::string> dialogs;
    zoneWindow.onSaveHomepage = [&](const ClipHandOver& h) {
        dialogs.push_back(h.Title);
        zoneWindow.saveHomepageEnd = dialogs.size() == 1   ? SaveHomepageEnd::Failed
                                     : dialogs.size() == 2 ? SaveHomepageEnd::Cancelled
                                                           : SaveHomepageEnd::Saved;
    };
    zone->HandOver(temp.dir() + "a.html\r\nu\r\nA");
    zone->HandOver(temp.dir() + "b.html\r\nu\r\nB");
    timer.Advance(1000);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"A", "A", "B"}));
    EXPECT_TRUE(zone->PendingHandOvers().empty());
}

TEST_F(ZoneControllerTest, AHandOverDuringTheDialogOpensItsOwnDialogAfterTheFirstCloses)
{
    Make();
    for (const char* name : {"a.html", "b.html", "c.html"})
        temp.write(name, name);
    int depth = 0, maxDepth = 0;
    std::vector<std::string> dialogs;
    zoneWindow.onSaveHomepage = [&](const ClipHandOver& h) {
        dialogs.push_back(h.Title);
        maxDepth = std::max(maxDepth, ++depth);
        if (h.Title == "A") {
            zone->HandOver(temp.dir() + "b.html\r\nu\r\nB");
            zone->HandOver(temp.dir() + "c.html\r\nu\r\nC");
            timer.Advance(300);  // the timer keeps running while the dialog is modal
        }
        --depth;
    };
    zone->HandOver(temp.dir() + "a.html\r\nu\r\nA");
    timer.Advance(1000);
    EXPECT_EQ(dialogs, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(maxDepth, 1);
}

// An empty frame, a file that is not there, a folder or a pipe (read without waiting for a
// writer): no clip to save, so no dialog and no node; the sender hears the refusal and says so.
TEST_F(ZoneControllerTest, AHandOverWithoutAReadableClipFileIsRefused)
{
    Make();
    temp.write("folder/inside", "x");
    ASSERT_EQ(::mkfifo((temp.dir() + "pipe.html").c_str(), 0600), 0);
    const auto refused = static_cast<std::int64_t>(HandOverReply::NoClipFile);
    EXPECT_EQ(zone->HandOver(""), refused);
    EXPECT_EQ(zone->HandOver(temp.dir() + "missing.html\r\nhttp://u/\r\nT"), refused);
    EXPECT_EQ(zone->HandOver(temp.dir() + "folder"), refused);
    EXPECT_EQ(zone->HandOver(temp.dir() + "pipe.html\r\nhttp://u/\r\nT"), refused);
    timer.Advance(300);
    EXPECT_TRUE(zoneWindow.log.empty());
    EXPECT_TRUE(zone->PendingHandOvers().empty());
    EXPECT_EQ(HandOverSendForReply(refused), HandOverSend::Refused);
    EXPECT_NE(HandOverFailureLine(HandOverSend::Refused).find("refused"), std::string::npos);
    EXPECT_EQ(HandOverSendForReply(static_cast<std::int64_t>(HandOverReply::Taken)), HandOverSend::Delivered);

    // A clip beyond a page's size is refused as too large, not as unreadable.
    std::filesystem::resize_file(temp.write("huge.html", ""), kMaxPageBytes + 1);
    const auto tooLarge = zone->HandOver(temp.dir() + "huge.html");
    EXPECT_EQ(tooLarge, static_cast<std::int64_t>(HandOverReply::ClipTooLarge));
    EXPECT_EQ(HandOverSendForReply(tooLarge), HandOverSend::TooLarge);
    EXPECT_NE(HandOverFailureLine(HandOverSend::TooLarge).find("larger"), std::string::npos);
    EXPECT_TRUE(zone->PendingHandOvers().empty());

    temp.write("empty.html", "");  // an empty clip is still a clip
    EXPECT_EQ(zone->HandOver(temp.dir() + "empty.html"), static_cast<std::int64_t>(HandOverReply::Taken));
    timer.Advance(100);
    EXPECT_EQ(zoneWindow.log.back(), "save homepage " + temp.dir() + "empty.html|||");
}

TEST_F(ZoneControllerTest, StartWithAFileArgumentShowsTheDialogNotTheEditor)
{
    settings.ShowMainForm = true;
    settings.showDragForm = true;
    temp.write("c.html", "<p>x</p>");
    Make({temp.dir() + "c.html", "http://u/", "T"});
    zone->FormShow();
    timer.Advance(100);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->shown);
    EXPECT_EQ(zoneWindow.log.back(), "save homepage " + temp.dir() + "c.html|http://u/|T|<p>x</p>\r\n");
    EXPECT_EQ(zoneWindow.position, (ZonePoint{1200, 10}));
    EXPECT_EQ(zoneWindow.panel.Height, 720);
    EXPECT_EQ(zoneWindow.hint, kZoneHint);
    EXPECT_EQ(zoneWindow.hintPause, 1000);
}

TEST_F(ZoneControllerTest, StartUpHidesTheZoneAtTheFirstTickUnlessNoNotificationAreaExists)
{
    settings.ShowMainForm = true;
    Make({"forcehide"});
    zone->FormShow();
    EXPECT_TRUE(zoneWindow.visible);
    EXPECT_TRUE(zoneWindow.hoverTimer);
    EXPECT_EQ(zoneWindow.hoverInterval, 1);
    zone->ApplicationDeactivate();  // an early collapse keeps the pending hide
    EXPECT_TRUE(zoneWindow.hoverTimer);
    zone->TVTimerTimer();
    EXPECT_FALSE(zoneWindow.visible);
    EXPECT_FALSE(zoneWindow.hoverTimer);
    timer.Advance(500);
    EXPECT_EQ(editor, nullptr);  // forcehide: no editor action was armed

    tray = false;
    zoneWindow.visible = true;
    Make();
    zone->FormShow();
    zone->TVTimerTimer();
    EXPECT_TRUE(zoneWindow.visible);
    zone->HideDrogZone1Click();  // showDragForm turns on: visible
    zone->HideDrogZone1Click();  // and off: still visible without a tray
    EXPECT_TRUE(zoneWindow.visible);
}

TEST_F(ZoneControllerTest, ExitRunsEveryStepEvenWhenOneFailsAndSaysWhich)
{
    tree.Select(AddPage(nullptr, "A", "a", "x"));
    Make();
    zone->EnsureEditorForm();
    editor->placementSaves = false;
    settingsSaveResult = false;
    zone->PlaceZone();
    zoneWindow.position = {321, 123};
    std::string report = zone->Exit1Click();
    EXPECT_EQ(settingsSaves, 1);
    EXPECT_TRUE(zoneWindow.terminated);
    EXPECT_EQ(settings.DragZoneLeft, 321);
    EXPECT_EQ(settings.DragZoneTop, 123);
    EXPECT_NE(report.find("placement"), std::string::npos);
    EXPECT_NE(report.find("gleanhoard.ini"), std::string::npos);
    EXPECT_EQ(report.find("collection tree"), std::string::npos);
    // A second request (a signal during exit) does nothing more.
    EXPECT_EQ(zone->Exit1Click(), "");
    EXPECT_EQ(settingsSaves, 1);
}

// From outside (a signal, the end of the session) nobody may be there to answer a box: the
// editor's boxes stop waiting before the first save; the Exit command keeps them.
TEST_F(ZoneControllerTest, AnExitFromOutsideRunsItsSavesWithoutBoxesThatWait)
{
    Make();
    zone->EnsureEditorForm();
    zone->Exit1Click(ZoneController::ExitBy::Outside);
    EXPECT_TRUE(editor->savedUnattended);
    EXPECT_TRUE(zoneWindow.terminated);

    Make();
    zone->EnsureEditorForm();
    zone->Exit1Click();
    EXPECT_FALSE(editor->unattended);
}

// Another start took the single-instance lock and runs a zone on the collection: this one tells
// the user and ends, and neither its exit nor a clip arriving meanwhile writes anything.
TEST_F(ZoneControllerTest, AZoneWhoseLockAnotherStartTookSavesNothingMoreAndEnds)
{
    tree.Select(AddPage(nullptr, "A", "a", "x"));
    Make();
    zone->EnsureEditorForm();
    zone->InstanceClaimTaken("another Quillory took the single-instance lock");
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{kClaimTakenMessage});
    EXPECT_TRUE(zoneWindow.terminated);
    EXPECT_EQ(settingsSaves, 0);
    clips->SetClipTarget(tree.NodeAt(0));
    EXPECT_EQ(clips->AddTextClip("late"), nullptr);
    EXPECT_EQ(zone->Exit1Click(ZoneController::ExitBy::Outside), "");
    EXPECT_EQ(settingsSaves, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir()), fs::directory_iterator()), 1);  // a.html alone
}

TEST_F(ZoneControllerTest, ExitWithoutAnEditorSavesTheSettings)
{
    Make();
    EXPECT_EQ(zone->Exit1Click(), "");
    EXPECT_EQ(settingsSaves, 1);
    EXPECT_EQ(editor, nullptr);
}

// An exit before the zone was put at its stored place (a signal in the first moments) keeps that
// place; once placed, where the zone is now is what is saved.
TEST_F(ZoneControllerTest, TheStoredPlaceIsKeptByAnExitBeforeTheZoneWasPlaced)
{
    settings.DragZoneLeft = 300;
    settings.DragZoneTop = 200;
    Make();
    zoneWindow.position = {781, 583};  // where a window manager shows a new window
    EXPECT_EQ(zone->Exit1Click(), "");
    EXPECT_EQ(settings.DragZoneLeft, 300);
    EXPECT_EQ(settings.DragZoneTop, 200);

    Make();
    zone->FormShow();
    EXPECT_EQ(zoneWindow.position, (ZonePoint{300, 200}));
    zoneWindow.position = {40, 50};
    EXPECT_EQ(zone->Exit1Click(), "");
    EXPECT_EQ(settings.DragZoneLeft, 40);
    EXPECT_EQ(settings.DragZoneTop, 50);
}

TEST_F(ZoneControllerTest, ClickingThePictureTogglesTheEditorAndMovingItByAPixelMovesTheZone)
{
    Make();
    zoneWindow.position = {500, 300};
    zone->Image1MouseDown({10, 10}, {510, 310});
    zone->Image1MouseUp(true, false, {510, 310});
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->shown);
    zone->Image1MouseDown({10, 10}, {510, 310});
    zone->Image1MouseMove({11, 10});
    zone->Image1MouseUp(true, false, {511, 310});
    EXPECT_EQ(zoneWindow.position, (ZonePoint{501, 300}));
    EXPECT_TRUE(editor->shown);
    editor->minimized = true;
    zone->Image1DblClick();
    EXPECT_FALSE(editor->minimized);
    EXPECT_TRUE(editor->shown);
}

TEST_F(ZoneControllerTest, DragOverTargetsTheNodeUnderTheCursorAndTheBarAppends)
{
    TreeNode* a = AddPage(nullptr, "A", "a", "<html><body>a</body></html>");
    TreeNode* b = AddPage(a, "B", "b", "<html><body>b</body></html>");
    SaveTree();
    tree.Clear();
    tree.SetLoaded(false);
    Make();

    // The first move already aims at the editor's node: the zone did not answer it with an
    // empty tree (a refusal under the pointer).
    zone->DragOver();
    EXPECT_TRUE(zone->Expanded());
    EXPECT_TRUE(zoneWindow.expanded);
    ASSERT_NE(editor, nullptr);
    a = tree.NodeAt(0);
    b = tree.NodeAt(1);
    EXPECT_EQ(tree.Selected(), a);  // the editor's first node was selected
    ASSERT_EQ(zone->ZoneTree().Count(), 2u);
    EXPECT_EQ(clips->ClipTarget(), a);
    EXPECT_EQ(zoneWindow.status, "Add ChildNode to \"A\"");

    // Second move: the copy stays; the cursor on B's indent inserts before it.
    zoneWindow.hit = {};
    zone->DragOver();
    ASSERT_EQ(zone->ZoneTree().Count(), 2u);
    zoneWindow.hit = ZoneTreeHit{zone->ZoneTree().NodeAt(1), true, kHitOnIndent, false};
    zone->DragOver();
    EXPECT_TRUE(zone->DropAllowed());
    EXPECT_EQ(clips->ClipTarget(), b);
    EXPECT_EQ(clips->ClipMode, Attach::InsertBefore);
    EXPECT_TRUE(settings.DragCreateNew);
    EXPECT_EQ(zoneWindow.status, "Insert to \"B\"");

    zoneWindow.hit = ZoneTreeHit{nullptr, false, 0, true};
    zone->DragOver();
    EXPECT_FALSE(settings.DragCreateNew);
    EXPECT_EQ(zoneWindow.status, kAppendStatus);

    // Dropped text on the bar goes into the page open in the editor.
    settings.CurrentPageFile = File("a");
    zone->DropText("appended words");
    EXPECT_FALSE(zone->Expanded());
    EXPECT_NE(Page("a").find("appended words"), std::string::npos);
    EXPECT_EQ(tree.Count(), 2u);
}

// A big collection's tree is not copied at every drag: the zone's copy is made once and follows
// each change of the collection's tree as it happens, also between drags and during one.
TEST_F(ZoneControllerTest, TheZonesCopyOfTheTreeFollowsTheCollectionsChanges)
{
    TreeNode* a = AddPage(nullptr, "A", "a", "a");
    TreeNode* b = AddPage(nullptr, "B", "b", "b");
    SaveTree();
    tree.SetLoaded(true);
    Make();
    zone->DragOver();
    const std::uint64_t copyOfA = zone->ZoneTree().NodeAt(0)->Serial();
    zone->DragLeave();
    EXPECT_FALSE(zone->Expanded());

    editor->SelectNode(b);  // a new selection is aimed at, from the same copy
    zone->DragOver();
    EXPECT_EQ(clips->ClipTarget(), b);
    EXPECT_EQ(zone->ZoneTree().Selected(), zone->ZoneTree().NodeAt(1));
    zone->DropText("words");  // a child of B
    EXPECT_EQ(TreeShape(zone->ZoneTree()), "A B -words ");

    tree.SetText(b, "Renamed\tB");
    TreeNode* c = tree.AddNode(a, Attach::LastChild, "C");
    tree.MoveNode(b, a, Attach::InsertBefore);
    EXPECT_EQ(TreeShape(zone->ZoneTree()), "Renamed B -words A -C ");
    tree.MoveNode(c, nullptr, Attach::FirstSibling);
    tree.Delete(tree.NodeAt(2));  // "words"
    EXPECT_EQ(TreeShape(zone->ZoneTree()), "C Renamed B A ");

    editor->SelectNode(b);
    zone->DragOver();
    EXPECT_EQ(zone->ZoneTree().NodeAt(2)->Serial(), copyOfA);  // not copied again
    EXPECT_EQ(clips->ClipTarget(), b);
    EXPECT_EQ(zone->ZoneTree().Selected(), zone->ZoneTree().NodeAt(1));

    // During a drag: the copy of a node aims at that node, also after a node before it went;
    // the copy of the node that went is gone from the zone's tree with it.
    TreeNode* secondCopy = zone->ZoneTree().NodeAt(1);
    const std::uint64_t firstCopy = zone->ZoneTree().NodeAt(0)->Serial();
    tree.Delete(tree.NodeAt(0));
    EXPECT_EQ(zone->ZoneTree().Find(firstCopy), nullptr);
    zoneWindow.hit = ZoneTreeHit{secondCopy, true, kHitOnLabel, false};
    zone->DragOver();
    EXPECT_EQ(clips->ClipTarget(), b);
    zone->DropText("more");
    EXPECT_EQ(TreeShape(tree), "Renamed\tB -more A ");
    EXPECT_EQ(TreeShape(zone->ZoneTree()), "Renamed B -more A ");
}

// Once the zone is shown the editor is made, hidden, in one step and its tree loaded, with the
// zone's copy of it, in the next: the first drag of a run finds both made. Nothing is prepared
// once the program ends.
TEST_F(ZoneControllerTest, ThePreparedEditorHoldsTheTreeAndTheZonesCopyBeforeTheFirstDrag)
{
    AddPage(nullptr, "A", "a", "a");
    AddPage(nullptr, "B", "b", "b");
    SaveTree();
    tree.Clear();
    tree.SetLoaded(false);  // as at the start: the tree is on disk only
    Make();
    EXPECT_TRUE(zone->PrepareEditorStep());
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(tree.Loaded());
    EXPECT_FALSE(zone->PrepareEditorStep());
    EXPECT_TRUE(tree.Loaded());
    EXPECT_EQ(TreeShape(zone->ZoneTree()), "A B ");
    EXPECT_FALSE(editor->shown);
    EXPECT_FALSE(zone->Expanded());
    EXPECT_TRUE(dialogs.messages.empty());
    const std::uint64_t copyOfA = zone->ZoneTree().NodeAt(0)->Serial();
    zone->DragOver();
    EXPECT_EQ(zone->ZoneTree().NodeAt(0)->Serial(), copyOfA);  // not copied again
    EXPECT_EQ(clips->ClipTarget(), tree.NodeAt(0));

    Make();
    editor = nullptr;
    zone->Exit1Click();
    EXPECT_FALSE(zone->PrepareEditorStep());
    EXPECT_EQ(editor, nullptr);
}

// A collection whose tree cannot be read is told once, when the editor is prepared, as it was
// at the first drag; the drag tells nothing more and the tree is not saved over the files.
TEST_F(ZoneControllerTest, AnUnreadableCollectionIsToldOnceWhenTheEditorIsPrepared)
{
    fs::create_directory(Dir() + "tvframe");
    temp.write("Collection/tvdata", "a\r\n");
    tree.SetLoaded(false);
    Make();
    while (zone->PrepareEditorStep()) {
    }
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("could not be read"), std::string::npos) << dialogs.messages[0];
    zone->DragOver();
    zone->DropText("words");
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_NE(dialogs.messages[1].find("is not saved"), std::string::npos) << dialogs.messages[1];
    EXPECT_TRUE(fs::is_directory(Dir() + "tvframe"));
}

TEST_F(ZoneControllerTest, WhatTheStatusSaysAtTheDropIsWhatTheDropDoes)
{
    AddPage(AddPage(nullptr, "A", "a", "a"), "B", "b", "b");
    AddPage(nullptr, "C", "c", "c");
    SaveTree();
    tree.Clear();
    tree.SetLoaded(false);
    Make();
    auto node = [&](const char* caption) {
        TreeNode* found = nullptr;
        zone->ZoneTree().ForEach([&](TreeNode& n) { found = n.Text() == caption ? &n : found; });
        return found;
    };
    // Aims at the node `under` the pointer (none: nullptr) with the `hit` there, after passing
    // over `via`, the node last under the pointer; checks the status and drops a text there.
    auto dropAt = [&](const char* via, const char* under, bool inTree, unsigned hit, const std::string& status,
                      const std::string& text) {
        zoneWindow.hit = {};
        zone->DragOver();
        zone->DragOver();
        zoneWindow.hit = ZoneTreeHit{node(via), true, kHitOnLabel, false};
        zone->DragOver();
        zoneWindow.hit = ZoneTreeHit{under ? node(under) : nullptr, inTree, hit, false};
        zone->DragOver();
        EXPECT_EQ(zoneWindow.status, status) << text;
        zone->DropText(text);
    };
    dropAt("B", "B", true, kHitOnLabel, "Add ChildNode to \"B\"", "child");
    EXPECT_EQ(TreeShape(tree), "A -B --child C ");
    dropAt("C", "C", true, kHitOnIndent, "Insert to \"C\"", "before");
    EXPECT_EQ(TreeShape(tree), "A -B --child before C ");
    dropAt("A", "A", true, kHitOnButton, "Insert to \"A\"", "first");
    EXPECT_EQ(TreeShape(tree), "first A -B --child before C ");
    // Below the last row no node is under the pointer: the one passed last gets a sibling.
    dropAt("B", nullptr, true, kHitNowhere, "Add SiblingNode to \"B\"", "sibling");
    EXPECT_EQ(TreeShape(tree), "first A -B --child -sibling before C ");
    // Off the tree (over the status line) a drop is a child again, and the status says so.
    dropAt("C", nullptr, false, 0, "Add ChildNode to \"C\"", "off the tree");
    EXPECT_EQ(TreeShape(tree), "first A -B --child -sibling before C -off the tree ");
}

TEST_F(ZoneControllerTest, InAnEmptyCollectionTheZoneSaysADropMakesTheFirstNodeAndItDoes)
{
    Make();
    zone->DragOver();
    zoneWindow.hit = ZoneTreeHit{nullptr, true, kHitNowhere, false};
    zone->DragOver();
    EXPECT_EQ(zoneWindow.status, kFirstNodeStatus);
    zone->DropText("the very first clip");
    EXPECT_EQ(TreeShape(tree), "the very first clip ");
}

TEST_F(ZoneControllerTest, ADropOnTheTreeMakesAChildPageAndADragFromTheEditorStoresNothing)
{
    AddPage(nullptr, "A", "a", "<html><body>a</body></html>");
    Make();
    zone->DragOver();
    zone->DragOver();
    zoneWindow.hit = ZoneTreeHit{zone->ZoneTree().NodeAt(0), true, kHitOnLabel, false};
    zone->DragOver();
    zone->DropText("hello zone");
    ASSERT_EQ(tree.Count(), 2u);
    TreeNode* child = tree.NodeAt(1);
    EXPECT_EQ(child->Parent(), tree.NodeAt(0));
    EXPECT_EQ(Page(child->PageId()), "hello zone\r\n");

    zoneWindow.appActive = true;
    editor->active = true;
    zone->DragOver();
    EXPECT_FALSE(zone->DropAllowed());
    zone->DropText("from the editor");
    EXPECT_EQ(tree.Count(), 2u);
    EXPECT_FALSE(zone->Expanded());
}

TEST_F(ZoneControllerTest, TheHoverTimerExpandsANodeTheCursorRestsOnEveryTwoTicks)
{
    AddPage(nullptr, "A", "a", "x");
    Make();
    zone->DragOver();
    zone->DragOver();
    zoneWindow.hit = ZoneTreeHit{zone->ZoneTree().NodeAt(0), true, kHitOnLabel, false};
    zone->DragOver();
    zone->TVTimerTimer();
    EXPECT_TRUE(zoneWindow.expandedNodes.empty());
    zone->TVTimerTimer();
    ASSERT_EQ(zoneWindow.expandedNodes.size(), 1u);
    zone->TVTimerTimer();
    zone->TVTimerTimer();
    EXPECT_EQ(zoneWindow.expandedNodes.size(), 2u);
}

TEST_F(ZoneControllerTest, TheEditorsDeferredActionsRunThroughTheZone)
{
    Make();
    zone->EnsureEditorForm();
    editor->sink(ZoneAction::CopyOnly, 100, 1);
    timer.Advance(100);
    EXPECT_EQ(zoneWindow.ctrlC, 1);
    // The paste waits for the source to have taken the clipboard (or for the wait to end).
    editor->sink(ZoneAction::CopyAndPaste, 100, 1);
    timer.Advance(100);
    EXPECT_EQ(zoneWindow.ctrlC, 2);
    EXPECT_NE(session->PendingDocumentWork(), DocumentWork::PasteThenLocalize);
    ASSERT_TRUE(zoneWindow.afterClipboardChange);
    std::exchange(zoneWindow.afterClipboardChange, nullptr)();
    EXPECT_EQ(session->PendingDocumentWork(), DocumentWork::PasteThenLocalize);
    editor->sink(static_cast<ZoneAction>(3000), 100, 1);  // no such action: nothing happens
    timer.Advance(100);
    EXPECT_EQ(zoneWindow.ctrlC, 2);
}

// Where the focus follows the pointer, a drag on its way over the zone deactivates the program.
TEST_F(ZoneControllerTest, ADeactivationCollapsesTheZoneButNotWhileADragIsOverIt)
{
    AddPage(nullptr, "A", "a", "a");
    Make();
    zone->DragOver();
    zone->ApplicationDeactivate();
    EXPECT_TRUE(zone->Expanded());
    zone->DragOver();
    zone->DropText("dropped");
    EXPECT_FALSE(zone->Expanded());
    EXPECT_EQ(TreeShape(tree), "A -dropped ");

    zone->DragOver();
    zone->DragLeave();
    zone->ExpandZone(true);  // open with no drag over it
    zone->ApplicationDeactivate();
    EXPECT_FALSE(zone->Expanded());
}

TEST_F(ZoneControllerTest, ReloadIsAskedWhenThePageFileChangedAndNotAgainAfterNo)
{
    TreeNode* a = AddPage(nullptr, "A", "a", "one");
    tree.Select(a);
    settings.MonitorFileChange = true;
    settings.CurrentPageFile = File("a");
    Make();
    zone->EnsureEditorForm();
    zone->ApplicationDeactivate();
    EXPECT_NE(settings.CurrentPageTime, 0);
    settings.CurrentPageTime -= 1.0;  // as if the file had changed since
    dialogs.answer = false;
    zone->ApplicationActivate();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0],
              "Reload: A has been changed by another application.\r\n\r\nDo you want to reload it?");
    zone->ApplicationDeactivate();
    zone->ApplicationActivate();
    EXPECT_EQ(dialogs.questions.size(), 1u);
}

TEST_F(ZoneControllerTest, MenuCommandsWithoutAnEditorTellTheUserOnce)
{
    ZoneControllerDeps deps{settings, zoneWindow, dialogs, launcher, timer};
    deps.editorFactory = [](const ZoneCommandRunner&) { return std::unique_ptr<ZoneEditor>(); };
    ZoneController noEditor(std::move(deps));
    noEditor.Image1DblClick();
    noEditor.Add1Click();
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{kEditorUnavailable, kEditorUnavailable}));
    noEditor.DragOver();  // a drag never pops up a box
    EXPECT_EQ(dialogs.messages.size(), 2u);
    noEditor.Help1Click();
    EXPECT_EQ(launcher.opened, std::vector<std::string>{"help.chm"});
}

TEST_F(ZoneControllerTest, MenuCommandsShowTheEditorAndRunItsOwnCommands)
{
    AddPage(nullptr, "A", "a", "<html><body>a</body></html>");
    tree.Select(tree.NodeAt(0));
    Make();
    clipSourceUrl = "http://left/over";
    zone->AddClipboardContents1Click();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->shown);
    EXPECT_EQ(clipSourceUrl, "");
    EXPECT_EQ(editor->commands, std::vector<std::string>{"add clipboard contents"});
    EXPECT_EQ(editor->fronts, 1);

    zone->Add1Click();
    EXPECT_EQ(editor->commands.back(), "add node");
    EXPECT_EQ(views.active, kViewHtml);
    EXPECT_EQ(views.log.back(), "html load " + File("a"));  // switched with loading

    // Paste Clipboard Contents: into the open document in the HTML view; from another view
    // the paste waits for the page to load.
    views.clipboardHtml = "<p>pasted</p>";
    zone->CopyClipboardContents1Click();
    EXPECT_EQ(views.log.back(), "html paste");
    views.active = kViewBrowse;
    zone->CopyClipboardContents1Click();
    EXPECT_EQ(session->PendingDocumentWork(), DocumentWork::PasteThenLocalize);
    EXPECT_EQ(views.active, kViewHtml);

    zone->Options1Click();
    zone->About1Click();
    EXPECT_EQ(zoneWindow.log, (std::vector<std::string>{"options", "about"}));
}

}  // namespace
}  // namespace ql::test
