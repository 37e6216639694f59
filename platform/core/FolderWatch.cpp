/*
 * Drains a nonblocking inotify descriptor that watches one folder for entries deleted or moved
 * away and for the folder itself going; TakeEvents drops the watch once the folder is gone and
 * Rewatch adds it back.
 */
#include "platform/core/FolderWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace ql {

namespace {

// IN_ONLYDIR makes the add fail when the path is not a directory.
constexpr std::uint32_t kLeaving = IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

FolderWatch::FolderWatch(std::string folder) : folder_(std::move(folder))
{
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    Rewatch();
}

FolderWatch::~FolderWatch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderWatch::TakeEvents()
{
    if (fd_ < 0)
        return false;
    bool left = false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A drained descriptor returns EAGAIN, ending the loop with what was seen.
        if (n <= 0)
            return left;
        // Each record is the fixed header plus `len` name bytes; a header that no longer fits ends
        // the buffer.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->wd == watch_) {
                // IN_IGNORED counts too: the kernel sends it when the watch ends.
                left = left || (event->mask & (kLeaving | IN_IGNORED)) != 0;
                // The folder went (or its file system): the watch is over.
                if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                    ::inotify_rm_watch(fd_, watch_);
                    watch_ = -1;
                }
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

bool FolderWatch::Rewatch()
{
    if (fd_ < 0 || watch_ >= 0)
        return false;
    // A failed add leaves watch_ at -1, so a later Rewatch tries again.
    watch_ = ::inotify_add_watch(fd_, folder_.c_str(), kLeaving);
    return watch_ >= 0;
}

}  // namespace ql
