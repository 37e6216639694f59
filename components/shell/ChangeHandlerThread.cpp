/*
 * Watches folders for changes with inotify on a worker thread and posts a message naming the
 * watch's slot when one of them changes. AddWatch, WatchShownFolder and RemoveAllWatches each
 * queue a request, wake the worker through an eventfd and wait a bounded time for its reply. Only
 * the worker touches the slots and the map from descriptors to slots. A request whose caller
 * stopped waiting is still carried out and then taken back by Undo.
 */
#include "components/shell/ChangeHandlerThread.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace ql::shellctl {

namespace {

std::uint32_t MaskOf(std::uint32_t filter)
{
    // The folder's own deletion or move is always asked for, and IN_ONLYDIR makes a watch on
    // anything but a directory fail. Example: FILE_NOTIFY_CHANGE_ATTRIBUTES alone gives these
    // three flags plus IN_ATTRIB.
    std::uint32_t mask = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (filter & (FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (filter & FILE_NOTIFY_CHANGE_ATTRIBUTES)
        mask |= IN_ATTRIB;
    if (filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE))
        mask |= IN_MODIFY | IN_CLOSE_WRITE;
    return mask;
}

// Whether an event is one the watch's filter asks for.
bool Wanted(std::uint32_t filter, std::uint32_t mask)
{
    // IN_IGNORED comes when a watch ends, so it is wanted whatever the filter.
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))
        return true;  // the folder itself went away
    // Name changes split on IN_ISDIR: with only FILE_NOTIFY_CHANGE_FILE_NAME set, a new file is
    // wanted but a new subfolder is not.
    if (mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
        return filter & ((mask & IN_ISDIR) ? FILE_NOTIFY_CHANGE_DIR_NAME : FILE_NOTIFY_CHANGE_FILE_NAME);
    if (mask & IN_ATTRIB)
        return filter & FILE_NOTIFY_CHANGE_ATTRIBUTES;
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE))
        return filter & (FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE);
    return false;
}

bool Inside(const std::string& path, const std::string& root)
{
    if (path == root)
        return true;
    // The trailing separator keeps a sibling with the same prefix out: with root /a/b, /a/b/c is
    // inside but /a/bc is not. The root / keeps its single slash.
    std::string base = root == "/" ? root : root + "/";
    return path.compare(0, base.size(), base) == 0;
}

}  // namespace

struct TChangeHandlerThread::State {
    struct Request {
        std::uint64_t id = 0;
        Command command = Command::Add;
        std::string path;
        std::uint32_t filter = 0;
        bool subtree = false;
    };
    // What the worker did for one request, so that it can take it back when nobody waits.
    struct Done {
        int result = -1;  // the slot, -1 for none
        int wd = -1;
        bool freshWd = false;                  // the descriptor was not in use before
        std::optional<std::size_t> lastOwner;  // the slot that held the descriptor before
    };
    // What the owner knows by its index: the root's descriptor plus, for a subtree, those
    // WatchFolder added under it.
    struct Slot {
        bool used = false;
        bool subtree = false;
        std::uint32_t filter = 0;
        std::string root;
        std::set<int> wds;
    };

    State(Poster p, std::uint32_t m, WatchAdder a) : post(std::move(p)), message(m), addWatch(std::move(a)) {}
    ~State()
    {
        // Closing the inotify descriptor ends every watch it holds.
        if (inotify >= 0)
            ::close(inotify);
        if (wake >= 0)
            ::close(wake);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    bool Wake() const
    {
        std::uint64_t one = 1;
        return ::write(wake, &one, sizeof one) == sizeof one;
    }
    void Body();
    Done Act(const Request& request);
    void Undo(const Request& request, const Done& done);
    void HandleEvents();
    void FreeSlot(std::size_t index);

    const Poster post;
    const std::uint32_t message;
    const WatchAdder addWatch;
    int inotify = -1;
    int wake = -1;  // eventfd

    // Shared by both threads, under the mutex. The worker never holds it while it calls into
    // a file system, so the GUI thread's timed wait always returns in time.
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Request> queue;
    std::map<std::uint64_t, int> replies;  // by request id
    std::set<std::uint64_t> abandoned;     // requests whose caller stopped waiting
    std::uint64_t nextId = 0;
    bool stopping = false;  // the owner is gone: post nothing more
    bool exited = false;

    // The worker's own.
    std::vector<Slot> slots = std::vector<Slot>(kInitialSlots);
    // inotify gives one descriptor for a folder watched twice, so a later Add takes that
    // descriptor over from its earlier slot.
    std::map<int, std::size_t> slotOfWd;
};

TChangeHandlerThread::TChangeHandlerThread(Poster post, std::uint32_t message, WatchAdder addWatch,
                                           ChangeThreadTimes times)
    : times_(times)
{
    if (!addWatch)
        addWatch = [](int fd, const std::string& path, std::uint32_t mask) {
            return ::inotify_add_watch(fd, path.c_str(), mask);
        };
    state_ = std::make_shared<State>(std::move(post), message, std::move(addWatch));
    state_->inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    state_->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state_->inotify >= 0 && state_->wake >= 0)
        thread_ = std::thread([state = state_] { state->Body(); });  // without both, every AddWatch fails
}

TChangeHandlerThread::~TChangeHandlerThread()
{
    if (!thread_.joinable())
        return;
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    // Set under the lock before Exit is queued, so HandleEvents posts nothing after this.
    s.stopping = true;
    s.queue.push_back({++s.nextId, Command::Exit, {}, 0, false});
    lock.unlock();
    s.Wake();
    lock.lock();
    // Waits at most times_.exit, so the destructor never blocks longer than that.
    bool ended = s.cv.wait_for(lock, times_.exit, [&] { return s.exited; });
    lock.unlock();
    if (ended)
        thread_.join();
    else
        thread_.detach();  // it keeps the shared state alive until it gets out
}

int TChangeHandlerThread::Run(Command command, const std::string& path, std::uint32_t filter, bool subtree)
{
    // Negative like the worker's -1 for a failure, which is all that AddWatch and WatchShownFolder
    // test.
    constexpr int kNoReply = -2;
    if (!thread_.joinable())
        return kNoReply;
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    std::uint64_t id = ++s.nextId;
    s.queue.push_back({id, command, path, filter, subtree});
    lock.unlock();
    bool woken = s.Wake();
    lock.lock();
    // With no reply in times_.reply, the id is marked abandoned. The worker checks that mark under
    // the same lock before it replies, and a request it finds marked is undone.
    if (!woken || !s.cv.wait_for(lock, times_.reply, [&] { return s.replies.count(id) != 0; })) {
        s.abandoned.insert(id);
        return kNoReply;
    }
    int result = s.replies[id];
    s.replies.erase(id);
    return result;
}

bool TChangeHandlerThread::AddWatch(const std::string& path, std::uint32_t filter, int& slot, bool watchSubtree)
{
    if (path.empty())
        return false;
    int result = Run(Command::Add, path, filter, watchSubtree);
    if (result < 0)
        return false;
    slot = result;
    return true;
}

bool TChangeHandlerThread::WatchShownFolder(const std::string& path)
{
    return !path.empty() && Run(Command::WatchFolder, path) >= 0;
}

void TChangeHandlerThread::RemoveAllWatches() { Run(Command::RemoveAll); }

void TChangeHandlerThread::State::Body()
{
    for (;;) {
        pollfd fds[2] = {{wake, POLLIN, 0}, {inotify, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents & POLLIN) {
            // Reading resets the eventfd counter, so several wakes are served by one pass over the
            // queue.
            std::uint64_t count = 0;
            (void)!::read(wake, &count, sizeof count);
            std::deque<Request> batch;
            {
                std::lock_guard lock(mutex);
                // The queue is taken whole and worked without the lock, so no file system call
                // holds up the caller's timed wait.
                batch.swap(queue);
            }
            for (const Request& request : batch) {
                // exited is what the destructor waits for.
                if (request.command == Command::Exit) {
                    std::lock_guard lock(mutex);
                    exited = true;
                    cv.notify_all();
                    return;
                }
                Done done = Act(request);
                bool late;
                {
                    std::lock_guard lock(mutex);
                    late = abandoned.erase(request.id) != 0;
                    if (!late)
                        replies[request.id] = done.result;
                    cv.notify_all();
                }
                if (late)
                    Undo(request, done);
            }
        }
        if (fds[1].revents & POLLIN)
            HandleEvents();
    }
}

TChangeHandlerThread::State::Done TChangeHandlerThread::State::Act(const Request& request)
{
    Done done;
    switch (request.command) {
    case Command::Add: {
        // The first unused slot is reused, else one is appended, and its index is the reply. A
        // descriptor that already had a slot keeps that slot in lastOwner for Undo.
        int wd = addWatch(inotify, request.path, MaskOf(request.filter));
        if (wd < 0)
            return done;
        std::size_t index = 0;
        while (index < slots.size() && slots[index].used)
            ++index;
        if (index == slots.size())
            slots.emplace_back();
        slots[index] = Slot{true, request.subtree, request.filter, request.path, {wd}};
        auto owner = slotOfWd.find(wd);
        done.freshWd = owner == slotOfWd.end();
        if (!done.freshWd)
            done.lastOwner = owner->second;
        slotOfWd[wd] = index;
        done.wd = wd;
        done.result = static_cast<int>(index);
        return done;
    }
    case Command::WatchFolder:
        // The folder joins the first used subtree slot whose root contains it, with that slot's
        // filter; a failed add or no such slot replies -1.
        for (std::size_t i = 0; i < slots.size(); ++i) {
            Slot& s = slots[i];
            if (!s.used || !s.subtree || !Inside(request.path, s.root))
                continue;
            int wd = addWatch(inotify, request.path, MaskOf(s.filter));
            if (wd < 0)
                return done;
            // One folder watched twice gets the same descriptor: it stays with its first slot.
            done.freshWd = slotOfWd.emplace(wd, i).second;
            if (done.freshWd)
                s.wds.insert(wd);
            done.wd = wd;
            done.result = static_cast<int>(i);
            return done;
        }
        return done;
    case Command::RemoveAll:
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i].used)
                FreeSlot(i);
        done.result = 0;
        return done;
    case Command::Exit:
        return done;
    }
    return done;
}

void TChangeHandlerThread::State::Undo(const Request& request, const Done& done)
{
    if (done.result < 0 || (request.command != Command::Add && request.command != Command::WatchFolder))
        return;  // nothing made, or a removal, which stands
    // An Add empties its slot, and a WatchFolder drops only a descriptor it added. A new
    // descriptor leaves inotify, and a reused one goes back to its former slot.
    auto index = static_cast<std::size_t>(done.result);
    if (request.command == Command::Add)
        slots[index] = Slot{};
    else if (done.freshWd)
        slots[index].wds.erase(done.wd);
    if (done.freshWd) {
        ::inotify_rm_watch(inotify, done.wd);
        slotOfWd.erase(done.wd);
    } else if (done.lastOwner) {
        slotOfWd[done.wd] = *done.lastOwner;
    }
}

void TChangeHandlerThread::State::FreeSlot(std::size_t index)
{
    // Dropped from slotOfWd here, so the IN_IGNORED events that inotify_rm_watch causes find no
    // slot and are skipped.
    for (int wd : slots[index].wds) {
        ::inotify_rm_watch(inotify, wd);
        slotOfWd.erase(wd);
    }
    slots[index] = Slot{};
}

void TChangeHandlerThread::State::HandleEvents()
{
    alignas(inotify_event) char buf[64 * 1024];
    // A set, so a slot with many events is posted once per pass.
    std::set<std::size_t> signalled;
    for (;;) {
        ssize_t n = ::read(inotify, buf, sizeof buf);
        if (n <= 0)
            break;
        for (char* p = buf; p < buf + n;) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            // Each record is a header plus len bytes of name.
            p += sizeof(inotify_event) + e->len;
            auto found = slotOfWd.find(e->wd);
            if (found == slotOfWd.end())
                continue;
            std::size_t index = found->second;
            Slot& s = slots[index];
            if (Wanted(s.filter, e->mask))
                signalled.insert(index);
            if (e->mask & IN_IGNORED) {
                // The folder is gone: its watch ends; a slot with no folder left is free.
                slotOfWd.erase(found);
                s.wds.erase(e->wd);
                if (s.wds.empty())
                    s = Slot{};
            }
        }
    }
    // Under the lock, so that nothing is posted once the owner's destructor has returned.
    std::lock_guard lock(mutex);
    // The value posted is the slot index that AddWatch returned.
    if (post && !stopping)
        for (std::size_t index : signalled)
            post(message, static_cast<int>(index));
}

}  // namespace ql::shellctl
