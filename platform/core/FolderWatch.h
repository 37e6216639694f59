#pragma once
// Tells when something leaves a folder (a file deleted or moved away) or the folder itself goes,
// through an inotify descriptor the caller's event loop waits on: nothing runs while nothing
// changes.
#include <string>

namespace ql {

class FolderWatch {
public:
    // Watches `folder` when it exists; Fd() is -1 when inotify is not available.
    explicit FolderWatch(std::string folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Readable when events wait; the loop calls TakeEvents then.
    int Fd() const { return fd_; }
    // Reads what waits; true when something left the folder or the folder went.
    bool TakeEvents();
    // Watches the folder again after it went and was made anew; true when the watch is new (what
    // happened in the folder in between was not seen).
    bool Rewatch();
    bool Watching() const { return watch_ >= 0; }

private:
    std::string folder_;
    int fd_ = -1;
    int watch_ = -1;
};

}  // namespace ql
