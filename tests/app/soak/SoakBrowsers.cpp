#include "tests/app/soak/SoakBrowsers.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/RealBrowser.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <vector>

// Last: the X11 headers' macros clash with names in other headers.
#include "tests/support/DesktopWindows.h"

namespace ql::test {

namespace {

using namespace std::chrono_literals;
using Kind = RealBrowser::Kind;

constexpr char kTitle[] = "QL soak ";

// A line at the viewport's bottom left, selected once loaded and again after a click that
// started no drag; after a drag it holds a new marker, made when the drag ends, or, where the
// browser tells no end of a drag that went to another program, at the next click. The title
// names the marker.
const char kPage[] = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>QL</title></head>
<body style="margin:0"><div id="clip" style="position:fixed;left:20px;bottom:24px;font:16px/20px sans-serif">
<span id="m"></span> dragged from a browser</div>
<script>
function pick() {
  var r = document.createRange(); r.selectNodeContents(document.getElementById('clip'));
  var s = getSelection(); s.removeAllRanges(); s.addRange(r);
}
function fresh() {
  var m = 'soakb' + Date.now().toString(36) + Math.floor(Math.random() * 1e6).toString(36);
  document.getElementById('m').textContent = m;
  document.title = 'QL soak ' + m;
  pick();
}
var dragged = false;
window.addEventListener('load', fresh);
document.addEventListener('dragstart', function () { dragged = true; });
document.addEventListener('dragend', function () { dragged = false; setTimeout(fresh, 0); });
document.addEventListener('mouseup', function () { setTimeout(dragged ? fresh : pick, 0); dragged = false; });
</script></body></html>
)";

}  // namespace

struct SoakBrowsers::Impl {
    struct One {
        Kind kind = Kind::Chromium;
        std::unique_ptr<RealBrowser> browser;
        ::Window window = 0;
        std::string dragged;  // the marker of its last drag
        std::string problem;
    };
    TempDir home;
    LocalHttpServer server{{{"/page.html", {"text/html; charset=utf-8", kPage}}}};
    Desktop desktop;
    std::vector<One> browsers;

    std::string Marker(::Window window) const
    {
        const std::string title = desktop.Title(window);
        const std::size_t at = title.find(kTitle);
        if (at == std::string::npos)
            return {};
        const std::size_t from = at + sizeof kTitle - 1;
        return title.substr(from, title.find(' ', from) - from);
    }

    bool Started(One& one)
    {
        if (one.window && desktop.Viewable(one.window))
            return true;
        one.window = 0;
        one.browser.reset();  // gone: started again
        one.browser = std::make_unique<RealBrowser>(one.kind, home.dir() + RealBrowser::Name(one.kind) + "/",
                                                    server.Url("/page.html"));
        if (!WaitUntil(
                [&] {
                    for (::Window w : desktop.Stacking())
                        if (desktop.Viewable(w) && !Marker(w).empty() &&
                            std::find_if(browsers.begin(), browsers.end(),
                                         [&](const One& o) { return o.window == w; }) == browsers.end())
                            return (one.window = w) != 0;
                    return false;
                },
                30s)) {
            one.problem = "its page did not show: " + one.browser->Log();
            return false;
        }
        return true;
    }
};

SoakBrowsers::SoakBrowsers() : d_(std::make_unique<Impl>())
{
    for (Kind kind : {Kind::Chromium, Kind::Firefox})
        if (RealBrowser::Installed(kind))
            d_->browsers.emplace_back().kind = kind;
}

SoakBrowsers::~SoakBrowsers() = default;

int SoakBrowsers::Count() const { return static_cast<int>(d_->browsers.size()); }

std::string SoakBrowsers::Name(int which) const { return RealBrowser::Name(d_->browsers[which].kind); }

std::string SoakBrowsers::Problem(int which) const { return d_->browsers[which].problem; }

SoakBrowsers::Page SoakBrowsers::Front(int which)
{
    Impl::One& one = d_->browsers[which];
    if (!d_->Started(one))
        return {};
    Desktop& desktop = d_->desktop;
    desktop.Activate(one.window);
    Page page{one.window, {}};
    const auto fresh = [&] {
        page.marker = d_->Marker(one.window);
        return desktop.Active() == one.window && !page.marker.empty() && page.marker != one.dragged;
    };
    // Its page makes a new marker once the drag of the last has ended there, or at a click in it.
    if (!WaitUntil(fresh, 2s)) {
        const Box b = desktop.Where(one.window);
        desktop.PointerTo(b.x + b.width / 2, b.y + b.height / 2);
        desktop.Button(true);
        desktop.Button(false);
    }
    if (!WaitUntil(fresh, 10s)) {
        one.problem = "its page did not come to the front with a new marker (\"" + page.marker + "\")";
        page.window = 0;
    }
    return page;
}

void SoakBrowsers::Dragged(int which, const std::string& marker) { d_->browsers[which].dragged = marker; }

}  // namespace ql::test
