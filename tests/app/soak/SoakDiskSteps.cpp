// The soak's disk: for a few steps the collection's writes fail (EIO) or find the disk full
// (ENOSPC), through the fault library the program always starts with, while the other steps go
// on. Meanwhile nothing saved before may go, every failed save is told, the tree pair stays
// whole, and once the disk is mended saving works again (the usual checks of the steps after).
#include "tests/app/soak/SoakRun.h"

#include <filesystem>

namespace ql::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kDiskErrors[] = {"EIO", "ENOSPC"};

}  // namespace

std::string SoakRun::DiskSwitch() const { return program_.dir().dir() + "disk-fails"; }

// Every write under the collection fails while the switch exists, with the error it names.
std::vector<std::string> SoakRun::FaultEnvironment() const
{
    std::error_code ec;
    const fs::path collection = fs::canonical(program_.dir().path() / "Collection", ec);
    return {"LD_PRELOAD=" QL_FAULTS_LIBRARY, "QL_FAULT_PATH=" + collection.string() + "/*",
            "QL_FAULT_CALLS=write,fsync", "QL_FAULT_SWITCH=" + DiskSwitch()};
}

// The disk fails for a few steps from now, or, failing already, is mended early.
void SoakRun::DiskFault()
{
    if (!disk_.empty())
        return DiskMend();
    disk_ = kDiskErrors[std::uniform_int_distribution<int>(0, 1)(random_)];
    diskSteps_ = std::uniform_int_distribution<int>(2, 8)(random_);
    program_.dir().write("disk-fails", disk_);
    log_ << "     the collection's writes fail with " << disk_ << " for " << diskSteps_ << " steps\n";
}

void SoakRun::DiskLater()
{
    ++sinceMend_;
    if (!disk_.empty() && --diskSteps_ <= 0)
        DiskMend();
}

void SoakRun::DiskMend()
{
    if (disk_.empty())
        return;
    sinceMend_ = 0;
    std::error_code ec;
    fs::remove(DiskSwitch(), ec);
    disk_.clear();
    log_ << "     the disk mended\n";
}

// A box telling of a failure that no step waited for: one of a save the program made by itself
// (a start's copies of the tree, a clip kept by an exit offered again) while the disk failed, or
// a moment after. With the disk whole for a while, no box may show.
void SoakRun::AnswerStrayBoxes()
{
    if (pid_ <= 0 || !desk_.Box())
        return;
    if (disk_.empty() && sinceMend_ > 2)
        return Fail("a box told of a failure, with the disk whole");
    AnswerFailureBox("a save of the program's own");
}

// A save `what` did failed while the disk did: the program tells the user with a box (or a few,
// one after another), which the soak answers. False (failed) when none showed.
bool SoakRun::AnswerFailureBox(const std::string& what)
{
    Window box = 0;
    if (!WaitUntil([&] { return (box = desk_.Box()) != 0; }, 5s)) {
        Fail(what + " failed with " + disk_ + ", and the user was not told");
        return false;
    }
    for (int boxes = 0; box && boxes < 5; ++boxes) {
        PressKeyIn(box, "Return");
        if (!WaitUntil([&] { return desk_.Box() != box; }, 3s)) {
            Fail("a box telling of a failure did not close on Return");
            return false;
        }
        if (!WaitUntil([&] { return (box = desk_.Box()) != 0; }, 500ms))
            box = 0;
    }
    log_ << "     told: " << what << " failed\n";
    return true;
}

}  // namespace ql::test
