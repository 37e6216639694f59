/*
 * Runs the "Save homepage" dialog as a wxWidgets shell over SaveHomepage, which holds the tree
 * copy, the title and the image choice. ShowFor, or Prepare alone in tests, makes a fresh
 * SaveHomepage and a TreeMirror over its tree and TV2, then copies title, URL and checkbox into
 * the controls. Control events flow back through logic_ and mirror_. Discard drops the mirror
 * before the logic whose tree it was built on, and runs on every close path and in the destructor.
 * Save closes the dialog first, then saves and records the outcome in end_.
 */
#include "app/dialogs/TAddUrlPageForm_wx.h"

#include "app/collection/TextUtil.h"

#include "app/collection/TreeMirror_wx.h"
#include "app/editor/session/PageSession.h"
#include "foundation/VekAdvClass_wx.h"
#include "foundation/VekBaseClass_wx.h"
#include "foundation/VekCollectClass.h"
#include "platform/core/ErrorLog.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace ql {

namespace {
// One size for the constructor, for the SetSize after the sizer and for centring on screen: 466 by
// 353 with the frame.
const wxSize kDesignedSize(kSaveHomepageLayout.width, kSaveHomepageLayout.height);
}

// Only the system menu's close: no resizing, minimising or maximising.
TAddUrlPageForm::TAddUrlPageForm(wxWindow* parent, EditorDialogs& dialogs)
    : wxDialog(parent, wxID_ANY, "Save homepage", wxDefaultPosition, kDesignedSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      dialogs_(dialogs)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(new wxStaticText(this, wxID_ANY, "Save to:"), 1, wxALIGN_CENTER_VERTICAL);
    auto* SpeedButton1 = new wxBitmapButton(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_NEW, wxART_BUTTON),
                                            wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    SpeedButton1->SetToolTip("Create New Item");
    SpeedButton1->SetCursor(wxCursor(wxCURSOR_HAND));
    auto* SpeedButton2 = new wxBitmapButton(this, wxID_ANY, wxArtProvider::GetBitmap(wxART_NEW_DIR, wxART_BUTTON),
                                            wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    SpeedButton2->SetToolTip("Create New Subitem");
    SpeedButton2->SetCursor(wxCursor(wxCURSOR_HAND));
    head->Add(SpeedButton1, 0, wxLEFT, 4);
    head->Add(SpeedButton2, 0, wxLEFT, 4);
    sizer->Add(head, 0, wxEXPAND | wxALL, 6);

    // With the root hidden, the collection's top-level nodes show as roots; label editing is what
    // NewNode uses to let the user rename a new node.
    TV2 = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 170),
                         wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxTR_EDIT_LABELS);
    TV2->SetIndent(kSaveHomepageLayout.treeIndent);
    SetCollectionTreeImages(TV2);
    TrackHotItems(TV2);
    sizer->Add(TV2, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);

    auto* grid = new wxFlexGridSizer(2, 4, 6);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Title:"), 0, wxALIGN_CENTER_VERTICAL);
    TitleEdit = new wxTextCtrl(this, wxID_ANY);
    grid->Add(TitleEdit, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "From URL:"), 0, wxALIGN_CENTER_VERTICAL);
    UrlEdit = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    // The URL is only shown; Button1Click reads back the title alone.
    UrlEdit->Disable();
    grid->Add(UrlEdit, 1, wxEXPAND);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 6);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    CheckImage = new wxCheckBox(this, wxID_ANY, "Include images");
    // Prepare replaces this with the value the logic took from the hand-over and the settings.
    CheckImage->SetValue(true);
    bottom->Add(CheckImage, 1, wxALIGN_CENTER_VERTICAL);
    Button1 = new wxButton(this, wxID_ANY, "Save");
    Button2 = new wxButton(this, wxID_CANCEL, "Cancel");
    Button1->SetDefault();
    bottom->Add(Button1, 0, wxLEFT, 6);
    bottom->Add(Button2, 0, wxLEFT, 6);
    sizer->Add(bottom, 0, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
    // Once the sizer is in place, the dialog is pinned to the designed size again.
    SetSize(kDesignedSize);
    BindEvents(SpeedButton1, SpeedButton2);
}

void TAddUrlPageForm::BindEvents(wxButton* SpeedButton1, wxButton* SpeedButton2)
{
    SpeedButton1->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SpeedButton1Click(); });
    SpeedButton2->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SpeedButton2Click(); });
    // The logic exists only between Prepare and Discard; events outside that span do nothing.
    CheckImage->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        if (logic_)
            logic_->CheckImageClick(CheckImage->GetValue());
    });
    TV2->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& e) {
        // Skip lets the control finish its own selection handling before the mirror copies the new
        // selection into the tree.
        e.Skip();
        if (mirror_)
            mirror_->SelectionFromControl();
        UpdateSaveButton();
    });
    TV2->Bind(wxEVT_TREE_END_LABEL_EDIT, [this](wxTreeEvent& e) {
        // The caption changes; the page id made for the node stays.
        if (e.IsEditCancelled() || !mirror_ || !logic_)
            return;
        // The label is tested after TrimControls but stored as typed; a vetoed edit leaves the old
        // caption in the control.
        if (TrimControls(std::string(e.GetLabel().utf8_str())).empty()) {
            e.Veto();  // a caption cannot be blank
            return;
        }
        if (TreeNode* node = mirror_->NodeOf(e.GetItem()))
            logic_->Tree().SetText(node, std::string(e.GetLabel().utf8_str()));
    });
    Button1->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The dialog closes first; the save runs after.
        CloseWith(wxID_OK);
        // EndModal only ends the modal loop after this handler returns, so the save still runs and
        // end_ is set before ShowFor reads it.
        end_ = Button1Click() ? SaveHomepageEnd::Saved : SaveHomepageEnd::Failed;
        Discard();
    });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            CloseWith(wxID_CANCEL);
            Discard();
        },
        wxID_CANCEL);
    hints_.TakeOver(this);
}

TAddUrlPageForm::~TAddUrlPageForm() { Discard(); }

void TAddUrlPageForm::Discard()
{
    mirror_.reset();
    logic_.reset();
}

void TAddUrlPageForm::Prepare(const ClipHandOver& handOver, PageSession& session, ClipIntake& clips)
{
    // A second Prepare replaces the previous show's logic and mirror rather than stacking on them.
    Discard();
    logic_ = std::make_unique<SaveHomepage>(session, clips, dialogs_);
    logic_->FormShow(handOver);
    // The mirror is built after FormShow, so the tree it reflects is already filled.
    mirror_ = std::make_unique<TreeMirror>(logic_->Tree(), TV2);
    TitleEdit->SetValue(wxString::FromUTF8(logic_->Title));
    UrlEdit->SetValue(wxString::FromUTF8(logic_->Url()));
    CheckImage->SetValue(logic_->IncludeImages());
    if (TreeNode* selected = logic_->Tree().Selected()) {
        wxTreeItemId item = mirror_->ItemOf(selected);
        if (item.IsOk())
            TV2->Expand(item);
    }
    // ChineseSystem: the dialog's font is one that has the characters.
    if (ChineseSystem) {
        wxFont font(wxFontInfo(10).FaceName("SimSun").Encoding(wxFONTENCODING_GB2312));
        if (font.IsOk())
            SetFont(font);
    }
    // Save stays disabled until a target node is selected.
    UpdateSaveButton();
}

SaveHomepageEnd TAddUrlPageForm::ShowFor(const ClipHandOver& handOver, PageSession& session, ClipIntake& clips)
{
    // Any close other than a Save, such as Cancel or the close box, leaves this as the result.
    end_ = SaveHomepageEnd::Cancelled;
    Prepare(handOver, session, clips);
    // The title is what the user edits first; Enter there saves.
    TitleEdit->SetFocus();
    TitleEdit->SelectAll();
    SetTopMost(this, true);
    // Nothing names a place for it: the middle of the screen, frame included.
    CentreOnScreenFramed(this, kDesignedSize);
    ShowModal();
    // Logic and mirror do not outlive the show, so later tree events find nothing to act on.
    Discard();
    return end_;
}

void TAddUrlPageForm::CloseWith(int result)
{
    // After Prepare without ShowModal the dialog is not modal, so it is only hidden.
    if (IsModal())
        EndModal(result);
    else
        Hide();
}

void TAddUrlPageForm::UpdateSaveButton() { Button1->Enable(logic_ && logic_->CanSave()); }

void TAddUrlPageForm::NewNode(bool child)
{
    if (!logic_)
        return;
    SetTopMost(this, false);  // the input box must not hide behind the dialog
    // A null node means the caption prompt was cancelled and nothing was added.
    TreeNode* node = child ? logic_->SpeedButton2Click() : logic_->SpeedButton1Click();
    if (!node)
        return;
    wxTreeItemId item = mirror_->ItemOf(node);
    if (!item.IsOk())
        return;
    // Selecting fires the selection handler, which moves the tree's selection to the new node and
    // updates Save; EditLabel then lets the user rename it through the end-label handler.
    TV2->SelectItem(item);
    if (child)
        TV2->Expand(item);
    TV2->EditLabel(item);
    UpdateSaveButton();
}

bool TAddUrlPageForm::Button1Click()
{
    if (!logic_)
        return false;
    // The title is read from the control only here, at save time.
    logic_->Title = std::string(TitleEdit->GetValue().utf8_str());
    bool saved = false;
    // When GuardHandler reports failure the user sees kSavingFailed and the result stays false.
    if (!GuardHandler("Save homepage", [&] { saved = logic_->Save(); }))
        dialogs_.ShowMessage(kSavingFailed);
    return saved;
}

}  // namespace ql
