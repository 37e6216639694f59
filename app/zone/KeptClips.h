#pragma once
// Clips handed over and not yet stored in the collection. Each is kept as a file in a folder of
// the program's own from before its sender is told it was taken, so whatever ends the program
// (an exit, a kill, a power cut) the next start offers it again; its file goes once the clip is
// stored or the user discarded it.
#include "app/handover/HandOver.h"

#include <string>
#include <vector>

namespace ql {

// Below the program's folder.
inline constexpr char kKeptClipsFolder[] = "Waiting clips/";

// The kept clips of `folder`, oldest first, each with Kept naming its file. Files that are no
// kept clip are left alone.
std::vector<ClipHandOver> LoadKeptClips(const std::string& folder);
// Keeps a clip that has no file yet, after those already kept, durably (file and folders
// flushed); sets Kept. False when it could not be written (the reason is logged).
[[nodiscard]] bool KeepClip(ClipHandOver& clip, const std::string& folder);
// Removes the clip's file, if it has one, for good: a removal lost to a power cut would offer
// a stored clip again.
void ForgetKeptClip(ClipHandOver& clip);

}  // namespace ql
