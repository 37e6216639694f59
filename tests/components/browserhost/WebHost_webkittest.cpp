/*
 * Drives a real TWebHost on a shown frame through the web view engine and checks how its options
 * and callbacks shape what pages do. The WebHostTest fixture builds the host on the frame with a
 * fake launcher and counts document-complete callbacks. Tests write pages into a temporary folder,
 * navigate to them, and pump the event loop until a condition holds. They read results back
 * through the document's title or scripts run by the engine. Other checks inspect what the
 * launcher was asked to open, the clipboard, a local HTTP server's requests or the printed PDF.
 */
#include "components/browserhost/WebHost_wx.h"
#include "foundation/VekBaseClass.h"
#include "platform/core/ClipboardFormats.h"
#include "platform/core/RuntimeDir.h"
#include "platform/core/UrlText.h"
#include "platform/core/com/Authenticate.h"
#include "platform/core/com/HtmlDocument.h"
#include "platform/gui/DomScript.h"
#include "platform/gui/EnginePageSetup.h"
#include "platform/gui/WebViewEngine_wx.h"
#include "tests/components/browserhost/PrintedPdf.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MemoryDataObject.h"
#include "tests/support/OwnedFrame.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

namespace ql {
namespace {

using namespace ql::com;
using D = TDownloadControlOption;
using U = TUserInterfaceOption;

// TearDown only resets the frame; the host, built with the frame as its first argument, is never
// deleted on its own.
struct WebHostTest : ::testing::Test {
    test::ScopedXdgEnv env;
    test::TempDir dir;
    test::FakeLauncher launcher;
    test::OwnedFrame<> frame{new wxFrame(nullptr, wxID_ANY, "browse", wxDefaultPosition, wxSize(800, 600))};
    TWebHost* web = nullptr;
    // Grows on every document-complete callback; Navigate compares against its value before the
    // request.
    int completed = 0;
    // Holds the URL of the latest completed document, which Navigate searches for the page's file
    // name.
    std::string completedUrl;

    void SetUp() override
    {
        web = new TWebHost(frame, launcher);
        // A host whose engine failed to start would make every later call meaningless, so the
        // fixture stops here.
        ASSERT_TRUE(web->Ok());
        web->OnDocumentComplete = [this](IDispatch* doc, const std::string& url) {
            EXPECT_TRUE(doc);
            completedUrl = url;
            ++completed;
        };
        frame->Show();
    }
    void TearDown() override { frame.reset(); }

    // The browse view's options in the program.
    void ApplicationOptions()
    {
        web->SetDownloadOptions({D::DLCTL_DLIMAGES, D::DLCTL_VIDEOS, D::DLCTL_NO_SCRIPTS, D::DLCTL_NO_JAVA,
                                 D::DLCTL_NO_RUNACTIVEXCTLS, D::DLCTL_NO_DLACTIVEXCTLS, D::DLCTL_SILENT,
                                 D::DLCTL_OFFLINE});
        web->SetUserInterfaceOptions({U::OPENNEWWIN, U::ENABLE_FORMS_AUTOCOMPLETE});
    }
    // Waits for this file's own document: a busy machine can finish the view's first, empty
    // document after the navigation was asked for.
    bool Navigate(const std::string& path)
    {
        int before = completed;
        const std::string url = FilePathToUrl(path);
        // The name keeps its leading slash: a path ending in "scripted.html" gives
        // "/scripted.html", which the view's empty first document cannot match.
        const std::string name = url.substr(url.rfind('/'));
        web->NavigateToUrl(path);
        return test::PumpUntil([&] { return completed > before && completedUrl.find(name) != std::string::npos; });
    }
    // Gives "<no document>" when there is no document or it lacks IHTMLDocument2, a text no test
    // expects as a title.
    std::u16string Title()
    {
        ComPtr<IHTMLDocument2> doc;
        std::u16string t = u"<no document>";
        if (ComPtr<IDispatch> d = web->Document();
            d && SUCCEEDED(d->QueryInterface(IHTMLDocument2::IID_, doc.putVoid())))
            doc->get_title(&t);
        return t;
    }
    // Returns -1 when the script fails or gives no number; an image that was not loaded reports a
    // natural width of 0.
    std::int32_t ImageWidth()
    {
        json::Value v;
        if (FAILED(web::RunDomScript(*web->Engine(), "document.images[0].naturalWidth", &v)) || !v.AsNumber())
            return -1;
        return static_cast<std::int32_t>(*v.AsNumber());
    }
};

// The title tells which scripts ran: "quiet" for none, "ran" after the inline script alone, "ran
// onload" once the load handler ran too.
const char kScriptedPage[] = "<html><head><title>quiet</title><script>document.title='ran';</script></head>"
                             "<body onload=\"document.title='ran onload'\"><p>text</p></body></html>";

TEST_F(WebHostTest, PageScriptsStayOffWithTheProgramsOptionsWhileOurScriptsRun)
{
    ApplicationOptions();
    ASSERT_TRUE(Navigate(dir.write("scripted.html", kScriptedPage).string()));
    EXPECT_EQ(Title(), u"quiet");  // read through our own script
    json::Value sum;
    // The host's own scripts still run while the page's are off: 6*7 comes back as 42.
    ASSERT_EQ(web::RunDomScript(*web->Engine(), "6*7", &sum), S_OK);
    EXPECT_EQ(*sum.AsNumber(), 42);

    // The constructor's options let the page's scripts run.
    web->SetDownloadOptions({D::DLCTL_DLIMAGES, D::DLCTL_VIDEOS, D::DLCTL_BGSOUNDS});
    // A new file name, so Navigate waits for this page rather than accepting the earlier one's
    // completion.
    ASSERT_TRUE(Navigate(dir.write("scripted2.html", kScriptedPage).string()));
    EXPECT_EQ(Title(), u"ran onload");
}

TEST_F(WebHostTest, PageScriptsReachTheHostsExternalObject)
{
    // Lives on the stack, so AddRef and Release return fixed counts and never free it, whoever
    // holds it.
    struct Doubler : IDispatch {
        HRESULT QueryInterface(const IID&, void** o) override
        {
            *o = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return 2; }
        ULONG Release() override { return 1; }
        HRESULT GetTypeInfoCount(std::uint32_t*) override { return E_NOTIMPL; }
        HRESULT GetTypeInfo(std::uint32_t, LCID, ITypeInfo**) override { return E_NOTIMPL; }
        // Only "Twice" is known, as DISPID 1; Invoke ignores the DISPID and doubles its first
        // argument.
        HRESULT GetIDsOfNames(const IID&, const std::u16string* n, std::uint32_t, LCID, DISPID* id) override
        {
            *id = 1;
            return *n == u"Twice" ? S_OK : DISP_E_UNKNOWNNAME;
        }
        HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS* p, Variant* r, EXCEPINFO*, std::uint32_t*) override
        {
            *r = Variant(std::int32_t(2 * *p->args.at(0).AsInt()));
            return S_OK;
        }
    } doubler;
    // Hands out the stack object without a reference; the fixed counts make that harmless.
    web->OnGetExternal = [&](IDispatch** d) {
        *d = &doubler;
        return S_OK;
    };
    // Page scripts on (the constructor's options): the page asks the host and shows the answer.
    ASSERT_TRUE(Navigate(dir.write("ext.html",
                                   "<html><head><title>waiting</title><script>window.external.Twice(21)"
                                   ".then(function(v){document.title='got '+v;},function(e){document.title='error';});"
                                   "</script></head><body></body></html>")
                             .string()));
    // The page's call answers through a promise, so the title changes later: 21 doubled gives "got
    // 42".
    EXPECT_TRUE(test::PumpUntil([&] { return Title() == u"got 42"; })) << Utf8FromWide(Title());
}

TEST_F(WebHostTest, ScriptDialogsGoToShowMessage)
{
    std::vector<std::u16string> shown;
    web->OnShowMessage = [&](const std::u16string& text, const std::u16string&, std::int32_t type,
                             const std::u16string&, std::int32_t, std::int32_t& result) {
        shown.push_back(text);
        // Only the OK/Cancel question that confirm uses gets IDCANCEL, so the page writes "no";
        // alert gets IDOK.
        result = type == (dochost::MB_OKCANCEL | dochost::MB_ICONQUESTION) ? dochost::IDCANCEL : dochost::IDOK;
        return S_OK;
    };
    ASSERT_TRUE(
        Navigate(dir.write("dialogs.html", "<html><body><script>alert('hi \"there\"');"
                                           "document.title = confirm('Sure?') ? 'yes' : 'no';</script></body></html>")
                     .string()));
    EXPECT_TRUE(test::PumpUntil([&] { return Title() == u"no"; })) << Utf8FromWide(Title());
    // Both texts arrive unchanged, the alert's quotes included, in the order the page called them.
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"hi \"there\"", u"Sure?"}));
}

TEST_F(WebHostTest, AFollowedLinkOpensInTheDesktopsBrowser)
{
    ApplicationOptions();
    std::string page = dir.write("links.html", "<html><body style='margin:0'><a href='http://example.org/next' "
                                               "style='display:block;width:300px;height:80px'>next</a></body></html>")
                           .string();
    ASSERT_TRUE(Navigate(page));
    const std::string here = web->LocationURL();
    json::Value at;
    // The link fills 300 by 80 pixels at the top left with no body margin, so its centre is about
    // (150, 40) in the view's client coordinates.
    ASSERT_EQ(web::RunDomScript(*web->Engine(),
                                "(function(){var r=document.links[0].getBoundingClientRect();"
                                "return [r.left+r.width/2, r.top+r.height/2];})()",
                                &at),
              S_OK);
    const json::Array* xy = at.AsArray();
    ASSERT_TRUE(xy && xy->size() == 2);
    wxWebView* view = web->Engine()->View();
    wxPoint screen =
        view->ClientToScreen(wxPoint(static_cast<int>(*(*xy)[0].AsNumber()), static_cast<int>(*(*xy)[1].AsNumber())));
    wxUIActionSimulator sim;
    sim.MouseMove(screen);
    // A pump that ends at once lets the pointer move be handled before the click.
    ASSERT_TRUE(test::PumpUntil([] { return true; }));
    sim.MouseClick();
    ASSERT_TRUE(test::PumpUntil([&] { return !launcher.opened.empty(); }, 5000));
    // The fake launcher records the URL, which shows the click was sent out to the desktop.
    EXPECT_EQ(launcher.opened, std::vector<std::string>{"http://example.org/next"});
    EXPECT_EQ(web->LocationURL(), here);  // the view stays on its page
}

TEST_F(WebHostTest, PicturesFollowTheDownloadOption)
{
    // The picture is 2 by 1 pixels, so a width of 2 proves it was loaded.
    wxImage picture(2, 1);
    ASSERT_TRUE(picture.SaveFile((dir.path() / "one.png").string(), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(picture.SaveFile((dir.path() / "two.png").string(), wxBITMAP_TYPE_PNG));
    ApplicationOptions();
    ASSERT_TRUE(Navigate(dir.write("with.html", "<html><body><img src=\"one.png\"></body></html>").string()));
    EXPECT_EQ(ImageWidth(), 2);
    // Dropping DLCTL_DLIMAGES keeps the second picture from loading, so its natural width is 0.
    web->SetDownloadOptions({D::DLCTL_NO_SCRIPTS});
    ASSERT_TRUE(Navigate(dir.write("without.html", "<html><body><img src=\"two.png\"></body></html>").string()));
    EXPECT_EQ(ImageWidth(), 0);
}

TEST_F(WebHostTest, FileNamesWithUrlCharactersNavigateToTheirFile)
{
    ApplicationOptions();
    const std::string name = "a b#1?x=100% sure.html";
    std::string path = dir.write(name, "<html><head><title>that one</title></head><body>x</body></html>").string();
    // A decoy named like the path cut at its first '#': if the characters were not escaped, the
    // view would open "a b" instead.
    dir.write("a b", "not this");
    ASSERT_TRUE(Navigate(path));
    EXPECT_EQ(Title(), u"that one");
    // Each URL character in the name is escaped: space to %20, '#' to %23, '?' to %3F and '%' to
    // %25, while '=' stays.
    EXPECT_NE(completedUrl.find("a%20b%231%3Fx=100%25%20sure.html"), std::string::npos) << completedUrl;
}

TEST_F(WebHostTest, UserAgentTokenIsRegisteredForTheEnginesAndEmptyChangesNothing)
{
    ASSERT_TRUE(Navigate(dir.write("ua.html", "<html><body>x</body></html>").string()));
    json::Value before;
    ASSERT_EQ(web::RunDomScript(*web->Engine(), "navigator.userAgent", &before), S_OK);
    web->SetUserAgent("QuilloryTest/1");
    ASSERT_TRUE(Navigate(dir.write("ua2.html", "<html><body>x</body></html>").string()));
    json::Value after;
    ASSERT_EQ(web::RunDomScript(*web->Engine(), "navigator.userAgent", &after), S_OK);
    // The token is appended to the engine's own agent string after one space.
    EXPECT_EQ(*after.AsString(), *before.AsString() + " QuilloryTest/1");
    {
        // A view made while the token is registered has it too: it comes from the registry.
        auto* other = new TWebHost(frame, launcher);
        // A second host on the same frame, navigated by hand, since Navigate only follows the
        // fixture's host.
        other->NavigateToUrl(dir.write("ua4.html", "<html><body>x</body></html>").string());
        json::Value seen;
        EXPECT_TRUE(test::PumpUntil([&] {
            return SUCCEEDED(web::RunDomScript(*other->Engine(), "navigator.userAgent", &seen)) && seen.AsString() &&
                   *seen.AsString() == *before.AsString() + " QuilloryTest/1";
        }));
        other->Destroy();
    }
    // An empty token brings back the engine's unchanged agent string.
    web->SetUserAgent("");
    ASSERT_TRUE(Navigate(dir.write("ua3.html", "<html><body>x</body></html>").string()));
    ASSERT_EQ(web::RunDomScript(*web->Engine(), "navigator.userAgent", &after), S_OK);
    EXPECT_EQ(*after.AsString(), *before.AsString());
}

TEST_F(WebHostTest, PrintsToAPdfFileWithoutADialog)
{
    ApplicationOptions();
    ASSERT_TRUE(Navigate(dir.write("print.html", "<html><body><h1>Printed</h1></body></html>").string()));
    web->PrintOptions.Margins = {19.05, 19.05, 19.05, 19.05};
    web->PrintOptions.Orientation = TPrintOrientationOption::poLandscape;
    bool finished = false, ok = false;
    std::string error;
    web->Engine()->OnPrintFinished = [&](bool success, const std::string& e) {
        finished = true;
        ok = success;
        error = e;
    };
    web->Engine()->printOutputFile = (dir.path() / "out.pdf").string();
    // The margins and landscape orientation set above reach the engine's print, which the PDF's
    // page shape confirms.
    web->PrintDocument();  // the program's print: the document's command target, no prompt
    ASSERT_TRUE(test::PumpUntil([&] { return finished; }, 30000));
    ASSERT_TRUE(ok) << error;
    std::string pdf = dir.read("out.pdf");
    ASSERT_GT(pdf.size(), 100u);
    // Every PDF file starts with "%PDF-".
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(test::PdfPageIsLandscape(pdf), true);
}

// The program's shell launcher opens a page: the view takes the conversation in this process.
// No socket is left in the runtime folder for another process to start one.
TEST_F(WebHostTest, TheShellLauncherOpensAPageInTheViewThroughDdeInThisProcessOnly)
{
    // The registry verbs are replaced below, so the previous ones are put back at the end.
    TDdeVerbs saved = DdeVerbs;
    ASSERT_TRUE(WriteRegString(RegRoot::ClassesRoot, "htmlfile\\shell\\open\\ddeexec", "", "\"%1\",,-1,0,,,,"));
    ASSERT_TRUE(WriteRegString(RegRoot::ClassesRoot, "htmlfile\\shell\\open\\ddeexec\\application", "", "QLBrowse"));
    ASSERT_TRUE(WriteRegString(RegRoot::ClassesRoot, "htmlfile\\shell\\open\\ddeexec\\topic", "", "WWW_OpenURL"));
    ReadDdeVerbs();  // as the next host's construction does
    // Without this the host does not take part in the DDE conversation the shell launcher starts.
    web->EnableDDE = true;
    std::string page = dir.write("by dde.html", "<html><head><title>by dde</title></head></html>").string();
    int before = completed;
    // The shell launcher wraps the fake launcher, so a page passed on to the desktop would show up
    // in its list.
    DdeShellLauncher shell(launcher);
    EXPECT_TRUE(shell.OpenWithDesktop(page));
    EXPECT_TRUE(
        test::PumpUntil([&] { return completed > before && completedUrl.find("by%20dde.html") != std::string::npos; }));
    EXPECT_EQ(Title(), u"by dde");
    // Nothing reached the fake launcher: the page came to the view through DDE alone.
    EXPECT_TRUE(launcher.opened.empty());
    // No socket may remain in the runtime folder for another process to connect to.
    for (const auto& entry : std::filesystem::directory_iterator(RuntimeDir()))
        EXPECT_FALSE(entry.is_socket()) << entry.path();
    DdeVerbs = saved;
}

// The engine starts with its first document and asks then where its options are kept; it
// prints with the page setup kept there.
TEST_F(WebHostTest, TheEngineAsksForItsOptionKeyAtItsStartAndPrintsWithThePageSetupThere)
{
    int asked = 0;
    // Counts the engine's requests for its option key and answers with a fixed path.
    web->OnGetOptionKeyPath = [&](std::u16string& key, std::uint32_t) {
        ++asked;
        key = u"Software\\Quillory\\Browse";
        return S_OK;
    };
    // The stored page setup is the only source of landscape here, as PrintOptions stays at its
    // defaults.
    ASSERT_TRUE(web::WriteEnginePageSetup("Software\\Quillory\\Browse", {10, 10, 10, 10, true}));
    // Registering the callback alone does not make the engine ask.
    EXPECT_EQ(asked, 0);
    ASSERT_TRUE(Navigate(dir.write("opts.html", "<html><body><p>x</p></body></html>").string()));
    ASSERT_TRUE(Navigate(dir.write("opts2.html", "<html><body><p>y</p></body></html>").string()));
    // A second document shows the key is asked for once, at the engine's start, not per document.
    EXPECT_EQ(asked, 1);
    web->Engine()->PageSetupSource = nullptr;  // as the program prints
    bool finished = false;
    web->Engine()->OnPrintFinished = [&](bool, const std::string&) { finished = true; };
    web->Engine()->printOutputFile = (dir.path() / "opts.pdf").string();
    web->PrintDocument();
    ASSERT_TRUE(test::PumpUntil([&] { return finished; }, 30000));
    EXPECT_EQ(test::PdfPageIsLandscape(dir.read("opts.pdf")), true);
}

TEST_F(WebHostTest, SelectionChangesAndResizesRaiseTheirCallbacks)
{
    int updates = 0;
    std::vector<std::pair<dochost::RECT, bool>> borders;
    // The comma expression counts the update and still returns S_OK.
    web->OnUpdateUI = [&] { return ++updates, S_OK; };
    web->OnResizeBorder = [&](const dochost::RECT* r, IOleInPlaceUIWindow*, bool frameWindow) {
        borders.push_back({*r, frameWindow});
        return S_OK;
    };
    ASSERT_TRUE(Navigate(dir.write("sel2.html", "<html><body><p>select me</p></body></html>").string()));
    ASSERT_TRUE(test::PumpUntil([&] { return !web->Engine()->IsLoading(); }));
    int before = updates;
    web->SelectAllContent();  // the engine's own command changes the selection
    EXPECT_TRUE(test::PumpUntil([&] { return updates > before; }));

    borders.clear();
    frame->SetSize(wxSize(720, 530));
    // Finds a reported border matching the client size of the given window, with the frame flag
    // telling the frame's border from the host's.
    auto reported = [&](bool frameWindow, wxWindow* w) {
        for (const auto& [r, f] : borders)
            if (f == frameWindow && r.right == w->GetClientSize().x && r.bottom == w->GetClientSize().y)
                return true;
        return false;
    };
    // Both the frame and the host must report their new client sizes after the resize.
    EXPECT_TRUE(test::PumpUntil([&] { return reported(true, frame) && reported(false, web); }));
}

// What the engine puts on the clipboard may be replaced by the host's own data object.
TEST_F(WebHostTest, WhatTheEngineCopiesGoesThroughFilterDataObject)
{
    ASSERT_TRUE(Navigate(dir.write("copy.html", "<html><body><p>copy this</p></body></html>").string()));
    std::string offered;
    int filtered = 0;
    web->OnFilterDataObject = [&](IDataObject* data, IDataObject** result) {
        ++filtered;
        std::vector<std::uint8_t> block;
        // The engine's offer is read as CF_TEXT, to confirm it holds the selected text.
        if (FetchHGlobal(data, CF_TEXT, block))
            offered.assign(block.begin(), block.end());
        auto mine = MakeCom<test::MemoryDataObject>();
        mine->SetText(CF_TEXT, "filtered");
        *result = mine.detach();
        return S_OK;
    };
    web->SelectAllContent();
    web->CopySelection();
    EXPECT_TRUE(test::PumpUntil([&] { return offered.find("copy this") != std::string::npos; }));
    auto clipboardText = [] {
        // Waiting for the text runs a nested main loop until the clipboard answers.
        gchar* t = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
        std::string s = t ? t : "";
        g_free(t);
        return s;
    };
    EXPECT_TRUE(test::PumpUntil([&] { return clipboardText() == "filtered"; }));
    EXPECT_EQ(filtered, 1);  // our own replacement is not filtered again
    // Cleared here, before TearDown, so later clipboard work cannot call a handler that uses this
    // test's locals.
    web->OnFilterDataObject = nullptr;
}

// Counts how many times credentials were asked for and always gives the same user name and
// password.
class FixedCredentials : public ComObject<IAuthenticate> {
public:
    int asked = 0;
    HRESULT Authenticate(std::uintptr_t*, std::u16string* user, std::u16string* password) override
    {
        ++asked;
        *user = u"clipper";
        *password = u"s3cret";
        return S_OK;
    }
};

// A page that asks for credentials: the engine asks its host for the service that gives them.
TEST_F(WebHostTest, CredentialsAPageAsksForComeFromTheHostsService)
{
    // Every page asks for Basic authentication and is served once the request carries it.
    auto authorization = [](const std::string& request) {
        // The header name with its leading CRLF is 17 characters, so the value runs from at+17 to
        // the next CRLF; "\r\nAuthorization: Basic X\r\n" gives "Basic X", and a missing header
        // gives an empty string.
        const auto at = request.find("\r\nAuthorization: ");
        return at == std::string::npos ? std::string()
                                       : request.substr(at + 17, request.find("\r\n", at + 2) - at - 17);
    };
    // Requests without the expected header get 401 with a Basic challenge, which makes the engine
    // ask its host for credentials.
    test::LocalHttpServer server([&](const std::string& request) {
        return authorization(request) == "Basic Y2xpcHBlcjpzM2NyZXQ="  // clipper:s3cret
                   ? test::HttpResponse("200 OK", "text/html",
                                        "<html><head><title>let in</title></head><body>in</body></html>")
                   : test::HttpResponse("401 Unauthorized", "", "", "WWW-Authenticate: Basic realm=\"clips\"\r\n");
    });
    auto credentials = MakeCom<FixedCredentials>();
    std::vector<GUID> services;
    // Records every service asked for, but answers only an IAuthenticate request for
    // IAuthenticate.
    web->OnQueryService = [&](const GUID& service, const IID& iid, IUnknown** object) {
        services.push_back(service);
        if (!(service == IAuthenticate::IID_) || !(iid == IAuthenticate::IID_))
            return E_NOINTERFACE;
        *object = ComPtr<IUnknown>(credentials.get()).detach();
        return S_OK;
    };
    int before = completed;
    web->NavigateToUrl(server.Url("/page.html"));
    ASSERT_TRUE(test::PumpUntil([&] { return completed > before && Title() == u"let in"; }));
    // Asked exactly once: the first answer was accepted, with no retries.
    EXPECT_EQ(credentials->asked, 1);
    // IAuthenticate is the only service the engine asks the host for along the way.
    EXPECT_EQ(services, std::vector<GUID>{IAuthenticate::IID_});
    std::vector<std::string> seen;
    for (const auto& request : server.Requests())
        seen.push_back(authorization(request));
    ASSERT_FALSE(seen.empty());
    // The request that was let in is the last one, and it carried the credentials.
    EXPECT_EQ(seen.back(), "Basic Y2xpcHBlcjpzM2NyZXQ=");
    web->OnQueryService = nullptr;
}

TEST_F(WebHostTest, DocumentCommandsBeforeAndAfterLoading)
{
    Variant in, out;
    // Before any document the command has nothing to act on and does not create a document.
    web->ExecDocumentCommand(false, OLECMDID_SELECTALL, 0, in, out);  // no document: nothing
    EXPECT_FALSE(web->Document());
    ApplicationOptions();
    ASSERT_TRUE(Navigate(dir.write("sel.html", "<html><body><p>all of it</p></body></html>").string()));
    web->SelectAllContent();
    // The engine's command takes effect later, so the test waits until the page's selection holds
    // the whole text.
    ASSERT_TRUE(test::PumpUntil([&] {
        json::Value v;
        return SUCCEEDED(web::RunDomScript(*web->Engine(), "String(getSelection())", &v)) && v.AsString() &&
               v.AsString()->find("all of it") != std::string::npos;
    }));
}

}  // namespace
}  // namespace ql
