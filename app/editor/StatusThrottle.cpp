/*
 * Rate-limits status text: Show passes a text on at once when at least a period has gone by since
 * the last one shown, and otherwise keeps only the newest, which Flush shows later.
 */
#include "app/editor/StatusThrottle.h"

namespace ql {

StatusThrottle::StatusThrottle(std::function<void(const std::string&)> show, std::chrono::milliseconds period,
                               TimeSource now)
    : show_(std::move(show)), period_(period), now_(now ? std::move(now) : TimeSource(std::chrono::steady_clock::now))
{
}

void StatusThrottle::Show(const std::string& text)
{
    const auto now = now_();
    // The first text always shows, whatever the clock says.
    if (shownOnce_ && now - lastShown_ < period_) {
        held_ = text;
        holding_ = true;
        return;
    }
    shownOnce_ = true;
    lastShown_ = now;
    holding_ = false;
    show_(text);
}

void StatusThrottle::Flush()
{
    if (!holding_)
        return;
    holding_ = false;
    lastShown_ = now_();
    show_(held_);
}

}  // namespace ql
