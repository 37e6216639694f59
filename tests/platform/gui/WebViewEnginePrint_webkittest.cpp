// Printing a page without the dialog, on the file printer: the stored margins come out on the
// paper in both orientations.
#include "platform/gui/WebUrls.h"
#include "platform/gui/WebViewEngine_wx.h"
#include "tests/components/browserhost/PrintedPdf.h"
#include "tests/support/OwnedFrame.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestSupport.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <cstdlib>
#include <optional>

namespace ql::web {
namespace {

struct EnginePrintTest : ::testing::Test {
    test::TempDir dir;
    test::OwnedFrame<> frame{new wxFrame(nullptr, wxID_ANY, "print", wxDefaultPosition, wxSize(800, 600))};
    std::shared_ptr<WebViewEngine> engine;
    std::optional<std::pair<bool, std::string>> result;

    void SetUp() override
    {
        // No print service: the machine's printers stay out of the test.
        setenv("CUPS_SERVER", (dir.dir() + "no-cups.sock").c_str(), 1);
        engine = WebViewEngine::Create(frame);
        ASSERT_TRUE(engine);
        frame->Show();
        bool loaded = false;
        engine->OnLoaded = [&](const std::string&) { loaded = true; };
        // A black band across the top of the printable area, as wide as it.
        engine->Load(FilePathToUrl(dir.write("page.html", "<html><body style=\"margin:0\"><div style=\"height:"
                                                          "30mm;background:#000\"></div></body></html>")
                                       .string()));
        ASSERT_TRUE(test::PumpUntil([&] { return loaded; }));
        engine->OnLoaded = nullptr;
        engine->OnPrintFinished = [this](bool ok, const std::string& error) { result.emplace(ok, error); };
    }
    void TearDown() override { engine.reset(); }
};

// Unequal margins, portrait and landscape: each comes out where it is set, the left and right
// ones also in landscape (the engine took them for the portrait paper's there).
TEST_F(EnginePrintTest, TheStoredMarginsComeOutOnThePaperInBothOrientations)
{
    constexpr double kPointsPerMm = 72 / 25.4;
    for (const PageSetup& layout :
         {PageSetup{10, 40, 15, 25, false}, PageSetup{10, 40, 15, 25, true}, PageSetup{30, 10, 10, 10, true}}) {
        result.reset();
        PrintJob job;
        job.outputFile = dir.dir() + "page.pdf";
        job.pageSetup = layout;
        ASSERT_TRUE(engine->PrintPage(job));
        EXPECT_FALSE(result.has_value());  // the printer is looked for meanwhile
        ASSERT_TRUE(test::PumpUntil([&] { return result.has_value(); }, 30000));
        ASSERT_TRUE(result->first) << result->second;
        const auto area = test::FirstPagePrintArea(dir.read("page.pdf"));
        ASSERT_TRUE(area);
        EXPECT_EQ(area->paperWidth > area->paperHeight, layout.landscape);
        const std::string where = layout.landscape ? "landscape" : "portrait";
        EXPECT_NEAR(area->left / kPointsPerMm, layout.leftMm, 0.5) << where;
        EXPECT_NEAR((area->paperWidth - area->left - area->width) / kPointsPerMm, layout.rightMm, 0.5) << where;
        EXPECT_NEAR(area->top / kPointsPerMm, layout.topMm, 0.5) << where;
    }
}

}  // namespace
}  // namespace ql::web
