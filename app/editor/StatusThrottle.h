#pragma once
// Status texts that change faster than anyone can read them: each repaint of the status bar is
// synchronous, so a long job that reports every step would spend its time painting.
#include <chrono>
#include <functional>
#include <string>

namespace ql {

// How often a long job's status may change on screen.
inline constexpr std::chrono::milliseconds kStatusUpdatePeriod{100};

class StatusThrottle {
public:
    using TimeSource = std::function<std::chrono::steady_clock::time_point()>;

    // `show` gets a text at most once per `period`; `now` tells the time (the steady clock by default).
    explicit StatusThrottle(std::function<void(const std::string&)> show,
                            std::chrono::milliseconds period = kStatusUpdatePeriod, TimeSource now = {});

    // Shows the text at once when the last one shown is at least a period old; else keeps it
    // for the next update or Flush.
    void Show(const std::string& text);
    // Shows the last text held back, so the final state is always on screen.
    void Flush();

private:
    std::function<void(const std::string&)> show_;
    std::chrono::milliseconds period_;
    TimeSource now_;
    std::chrono::steady_clock::time_point lastShown_{};
    bool shownOnce_ = false;
    bool holding_ = false;
    std::string held_;
};

}  // namespace ql
