// The soak's clips: hand-overs from second starts, one at a time and in bursts, captures sent as
// the extension sends them, the probe after every step, and Save homepage answered.
#include "app/handover/HandOver.h"
#include "platform/core/CopyDataTransport.h"
#include "tests/app/soak/SoakRun.h"

#include <fstream>

namespace ql::test {

namespace {

using namespace std::chrono_literals;

// The longest a hand-over may wait for the running program's answer: the answer comes from its
// event loop, so a longer wait means the loop stood still.
constexpr auto kAnswerBudget = 1s;

}  // namespace

std::pair<std::string, std::vector<std::string>> SoakRun::NewClip()
{
    const std::string marker = "soak" + std::to_string(seed_) + "x" + std::to_string(++clips_);
    const std::string file = program_.dir().dir() + marker + ".html";
    std::ofstream(file, std::ios::binary) << "<p>" << marker << " text</p>";
    return {marker, {file, "http://example.org/" + marker, "Clip " + marker}};
}

// `count` second starts at once, each with a clip of its own. A start that ends with 0 was told
// "taken": its clip must reach the collection, now or after a restart. Their time is mostly their
// own start-up: the answer's is measured by Capture and Probe.
void SoakRun::HandOver(int count)
{
    std::vector<std::pair<pid_t, std::string>> senders;
    for (int i = 0; i < count; ++i) {
        const auto [marker, args] = NewClip();
        senders.emplace_back(program_.Start(args), marker);
    }
    for (const auto& [pid, marker] : senders) {
        const int status = program_.Wait(pid, 15s);
        if (status == 0)
            taken_.insert(marker);
        else if (status < 0)
            Fail("a second start got no answer in 15 s");
    }
}

// Sends `text` as the capture extension does and gives the reply, or fails when the answer takes
// longer than the budget.
std::int64_t SoakRun::Send(const std::string& text)
{
    std::int64_t reply = -1;
    const auto t0 = SoakClock::now();
    const CopyDataResult result = SendCopyDataMessage(kZoneWindowClass, CopyDataMessage::FromText(text, 0, 0), &reply,
                                                      5000);
    const auto took = SoakClock::now() - t0;
    if (result != CopyDataResult::Delivered)
        Fail(std::string("a hand-over was not delivered: ") +
             (result == CopyDataResult::NoReceiver ? "nobody listened" : "no answer") + " after " +
             std::to_string(took / 1ms) + " ms");
    else if (took > kAnswerBudget)
        Fail("a hand-over's answer took " + std::to_string(took / 1ms) + " ms");
    return result == CopyDataResult::Delivered ? reply : -1;
}

void SoakRun::Capture()
{
    const auto [marker, args] = NewClip();
    if (Send(HandOverText(args)) == static_cast<std::int64_t>(HandOverReply::Taken))
        taken_.insert(marker);
}

// After every step: a hand-over naming no file is refused by the event loop, within the budget.
void SoakRun::Probe()
{
    if (pid_ > 0 &&
        Send(program_.dir().dir() + "no-such-clip.html") != static_cast<std::int64_t>(HandOverReply::NoClipFile))
        Fail("a hand-over of a missing file was not refused");
}

// Confirms the first Save homepage dialog shown with Return and waits for it to go; the clips now
// in the collection's pages are kept for good. While the disk fails the save cannot be done: the
// user must be told so, and the clip is offered again for another try.
void SoakRun::Answer()
{
    const Window dialog = FindMappedWindow(Display(), pid_, "Save homepage");
    if (!dialog)
        return;
    PressKeyIn(dialog, "Return");
    if (!disk_.empty()) {
        if (AnswerFailureBox("the save of a clip") &&
            !WaitUntil([&] { return FindMappedWindow(Display(), pid_, "Save homepage") != 0; }, 3s))
            Fail("a clip whose save failed was not offered again");
        return;
    }
    if (!WaitUntil([&] { return FindMappedWindow(Display(), pid_, "Save homepage") != dialog; }, 5s))
        Fail("the Save homepage dialog did not close on Return");
    NoteStoredClips();
}

void SoakRun::NoteStoredClips()
{
    for (const std::string& marker : PagesText())
        stored_.insert(marker);
}

}  // namespace ql::test
