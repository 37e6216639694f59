/*
 * Tests PictureLocalizer, which rewrites the img and link addresses in a range of clipped HTML.
 * Pictures it can fetch are copied into the collection's "!images" folder and referenced as
 * "!images\name", while the rest and the links get absolute addresses. Lookups go through a
 * callback that the fixture records, so each test can check which URLs were asked for, with which
 * size cap and for which page. Copied pictures are recorded per page caption in "images.ini".
 * UniqueImageName and IsSameFile decide whether a picture already in the folder is reused or a
 * numbered name is made.
 */
#include "app/collection/PictureLocalizer.h"
#include "platform/core/IniFile.h"
#include "platform/core/UrlCache.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/support/UrlCacheWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ql {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder holding "Collection", and the localizer must create the
// images folder itself. The lookup answers only from the cache map, so any URL not added with
// Cached counts as not cached.
class PictureLocalizerTest : public ::testing::Test {
protected:
    test::TempDir temp;
    std::map<std::string, std::string> cache;  // URL -> cached copy
    // asked, limits and pages grow together, one entry per lookup call, in call order.
    std::vector<std::string> asked;
    std::vector<std::uint64_t> limits;
    std::vector<std::string> pages;  // the page each lookup named
    // Declared before loc, so it is destroyed after it; the localizer only holds the raw pointer.
    std::unique_ptr<IniFile> ini;
    std::unique_ptr<PictureLocalizer> loc;

    void SetUp() override
    {
        fs::create_directories(temp.path() / "Collection");
        // images() ends in a slash, so "../" climbs out of "!images" and the ini sits at
        // "Collection/images.ini".
        ini = std::make_unique<IniFile>(images() + "../images.ini");
        loc = std::make_unique<PictureLocalizer>(
            images(), ini.get(), [this](const std::string& url, std::uint64_t maxBytes, const std::string& page) {
                asked.push_back(url);
                pages.push_back(page);
                limits.push_back(maxBytes);
                auto it = cache.find(url);
                // An empty path stands for a cache miss.
                return it == cache.end() ? std::string() : it->second;
            });
    }
    std::string images() const { return temp.dir() + "Collection/!images/"; }
    std::string Cached(const std::string& url, const std::string& name, const std::string& bytes)
    {
        // Each entry gets its own numbered subfolder, taken from the map's size before the insert.
        // Two URLs can therefore bring cached files of the same name, as the two "big.png" below
        // do.
        std::string path = temp.write("cache/" + std::to_string(cache.size()) + "/" + name, bytes).string();
        cache[url] = path;
        return path;
    }
    // Localizes the whole string, from 0 to its size; links are rewritten unless a test passes
    // false.
    LocalizeResult Run(const std::string& html, const std::string& source, const std::string& page, bool links = true)
    {
        return loc->Localize(html, 0, html.size(), source, page, links);
    }
};

TEST_F(PictureLocalizerTest, CachedPicturesAreCopiedReferencedAndRecorded)
{
    // The "[1]" in the cached name is dropped: the copy is "a1.png", and the page refers to it
    // with a backslash.
    Cached("https://ex.org/dir/img/a.png", "a[1].png", "PNG-A");
    auto r = Run("<!-- From: \"https://ex.org/dir/page.html?x=1\" -->\r\n<p><IMG alt=a src=\"img/a.png\"></p>",
                 "https://ex.org/dir/page.html?x=1", "Page One");
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(r.html,
              "<!-- From: \"https://ex.org/dir/page.html?x=1\" -->\r\n<p><IMG alt=a src=\"!images\\a1.png\"></p>");
    EXPECT_EQ(temp.read("Collection/!images/a1.png"), "PNG-A");
    // The section is the page caption, the key the picture's file name, and the value "1".
    EXPECT_EQ(ini->ReadString("Page One", "a1.png", ""), "1");

    // The same picture in a second page: one copy, listed under both pages.
    auto again = Run("<img src=\"https://ex.org/dir/img/a.png\">", "https://ex.org/other/", "Page Two");
    // The lookup finds the same cached file, whose bytes match the copy already made, so the
    // existing name is reused rather than a second copy made.
    EXPECT_EQ(again.html, "<img src=\"!images\\a1.png\">");
    EXPECT_EQ(ini->ReadString("Page Two", "a1.png", ""), "1");
    EXPECT_EQ(std::distance(fs::directory_iterator(images()), fs::directory_iterator()), 1);
}

// However many pictures a clip brings, "images.ini" is saved once, and before the caller saves
// the page: the records are on disk before any page refers to the pictures.
TEST_F(PictureLocalizerTest, APagesPictureRecordsAreSavedInOneWrite)
{
    std::string html;
    for (int i = 0; i < 5; ++i) {
        Cached("https://cdn.ex.org/p" + std::to_string(i) + ".png", "p" + std::to_string(i) + ".png",
               "PNG" + std::to_string(i));
        html += "<img src=\"https://cdn.ex.org/p" + std::to_string(i) + ".png\">";
    }
    // The folder and another page's section exist first, so the saves watched below are only the
    // localizer's own.
    fs::create_directories(images());
    ASSERT_TRUE(ini->WriteString("Other page", "old.png", "1"));
    // Non-blocking, so the read loop stops once the queue is drained instead of waiting.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // A save replaces the file or adds to its end (a new page's records). The temporaries' and
    // undo records' creations keep the kernel from merging one save's event with the next.
    ASSERT_GE(inotify_add_watch(watch, (temp.dir() + "Collection").c_str(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE),
              0);
    const LocalizeResult r = Run(html, "https://news.ex.org", "Page");
    int saves = 0;
    alignas(inotify_event) char buffer[4096];
    // Each record is an inotify_event followed by a name of len bytes, and the offset steps over
    // both. Only a move into place or a close after writing of "images.ini" counts as a save; a
    // len of zero carries no name.
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            saves += (e->mask & (IN_MOVED_TO | IN_CLOSE_WRITE)) && e->len && std::string(e->name) == "images.ini";
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    close(watch);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(r.pictures.size(), 5u);
    IniFile onDisk(images() + "../images.ini", false);
    EXPECT_EQ(onDisk.ReadSection("Page"), (std::vector<std::string>{"p0.png", "p1.png", "p2.png", "p3.png", "p4.png"}));
    EXPECT_EQ(onDisk.ReadSection("Other page"), std::vector<std::string>{"old.png"});
    // The cache learns which page showed the pictures: the browsers key them by its site.
    EXPECT_EQ(pages, std::vector<std::string>(5, "https://news.ex.org"));
}

TEST_F(PictureLocalizerTest, AddressesResolveByTheUrlRules)
{
    // Covers each kind of address once: relative, parent, scheme-relative, root-relative,
    // absolute, already local, data, query-only, fragment, mailto and a plain relative link.
    const std::string base = "https://ex.org/a/b/page.html";
    auto r = Run(
        "<img src=\"x.png\"><img src=\"../up.png\"><img src=\"//cdn.ex.org/c.png\"><img src=\"/root.png\">"
        "<img src=\"http://plain.example/p.png\"><img src=\"!images\\kept.gif\"><img src=\"data:image/gif;base64,R0\">"
        "<a href=\"?page=2\">q</a><a href=\"#top\">t</a><a href=\"mailto:a@b\">m</a><a href=\"rel.html\">r</a>",
        base, "P");
    EXPECT_EQ(
        r.html,
        "<img src=\"https://ex.org/a/b/x.png\"><img src=\"https://ex.org/a/up.png\">"
        "<img src=\"https://cdn.ex.org/c.png\"><img src=\"https://ex.org/root.png\">"
        "<img src=\"http://plain.example/p.png\"><img src=\"!images\\kept.gif\"><img src=\"data:image/gif;base64,R0\">"
        "<a href=\"https://ex.org/a/b/page.html?page=2\">q</a><a href=\"#top\">t</a><a href=\"mailto:a@b\">m</a>"
        "<a href=\"https://ex.org/a/b/rel.html\">r</a>");
    // The cache was asked for the resolved addresses, never for local references or data.
    EXPECT_EQ(asked.size(), 5u);
    // No picture was found, so the images folder was never created.
    EXPECT_FALSE(fs::exists(images()));
}

TEST_F(PictureLocalizerTest, EntitiesInAddressesAreDecodedAndReescaped)
{
    Cached("https://ex.org/pic.php?id=1&size=2", "pic.php", "GIF");
    // An unquoted src and a single-quoted href. The lookup gets "&amp;" decoded to "&", and both
    // attributes are written back in double quotes with the ampersand escaped again.
    auto r = Run("<img src=pic.php?id=1&amp;size=2 alt=\"x\"><a href='q.php?a=1&amp;b=2'>l</a>", "https://ex.org/",
                 "P");
    EXPECT_EQ(r.html, "<img src=\"!images\\pic.php\" alt=\"x\"><a href=\"https://ex.org/q.php?a=1&amp;b=2\">l</a>");
}

TEST_F(PictureLocalizerTest, PicturesOfALocalPageComeFromBesideIt)
{
    // "%20" in the src finds the space in this file name, while "+" stays a plus.
    temp.write("pages/img/a b.gif", "GIF-AB");
    temp.write("up+plus.gif", "GIF-UP");
    const std::string page = "file://" + temp.dir() + "pages/p.html";
    auto r = Run("<img src=\"img/a%20b.gif\"><img src=\"../up+plus.gif\"><img src=\"missing.gif\">", page, "Local");
    // A picture missing beside the page gets its absolute path, without the file scheme.
    EXPECT_EQ(r.html, "<img src=\"!images\\a b.gif\"><img src=\"!images\\up+plus.gif\"><img src=\"" + temp.dir() +
                          "pages/missing.gif\">");
    EXPECT_TRUE(asked.empty());  // a local page never asks the browser cache
    // A plain path as source works the same.
    auto plain = Run("<img src=\"img/a%20b.gif\">", temp.dir() + "pages/p.html", "Local2");
    EXPECT_EQ(plain.html, "<img src=\"!images\\a b.gif\">");
}

TEST_F(PictureLocalizerTest, OnlyRegularFilesWithinTheSizeCapAreCopied)
{
    const std::string fifo = temp.dir() + "pages/pipe.gif";
    fs::create_directories(temp.path() / "pages");
    // Reading a named pipe could block. The pipe is left out, as is a file one byte over
    // kMaxPictureBytes, and both keep their src as written.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = temp.write("pages/big.gif", "").string();
    fs::resize_file(big, kMaxPictureBytes + 1);  // sparse: costs no disk
    temp.write("pages/ok.gif", "OK");
    auto r = Run("<img src=\"pipe.gif\"><img src=\"big.gif\"><img src=\"ok.gif\">",
                 "file://" + temp.dir() + "pages/p.html", "P");
    EXPECT_EQ(r.html, "<img src=\"pipe.gif\"><img src=\"big.gif\"><img src=\"!images\\ok.gif\">");
    EXPECT_EQ(r.pictures, std::vector<std::string>{"ok.gif"});
}

// A copy that fails (here a full disk) keeps the picture's absolute address, so the page still
// shows it online, and names it; only the pictures kept are listed in "images.ini".
TEST_F(PictureLocalizerTest, APictureThatCannotBeCopiedKeepsItsAbsoluteAddressAndIsNamed)
{
    Cached("https://ex.org/d/big.png", "big.png", std::string(64 * 1024, 'B'));
    // A second URL whose cached file has the same name. Its query holds a bare "&", which the HTML
    // carries as "&amp;".
    Cached("https://ex.org/big.png?x=1&y", "big.png", std::string(64 * 1024, 'C'));
    Cached("https://ex.org/d/small.png", "small.png", "S");
    const std::string html = "<img src=\"big.png\"><img src=\"small.png\"><img src=\"../big.png?x=1&amp;y\">";
    LocalizeResult r;
    {
        // Only within this scope, writes beyond 16 KiB fail. The 64 KiB pictures cannot be copied,
        // while the one-byte one can.
        test::ScopedFileSizeLimit full(16 * 1024);
        r = Run(html, "https://ex.org/d/page.html", "P");
    }
    EXPECT_EQ(r.html, "<img src=\"https://ex.org/d/big.png\"><img src=\"!images\\small.png\">"
                      "<img src=\"https://ex.org/big.png?x=1&amp;y\">");
    // notKept lists the decoded URLs in page order, while the html keeps them escaped.
    EXPECT_EQ(r.notKept, (std::vector<std::string>{"https://ex.org/d/big.png", "https://ex.org/big.png?x=1&y"}));
    EXPECT_NE(r.notKeptReason.find("File too large"), std::string::npos) << r.notKeptReason;
    EXPECT_EQ(r.pictures, std::vector<std::string>{"small.png"});
    // No partial copy stays under the picture's name.
    EXPECT_FALSE(fs::exists(images() + "big.png"));
    EXPECT_EQ(IniFile(images() + "../images.ini", false).ReadSection("P"), std::vector<std::string>{"small.png"});

    // A file where the images folder should be: nothing is copied, every address stays usable.
    PictureLocalizer blocked(temp.write("Collection/notafolder", "x").string() + "/", nullptr,
                             [this](const std::string& url, std::uint64_t, const std::string&) { return cache[url]; });
    const std::string one = "<img src=\"small.png\">";
    // Links are off and the ini is null. The images path lies under a regular file, so no folder
    // can be made, and even the cached small picture keeps an absolute address.
    LocalizeResult b = blocked.Localize(one, 0, one.size(), "https://ex.org/d/", "P", false);
    EXPECT_EQ(b.html, "<img src=\"https://ex.org/d/small.png\">");
    EXPECT_EQ(b.notKept, std::vector<std::string>{"https://ex.org/d/small.png"});
}

TEST_F(PictureLocalizerTest, OnlyTheGivenRangeIsTouched)
{
    Cached("https://ex.org/new.png", "new.png", "N");
    const std::string old = "<p><img src=\"rel/old.png\"><a href=\"x.html\">x</a></p>";
    const std::string html = old + "<img src=\"new.png\"><a href=\"y.html\">y</a>";
    // The range starts at old.size(), so the first paragraph keeps its relative addresses although
    // the same call resolves those after it.
    auto r = loc->Localize(html, old.size(), html.size(), "https://ex.org/", "P", true);
    EXPECT_EQ(r.html, old + "<img src=\"!images\\new.png\"><a href=\"https://ex.org/y.html\">y</a>");
}

TEST_F(PictureLocalizerTest, WithoutASourceOnlyAbsoluteAddressesAreResolved)
{
    Cached("https://ex.org/abs.png", "abs.png", "A");
    // With an empty source, "rel.png" has no base and stays as written.
    auto r = Run("<img src=\"https://ex.org/abs.png\"><img src=\"rel.png\">", "", "P");
    EXPECT_EQ(r.html, "<img src=\"!images\\abs.png\"><img src=\"rel.png\">");
}

// Absolute addresses are looked up as the browser fetched them, as resolved ones are, and only
// for pictures the localizer would copy.
TEST_F(PictureLocalizerTest, AbsoluteAddressesAreLookedUpAsTheBrowserFetchedThem)
{
    Cached("https://ex.org/a/p%20q.png", "p q[1].png", "PQ");
    Cached("https://ex.org/%C3%A9t%C3%A9.gif", "\xC3\xA9t\xC3\xA9[1].gif", "ETE");
    Cached("https://ex.org/rel.png", "rel[1].png", "REL");
    // Uppercase scheme and host, dot segments, fragments, a space and raw UTF-8 in the path.
    auto r = Run("<img src=\"HTTPS://EX.org/a/b/../p q.png#x\"><img src=\"https://ex.org/./\xC3\xA9t\xC3\xA9.gif\">"
                 "<img src=\"rel.png#frag\"><img src=\"HTTP://Other.example/none.png#k\">",
                 "https://ex.org/page.html", "P");
    EXPECT_EQ(r.html, "<img src=\"!images\\p q1.png\"><img src=\"!images\\\xC3\xA9t\xC3\xA9"
                      "1.gif\">"
                      "<img src=\"!images\\rel1.png\"><img src=\"HTTP://Other.example/none.png#k\">");
    // Lookups see a lowercase scheme and host, dot segments removed, the fragment dropped, and the
    // space and UTF-8 bytes percent-encoded. The uncached address is still asked for, yet the html
    // keeps it exactly as written.
    EXPECT_EQ(asked, (std::vector<std::string>{"https://ex.org/a/p%20q.png", "https://ex.org/%C3%A9t%C3%A9.gif",
                                               "https://ex.org/rel.png", "http://other.example/none.png"}));
    // Each lookup carries kMaxPictureBytes as its cap.
    EXPECT_EQ(limits, std::vector<std::uint64_t>(4, kMaxPictureBytes));
}

// With the browsers' caches themselves: pictures keep their recognisable names, and a picture
// whose cache entry the browser wrote again is not taken in a second time.
TEST_F(PictureLocalizerTest, CachedPicturesKeepTheirNamesAndAreTakenInOnce)
{
    // A Chromium disk cache laid out in the temp folder: entry files beside an index-dir, each
    // built by ChromiumEntry with a 200 status.
    const fs::path entries = temp.path() / "chromium/Cache_Data";
    fs::create_directories(entries / "index-dir");
    auto put = [&](const std::string& name, const std::string& url, const std::string& body) {
        std::ofstream(entries / name, std::ios::binary | std::ios::trunc)
            << test::ChromiumEntry(url, body, "200 OK", "");
    };
    put("0000000000000001_0", "https://ex.org/img/my%20picture.png", "PNG");
    put("0000000000000002_0", "https://ex.org/img/bild-%C3%A4.gif", "GIF");
    put("0000000000000003_0", "https://ex.org/img/tiny.gif", "TINY");
    UrlCacheRoots roots;
    roots.chromium.push_back((temp.path() / "chromium").string());
    UrlCache browsers(roots, temp.dir());
    PictureLocalizer real(images(), ini.get(),
                          [&](const std::string& url, std::uint64_t maxBytes, const std::string& page) {
                              return browsers.Find(url, maxBytes, page);
                          });
    const std::string html =
        "<img src=\"img/my picture.png\"><img src=\"img/bild-\xC3\xA4.gif\"><img src=\"img/tiny.gif\">";
    auto first = real.Localize(html, 0, html.size(), "https://ex.org/page.html", "P1", false);
    // The names come from the percent-decoded URLs, with the space and the UTF-8 letter restored,
    // each ending in "1" before the extension.
    EXPECT_EQ(first.pictures, (std::vector<std::string>{"my picture1.png",
                                                        "bild-\xC3\xA4"
                                                        "1.gif",
                                                        "tiny1.gif"}));

    put("0000000000000003_0", "https://ex.org/img/tiny.gif", "TINY");  // the same bytes written again
    // The entry now differs from the first write by its date, not by its bytes.
    fs::last_write_time(entries / "0000000000000003_0",
                        fs::last_write_time(entries / "0000000000000003_0") + std::chrono::seconds(2));
    const std::string again = "<img src=\"https://ex.org/img/tiny.gif\">";
    auto second = real.Localize(again, 0, again.size(), "https://ex.org/other.html", "P2", false);
    // The same bytes are found as "tiny1.gif", so the folder still holds three files.
    EXPECT_EQ(second.pictures, std::vector<std::string>{"tiny1.gif"});
    EXPECT_EQ(std::distance(fs::directory_iterator(images()), fs::directory_iterator()), 3);
}

TEST_F(PictureLocalizerTest, UniqueImageNameCollisions)
{
    fs::create_directories(images());
    const std::string cached = temp.write("cache/a[1].gif", "NEW PICTURE").string();
    EXPECT_EQ(loc->UniqueImageName(cached), "a1.gif");
    temp.write("Collection/!images/a1.gif", "another picture");
    // A different picture holds "a1.gif", so a number goes after the stem: "a1" plus "2".
    EXPECT_EQ(loc->UniqueImageName(cached), "a12.gif");
    temp.write("Collection/!images/a12.gif", "third one!!");  // same size, other date and bytes
    EXPECT_EQ(loc->UniqueImageName(cached), "a13.gif");

    // Same bytes under another date counts as the same picture.
    temp.write("Collection/!images/a13.gif", "NEW PICTURE");
    fs::last_write_time(images() + "a13.gif", fs::last_write_time(cached) - std::chrono::hours(5));
    EXPECT_EQ(loc->UniqueImageName(cached), "a13.gif");
    // Same size and date but other bytes is another picture.
    temp.write("Collection/!images/a13.gif", "OLD PICTURE");
    fs::last_write_time(images() + "a13.gif", fs::last_write_time(cached));
    // a13 now differs in bytes, so the next free number is taken.
    EXPECT_EQ(loc->UniqueImageName(cached), "a14.gif");

    const std::string odd = temp.write("cache/we=ird#na%me;.png", "x").string();
    // The characters =, #, % and ; are dropped from the name.
    EXPECT_EQ(loc->UniqueImageName(odd), "weirdname.png");
    const std::string dots = temp.write("cache/[..]", "x").string();
    // Without the brackets only ".." remains, and the name falls back to "image".
    EXPECT_EQ(loc->UniqueImageName(dots), "image");
}

// IsSameFile compares size and bytes; the modification time plays no part, and a missing file
// never matches.
TEST(IsSameFile, SameSizeAndSameBytes)
{
    test::TempDir temp;
    auto a = temp.write("a", "12345").string();
    auto b = temp.write("b", "12345").string();
    auto c = temp.write("c", "1234").string();
    auto d = temp.write("d", "54321").string();
    fs::last_write_time(d, fs::last_write_time(a));
    fs::last_write_time(b, fs::last_write_time(a) - std::chrono::hours(1));
    EXPECT_TRUE(IsSameFile(a, b));   // other date, same bytes
    EXPECT_FALSE(IsSameFile(a, c));  // other size
    // Two pictures taken out of the cache within one second share size and date, not bytes.
    EXPECT_FALSE(IsSameFile(a, d));
    EXPECT_FALSE(IsSameFile(a, temp.dir() + "missing"));
}

}  // namespace
}  // namespace ql
