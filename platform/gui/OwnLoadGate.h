#pragma once
// Which navigations a view that must only show what it was asked to load lets through: a load
// we started (by its address), the server's redirects of that load while it runs, nothing else
// (a page's refresh, form submits, followed links and frames stay where they are).
#include <cstddef>
#include <deque>
#include <string>

namespace ql::web {

class OwnLoadGate {
public:
    // We are about to load `url` ("": the next navigation, whatever its address). Loads asked
    // for in quick succession supersede each other, yet the engine may still ask about each: every
    // one passes once, in the order asked, and passing one lets none of those asked before it
    // pass afterwards.
    void Expect(const std::string& url);
    // Whether the engine may go to `url`; `redirect` when the server redirected a load.
    bool Decide(const std::string& url, bool redirect);
    // The running load ended (finished or failed).
    void LoadEnded() { inOwnLoad_ = false; }
    // Loads were asked for whose navigation has not passed yet.
    bool Expecting() const { return !expected_.empty(); }

private:
    std::deque<std::string> expected_;  // oldest first
    bool inOwnLoad_ = false;
};

// Loads asked for are remembered up to this many.
inline constexpr std::size_t kMaxExpectedLoads = 16;

}  // namespace ql::web
