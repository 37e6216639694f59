/*
 * Converts shortcut codes to texts such as "Ctrl+A" and back, and keeps the seven command
 * shortcuts in one static table. ShortCutToText writes the modifier prefixes and then the key's
 * name; TextToShortCut strips the prefixes and finds the key by matching what is left against
 * generated texts. LoadCommandShortcutTexts fills the table's key texts, and
 * EnsureCommandShortcuts turns them into codes only once per load, tracked by the file-level flag
 * and counter.
 */
#include "components/shell/CommandShortcuts.h"

#include <strings.h>

namespace ql::shellctl {

namespace {

// Only the low byte is named: 0x61 gives "1" (0x61 - 0x30) and 0x70 gives "F1" (0x70 - 0x6F). A
// byte with no name falls back to '#' and the whole code in decimal, modifiers included, so 0x4001
// gives "#16385".
std::string KeyName(TShortCut code)
{
    unsigned key = code & 0xFF;
    switch (key) {
    case 0x08:
        return "BkSp";
    case 0x09:
        return "Tab";
    case 0x0D:
        return "Enter";
    case 0x1B:
        return "Esc";
    case 0x2D:
        return "Ins";
    case 0x2E:
        return "Del";
    default:
        break;
    }
    static const char* const kNav[] = {"Space", "PgUp", "PgDn", "End", "Home", "Left", "Up", "Right", "Down"};
    if (key >= 0x20 && key <= 0x28)
        return kNav[key - 0x20];
    if ((key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A))
        return std::string(1, static_cast<char>(key));
    if (key >= 0x60 && key <= 0x69)
        return std::string(1, static_cast<char>(key - 0x30));
    if (key >= 0x70 && key <= 0x87)
        return "F" + std::to_string(key - 0x6F);
    return "#" + std::to_string(code);
}

// Needs at <= text.size(), which TextToShortCut keeps by moving only past a prefix that matched; a
// larger `at` would make the unsigned difference wrap.
bool StartsWithNoCase(const std::string& text, std::size_t at, const char* prefix)
{
    std::size_t n = std::char_traits<char>::length(prefix);
    return text.size() - at >= n && strncasecmp(text.c_str() + at, prefix, n) == 0;
}

int parseCount = 0;
bool parsed = false;

}  // namespace

std::string ShortCutToText(TShortCut code)
{
    std::string text;
    if (code & scShift)
        text += "Shift+";
    if (code & scCtrl)
        text += "Ctrl+";
    if (code & scAlt)
        text += "Alt+";
    return text + KeyName(code);
}

// Prefixes may come in any order and may repeat. "^shift+a" sets Ctrl and Shift and leaves "a",
// which matches code 0x41's text "A" without regard to case, giving 0x6041.
TShortCut TextToShortCut(const std::string& text)
{
    TShortCut modifiers = 0;
    std::size_t at = 0;
    for (;;) {
        if (StartsWithNoCase(text, at, "Shift+")) {
            modifiers |= scShift;
            at += 6;
        } else if (StartsWithNoCase(text, at, "^")) {
            modifiers |= scCtrl;
            at += 1;
        } else if (StartsWithNoCase(text, at, "Ctrl+")) {
            modifiers |= scCtrl;
            at += 5;
        } else if (StartsWithNoCase(text, at, "Alt+")) {
            modifiers |= scAlt;
            at += 4;
        } else {
            break;
        }
    }
    // The first code that matches wins, so a code below 256 is found before any higher code whose
    // low byte names the same key.
    std::string rest = text.substr(at);
    if (rest.empty())
        return 0;
    // The codes past 255 carry modifier bits of their own; the range is the one the key texts
    // have always been matched against.
    for (unsigned code = 8; code <= 597; ++code)
        if (strcasecmp(rest.c_str(), ShortCutToText(static_cast<TShortCut>(code)).c_str()) == 0)
            return static_cast<TShortCut>(code | modifiers);
    return 0;
}

std::array<CommandShortcut, 7>& CommandShortcuts()
{
    static std::array<CommandShortcut, 7> table{{
        {ShellCommand::SelectAll, ShConst::SShortcutSelectAll, {}, 0},
        {ShellCommand::Delete, ShConst::SShortcutDelete, {}, 0},
        {ShellCommand::Copy, ShConst::SShortcutCopy, {}, 0},
        {ShellCommand::Cut, ShConst::SShortcutCut, {}, 0},
        {ShellCommand::Paste, ShConst::SShortcutPaste, {}, 0},
        {ShellCommand::Refresh, ShConst::SShortcutRefresh, {}, 0},
        {ShellCommand::Rename, ShConst::SShortcutRename, {}, 0},
    }};
    return table;
}

void LoadCommandShortcutTexts()
{
    for (auto& entry : CommandShortcuts())
        entry.keyText = LoadShConst(entry.text);
    parsed = false;  // codes parsed from older texts no longer hold
}

// Meant to run after LoadCommandShortcutTexts. If it runs before, it parses the empty texts, and
// the codes stay 0 until the next load clears the flag.
void EnsureCommandShortcuts()
{
    if (parsed)
        return;
    for (auto& entry : CommandShortcuts())
        entry.code = TextToShortCut(entry.keyText);
    parsed = true;
    ++parseCount;
}

int CommandShortcutParseCount() { return parseCount; }

}  // namespace ql::shellctl
