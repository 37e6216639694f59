#include "platform/core/FolderWatch.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>

namespace ql {
namespace {

namespace fs = std::filesystem;

// Whether events wait on the watch, within a bound (they are queued by the time the change
// returns; the bound only keeps a failure from hanging).
bool Readable(const FolderWatch& watch)
{
    pollfd p{watch.Fd(), POLLIN, 0};
    return ::poll(&p, 1, 2000) == 1;
}

TEST(FolderWatchTest, TellsOfWhatLeavesTheFolderAndFollowsTheFolderMadeAnew)
{
    test::TempDir temp;
    const fs::path folder = temp.path() / "run";
    fs::create_directory(folder);
    temp.write("run/kept.lock", "");
    temp.write("run/moved", "");
    temp.write("run/gone.sock", "");
    FolderWatch watch(folder.string());
    ASSERT_TRUE(watch.Watching());

    temp.write("run/new", "x");  // what comes or changes is no news
    EXPECT_FALSE(watch.TakeEvents());
    fs::rename(folder / "moved", temp.path() / "moved");
    ASSERT_TRUE(Readable(watch));
    EXPECT_TRUE(watch.TakeEvents());
    EXPECT_FALSE(watch.TakeEvents());
    fs::remove(folder / "gone.sock");
    ASSERT_TRUE(Readable(watch));
    EXPECT_TRUE(watch.TakeEvents());

    fs::remove_all(folder);
    ASSERT_TRUE(Readable(watch));
    EXPECT_TRUE(watch.TakeEvents());
    EXPECT_FALSE(watch.Watching());
    EXPECT_FALSE(watch.Rewatch());  // not there
    fs::create_directory(folder);
    temp.write("run/kept.lock", "");
    EXPECT_TRUE(watch.Rewatch());
    EXPECT_FALSE(watch.Rewatch());  // watched already
    fs::remove(folder / "kept.lock");
    ASSERT_TRUE(Readable(watch));
    EXPECT_TRUE(watch.TakeEvents());
}

}  // namespace
}  // namespace ql
