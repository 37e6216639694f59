#include "app/editor/ParallelPageSearch.h"

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

namespace ql {

ParallelPageSearch::ParallelPageSearch(std::vector<SearchCandidate> items, std::string text,
                                       const SearcherFactory& makeSearcher, Wake wake, unsigned threads)
    : items_(std::move(items)),
      text_(std::move(text)),
      wake_(std::move(wake)),
      state_(std::make_unique<std::atomic<std::uint8_t>[]>(items_.size()))
{
    // What needs no page is decided here, so a search of titles alone starts no thread.
    std::size_t toRead = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const SearchCandidate& item = items_[i];
        const std::uint8_t state = item.titleHit ? kHit : item.file.empty() ? kMiss : kUndecided;
        toRead += state == kUndecided;
        state_[i].store(state, std::memory_order_relaxed);
    }
    undecided_.store(toRead, std::memory_order_relaxed);
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency()) * kSearchReadersPerCore;
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, toRead));
    workers_.reserve(threads);
    for (unsigned t = 0; t < threads; ++t)
        workers_.emplace_back([this, searcher = makeSearcher()] {
            // Below the GUI thread: with many readers busy at once the window still gets the
            // processor as soon as it has something to do.
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kSearchReaderNiceness);
            Work(*searcher);
        });
}

ParallelPageSearch::~ParallelPageSearch()
{
    Cancel();
    workers_.clear();  // joins
}

void ParallelPageSearch::Cancel() { stop_.store(true, std::memory_order_relaxed); }

void ParallelPageSearch::Work(PageTextSearcher& searcher)
{
    for (;;) {
        if (stop_.load(std::memory_order_relaxed))
            return;
        const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= items_.size())
            return;
        if (state_[i].load(std::memory_order_relaxed) != kUndecided)
            continue;
        const bool hit = searcher.FileContains(items_[i].file, text_);
        state_[i].store(hit ? kHit : kMiss, std::memory_order_release);
        const bool last = undecided_.fetch_sub(1) == 1;
        const std::int64_t now =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        const std::int64_t period = std::chrono::nanoseconds(kSearchBatchPeriod).count();
        if (!last && now - lastWake_.load(std::memory_order_relaxed) < period)
            continue;  // a later answer wakes it, the last one always
        // One wake-up waits at a time: the GUI thread takes everything decided when it runs.
        if (!wakePending_.exchange(true)) {
            lastWake_.store(now, std::memory_order_relaxed);
            wake_();
        }
    }
}

bool ParallelPageSearch::TakeDecided(std::vector<std::size_t>& hits)
{
    // Before looking, and reading what the last wake-up's worker stored: an answer stored after
    // this wakes again.
    wakePending_.exchange(false, std::memory_order_acq_rel);
    for (; delivered_ < items_.size(); ++delivered_) {
        const std::uint8_t state = state_[delivered_].load(std::memory_order_acquire);
        if (state == kUndecided)
            break;
        if (state == kHit)
            hits.push_back(delivered_);
    }
    return Finished();
}

}  // namespace ql
