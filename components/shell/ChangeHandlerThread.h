#pragma once
// The worker that keeps a shell control current: it waits for changes in the folders the
// control watches (inotify) and posts one message to the control per wake-up of each watch.
// Watches are added and removed from the GUI thread through a command and its reply.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace ql::shellctl {

// What a watch reports.
inline constexpr std::uint32_t FILE_NOTIFY_CHANGE_FILE_NAME = 0x1;
inline constexpr std::uint32_t FILE_NOTIFY_CHANGE_DIR_NAME = 0x2;
inline constexpr std::uint32_t FILE_NOTIFY_CHANGE_ATTRIBUTES = 0x4;
inline constexpr std::uint32_t FILE_NOTIFY_CHANGE_SIZE = 0x8;
inline constexpr std::uint32_t FILE_NOTIFY_CHANGE_LAST_WRITE = 0x10;

// The message the shell controls have their changes posted as.
inline constexpr std::uint32_t WM_USER = 0x400;
inline constexpr std::uint32_t kChangeNotifyMessage = WM_USER + 101;

// How long the GUI thread waits for the worker.
struct ChangeThreadTimes {
    std::chrono::milliseconds reply{2000};  // for the answer to a command
    std::chrono::milliseconds exit{30000};  // for the worker to end
};
inline constexpr ChangeThreadTimes kChangeThreadTimes{};

class TChangeHandlerThread {
public:
    // Posts (message, slot) to the control; called on the worker thread, so it must be safe to
    // call from there (queue an event). Empty: nothing is posted. Never called once the
    // destructor has returned.
    using Poster = std::function<void(std::uint32_t message, int slot)>;
    // Starts watching a folder on the worker (inotify_add_watch by default); may block for as
    // long as the folder's file system takes to answer.
    using WatchAdder = std::function<int(int inotify, const std::string& path, std::uint32_t mask)>;

    TChangeHandlerThread(Poster post, std::uint32_t message, WatchAdder addWatch = {},
                         ChangeThreadTimes times = kChangeThreadTimes);
    // Stops the worker. A worker stuck in a file system is left behind after the exit wait; it
    // ends, closing every watch, when the file system lets it go.
    ~TChangeHandlerThread();
    TChangeHandlerThread(const TChangeHandlerThread&) = delete;
    TChangeHandlerThread& operator=(const TChangeHandlerThread&) = delete;

    // Watches a folder; `slot` gets the watch's number (the lowest free one; the table grows
    // when all are taken). False, slot untouched, for an empty or unwatchable path or when the
    // worker does not answer within the reply wait, whatever it is blocked on; a watch it
    // makes after that is dropped again. A watch "with subtree" covers the folder and every
    // folder below it that the control shows and hands to WatchShownFolder: inotify has no
    // recursive watch, and a whole disk cannot be watched folder by folder.
    bool AddWatch(const std::string& path, std::uint32_t filter, int& slot, bool watchSubtree);
    // Adds a shown folder to the subtree watch whose folder holds it; false when none does.
    bool WatchShownFolder(const std::string& path);
    void RemoveAllWatches();

    static constexpr int kInitialSlots = 63;

    struct State;  // shared by the control and the worker, which may outlive it

private:
    enum class Command { Add, WatchFolder, RemoveAll, Exit };
    int Run(Command command, const std::string& path = {}, std::uint32_t filter = 0, bool subtree = false);

    std::shared_ptr<State> state_;
    ChangeThreadTimes times_;
    std::thread thread_;
};

}  // namespace ql::shellctl
