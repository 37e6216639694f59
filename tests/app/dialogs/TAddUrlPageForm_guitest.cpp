// The Save homepage dialog on a real drop zone: a clip handed over through the zone's socket
// opens it, and saving under the chosen node writes the page and the tree files.
#include "app/dialogs/TAddUrlPageForm_wx.h"
#include "app/zone/TPlinderDragZoneForm_wx.h"
#include "foundation/VekCollectClass.h"
#include "platform/core/CopyDataTransport.h"
#include "tests/app/editor/session/SessionFixture.h"
#include "tests/app/zone/FakeZone.h"
#include "tests/support/GuiWait.h"
#include "tests/support/OwnedFrame.h"
#include "tests/support/YieldUntil.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <wx/display.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <wx/uiaction.h>

#include <gtk/gtk.h>

// The screen grab only: the X11 headers' macros clash with the dialog's Button1 and Button2.
namespace ql::test {
bool SaveDialogArtifact(const wxRect& area, const std::string& name);
}

namespace ql::test {
namespace {

using namespace std::chrono_literals;

class SaveHomepageGuiTest : public SessionFixture {
protected:
    ScopedXdgEnv xdg;
    OwnedFrame<TPlinderDragZoneForm> zone;
    FakeZoneEditor* editor = nullptr;
    std::string appDir = AppDirPath;

    void SetUp() override
    {
        AppDirPath = temp.dir();  // where clips handed over are kept, as beside the program
        TreeNode* a = AddPage(nullptr, "A", "a", "<html><body>a</body></html>");
        AddPage(a, "B", "b", "<html><body>b</body></html>");
        AddPage(nullptr, "C", "c", "<html><body>c</body></html>");
        ASSERT_EQ(session->SaveTreeFiles(tree), TreeSave::Saved);
        settings.showDragForm = true;
        settings.imagechecked = false;
        ZoneFormOptions options;
        options.editorFactory = [this](const ZoneCommandRunner&) {
            auto e = std::make_unique<FakeZoneEditor>(*session, *clips, views);
            editor = e.get();
            return std::unique_ptr<ZoneEditor>(std::move(e));
        };
        options.saveSettings = [] { return true; };
        zone.reset(new TPlinderDragZoneForm(settings, std::move(options)));
        zone->Start();
        ASSERT_TRUE(zone->HandOverListening()) << zone->HandOverError();
    }
    void TearDown() override
    {
        zone.reset();
        AppDirPath = appDir;
    }
};

TEST_F(SaveHomepageGuiTest, AHandedOverClipIsSavedUnderTheChosenNodeWithItsSourceLine)
{
    temp.write("clip.html", "<p>captured</p>");
    std::atomic<bool> sent{false};
    CopyDataResult result = CopyDataResult::Failed;
    std::thread sender([&] {
        result = SendCopyDataMessage(
            kZoneWindowClass,
            CopyDataMessage::FromText(temp.dir() + "clip.html\r\nhttp://site/a b\"c\r\nCaptured", 0, 0));
        sent = true;
    });

    bool saved = false, dialogSeen = false, saveEnabledAtOpen = false;
    std::string titleShown, urlShown;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        TAddUrlPageForm* dialog = zone->AddUrlPageForm();
        if (saved || !dialog->IsModal() || !dialog->Logic())
            return;
        dialogSeen = true;
        titleShown = std::string(dialog->TitleEdit->GetValue().utf8_str());
        urlShown = std::string(dialog->UrlEdit->GetValue().utf8_str());
        saveEnabledAtOpen = dialog->Button1->IsEnabled();
        // The user picks "C" and renames the page.
        CollectionTree& choices = dialog->Logic()->Tree();
        choices.Select(choices.NodeAt(2));
        dialog->TitleEdit->SetValue("My page");
        wxCommandEvent click(wxEVT_BUTTON, dialog->Button1->GetId());
        click.SetEventObject(dialog->Button1);
        dialog->Button1->ProcessWindowEvent(click);
        saved = true;
    });
    poll.Start(20);
    ASSERT_TRUE(YieldUntil([&] { return saved && sent.load(); }, 10s));
    poll.Stop();
    sender.join();

    EXPECT_EQ(result, CopyDataResult::Delivered);
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(titleShown, "Captured");
    EXPECT_EQ(urlShown, "http://site/a b\"c");
    EXPECT_TRUE(saveEnabledAtOpen);
    EXPECT_FALSE(zone->AddUrlPageForm()->IsModal());
    ASSERT_EQ(tree.Count(), 4u);
    TreeNode* page = tree.NodeAt(3);
    EXPECT_EQ(page->Text(), "My page");
    EXPECT_EQ(page->Parent(), tree.NodeAt(2));
    const std::string text = Page(page->PageId());
    EXPECT_EQ(text.rfind("<!-- From: \"http://site/a b%22c\" -->\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("<base href=\"http://site/a b%22c\">\r\n<p>captured</p>"), std::string::npos) << text;
    const std::string tvframe = temp.read("Collection/tvframe");
    EXPECT_NE(tvframe.find("C\r\n\tMy page"), std::string::npos) << tvframe;
    EXPECT_NE(temp.read("Collection/tvdata").find(page->PageId()), std::string::npos);
}

TEST_F(SaveHomepageGuiTest, TheDialogOpensInTheMiddleOfTheScreen)
{
    temp.write("clip.html", "<p>captured</p>");
    TAddUrlPageForm* dialog = zone->AddUrlPageForm();
    bool framed = false;  // the window manager has framed it and GTK has seen it mapped
    g_signal_connect(dialog->GetHandle(), "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer p) {
                         *static_cast<bool*>(p) = true;
                         return FALSE;
                     }),
                     &framed);
    std::thread sender([&] {
        SendCopyDataMessage(kZoneWindowClass,
                            CopyDataMessage::FromText(temp.dir() + "clip.html\r\nhttp://site/\r\nT", 0, 0));
    });
    const wxRect area = wxDisplay(0u).GetClientArea();
    GdkRectangle frame{};
    auto centred = [&] {
        if (!framed)
            return false;
        // The window manager's frame around it, as the X server has it.
        gdk_window_get_frame_extents(gtk_widget_get_window(dialog->GetHandle()), &frame);
        return std::abs(frame.x + frame.width / 2 - (area.x + area.width / 2)) <= 1 &&
               std::abs(frame.y + frame.height / 2 - (area.y + area.height / 2)) <= 1;
    };
    bool closed = false, wasCentred = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (closed || !dialog->IsModal() || !framed)
            return;
        // Where the manager put it once it settled (a few moves at most).
        if (!(wasCentred = centred()) && !YieldUntil(centred, 2s))
            wasCentred = false;
        else
            wasCentred = true;
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        cancel.SetEventObject(dialog->Button2);
        dialog->Button2->ProcessWindowEvent(cancel);
        closed = true;
    });
    poll.Start(20);
    EXPECT_TRUE(YieldUntil([&] { return closed; }, 10s));
    poll.Stop();
    sender.join();
    EXPECT_TRUE(wasCentred) << "frame at " << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height
                            << " on " << area.width << "x" << area.height;
}

// A property of the dialog's window as a list of 32-bit items (atoms come as GdkAtom).
template <typename Item>
std::vector<Item> WindowProperty(wxWindow* window, const char* property, const char* type)
{
    GdkAtom got = nullptr;
    gint format = 0, length = 0;
    guchar* data = nullptr;
    std::vector<Item> items;
    if (gdk_property_get(gtk_widget_get_window(window->GetHandle()), gdk_atom_intern(property, FALSE),
                         gdk_atom_intern(type, FALSE), 0, 64, FALSE, &got, &format, &length, &data) &&
        data)
        items.assign(reinterpret_cast<const Item*>(data), reinterpret_cast<const Item*>(data) + length / sizeof(Item));
    g_free(data);
    return items;
}

// What the window manager allows to do with the dialog, and what the dialog asks of it: the
// functions of its Motif hints (minimise 0x8, maximise 0x10, resize 0x2; 0x1 all).
struct ManagerView {
    std::vector<std::string> allowed;
    unsigned long functions = ~0ul;
};
ManagerView ManagerViewOf(wxWindow* window)
{
    ManagerView view;
    for (GdkAtom atom : WindowProperty<GdkAtom>(window, "_NET_WM_ALLOWED_ACTIONS", "ATOM")) {
        gchar* name = gdk_atom_name(atom);
        view.allowed.emplace_back(name);
        g_free(name);
    }
    const auto hints = WindowProperty<unsigned long>(window, "_MOTIF_WM_HINTS", "_MOTIF_WM_HINTS");
    if (hints.size() >= 2 && (hints[0] & 1))
        view.functions = hints[1];
    return view;
}

// Shown over and over in one session, the dialog keeps its size; the window manager offers only
// to close it; the tree item under the pointer is hot. Driven by the pointer throughout.
TEST_F(SaveHomepageGuiTest, ShownTenTimesTheDialogKeepsItsFixedSizeAndOnlyCloses)
{
    zone->Controller().EnsureEditorForm();
    ASSERT_TRUE(editor);
    TAddUrlPageForm* dialog = zone->AddUrlPageForm();
    wxUIActionSimulator pointer;  // XTest
    std::vector<wxSize> frames;
    ManagerView manager;
    bool hot = false;
    for (int show = 0; show < 10; ++show) {
        enum class Step { Shown, Hovering, Pointing, Clicked } step = Step::Shown;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        auto pointAtCancel = [&] {
            const wxRect button = dialog->Button2->GetScreenRect();
            pointer.MouseMove(button.GetPosition() + button.GetSize() / 2);
            step = Step::Pointing;
        };
        wxTimer poll;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (std::chrono::steady_clock::now() > deadline && dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);  // the test fails below
            if (!dialog->IsModal() || !MappedOnScreen(dialog))
                return;
            GdkRectangle frame{};
            gdk_window_get_frame_extents(gtk_widget_get_window(dialog->GetHandle()), &frame);
            const wxRect area = wxDisplay(0u).GetClientArea();
            const bool settled = frame.width > dialog->GetClientSize().x &&
                                 std::abs(frame.x + frame.width / 2 - (area.x + area.width / 2)) <= 1 &&
                                 std::abs(frame.y + frame.height / 2 - (area.y + area.height / 2)) <= 1;
            if (step == Step::Shown && settled && LaidOutAtItsSize(dialog)) {
                frames.emplace_back(frame.width, frame.height);
                if (show > 0)
                    return pointAtCancel();
                manager = ManagerViewOf(dialog);
                SaveDialogArtifact(wxRect(frame.x, frame.y, frame.width, frame.height), "save-homepage.png");
                wxRect label;
                dialog->TV2->GetBoundingRect(dialog->TV2->GetFirstVisibleItem(), label, true);
                pointer.MouseMove(dialog->TV2->ClientToScreen(label.GetPosition() + label.GetSize() / 2));
                step = Step::Hovering;
            } else if (step == Step::Hovering) {
                const wxFont font = dialog->TV2->GetItemFont(dialog->TV2->GetFirstVisibleItem());
                if (font.IsOk() && font.GetUnderlined()) {
                    hot = true;
                    pointAtCancel();
                }
            } else if (step == Step::Pointing) {
                pointer.MouseClick();  // the pointer has been there a tick: the toolkit routes it there
                step = Step::Clicked;
            }
        });
        poll.Start(30);
        dialog->ShowFor(ClipHandOver{"", "http://site/", "T", "x", ""}, editor->Session(), editor->Clips());
        poll.Stop();
        ASSERT_EQ(step, Step::Clicked) << "show " << show;
        if (show == 0) {  // the pointer has left the hot item
            EXPECT_FALSE(dialog->TV2->GetItemFont(dialog->TV2->GetFirstVisibleItem()).IsOk());
        }
    }
    EXPECT_TRUE(hot);
    ASSERT_EQ(frames.size(), 10u);
    for (const wxSize& frame : frames)
        EXPECT_EQ(frame, wxSize(kSaveHomepageLayout.width, kSaveHomepageLayout.height));
    auto allowed = [&](const char* action) {
        return std::find(manager.allowed.begin(), manager.allowed.end(), action) != manager.allowed.end();
    };
    EXPECT_TRUE(allowed("_NET_WM_ACTION_CLOSE")) << "no window manager: run under tests/support/with-window-manager";
    EXPECT_FALSE(allowed("_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_FALSE(allowed("_NET_WM_ACTION_RESIZE"));
    // Minimising is asked away too (openbox offers it on every dialog all the same).
    EXPECT_EQ(manager.functions & (0x1 | 0x2 | 0x8 | 0x10), 0u) << std::hex << manager.functions;
}

TEST_F(SaveHomepageGuiTest, CancelAfterNewNodesLeavesTheCollectionAsItWas)
{
    const std::string tvframe = temp.read("Collection/tvframe");
    zone->Controller().EnsureEditorForm();
    ASSERT_TRUE(editor);
    // A dialog of its own, whose input box is the test's.
    auto* dialog = new TAddUrlPageForm(zone, dialogs);
    dialog->Prepare(ClipHandOver{"", "u", "t", "x", ""}, editor->Session(), editor->Clips());
    dialogs.input = "Extra";
    dialog->Logic()->SpeedButton1Click();
    EXPECT_EQ(dialog->TV2->GetCount(), 4u);
    dialog->Logic()->Tree().Select(nullptr);
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    cancel.SetEventObject(dialog->Button2);
    dialog->Button2->ProcessWindowEvent(cancel);
    EXPECT_EQ(dialog->Logic(), nullptr);
    EXPECT_EQ(temp.read("Collection/tvframe"), tvframe);
    EXPECT_EQ(tree.Count(), 3u);
}

}  // namespace
}  // namespace ql::test

// Last: the X11 headers' macros clash with names above.
#include "tests/support/ScreenGrab.h"

bool ql::test::SaveDialogArtifact(const wxRect& area, const std::string& name)
{
    return SaveArtifact(GrabScreen(area), name);
}
