#pragma once
// The capture extension's messages without the program's toolkit: a desktop notification
// through the session bus when a notification service answers, else a line on the standard
// error stream.
#include "foundation/Dialogs.h"

namespace ql::brimhook {

class DesktopMessages final : public Dialogs {
public:
    void ShowMessage(const std::string& text) override;
};

}  // namespace ql::brimhook
