#include "platform/gui/OwnLoadGate.h"

#include "platform/core/UrlText.h"

namespace ql::web {

namespace {

// The engine may write an address with other escapes than we did ("%7e" or "~").
bool SameUrl(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    auto da = PercentDecode(a), db = PercentDecode(b);
    return da && db && *da == *db;
}

}  // namespace

void OwnLoadGate::Expect(const std::string& url)
{
    expected_.push_back(url);
    if (expected_.size() > kMaxExpectedLoads)
        expected_.pop_front();
}

bool OwnLoadGate::Decide(const std::string& url, bool redirect)
{
    for (auto it = expected_.begin(); it != expected_.end(); ++it) {
        if (it->empty() || SameUrl(url, *it)) {
            expected_.erase(expected_.begin(), it + 1);
            inOwnLoad_ = true;
            return true;
        }
    }
    return redirect && inOwnLoad_;
}

}  // namespace ql::web
