/*
 * Tests the browser helpers against fakes: a launcher that records what it opens, a window
 * activator that records the windows it is asked to raise, and a CopyDataServer standing in for a
 * listening browser window. OpenInNewBrowser is checked for which addresses it takes, and for how
 * POST data becomes a self-submitting form page in the runtime folder. OpenUrl and
 * SendUrlToBrowserWindow are checked for messaging a listening window instead of starting a
 * browser. HighlightText is checked for doing nothing without a document or text.
 */
#include "foundation/VekIEClass.h"
#include "platform/core/CopyDataTransport.h"
#include "platform/core/RuntimeDir.h"
#include "tests/support/FakeLauncher.h"
#include "tests/support/FakeWindowActivator.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace ql {
namespace {

TEST(BrowserUrl, MessageTextAndSchemes)
{
    // Empty post data gives the address alone; otherwise " = " joins address and data.
    EXPECT_EQ(BrowserUrlMessage("http://a/", ""), "http://a/");
    EXPECT_EQ(BrowserUrlMessage("http://a/", "x=1&y=2"), "http://a/ = x=1&y=2");

    test::FakeLauncher launcher;
    // Accepted: http and https in any letter case, file addresses, and absolute paths; the
    // launcher records the last one exactly as written.
    for (const char* ok :
         {"http://example.org/", "HTTPS://example.org/a?b#c", "file:///tmp/a%20b.html", "/tmp/page #1.html"})
        EXPECT_TRUE(OpenInNewBrowser(ok, "", launcher)) << ok;
    EXPECT_EQ(launcher.opened.size(), 4u);
    EXPECT_EQ(launcher.opened.back(), "/tmp/page #1.html");
    // None of these reach the launcher, so its count stays at four below; "-oProxy=x" looks like a
    // command-line option.
    for (const char* refused : {"javascript:alert(1)", "mailto:a@b", "ftp://x/", "relative.html", "", "-oProxy=x"})
        EXPECT_FALSE(OpenInNewBrowser(refused, "", launcher)) << refused;
    EXPECT_FALSE(OpenInNewBrowser("file:///tmp/a.html", "a=1", launcher));  // POST goes to web servers only
    EXPECT_EQ(launcher.opened.size(), 4u);
    // A launcher that fails makes the call fail, even for an accepted address.
    launcher.result = false;
    EXPECT_FALSE(OpenInNewBrowser("http://example.org/", "", launcher));
}

TEST(BrowserUrl, GoesToTheBrowserWindowWhenOneListens)
{
    test::ScopedXdgEnv env;
    test::FakeLauncher launcher;
    test::FakeWindowActivator front;
    EXPECT_TRUE(OpenUrl("http://example.org/", "", launcher, front));  // nobody listens: the desktop's browser
    EXPECT_EQ(launcher.opened, std::vector<std::string>{"http://example.org/"});
    EXPECT_TRUE(front.asked.empty());

    // The server's handler fills got and the test reads it, and both take this mutex.
    std::mutex m;
    std::vector<CopyDataMessage> got;
    CopyDataServer window(BrowserWindowClass, [&](const CopyDataMessage& msg) {
        std::lock_guard lock(m);
        got.push_back(msg);
        return std::int64_t(1);
    });
    ASSERT_TRUE(window.Listening()) << window.Error();
    EXPECT_TRUE(OpenUrl("http://example.org/b", "", launcher, front));
    EXPECT_EQ(launcher.opened.size(), 1u);  // nothing else started
    // The window of the process that took the message is brought to the front.
    EXPECT_EQ(front.asked, (std::vector<std::pair<pid_t, std::string>>{{::getpid(), BrowserWindowClass}}));
    EXPECT_TRUE(SendUrlToBrowserWindow("http://example.org/c", "q=1", false, BrowserWindowClass, front));
    std::lock_guard lock(m);
    ASSERT_EQ(got.size(), 2u);
    // OpenUrl sends dwData 0x9999 and the address with its terminating zero byte: 21 bytes for the
    // 20-character address. SendUrlToBrowserWindow sends 0x8888 and the BrowserUrlMessage text.
    EXPECT_EQ(got[0].dwData, 0x9999u);
    EXPECT_EQ(got[0].wParam, 0u);
    EXPECT_EQ(got[0].data, std::string("http://example.org/b\0", 21));
    EXPECT_EQ(got[1].dwData, 0x8888u);
    EXPECT_EQ(got[1].Text(), "http://example.org/c = q=1");
}

TEST(BrowserUrl, PostDataGoesAsAFormThatSendsItself)
{
    test::ScopedXdgEnv env;
    test::FakeLauncher launcher;
    // The data mixes '+' for a space, an escaped ampersand, an empty value, a name without '=',
    // and escaped angle brackets; the address holds double quotes.
    ASSERT_TRUE(OpenInNewBrowser("https://example.org/find?x=\"1\"", "q=a+b%26c&empty=&flag&%3C=%3E", launcher));
    ASSERT_EQ(launcher.opened.size(), 1u);
    const std::string page = launcher.opened[0];
    // The page is written below the runtime folder, and the launcher opens its path.
    EXPECT_EQ(page.rfind(RuntimeDir(), 0), 0u) << page;
    std::ifstream in(page);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(html, PostFormPage("https://example.org/find?x=\"1\"", "q=a+b%26c&empty=&flag&%3C=%3E"));
    // Quotes in the action become &quot;, and decoded values are HTML-escaped, so "a+b%26c"
    // becomes "a b&amp;c".
    EXPECT_NE(html.find("<form method=\"post\" action=\"https://example.org/find?x=&quot;1&quot;\""),
              std::string::npos);
    EXPECT_NE(html.find("<input type=\"hidden\" name=\"q\" value=\"a b&amp;c\">"), std::string::npos);
    EXPECT_NE(html.find("name=\"empty\" value=\"\""), std::string::npos);
    EXPECT_NE(html.find("name=\"flag\" value=\"\""), std::string::npos);
    EXPECT_NE(html.find("name=\"&lt;\" value=\"&gt;\""), std::string::npos);
    EXPECT_NE(html.find("onload=\"document.forms[0].submit()\""), std::string::npos);

    // The page holding the data goes once the browser had its time to read it, POST or not.
    ASSERT_TRUE(OpenInNewBrowser("https://example.org/", "q=1", launcher, std::chrono::milliseconds(100)));
    ASSERT_EQ(launcher.opened.size(), 2u);
    EXPECT_TRUE(test::WaitUntil([&] { return !std::filesystem::exists(launcher.opened[1]); }, std::chrono::seconds(5)));
    EXPECT_TRUE(std::filesystem::exists(page));  // kept for its own time
}

TEST(HighlightText, NothingWithoutADocumentOrText)
{
    // A null document returns without any call.
    HighlightText("word", nullptr);
    struct NotADocument : com::IDispatch {
        int queried = 0;
        com::HRESULT QueryInterface(const com::IID&, void** o) override
        {
            ++queried;
            *o = nullptr;
            return com::E_NOINTERFACE;
        }
        com::ULONG AddRef() override { return 1; }
        com::ULONG Release() override { return 1; }
        com::HRESULT GetTypeInfoCount(std::uint32_t*) override { return com::E_NOTIMPL; }
        com::HRESULT GetTypeInfo(std::uint32_t, com::LCID, com::ITypeInfo**) override { return com::E_NOTIMPL; }
        com::HRESULT GetIDsOfNames(const com::IID&, const std::u16string*, std::uint32_t, com::LCID,
                                   com::DISPID*) override
        {
            return com::E_NOTIMPL;
        }
        com::HRESULT Invoke(com::DISPID, const com::IID&, com::LCID, com::WORD, com::DISPPARAMS*, com::Variant*,
                            com::EXCEPINFO*, std::uint32_t*) override
        {
            return com::E_NOTIMPL;
        }
    } other;
    // The object is asked once for a document interface and refuses it; with empty text, no query
    // is made at all.
    HighlightText("word", &other);
    EXPECT_EQ(other.queried, 1);
    HighlightText("", &other);
    EXPECT_EQ(other.queried, 1);
}

}  // namespace
}  // namespace ql
