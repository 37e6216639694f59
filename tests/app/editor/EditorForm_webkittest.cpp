// The editor window on a temporary collection of three pages: views, saving, renaming, moving
// nodes, a clip dragged from another program onto the tree, and the time a large page takes.
#include "app/editor/EditorForm_wx.h"

#include "app/collection/PageId.h"
#include "components/browserhost/Pages_wx.h"
#include "components/browserhost/WebHost_wx.h"
#include "components/shell/ShellList_wx.h"
#include "platform/core/IniFile.h"
#include "platform/core/SafeFile.h"
#include "platform/gui/HtmlEditCommands.h"
#include "platform/gui/HtmlEditControl_wx.h"
#include "tests/app/editor/EditorFormFixture.h"
#include "tests/support/DragSourceProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestSupport.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <map>

// Last: its macros clash with names above.
#include "tests/support/ScreenGrab.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace ql {
namespace {

namespace fs = std::filesystem;

TEST_F(EditorFormTest, OpensOnTheStoredViewAndShowsTheSelectedPageInBrowse)
{
    // An index past the last view falls back to Browse, and only the Browse page-bar button ends
    // up pressed.
    settings.ActiveTabIndex = 3;  // no such view
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(form->ActiveView(), kViewBrowse);
    EXPECT_TRUE(form->PageBarButtons[kViewBrowse]->GetValue());
    EXPECT_FALSE(form->PageBarButtons[kViewHtml]->GetValue());
    EXPECT_EQ(form->Tree().Count(), 3u);
    // The status bar names the open page's file behind a "[FILENAME] " prefix; the first page is
    // the one shown at open.
    EXPECT_EQ(form->StatusText(), "[FILENAME] " + File("One"));
    // The menus of the commands that work, in their order.
    wxMenuBar* bar = form->GetMenuBar();
    // Labels are collected in bar order, so the comparison checks order as well as content; the
    // "&" mnemonic markers stay in the labels.
    std::vector<std::string> menus;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        menus.push_back(bar->GetMenuLabel(i).utf8_string());
    EXPECT_EQ(menus, (std::vector<std::string>{"Nodes", "&Html", "&Edit", "&Insert", "&Format", "Tools", "&Help"}));
    ASSERT_TRUE(form->ToolBar1);

    Select("Two");
    // Loading is asynchronous, so the test waits for the browse view to report Two.html before
    // checking that the selection reached the settings and the tree.
    ASSERT_TRUE(WaitFor([&] { return Browsed("Two.html"); }));
    EXPECT_EQ(settings.CurrentNodeId, "Two");
    EXPECT_EQ(form->Tree().Selected()->Text(), "Two");

    // The placement is read on the first show only.
    form->Hide();
    // Moving the window while it is hidden and then showing it again checks that the stored
    // placement is not applied a second time: x must stay at 350.
    form->Move(wxPoint(350, 180));
    form->Show();
    ASSERT_TRUE(WaitFor([&] { return form->IsShownOnScreen(); }));
    EXPECT_EQ(form->GetPosition().x, 350);
}

TEST_F(EditorFormTest, BoldInTheHtmlViewIsSavedWhenTheNodeChanges)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::string before = Page("One");
    // ToolButton17Click takes the view to switch to; the page-bar button of that view must follow.
    form->ToolButton17Click(kViewHtml);
    EXPECT_EQ(form->ActiveView(), kViewHtml);
    EXPECT_TRUE(form->PageBarButtons[kViewHtml]->GetValue());
    ASSERT_TRUE(WaitFor([&] { return HtmlShows("page One"); }));
    form->HtmlEditor->ExecCommand(web::DECMD_SELECTALL, 2);
    form->HtmlEditor->ExecCommand(web::DECMD_BOLD, 2);
    // The page must be dirty before the node changes, otherwise nothing is saved and the bold
    // check below fails.
    ASSERT_TRUE(WaitFor([&] { return form->HtmlEditor->IsDirty(); }));

    Select("Two");
    // Checked right after Select without waiting: leaving a dirty node saves its page before
    // Select returns.
    EXPECT_NE(Page("One").find("<b>page One</b>"), std::string::npos) << Page("One");
    // The page's previous content is kept in html.bak before the file is overwritten.
    EXPECT_EQ(temp.read("Collection/html.bak"), before);
    ASSERT_TRUE(WaitFor([&] { return HtmlShows("page Two"); }));
    // The bold applied to One must not carry over into Two's file.
    EXPECT_EQ(Page("Two").find("<b>"), std::string::npos);
}

// A page in another character set, declared or not, is edited and saved in that set: the
// characters nobody touched keep their bytes.
TEST_F(EditorFormTest, PagesInOtherCharsetsKeepTheirBytesWhenEdited)
{
    // One declares gb2312 in a meta tag; Two carries non-ASCII bytes and declares nothing.
    Write("One", "<html><head><meta charset=gb2312></head><body><p>page One \xC4\xE3\xBA\xC3</p></body></html>\r\n");
    Write("Two", "<html><body><p>page Two caf\xE9 na\xEFve</p></body></html>\r\n");
    ASSERT_NO_FATAL_FAILURE(Open());
    form->ToolButton17Click(kViewHtml);
    // Each page is opened in the HTML view, bolded as a whole and saved with ToolButton14Click;
    // the expected text is the original bytes wrapped in <b>, so nothing may be re-encoded.
    for (auto [name, text] : {std::pair<std::string, std::string>{"One", "page One \xC4\xE3\xBA\xC3"},
                              {"Two", "page Two caf\xE9 na\xEFve"}}) {
        Select(name);
        ASSERT_TRUE(WaitFor([&] { return HtmlShows("page " + name); }));
        form->HtmlEditor->ExecCommand(web::DECMD_SELECTALL, 2);
        form->HtmlEditor->ExecCommand(web::DECMD_BOLD, 2);
        ASSERT_TRUE(WaitFor([&] { return form->HtmlEditor->IsDirty(); }));
        form->ToolButton14Click();
        EXPECT_NE(Page(name).find("<b>" + text + "</b>"), std::string::npos) << Page(name);
    }
    // Saving rewrites the meta tag with a quoted value but keeps the declared set.
    EXPECT_NE(Page("One").find("<meta charset=\"gb2312\">"), std::string::npos) << Page("One");
    // A UTF-8 page that says nothing is still read and written as UTF-8.
    Write("Three", "<html><body><p>page Three caf\xC3\xA9</p></body></html>\r\n");
    // Three was written after Open, so selecting it reads the new content from disk.
    Select("Three");
    // The UTF-8 bytes must come through as they are, not read as some other set.
    ASSERT_TRUE(WaitFor([&] { return HtmlShows("page Three caf\xC3\xA9"); }));
}

TEST_F(EditorFormTest, TextViewEditsAreSaved)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    form->ToolButton17Click(kViewText);
    // The text view shows the source with its CRLF line ends turned into LF.
    EXPECT_EQ(form->SourceEditor->GetValue().utf8_string(), "<html><body><p>page One</p></body></html>\n");
    form->SourceEditor->SetFocus();
    // Simulated keystrokes go to the focused window, so the test waits up to 3 s for the focus to
    // land.
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == form->SourceEditor; }, 3000));
    form->SourceEditor->SetInsertionPointEnd();
    wxUIActionSimulator().Text("typed");
    ASSERT_TRUE(WaitFor([&] { return form->SourceEditor->GetValue().EndsWith("typed"); }, 3000));
    ASSERT_TRUE(form->SourceEditor->IsModified());
    form->ToolButton14Click();
    // Saving turns each LF back into CRLF and ends the file with CRLF: "\ntyped" becomes
    // "\r\ntyped\r\n".
    EXPECT_EQ(Page("One"), "<html><body><p>page One</p></body></html>\r\ntyped\r\n");
    // A save clears the modified flag, so a later node change has nothing left to write unless
    // there is a new edit.
    EXPECT_FALSE(form->SourceEditor->IsModified());

    // This edit is not saved by hand; leaving the node must write it.
    wxUIActionSimulator().Text(" more");
    ASSERT_TRUE(WaitFor([&] { return form->SourceEditor->GetValue().EndsWith("more"); }, 3000));
    Select("Two");
    EXPECT_EQ(Page("One"), "<html><body><p>page One</p></body></html>\r\ntyped more\r\n");
    // After the switch the text view holds Two's source, again with LF line ends.
    EXPECT_EQ(form->SourceEditor->GetValue().utf8_string(), "<html><body><p>page Two</p></body></html>\n");
}

TEST_F(EditorFormTest, PureTextReplacesTheTextViewWithTheRenderedText)
{
    Write("One", "<html><body><h1>Title</h1><p>first <b>bold</b></p><script>var hidden;</script></body></html>\r\n");
    ASSERT_NO_FATAL_FAILURE(Open());
    form->ToolButton17Click(kViewText);
    // ToolButton8Click asks for confirmation first; the fake dialogs record each question and
    // answer it.
    form->ToolButton8Click();
    EXPECT_EQ(dialogs.questions.back(), "Pure Text: Clear all html tag and keep only pure text?");
    // The rendered text arrives asynchronously; tags and script contents are dropped and only the
    // visible words remain.
    ASSERT_TRUE(WaitFor([&] { return form->SourceEditor->GetValue().Contains("first bold"); }))
        << form->SourceEditor->GetValue().utf8_string();
    EXPECT_FALSE(form->SourceEditor->GetValue().Contains("<b>"));
    EXPECT_FALSE(form->SourceEditor->GetValue().Contains("hidden"));
    // The replaced text counts as an edit, so the next save writes it.
    EXPECT_TRUE(form->SourceEditor->IsModified());
    form->ToolButton14Click();
    // Not a single '<' is left, not even the html and body tags.
    EXPECT_EQ(Page("One").find("<"), std::string::npos) << Page("One");
}

TEST_F(EditorFormTest, F2RenamesTheNodeAndMovesItsPageFile)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    Select("Two");
    form->TV->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == form->TV; }, 3000));
    // F2 is sent as a real key, which is why the tree must hold the focus first.
    wxUIActionSimulator().Char(WXK_F2);
    // The label editor may take a while to appear, hence the 5 s limit.
    ASSERT_TRUE(WaitFor([&] { return form->TV->GetEditControl() != nullptr; }, 5000));
    form->TV->GetEditControl()->SetValue("Renamed");
    // false means the edit is committed, not discarded.
    form->TV->EndEditLabel(Item("Two"), false);
    // The page file is renamed together with the node, and the rename is waited for.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(File("Renamed")); }));
    EXPECT_FALSE(fs::exists(File("Two")));
    EXPECT_EQ(Page("Renamed"), "<html><body><p>page Two</p></body></html>\r\n");
    // The tree frame and tvdata both list the node names in order, and the renamed node keeps
    // Two's place.
    EXPECT_EQ(TreeFrame(), "One\r\nRenamed\r\nThree\r\n");
    EXPECT_EQ(temp.read("Collection/tvdata"), "One\r\nRenamed\r\nThree\r\n");
    // The current page file in the settings follows the rename.
    EXPECT_EQ(settings.CurrentPageFile, File("Renamed"));
    EXPECT_TRUE(Item("Renamed").IsOk());
}

TEST_F(EditorFormTest, AddingAndDeletingNodes)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    Select("Two");
    ASSERT_TRUE(WaitFor([&] { return Browsed("Two.html"); }));
    // dialogs.input is the answer to the name prompt that adding a node shows.
    dialogs.input = "Added";
    // The new node becomes a child of the selected node Two, is selected, and gets its own page
    // file.
    form->AddSubItemBClick();
    ASSERT_TRUE(Item("Added").IsOk());
    EXPECT_EQ(form->TV->GetItemParent(Item("Added")), Item("Two"));
    EXPECT_EQ(form->TV->GetSelection(), Item("Added"));
    EXPECT_EQ(form->ActiveView(), kViewHtml);  // no template: an empty document in the HTML view
    EXPECT_TRUE(fs::exists(File("Added")));
    // In the tree frame a tab before a name marks one level of depth under the line above.
    EXPECT_EQ(TreeFrame(), "One\r\nTwo\r\n\tAdded\r\nThree\r\n");
    // Two's file is read only once the editor is idle, to show that adding a child did not rewrite
    // it.
    ASSERT_TRUE(WaitFor([&] { return !form->HtmlEditor->Busy(); }));
    EXPECT_EQ(Page("Two"), "<html><body><p>page Two</p></body></html>\r\n");

    Select("Two");
    ASSERT_TRUE(WaitFor([&] { return HtmlShows("page Two"); }));
    // ToolButton31Click asks first, then removes the node with its children and their page files.
    form->ToolButton31Click();
    EXPECT_EQ(dialogs.questions.back(), "Delete: Delete \"Two\" and all its subitems?");
    EXPECT_FALSE(fs::exists(File("Two")));
    EXPECT_FALSE(fs::exists(File("Added")));
    EXPECT_FALSE(Item("Two").IsOk());
    EXPECT_EQ(TreeFrame(), "One\r\nThree\r\n");
    ASSERT_TRUE(WaitFor([&] { return HtmlShows("page Three"); }));
    // The selection moves to the next sibling, Three, and its page is shown.
    EXPECT_EQ(form->TV->GetSelection(), Item("Three"));
    EXPECT_EQ(form->Tree().Selected()->Text(), "Three");
    EXPECT_FALSE(fs::exists(File("Two")));
}

TEST_F(EditorFormTest, ANodeDraggedOntoAnotherBecomesItsLastChild)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    wxUIActionSimulator sim;
    const wxPoint from = LabelOnScreen("Three"), to = LabelOnScreen("One");
    sim.MouseMove(from);
    // A condition that never holds turns WaitFor into a plain pause of the given milliseconds.
    WaitFor([] { return false; }, 50);
    sim.MouseDown();
    // Eight steps give the tree motion between press and release; at i = 8 the point is exactly
    // the target.
    for (int i = 1; i <= 8; ++i) {
        sim.MouseMove(from + (to - from) * i / 8);
        WaitFor([] { return false; }, 30);
    }
    sim.MouseUp();
    // Three becomes One's last child, and a tab marks it one level down in the frame.
    ASSERT_TRUE(WaitFor([&] { return TreeFrame() == "One\r\n\tThree\r\nTwo\r\n"; }, 5000)) << TreeFrame();
    // tvdata stays flat: only the display order changes, not the depth.
    EXPECT_EQ(temp.read("Collection/tvdata"), "One\r\nThree\r\nTwo\r\n");
    EXPECT_EQ(form->TV->GetItemParent(Item("Three")), Item("One"));
    // The node that received the drop is expanded so its new child can be seen.
    EXPECT_TRUE(form->TV->IsExpanded(Item("One")));
}

TEST_F(EditorFormTest, AClipDroppedOnTheTreeBecomesAPageWithItsPictures)
{
    // The cache entry maps the picture's URL to a local file, so the picture is taken from there.
    temp.write("cache/a.png", "not really a picture");
    cache["http://127.0.0.1:8799/img/a.png"] = temp.dir() + "cache/a.png";
    Write("Inner", "<p>inner</p>");
    // Inner is already One's child, so the dropped clip must land after it.
    temp.write("Collection/tvframe", "One\r\n\tInner\r\nTwo\r\nThree\r\n");
    temp.write("Collection/tvdata", "One\r\nInner\r\nTwo\r\nThree\r\n");
    ASSERT_NO_FATAL_FAILURE(Open());
    // One starts collapsed so the test can check that hovering over it opens it.
    ASSERT_FALSE(form->TV->IsExpanded(Item("One")));
    // The drag comes from another process, so the pointer is driven through XTest at the X server
    // rather than through wx.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    auto move = [&](wxPoint p) {
        XTestFakeMotionEvent(display, -1, p.x, p.y, CurrentTime);
        XFlush(display);
    };
    auto button = [&](bool down) {
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XFlush(display);
    };
    {
        // Dragged as Firefox does (GTK's drag source). A Chromium-style source gets no answer
        // to its positions here after the first ones, and so never drops: left open for now.
        test::DragSource source(QL_DRAG_SOURCE, "firefox-selection-picture", 40, 40);
        // The helper's output is read each round until it reports that it is ready.
        ASSERT_TRUE(WaitFor(
            [&] {
                source.Read();
                return source.Said("ready");
            },
            5000));
        wxPoint p(100, 80);
        move(p);
        WaitFor([] { return false; }, 30);
        button(true);
        // The pointer is nudged by 4,2 each round until the source reports that the drag has
        // begun.
        ASSERT_TRUE(WaitFor(
            [&] {
                source.Read();
                move(p += wxPoint(4, 2));
                return source.Said("begin");
            },
            3000));
        const wxPoint target = LabelOnScreen("One");
        // Ten steps bring the pointer from where the drag began to One's label.
        for (int i = 1; i <= 10; ++i) {
            move(p + (target - p) * i / 10);
            WaitFor([] { return false; }, 15);
        }
        // Moving back and forth by one pixel keeps motion events coming; a pointer at rest sends
        // no new positions.
        int wiggle = 0;
        WaitFor(
            [&] {
                move(target + wxPoint(++wiggle % 2, 0));
                return form->StatusText() == "One";
            },
            3000);
        // Checked again outside the wait, so a timeout still shows up as a failure.
        EXPECT_EQ(form->StatusText(), "One");  // the drop target shows the node under the pointer
        // Resting on a node opens it at the hover timer's next tick.
        EXPECT_TRUE(WaitFor(
            [&] {
                move(target + wxPoint(++wiggle % 2, 0));
                return form->TV->IsExpanded(Item("One"));
            },
            3000));
        // Releasing the button drops the clip on One.
        button(false);
        // The name of the new node and of its page file comes from the clip's text, non-ASCII
        // letters included.
        const std::string id = "Grüße aus dem Test";
        ASSERT_TRUE(WaitFor([&] {
            source.Read();
            // The wait lasts until the page exists, its picture points at "!images\a.png" and the
            // browse view has loaded a page.
            return fs::exists(File(id)) && Page(id).find("!images\\a.png") != std::string::npos && Browsed(".html");
        })) << Page(id);
        const std::string page = Page(id);
        // rfind(..., 0) == 0 checks that the page begins with the source comment.
        EXPECT_EQ(page.rfind("<!-- From: \"\" -->\r\n", 0), 0u) << page;  // Firefox names no source
        EXPECT_NE(page.find("Grüße aus dem <b>Test</b>"), std::string::npos);
        EXPECT_EQ(page.find("<base "), std::string::npos);
        // The picture's bytes are copied from the cache file into the images folder.
        EXPECT_EQ(ReadFileBytes(settings.ImagesDir + "a.png").value_or(""), "not really a picture");
        // The ini file gets a key for the picture under the page's section.
        EXPECT_EQ(ini->ReadString(id, "a.png", ""), "1");
        // The new node is One's last child, after Inner.
        EXPECT_EQ(TreeFrame(), "One\r\n\tInner\r\n\t" + id + "\r\nTwo\r\nThree\r\n");
        EXPECT_EQ(form->Tree().Selected()->Text(), id);
    }
    // The display is closed only after the helper's scope has ended.
    XCloseDisplay(display);
}

// The clipboard road: the drop stores an empty page and arms the paste; the program's timer
// (here the test) runs it once the source program copied its selection.
TEST_F(EditorFormTest, TheClipboardRoadPastesIntoThePageItWasArmedFor)
{
    // Both drag options are switched off for this test.
    settings.DragUseUnicode = false;
    settings.DragIncludeImage = false;
    ASSERT_NO_FATAL_FAILURE(Open());
    std::vector<ZoneAction> scheduled;
    // Scheduled actions are recorded instead of run, so the test decides when the paste happens.
    form->Actions().Schedule = [&](ZoneAction action, int, int) { scheduled.push_back(action); };
    const StringList lines = {"Version:0.9",
                              "<HTML><BODY><!--StartFragment--><p>dropped</p><!--EndFragment--></BODY></HTML>"};

    form->Clips().SetClipTarget(form->Tree().NodeAt(0));
    form->Clips().ClipMode = Attach::LastChild;
    // Dropping one clip schedules a single CopyAndPaste, selects the new node and opens it in the
    // HTML view.
    form->Clips().DropHTMLClip("http://example.org/a", lines, "First clip");
    ASSERT_EQ(scheduled, std::vector<ZoneAction>{ZoneAction::CopyAndPaste});
    ASSERT_EQ(form->Tree().Selected()->Text(), "First clip");
    EXPECT_EQ(form->ActiveView(), kViewHtml);
    // The user went to another node before the timer ran: the paste is dropped.
    Select("Two");
    ASSERT_TRUE(WaitFor([&] { return HtmlShows("page Two"); }));
    // The paste refuses to run because the selection is no longer the node it was armed for.
    EXPECT_FALSE(form->Actions().RunClipboardPaste());
    // The pause leaves time for any stray write to land before Two's file is checked.
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(Page("Two"), "<html><body><p>page Two</p></body></html>\r\n");

    // The same drop is armed again on the first node, this time for a second clip.
    form->Clips().SetClipTarget(form->Tree().NodeAt(0));
    form->Clips().DropHTMLClip("http://example.org/b", lines, "Second clip");
    ASSERT_TRUE(WaitFor([&] { return !form->HtmlEditor->Busy(); }));
    form->HtmlEditor->SetDocumentHTML("<p>copied by the source</p>");
    ASSERT_TRUE(WaitFor([&] { return HtmlShows("copied by the source"); }));
    form->HtmlEditor->ExecCommand(web::DECMD_SELECTALL, 2);
    // Copying from the editor puts this text on the clipboard for the paste to take.
    form->HtmlEditor->ExecCommand(web::DECMD_COPY, 2);
    ASSERT_TRUE(form->Actions().RunClipboardPaste());
    ASSERT_TRUE(WaitFor([&] { return Page("Second clip").find("copied by the source") != std::string::npos; }))
        << Page("Second clip");
    // Once pasted, the page is saved and shown in Browse; the space in its file name appears as
    // %20.
    ASSERT_TRUE(WaitFor([&] { return form->ActiveView() == kViewBrowse && Browsed("Second%20clip.html"); }));
}

TEST_F(EditorFormTest, LayoutSwitchesAndTheTreeWidthButton)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // The width button cycles through: hidden (unsplit), twice the stored width (412), then the
    // stored width again (206).
    form->Panel2->SetSashPosition(206);
    form->WidthBClick();
    EXPECT_FALSE(form->Panel2->IsSplit());  // width 0
    form->WidthBClick();
    EXPECT_EQ(form->Panel2->GetSashPosition(), 412);
    form->WidthBClick();
    EXPECT_EQ(form->Panel2->GetSashPosition(), 206);

    EXPECT_TRUE(form->CoolBar1->IsShown());
    settings.ShowToolbar = false;
    settings.ShowTree = false;
    settings.ShowImageList = true;
    // ApplyLayout reads the three switches: every bar is hidden, the tree pane unsplit, and the
    // image panel shown.
    form->ApplyLayout();
    for (wxWindow* bar : {static_cast<wxWindow*>(form->CoolBar1), static_cast<wxWindow*>(form->ToolBar1),
                          static_cast<wxWindow*>(form->ToolBar2), static_cast<wxWindow*>(form->ToolBar3),
                          static_cast<wxWindow*>(form->ToolBar_main)})
        EXPECT_FALSE(bar->IsShown());
    EXPECT_FALSE(form->Panel2->IsSplit());
    EXPECT_TRUE(form->ImagePanel->IsShown());

    // The local view only records the folder it is given.
    struct Folder : ImageFolderView {
        std::string folder;
        void SetFolder(const std::string& f) override { folder = f; }
    } folder;
    form->SetImageFolderView(&folder);
    EXPECT_TRUE(form->ImagePanel->IsShown());
    // Setting a view hands it the images folder straight away.
    EXPECT_EQ(folder.folder, settings.ImagesDir);
    form->SetImageFolderView(nullptr);  // no list to show: the panel goes
    EXPECT_FALSE(form->ImagePanel->IsShown());
}

// "Show Images Folder" shows the panel's live list of the open page's picture folder: the
// page's own folder when it has one, else "!images" (made when missing); the list follows the
// selection, and the switch hides the panel again. The Tools menu shows the switch's state.
TEST_F(EditorFormTest, ImagesPanelListsThePicturesOfTheSelectedPage)
{
    Write("Two", "<html><body><h1 style=\"color:#c00000\">Two</h1><p>A page with two pictures.</p></body></html>\r\n");
    temp.write("Collection/Two/photo.png", "png");
    temp.write("Collection/Two/diagram.jpg", "jpg");
    // The row count check below depends on the window opening at its first size.
    defaultSize = true;
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_FALSE(settings.ShowImageList);
    EXPECT_FALSE(form->ImagePanel->IsShown());
    wxMenu* tools = form->GetMenuBar()->GetMenu(form->GetMenuBar()->FindMenu("Tools"));
    wxMenuItem* showImages = tools->FindItem(tools->FindItem("Show Images Folder"));
    ASSERT_TRUE(showImages);
    // Opening the menu refreshes the check mark from the settings.
    OpenMenu("Tools");
    EXPECT_FALSE(showImages->IsChecked());
    const auto listed = [this](const std::string& name) {
        // FindItem with -1 searches from the first row; a result of 0 or more means the name was
        // found.
        return form->ImageList->FindItem(-1, wxString::FromUTF8(name)) >= 0;
    };
    const auto shows = [this](const std::string& folder) {
        std::error_code ec;
        // The error_code overload makes a missing path count as false instead of throwing.
        return fs::equivalent(form->ImageList->Folder().GetPath(), folder, ec);
    };

    ASSERT_NO_FATAL_FAILURE(Choose("Tools", "Show Images Folder"));
    EXPECT_TRUE(settings.ShowImageList);
    EXPECT_TRUE(showImages->IsChecked());
    EXPECT_TRUE(form->ImagePanel->IsShown());
    EXPECT_TRUE(form->ImageList->IsShownOnScreen());
    // Page One has no folder of its own.
    EXPECT_TRUE(fs::is_directory(settings.ImagesDir));
    EXPECT_TRUE(shows(settings.ImagesDir));
    EXPECT_EQ(form->ImageList->GetItemCount(), 0);
    temp.write("Collection/!images/shared.gif", "gif");
    // The file is written after the list was filled, so it can only appear if the list follows the
    // folder.
    EXPECT_TRUE(WaitFor([&] { return listed("shared.gif"); }, 5000)) << "a picture saved meanwhile is not listed";

    Select("Two");
    ASSERT_TRUE(WaitFor([&] { return Browsed("Two.html"); }));
    // Two has a folder of its own next to its page, so that folder is shown.
    EXPECT_TRUE(shows(settings.CollectionDir + "Two/"));
    EXPECT_TRUE(WaitFor([&] { return listed("photo.png") && listed("diagram.jpg"); }, 5000));
    EXPECT_EQ(form->ImageList->GetItemCount(), 2);
    // At the window's first size the panel shows several rows of its list.
    EXPECT_GE(form->ImageList->GetCountPerPage(), 4);

    // The page and, below it, its pictures: wait for the page's red heading and the list's
    // dark row text, both painted some time after they were loaded.
    const wxPoint origin = form->ClientToScreen(wxPoint(0, 0));
    // The rectangles are taken relative to the form's client origin, the frame the grabbed image
    // uses.
    const wxRect heading(form->web->GetScreenPosition() - origin, wxSize(200, 80));
    const wxRect list(form->ImageList->GetScreenPosition() - origin, form->ImageList->GetSize());
    wxRect first;
    ASSERT_TRUE(form->ImageList->GetItemRect(0, first));
    // The first row's offset leaves the list's header out of the rectangle.
    const wxRect rows(list.x, list.y + first.y, list.width, list.height - first.y);  // below the header
    wxImage shot;
    EXPECT_TRUE(WaitFor(
        [&] {
            shot = test::Grab(form);
            // Red means r > 150 and g < 60; dark row text means all three channels below 90.
            return test::AnyPixel(shot, heading, [](int r, int g, int) { return r > 150 && g < 60; }) &&
                   test::AnyPixel(shot, rows, [](int r, int g, int b) { return r < 90 && g < 90 && b < 90; });
        },
        5000));
    // The image is saved whether or not the wait succeeded.
    EXPECT_TRUE(test::SaveArtifact(shot, "editor-images-panel.png"));

    Select("Three");
    ASSERT_TRUE(WaitFor([&] { return Browsed("Three.html"); }));
    // Three has no folder of its own, so the shared one is shown again.
    EXPECT_TRUE(shows(settings.ImagesDir));
    EXPECT_TRUE(WaitFor([&] { return listed("shared.gif") && !listed("photo.png"); }, 5000));

    // Deleted nodes: the list follows the node that takes the selection, also away from the
    // folder deleted with its page.
    ASSERT_NO_FATAL_FAILURE(Choose("Nodes", "Delete Node (Include ChildNodes)"));
    // Deleting the last node, Three, selects the node before it.
    EXPECT_EQ(form->Tree().Selected()->Text(), "Two");
    EXPECT_TRUE(shows(settings.CollectionDir + "Two/"));
    ASSERT_NO_FATAL_FAILURE(Choose("Nodes", "Delete Node (Include ChildNodes)"));
    EXPECT_EQ(form->Tree().Selected()->Text(), "One");
    // Deleting Two removes its picture folder along with the page, and the list moves to the
    // shared folder.
    EXPECT_FALSE(fs::exists(settings.CollectionDir + "Two"));
    EXPECT_TRUE(shows(settings.ImagesDir));
    EXPECT_TRUE(WaitFor([&] { return listed("shared.gif") && !listed("photo.png"); }, 5000));

    ASSERT_NO_FATAL_FAILURE(Choose("Tools", "Show Images Folder"));
    EXPECT_FALSE(settings.ShowImageList);
    EXPECT_FALSE(showImages->IsChecked());
    EXPECT_FALSE(form->ImagePanel->IsShown());
    // The setting is changed directly; the check mark only follows when the menu opens.
    settings.ShowImageList = true;  // changed elsewhere: the menu shows it when it opens
    OpenMenu("Tools");
    EXPECT_TRUE(showImages->IsChecked());
}

TEST_F(EditorFormTest, ScreenshotOfAPage)
{
    // A white background makes the red heading easy to pick out in the grab.
    Write("One", "<html><body style=\"background:#ffffff\"><h1 style=\"color:#c00000\">Quillory</h1>"
                 "<p>A page of the collection, shown in the Browse view.</p></body></html>\r\n");
    ASSERT_NO_FATAL_FAILURE(Open());
    // Rendering lags the document's completion: wait for the heading's colour.
    const wxRect heading(form->web->GetScreenPosition() - form->ClientToScreen(wxPoint(0, 0)), wxSize(200, 80));
    wxImage shot;
    const bool rendered = WaitFor(
        [&] {
            shot = test::Grab(form);
            return test::AnyPixel(shot, heading, [](int r, int g, int) { return r > 150 && g < 60; });
        },
        5000);
    // The image is saved before the check, so it exists even when rendering failed.
    EXPECT_TRUE(test::SaveArtifact(shot, "editor-window.png"));
    EXPECT_TRUE(rendered);
}

// Selecting a node whose page is 1 MB of HTML: until the Browse view reports the document
// complete, and until the HTML view holds it editable. The times are printed and recorded.
TEST_F(EditorFormTest, OneMegabytePageTimings)
{
    // Paragraphs of about 79 bytes are added until the page reaches 1 MiB, roughly 13,000 of them.
    std::string big = "<html><body>\r\n";
    for (int i = 0; big.size() < (1u << 20); ++i)
        big += "<p>Paragraph " + std::to_string(i) + " of a large page, with <b>some</b> <i>markup</i> in it.</p>\r\n";
    big += "</body></html>\r\n";
    Write("Three", big);
    ASSERT_NO_FATAL_FAILURE(Open());
    using Clock = std::chrono::steady_clock;

    auto start = Clock::now();
    Select("Three");
    // A page this large gets up to 60 s.
    ASSERT_TRUE(WaitFor([&] { return Browsed("Three.html"); }, 60000));
    const double browseMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    // The HTML view is opened on a small page first, so the timed step measures only the big page
    // going into the editor.
    Select("One");
    ASSERT_TRUE(WaitFor([&] { return Browsed("One.html"); }));
    form->ToolButton17Click(kViewHtml);
    ASSERT_TRUE(WaitFor([&] { return HtmlShows("page One"); }));
    start = Clock::now();
    Select("Three");
    ASSERT_TRUE(WaitFor(
        [&] { return !form->HtmlEditor->Busy() && form->HtmlEditor->QueryStatus(web::DECMD_BOLD) >= 3; }, 60000));
    const double htmlMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // A paragraph from deep inside the page must be in the editor's document.
    EXPECT_NE(form->HtmlEditor->DocumentHTML().find("Paragraph 100 "), std::string::npos);

    // The times go into the test report as whole milliseconds.
    RecordProperty("browse_ms", std::to_string(static_cast<int>(browseMs)));
    RecordProperty("html_editable_ms", std::to_string(static_cast<int>(htmlMs)));
    std::printf("1 MB page: Browse view complete after %.0f ms, HTML view editable after %.0f ms\n", browseMs, htmlMs);
}

}  // namespace
}  // namespace ql
