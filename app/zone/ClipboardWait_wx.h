#pragma once
// Counts the clipboard's changes of owner (by any program), and calls back once it has changed
// since a given count or a time has passed: a paste that follows a synthetic Ctrl+C waits for
// the source program to have taken the clipboard.
#include <wx/timer.h>

#include <cstdint>
#include <functional>

namespace ql {

class ClipboardWait {
public:
    ClipboardWait();
    ~ClipboardWait();
    ClipboardWait(const ClipboardWait&) = delete;
    ClipboardWait& operator=(const ClipboardWait&) = delete;

    // The first look starts the counting: until a wait is wanted nothing is listened to, and the
    // idle program sleeps.
    std::uint64_t Changes();
    // Calls `then` once Changes() differs from `from`, or after `timeoutMs`; replaces a wait
    // not yet over.
    void After(std::uint64_t from, int timeoutMs, std::function<void()> then);
    void Stop();  // drops a wait not yet over

private:
    void Check();

    std::uint64_t changes_ = 0;
    unsigned long handler_ = 0;
    wxTimer timer_;
    std::uint64_t from_ = 0;
    long long deadline_ = 0;  // ms, wxGetUTCTimeMillis
    std::function<void()> then_;
};

}  // namespace ql
