// The shell list on a folder of 5,000 files of mixed kinds, on a real display (run under Xvfb):
// a click on a column's header until the list is sorted and painted, by Type and, as its anchor,
// by Name.
#include "bench/support/BenchFolder.h"
#include "bench/support/BenchRuns.h"
#include "bench/support/RatioReport.h"
#include "bench/support/WxBenchMain.h"
#include "components/shell/ShellList_wx.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using namespace ql;

constexpr int kFiles = 5000;
constexpr const char* kExtensions[] = {".txt", ".png", ".jpg", ".html", ".gif", ".pdf", ".zip", ".c",
                                       ".mp3", ".bmp", ".css", ".js",   ".xml", ".svg", ".ico", ""};

void BM_ShellListSortByColumn(benchmark::State& state)
{
    const int column = static_cast<int>(state.range(0));
    bench::Folder folder;
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(folder.path() + "file" + std::to_string(i) + kExtensions[i % std::size(kExtensions)]) << i;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(700, 900));
    auto* list = new shellctl::TSvShellList(frame, wxID_ANY, wxPoint(0, 0), wxSize(700, 900));
    frame->Show();
    list->Folder().SetPath(folder.path());
    wxTheApp->ProcessIdle();
    list->Update();
    wxListEvent click(wxEVT_LIST_COL_CLICK, list->GetId());
    click.m_col = column;
    click.SetEventObject(list);
    for (auto _ : state) {
        // Each click sorts the whole list, the other way round from the click before.
        list->GetEventHandler()->ProcessEvent(click);
        list->Update();
    }
    if (list->GetItemCount() != kFiles || list->GetSortIndicator() != column)
        state.SkipWithError("the list is not sorted by the column");
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
BENCHMARK(BM_ShellListSortByColumn)
    ->Arg(2)  // Type
    ->Arg(0)  // Name
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ql::bench::Runs(10));

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(ql::bench::WxBenchApp);

int main(int argc, char** argv)
{
    ql::bench::WxBenchSetup setup;
    setup.setUp = [] { return ql::bench::RatioPairs{{"BM_ShellListSortByColumn/2", "BM_ShellListSortByColumn/0"}}; };
    return ql::bench::RunWxBenchmarks(argc, argv, setup);
}
