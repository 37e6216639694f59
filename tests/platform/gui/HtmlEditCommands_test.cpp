/*
 * Checks how ExecuteEditCommand and QueryEditCommand turn editing-command numbers into work on a
 * DocumentEngine, using FakeDocumentEngine, which records each script expression and answers from
 * the first rule whose text it contains, and FakeDialogs for the prompts. Formatting numbers
 * become document.execCommand scripts, clipboard and history numbers go to the engine's own
 * editing commands, and prompting numbers consult the dialogs first. The fixture sends every call
 * through one engine and one dialogs object, so each test inspects engine.bodies, engine.executed
 * and dialogs.asked after its calls; status is checked as raw bit values and failures as HRESULTs.
 */
#include "platform/gui/HtmlEditCommands.h"
#include "platform/core/com/OleCommandTarget.h"
#include "tests/platform/gui/FakeDocumentEngine.h"

#include <gtest/gtest.h>

namespace ql::web {
namespace {

using namespace ql::com;
using test::FakeDocumentEngine;

// Answers every prompt with fixed values and counts each prompt in `asked`; with `answer` false
// the prompt reports a cancel even though it still fills in the value.
class FakeDialogs : public EditDialogs {
public:
    bool answer = true;
    // A path with a space and a hash, so the inserted image must arrive as a percent-encoded file
    // URL, as the insertImage expectation shows.
    std::string source = "/tmp/pic #1.png";
    // Contains double quotes, so the createLink script must carry them JSON-escaped.
    std::string url = "http://example.org/?a=\"b\"";
    Font font;
    // The font the command handed in, kept before it is overwritten with `font`, so a test can
    // check what the dialog started from.
    Font shown;
    int asked = 0;
    bool AskImageSource(std::string& s) override
    {
        ++asked;
        s = source;
        return answer;
    }
    bool AskLinkUrl(std::string& u) override
    {
        ++asked;
        u = url;
        return answer;
    }
    bool AskFont(Font& f) override
    {
        ++asked;
        shown = f;
        f = font;
        return answer;
    }
};

struct EditCommandsTest : ::testing::Test {
    FakeDocumentEngine engine;
    FakeDialogs dialogs;
    // Defaults to the don't-prompt option, an empty input and no output, the form the formatting
    // tests use.
    HRESULT Exec(std::int32_t cmd, std::uint32_t option = OLECMDEXECOPT_DONTPROMPTUSER, const Variant& in = {},
                 Variant* out = nullptr)
    {
        return ExecuteEditCommand(engine, dialogs, cmd, option, in, out);
    }
};

TEST_F(EditCommandsTest, FormattingNumbersRunTheirDocumentCommands)
{
    // Every script answers true; an answer of false makes the same commands report
    // OLECMDERR_E_DISABLED, as the last test shows.
    engine.defaultValue = "true";
    const std::pair<std::int32_t, const char*> map[] = {
        {DECMD_BOLD, "bold"},
        {DECMD_ITALIC, "italic"},
        {DECMD_UNDERLINE, "underline"},
        {DECMD_ORDERLIST, "insertOrderedList"},
        {DECMD_UNORDERLIST, "insertUnorderedList"},
        {DECMD_OUTDENT, "outdent"},
        {DECMD_INDENT, "indent"},
        {DECMD_JUSTIFYLEFT, "justifyLeft"},
        {DECMD_JUSTIFYCENTER, "justifyCenter"},
        {DECMD_JUSTIFYRIGHT, "justifyRight"},
        {DECMD_DELETE, "delete"},
    };
    for (auto [cmd, name] : map) {
        // Cleared for each number so every command is shown to run exactly one script.
        engine.bodies.clear();
        EXPECT_EQ(Exec(cmd), S_OK) << cmd;
        ASSERT_EQ(engine.bodies.size(), 1u) << cmd;
        EXPECT_EQ(engine.bodies[0], std::string("document.execCommand(\"") + name + "\",false,null)") << cmd;
    }
    // None of these numbers may reach the engine's native editing commands.
    EXPECT_TRUE(engine.executed.empty());
}

TEST_F(EditCommandsTest, ClipboardAndHistoryUseTheEnginesOwnCommands)
{
    const std::pair<std::int32_t, EditingCommand> map[] = {
        {DECMD_CUT, EditingCommand::Cut},     {DECMD_COPY, EditingCommand::Copy},
        {DECMD_PASTE, EditingCommand::Paste}, {DECMD_UNDO, EditingCommand::Undo},
        {DECMD_REDO, EditingCommand::Redo},   {DECMD_SELECTALL, EditingCommand::SelectAll},
    };
    for (auto [cmd, editing] : map) {
        engine.executed.clear();
        EXPECT_EQ(Exec(cmd), S_OK);
        ASSERT_EQ(engine.executed.size(), 1u);
        EXPECT_EQ(engine.executed[0], editing);
    }
    // The native commands run no script at all.
    EXPECT_TRUE(engine.bodies.empty());
    // When the engine refuses the native command, the result is OLECMDERR_E_DISABLED rather than a
    // general failure.
    engine.canExecute = false;
    EXPECT_EQ(Exec(DECMD_PASTE), OLECMDERR_E_DISABLED);
}

TEST_F(EditCommandsTest, ValuesGoInJsonEncoded)
{
    engine.defaultValue = "true";
    // A font name built to close the string and call a function must still arrive as a single JSON
    // string literal with its quotes escaped.
    EXPECT_EQ(Exec(DECMD_SETFONTNAME, 2, Variant(u"A\"); alert(1); (\"")), S_OK);
    EXPECT_EQ(engine.bodies.back(), R"(document.execCommand("fontName",false,"A\"); alert(1); (\""))");
    EXPECT_EQ(Exec(DECMD_SETFONTSIZE, 2, Variant(u"5")), S_OK);
    EXPECT_EQ(engine.bodies.back(), R"(document.execCommand("fontSize",false,"5"))");
    EXPECT_EQ(Exec(DECMD_SETFORECOLOR, 0, Variant(u"#ff0000")), S_OK);
    EXPECT_EQ(engine.bodies.back(), R"(document.execCommand("foreColor",false,"#ff0000"))");
    // A byte array is not accepted as a text value and gives DISP_E_TYPEMISMATCH.
    EXPECT_EQ(Exec(DECMD_SETFONTSIZE, 2, Variant::Bytes({1})), DISP_E_TYPEMISMATCH);
}

TEST_F(EditCommandsTest, ReadingCommandsGiveTheControlsValues)
{
    // Each rule matches the quoted command name, so each query gets its own answer; the rgb()
    // colour must be handed back as hex.
    engine.Answer("\"foreColor\"", R"x("rgb(255, 0, 0)")x");
    engine.Answer("\"fontName\"", R"("\"Times New Roman\", serif")");
    engine.Answer("\"fontSize\"", R"("")");
    Variant out;
    EXPECT_EQ(Exec(DECMD_GETFORECOLOR, 0, {}, &out), S_OK);
    EXPECT_EQ(out.ToUtf8(), "#ff0000");
    EXPECT_EQ(Exec(DECMD_GETFONTNAME, 2, {}, &out), S_OK);
    // Only the first family of a quoted font list is returned, without its quotes or the fallback.
    EXPECT_EQ(out.ToUtf8(), "Times New Roman");
    EXPECT_EQ(Exec(DECMD_GETFONTSIZE, 2, {}, &out), S_OK);
    EXPECT_TRUE(out.IsNull());  // no size: the editor then shows "3"
}

TEST_F(EditCommandsTest, PromptingCommandsAskAndCancelCleanly)
{
    engine.defaultValue = "true";
    // DODEFAULT on the image command prompts, so `asked` goes from 0 to 1.
    EXPECT_EQ(Exec(DECMD_IMAGE, OLECMDEXECOPT_DODEFAULT), S_OK);
    EXPECT_EQ(dialogs.asked, 1);
    // The selection is kept while the prompt asks and put back by the command's own script.
    EXPECT_EQ(engine.bodies.back(),
              R"(Q.restoreSelection()&&document.execCommand("insertImage",false,"file:///tmp/pic%20%231.png"))");
    EXPECT_EQ(engine.bodies[engine.bodies.size() - 2], "Q.keepSelection()");
    EXPECT_EQ(Exec(DECMD_HYPERLINK, OLECMDEXECOPT_DONTPROMPTUSER), S_OK);  // no value: asks anyway
    EXPECT_EQ(engine.bodies.back(),
              R"(Q.restoreSelection()&&document.execCommand("createLink",false,"http://example.org/?a=\"b\""))");
    // Given a URL, the link command does not prompt: `asked` stays at 2.
    EXPECT_EQ(Exec(DECMD_HYPERLINK, OLECMDEXECOPT_DONTPROMPTUSER, Variant(u"http://x/")), S_OK);
    EXPECT_EQ(dialogs.asked, 2);
    dialogs.answer = false;
    std::size_t before = engine.bodies.size();
    // A cancelled prompt gives E_ABORT.
    EXPECT_EQ(Exec(DECMD_IMAGE, OLECMDEXECOPT_PROMPTUSER), E_ABORT);
    ASSERT_EQ(engine.bodies.size(), before + 2);  // no command, the selection put back
    EXPECT_EQ(engine.bodies.back(), "Q.restoreSelection()");
    // Find opens the engine's own find dialog.
    EXPECT_EQ(Exec(DECMD_FINDTEXT, OLECMDEXECOPT_PROMPTUSER), S_OK);
    EXPECT_EQ(engine.findDialogs, 1);
}

TEST_F(EditCommandsTest, FontDialogStartsFromTheSelectionAndAppliesOnlyChanges)
{
    // The dialog's starting values come from queryCommandValue and queryCommandState scripts, and
    // the first matching rule answers each of them.
    engine.Answer("queryCommandValue(\"fontName\")", R"("Arial")");
    engine.Answer("queryCommandValue(\"fontSize\")", R"("4")");
    engine.Answer("queryCommandValue(\"foreColor\")", R"x("rgb(0, 0, 0)")x");
    engine.Answer("queryCommandState(\"bold\")", "[true,true,true,false]");
    engine.Answer("queryCommandSupported", "[true,true,false,false]");
    engine.Answer("execCommand", "true");
    // The dialog hands back Arial at size 6 with a green colour; worked through, name Arial stays
    // Arial so no fontName runs, size 4 becomes 6 and black becomes #00ff00 so those run, and bold
    // and italic change while underline does not.
    dialogs.font = {"Arial", 6, false, true, false, "#00ff00"};
    EXPECT_EQ(Exec(DECMD_FONT, OLECMDEXECOPT_PROMPTUSER), S_OK);
    EXPECT_EQ(dialogs.shown.name, "Arial");
    EXPECT_EQ(dialogs.shown.size, 4);
    EXPECT_TRUE(dialogs.shown.bold);
    // The rgb() black read from the selection reaches the dialog as #000000.
    EXPECT_EQ(dialogs.shown.colour, "#000000");
    EXPECT_FALSE(engine.Ran("execCommand(\"fontName\""));
    EXPECT_TRUE(engine.Ran(R"(execCommand("fontSize",false,"6"))"));
    EXPECT_TRUE(engine.Ran(R"(execCommand("bold",false,null))"));
    EXPECT_TRUE(engine.Ran(R"(execCommand("italic",false,null))"));
    EXPECT_FALSE(engine.Ran(R"(execCommand("underline")"));
    EXPECT_TRUE(engine.Ran(R"(execCommand("foreColor",false,"#00ff00"))"));
}

TEST_F(EditCommandsTest, QueryStatusAnswersTheControlsBitValues)
{
    // Four flags give one status: an unsupported command wins over all, then a disabled one; an
    // enabled one is latched when the third flag is set, and ninched when the fourth is set too.
    EXPECT_EQ(CommandStatusBits(false, true, true, true), DECMDF_NOTSUPPORTED);
    EXPECT_EQ(CommandStatusBits(true, false, true, true), DECMDF_DISABLED);
    EXPECT_EQ(CommandStatusBits(true, true, false, false), DECMDF_ENABLED);
    EXPECT_EQ(CommandStatusBits(true, true, true, false), DECMDF_LATCHED);
    EXPECT_EQ(CommandStatusBits(true, true, true, true), DECMDF_NINCHED);

    engine.Answer("\"bold\"", "[true,true,true,false]");
    engine.Answer("\"italic\"", "[true,true,false,false]");
    engine.Answer("\"underline\"", "[true,false,false,false]");
    engine.Answer("\"fontSize\"", "[true,true,true,false]");
    engine.Answer("\"fontName\"", "[true,true,false,true]");
    // The answers are raw status values: bold's latched state gives 7, italic's enabled state 3
    // and underline's disabled state 1.
    EXPECT_EQ(QueryEditCommand(engine, DECMD_BOLD), 7);
    EXPECT_EQ(QueryEditCommand(engine, DECMD_ITALIC), 3);
    EXPECT_EQ(QueryEditCommand(engine, DECMD_UNDERLINE), 1);
    EXPECT_EQ(QueryEditCommand(engine, DECMD_SETFONTSIZE), 7);
    EXPECT_EQ(QueryEditCommand(engine, DECMD_GETFONTNAME), 3);  // reading has no latched state
    // Find has no rule of its own yet reports enabled.
    EXPECT_EQ(QueryEditCommand(engine, DECMD_FINDTEXT), 3);
    // An unknown number reports 0.
    EXPECT_EQ(QueryEditCommand(engine, 4242), 0);
    engine.canExecute = false;
    // Paste asks the engine whether it can execute, so a refusal gives the disabled value 1.
    EXPECT_EQ(QueryEditCommand(engine, DECMD_PASTE), 1);
    engine.canExecute = true;
    EXPECT_EQ(QueryEditCommand(engine, DECMD_UNDO), 3);
    engine.hasDocument = false;
    // Without a document even bold is disabled, and executing it fails with E_FAIL.
    EXPECT_EQ(QueryEditCommand(engine, DECMD_BOLD), 1);
    EXPECT_EQ(Exec(DECMD_BOLD), E_FAIL);
}

TEST_F(EditCommandsTest, UnknownNumbersAndThrownScriptsFail)
{
    // An unknown number is not supported.
    EXPECT_EQ(Exec(1234), OLECMDERR_E_NOTSUPPORTED);
    engine.Throw("execCommand");
    // A script that throws gives DISP_E_EXCEPTION, one that answers false gives disabled, and an
    // engine that cannot run scripts at all gives E_FAIL.
    EXPECT_EQ(Exec(DECMD_BOLD), DISP_E_EXCEPTION);
    engine.rules.clear();
    engine.defaultValue = "false";
    EXPECT_EQ(Exec(DECMD_BOLD), OLECMDERR_E_DISABLED);
    engine.engineFails = true;
    EXPECT_EQ(Exec(DECMD_BOLD), E_FAIL);
}

}  // namespace
}  // namespace ql::web
