#pragma once
// A real browser's drag of its page's selection, made with the XTest pointer as a hand makes it:
// a press on the selection and a short move until the browser owns the drag, glides in steps
// the programs see one by one, and rests with a pixel's wiggle now and then. Header only, like
// DesktopWindows.h; include it last (the X11 headers' macros clash with names in others).
#include "tests/support/DesktopWindows.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ql::test {

class BrowserDrag {
public:
    explicit BrowserDrag(const Desktop& desktop) : desktop_(desktop) {}
    ~BrowserDrag() { Drop(); }  // a failed drag must not hold the button for what comes next
    BrowserDrag(const BrowserDrag&) = delete;
    BrowserDrag& operator=(const BrowserDrag&) = delete;

    int X() const { return x_; }
    int Y() const { return y_; }

    // Presses at (x, y), on the selection, and moves off it until the browser owns the drag's
    // selection: a busy browser starts its drag late. Now and then a browser takes the press for
    // a click, as it may a hand's: then the drag is tried again, as a user would, up to three
    // times. False when none started.
    bool Start(int x, int y)
    {
        const Atom dragSelection = XInternAtom(desktop_.display(), "XdndSelection", False);
        const auto dragging = [&] { return XGetSelectionOwner(desktop_.display(), dragSelection) != None; };
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) {
                std::printf("no drag from the press, tried again\n");
                Drop();
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            x_ = x, y_ = y;
            desktop_.PointerTo(x_, y_);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            desktop_.Button(true);
            pressed_ = true;
            Glide(x_ + 40, y_ - 10);
            if (RestUntil(std::chrono::seconds(4), dragging))
                return true;
        }
        Drop();
        return false;
    }

    // Glides the pointer from where it is to (x, y).
    void Glide(int x, int y)
    {
        const int fromX = x_, fromY = y_;
        for (int i = 1; i <= 10; ++i) {
            x_ = fromX + (x - fromX) * i / 10;
            y_ = fromY + (y - fromY) * i / 10;
            desktop_.PointerTo(x_, y_);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        }
    }

    // Rests the pointer where it is, moving it by a pixel now and then as a hand does, until
    // `done` holds or `timeout` has passed.
    bool RestUntil(std::chrono::milliseconds timeout, const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (int wiggle = 0;; std::this_thread::sleep_for(std::chrono::milliseconds(40))) {
            desktop_.PointerTo(x_ + (++wiggle % 2), y_);
            if (done())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
        }
    }

    void Drop()
    {
        if (pressed_)
            desktop_.Button(false);
        pressed_ = false;
    }

private:
    const Desktop& desktop_;
    int x_ = 0, y_ = 0;
    bool pressed_ = false;
};

// The drop zone, open during a drag, as the screen shows it: its " Save information" bar on top,
// its tree, and its status line at the bottom.
struct OpenZone {
    static constexpr int kBarHeight = 22;
    // The band of the tree its rows are read in, from the zone's left: the column of the
    // top-level icons and the children's branch lines. A pointer that rests on a node right of
    // it leaves the drag image, which hangs from the pointer, out of it.
    static constexpr int kRowsFrom = 28, kRowsTo = 46;
    static constexpr int kOnNode = 70, kOnChild = 90;

    const Desktop& desktop;
    Box zone;

    std::vector<ScreenRow> TreeRows() const
    {
        const Box tree{zone.x, zone.y + kBarHeight + 2, zone.width, zone.height - kBarHeight - 2};
        // Sampled just above the status line, far from the rows and from the drag image.
        const unsigned long background = PixelAt(desktop, zone.x + zone.width - 8, zone.y + zone.height - 30);
        return RowsOnScreen(desktop, tree, zone.x + kRowsFrom, zone.x + kRowsTo, background, 2);
    }
    Box StatusLine() const { return Box{zone.x + 1, zone.y + zone.height - 20, zone.width - 2, 18}; }
    std::string StatusLook() const { return LookOf(desktop, StatusLine()); }
};

}  // namespace ql::test
