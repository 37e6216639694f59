/*
 * Adapts the editor window to the zone's editor interface. The factory builds the window with its
 * Options, About and Exit callbacks routed to zone commands, then wraps it in an adapter whose
 * methods forward to the window. The adapter holds the window through a weak reference, so most
 * calls check it first and do nothing or return a default once the window is gone. The shared
 * dialog object gets its inner dialogs twice: without a parent while the window is built, then
 * parented to the finished window.
 */
#include "app/zone/EditorFormZone_wx.h"

#include "app/editor/EditorDialogs_wx.h"
#include "app/editor/EditorForm_wx.h"
#include "app/editor/session/UnattendedDialogs.h"
#include "foundation/VekAdvClass_wx.h"
#include "platform/gui/HtmlEditControl_wx.h"

#include <wx/weakref.h>

namespace ql {

namespace {

// The editor window lives as long as the program (closing it hides it); the zone's editor is
// dropped before the windows go at exit.
class EditorFormZoneEditor : public ZoneEditor {
public:
    EditorFormZoneEditor(TEditorForm* form, UnattendedDialogs& boxes) : form_(form), boxes_(boxes)
    {
        // Replaces the parentless dialogs that the factory set while building the window, so boxes
        // now open over the editor window.
        boxes_.SetInner(std::make_unique<WxEditorDialogs>(form));
    }
    ~EditorFormZoneEditor() override
    {
        // Clears the sink set through SetActionSink, so the window stops calling into the zone
        // once the zone drops its editor.
        if (form_)
            form_->Actions().Schedule = nullptr;
    }

    PageSession& Session() override { return form_->Session(); }
    ClipIntake& Clips() override { return form_->Clips(); }
    // Once the window is gone, this reports the browse view.
    int ActiveView() const override { return form_ ? form_->ActiveView() : kViewBrowse; }
    void SwitchView(int view, bool load) override
    {
        if (form_)
            form_->SwitchView(view, load);
    }
    void PasteIntoHtmlView() override
    {
        if (form_ && form_->HtmlEditor)
            form_->HtmlEditor->ExecCommand(web::DECMD_PASTE, 2);
    }
    void FormShow() override
    {
        if (form_)
            form_->FormShow();
    }
    bool IsShown() const override { return form_ && form_->IsShown(); }
    void SetShown(bool shown) override
    {
        if (form_)
            form_->Show(shown);
    }
    bool IsMinimized() const override { return form_ && form_->IsIconized(); }
    void Restore() override
    {
        if (!form_)
            return;
        form_->Iconize(false);
        form_->Show();
    }
    void BringToFront() override
    {
        if (form_)
            form_->BringEditorToFront();
    }
    bool IsActiveWindow() const override { return form_ && form_->IsActive(); }
    void SelectNode(TreeNode* node) override
    {
        // The tree selection follows only when the session accepts the change of node.
        if (form_ && form_->Session().TVChanging(node))
            form_->Tree().Select(node);
    }
    void AddNode() override
    {
        if (form_)
            form_->AddItemBClick();
    }
    void AddClipboardContents() override
    {
        if (form_)
            form_->AddClipboardBClick();
    }
    void RunClipboardPaste() override
    {
        if (form_)
            form_->Actions().RunClipboardPaste();
    }
    bool SavePlacement() override
    {
        // With no window there is nothing to save, which counts as a failure.
        if (!form_)
            return false;
        // A window never shown in this run was never put at the stored place: that place stays.
        return !form_->PlacementLoaded() || SaveFormPlacement(kFormPosKey, form_.get());
    }
    void SetUnattended() override { boxes_.SetUnattended(); }
    void SetActionSink(std::function<void(ZoneAction, int, int)> sink) override
    {
        if (form_)
            form_->Actions().Schedule = std::move(sink);
    }

private:
    // Becomes null when the window is destroyed; the forwarding methods test this before using it.
    wxWeakRef<TEditorForm> form_;
    UnattendedDialogs& boxes_;
};

}  // namespace

ZoneEditorFactory EditorFormFactory(CollectionContext context, UnattendedDialogs& boxes)
{
    // Captures `boxes` by reference, so the UnattendedDialogs must outlive the factory and every
    // editor it makes.
    return [context, &boxes](const ZoneCommandRunner& runCommand) -> std::unique_ptr<ZoneEditor> {
        EditorFormSetup setup(context);
        // Boxes shown while the window is being made have no parent yet.
        boxes.SetInner(std::make_unique<WxEditorDialogs>(nullptr));
        setup.dialogs = &boxes;
        // The menu callbacks are set only when a command runner is given; otherwise they stay as
        // EditorFormSetup has them.
        if (runCommand) {
            setup.showOptions = [runCommand] { runCommand(ZoneCommand::Options); };
            setup.showAbout = [runCommand] { runCommand(ZoneCommand::About); };
            setup.exitProgram = [runCommand] { runCommand(ZoneCommand::Exit); };
        }
        TEditorForm* form = CreateEditorForm(std::move(setup));
        // If the window could not be made, the factory yields no editor.
        if (!form)
            return nullptr;
        return std::make_unique<EditorFormZoneEditor>(form, boxes);
    };
}

}  // namespace ql
