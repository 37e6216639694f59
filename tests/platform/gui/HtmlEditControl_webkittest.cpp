/*
 * Runs HtmlEditControl on a real WebKit view and checks it end to end: pages saved byte for byte
 * as loaded, loads that are repeated, superseded or whose process ends, editing commands and their
 * status, undo of pasted markup, paragraph style, page scripts and refreshes that must have no
 * effect, failed loads, and how the engine's blocking script calls deal with timeouts, queued
 * calls, input, timers and destruction of the control. Each test writes its pages into a temporary
 * folder and loads them through Load, which waits for OnDocumentComplete. Results are then read
 * through DocumentHTML, the IHTML DOM interfaces, RunDomScript or the files saved back.
 */
#include "platform/core/com/HtmlDocument.h"
#include "platform/core/com/OleCommandTarget.h"
#include "platform/gui/DomScript.h"
#include "platform/gui/HtmlEditControl_wx.h"
#include "platform/gui/WebUrls.h"
#include "platform/gui/WebViewEngine_wx.h"
#include "tests/support/OwnedFrame.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <regex>

#include <webkit2/webkit2.h>

namespace ql::web {
namespace {

using namespace ql::com;

struct HtmlEditControlTest : ::testing::Test {
    test::TempDir dir;
    test::OwnedFrame<> frame{new wxFrame(nullptr, wxID_ANY, "edit", wxDefaultPosition, wxSize(800, 600))};
    HtmlEditControl* edit = nullptr;
    // Counts OnDocumentComplete calls; waits compare it with the count taken before a load, not
    // with a fixed number.
    int completed = 0;

    void SetUp() override
    {
        std::string error;
        edit = HtmlEditControl::Create(frame, wxID_ANY, &error);
        ASSERT_TRUE(edit) << error;
        // Bound before any load, so the very first completion is counted.
        edit->OnDocumentComplete = [this] { ++completed; };
        frame->Show();
    }
    void TearDown() override
    {
        // A test that destroys the control itself sets `edit` to null; otherwise the callbacks are
        // cleared so nothing capturing the test's locals runs while the frame is torn down.
        if (edit) {
            edit->OnDocumentComplete = nullptr;
            edit->OnDisplayChanged = nullptr;
        }
        frame.reset();
    }

    void Load(const std::string& name, const std::string& html)
    {
        int before = completed;
        edit->LoadDocument(dir.write(name, html).string());
        // Busy must already be reported before any event is pumped, and must have cleared by the
        // time the completion was counted.
        ASSERT_TRUE(edit->Busy());
        ASSERT_TRUE(test::PumpUntil([&] { return completed > before; }));
        EXPECT_FALSE(edit->Busy());
    }

    ComPtr<IHTMLTxtRange> BodyRange()
    {
        ComPtr<IHTMLDocument2> doc = edit->DOM();
        ComPtr<IHTMLElement> body;
        ComPtr<IHTMLBodyElement> be;
        ComPtr<IHTMLTxtRange> range;
        // Any failing step yields a null range, which callers assert against.
        if (!doc || FAILED(doc->get_body(body.put())) || !body ||
            FAILED(body->QueryInterface(IHTMLBodyElement::IID_, be.putVoid())) ||
            FAILED(be->createTextRange(range.put())))
            return nullptr;
        return range;
    }
    // Selects the first occurrence of `word`, as a user would.
    void SelectWord(const std::u16string& word)
    {
        ComPtr<IHTMLTxtRange> range = BodyRange();
        ASSERT_TRUE(range);
        bool found = false;
        // With flags 0 the search ignores case, which the WORDS search below relies on; `found`
        // reports whether the word exists.
        ASSERT_EQ(range->findText(word, 1, 0, &found), S_OK);
        ASSERT_TRUE(found);
        // Makes the range the document's selection, which the editing commands then act on.
        ASSERT_EQ(range->select(), S_OK);
    }
};

TEST_F(HtmlEditControlTest, DocumentHtmlGivesThePageBackAsItWasWritten)
{
    // The page as read is saved as the same bytes, the comment lines before and after <html>
    // included: the engine moved the line end after </html> into the body, and the markup puts
    // it back where it was.
    const std::string header = "<!-- From: \"http://example.org/a?b=1&c=2\" -->";
    // CRLF line ends throughout and text that runs on after </p>, so any rewriting by the engine
    // would show in the saved bytes.
    const std::string page =
        header + "\r\n<html><head><title>T</title></head><body><p>hello world</p>\r\nlast words\r\n</body></html>\r\n";
    // Each save must clear the dirty flag; the bytes written are read back for comparison.
    auto saved = [&](const std::string& name) {
        EXPECT_TRUE(edit->SaveDocument((dir.path() / name).string()));
        EXPECT_FALSE(edit->IsDirty());
        return dir.read(name);
    };
    Load("page #1.html", page);
    EXPECT_FALSE(edit->IsDirty());
    const std::string html = edit->DocumentHTML();
    // The markup begins with the comment header, so the text before <html> survives the load.
    EXPECT_EQ(html.substr(0, html.find("\r\n")), header);
    // Reading the markup leaves the document clean.
    EXPECT_FALSE(edit->IsDirty());
    EXPECT_EQ(saved("saved.html"), page);
    std::u16string url;
    ASSERT_EQ(edit->DOM()->get_URL(&url), S_OK);
    // The DOM reports the file URL of the page, its space and hash included.
    EXPECT_EQ(Utf8FromWide(url), FilePathToUrl((dir.path() / "page #1.html").string()));

    // Setting markup completes as a new document; the first Load made the count 1, so the wait is
    // for 2.
    edit->SetDocumentHTML(html + "<!-- tail -->\r\n");
    ASSERT_TRUE(test::PumpUntil([&] { return completed >= 2; }));
    EXPECT_EQ(saved("tail.html"), page + "<!-- tail -->\r\n");
    // Loading that saved form again and saving it must give the same bytes once more.
    Load("again.html", page + "<!-- tail -->\r\n");
    EXPECT_EQ(saved("again.html"), page + "<!-- tail -->\r\n");
}

// Roads that show a page may ask for it while it is loading already, or supersede a load:
// each ends with the last page asked for shown, not busy, and saved with its edits.
TEST_F(HtmlEditControlTest, EveryLoadEndsShowingTheLastPageAskedFor)
{
    Load("a.html", "<html><body><p>page A</p></body></html>");
    const std::string b = dir.write("b.html", "<html><body><p>page B</p></body></html>").string();
    // Round 0 loads over a shown page, round 1 after NewDocument; in each, the same file is asked
    // for twice before any event is pumped.
    for (int round = 0; round < 2; ++round) {
        if (round == 1)
            edit->NewDocument();
        edit->LoadDocument(b);
        edit->LoadDocument(b);
        ASSERT_TRUE(test::PumpUntil([&] { return !edit->Busy(); })) << "round " << round;
        EXPECT_NE(edit->DocumentHTML().find("page B"), std::string::npos) << edit->DocumentHTML();
        // Bold over the whole page makes it dirty, so saving must write the <b> element.
        edit->ExecCommand(DECMD_SELECTALL, 2);
        edit->ExecCommand(DECMD_BOLD, 2);
        ASSERT_TRUE(test::PumpUntil([&] { return edit->IsDirty(); }));
        ASSERT_TRUE(edit->SaveDocument(b));
        EXPECT_NE(dir.read("b.html").find("<b>page B</b>"), std::string::npos) << dir.read("b.html");
        // The file is rewritten plain for the next round; write must hand back the same path.
        ASSERT_TRUE(dir.write("b.html", "<html><body><p>page B</p></body></html>").string() == b);
    }
}

// A load whose page process ends before it answers is asked for again in a new process.
TEST_F(HtmlEditControlTest, ALoadWhoseProcessEndsIsAskedForAgain)
{
    Load("a.html", "<html><body><p>page A</p></body></html>");
    edit->LoadDocument(dir.write("b.html", "<html><body><p>page B</p></body></html>").string());
    // Ends the view's web process while b.html is still being loaded.
    webkit_web_view_terminate_web_process(edit->Engine().Native());
    ASSERT_TRUE(test::PumpUntil([&] { return !edit->Busy(); }));
    // Busy may clear before the page asked for again is shown, hence a second wait on the markup.
    ASSERT_TRUE(test::PumpUntil([&] { return edit->DocumentHTML().find("page B") != std::string::npos; }))
        << edit->DocumentHTML();
}

TEST_F(HtmlEditControlTest, BoldSelectionIsLatchedAndMakesTheDocumentDirty)
{
    Load("b.html", "<html><body><p>first words here</p><p>second</p></body></html>");
    // Nothing is selected yet, so bold is enabled but not latched.
    EXPECT_EQ(edit->QueryStatus(DECMD_BOLD), DECMDF_ENABLED);
    ComPtr<IHTMLTxtRange> range = BodyRange();
    ASSERT_TRUE(range);
    bool found = false;
    ASSERT_EQ(range->findText(u"WORDS", 1, 0, &found), S_OK);
    ASSERT_TRUE(found);
    int displayChanges = 0;
    edit->OnDisplayChanged = [&] { ++displayChanges; };
    ASSERT_EQ(range->select(), S_OK);
    // Selecting is reported through OnDisplayChanged, and selecting alone leaves the document
    // clean.
    EXPECT_TRUE(test::PumpUntil([&] { return displayChanges > 0; }));
    EXPECT_FALSE(edit->IsDirty());
    ASSERT_EQ(edit->ExecCommand(DECMD_BOLD, 2), S_OK);
    // The status follows the bold selection straight after the command, with no pumping; italic
    // stays merely enabled.
    EXPECT_EQ(edit->QueryStatus(DECMD_BOLD), DECMDF_LATCHED);
    EXPECT_EQ(edit->QueryStatus(DECMD_ITALIC), DECMDF_ENABLED);
    ASSERT_TRUE(test::PumpUntil([&] { return edit->IsDirty(); }));
    EXPECT_NE(edit->DocumentHTML().find("<b>words</b>"), std::string::npos);

    // The document's command target answers the editing group the toolbar reads.
    ASSERT_EQ(edit->ExecCommand(DECMD_JUSTIFYCENTER, 2), S_OK);
    ComPtr<IOleCommandTarget> target;
    // The DOM document also answers IOleCommandTarget, and the CGID_MSHTML group reports OLECMDF
    // bits.
    ASSERT_EQ(edit->DOM()->QueryInterface(IOleCommandTarget::IID_, target.putVoid()), S_OK);
    OLECMD cmds[2] = {{IDM_JUSTIFYCENTER, 0}, {IDM_JUSTIFYRIGHT, 0}};
    ASSERT_EQ(target->QueryStatus(&CGID_MSHTML, 2, cmds), S_OK);
    // Centre alignment was just applied, so it is latched; right alignment is only supported and
    // enabled.
    EXPECT_EQ(cmds[0].cmdf, OLECMDF_SUPPORTED | OLECMDF_ENABLED | OLECMDF_LATCHED);
    EXPECT_EQ(cmds[1].cmdf, OLECMDF_SUPPORTED | OLECMDF_ENABLED);

    Variant font;
    ASSERT_EQ(edit->ExecCommand(DECMD_GETFONTSIZE, 2, {}, &font), S_OK);
    // The font size of the bold word reads as 3.
    EXPECT_EQ(font.ToUtf8(), "3");
    ASSERT_EQ(edit->ExecCommand(DECMD_SETFORECOLOR, 0, Variant(u"#ff0000")), S_OK);
    Variant colour;
    ASSERT_EQ(edit->ExecCommand(DECMD_GETFORECOLOR, 0, {}, &colour), S_OK);
    // A colour set as hex reads back as hex.
    EXPECT_EQ(colour.ToUtf8(), "#ff0000");

    // A new document is clean again and its paragraphs follow UseDivOnCarriageReturn.
    int before = completed;
    edit->NewDocument();
    ASSERT_TRUE(test::PumpUntil([&] { return completed > before; }));
    EXPECT_FALSE(edit->IsDirty());
    EXPECT_EQ(edit->QueryStatus(DECMD_BOLD), DECMDF_ENABLED);
}

// Date and time, the horizontal line and the highlight replace the selection as the editor
// does (a range from the selection, pasteHTML): typing goes on after the insert, and Undo takes
// the insert back like any other edit.
TEST_F(HtmlEditControlTest, PastedMarkupLeavesTheCaretAfterItAndIsUndoneLikeOtherEdits)
{
    Load("paste.html", "<html><body><p>one two three</p></body></html>");
    const std::string original = edit->DocumentHTML();
    // Replaces the word the editor's way: the selection, a range created from it, its text-range
    // interface, then pasteHTML.
    auto pasteOverSelection = [&](const std::u16string& word, const std::u16string& html) {
        SelectWord(word);
        ComPtr<IHTMLSelectionObject> selection;
        ComPtr<IDispatch> created;
        ComPtr<IHTMLTxtRange> range;
        ASSERT_EQ(edit->DOM()->get_selection(selection.put()), S_OK);
        ASSERT_EQ(selection->createRange(created.put()), S_OK);
        ASSERT_EQ(created->QueryInterface(IHTMLTxtRange::IID_, range.putVoid()), S_OK);
        ASSERT_EQ(range->pasteHTML(html), S_OK);
    };
    json::Value ok;
    // One element and one piece of plain text, each pasted over "two" in turn.
    for (const std::u16string html : {u"<HR>", u"12/01/2026 10:00:00 (Tuesday)"}) {
        ASSERT_NO_FATAL_FAILURE(pasteOverSelection(u"two", html));
        // Text inserted right after the paste must land after the pasted markup and before
        // "three".
        ASSERT_EQ(RunDomScript(edit->Engine(), "document.execCommand('insertText',false,'typed')", &ok), S_OK);
        const std::string page = edit->DocumentHTML();
        // The engine writes the rule element in lower case.
        const std::string inserted = html == u"<HR>" ? "<hr>" : "(Tuesday)";
        ASSERT_NE(page.find(inserted), std::string::npos) << page;
        EXPECT_LT(page.find(inserted), page.find("typed")) << page;
        EXPECT_LT(page.find("typed"), page.find("three")) << page;
        ASSERT_EQ(edit->ExecCommand(DECMD_UNDO, 2), S_OK);  // the typing
        ASSERT_EQ(edit->ExecCommand(DECMD_UNDO, 2), S_OK);  // the insert
        // Two undos bring back the page as loaded, so the paste is exactly one undo step.
        EXPECT_EQ(edit->DocumentHTML(), original);
    }
    // The highlight; the engine may rewrite the style value, hence the regex rather than an exact
    // match.
    ASSERT_NO_FATAL_FAILURE(pasteOverSelection(u"three", u"<span style=\"background-color: #FFFF00\">three</span>"));
    EXPECT_TRUE(std::regex_search(edit->DocumentHTML(), std::regex(R"(<span style="[^"]*">three</span>)")))
        << edit->DocumentHTML();
    ASSERT_EQ(edit->ExecCommand(DECMD_UNDO, 2), S_OK);
    // A single undo removes the highlight again.
    EXPECT_EQ(edit->DocumentHTML(), original);
}

TEST_F(HtmlEditControlTest, NewParagraphsFollowUseDivOnCarriageReturn)
{
    // Puts the caret after the second character of the body's first text node and inserts a
    // paragraph there, splitting abcd into ab and cd.
    const char* split = "(function(){var t=document.body.firstChild;var r=document.createRange();"
                        "r.setStart(t,2);r.collapse(true);var s=getSelection();s.removeAllRanges();s.addRange(r);"
                        "return document.execCommand('insertParagraph');})()";
    Load("p.html", "<html><body>abcd</body></html>");
    json::Value ok;
    ASSERT_EQ(RunDomScript(edit->Engine(), split, &ok), S_OK);
    std::string html = edit->DocumentHTML();
    // By default the split-off text goes into a paragraph and no div appears.
    EXPECT_NE(html.find("<p>cd</p>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<div>"), std::string::npos) << html;

    // After the setting changes, a fresh page split the same way gives divs and no paragraphs.
    edit->SetUseDivOnCarriageReturn(true);
    Load("d.html", "<html><body>abcd</body></html>");
    ASSERT_EQ(RunDomScript(edit->Engine(), split, &ok), S_OK);
    html = edit->DocumentHTML();
    EXPECT_NE(html.find("<div>cd</div>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<p>"), std::string::npos) << html;
}

TEST_F(HtmlEditControlTest, PageScriptsStayInTheMarkupButNeverRun)
{
    // The picture's bytes, written under the !images folder; the test relies only on the picture
    // loading with a natural width of 1.
    const std::string png("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00"
                          "\x01\x08\x04\x00\x00\x00\xb5\x1c\x0c\x02\x00\x00\x00\x0b\x49\x44\x41\x54\x78\xda\x63\x64\x60"
                          "\x00\x00\x00\x06\x00\x02\x30\x81\xd0\x2f\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
                          68);
    dir.write("!images/x.png", png);
    const std::string script = "<script>document.title='ran'</script>";
    const std::string onclick = "<p onclick=\"document.title='ran'\">hi</p>";
    const std::string link = "<a href=\"javascript:document.title='ran'\">l</a>";
    // A script element, a load handler, a click handler, a javascript link and an error handler
    // all try to set the title, so any one that ran would leave it as 'ran'.
    Load("s.html", "<html><head>" + script + "</head><body onload=\"document.title='ran'\">" + onclick + link +
                       "<img src=\"!images\\x.png\" onerror=\"document.title='ran'\"></body></html>");
    auto expectKept = [&] {
        std::string html = edit->DocumentHTML();
        EXPECT_NE(html.find(script), std::string::npos) << html;
        EXPECT_NE(html.find(onclick), std::string::npos) << html;
        EXPECT_NE(html.find(link), std::string::npos) << html;
    };
    auto title = [&] {
        json::Value v;
        EXPECT_EQ(RunDomScript(edit->Engine(), "document.title", &v), S_OK);
        // A title that is not a string reads as "?", so a failed read cannot pass as the empty
        // title.
        return v.AsString() ? *v.AsString() : std::string("?");
    };
    expectKept();
    EXPECT_EQ(title(), "");
    // The picture, named the way other programs write it, loads from the page's folder.
    json::Value width;
    // Polled until the picture has loaded from the backslash path.
    ASSERT_TRUE(test::PumpUntil([&] {
        return SUCCEEDED(RunDomScript(edit->Engine(), "document.images[0].naturalWidth", &width)) && width.AsNumber() &&
               *width.AsNumber() == 1;
    }));
    json::Value ignored;
    // A scripted click on the paragraph must not run its onclick either.
    ASSERT_EQ(RunDomScript(edit->Engine(), "document.querySelector('p').click(), true", &ignored), S_OK);
    EXPECT_EQ(title(), "");

    // Markup set from outside keeps its scripts too, without running them.
    int before = completed;
    edit->SetDocumentHTML("<html><head>" + script + "</head><body>" + onclick + link + "</body></html>");
    ASSERT_TRUE(test::PumpUntil([&] { return completed > before; }));
    expectKept();
    EXPECT_EQ(title(), "");
    // Saving writes the script element back out with the rest.
    ASSERT_TRUE(edit->SaveDocument((dir.path() / "s.html").string()));
    EXPECT_NE(dir.read("s.html").find(script), std::string::npos);
}

TEST_F(HtmlEditControlTest, PageRefreshDoesNotReplaceTheDocument)
{
    dir.write("other.html", "<html><head><title>other</title></head><body><p>other page</p></body></html>");
    Load("r.html", "<html><head><meta http-equiv=\"refresh\" content=\"0;url=other.html\"></head>"
                   "<body><p>open page</p></body></html>");
    // Taken after the load, so any navigation replacing the document would raise the count.
    int after = completed;
    // The refresh is due at once; give it time to show it is ignored.
    EXPECT_FALSE(test::PumpUntil(
        [&] { return completed > after || edit->DocumentHTML().find("other page") != std::string::npos; }, 1500));
    EXPECT_NE(edit->DocumentHTML().find("open page"), std::string::npos);
    // The engine's URL still names r.html.
    EXPECT_NE(edit->Engine().Url().find("r.html"), std::string::npos);
}

TEST_F(HtmlEditControlTest, FailedLoadLeavesNoDocumentToSave)
{
    Load("good.html", "<html><body><p>good</p></body></html>");
    EXPECT_FALSE(edit->LoadFailed());
    int before = completed;
    // The file does not exist, yet the load still completes and raises the count.
    edit->LoadDocument((dir.path() / "missing.html").string());
    ASSERT_TRUE(test::PumpUntil([&] { return completed > before; }));
    EXPECT_TRUE(edit->LoadFailed());
    // With no document left the markup is empty, and saving fails without creating the file.
    EXPECT_FALSE(edit->Engine().HasDocument());
    EXPECT_EQ(edit->DocumentHTML(), "");
    EXPECT_FALSE(edit->SaveDocument((dir.path() / "missing.html").string()));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.html"));

    // A later good load clears the failed state.
    Load("again.html", "<html><body><p>again</p></body></html>");
    EXPECT_FALSE(edit->LoadFailed());
    EXPECT_NE(edit->DocumentHTML().find("again"), std::string::npos);
}

TEST_F(HtmlEditControlTest, SlowScriptFailsTheCallButKeepsTheDocument)
{
    Load("slow.html", "<html><body><p>unsaved work</p></body></html>");
    std::string result;
    // 100 ms against a script that is busy for 600 ms, so the call gives up and returns false.
    edit->Engine().scriptTimeoutMs = 100;
    EXPECT_FALSE(
        edit->Engine().RunScript("(function(){var t=Date.now();while(Date.now()-t<600);return 'late';})()", result));
    // Set to 15000 for the rest of the test so later calls are not cut short.
    edit->Engine().scriptTimeoutMs = 15000;
    EXPECT_TRUE(edit->Engine().HasDocument());
    // Giving up on the script keeps the page and its unsaved text.
    EXPECT_NE(edit->DocumentHTML().find("unsaved work"), std::string::npos);
}

TEST_F(HtmlEditControlTest, QueuedCallsWaitUntilTheScriptAnswered)
{
    Load("q.html", "<html><body><p>q</p></body></html>");
    bool ran = false;
    auto idles = std::make_shared<int>(0);  // the frame outlives this test
    // Queued before the script call; it must not run while RunScript waits for the answer.
    edit->CallAfter([&] { ran = true; });
    frame->Bind(wxEVT_IDLE, [idles](wxIdleEvent& ev) {
        ++*idles;
        ev.Skip();
    });
    std::string result;
    ASSERT_TRUE(
        edit->Engine().RunScript("(function(){var t=Date.now();while(Date.now()-t<200);return 'x';})()", result));
    EXPECT_FALSE(ran);
    // No idle event reaches the frame during the wait either.
    EXPECT_EQ(*idles, 0);
    EXPECT_TRUE(test::PumpUntil([&] { return ran; }));
}

// A busy script of `ms` milliseconds that answers "done".
std::string BusyScript(int ms)
{
    return "(function(){var t=Date.now();while(Date.now()-t<" + std::to_string(ms) + ");return 'done';})()";
}

// Runs `f` from the main loop after `ms` milliseconds, as a source the wait does not hold.
template <class F>
void RunFromLoopAfter(unsigned ms, F* f)
{
    // A plain callback receives `f` as user data and returns G_SOURCE_REMOVE, so it fires once;
    // `f` must still exist when it fires, which the callers' locals ensure by living until their
    // waits end.
    g_timeout_add(
        ms,
        [](gpointer p) -> gboolean {
            (*static_cast<F*>(p))();
            return G_SOURCE_REMOVE;
        },
        f);
}

TEST_F(HtmlEditControlTest, AClickDuringAScriptReachesItsWindowOnlyOnceTheScriptAnswered)
{
    Load("click.html", "<html><body><p>c</p></body></html>");
    struct Frame {
        // A separate top-level window, destroyed when the test ends.
        wxFrame* w = new wxFrame(nullptr, wxID_ANY, "other", wxPoint(900, 100), wxSize(200, 120));
        ~Frame() { w->Destroy(); }
    } other;
    auto* button = new wxButton(other.w, wxID_ANY, "press");
    auto clicks = std::make_shared<int>(0), entered = std::make_shared<int>(0);
    // The counters are shared so the handlers stay valid however long the button lives.
    button->Bind(wxEVT_BUTTON, [clicks](wxCommandEvent&) { ++*clicks; });
    button->Bind(wxEVT_ENTER_WINDOW, [entered](wxMouseEvent& ev) {
        ++*entered;
        ev.Skip();
    });
    other.w->Show();
    wxUIActionSimulator sim;
    // Until the pointer is over the button as the X server sees it (the window manager may
    // still be placing the frame).
    ASSERT_TRUE(test::PumpUntil([&] {
        if (button->IsShownOnScreen())
            sim.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
        return *entered > 0;
    }));
    auto click = [&sim] { sim.MouseClick(); };
    // The click is due 30 ms in, well inside the 400 ms script call below.
    RunFromLoopAfter(30, &click);
    std::string result;
    ASSERT_TRUE(edit->Engine().RunScript(BusyScript(400), result));
    // The click was held back during the wait and arrives afterwards, exactly once.
    EXPECT_EQ(*clicks, 0);
    EXPECT_TRUE(test::PumpUntil([&] { return *clicks == 1; }, 5000));
}

// A timer of ours whose handler ran inside the wait could open a modal dialog there, which would
// get no input and leave every queued call unanswered for as long as it is open.
TEST_F(HtmlEditControlTest, ATimerThatFiresDuringAScriptTicksOnceTheScriptAnswered)
{
    Load("timer.html", "<html><body><p>t</p></body></html>");
    wxTimer once;
    int ticks = 0;
    once.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++ticks; });
    // Due 30 ms in, during the 400 ms script; it may tick only after RunScript has returned.
    once.StartOnce(30);
    std::string result;
    ASSERT_TRUE(edit->Engine().RunScript(BusyScript(400), result));
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(test::PumpUntil([&] { return ticks == 1; }));
}

TEST_F(HtmlEditControlTest, ControlDestroyedDuringAScriptEndsTheCallAndLeavesAnEngineThatFailsAtOnce)
{
    Load("gone.html", "<html><body><p>gone</p></body></html>");
    // Holds the engine beyond the control's destruction.
    std::shared_ptr<WebViewEngine> engine = edit->Engine().shared_from_this();
    // A long timeout, so a call that hung until it ran out would take 5000 ms or more.
    engine->scriptTimeoutMs = 5000;
    // Cleared so TearDown does not touch the destroyed control.
    HtmlEditControl* gone = std::exchange(edit, nullptr);
    auto destroy = [gone] { gone->Destroy(); };
    // Destroy runs 30 ms into the script call.
    RunFromLoopAfter(30, &destroy);
    std::string result;
    wxStopWatch watch;
    engine->RunScript(BusyScript(300), result);  // its answer, or none: the view went meanwhile
    EXPECT_LT(watch.Time(), 5000);
    // Once the control is gone the engine has no view, no native view and no document.
    EXPECT_EQ(engine->View(), nullptr);
    EXPECT_EQ(engine->Native(), nullptr);
    EXPECT_FALSE(engine->HasDocument());
    // Any later call fails at once.
    EXPECT_FALSE(engine->RunScript("'x'", result));
}

}  // namespace
}  // namespace ql::web
