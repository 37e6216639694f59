/*
 * Drives EditCommandRouter through fake ports that all append to one shared log, so each test
 * checks exactly which calls reached the browse view, HTML control, text editor and pickers, and
 * in what order. The fixture gives the router a view field it can reassign and a fixed clock.
 * Sweep replays every toolbar tag in one view to map which tags act at all.
 */
#include "app/editor/EditCommandRouter.h"
#include "platform/gui/HtmlEditCommands.h"
#include "tests/app/editor/FakeEditCommandPorts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace ql {
namespace {

using test::editcmd::FakeBrowse;
using test::editcmd::FakeHtml;
using test::editcmd::FakePickers;
using test::editcmd::FakeText;
using test::editcmd::Log;
using Lines = std::vector<std::string>;

// The struct is returned without normalising, so tm_year counts from 1900, tm_mon from zero, and
// tm_wday is set by hand to match the expected weekday.
std::tm Saturday()
{
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 1;
    t.tm_wday = 6;
    return t;
}

struct RouterTest : ::testing::Test {
    Log log;
    FakeBrowse browse{log};
    FakeHtml html{log};
    FakeText text{log};
    FakePickers pickers{log};
    int view = 1;
    // The router reads the view through this lambda on each call, so assigning `view` switches
    // views between calls without rebuilding anything.
    EditCommandRouter router{[this] { return view; }, browse, html, text, pickers, [] { return Saturday(); }};

    // What each sender tag does in `v`, separators (0) and numbers outside the table included.
    std::map<int, Lines> Sweep(int v)
    {
        view = v;
        std::map<int, Lines> done;
        // A tag is kept only if it logged something, so a missing key means the handler did
        // nothing for it.
        for (int tag = -1; tag <= 23; ++tag) {
            // Cleared for each tag so every entry holds only that tag's lines.
            log.lines.clear();
            router.tbBoldClick(tag);
            if (!log.lines.empty())
                done[tag] = log.lines;
        }
        return done;
    }
};

TEST_F(RouterTest, BrowseViewRunsOnlyTheDocumentCommandsOfTheEditMenu)
{
    std::map<int, Lines> expected{
        {16, {"browse doc 11"}},     {17, {"browse copy"}}, {18, {"browse doc 13"}},
        {20, {"browse select all"}}, {21, {"browse find"}},
    };
    EXPECT_EQ(Sweep(0), expected);
}

TEST_F(RouterTest, TextViewRunsTheEditorsOwnOperationsAndNothingElse)
{
    std::map<int, Lines> expected{
        {14, {"text undo"}},   {16, {"text cut"}},        {17, {"text copy"}}, {18, {"text paste"}},
        {19, {"text delete"}}, {20, {"text select all"}}, {21, {"text find"}},
    };
    EXPECT_EQ(Sweep(2), expected);
    // Views 3 and -1 are outside the three views, and every tag is ignored there.
    EXPECT_TRUE(Sweep(3).empty());
    EXPECT_TRUE(Sweep(-1).empty());
}

TEST_F(RouterTest, FailuresOfTheControlsNeverLeaveTheHandlers)
{
    html.throwOnExec = true;
    view = 1;
    // With exec throwing, each handler must catch the failure itself, and nothing reaches the log.
    EXPECT_NO_THROW(router.tbBoldClick(1));
    EXPECT_NO_THROW(router.PickFontColor());
    EXPECT_NO_THROW(router.FontSizeListChange(3));
    EXPECT_FALSE(router.dtDisplayChanged(true));  // the refresh failed: the toolbar stays
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(RouterTest, FontColourStartsFromTheSelectionsColourAndAppliesTheChosenOne)
{
    html.reads[web::DECMD_GETFORECOLOR] = {com::S_OK, com::Variant::Text("#ff8000")};
    pickers.color = 0x00FF00u;  // green
    router.tbBoldClick(4);
    ASSERT_EQ(pickers.shownWith.size(), 1u);
    // The picker works with red in the low byte: the text #ff8000 arrives as 0x0080FF, and the
    // chosen 0x00FF00 is sent back as #00ff00.
    EXPECT_EQ(pickers.shownWith[0], 0x0080FFu);
    EXPECT_EQ(log.lines, (Lines{"exec 5015 0", "exec 5046 0 [#00ff00]"}));

    // Cancelled: nothing is applied; an unreadable colour shows no dialog at all.
    log.lines.clear();
    pickers.color.reset();
    router.PickFontColor();
    EXPECT_EQ(log.lines, (Lines{"exec 5015 0"}));
    html.reads[web::DECMD_GETFORECOLOR] = {com::E_FAIL, {}};
    router.PickFontColor();
    // The second dialog is from the cancelled call; the failed read opens none.
    EXPECT_EQ(pickers.shownWith.size(), 2u);
}

TEST_F(RouterTest, FontSizeAndNameAreAppliedOnlyWhileTheControlAllowsThem)
{
    html.status[web::DECMD_SETFONTSIZE] = 11;  // a mixed selection still takes a size
    router.FontSizeListChange(3);
    // The size sent is one above the list index, so index 3 sends 4; the focus goes back whether
    // or not the size applied.
    EXPECT_EQ(log.lines, (Lines{"exec 5045 2 [4]", "focus"}));

    log.lines.clear();
    html.status[web::DECMD_SETFONTSIZE] = 1;  // disabled
    router.FontSizeListChange(0);
    html.status[web::DECMD_SETFONTNAME] = 0;  // not supported
    router.FontListChange("Serif");
    EXPECT_EQ(log.lines, (Lines{"focus", "focus"}));

    // The name goes to the control as it is; encoding it for a script is the control's work.
    log.lines.clear();
    html.status[web::DECMD_SETFONTNAME] = 3;
    router.FontListChange("Bad \"Font\" </script>");
    EXPECT_EQ(log.lines, (Lines{"exec 5044 2 [Bad \"Font\" </script>]", "focus"}));
}

TEST_F(RouterTest, BackgroundColourAndPicture)
{
    pickers.color = 0x0000FFu;
    router.nBGColorClick();
    ASSERT_EQ(pickers.shownWith.size(), 1u);
    EXPECT_EQ(pickers.shownWith[0], 0x302010u);
    // Same byte order: the picked 0x0000FF is written as #ff0000.
    EXPECT_EQ(log.lines, (Lines{"bgColor #ff0000"}));

    log.lines.clear();
    html.background.reset();  // no document: no dialog
    router.nBGColorClick();
    EXPECT_EQ(pickers.shownWith.size(), 1u);
    // No picture is set in the fake, so the picker returns nothing and nothing is logged.
    router.nBGPictureClick();  // cancelled
    pickers.picture = "/home/u/My Pictures/sky.jpg";
    router.nBGPictureClick();
    EXPECT_EQ(log.lines, (Lines{"background /home/u/My Pictures/sky.jpg"}));
}

TEST_F(RouterTest, DateAndTimeGoesToTheCaretOfTheActiveView)
{
    view = 2;
    text.text = "first line\nsecond";
    text.caret = 0;
    router.InsertDateTime1Click();
    // The stamp is 30 characters long, so the caret moves from 0 to just after it.
    EXPECT_EQ(text.text, "03/07/2026 09:05:01 (Saturday)first line\nsecond");
    EXPECT_EQ(text.caret, 30);

    // A view that refuses edits is left alone.
    text.editable = false;
    router.InsertDateTime1Click();
    EXPECT_EQ(text.text, "03/07/2026 09:05:01 (Saturday)first line\nsecond");

    view = 1;
    html.selectionHtml = "<b>old</b>";
    router.InsertDateTime1Click();
    // In the HTML view, the stamp replaces the selected markup instead of going in front of it.
    EXPECT_EQ(html.selectionHtml, "03/07/2026 09:05:01 (Saturday)");

    view = 0;
    log.lines.clear();
    router.InsertDateTime1Click();
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(RouterTest, HighlightWrapsTheSelectionAndTheLineReplacesIt)
{
    html.selectionHtml = "some <i>words</i>";
    router.HighlightBClick();
    EXPECT_EQ(html.selectionHtml, "<span style=\"background-color: #FFFF00\">some <i>words</i></span>");
    router.nInsertLineClick();
    EXPECT_EQ(html.selectionHtml, "<HR>");
    router.nFontClick();
    EXPECT_EQ(log.lines.back(), "exec 5009 1");
}

TEST_F(RouterTest, EditMenuShortcutsRunOnlyWhatTheActiveViewAllowsNow)
{
    view = 2;
    text.hasSelection = false;
    router.EditMenuCommand(16);  // Ctrl+X without a selection
    router.EditMenuCommand(14);  // nothing to undo
    // The router checks whether each command is available on the fake at the moment of the call,
    // so Cut needs a selection and Undo needs something to undo.
    EXPECT_TRUE(log.lines.empty());
    text.hasSelection = true;
    text.canUndo = true;
    router.EditMenuCommand(16);
    router.EditMenuCommand(14);
    router.EditMenuCommand(20);  // Select All is always there
    EXPECT_EQ(log.lines, (Lines{"text cut", "text undo", "text select all"}));

    log.lines.clear();
    view = 1;
    html.status[web::DECMD_UNDO] = 1;
    router.EditMenuCommand(14);
    router.EditMenuCommand(21);
    // With Undo's status at 1 it is dropped, so the single exec comes from the other command.
    EXPECT_EQ(log.lines, (Lines{"exec 5008 1"}));
}

}  // namespace
}  // namespace ql
