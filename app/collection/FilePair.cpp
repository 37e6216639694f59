#include "app/collection/FilePair.h"

#include "platform/core/SafeFile.h"
#include "platform/core/UniqueFd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace ql {

namespace {

// The old first file is read to be put back should the second rename fail; larger files are not ours.
constexpr std::uint64_t kMaxPairFileBytes = 256ull << 20;

struct PairPaths {
    std::string first, second, stagedFirst, stagedSecond, marker;
    PairPaths(const std::string& dir, const FilePairNames& names)
        : first(dir + names.first),
          second(dir + names.second),
          stagedFirst(dir + "." + names.first + ".new"),
          stagedSecond(dir + "." + names.second + ".new"),
          marker(dir + "." + names.first + ".commit")
    {
    }
};

bool pathExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool fail(std::string* error, const std::string& what, int err)
{
    if (error)
        *error = what + ": " + std::strerror(err);
    return false;
}

// Writes a fresh file from its pieces, as they lie, and flushes it; 0, or the error.
int stageFile(const std::string& path, const FilePieces& pieces)
{
    removeFile(path);
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd)
        return errno;
    for (std::string_view piece : pieces)
        for (std::string_view rest = piece; !rest.empty();) {
            const ssize_t n = ::write(fd.get(), rest.data(), rest.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : EIO;
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
    int rc;
    do
        rc = ::fsync(fd.get());
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

bool makeMarker(const std::string& path, const FilePairNames& names)
{
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    const std::string text = names.first + "\r\n" + names.second + "\r\n";
    return fd && ::write(fd.get(), text.data(), text.size()) >= 0;
}

std::optional<std::string> readAll(int fd)
{
    std::string out;
    char buf[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || out.size() > kMaxPairFileBytes)
            return std::nullopt;
        if (n == 0)
            return out;
        out.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
}

// The files a replacement put aside, kept open to the end of it.
struct OldFiles {
    UniqueFd first, second;
};

}  // namespace

bool ReplaceFilePair(const std::string& dir, const FilePairNames& names, const std::string& firstBytes,
                     const std::string& secondBytes, std::string* error, const FilePairStepHook& onStep)
{
    return ReplaceFilePair(dir, names, FilePieces{firstBytes}, FilePieces{secondBytes}, error, onStep);
}

namespace {

// The old files stay open to the end of a replacement: the first can be put back from it should
// the second rename fail.
bool openOldFiles(const PairPaths& p, OldFiles& old, std::string* error)
{
    if (pathExists(p.first)) {
        old.first = UniqueFd(::open(p.first.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (old.first && (::fstat(old.first.get(), &st) != 0 || !S_ISREG(st.st_mode))) {
            old.first.reset();
            errno = EISDIR;
        }
        if (!old.first)
            return fail(error, "cannot read " + p.first + ", so it could not be put back should the save fail", errno);
    }
    old.second = UniqueFd(::open(p.second.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    return true;
}

// Both new files are written and flushed at once, each by a thread of its own (a big pair waits
// for the disk once, not twice). A staged file is never read before the marker commits it, so it
// needs no safe write of its own: a kill before the marker leaves the old pair, and the staged
// files to be thrown away.
bool stagePair(const PairPaths& p, const FilePieces& firstBytes, const FilePieces& secondBytes, std::string* error,
               const std::function<void(std::string_view)>& step)
{
    step("stage first");
    int firstError = 0;
    std::jthread first([&] { firstError = stageFile(p.stagedFirst, firstBytes); });
    step("stage second");
    const int secondError = stageFile(p.stagedSecond, secondBytes);
    first.join();
    if (!firstError && !secondError)
        return true;
    removeFile(p.stagedFirst);
    removeFile(p.stagedSecond);
    return fail(error, "cannot write " + (firstError ? p.stagedFirst : p.stagedSecond),
                firstError ? firstError : secondError);
}

// The second rename failed after the first: the old first file goes back, so the old pair stands.
void putBackFirst(const PairPaths& p, const OldFiles& old, std::string* error)
{
    fail(error, "cannot replace " + p.second, errno);
    const std::optional<std::string> oldFirst = old.first ? readAll(old.first.get())
                                                          : std::optional<std::string>(std::string());
    const bool restored = oldFirst && (old.first ? WriteFileAtomic(p.first, *oldFirst) : removeFile(p.first));
    if (restored) {
        removeFile(p.marker);
        removeFile(p.stagedSecond);
    } else if (error) {
        // The marker stays: the next recovery tries to finish the new pair.
        *error += "; " + p.first + " could not be put back and no longer matches " + p.second;
    }
}

}  // namespace

bool ReplaceFilePair(const std::string& dir, const FilePairNames& names, const FilePieces& firstBytes,
                     const FilePieces& secondBytes, std::string* error, const FilePairStepHook& onStep)
{
    auto step = [&](std::string_view name) {
        if (onStep)
            onStep(name);
    };
    const PairPaths p(dir, names);
    // An unfinished replacement's marker would commit this one's half-staged pair.
    if (pathExists(p.marker)) {
        if (error)
            *error = "an interrupted replacement of " + p.first + " and " + p.second + " is not finished";
        return false;
    }
    OldFiles old;
    if (!openOldFiles(p, old, error) || !stagePair(p, firstBytes, secondBytes, error, step))
        return false;
    // From here on the new pair wins: a kill leaves the marker, and the next recovery finishes.
    // The folder is flushed before the marker is made, so the staged names are on disk before
    // it, and again after: its content says nothing, only its presence commits.
    step("commit");
    if (!SyncFolder(dir) || !makeMarker(p.marker, names) || !SyncFolder(dir)) {
        const int err = errno;
        removeFile(p.marker);
        removeFile(p.stagedFirst);
        removeFile(p.stagedSecond);
        return fail(error, "cannot commit the new " + p.first + " and " + p.second, err);
    }
    step("replace first");
    if (::rename(p.stagedFirst.c_str(), p.first.c_str()) != 0) {
        const int err = errno;
        removeFile(p.marker);
        removeFile(p.stagedFirst);
        removeFile(p.stagedSecond);
        return fail(error, "cannot replace " + p.first, err);
    }
    step("replace second");
    if (::rename(p.stagedSecond.c_str(), p.second.c_str()) != 0) {
        putBackFirst(p, old, error);
        return false;
    }
    step("finish");
    // The renames reach the disk before the marker goes: the marker alone finishes nothing.
    const bool flushed = SyncFolder(dir);
    const int err = errno;
    removeFile(p.marker);
    step("done");
    return flushed || fail(error, "cannot flush " + dir, err);
}

FilePairRecovery RecoverFilePair(const std::string& dir, const FilePairNames& names)
{
    const PairPaths p(dir, names);
    if (pathExists(p.marker)) {
        for (const auto& [staged, target] :
             {std::pair{&p.stagedFirst, &p.first}, std::pair{&p.stagedSecond, &p.second}}) {
            if (pathExists(*staged) && ::rename(staged->c_str(), target->c_str()) != 0)
                return FilePairRecovery::Failed;
        }
        if (!SyncFolder(dir))
            return FilePairRecovery::Failed;
        // A marker left behind would later commit a half-staged pair.
        return ::unlink(p.marker.c_str()) == 0 || errno == ENOENT ? FilePairRecovery::RolledForward
                                                                  : FilePairRecovery::Failed;
    }
    bool found = false;
    for (const std::string* staged : {&p.stagedFirst, &p.stagedSecond}) {
        if (pathExists(*staged)) {
            found = true;
            removeFile(*staged);
        }
    }
    return found ? FilePairRecovery::RolledBack : FilePairRecovery::Clean;
}

}  // namespace ql
