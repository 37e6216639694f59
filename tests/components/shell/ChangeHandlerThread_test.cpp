/*
 * Checks that TChangeHandlerThread watches folders with inotify on a worker thread and reports
 * each change through its Poster callback, tagged with the slot number that AddWatch handed out.
 * Posts come from the worker, so the Posts collector stores each message and slot under a mutex
 * and lets the test block until enough posts have arrived. The tests cover slot numbering, reuse
 * and growth, name filters, subtree watches and teardown. They also cover a folder whose watch
 * call hangs, made with a WatchAdder that blocks inside the add until the test releases it.
 */
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/inotify.h>

#include "components/shell/ChangeHandlerThread.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using namespace ql;
using namespace ql::shellctl;

namespace {

// Collects what the worker posts and lets the test wait for it.
class Posts {
public:
    TChangeHandlerThread::Poster Poster()
    {
        // The lambda captures this, so Posts must outlive the thread that calls it. Notifying only
        // after both pushes means a woken waiter always sees slots_ and messages_ at the same
        // length.
        return [this](std::uint32_t message, int slot) {
            std::lock_guard lock(mutex_);
            messages_.push_back(message);
            slots_.push_back(slot);
            cv_.notify_all();
        };
    }
    // Waits until at least `count` posts arrived; false after 5 seconds.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        // The predicate counts slots_, so posts that arrived before the wait and spurious wakeups
        // are both handled. On timeout wait_for returns the predicate's last value, which is
        // false.
        return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return slots_.size() >= count; });
    }
    std::vector<int> Slots()
    {
        std::lock_guard lock(mutex_);
        return slots_;
    }
    std::vector<std::uint32_t> Messages()
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<int> slots_;
    std::vector<std::uint32_t> messages_;
};

constexpr std::uint32_t kNames = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;

TEST(TChangeHandlerThread, PostsOnceForEachChangeWithTheWatchesSlot)
{
    test::TempDir dir;
    fs::create_directories(dir.path() / "a");
    fs::create_directories(dir.path() / "b");
    Posts posts;
    TChangeHandlerThread thread(posts.Poster(), kChangeNotifyMessage);
    // Starting at -5 shows that AddWatch really wrote the slots 0 and 1.
    int slotA = -5, slotB = -5;
    ASSERT_TRUE(thread.AddWatch((dir.path() / "a").string(), kNames, slotA, false));
    ASSERT_TRUE(thread.AddWatch((dir.path() / "b").string(), kNames, slotB, false));
    EXPECT_EQ(slotA, 0);
    EXPECT_EQ(slotB, 1);

    // Waiting for the first post before making the second change fixes the order in Slots as b,
    // then a.
    std::ofstream(dir.path() / "b/new.txt") << "x";
    ASSERT_TRUE(posts.WaitFor(1));
    fs::create_directory(dir.path() / "a/sub");
    ASSERT_TRUE(posts.WaitFor(2));
    EXPECT_EQ(posts.Slots(), (std::vector<int>{slotB, slotA}));
    EXPECT_EQ(posts.Messages()[0], kChangeNotifyMessage);

    // A filter for folder names only ignores new files.
    int slotC = -1;
    fs::create_directories(dir.path() / "c");
    ASSERT_TRUE(thread.AddWatch((dir.path() / "c").string(), FILE_NOTIFY_CHANGE_DIR_NAME, slotC, false));
    // Only the folder creation matches the folder-name filter, so the third post must carry slotC.
    std::ofstream(dir.path() / "c/file") << "x";
    fs::create_directory(dir.path() / "c/dir");
    ASSERT_TRUE(posts.WaitFor(3));
    EXPECT_EQ(posts.Slots(), (std::vector<int>{slotB, slotA, slotC}));
}

TEST(TChangeHandlerThread, FailedWatchesAndTheLowestFreeSlot)
{
    test::TempDir dir;
    for (const char* name : {"a", "b", "c"})
        fs::create_directories(dir.path() / name);
    Posts posts;
    TChangeHandlerThread thread(posts.Poster(), kChangeNotifyMessage);
    int slot = 42;
    // An empty path, a missing path and a regular file all fail, and slot keeps its 42, so a
    // failed AddWatch leaves the out parameter untouched.
    EXPECT_FALSE(thread.AddWatch("", kNames, slot, false));
    EXPECT_FALSE(thread.AddWatch((dir.path() / "missing").string(), kNames, slot, false));
    std::ofstream(dir.path() / "file") << "";
    EXPECT_FALSE(thread.AddWatch((dir.path() / "file").string(), kNames, slot, false));
    EXPECT_EQ(slot, 42);

    int a, b, c;
    ASSERT_TRUE(thread.AddWatch((dir.path() / "a").string(), kNames, a, false));
    ASSERT_TRUE(thread.AddWatch((dir.path() / "b").string(), kNames, b, false));
    ASSERT_TRUE(thread.AddWatch((dir.path() / "c").string(), kNames, c, false));
    // A watched folder that goes away ends its watch (one message), freeing its slot for reuse.
    fs::remove(dir.path() / "b");
    ASSERT_TRUE(posts.WaitFor(1));
    EXPECT_EQ(posts.Slots()[0], b);
    fs::create_directories(dir.path() / "d");
    int d = -1;
    ASSERT_TRUE(thread.AddWatch((dir.path() / "d").string(), kNames, d, false));
    // d gets 1, the slot that b freed, rather than 3: the lowest free slot is reused first.
    EXPECT_EQ(d, 1);

    thread.RemoveAllWatches();
    // After RemoveAllWatches every slot is free again, so this watch gets 0.
    ASSERT_TRUE(thread.AddWatch((dir.path() / "c").string(), kNames, slot, false));
    EXPECT_EQ(slot, 0);
}

TEST(TChangeHandlerThread, TheSlotTableGrowsAndSubtreesFollowShownFolders)
{
    test::TempDir dir;
    Posts posts;
    auto thread = std::make_unique<TChangeHandlerThread>(posts.Poster(), kChangeNotifyMessage);
    int slot = -1;
    // Two more watches than kInitialSlots force the table past its starting size, and each watch
    // still gets the next index in turn.
    for (int i = 0; i < TChangeHandlerThread::kInitialSlots + 2; ++i) {
        fs::create_directories(dir.path() / std::to_string(i));
        ASSERT_TRUE(thread->AddWatch((dir.path() / std::to_string(i)).string(), kNames, slot, false));
        EXPECT_EQ(slot, i);
    }
    thread->RemoveAllWatches();

    fs::create_directories(dir.path() / "root/shown/deeper");
    int root = -1;
    // The final true makes root a subtree watch. WatchShownFolder accepts a folder only when it
    // lies under such a subtree, as the call for "0" shows.
    ASSERT_TRUE(thread->AddWatch((dir.path() / "root").string(), kNames, root, true));
    EXPECT_TRUE(thread->WatchShownFolder((dir.path() / "root/shown").string()));
    EXPECT_FALSE(thread->WatchShownFolder((dir.path() / "0").string()));  // under no subtree
    std::ofstream(dir.path() / "root/shown/new") << "";
    ASSERT_TRUE(posts.WaitFor(1));
    // A change in the shown folder is reported under root's slot, not under a slot of its own.
    EXPECT_EQ(posts.Slots()[0], root);

    // Destroying the thread with watches in place returns promptly and posts nothing more.
    thread.reset();
    std::ofstream(dir.path() / "root/later") << "";
    // After reset the only post is the one from before destruction.
    EXPECT_EQ(posts.Slots().size(), 1u);
}

// A folder whose file system does not answer (a hung network or FUSE mount): the watch on it
// blocks until the test lets it go.
struct HungFolder {
    std::mutex mutex;
    std::condition_variable cv;
    // The adder sets entered when it starts blocking, and the test sets released to let it go on.
    // Both flags share one mutex and one condition variable for the two directions.
    bool entered = false, released = false;
    void Release()
    {
        std::lock_guard lock(mutex);
        released = true;
        cv.notify_all();
    }
    bool WaitEntered()
    {
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(5), [&] { return entered; });
    }
};

TChangeHandlerThread::WatchAdder HangingOn(std::shared_ptr<HungFolder> hung, std::string path)
{
    // The shared_ptr keeps HungFolder alive as long as the adder exists. Only the matching path
    // blocks, and after release it still calls inotify_add_watch, so a real watch is made late.
    return [hung, path](int fd, const std::string& p, std::uint32_t mask) {
        if (p == path) {
            std::unique_lock lock(hung->mutex);
            hung->entered = true;
            hung->cv.notify_all();
            hung->cv.wait(lock, [&] { return hung->released; });
        }
        return ::inotify_add_watch(fd, p.c_str(), mask);
    };
}

TEST(TChangeHandlerThread, AHungFolderNeitherFreezesTheCallerNorLeavesAWatchBehind)
{
    test::TempDir dir;
    fs::create_directories(dir.path() / "hung");
    fs::create_directories(dir.path() / "a");
    std::string hungPath = (dir.path() / "hung").string();
    auto hung = std::make_shared<HungFolder>();
    Posts posts;
    // Both limits are set far below the 5-second guards, so a give-up can be told apart from a
    // hang.
    const ChangeThreadTimes times{std::chrono::milliseconds(300), std::chrono::milliseconds(300)};
    auto thread = std::make_unique<TChangeHandlerThread>(posts.Poster(), kChangeNotifyMessage,
                                                         HangingOn(hung, hungPath), times);
    int slot = 42;
    // AddWatch runs on a separate thread so the test can see whether it returns while the adder is
    // still blocked.
    auto caller = std::async(std::launch::async, [&] { return thread->AddWatch(hungPath, kNames, slot, false); });
    ASSERT_TRUE(hung->WaitEntered());
    if (caller.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        hung->Release();  // so that the test fails instead of hanging
        FAIL() << "AddWatch waited for the hung folder";
    }
    EXPECT_FALSE(caller.get());
    EXPECT_EQ(slot, 42);

    // Answered late, the watch is taken back: the next one gets the first slot and a change in
    // the hung folder posts nothing.
    hung->Release();
    int a = -1;
    ASSERT_TRUE(thread->AddWatch((dir.path() / "a").string(), kNames, a, false));
    // a gets slot 0, so the timed-out watch kept no slot. The single post with slot 0 shows the
    // late watch on the hung folder reports nothing.
    EXPECT_EQ(a, 0);
    std::ofstream(dir.path() / "hung/new") << "";
    std::ofstream(dir.path() / "a/new") << "";
    ASSERT_TRUE(posts.WaitFor(1));
    EXPECT_EQ(posts.Slots(), std::vector<int>{0});

    // Destroying the owner while the worker is stuck returns after the exit wait.
    auto hung2 = std::make_shared<HungFolder>();
    thread = std::make_unique<TChangeHandlerThread>(posts.Poster(), kChangeNotifyMessage, HangingOn(hung2, hungPath),
                                                    times);
    // The add fails after the wait and leaves the new worker stuck inside the adder. Destruction
    // then runs on another thread so its return can be timed.
    EXPECT_FALSE(thread->AddWatch(hungPath, kNames, slot, false));
    auto destroyed = std::async(std::launch::async, [&] { thread.reset(); });
    bool returned = destroyed.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Release comes only after the measurement, so destruction was timed while the worker was
    // still stuck.
    hung2->Release();
    EXPECT_TRUE(returned);
}

}  // namespace
