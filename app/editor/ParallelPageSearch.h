#pragma once
// Page files searched on worker threads, several per core, while the GUI thread goes on: a
// search of a big collection reads many files at once (a cold disk answers many reads waiting
// together faster than a few; warm, the extra threads cost nothing) and never freezes the window. The GUI thread takes
// the answers in the order the files were given, so the rows come out as a search one file after another would give
// them.
#include "app/editor/CollectionSearch.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ql {

// How often at most the workers wake the GUI thread before the last answer: a wake-up per file
// would keep it busy with nothing but taking answers, and rows are seen as soon as this.
inline constexpr std::chrono::milliseconds kSearchBatchPeriod{20};
// Reading threads per core: with the pages' cache cold, 100,000 pages were read in 70 % of the
// time with two per core than with one (and than `rg -il`, which starts one per core); four read
// no faster, and on a busy machine the window then waited for the processor up to 200 ms.
inline constexpr unsigned kSearchReadersPerCore = 2;
// How far below the GUI thread the readers run (a nice value, per thread).
inline constexpr int kSearchReaderNiceness = 5;

class ParallelPageSearch {
public:
    // Called on a worker thread when answers wait for the GUI thread; it must only post a call
    // of TakeDecided to that thread. It is not called again until TakeDecided has run, nor more
    // often than once per kSearchBatchPeriod, except for the last answer.
    using Wake = std::function<void()>;
    // Makes each worker's own searcher.
    using SearcherFactory = std::function<std::unique_ptr<PageTextSearcher>()>;

    // Starts `threads` workers (0: kSearchReadersPerCore per core) looking for `text` in the
    // candidates' files.
    ParallelPageSearch(std::vector<SearchCandidate> items, std::string text, const SearcherFactory& makeSearcher,
                       Wake wake, unsigned threads = 0);
    // Stops the workers and waits for them.
    ~ParallelPageSearch();
    ParallelPageSearch(const ParallelPageSearch&) = delete;
    ParallelPageSearch& operator=(const ParallelPageSearch&) = delete;

    // Leaves the files not yet read unread; the workers end soon after.
    void Cancel();
    // GUI thread: appends to `hits` the indices of the hits decided since the last call, in
    // order, up to the first item still undecided. True once every item is decided.
    bool TakeDecided(std::vector<std::size_t>& hits);
    bool Finished() const { return delivered_ == items_.size(); }
    const std::vector<SearchCandidate>& Candidates() const { return items_; }

private:
    enum : std::uint8_t { kUndecided, kHit, kMiss };

    void Work(PageTextSearcher& searcher);

    const std::vector<SearchCandidate> items_;
    const std::string text_;
    Wake wake_;
    std::unique_ptr<std::atomic<std::uint8_t>[]> state_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> wakePending_{false};
    std::atomic<std::size_t> undecided_{0};
    std::atomic<std::int64_t> lastWake_{0};  // steady clock, in ns
    std::size_t delivered_ = 0;
    std::vector<std::jthread> workers_;  // last: joined before the members they use go
};

}  // namespace ql
