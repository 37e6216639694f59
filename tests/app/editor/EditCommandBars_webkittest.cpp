/*
 * Tests the toolbar and menus that EditCommandBars builds over an HTML edit control, a multi-line
 * text control and a browser host, all backed by a real web engine. Commands are driven by wx
 * events built by hand. The fixture passes EditCommandTargets callbacks that read its own members,
 * so setting `view` picks the view whose commands and menu states the bars use. It then loads a
 * page, pumping events until the editor's document-complete callback has fired. Each test finds
 * buttons and menu items through the ids and menus the bars expose. It checks the results in the
 * edited document's HTML, in the tool states that DisplayChanged sets from the caret, or in the
 * enabled states set when a menu opens.
 */
#include "app/editor/EditCommandBars_wx.h"
#include "components/browserhost/WebHost_wx.h"
#include "platform/core/com/HtmlDocument.h"
#include "platform/gui/DomScript.h"
#include "platform/gui/HtmlEditControl_wx.h"
#include "platform/gui/WebViewEngine_wx.h"
#include "tests/app/editor/FakeEditCommandPorts.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/OwnedFrame.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestSupport.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <regex>

namespace ql {
namespace {

using namespace ql::com;
using Tag = EditCommandTag;

struct EditCommandBarsTest : ::testing::Test {
    test::TempDir dir;
    // OwnedFrame holds the top-level frame. TearDown destroys the window before resetting the
    // holder.
    test::OwnedFrame<> frame{new wxFrame(nullptr, wxID_ANY, "edit commands", wxDefaultPosition, wxSize(900, 600))};
    web::HtmlEditControl* edit = nullptr;
    wxTextCtrl* source = nullptr;
    wxToolBar* toolBar = nullptr;
    int view = 1;
    // Counts document-complete callbacks. Each load waits until the count rises above its value
    // from before that load.
    int completed = 0;
    std::unique_ptr<EditCommandBars> bars;

    void SetUp() override
    {
        EditCommandTargets targets;
        // Both lambdas read the fixture at call time. That lets tests switch `view` later, and it
        // lets `edit`, which is created only after the bars, be picked up.
        targets.activeView = [this] { return view; };
        targets.htmlEditor = [this] { return edit; };
        source = new wxTextCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxSize(-1, 80), wxTE_MULTILINE);
        targets.sourceEditor = source;
        bars = std::make_unique<EditCommandBars>(std::move(targets));

        toolBar = bars->CreateToolBar1(frame);
        auto* menuBar = new wxMenuBar;
        bars->AppendMenus(frame, menuBar);
        frame->SetMenuBar(menuBar);

        std::string error;
        edit = web::HtmlEditControl::Create(frame, wxID_ANY, &error);
        ASSERT_TRUE(edit) << error;
        edit->OnDocumentComplete = [this] { ++completed; };
        // DisplayChanged is forwarded from the editor so tool states follow the caret and
        // selection as they change.
        edit->OnDisplayChanged = [this] { bars->DisplayChanged(); };
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(toolBar, 0, wxEXPAND);
        sizer->Add(edit, 1, wxEXPAND);
        sizer->Add(source, 0, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();

        edit->LoadDocument(dir.write("page.html", "<html><body><p>first words here</p></body></html>").string());
        // Loading is asynchronous, so events are pumped until the editor reports the document
        // complete. Only then can a selection be made.
        ASSERT_TRUE(test::PumpUntil([&] { return completed > 0; }));
    }
    void TearDown() override
    {
        // The callbacks capture `this` and use bars. They are cleared first so none can run during
        // destruction after bars is reset.
        if (edit) {
            edit->OnDocumentComplete = nullptr;
            edit->OnDisplayChanged = nullptr;
        }
        frame->Destroy();
        bars.reset();  // the bars may go before the window: their handlers unbind themselves
        frame.reset();
    }

    void Select(const std::u16string& words)
    {
        // The selection is made through the editor's DOM: a text range over the body is searched
        // for the words and selected. Each step is asserted, so a missing word fails the test
        // here.
        ComPtr<IHTMLElement> body;
        ComPtr<IHTMLBodyElement> bodyElement;
        ComPtr<IHTMLTxtRange> range;
        ASSERT_EQ(edit->DOM()->get_body(body.put()), S_OK);
        ASSERT_EQ(body->QueryInterface(IHTMLBodyElement::IID_, bodyElement.putVoid()), S_OK);
        ASSERT_EQ(bodyElement->createTextRange(range.put()), S_OK);
        bool found = false;
        ASSERT_EQ(range->findText(words, 1, 0, &found), S_OK);
        ASSERT_TRUE(found);
        ASSERT_EQ(range->select(), S_OK);
    }
    void ClickTool(int id)
    {
        wxCommandEvent click(wxEVT_TOOL, id);
        // The toolbar is set as the event object and processes the event itself, as a real click
        // would.
        click.SetEventObject(toolBar);
        toolBar->ProcessWindowEvent(click);
    }
    void ChooseMenuItem(wxMenu* menu, const char* caption)
    {
        int id = menu->FindItem(caption);
        ASSERT_NE(id, wxNOT_FOUND) << caption;
        wxCommandEvent choose(wxEVT_MENU, id);
        // The menus were appended on the frame, so the frame processes the menu command.
        frame->ProcessWindowEvent(choose);
    }
    void OpenMenu(wxMenu* menu, bool close = false)
    {
        // Menu states are set when a menu opens and restored when it closes, as the Edit menu test
        // shows.
        wxMenuEvent open(close ? wxEVT_MENU_CLOSE : wxEVT_MENU_OPEN, 0, menu);
        frame->ProcessWindowEvent(open);
    }
};

TEST_F(EditCommandBarsTest, BoldButtonFormatsTheSelectionAndShowsDownAfterTheDisplayChange)
{
    Select(u"words");
    const int boldId = bars->ToolId(Tag::Bold);
    ASSERT_NE(boldId, wxID_NONE);
    ClickTool(boldId);
    std::string html = edit->DocumentHTML();
    EXPECT_TRUE(html.find("<b>words</b>") != std::string::npos ||
                html.find("<strong>words</strong>") != std::string::npos)
        << html;

    // The tool states are set wrong on purpose: bold off, right-justify on. DisplayChanged must
    // restore them from the text at the caret.
    toolBar->ToggleTool(boldId, false);
    toolBar->ToggleTool(bars->ToolId(Tag::RightJustify), true);
    bars->DisplayChanged();
    EXPECT_TRUE(toolBar->GetToolState(boldId));
    EXPECT_FALSE(toolBar->GetToolState(bars->ToolId(Tag::Italic)));
    EXPECT_TRUE(toolBar->GetToolState(bars->ToolId(Tag::LeftJustify)));
    EXPECT_FALSE(toolBar->GetToolState(bars->ToolId(Tag::RightJustify)));
    // The size box shows the font size of the selected text, which this page leaves at "3".
    EXPECT_EQ(bars->FontSizeList()->GetStringSelection(), "3");

    // Centred through the Format menu's neighbour on the toolbar: the display change follows.
    ClickTool(bars->ToolId(Tag::Center));
    bars->DisplayChanged();
    EXPECT_TRUE(toolBar->GetToolState(bars->ToolId(Tag::Center)));
    EXPECT_FALSE(toolBar->GetToolState(bars->ToolId(Tag::LeftJustify)));
}

TEST_F(EditCommandBarsTest, FontNameAndHighlightReachThePageIntact)
{
    Select(u"first");
    // A quoted family name: quotes and a script end tag cross into the page's script intact.
    bars->FontList()->ChangeValue("\"Odd </script> Face\"");
    // The new face is applied on Enter in the font box, not on each change of its text.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, bars->FontList()->GetId());
    enter.SetEventObject(bars->FontList());
    bars->FontList()->ProcessWindowEvent(enter);
    std::string html = edit->DocumentHTML();
    // The engine may write the angle brackets inside the attribute escaped or raw, so both forms
    // are accepted.
    EXPECT_TRUE(std::regex_search(html, std::regex(R"(<font face="Odd (&lt;|<)/script(&gt;|>) Face">first</font>)")))
        << html;

    Select(u"here");
    ClickTool(bars->HighlightToolId());
    html = edit->DocumentHTML();
    // The highlight's yellow may come back as hex or as rgb(), with or without a trailing
    // semicolon.
    EXPECT_TRUE(std::regex_search(
        html,
        std::regex(R"(<span style="background-color: (#FFFF00|rgb\(255, 255, 0\));?">here</span>)", std::regex::icase)))
        << html;
}

// The font box shows the font in effect at the caret: the page's own, or on a new, empty page
// the engine's standard font, by the face the system shows it in.
TEST_F(EditCommandBarsTest, TheFontBoxShowsTheFontInEffectAlsoOnANewPage)
{
    // The first page sets its own family; the second sets none, so the engine's standard font is
    // in effect.
    for (const char* page :
         {"<html style=\"font-family: 'DejaVu Serif', serif\"><body></body></html>", "<html><body></body></html>"}) {
        const int before = completed;
        edit->LoadDocument(dir.write("new.html", page).string());
        ASSERT_TRUE(test::PumpUntil([&] { return completed > before; }));
        // The box is emptied first, so whatever it shows afterwards was put there by
        // DisplayChanged.
        bars->FontList()->ChangeValue("");
        bars->DisplayChanged();
        const std::string shown = bars->FontList()->GetValue().utf8_string();
        if (std::string(page).find("DejaVu Serif") != std::string::npos) {
            EXPECT_EQ(shown, "DejaVu Serif");
        } else {
            EXPECT_FALSE(shown.empty());
            EXPECT_EQ(shown, edit->Engine().StandardFontFamily());
            // The name shown is a real face, not an engine-internal generic family name.
            EXPECT_EQ(shown.find("-webkit"), std::string::npos) << shown;
        }
    }
}

TEST_F(EditCommandBarsTest, BackgroundColourAndPictureOfTheDocument)
{
    test::editcmd::Log log;
    test::editcmd::FakePickers pickers(log);
    bars->SetDialogs(&pickers);
    // The picker's colour has red in its low byte: 0x0000FF reaches the page as bgcolor #ff0000.
    pickers.color = 0x0000FFu;
    ClickTool(bars->BackgroundToolId());
    ASSERT_EQ(pickers.shownWith.size(), 1u);
    EXPECT_EQ(pickers.shownWith[0], 0u);  // the page sets no colour
    // The picture path holds quotes and a script end tag. The check below shows it reaches the
    // background attribute with the quotes escaped.
    pickers.picture = "/tmp/sky \"blue\" </script>.jpg";
    ChooseMenuItem(bars->FormatMenu(), "Backgroud Picture");
    const std::string html = edit->DocumentHTML();
    EXPECT_TRUE(std::regex_search(html, std::regex(R"(<body[^>]* bgcolor="#ff0000")"))) << html;
    EXPECT_TRUE(std::regex_search(
        html, std::regex(R"(<body[^>]* background="/tmp/sky &quot;blue&quot; (&lt;|<)/script(&gt;|>).jpg")")))
        << html;
    bars->SetDialogs(nullptr);
}

TEST_F(EditCommandBarsTest, DateAndTimeLandsAtTheTextViewsCaretAsAnEdit)
{
    view = 2;
    // ChangeValue leaves the control unmodified. Insertion point 3 counts characters, so it falls
    // after "Grü", since ü is one character.
    source->ChangeValue(wxString::FromUTF8("Grüße\nzwei"));
    source->SetInsertionPoint(3);
    ASSERT_FALSE(source->IsModified());
    ChooseMenuItem(bars->InsertMenu(), "Date and Time");
    const std::string text = source->GetValue().utf8_string();
    // The stamp lands between "Grü" and "ße", and the rest of the text is kept.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(Grü\d\d/\d\d/\d{4} \d\d:\d\d:\d\d \([A-Z][a-z]+day\)ße\nzwei)")))
        << text;
    EXPECT_TRUE(source->IsModified());
    long from = 0, to = 0;
    source->GetSelection(&from, &to);
    // The caret ends right after the inserted stamp, at the start of "ße".
    EXPECT_EQ(from, static_cast<long>(wxString::FromUTF8(text).find(wxString::FromUTF8("ße"))));
}

TEST_F(EditCommandBarsTest, MenusShowTheStatesOfTheActiveViewWhileOpen)
{
    auto enabled = [](wxMenu* menu, const char* caption) { return menu->IsEnabled(menu->FindItem(caption)); };
    view = 2;
    // Opening the Insert menu while view 2 is active sets its items from that view.
    OpenMenu(bars->InsertMenu());
    EXPECT_FALSE(enabled(bars->InsertMenu(), "Date and Time"));
    view = 1;
    OpenMenu(bars->FormatMenu());
    EXPECT_TRUE(enabled(bars->FormatMenu(), "Text &Font"));

    // The Text view without a selection: nothing to cut; the shortcuts work again once closed.
    view = 2;
    OpenMenu(bars->EditMenu());
    EXPECT_FALSE(enabled(bars->EditMenu(), "Cu&t"));
    EXPECT_TRUE(enabled(bars->EditMenu(), "&Paste"));
    EXPECT_TRUE(enabled(bars->EditMenu(), "Select &All"));
    OpenMenu(bars->EditMenu(), true);
    EXPECT_TRUE(enabled(bars->EditMenu(), "Cu&t"));

    // "some text" has 9 characters, so selecting all gives a range of length 9.
    source->ChangeValue("some text");
    ChooseMenuItem(bars->EditMenu(), "Select &All");
    long from = 0, to = 0;
    source->GetSelection(&from, &to);
    EXPECT_EQ(to - from, 9);
}

TEST_F(EditCommandBarsTest, BrowseViewEditMenuFollowsTheWebPagesSelection)
{
    test::FakeLauncher launcher;
    // The web host is a child of the frame, and the frame destroys it.
    auto* web = new TWebHost(frame, launcher);
    ASSERT_TRUE(web->Ok());
    int loaded = 0;
    web->OnDocumentComplete = [&](IDispatch*, const std::string&) { ++loaded; };
    frame->GetSizer()->Add(web, 1, wxEXPAND);
    frame->Layout();
    web->NavigateToUrl(dir.write("browse.html", "<html><body><p>read only words</p></body></html>").string());
    ASSERT_TRUE(test::PumpUntil([&] { return loaded > 0; }));

    EditCommandTargets targets;
    // Here view 0 is active and only the web target is set, so the Edit menu follows the browser's
    // page.
    targets.activeView = [] { return 0; };
    targets.web = web;
    EditCommandBars browseBars(std::move(targets));
    auto* menuBar = new wxMenuBar;
    browseBars.AppendMenus(frame, menuBar);
    wxMenu* menu = browseBars.EditMenu();
    auto enabled = [&](const char* caption) { return menu->IsEnabled(menu->FindItem(caption)); };

    wxMenuEvent open(wxEVT_MENU_OPEN, 0, menu);
    frame->ProcessWindowEvent(open);
    EXPECT_FALSE(enabled("Cu&t"));
    EXPECT_FALSE(enabled("&Undo"));
    EXPECT_FALSE(enabled("Redo"));

    ChooseMenuItem(menu, "Select &All");
    json::Value selected;
    // Reading the page's selection by script confirms that Select All acted on the browser's page.
    ASSERT_EQ(web::RunDomScript(*web->Engine(), "String(getSelection()).trim()", &selected), S_OK);
    ASSERT_TRUE(selected.AsString());
    EXPECT_EQ(*selected.AsString(), "read only words");
    frame->ProcessWindowEvent(open);
    EXPECT_TRUE(enabled("&Copy"));
    EXPECT_FALSE(enabled("Cu&t"));  // a page in the browser cannot be cut from
    EXPECT_FALSE(enabled("&Delete"));
    web->OnDocumentComplete = nullptr;
    // This menu bar was never attached to the frame, so the test deletes it itself.
    delete menuBar;
}

}  // namespace
}  // namespace ql
