/*
 * Keeps clips as numbered files in one folder. KeptNames lists the files whose names are eight
 * digits plus ".clip", sorted so that name order is number order. KeepClip writes the next number,
 * LoadKeptClips reads the files back oldest first, and ForgetKeptClip deletes one. A clip's Kept
 * field holds its file's path and marks the clip as stored, so a clip is never written twice and
 * only kept clips are removed.
 */
#include "app/zone/KeptClips.h"

#include "foundation/PageLimit.h"
#include "platform/core/ErrorLog.h"
#include "platform/core/SafeFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace ql {

namespace {

namespace fs = std::filesystem;

constexpr char kSuffix[] = ".clip";
constexpr std::size_t kNumberDigits = 8;

// "00000012.clip" and the like: the number orders the clips.
bool IsKeptName(const std::string& name)
{
    // sizeof counts the terminator, so a valid name is 8 + 5 = 13 characters, as in
    // "00000012.clip".
    return name.size() == kNumberDigits + sizeof(kSuffix) - 1 && name.ends_with(kSuffix) &&
           std::all_of(name.begin(), name.begin() + kNumberDigits, [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> KeptNames(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // An error opening or stepping through the folder ends the listing quietly; a missing folder
    // gives an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (std::string name = it->path().filename().string(); IsKeptName(name))
            names.push_back(std::move(name));
    // Fixed-width zero padding makes text order match number order: "00000009" sorts before
    // "00000010".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// A kept clip's file: the hand-over's three lines (file, URL, title), each ended by CR LF, then
// the clip's text as it was taken.
std::vector<ClipHandOver> LoadKeptClips(const std::string& folder)
{
    std::vector<ClipHandOver> clips;
    for (const std::string& name : KeptNames(folder)) {
        const std::string path = folder + name;
        std::optional<std::string> bytes = ReadFileBytes(path, kMaxPageBytes + 64 * 1024);
        std::size_t end = 0;
        // Each search starts just past the previous CR LF. For "a\r\nb\r\nc\r\ntext" the searches
        // find 1, 4 and 7, so the header is bytes 0–6 and the text starts at 9.
        for (int line = 0; bytes && line < 3 && end != std::string::npos; ++line)
            end = bytes->find("\r\n", line ? end + 2 : 0);
        // An unreadable file, or one with fewer than three line ends, is skipped and left on disk.
        if (!bytes || end == std::string::npos) {
            LogError("kept clips", "\"" + path + "\" could not be read; it stays where it is");
            continue;
        }
        ClipHandOver clip = ParseHandOverText(std::string_view(*bytes).substr(0, end));
        clip.Text = bytes->substr(end + 2);
        // A loaded clip already has its file, so KeepClip will not write it again.
        clip.Kept = path;
        clips.push_back(std::move(clip));
    }
    return clips;
}

bool KeepClip(ClipHandOver& clip, const std::string& folder)
{
    if (!clip.Kept.empty())
        return true;
    std::error_code ec;
    // A folder made now must outlast a power cut as its files do.
    if (fs::create_directories(folder, ec) && !SyncFolder(fs::path(folder).parent_path().parent_path().string())) {
        LogError("kept clips", "the folder \"" + folder + "\" could not be flushed to the disk");
        return false;
    }
    const std::vector<std::string> names = KeptNames(folder);
    // For example, if the last file is "00000012.clip" the next is 13; with no files the first is
    // 1.
    const unsigned long next = names.empty() ? 1 : std::stoul(names.back().substr(0, kNumberDigits)) + 1;
    char name[32];
    std::snprintf(name, sizeof name, "%0*lu%s", static_cast<int>(kNumberDigits), next, kSuffix);
    const std::string path = folder + name;
    std::string error;
    // The three header lines come first, in the order LoadKeptClips parses them.
    if (!WriteFileAtomic(path, clip.File + "\r\n" + clip.Url + "\r\n" + clip.Title + "\r\n" + clip.Text, &error)) {
        LogError("kept clips", "the clip \"" + clip.Title + "\" could not be kept in \"" + path + "\": " + error);
        return false;
    }
    clip.Kept = path;
    return true;
}

void ForgetKeptClip(ClipHandOver& clip)
{
    if (clip.Kept.empty())
        return;
    std::error_code ec;
    // Syncing the file's folder makes the removal durable. Kept is cleared even when this fails.
    if (!fs::remove(clip.Kept, ec) || !SyncFolder(fs::path(clip.Kept).parent_path().string()))
        LogError("kept clips", "\"" + clip.Kept + "\" could not be removed for good; the next start may offer \"" +
                                   clip.Title + "\" again");
    clip.Kept.clear();
}

}  // namespace ql
