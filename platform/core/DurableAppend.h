#pragma once
// Growing a big file at its end without writing it anew, as safely as WriteFileAtomic replaces
// one: after a crash or kill at any instant the file holds its old bytes or its old bytes and
// the whole addition, never a part of it, once SettleInterruptedAppends has run.
//
// Before the first new byte is written, an "undo" record ("." + name + kAppendRecordSuffix) is
// written beside the file and flushed with its folder: which file (inode) grows from which
// length to which, and a hash of the bytes added. Then the bytes are written and flushed, and
// the record removed. Its removal need not be flushed: a record that comes back after a crash
// describes an addition that is whole (kept), and a record of another inode is stale. Whoever
// reads the file settles a record first: an addition not whole is cut off.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace ql {

inline constexpr char kAppendRecordSuffix[] = ".append";

// Called with the name of each step just before it is taken ("record", "append", "flush",
// "done"); lets tests stop the process at every step. Production passes none.
using AppendStepHook = std::function<void(std::string_view step)>;

// Appends `bytes` to the regular file `path`, which must be `expectedSize` bytes long (else
// nothing is written). True once the file with its new bytes is on disk. On failure the file is
// cut back to its old length where that can be done, otherwise the record stays for the next
// SettleInterruptedAppends; `error` says why in plain words.
[[nodiscard]] bool AppendFileDurably(const std::string& path, std::uint64_t expectedSize, std::string_view bytes,
                                     std::string* error = nullptr, const AppendStepHook& onStep = {});

struct AppendSettlement {
    int keptAdditions = 0;    // interrupted after the bytes were all on disk: they stay
    int undoneAdditions = 0;  // cut back to the length before them
    bool failed = false;      // the record could not be settled; it stays for the next time
};

// Settles what an append to `path` left behind when its process died: the addition is kept or
// cut off as above and the record removed; an append under way in another process is waited
// for. Readers call it before they read the file.
AppendSettlement SettleInterruptedAppends(const std::string& path);

}  // namespace ql
