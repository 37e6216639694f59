// The collection tree in the program's tree controls, on a real display (run under Xvfb): the
// editor's tree filled from a loaded collection until the stored node is selected and the
// control has painted, at 1,000 and at 100,000 nodes; and, through the drop zone's form, the
// first drag-over of a drag, from the call until the zone has opened and its tree has painted,
// at 1,000 and at 100,000 nodes.
#include "app/collection/TreeMirror_wx.h"
#include "app/collection/TreeText.h"
#include "app/editor/EditorTreeView_wx.h"
#include "app/zone/TPlinderDragZoneForm_wx.h"
#include "bench/support/BenchRuns.h"
#include "bench/support/BigTree.h"
#include "bench/support/DropCollection.h"
#include "bench/support/RatioReport.h"
#include "bench/support/WxBenchMain.h"
#include "tests/support/GuiWait.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/treectrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace ql;

// A shown frame holding one tree control with the given style.
struct ShownTree {
    wxFrame* frame;
    wxTreeCtrl* tv;
    explicit ShownTree(long style)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(320, 900));
        tv = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
        frame->Show();
        Paint();
    }
    ~ShownTree() { frame->Destroy(); }
    ShownTree(const ShownTree&) = delete;
    ShownTree& operator=(const ShownTree&) = delete;
    // What the event loop does before the user sees the control: idle-time layout, then paint.
    void Paint() const
    {
        wxTheApp->ProcessIdle();
        tv->Update();
    }
};

constexpr long kEditorTreeStyle = wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_HIDE_ROOT | wxTR_EDIT_LABELS | wxTR_SINGLE |
                                  wxTR_FULL_ROW_HIGHLIGHT | wxBORDER_NONE;
constexpr long kZoneTreeStyle = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_NONE;

// As the editor opens: the tree files read, the view fills from the tree (loading ends in one
// reset of the view, the same work), then the stored node (here the last one) is selected.
void BM_EditorTreeFill(benchmark::State& state)
{
    const int nodes = static_cast<int>(state.range(0));
    ShownTree shown(kEditorTreeStyle);
    shown.tv->SetIndent(19);
    shown.tv->AssignImageList(EditorTreeView::MakeImageList());
    CollectionTree tree;
    bench::BuildBigTree(tree, nodes);
    TreeNode* stored = tree.NodeAt(tree.Count() - 1);
    std::unique_ptr<EditorTreeView> view;
    for (auto _ : state) {
        state.PauseTiming();
        tree.Select(nullptr);
        view.reset();
        shown.tv->DeleteAllItems();
        shown.Paint();
        state.ResumeTiming();
        view = std::make_unique<EditorTreeView>(shown.tv, tree);  // fills from the loaded tree
        tree.Select(stored);
        shown.Paint();
    }
    if (!view || shown.tv->GetSelection() != view->ItemOf(stored))
        state.SkipWithError("the stored node is not selected");
}
BENCHMARK(BM_EditorTreeFill)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(ql::bench::Runs(10));

// The drop zone's form (its window, panel and tree control) over a collection of range(0) nodes,
// its editor a fake over a real session. Its runtime files go to the collection's folder.
struct ZoneForm {
    bench::DropCollection c;
    TPlinderDragZoneForm* form = nullptr;

    explicit ZoneForm(int nodes) : c(bench::CollectionSize{0, nodes - 1})
    {
        c.zone.reset();  // the form makes its own
        const std::string runtime = c.folder.path() + "run";
        std::filesystem::create_directories(runtime);
        if (const char* was = std::getenv("XDG_RUNTIME_DIR"))
            runtimeWas_ = was;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        c.settings.showDragForm = true;
        c.settings.DragZoneLeft = c.settings.DragZoneTop = 100;
        ZoneFormOptions options;
        options.editorFactory = [this](const ZoneCommandRunner&) {
            return std::make_unique<test::FakeZoneEditor>(*c.session, *c.clips, c.views);
        };
        options.saveSettings = [] { return true; };
        form = new TPlinderDragZoneForm(c.settings, std::move(options));
        form->Start();
        test::PumpUntil([&] { return form->Started(); });
        CountPaints();
        c.session->EditorTree().Select(c.session->EditorTree().NodeAt(static_cast<std::size_t>(nodes / 2)));
    }
    ~ZoneForm()
    {
        if (clock_)
            g_signal_handler_disconnect(clock_, paintHandler_);
        form->Destroy();
        wxTheApp->ProcessIdle();
        if (runtimeWas_)
            setenv("XDG_RUNTIME_DIR", runtimeWas_->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    ZoneForm(const ZoneForm&) = delete;
    ZoneForm& operator=(const ZoneForm&) = delete;

    // A drag's first move: the zone opens on its tree, aimed at the editor's node, and the
    // toolkit has drawn the window's next frame.
    void DragOver()
    {
        form->Controller().DragOver();
        Painted();
    }
    void DragLeave()
    {
        form->Controller().DragLeave();
        Painted();
    }
    // The user's pause before the next drag: the program idles, its window draws no frames.
    void Pause()
    {
        test::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    // Runs the events until the window's frame clock has painted a frame since the call.
    bool Painted()
    {
        const int before = paints_;
        return test::PumpUntil([&] { return paints_ > before; }, std::chrono::seconds(2));
    }

private:
    void CountPaints()
    {
        GdkWindow* window = gtk_widget_get_window(form->GetHandle());
        clock_ = window ? gdk_window_get_frame_clock(window) : nullptr;
        if (clock_)
            paintHandler_ = g_signal_connect(
                clock_, "after-paint", G_CALLBACK(+[](GdkFrameClock*, gpointer count) { ++*static_cast<int*>(count); }),
                &paints_);
    }
    std::optional<std::string> runtimeWas_;
    GdkFrameClock* clock_ = nullptr;
    unsigned long paintHandler_ = 0;
    int paints_ = 0;
};

// What came before a drag's first move over the zone.
enum ZoneDragKind {
    kTreeUnchanged = 0,  // a drag before it, and no change of the collection's tree since
    kTreeChanged = 1,    // a drag before it, then a node renamed and one added (an edit, a drop)
    kFirstOfRun = 2,     // no drag since the start; the editor was opened
};

// A drag's first move over the zone, which opens on its tree; range(1) is a ZoneDragKind.
void BM_ZoneFirstDragOver(benchmark::State& state)
{
    const int nodes = static_cast<int>(state.range(0));
    const auto kind = static_cast<ZoneDragKind>(state.range(1));
    ZoneForm zone(nodes);
    CollectionTree& tree = zone.c.session->EditorTree();
    if (kind == kFirstOfRun)
        zone.form->Controller().EnsureEditorForm();
    else
        zone.DragOver();
    int changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (kind != kFirstOfRun)
            zone.DragLeave();
        if (kind == kTreeChanged) {
            tree.SetText(tree.NodeAt(1), "Renamed " + std::to_string(++changes));
            tree.AddNode(tree.NodeAt(0), Attach::LastChild, "Added " + std::to_string(changes));
        }
        zone.Pause();
        state.ResumeTiming();
        zone.DragOver();
    }
    CollectionTree& shown = zone.form->Controller().ZoneTree();
    if (!zone.Painted())
        state.SkipWithError("the zone's window paints no frames");
    else if (shown.Count() != tree.Count() || TreeToText(shown) != TreeToText(tree) || !shown.Selected() ||
             !zone.form->ZoneTreeCtrl()->IsShownOnScreen())
        state.SkipWithError("the zone does not show the editor's tree");
}
BENCHMARK(BM_ZoneFirstDragOver)
    ->ArgsProduct({{1000, 100000}, {kTreeUnchanged, kTreeChanged, kFirstOfRun}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(ql::bench::Runs(15));

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(ql::bench::WxBenchApp);

int main(int argc, char** argv)
{
    ql::bench::WxBenchSetup setup;
    setup.setUp = [] {
        return ql::bench::RatioPairs{{"BM_ZoneFirstDragOver/100000/0", "BM_ZoneFirstDragOver/1000/0"},
                                     {"BM_ZoneFirstDragOver/100000/1", "BM_ZoneFirstDragOver/1000/1"},
                                     {"BM_ZoneFirstDragOver/100000/2", "BM_ZoneFirstDragOver/1000/2"},
                                     {"BM_EditorTreeFill/100000", "BM_EditorTreeFill/1000"}};
    };
    setup.activeLoop = true;  // the zone's form runs its events in it
    return ql::bench::RunWxBenchmarks(argc, argv, setup);
}
