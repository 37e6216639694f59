#pragma once
// Whole-file reads and crash-safe writes. Every file the system writes goes through
// WriteFileAtomic: the bytes land in a temporary file in the same folder, are flushed, the
// temporary is renamed over the target and the folder is flushed, so a failed or interrupted
// write leaves the old file and a finished one survives a power cut. (Two ways keep the same
// promise more cheaply for big files: a pair of files is staged and committed by a marker, and
// an addition at a file's end is undone when torn, DurableAppend.h.)
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ql {

// Writes `bytes` to `path` atomically. Returns false (and leaves any old file untouched) when
// the folder is missing or the write, flush or rename fails; also when the folder cannot be
// flushed after the rename (the new bytes are in place then, but may not outlast a power cut).
// `error`, when given, receives a short reason in plain words.
[[nodiscard]] bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string* error = nullptr);
// The same with the bytes given in pieces, written one after another as they lie (a big file
// kept as many small texts is not copied into one first).
[[nodiscard]] bool WriteFileAtomic(const std::string& path, const std::vector<std::string_view>& pieces,
                                   std::string* error = nullptr);

// The longest file name WriteFileAtomic can write: its temporary's name ("." + name + ".tmp="
// + six letters) must fit within the 255 bytes a file name may have.
inline constexpr std::size_t kMaxAtomicFileNameBytes = 255 - 12;

// Flushes a folder's entries (renames, new and removed names) to the disk; false on failure.
// A file system that cannot flush folders at all (some shared and network folders answer
// EINVAL) counts as flushed: nothing more can be done there, and every save would fail.
[[nodiscard]] bool SyncFolder(const std::string& dir);

// Removes from `folder` the temporaries that writes of WriteFileAtomic left behind when their
// process died (only files named as it names them, and none a live write still holds). Gives
// the number removed.
std::size_t RemoveStaleTemporaries(const std::string& folder);

// The whole file as bytes, or nullopt when it cannot be opened or read or is no regular file
// (a pipe is refused without waiting for a writer). Reads at most
// `maxBytes` (the file counts as unreadable when it is larger).
std::optional<std::string> ReadFileBytes(const std::string& path, std::uint64_t maxBytes = UINT64_MAX);

bool FileExists(const std::string& path);       // a regular file (links followed)
bool DirectoryExists(const std::string& path);  // a folder (links followed)

// What a name is, links not followed: a link, folder, pipe or device is Other, and so is a name
// that cannot be looked up for another reason than its absence.
enum class PathKind { Missing, RegularFile, Other };
PathKind KindOfPath(const std::string& path);

// Which folder a path names (links followed): the same value for as long as that folder
// exists, another one once the path names a new folder.
struct FolderIdentity {
    std::uint64_t device = 0, inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};
std::optional<FolderIdentity> IdentifyFolder(const std::string& path);

}  // namespace ql
