// Entry point for tests that need a running wx application (a display, an event loop).
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>

#include "foundation/EventBoundary_wx.h"
#include "tests/support/TestSession.h"

namespace {
// The program's own event boundary, so windows under test handle failures as in the program.
class TestApp : public ql::GuardedApp {
public:
    bool OnInit() override { return true; }
};

// A failed toolkit assertion fails the running test. The toolkit's own handler opens a dialog
// that nobody answers, so the run would hang there instead.
void FailTheTest(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line) << "toolkit assertion " << cond.utf8_string() << " failed in "
                                                 << func.utf8_string() << ": " << msg.utf8_string();
}
}  // namespace

wxIMPLEMENT_APP_NO_MAIN(TestApp);

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const auto session = ql::test::PrivateSession();  // before the toolkit reads the folders
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start wx (is there a display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    wxSetAssertHandler(FailTheTest);
    wxInitAllImageHandlers();
    int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
