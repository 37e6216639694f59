#pragma once
// Clips that still waited for their Save homepage dialog when the program ended. Each is kept
// as a file in a folder of the program's own, and the next start offers it again; its file goes
// once the user has answered its dialog.
#include "app/handover/HandOver.h"

#include <string>
#include <vector>

namespace ql {

// Below the program's folder.
inline constexpr char kKeptClipsFolder[] = "Waiting clips/";

// The kept clips of `folder`, oldest first, each with Kept naming its file. Files that are no
// kept clip are left alone.
std::vector<ClipHandOver> LoadKeptClips(const std::string& folder);
// Keeps a clip that has no file yet, after those already kept; sets Kept. False when it could
// not be written (the reason is logged).
[[nodiscard]] bool KeepClip(ClipHandOver& clip, const std::string& folder);
// Removes the clip's file, if it has one.
void ForgetKeptClip(ClipHandOver& clip);

}  // namespace ql
