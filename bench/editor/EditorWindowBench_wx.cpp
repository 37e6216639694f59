// The editor window as the user meets it, on a real display (run under Xvfb), over a collection
// of 10,000 pages (100 MB): "Export Node (Include ChildNodes)" of a node with 999 children and
// 5,000 pictures, status bar and all, beside `cp -r` and `rsync -a` of the same files; the search
// of the pages through the window, warm and with the pages' cache evicted, beside `grep -ril`
// and `rg -il` over the same folder, with the longest time the window did not answer events.
// Then the same cold search over 100,000 pages (1 GB), which only the full run makes.
#include "app/collection/CollectionTree.h"
#include "app/collection/PageId.h"
#include "app/collection/TreeFiles.h"
#include "app/editor/EditorForm_wx.h"
#include "app/editor/ExportCommands.h"
#include "app/editor/SearchController.h"
#include "bench/support/BenchFolder.h"
#include "bench/support/BenchRuns.h"
#include "bench/support/RatioReport.h"
#include "bench/support/RunCommand.h"
#include "bench/support/WxBenchMain.h"
#include "platform/core/IniFile.h"
#include "tests/app/editor/session/FakePorts.h"
#include "tests/support/FakeLauncher.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <glib.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/treectrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace {

namespace fs = std::filesystem;
using namespace ql;
using ql::bench::MakeTempFolder;
using ql::bench::Run;

// A smoke run (BenchRuns.h) searches fewer pages: it checks that the search works, not its speed.
const int kPages = ql::bench::SmokeRun() ? 1000 : 10000;
constexpr int kBigPages = 100000;  // the cold search only, never in a smoke run
constexpr std::size_t kPageBytes = 10 * 1024;
constexpr int kExportNodes = 1000;  // "Export" and its 999 children, the first pages
constexpr int kPicturesPerPage = 5;
constexpr const char* kWord = "quillwort";  // in one page of a hundred

// A plain write: the collection is made once, before anything is measured.
bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    return static_cast<bool>(out << bytes);
}

std::string PageText(int i, std::mt19937& random)
{
    static constexpr const char* kWords[] = {"<p>",  "the",  "collection", "of",      "clips", "</p>", "<a href=\"x\">",
                                             "page", "</a>", "Tree",       "picture", "<b>",   "</b>", "web"};
    std::string page = "<!-- From: \"http://example.com/" + std::to_string(i) + "\" -->\r\n<html><body>\r\n";
    while (page.size() < kPageBytes - 40) {
        page += kWords[random() % std::size(kWords)];
        page += ' ';
    }
    if (i % 100 == 50)
        page += kWord;
    return page + "</body></html>\r\n";
}

struct Choosers : ExportDialogs {
    std::string folder;
    std::optional<std::string> SaveFile(const std::string&, const std::string&) override { return std::nullopt; }
    std::optional<std::string> SelectFolder(const std::string&) override { return folder; }
};

// Runs the toolkit's loop until `done`; the longest time one turn of the loop took (events not
// answered meanwhile), in ms. A frame clock wakes the loop every kFrameMs, as a window's repaints
// would: a long turn is one that was busy, not one that waited for nothing to happen.
constexpr guint kFrameMs = 10;

template <class F>
double LoopUntil(F done)
{
    const guint frames = g_timeout_add(
        kFrameMs, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    double longest = 0;
    auto last = std::chrono::steady_clock::now();
    while (!done()) {
        g_main_context_iteration(nullptr, TRUE);
        const auto now = std::chrono::steady_clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    g_source_remove(frames);
    return longest;
}

// The collection on disk and the editor window open on it.
class Editor {
public:
    explicit Editor(int pages) : pages(pages)
    {
        settings.CollectionDir = dir + "Collection/";
        settings.ImagesDir = settings.CollectionDir + "!images/";
        settings.ShowTree = settings.ShowToolbar = true;
        fs::create_directories(settings.ImagesDir);
        fs::create_directories(copySource + "!images");
        ini = std::make_unique<IniFile>(settings.CollectionDir + "images.ini", false);
        WriteCollection();
        EditorFormSetup setup(CollectionContext{settings, clipUrl, ini.get()});
        setup.dialogs = &dialogs;
        setup.launcher = &launcher;
        setup.exportDialogs = &choosers;
        setup.editWithApps = [] { return std::vector<DesktopApp>(); };
        setup.clock = &clock;
        setup.findCachedFile = [](const std::string&, std::uint64_t, const std::string&) { return std::string(); };
        form = CreateEditorForm(std::move(setup));
        form->Show();
        LoopUntil([&] { return form->IsShownOnScreen() && form->Tree().Loaded(); });
        wxTreeItemIdValue cookie;
        form->TV->SelectItem(form->TV->GetFirstChild(form->TV->GetRootItem(), cookie));
        LoopUntil([&] { return form->Tree().Selected() == form->Tree().TopLevel(0); });
    }
    ~Editor()
    {
        form->Destroy();
        wxTheApp->ProcessIdle();
        std::error_code ec;
        for (const std::string& out : outputs)
            fs::remove_all(out, ec);
        fs::remove_all(copySource, ec);
        fs::remove_all(dir, ec);
    }
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // A new folder for one run's copies, kept to the end (see EditorBench.cpp).
    std::string NewOutput() { return outputs.emplace_back(MakeTempFolder()); }
    // Drops the pages from the page cache, as after a restart.
    void EvictPages() const
    {
        const int dirFd = ::open(settings.CollectionDir.c_str(), O_RDONLY | O_DIRECTORY);
        if (dirFd >= 0) {
            ::syncfs(dirFd);
            ::close(dirFd);
        }
        for (const auto& entry : fs::directory_iterator(settings.CollectionDir)) {
            const int fd = ::open(entry.path().c_str(), O_RDONLY);
            if (fd < 0)
                continue;
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }

    const int pages;
    std::string dir = MakeTempFolder();
    std::string copySource = MakeTempFolder();
    TSettings settings;
    std::string clipUrl;
    std::unique_ptr<IniFile> ini;
    test::FakeEditorDialogs dialogs;
    test::FakeLauncher launcher;
    test::FixedClock clock;
    Choosers choosers;
    TEditorForm* form = nullptr;
    std::vector<std::string> outputs;

private:
    void WriteCollection()
    {
        CollectionTree tree;
        std::mt19937 random(42);
        TreeNode* top = nullptr;
        for (int i = 0; i < pages; ++i) {
            const std::string id = "page " + std::to_string(i);
            const bool topLevel = i == 0 || (i >= kExportNodes && i % 100 == 0);
            TreeNode* node = topLevel ? (top = tree.AddNode(nullptr, Attach::LastSibling, "Topic " + std::to_string(i)))
                                      : tree.AddNode(top, Attach::LastChild, "Clip " + std::to_string(i));
            tree.SetPageId(node, id);
            const std::string page = PageText(i, random);
            if (!WriteFile(PageFileName(settings.CollectionDir, id), page))
                throw std::runtime_error("a page could not be written");
            if (i >= kExportNodes || pages != kPages)
                continue;
            fs::copy_file(PageFileName(settings.CollectionDir, id), copySource + id + ".html");
            for (int p = 0; p < kPicturesPerPage; ++p) {
                const std::string name = "pic" + std::to_string(i) + "_" + std::to_string(p) + ".png";
                const std::string bytes(8 * 1024, static_cast<char>('a' + p));
                if (!WriteFile(settings.ImagesDir + name, bytes) || !WriteFile(copySource + "!images/" + name, bytes) ||
                    !ini->WriteString(id, name, "http://example.com/" + name))
                    throw std::runtime_error("a picture could not be written");
            }
        }
        if (!ini->UpdateFile() || SaveTreeFiles(settings.CollectionDir, tree, DefaultRandomSource()) != TreeSave::Saved)
            throw std::runtime_error("the collection could not be written");
    }
};

// Made by the first benchmark of its size, gone when one of another size starts and before the
// toolkit ends (main resets it): one collection is on disk at a time.
std::unique_ptr<Editor>& SharedSlot()
{
    static std::unique_ptr<Editor> editor;
    return editor;
}

Editor& Shared(int pages = kPages)
{
    if (!SharedSlot() || SharedSlot()->pages != pages) {
        SharedSlot().reset();
        SharedSlot() = std::make_unique<Editor>(pages);
    }
    return *SharedSlot();
}

void BM_ExportInEditor(benchmark::State& state)
{
    Editor& e = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        e.choosers.folder = e.NewOutput();
        e.launcher.opened.clear();
        state.ResumeTiming();
        e.form->Export1Click();
        e.form->Update();  // the status bar painted
        if (e.launcher.opened.size() != 1)
            state.SkipWithError("the export did not finish");
    }
}

void BM_CpR(benchmark::State& state)
{
    Editor& e = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string out = e.NewOutput();
        state.ResumeTiming();
        if (Run({"cp", "-r", e.copySource, out + "copy"}) != 0)
            state.SkipWithError("cp failed");
    }
}

void BM_RsyncA(benchmark::State& state)
{
    Editor& e = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string out = e.NewOutput();
        state.ResumeTiming();
        if (Run({"rsync", "-a", e.copySource, out + "copy"}) != 0)
            state.SkipWithError("rsync failed or is not installed");
    }
}

// range(0): the pages; range(1): 1 with the pages' cache evicted before each run.
void BM_SearchInEditor(benchmark::State& state)
{
    Editor& e = Shared(static_cast<int>(state.range(0)));
    double stall = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(1))
            e.EvictPages();
        e.dialogs.messages.clear();
        state.ResumeTiming();
        e.form->Searching().RunSearch(kWord, false, false);
        stall = std::max(stall, LoopUntil([&] { return !e.dialogs.messages.empty(); }));
        if (e.dialogs.messages.back() != "Results: " + std::to_string(e.pages / 100))
            state.SkipWithError("wrong number of hits");
    }
    state.counters["longest_stall_ms"] = stall;
}

void Tool(benchmark::State& state, const char* tool, const char* flags)
{
    Editor& e = Shared(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        if (state.range(1))
            e.EvictPages();
        state.ResumeTiming();
        if (Run({tool, flags, kWord, e.settings.CollectionDir}) != 0)
            state.SkipWithError("the tool found nothing or is missing");
    }
}
void BM_GrepRil(benchmark::State& state) { Tool(state, "grep", "-ril"); }
void BM_RgIl(benchmark::State& state) { Tool(state, "rg", "-il"); }

const int kRuns = ql::bench::Runs(5);

// The searches of one collection size, (pages, cold) each, beside their anchors: a run of each in
// turn, so that a busy moment of the machine falls on all three alike; registered in order of
// size, so that each collection is made once.
void RegisterSearches(int pages, const std::vector<int>& cold)
{
    for (int c : cold)
        for (int run = 0; run < kRuns; ++run)
            for (auto [name, search] : {std::pair{"BM_SearchInEditor", &BM_SearchInEditor},
                                        std::pair{"BM_GrepRil", &BM_GrepRil}, std::pair{"BM_RgIl", &BM_RgIl}})
                benchmark::RegisterBenchmark(name, search)
                    ->Args({pages, c})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->Iterations(1);
}

}  // namespace

BENCHMARK(BM_ExportInEditor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(kRuns);
BENCHMARK(BM_CpR)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(kRuns);
BENCHMARK(BM_RsyncA)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(kRuns);

wxIMPLEMENT_APP_NO_MAIN(ql::bench::WxBenchApp);

int main(int argc, char** argv)
{
    // The window keeps its place in the registry: a folder of this run's own.
    const ql::bench::Folder config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    if (geteuid() == 0)
        setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 0);
    auto setUp = [] {
        RegisterSearches(kPages, {0, 1});
        if (!ql::bench::SmokeRun())
            RegisterSearches(kBigPages, {1});
        ql::bench::RatioPairs ratios{{"BM_ExportInEditor", "BM_CpR"}, {"BM_ExportInEditor", "BM_RsyncA"}};
        for (const std::string& size :
             {std::to_string(kPages) + "/0", std::to_string(kPages) + "/1", std::to_string(kBigPages) + "/1"})
            for (const char* anchor : {"BM_GrepRil/", "BM_RgIl/"})
                ratios.emplace_back("BM_SearchInEditor/" + size, anchor + size);
        return ratios;
    };
    ql::bench::WxBenchSetup setup;
    setup.setUp = setUp;
    setup.afterRuns = [] { SharedSlot().reset(); };
    return ql::bench::RunWxBenchmarks(argc, argv, setup);
}
