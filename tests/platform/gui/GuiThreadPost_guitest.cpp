#include "platform/gui/GuiThreadPost_wx.h"
#include "tests/support/OwnedFrame.h"
#include "tests/support/YieldUntil.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/thread.h>

#include <thread>
#include <vector>

namespace ql {
namespace {

using namespace std::chrono_literals;

// Work posted from a worker runs on the GUI thread, in the order posted, while its window exists;
// work still queued when the window goes is dropped. Work no window owns runs regardless.
TEST(GuiThreadPost, WorkRunsOnTheGuiThreadOnlyWhileItsWindowExists)
{
    test::OwnedFrame<> frame(new wxFrame(nullptr, wxID_ANY, "poster"));
    const GuiPoster toFrame = PostToWindow(*frame);
    const GuiPoster toApp = PostToApplication();
    std::vector<std::string> ran;
    std::thread worker([&] {
        toFrame([&] { ran.push_back(wxIsMainThread() ? "first on GUI" : "first elsewhere"); });
        toFrame([&] { ran.push_back("second"); });
    });
    worker.join();
    ASSERT_TRUE(test::YieldUntil([&] { return ran.size() == 2; }, 2s));
    EXPECT_EQ(ran, (std::vector<std::string>{"first on GUI", "second"}));

    toFrame([&] { ran.push_back("after the window"); });
    toApp([&] { ran.push_back("for the program"); });
    frame.reset();
    EXPECT_TRUE(test::YieldUntil([&] { return ran.size() == 3; }, 2s));
    EXPECT_EQ(ran.back(), "for the program");
    EXPECT_EQ(ran.size(), 3u);
}

}  // namespace
}  // namespace ql
