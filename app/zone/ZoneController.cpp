#include "app/zone/ZoneController.h"

#include "app/collection/TreeText.h"
#include "app/editor/session/ClipIntake.h"
#include "app/editor/session/PageSession.h"
#include "app/zone/KeptClips.h"
#include "app/zone/StartupPlan.h"
#include "app/zone/ZoneTargeting.h"
#include "foundation/PageLimit.h"
#include "foundation/VekCollectClass.h"
#include "platform/core/ErrorLog.h"
#include "platform/core/Launcher.h"
#include "platform/core/SafeFile.h"

#include <cstdio>

namespace ql {

namespace {

// Runs one step of a handler; a step that throws counts as failed.
template <class F>
bool Guarded(F&& step)
{
    return GuardHandler("drop zone", std::forward<F>(step));
}

// The clip file's text with CR LF line ends, or nothing when it is no readable regular file of
// a page's size (a pipe is refused without waiting for a writer).
std::optional<std::string> ReadClipText(const std::string& file)
{
    if (file.empty())
        return std::nullopt;
    std::optional<std::string> bytes = ReadFileBytes(file, kMaxPageBytes);
    if (!bytes)
        return std::nullopt;
    return JoinLinesCrLf(SplitLines(*bytes));
}

}  // namespace

ZoneController::ZoneController(ZoneControllerDeps deps)
    : settings_(deps.settings),
      window_(deps.window),
      dialogs_(deps.dialogs),
      launcher_(deps.launcher),
      scheduler_(deps.actionTimer),
      editorFactory_(std::move(deps.editorFactory)),
      runCommand_(std::move(deps.runCommand)),
      args_(std::move(deps.args)),
      trayAvailable_(deps.trayAvailable),
      saveSettings_(std::move(deps.saveSettings)),
      appDir_(std::move(deps.appDir)),
      handOverLimits_(deps.handOverLimits)
{
    // Clips an earlier run took and did not store come first: they are loaded before a
    // hand-over can be taken, which the event loop may deliver before the zone is shown.
    for (ClipHandOver& h : LoadKeptClips(KeptClipsFolder())) {
        pendingBytes_ += h.Text.size();
        pending_.push_back(std::move(h));
    }
}

ZoneEditor* ZoneController::EnsureEditorForm()
{
    if (editor_)
        return editor_.get();
    if (editorFailed_)
        return nullptr;
    if (editorFactory_ && !GuardHandler("editor window", [&] { editor_ = editorFactory_(runCommand_); }))
        editor_.reset();
    if (!editor_) {
        editorFailed_ = true;
        LogError("", kEditorUnavailable);
        return nullptr;
    }
    if (savingStopped_)
        editor_->Session().StopSaving();
    editor_->SetActionSink(
        [this](ZoneAction action, int intervalMs, int ticks) { ScheduleAction(action, intervalMs, ticks); });
    // From now on the zone's copy follows the editor's tree, its load included: a drag after
    // the editor was opened finds the copy made.
    zoneCopy_.Follow(editor_->Tree());
    return editor_.get();
}

bool ZoneController::PrepareEditorStep()
{
    if (exiting_ || savingStopped_)
        return false;
    if (!editor_)
        return EnsureEditorForm() != nullptr;
    // What the first move of a drag does: the tree loaded, the zone's copy aimed at the editor's
    // node (the zone's tree lays itself out for it while hidden).
    CopyEditorTreeToZone(*editor_);
    return false;
}

ZoneEditor* ZoneController::RequireEditor()
{
    ZoneEditor* editor = EnsureEditorForm();
    if (!editor)
        dialogs_.ShowMessage(kEditorUnavailable);
    return editor;
}

void ZoneController::ApplyZoneVisibility()
{
    window_.SetZoneVisible(ZoneShouldBeVisible(settings_.showDragForm, trayAvailable_));
}

// ---- the window --------------------------------------------------------------------------

void ZoneController::ExpandZone(bool expand)
{
    expanded_ = expand;
    if (!expand) {
        window_.ShowPanel(false);
        // The start-up hide runs on the same timer and must not be lost to an early collapse.
        if (hoverTag_ != kStartupHideTag)
            window_.SetHoverTimer(false, kHoverTimerMs);
        hoverSerial_ = 0;
        return;
    }
    ZonePoint at = KeepExpandedZoneOnScreen(window_.Position(), window_.PanelSize(), window_.ScreenSize());
    if (!(at == window_.Position()))
        window_.MoveTo(at);
    window_.ShowPanel(true);
    window_.SetHoverTimer(true, kHoverTimerMs);
}

void ZoneController::PlaceZone()
{
    ExpandZone(false);
    window_.MoveTo(
        ql::PlaceZone(settings_.DragZoneLeft, settings_.DragZoneTop, window_.ImageSize(), window_.ScreenSize()));
    placed_ = true;
}

void ZoneController::FormShow()
{
    PlaceZone();
    window_.SetHintPause(kHintPauseMs);
    // Only a clip file that can be read is taken: without one no node would be worth making.
    StartupPlan plan = PlanStartup(args_, settings_.ShowMainForm,
                                   [](const std::string& f) { return ReadClipText(f).has_value(); });
    if (plan.handOver || !pending_.empty()) {
        if (ZoneEditor* editor = EnsureEditorForm())
            editor->FormShow();
        if (plan.handOver && TakeHandOver(*plan.handOver) != HandOverReply::Taken)
            plan.action = ZoneAction::None;  // gone since the plan was made
        if (!pending_.empty())
            plan.action = ZoneAction::SaveHomepage;
    }
    if (plan.action != ZoneAction::None)
        ScheduleAction(plan.action, kActionIntervalMs, 1);
    window_.SetPanelHeight(window_.ScreenSize().Height * 3 / 5);
    window_.SetHint(kZoneHint);
    if (!settings_.showDragForm) {
        hoverTag_ = kStartupHideTag;
        window_.SetHoverTimer(true, 1);
    }
}

void ZoneController::TVTimerTimer()
{
    if (hoverTag_ == kStartupHideTag) {
        hoverTag_ = 0;
        ApplyZoneVisibility();
        window_.SetHoverTimer(false, kHoverTimerMs);
    }
    ZoneTreeHit hit = window_.HitTestZoneTree();
    if (hit.node && hit.node == HoverNode())
        ++hoverTag_;
    else
        hoverTag_ = 0;
    if (hoverTag_ >= 2) {
        hoverTag_ = 0;
        window_.ExpandZoneTreeNode(hit.node);
    }
}

void ZoneController::Image1MouseDown(ZonePoint local, ZonePoint screen) { mover_.Down(local, screen); }

void ZoneController::Image1MouseMove(ZonePoint local)
{
    if (auto by = mover_.Move(local)) {
        if (by->X == 0 && by->Y == 0)
            return;
        ZonePoint at = window_.Position();
        window_.MoveTo(ZonePoint{at.X + by->X, at.Y + by->Y});
    }
}

void ZoneController::Image1MouseUp(bool leftButton, bool doubleClick, ZonePoint screen)
{
    if (mover_.Up(leftButton, doubleClick, screen))
        Image1DblClick();
}

void ZoneController::Image1DblClick()
{
    ZoneEditor* editor = RequireEditor();
    if (!editor)
        return;
    if (editor->IsMinimized())
        editor->Restore();
    else
        editor->SetShown(!editor->IsShown());
}

void ZoneController::ApplicationDeactivate()
{
    // A drag over the zone keeps it open: where the keyboard focus follows the pointer (an X
    // display without a window manager) the drag itself deactivates the program on its way.
    if (!dragOverZone_)
        ExpandZone(false);
    if (settings_.MonitorFileChange && editor_)
        settings_.CurrentPageTime = FileExists(settings_.CurrentPageFile) ? GetFileDateTime(settings_.CurrentPageFile)
                                                                          : 0;
}

void ZoneController::ApplicationActivate()
{
    if (!editor_ || !settings_.MonitorFileChange || settings_.CurrentPageTime == 0 ||
        !FileExists(settings_.CurrentPageFile) ||
        GetFileDateTime(settings_.CurrentPageFile) == settings_.CurrentPageTime)
        return;
    TreeNode* selected = editor_->Tree().Selected();
    std::string text = (selected ? selected->Text() : std::string()) + " has been changed by another application." +
                       "\r\n\r\nDo you want to reload it?";
    if (dialogs_.AskYesNo("Reload", text))
        editor_->Session().ShowCurrentPage("");
}

// ---- the tray menu -----------------------------------------------------------------------

void ZoneController::HideDrogZone1Click()
{
    settings_.showDragForm = !settings_.showDragForm;
    ApplyZoneVisibility();
}

void ZoneController::AddClipboardContents1Click()
{
    ZoneEditor* editor = RequireEditor();
    if (!editor)
        return;
    editor->Session().ClipSourceUrl().clear();
    editor->SetShown(true);
    editor->AddClipboardContents();
    editor->BringToFront();
}

void ZoneController::Add1Click()
{
    ZoneEditor* editor = RequireEditor();
    if (!editor)
        return;
    editor->SetShown(true);
    editor->AddNode();
    editor->SwitchView(kViewHtml, true);
    editor->BringToFront();
}

void ZoneController::CopyClipboardContents1Click()
{
    ZoneEditor* editor = RequireEditor();
    if (!editor)
        return;
    editor->Session().ClipSourceUrl().clear();
    editor->SetShown(true);
    if (editor->ActiveView() == kViewHtml) {
        editor->PasteIntoHtmlView();
    } else {
        editor->Session().PasteIntoNextDocument();
        editor->SwitchView(kViewHtml, true);
    }
    editor->BringToFront();
}

void ZoneController::Options1Click() { window_.ShowOptions(); }
void ZoneController::About1Click() { window_.ShowAbout(); }
void ZoneController::Help1Click() { launcher_.OpenWithDesktop(appDir_ + "help.chm"); }

std::string ZoneController::Exit1Click(ExitBy by)
{
    if (exiting_)
        return {};
    exiting_ = true;
    if (savingStopped_) {
        window_.Terminate();
        return {};
    }
    std::vector<std::string> failed;
    if (editor_) {
        if (by == ExitBy::Outside)
            editor_->SetUnattended();
        if (!Guarded([&] { return editor_->SavePlacement(); }))
            failed.push_back("the editor window's placement");
        // Without a selected node the state has no node to remember, which is no failure;
        // failed writes have been reported by the session in any case.
        if (!Guarded([&] { return editor_->Session().SaveEditorState() || !editor_->Tree().Selected(); }))
            failed.push_back("the open page and the collection tree");
    }
    // Until the zone has been put at its stored place, the window is wherever the window manager
    // first showed it; that place is no choice of the user's and must not replace the stored one.
    if (placed_) {
        ZonePoint at = window_.Position();
        settings_.DragZoneTop = at.Y;
        settings_.DragZoneLeft = at.X;
    }
    if (saveSettings_ && !Guarded([&] { return saveSettings_(); }))
        failed.push_back("the settings (gleanhoard.ini)");
    TellWaitingClips();
    window_.Terminate();
    if (failed.empty())
        return {};
    std::string text = "Quillory could not save ";
    for (std::size_t i = 0; i < failed.size(); ++i)
        text += (i ? (i + 1 == failed.size() ? " and " : ", ") : "") + failed[i];
    return text + ".";
}

void ZoneController::InstanceClaimTaken(const std::string& problem)
{
    if (exiting_ || savingStopped_)
        return;
    savingStopped_ = true;
    if (editor_)
        editor_->Session().StopSaving();
    LogError("single instance", problem + "; this instance ends without saving");
    // An exit while the box waits (a signal) closes it and ends the same way.
    dialogs_.ShowMessage(kClaimTakenMessage);
    Exit1Click(ExitBy::Outside);
}

// ---- drags and drops ---------------------------------------------------------------------

void ZoneController::CopyEditorTreeToZone(ZoneEditor& editor)
{
    editor.Session().LoadTreeOnce();
    CollectionTree& tree = editor.Tree();
    if (!tree.Empty() && !tree.Selected())
        editor.SelectNode(tree.NodeAt(0));
    // The copy follows the collection's tree change by change: a big tree is copied whole once,
    // not at every drag, and the copy of a node stands for that node while both exist.
    zoneCopy_.Follow(tree);
    TreeNode* mirror = zoneCopy_.CopyOf(tree.Selected());
    zoneTree_.Select(mirror);
    if (mirror)
        window_.SetZoneDropHighlight(mirror);
}

TreeNode* ZoneController::OriginalOf(const TreeNode* copy) const
{
    return editor_ ? zoneCopy_.OriginalOf(copy) : nullptr;
}

void ZoneController::DragOver()
{
    dragOverZone_ = true;
    if (window_.ApplicationActive() && editor_ && editor_->IsActiveWindow()) {
        dropAllowed_ = false;  // the drag comes from our own editor
        return;
    }
    dropAllowed_ = true;
    // The first move of a drag: the copy is brought up to date and aims at the editor's node.
    if (!expanded_ || zoneTree_.Empty()) {
        if (ZoneEditor* editor = EnsureEditorForm())
            CopyEditorTreeToZone(*editor);
    }
    if (!expanded_)
        ExpandZone(true);

    ZoneTreeHit hit = window_.HitTestZoneTree();
    hoverSerial_ = hit.node ? hit.node->Serial() : 0;
    if (hit.node)
        zoneTree_.Select(hit.node);
    if (!editor_)
        return;
    // Every move says what a drop there does, so the status never tells of an earlier place.
    TreeNode* selected = zoneTree_.Selected();
    const ZoneAim aim = AimZoneDrop(hit, selected, editor_->Tree().Empty());
    ClipIntake& clips = editor_->Clips();
    clips.ClipMode = aim.clipMode;
    editor_->Session().AppSettings().DragCreateNew = aim.createNew;
    window_.SetStatusText(aim.status);
    clips.SetClipTarget(OriginalOf(selected));
}

void ZoneController::EndDrag()
{
    dragOverZone_ = false;
    ExpandZone(false);
}

void ZoneController::DragLeave() { EndDrag(); }

void ZoneController::DropHTML(const std::string& url, const StringList& htmlLines, const std::string& selText)
{
    EndDrag();
    if (dropAllowed_ && editor_)
        editor_->Clips().DropHTMLClip(url, htmlLines, selText);
}

void ZoneController::DropText(const std::string& text)
{
    EndDrag();
    if (dropAllowed_ && editor_)
        editor_->Clips().AddTextClip(text);
}

void ZoneController::DropURL(const std::string& url, const std::string& urlScript)
{
    EndDrag();
    if (dropAllowed_ && editor_)
        editor_->Clips().AddUrlClip(url, urlScript);
}

// ---- the hand-over and the deferred actions ----------------------------------------------

HandOverReply ZoneController::TakeHandOver(ClipHandOver h)
{
    // The clip file is read now: a later capture may rewrite the same file while this one
    // waits for its dialog. Without one there is no clip, and no node is made for it.
    std::optional<std::string> text = ReadClipText(h.File);
    if (!text) {
        LogError("hand-over", "refused: \"" + h.File + "\" is no readable clip file");
        return HandOverReply::NoClipFile;
    }
    // Every clip taken is the user's and gets its own dialog; what cannot wait is refused, and
    // its sender says so.
    if (!pending_.empty() &&
        (pending_.size() >= handOverLimits_.clips || pendingBytes_ + text->size() > handOverLimits_.bytes)) {
        LogError("hand-over", "refused \"" + h.Title + "\": " + std::to_string(pending_.size()) +
                                  " clips wait for their Save homepage dialog");
        return HandOverReply::Busy;
    }
    h.Text = std::move(*text);
    // "Taken" outlasts a kill or a power cut: the clip is on disk before the sender hears it.
    if (!KeepClip(h, KeptClipsFolder()))
        return HandOverReply::NotKept;  // logged
    pendingBytes_ += h.Text.size();
    pending_.push_back(std::move(h));
    return HandOverReply::Taken;
}

std::string ZoneController::KeptClipsFolder() const { return appDir_ + kKeptClipsFolder; }

void ZoneController::TellKeptForNextStart(const ClipHandOver& h)
{
    LogError("kept clips", "the clip \"" + h.Title + "\" waits for its Save homepage dialog at the next start");
}

void ZoneController::TellWaitingClips() const
{
    // Each was kept when it was taken. The clip of an open dialog is told of once the dialog
    // has ended: its save may still finish.
    for (const ClipHandOver& h : pending_)
        TellKeptForNextStart(h);
}

std::int64_t ZoneController::HandOver(const std::string& text)
{
    ClipHandOver h = ParseHandOverText(text);
    const std::string file = h.File;
    HandOverReply reply = TakeHandOver(std::move(h));
    // The sender tells the user why: a clip beyond a page's size is readable, only too large.
    if (reply == HandOverReply::NoClipFile && !file.empty() &&
        GetFileSize(file) > static_cast<std::int64_t>(kMaxPageBytes))
        reply = HandOverReply::ClipTooLarge;
    if (reply != HandOverReply::Taken)
        return static_cast<std::int64_t>(reply);
    // The editor is shown when the clip's dialog is, not here: what showing it may bring up (a
    // box of its tree's load) would hold the sender's answer for as long as it stays open.
    ScheduleAction(ZoneAction::SaveHomepage, kActionIntervalMs, 1);
    return static_cast<std::int64_t>(HandOverReply::Taken);
}

void ZoneController::ScheduleAction(ZoneAction action, int intervalMs, int ticks)
{
    if (exiting_)
        return;
    scheduler_.ScheduleAction(action, intervalMs, ticks);
}

void ZoneController::ShowSaveHomepage()
{
    ZoneEditor* editor = nullptr;
    if (exiting_ || dialogOpen_ || pending_.empty() || !(editor = RequireEditor()))
        return;
    dialogOpen_ = true;  // a box of the editor's showing lets the timer run meanwhile
    Guarded([&] {
        editor->FormShow();
        return true;
    });
    dialogOpen_ = false;
    if (exiting_ || pending_.empty())
        return;
    ClipHandOver h = std::move(pending_.front());
    pending_.pop_front();
    pendingBytes_ -= h.Text.size();
    dialogOpen_ = true;
    struct Closed {
        ZoneController& zone;
        ClipHandOver& clip;
        SaveHomepageEnd end = SaveHomepageEnd::Failed;
        ~Closed()
        {
            zone.dialogOpen_ = false;
            // The clip's file goes once the clip is in the collection or the user discarded it.
            // An exit that closed the dialog, or the box of its failed save, leaves it for the
            // next start; a save that failed while the program runs (the user was told why)
            // offers the clip again, first in line.
            if (end == SaveHomepageEnd::Saved || (end == SaveHomepageEnd::Cancelled && !zone.exiting_)) {
                ForgetKeptClip(clip);
            } else if (zone.exiting_) {
                TellKeptForNextStart(clip);
            } else {
                zone.pendingBytes_ += clip.Text.size();
                zone.pending_.push_front(std::move(clip));
            }
            // Hand-overs that came while the dialog was open get theirs now, one after another.
            if (!zone.pending_.empty())
                zone.ScheduleAction(ZoneAction::SaveHomepage, kActionIntervalMs, 1);
        }
    } closed{*this, h};
    window_.BringApplicationToFront();
    closed.end = window_.ShowSaveHomepage(h);
}

void ZoneController::Timer1Timer()
{
    if (savingStopped_)
        return;  // nothing this instance would start may be saved
    EnsureEditorForm();
    switch (scheduler_.Tick()) {
    case ZoneAction::ShowEditor:
        if (editor_)
            editor_->SetShown(true);
        break;
    case ZoneAction::CopyAndPaste:
        Guarded([&] {
            // The source copies a moment after the keys: the paste waits until it has.
            const std::uint64_t before = window_.ClipboardChanges();
            window_.SendCtrlC();
            window_.AfterClipboardChange(before, kCopyWaitMs, [this] {
                if (editor_ && !exiting_ && !savingStopped_)
                    editor_->RunClipboardPaste();
            });
            return true;
        });
        break;
    case ZoneAction::SaveHomepage:
        Guarded([&] {
            ShowSaveHomepage();
            return true;
        });
        break;
    case ZoneAction::CopyOnly:
        window_.SendCtrlC();
        break;
    case ZoneAction::None:
        break;
    }
}

}  // namespace ql
