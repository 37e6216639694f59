/*
 * Writes each failure as one locked line on standard error, and at an event boundary turns a
 * caught exception into that line, asking the installed end to stop the program only after running
 * out of memory.
 */
#include "platform/core/ErrorLog.h"

#include <atomic>
#include <cstdio>
#include <new>

namespace ql {

void LogError(std::string_view where, std::string_view what) noexcept
{
    // An empty text still gives a readable line, e.g. "quillory: save: failed".
    if (what.empty())
        what = "failed";
    // One locked write, so lines of two threads never interleave.
    flockfile(stderr);
    std::fputs("quillory: ", stderr);
    if (!where.empty()) {
        std::fwrite(where.data(), 1, where.size(), stderr);
        std::fputs(": ", stderr);
    }
    std::fwrite(what.data(), 1, what.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    funlockfile(stderr);
}

std::string CurrentExceptionText()
{
    try {
        // Rethrows the exception being handled so its type picks the text; outside a catch block
        // nothing is active and std::terminate follows.
        throw;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unexpected failure";
    }
}

void LogCurrentException(std::string_view where) noexcept
{
    try {
        LogError(where, CurrentExceptionText());
    } catch (...) {
        // Building the text allocates and may throw; the literal needs no allocation.
        LogError(where, "out of memory");
    }
}

namespace {
// Set by the application object before its loop runs; read by guards on any thread.
std::atomic<EndAfterOutOfMemory> endAfterOutOfMemory{nullptr};
}  // namespace

EndAfterOutOfMemory InstallEndAfterOutOfMemory(EndAfterOutOfMemory end) noexcept
{
    // Returns the replaced end so a caller can reinstall it.
    return endAfterOutOfMemory.exchange(end);
}

bool ContinueAfterEscapedException(std::string_view where) noexcept
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        LogError(where, "out of memory; Quillory ends");
        // With no end installed only the log line is written; false is returned either way.
        if (const EndAfterOutOfMemory end = endAfterOutOfMemory.load())
            end();
        return false;
    } catch (...) {
        LogCurrentException(where);
        return true;
    }
}

}  // namespace ql
