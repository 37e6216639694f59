// TEditorForm: the search panel, the export commands, the Browse view's tools, the "Tools" and
// "&Help" menus and the DocBar's outward buttons. Each handler hands over to its controller.
#include "app/editor/EditorFormPorts_wx.h"
#include "app/editor/ExportCommands.h"
#include "app/editor/FormCommandBars_wx.h"
#include "app/editor/SearchPanel_wx.h"
#include "app/editor/TextPrintout_wx.h"
#include "components/browserhost/WebHost_wx.h"
#include "foundation/VekIEClass.h"
#include "platform/core/RuntimeDir.h"
#include "platform/gui/DesktopWallpaper.h"
#include "platform/gui/HtmlEditControl_wx.h"
#include "platform/gui/PrinterSearch_wx.h"
#include "platform/gui/WebViewEngine_wx.h"

#include <wx/display.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include <cstdlib>

namespace ql {

// --- the ports --------------------------------------------------------------------------------

bool TEditorForm::Tools::PanelVisible() const { return form_.SearchPanel->IsShown(); }

void TEditorForm::Tools::ShowPanel(bool show)
{
    // The panel takes the tree's place below the tree toolbar.
    form_.SearchPanel->Show(show);
    form_.TV->Show(!show);
    // Relays out the tree panel so its sizer gives the space to whichever control is now shown.
    form_.TreePanel->Layout();
    if (show)
        form_.SearchPanel->SearchEdit->SetFocus();
}

void TEditorForm::Tools::SetSearchButtonDown(bool down)
{
    // The tool's id comes from formBars_, which created the toolbar's tools.
    form_.ToolBar_main->ToggleTool(form_.formBars_->ToolId(FormCommand::SearchPanel), down);
}

void TEditorForm::Tools::ShowRows(const std::vector<SearchRow>& rows) { form_.SearchPanel->ShowRows(rows); }
void TEditorForm::Tools::AppendRows(const std::vector<SearchRow>& rows, std::size_t first)
{
    // first is the index of the first new row in rows.
    form_.SearchPanel->AppendRows(rows, first);
}

int TEditorForm::Tools::BrowseTag() const { return form_.web->Tag; }

void TEditorForm::Tools::SetBrowseTag(int tag) { form_.web->Tag = tag; }

void TEditorForm::Tools::HighlightInBrowse(const std::string& text)
{
    com::ComPtr<com::IDispatch> document = form_.web->Document();
    HighlightText(text, document.get());
}

void TEditorForm::Tools::PrintBrowse() { form_.web->PrintDocument(); }

void TEditorForm::Tools::PrintHtml()
{
    // Without an HTML editor, there is nothing to print.
    if (form_.HtmlEditor)
        form_.HtmlEditor->PrintDocument();
}

void TEditorForm::Tools::PrintText(const std::string& jobTitle)
{
    // The printer is named to the toolkit, which otherwise looks for the default one itself and,
    // where no print service answers, never returns.
    auto printout = std::make_shared<TextPrintout>(wxString::FromUTF8(jobTitle), form_.SourceEditor->GetValue());
    // A set textPrintFile sends the output to that file and skips the printer lookup.
    const std::string file = form_.textPrintFile;
    // The result can arrive after the form is gone; the weak reference then turns it into nothing.
    wxWeakRef<wxWindow> alive(&form_);
    auto finished = [this, alive](bool ok, const std::string& error) {
        // An empty error becomes kPrintNotStarted, so a failure always has a reason to show.
        if (alive)
            PrintFinished(ok, error.empty() ? web::kPrintNotStarted : error);
    };
    if (!file.empty())
        return PrintTextOut(printout, "", file, finished);
    web::FindPrinter("", [printout, finished](const std::string& name) {
        // No printer found ends the job with kNoPrinterError.
        if (name.empty())
            return finished(false, web::kNoPrinterError);
        PrintTextOut(printout, name, "", finished);
    });
}

void TEditorForm::Tools::PrintFinished(bool ok, const std::string& error)
{
    // Success shows nothing.
    if (ok)
        return;
    // The dialogs pointer is taken now, so the deferred call does not read it from the form.
    Dialogs* dialogs = form_.setup_.dialogs;
    form_.CallAfter([dialogs, error] {
        if (dialogs)
            dialogs->ShowMessage(kPrintFailed + error);
    });
}

void TEditorForm::Tools::RenderToPicture(const std::string& pageFile, const std::string& pngFile,
                                         std::function<void(bool ok)> done)
{
    // GetFromWindow returns -1 when the form is on no display; that is clamped to 0, the first
    // display. The screen's size becomes the render size.
    const wxRect screen = wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(&form_)))).GetGeometry();
    // A new picture replaces one still being rendered; that one reports nothing. Each goes once
    // its picture is written.
    snapshot_ = web::PageSnapshot::Start(pageFile, pngFile, screen.width, screen.height,
                                         [this, done = std::move(done)](bool ok) {
                                             snapshot_.reset();
                                             done(ok);
                                         });
}

// --- creation ---------------------------------------------------------------------------------

void TEditorForm::CreateSearchPanel()
{
    // Hidden at first; it shares the tree panel's sizer with TV, and ShowPanel shows one of the
    // two.
    SearchPanel = new TSearchPanel(TreePanel);
    SearchPanel->Hide();
    TreePanel->GetSizer()->Add(SearchPanel, 1, wxEXPAND);
    SearchPanel->OnRunSearch = [this] { RunSearch(); };
    SearchPanel->OnRowClicked = [this] { SearchLVClick(); };
}

void TEditorForm::CreateBrowseTools()
{
    BrowseTools = new wxToolBar(ToolBar3, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTB_FLAT | wxTB_HORIZONTAL | wxTB_NODIVIDER);
    formBars_->AddTools(BrowseTools, CommandPlace::BrowseToolbar);
    // Realize is needed after the tools are added, or the bar does not show them.
    BrowseTools->Realize();
}

void TEditorForm::CreateDocBarTools()
{
    formBars_->AddTools(DocBar, CommandPlace::DocBar);
    // The drop-down starts empty; MenuEditPageClick fills it together with the menu.
    EditWithButtonMenu = formBars_->DropDownMenu(FormCommand::EditWith);
}

void TEditorForm::CreateToolMenus(wxMenuBar* bar)
{
    // Tools1 and MenuEditPage are kept so OnMenuOpen can recognize them when they open.
    Tools1 = formBars_->CreateMenu(CommandPlace::ToolsMenu);
    MenuEditPage = formBars_->Submenu(FormCommand::EditWith);
    bar->Append(Tools1, MenuTitle(CommandPlace::ToolsMenu));
    bar->Append(formBars_->CreateMenu(CommandPlace::HelpMenu), MenuTitle(CommandPlace::HelpMenu));
}

void TEditorForm::OnMenuOpen(wxMenuEvent& event)
{
    // Each menu's items are brought up to date just before it opens: enable states for File1,
    // ticks and the edit-with list for Tools1.
    event.Skip();
    if (closing_)
        return;
    wxMenu* menu = event.GetMenu();
    if (menu == File1) {
        File1Click();
    } else if (menu == Tools1) {
        Tools1Click();
        MenuEditPageClick();
    } else if (menu == MenuEditPage) {
        MenuEditPageClick();
    }
}

ActiveDesktop& TEditorForm::Desktop()
{
    // Built on first use. The settings and config objects are created before the wallpaper object
    // that is given references to them, and all of them live as long as the form.
    if (!activeDesktop_) {
        schemaSettings_ = MakeGioSchemaSettings();
        xfceConfig_ = MakeXfconfQuery();
        // An unset XDG_CURRENT_DESKTOP is passed on as an empty name.
        const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
        wallpaper_ = std::make_unique<DesktopWallpaper>(desktop ? desktop : "", *schemaSettings_, *xfceConfig_);
        activeDesktop_ = std::make_unique<ActiveDesktop>(*session_, *setup_.dialogs, *wallpaper_, *tools_, ConfigDir());
    }
    return *activeDesktop_;
}

// --- handlers ---------------------------------------------------------------------------------

void TEditorForm::SearchBClick() { search_->SearchBClick(); }
void TEditorForm::Search2Click() { search_->Search2Click(); }
void TEditorForm::RunSearch()
{
    // The search uses the panel's current text and its two check boxes.
    search_->RunSearch(SearchPanel->SearchText(), SearchPanel->ResultOnly(), SearchPanel->TitleOnly());
}
void TEditorForm::SearchLVClick() { search_->SearchLVClick(SearchPanel->SelectedRow()); }
void TEditorForm::webDocumentComplete()
{
    // Ignored while the form is closing.
    if (!closing_)
        search_->webDocumentComplete(SearchPanel->SearchText());
}

void TEditorForm::webStatusTextChange(const std::string& text)
{
    // The new text is worked out from what the status bar shows now and the text the web view
    // reports.
    if (!closing_)
        window_->SetStatusText(browseStatus_->Change(StatusText(), text));
}

void TEditorForm::DoGiveHelp(const wxString& text, bool show)
{
    // The link the view showed goes first, so that the help, when it goes, puts back what the
    // link had covered, not the link.
    if (show && browseStatus_ && !closing_)
        window_->SetStatusText(browseStatus_->Change(StatusText(), ""));
    wxFrame::DoGiveHelp(text, show);
}

void TEditorForm::SaveAs1Click() { export_->SaveAs1Click(); }
void TEditorForm::Export1Click() { export_->Export1Click(); }
void TEditorForm::CreateIndexHtml1Click() { export_->CreateIndexHtml1Click(); }

void TEditorForm::ToolButton41Click() { web->GoBack(); }
void TEditorForm::ToolButton45Click() { web->GoForward(); }
void TEditorForm::ToolButton44Click() { web->Stop(); }
void TEditorForm::ToolButton43Click() { web->RefreshPage(); }
void TEditorForm::ToolButton112Click() { browseTools_->ToolButton112Click(); }
void TEditorForm::ToolButton55Click() { browseTools_->ToolButton55Click(); }

void TEditorForm::MenuEditPageClick()
{
    // When Fill returns false, both menus are left as they were.
    if (!editWith_->Fill())
        return;
    // The placeholder goes once the entries are known.
    while (MenuEditPage->GetMenuItemCount() > 0)
        MenuEditPage->Destroy(MenuEditPage->FindItemByPosition(0));
    for (std::size_t i = 0; i < editWith_->Entries().size(); ++i) {
        const wxString caption = wxString::FromUTF8(editWith_->Entries()[i].name);
        const wxString hint = wxString::FromUTF8(editWith_->ProgramOf(i));
        // Each entry goes into both the menu and the button's drop-down, with a fresh id whose
        // handler is bound to the entry's index i.
        for (wxMenu* menu : {MenuEditPage, EditWithButtonMenu}) {
            wxMenuItem* it = menu->Append(wxWindow::NewControlId(), caption, hint);
            menu->Bind(
                wxEVT_MENU, [this, i](wxCommandEvent&) { editWith_->EditWithItemClick(i); }, it->GetId());
        }
    }
}

void TEditorForm::ToolButton54Click()
{
    // Filled first so editWith_ has its entries when the button acts.
    MenuEditPageClick();
    editWith_->ToolButton54Click();
}

void TEditorForm::ToolButton51Click() { Desktop().ToolButton51Click(); }
void TEditorForm::ClearDesktop1Click() { Desktop().ClearDesktop1Click(); }
void TEditorForm::HelpDocument1Click() { browseTools_->HelpDocument1Click(); }
void TEditorForm::SoftwareHomepage1Click() { browseTools_->SoftwareHomepage1Click(); }
void TEditorForm::Suggestions1Click() { browseTools_->Suggestions1Click(); }
void TEditorForm::Backupallcollection1Click() { browseTools_->Backupallcollection1Click(); }

void TEditorForm::Print1Click()
{
    const TreeNode* node = tree_.Selected();
    // With no node selected, the title is empty.
    BrowseToolCommands::Print1Click(ActiveView(), *tools_, node ? node->Text() : std::string());
}

void TEditorForm::File1Click()
{
    formBars_->Enable(EnabledWhen::PageView, BrowseToolCommands::PageItemsEnabled(ActiveView()));
}

void TEditorForm::Tools1Click() { formBars_->ShowTicks(setup_.context.settings); }

void TEditorForm::ShowCollectionTree1Click()
{
    TSettings& s = setup_.context.settings;
    // The setting is flipped, the menu ticks are refreshed from it, and ApplyLayout shows or hides
    // the tree; the toolbar and images-folder switches below work the same way.
    s.ShowTree = !s.ShowTree;
    formBars_->ShowTicks(s);
    ApplyLayout();
}

void TEditorForm::ShowToolbar1Click()
{
    TSettings& s = setup_.context.settings;
    s.ShowToolbar = !s.ShowToolbar;
    formBars_->ShowTicks(s);
    ApplyLayout();
}

// The dialogs and the exit are the drop zone's. The Options dialog holds none of the layout
// switches, so the layout stays as it was.
void TEditorForm::Options1Click()
{
    // The callback is optional; without it the command does nothing.
    if (setup_.showOptions)
        setup_.showOptions();
}

void TEditorForm::About1Click()
{
    if (setup_.showAbout)
        setup_.showAbout();
}

void TEditorForm::Exit1Click()
{
    if (setup_.exitProgram)
        setup_.exitProgram();
}

void TEditorForm::ShowImagesFolder1Click()
{
    TSettings& s = setup_.context.settings;
    s.ShowImageList = !s.ShowImageList;
    formBars_->ShowTicks(s);
    ApplyLayout();
}

}  // namespace ql
