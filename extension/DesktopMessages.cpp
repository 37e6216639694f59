/*
 * Shows a message as a desktop notification titled "Quillory", or prints it to standard error when
 * sending fails.
 */
#include "extension/DesktopMessages.h"

#include "platform/core/DesktopNotification.h"

#include <cstdio>

namespace ql::brimhook {

void DesktopMessages::ShowMessage(const std::string& text)
{
    if (!SendDesktopNotification("Quillory", text))
        std::fprintf(stderr, "Quillory: %s\n", text.c_str());
}

}  // namespace ql::brimhook
