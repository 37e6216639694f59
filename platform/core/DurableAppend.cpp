#include "platform/core/DurableAppend.h"

#include "platform/core/SafeFile.h"
#include "platform/core/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ql {

namespace {

// What a record says: which file (inode) grew from which length to which, and the hash of the
// bytes added, as "inode old new hash\n" in hexadecimal.
struct Record {
    std::uint64_t inode = 0, oldSize = 0, newSize = 0, hash = 0;
};

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ull)
{
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 0x100000001b3ull;
    return hash;
}

std::string hex(std::uint64_t v)
{
    char buf[17];
    auto end = std::to_chars(buf, buf + sizeof buf, v, 16).ptr;
    return std::string(buf, end);
}

struct PathParts {
    std::string folder, name;
};

PathParts split(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string recordPath(const std::string& path)
{
    const PathParts parts = split(path);
    return parts.folder + "/." + parts.name + kAppendRecordSuffix;
}

std::string recordText(const Record& r)
{
    return hex(r.inode) + " " + hex(r.oldSize) + " " + hex(r.newSize) + " " + hex(r.hash) + "\n";
}

// A record cut short by a crash says nothing (its append had not begun): nullopt.
std::optional<Record> parseRecord(std::string_view text)
{
    Record r;
    std::uint64_t* fields[] = {&r.inode, &r.oldSize, &r.newSize, &r.hash};
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        auto [next, ec] = std::from_chars(p, end, *fields[i], 16);
        if (ec != std::errc() || next == p || next == end || *next != (i + 1 < std::size(fields) ? ' ' : '\n'))
            return std::nullopt;
        p = next + 1;
    }
    return p == end && r.newSize >= r.oldSize ? std::optional<Record>(r) : std::nullopt;
}

bool fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

bool writeAllAt(int fd, std::string_view bytes, std::uint64_t offset)
{
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool flushFile(int fd)
{
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// The hash of the file's bytes [from, to), or nullopt when they cannot all be read.
std::optional<std::uint64_t> hashRange(int fd, std::uint64_t from, std::uint64_t to)
{
    std::uint64_t hash = fnv1a({});
    std::vector<char> buf(64 * 1024);
    while (from < to) {
        const ssize_t n = ::pread(fd, buf.data(), std::min<std::uint64_t>(buf.size(), to - from),
                                  static_cast<off_t>(from));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        hash = fnv1a(std::string_view(buf.data(), static_cast<std::size_t>(n)), hash);
        from += static_cast<std::uint64_t>(n);
    }
    return hash;
}

bool whole(int fd, std::uint64_t size, const Record& r)
{
    return size >= r.newSize && hashRange(fd, r.oldSize, r.newSize) == r.hash;
}

// Undoes a torn addition; false when it could not be cut off. Only a torn one is: a file shorter
// than before it, or longer than with it, was not left so by that append and is not touched.
bool undo(int fd, std::uint64_t& size, const Record& r, AppendSettlement& out)
{
    if (size < r.oldSize || size > r.newSize)
        return true;
    if (::ftruncate(fd, static_cast<off_t>(r.oldSize)) != 0 || !flushFile(fd))
        return false;
    size = r.oldSize;
    ++out.undoneAdditions;
    return true;
}

}  // namespace

bool AppendFileDurably(const std::string& path, std::uint64_t expectedSize, std::string_view bytes, std::string* error,
                       const AppendStepHook& onStep)
{
    auto step = [&](std::string_view name) {
        if (onStep)
            onStep(name);
    };
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(error, "cannot open " + path + " to add to it");
    if (static_cast<std::uint64_t>(st.st_size) != expectedSize) {
        errno = ESTALE;
        return fail(error, path + " is no longer as it was read");
    }
    const std::string record = recordPath(path);
    const std::string text = recordText(
        Record{static_cast<std::uint64_t>(st.st_ino), expectedSize, expectedSize + bytes.size(), fnv1a(bytes)});
    step("record");
    // Held until the record is gone: a reader waits for the append rather than see it half done.
    UniqueFd held(::open(record.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!held || ::flock(held.get(), LOCK_EX | LOCK_NB) != 0)
        return fail(error, "cannot make the undo record " + record);
    // The record is on disk, whole, before the file can grow.
    if (::ftruncate(held.get(), 0) != 0 || !writeAllAt(held.get(), text, 0) || !flushFile(held.get()) ||
        !SyncFolder(split(path).folder)) {
        const int saved = errno;
        ::unlink(record.c_str());
        errno = saved;
        return fail(error, "cannot write the undo record " + record);
    }
    step("append");
    const bool written = writeAllAt(fd.get(), bytes, expectedSize);
    step("flush");
    if (!written || !flushFile(fd.get())) {
        const int saved = errno;
        // Undone now, or else by the next settlement, which finds the record.
        if (::ftruncate(fd.get(), static_cast<off_t>(expectedSize)) == 0 && flushFile(fd.get()))
            ::unlink(record.c_str());
        errno = saved;
        return fail(error, "cannot add to " + path);
    }
    // Not flushed: should the record come back after a crash, it finds the addition whole, and
    // the next append replaces it before it adds anything.
    ::unlink(record.c_str());
    step("done");
    return true;
}

AppendSettlement SettleInterruptedAppends(const std::string& path)
{
    AppendSettlement out;
    const std::string record = recordPath(path);
    for (;;) {
        UniqueFd held(::open(record.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!held)
            return out;  // no append was interrupted
        // A live append is waited for (it takes a few flushes). Once it is over its record may
        // be gone, or replaced by the next one: only the record at the name is settled.
        struct stat heldStat {
        }, named{};
        if (::flock(held.get(), LOCK_EX) != 0 || ::fstat(held.get(), &heldStat) != 0)
            break;
        if (::lstat(record.c_str(), &named) != 0 || named.st_ino != heldStat.st_ino)
            continue;
        const std::optional<std::string> text = ReadFileBytes(record, 256);
        const std::optional<Record> r = text ? parseRecord(*text) : std::nullopt;
        UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        // A record cut short, or of a file since replaced (another inode) or removed, is stale.
        if (r && fd && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<std::uint64_t>(st.st_ino) == r->inode) {
            auto size = static_cast<std::uint64_t>(st.st_size);
            if (whole(fd.get(), size, *r)) {
                ++out.keptAdditions;
            } else if (!undo(fd.get(), size, *r, out)) {
                out.failed = true;
                return out;
            }
        }
        ::unlink(record.c_str());
        return out;
    }
    out.failed = true;
    return out;
}

}  // namespace ql
