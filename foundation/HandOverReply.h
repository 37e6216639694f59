#pragma once
// What the drop zone answers a clip hand-over, for the program's second start and the capture
// extension alike.
#include <cstdint>

namespace ql {

enum class HandOverReply : std::int64_t {
    Taken = 0,
    NoClipFile = 1,    // refused: the message names no readable clip file
    Busy = 2,          // refused: as many clips as may wait for their dialog already do
    ClipTooLarge = 3,  // refused: the clip file is larger than a page may be (kMaxPageBytes)
    NotKept = 4,       // refused: the clip could not be written safely to the program's folder
};

}  // namespace ql
