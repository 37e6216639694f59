// The drop zone with the program's own editor window: the editor's Options and About show the
// zone's dialogs, and its Exit runs the zone's exit, which saves the editor's state and writes
// "gleanhoard.ini".
#include "app/dialogs/TAboutForm_wx.h"
#include "app/dialogs/TAddUrlPageForm.h"
#include "app/dialogs/TSetForm_wx.h"
#include "app/editor/EditorForm_wx.h"
#include "app/editor/session/UnattendedDialogs.h"
#include "app/zone/EditorFormZone_wx.h"
#include "app/zone/TPlinderDragZoneForm_wx.h"
#include "foundation/VekCollectClass.h"
#include "platform/core/IniFile.h"
#include "platform/core/SafeFile.h"
#include "platform/gui/HtmlEditControl_wx.h"
#include "platform/gui/WebViewEngine_wx.h"
#include "tests/app/editor/session/FakePorts.h"
#include "tests/support/OwnedFrame.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ql::test {
namespace {

class ZoneEditorCommandsTest : public ::testing::Test {
protected:
    ScopedXdgEnv xdg;
    TempDir temp;
    UnattendedDialogs editorBoxes{nullptr};
    OwnedFrame<TPlinderDragZoneForm> zone;
    OwnedFrame<TEditorForm> editor;

    void SetUp() override
    {
        for (const char* name : {"One", "Two"})
            temp.write(std::string("Collection/") + name + ".html",
                       std::string("<html><body>") + name + "</body></html>\r\n");
        temp.write("Collection/tvframe", "One\r\nTwo\r\n");
        temp.write("Collection/tvdata", "One\r\nTwo\r\n");
        LoadSettings(temp.dir() + "quillory");
        Settings.showDragForm = true;
        ZoneFormOptions options;
        options.editorFactory = EditorFormFactory(CollectionContext{Settings, ClipSourceUrl, ImagesIni.get()},
                                                  editorBoxes);
        options.saveSettings = [] { return SaveSettings(); };
        zone.reset(new TPlinderDragZoneForm(Settings, std::move(options)));
        zone->Start();
        // "Show/Hide Main Window" makes the editor and shows it.
        zone->Controller().Image1DblClick();
        TEditorForm* made = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* form = dynamic_cast<TEditorForm*>(w))
                made = form;
        editor.reset(made);
        ASSERT_TRUE(editor);
        ASSERT_TRUE(PumpUntil([&] { return editor->IsShownOnScreen() && editor->Tree().Selected(); }));
    }
    void TearDown() override
    {
        zone.reset();
        editor.reset();
        (void)SaveSettings();  // clears what an unfinished test left loaded
    }
    // Runs `command` and closes the first of the zone's dialogs it shows modally; that dialog.
    wxDialog* ModalDialogOf(void (TEditorForm::*command)())
    {
        wxDialog* shown = nullptr;
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxDialog* d : {static_cast<wxDialog*>(zone->SetForm()), static_cast<wxDialog*>(zone->AboutForm())})
                if (!shown && d->IsModal()) {
                    shown = d;
                    d->EndModal(wxID_CANCEL);
                }
        });
        poll.Start(20);
        (editor->*command)();
        PumpUntil([&] { return shown && !shown->IsModal(); }, 5000);
        poll.Stop();
        return shown;
    }
    // The editor's boxes answer from the test; an input box gives `title`.
    void AnswerBoxes(const std::string& title)
    {
        auto fake = std::make_unique<FakeEditorDialogs>();
        fake->input = title;
        editorBoxes.SetInner(std::move(fake));
    }
    bool HtmlShows(const std::string& text) const
    {
        return !editor->HtmlEditor->Busy() && editor->HtmlEditor->DocumentHTML().find(text) != std::string::npos;
    }
    // Types `text` into the Edit view and saves with the editor's Save; the selected node's page.
    std::string TypeAndSave(const std::string& text)
    {
        editor->Raise();
        PumpUntil([&] { return editor->IsActive(); }, 3000);
        wxUIActionSimulator input;
        const wxRect view = editor->HtmlEditor->GetScreenRect();
        input.MouseMove(view.x + view.width / 2, view.y + 20);
        input.MouseClick();
        input.Text(text.c_str());
        if (!PumpUntil([&] { return editor->HtmlEditor->IsDirty() && HtmlShows(text); }, 5000)) {
            ADD_FAILURE() << "typing did not reach the view: active " << editor->IsActive() << " dirty "
                          << editor->HtmlEditor->IsDirty() << " " << editor->HtmlEditor->DocumentHTML();
            return "";
        }
        editor->ToolButton14Click();
        return ReadFileBytes(editor->Session().PageFileOfNode(editor->Tree().Selected())).value_or("<missing>");
    }
};

// The zone's Add Empty Homepage and Add Clipboard Contents while the editor shows the Edit view:
// each ends with the view showing the new node's page, and what is typed there is saved in it.
TEST_F(ZoneEditorCommandsTest, PagesAddedFromTheZoneWhileTheEditViewIsShownTakeWhatIsTyped)
{
    editor->ToolButton17Click(kViewHtml);
    ASSERT_TRUE(PumpUntil([&] { return HtmlShows("One"); }));

    AnswerBoxes("Empty");
    zone->Controller().Add1Click();
    ASSERT_TRUE(PumpUntil([&] { return !editor->HtmlEditor->Busy(); }));
    ASSERT_EQ(editor->Tree().Selected()->Text(), "Empty");
    EXPECT_EQ(editor->HtmlEditor->DocumentHTML().find("One"), std::string::npos);
    EXPECT_NE(TypeAndSave("typed").find("typed"), std::string::npos);

    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("plain words"));
    wxTheClipboard->Close();
    AnswerBoxes("From the clipboard");
    zone->Controller().AddClipboardContents1Click();
    ASSERT_TRUE(PumpUntil([&] {
        return ReadFileBytes(editor->Session().PageFileOfNode(editor->Tree().Selected()))
                   .value_or("")
                   .find("plain words") != std::string::npos;
    }));
    EXPECT_EQ(editor->Tree().Selected()->Text(), "plain words");
}

// Save homepage with its pictures while the Edit view is shown: the page is loaded into the view
// by the new node's selection and again for its pictures; it ends kept whole, shown, and edited.
TEST_F(ZoneEditorCommandsTest, AHomepageSavedWithItsPicturesFromTheEditViewIsShownAndEdited)
{
    temp.write("site/p.png", "PNG");
    editor->ToolButton17Click(kViewHtml);
    ASSERT_TRUE(PumpUntil([&] { return HtmlShows("One"); }));
    SaveHomepage save(editor->Session(), editor->Clips(), editorBoxes);
    save.FormShow({"", "file://" + temp.dir() + "site/page.html", "Home",
                   "<html><body><p>home text</p><img src=\"p.png\"><a href=\"next.html\">n</a></body></html>\r\n", ""});
    save.CheckImageClick(true);
    save.Tree().Select(save.Tree().NodeAt(0));
    ASSERT_TRUE(save.Save());
    const std::string page = editor->Session().PageFileOfNode(editor->Tree().Selected());
    ASSERT_TRUE(PumpUntil([&] {
        return editor->ActiveView() == kViewBrowse &&
               ReadFileBytes(page).value_or("").find("src=\"!images\\p.png\"") != std::string::npos;
    })) << ReadFileBytes(page).value_or("<missing>");
    EXPECT_NE(ReadFileBytes(page)->find(temp.dir() + "site/next.html"), std::string::npos);
    EXPECT_EQ(ImagesIni->ReadString(editor->Session().PageIdOfNode(editor->Tree().Selected()), "p.png", ""), "1");

    editor->ToolButton17Click(kViewHtml);
    ASSERT_TRUE(PumpUntil([&] { return HtmlShows("home text"); }));
    EXPECT_NE(TypeAndSave("typed").find("typed"), std::string::npos);
}

TEST_F(ZoneEditorCommandsTest, TheEditorsOptionsAboutAndExitAreTheZones)
{
    EXPECT_EQ(ModalDialogOf(&TEditorForm::Options1Click), zone->SetForm());
    EXPECT_EQ(ModalDialogOf(&TEditorForm::About1Click), zone->AboutForm());
    EXPECT_FALSE(zone->Controller().Exiting());

    // The state written at exit is the editor's at that moment.
    wxTreeItemIdValue cookie;
    editor->TV->GetFirstChild(editor->TV->GetRootItem(), cookie);
    editor->TV->SelectItem(editor->TV->GetNextChild(editor->TV->GetRootItem(), cookie));
    ASSERT_EQ(editor->Tree().Selected()->Text(), "Two");
    editor->ToolButton17Click(kViewHtml);
    const wxPoint at = zone->GetPosition();
    const std::string iniFile = temp.dir() + "gleanhoard.ini";
    ASSERT_FALSE(std::filesystem::exists(iniFile));
    editor->Exit1Click();
    ASSERT_TRUE(PumpUntil([&] { return zone->Controller().Exiting() && std::filesystem::exists(iniFile); }, 5000));
    EXPECT_FALSE(zone->IsShown());
    EXPECT_FALSE(zone->HandOverListening());
    IniFile ini(iniFile, false);
    EXPECT_EQ(ini.ReadInteger("set", "ActiveTabIndex", -1), kViewHtml);
    EXPECT_EQ(ini.ReadInteger("set", "DragZoneLeft", -1), at.x);
    EXPECT_EQ(ini.ReadInteger("set", "DragZoneTop", -1), at.y);
    EXPECT_EQ(ini.ReadInteger("set", "LastNode", -1), 1);
}

}  // namespace
}  // namespace ql::test
