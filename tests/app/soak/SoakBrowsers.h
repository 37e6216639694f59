#pragma once
// The real browsers of a soak run, Chromium and Firefox ESR as far as they are installed, each
// started once, on its first drag, and kept for every seed of the run: they are slow to start.
// Each shows a page whose selected line holds a marker of its own, new after every drag, which
// the window's title names.
#include <memory>
#include <string>

namespace ql::test {

class SoakBrowsers {
public:
    SoakBrowsers();
    ~SoakBrowsers();
    SoakBrowsers(const SoakBrowsers&) = delete;
    SoakBrowsers& operator=(const SoakBrowsers&) = delete;

    int Count() const;  // installed
    bool Any() const { return Count() > 0; }
    std::string Name(int which) const;

    // The page of browser `which` brought to the front with its line selected, started first
    // when it is not running: its window, and the marker its line holds now, one no earlier drag
    // of it took. A window of 0 when it did not come up (Problem() says why).
    struct Page {
        unsigned long window = 0;
        std::string marker;
    };
    Page Front(int which);
    // The marker was dragged away: the page makes a new one.
    void Dragged(int which, const std::string& marker);
    std::string Problem(int which) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace ql::test
