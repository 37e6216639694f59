// Additions at a file's end killed at every step, torn on their way to the disk, or outlived by
// a replacement of the file: once settled, the file holds its old bytes or the whole addition.
#include "platform/core/DurableAppend.h"
#include "platform/core/IniFile.h"
#include "platform/core/SafeFile.h"
#include "tests/support/FlushRecorder.h"
#include "tests/support/TempDir.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ql::test::TempDir;

const std::string kOld = "[Page one]\r\na.png=1\r\n";
const std::string kAdded = "[Page two]\r\nb.png=1\r\nc.png=1\r\n";

class DurableAppendTest : public ::testing::Test {
protected:
    std::string file() const { return temp.dir() + "images.ini"; }
    std::string record() const { return temp.dir() + ".images.ini" + ql::kAppendRecordSuffix; }
    std::string onDisk() const { return ql::ReadFileBytes(file()).value_or("<missing>"); }

    // Appends kAdded in a child process that runs `atStep` when it reaches `killAt`, then dies
    // there by SIGKILL, as by a crash.
    void AppendKilledAt(std::string_view killAt, const std::function<void()>& atStep = {})
    {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            (void)ql::AppendFileDurably(file(), kOld.size(), kAdded, nullptr, [&](std::string_view step) {
                if (step == killAt) {
                    if (atStep)
                        atStep();
                    ::kill(::getpid(), SIGKILL);
                }
            });
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
    }

    TempDir temp;
};

TEST_F(DurableAppendTest, AKillAtAnyStepLeavesTheOldBytesOrTheWholeAddition)
{
    for (const char* step : {"record", "append", "flush", "done", "never"}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(ql::WriteFileAtomic(file(), kOld));
        AppendKilledAt(step);
        const ql::AppendSettlement settled = ql::SettleInterruptedAppends(file());
        EXPECT_FALSE(settled.failed);
        const std::string bytes = onDisk();
        EXPECT_TRUE(bytes == kOld || bytes == kOld + kAdded) << bytes;
        // Once the bytes were written they stay; a kill that left them whole leaves no record behind.
        EXPECT_EQ(bytes == kOld + kAdded, std::string_view(step) == "flush" || std::string_view(step) == "done" ||
                                              std::string_view(step) == "never");
        EXPECT_FALSE(fs::exists(record()));
    }
}

// What a crash of the machine can leave: part of the addition, or its length without its bytes.
TEST_F(DurableAppendTest, ATornAdditionIsCutOffByTheNextReader)
{
    auto cutTo = [&](std::size_t size) { return [this, size] { ASSERT_EQ(::truncate(file().c_str(), size), 0); }; };
    const std::size_t whole = kOld.size() + kAdded.size();
    for (const std::size_t torn : {kOld.size() + 5, whole}) {
        ASSERT_TRUE(ql::WriteFileAtomic(file(), kOld));
        AppendKilledAt("flush", [&] {
            cutTo(kOld.size())();
            cutTo(torn)();  // zeros where the addition was to be
        });
        ASSERT_TRUE(fs::exists(record()));
        // The ini file's reader settles it before it reads.
        ql::IniFile ini(file(), false);
        EXPECT_EQ(ini.ReadSections(), std::vector<std::string>{"Page one"});
        EXPECT_EQ(onDisk(), kOld);
        EXPECT_FALSE(fs::exists(record()));
    }
}

// A record that outlived its append describes a file since replaced, or one that was changed by
// other hands: neither is touched.
TEST_F(DurableAppendTest, ARecordOfAnotherFileOrLengthChangesNothing)
{
    ASSERT_TRUE(ql::WriteFileAtomic(file(), kOld));
    AppendKilledAt("flush", [&] { ASSERT_EQ(::truncate(file().c_str(), kOld.size() + 3), 0); });
    ASSERT_TRUE(ql::WriteFileAtomic(file(), "replaced"));  // another inode
    EXPECT_EQ(ql::SettleInterruptedAppends(file()).undoneAdditions, 0);
    EXPECT_EQ(onDisk(), "replaced");
    EXPECT_FALSE(fs::exists(record()));

    ASSERT_TRUE(ql::WriteFileAtomic(file(), kOld));
    AppendKilledAt("flush", [&] { ASSERT_EQ(::truncate(file().c_str(), 3), 0); });
    EXPECT_EQ(ql::SettleInterruptedAppends(file()).undoneAdditions, 0);
    EXPECT_EQ(onDisk(), kOld.substr(0, 3));
}

// The record and its name reach the disk before the file grows; the file's new bytes before the
// append counts as done. A file that is not as it was read is never added to.
TEST_F(DurableAppendTest, TheRecordIsOnDiskBeforeTheFileGrows)
{
    ASSERT_TRUE(ql::WriteFileAtomic(file(), kOld));
    std::vector<std::string> sizes;  // the file at each flush
    {
        ql::test::FlushRecorder flushes([&](const ql::test::Flush& f) {
            sizes.push_back((f.folder           ? "folder "
                             : f.path == file() ? "file "
                                                : "record ") +
                            std::to_string(onDisk().size()));
        });
        ASSERT_TRUE(ql::AppendFileDurably(file(), kOld.size(), kAdded));
    }
    const std::string before = std::to_string(kOld.size()), after = std::to_string(kOld.size() + kAdded.size());
    EXPECT_EQ(sizes, (std::vector<std::string>{"record " + before, "folder " + before, "file " + after}));
    EXPECT_EQ(onDisk(), kOld + kAdded);

    std::string error;
    EXPECT_FALSE(ql::AppendFileDurably(file(), kOld.size(), kAdded, &error));
    EXPECT_NE(error.find("no longer as it was read"), std::string::npos) << error;
    EXPECT_EQ(onDisk(), kOld + kAdded);
    EXPECT_FALSE(fs::exists(record()));
}

}  // namespace
