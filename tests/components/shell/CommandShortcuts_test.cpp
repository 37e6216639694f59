/*
 * Checks that shortcut codes and key texts convert both ways, and that the command shortcut table
 * is parsed from its texts only when needed.
 */
#include <gtest/gtest.h>

#include "components/shell/CommandShortcuts.h"

using namespace ql::shellctl;

namespace {

TEST(CommandShortcuts, CodesAndTexts)
{
    EXPECT_EQ(ShortCutToText(0x4041), "Ctrl+A");
    EXPECT_EQ(ShortCutToText(0x2E), "Del");
    EXPECT_EQ(ShortCutToText(0x74), "F5");
    EXPECT_EQ(ShortCutToText(0x6041), "Shift+Ctrl+A");
    // A code with no key name prints as "#" and its decimal value, and with a modifier the whole
    // code is printed: 0x4013 is 16403.
    EXPECT_EQ(ShortCutToText(0x13), "#19");
    EXPECT_EQ(ShortCutToText(0x4013), "Ctrl+#16403");
    EXPECT_EQ(ShortCutToText(0x63), "3");
    EXPECT_EQ(ShortCutToText(0x87), "F24");
    EXPECT_EQ(ShortCutToText(0x28), "Down");

    EXPECT_EQ(TextToShortCut("ctrl+a"), 0x4041);
    EXPECT_EQ(TextToShortCut("^C"), 0x4043);
    EXPECT_EQ(TextToShortCut("Alt+Shift+F2"), 0xA071);
    // A text that ends after a modifier, names no known key, or is empty gives 0.
    EXPECT_EQ(TextToShortCut("Ctrl+"), 0);
    EXPECT_EQ(TextToShortCut("Ctrl+Entf"), 0);
    EXPECT_EQ(TextToShortCut(""), 0);
    EXPECT_EQ(TextToShortCut("pgdn"), 0x22);
    // Texts of codes past the byte range parse to those codes.
    EXPECT_EQ(TextToShortCut("#300"), 300);
    // Each code's text must parse back to that same code.
    for (TShortCut code : {0x08, 0x41, 0x2D, 0x70, 0x4030, 0x2020, 0xA026})
        EXPECT_EQ(TextToShortCut(ShortCutToText(code)), code) << code;
}

TEST(CommandShortcuts, TableIsParsedOnceAndUnknownTextsGiveNoKey)
{
    LoadCommandShortcutTexts();
    auto& table = CommandShortcuts();
    EXPECT_EQ(table[0].keyText, "Ctrl+A");
    EXPECT_EQ(table[6].keyText, "F2");
    table[1].keyText = "Entf";  // a translation no key text spells
    const int before = CommandShortcutParseCount();
    EnsureCommandShortcuts();
    EnsureCommandShortcuts();
    // Only one of the two Ensure calls parses, and that parse picks up the edited text, so
    // table[1] becomes 0.
    EXPECT_EQ(CommandShortcutParseCount(), before + 1);
    EXPECT_EQ(table[0].code, 0x4041);
    EXPECT_EQ(table[1].code, 0);
    EXPECT_EQ(table[2].code, 0x4043);
    EXPECT_EQ(table[3].code, 0x4058);
    EXPECT_EQ(table[4].code, 0x4056);
    EXPECT_EQ(table[5].code, 0x74);
    EXPECT_EQ(table[6].code, 0x71);
    EXPECT_EQ(table[5].command, ShellCommand::Refresh);
}

}  // namespace
