/*
 * Turns the numbered DECMD_* editing commands into work on a DocumentEngine. A command number is
 * looked up in a fixed table, and the entry's kind chooses the route. Editing commands go to the
 * engine directly, and Script commands become a document.execCommand call run through
 * RunDomScript. Value commands read queryCommandValue, and Font, Hyperlink and Image commands
 * first ask the user through EditDialogs. Status queries read four flags from the page and fold
 * them into one DECMDF_* value in a fixed order of precedence.
 */
#include "platform/gui/HtmlEditCommands.h"

#include "platform/core/com/OleCommandTarget.h"
#include "platform/gui/CssValues.h"
#include "platform/gui/DomScript.h"
#include "platform/gui/ScriptDocument.h"
#include "platform/gui/WebUrls.h"

#include <cstdlib>

namespace ql::web {

using namespace ql::com;

namespace {

// The lookup scans this table in order and takes the first match. Entries of a kind other than
// Editing leave the editing field empty. DECMD_FONT and DECMD_GETFONTNAME share "fontName" but
// differ by kind, so one opens the dialog and the other reads the value.
constexpr EditCommandInfo kCommands[] = {
    {DECMD_BOLD, EditCommandKind::Script, "bold", {}},
    {DECMD_COPY, EditCommandKind::Editing, "copy", EditingCommand::Copy},
    {DECMD_CUT, EditCommandKind::Editing, "cut", EditingCommand::Cut},
    {DECMD_DELETE, EditCommandKind::Script, "delete", {}},
    {DECMD_FINDTEXT, EditCommandKind::Find, "", {}},
    {DECMD_FONT, EditCommandKind::Font, "fontName", {}},
    {DECMD_GETFONTNAME, EditCommandKind::Value, "fontName", {}},
    {DECMD_GETFONTSIZE, EditCommandKind::Value, "fontSize", {}},
    {DECMD_GETFORECOLOR, EditCommandKind::Value, "foreColor", {}},
    {DECMD_HYPERLINK, EditCommandKind::Hyperlink, "createLink", {}},
    {DECMD_IMAGE, EditCommandKind::Image, "insertImage", {}},
    {DECMD_INDENT, EditCommandKind::Script, "indent", {}},
    {DECMD_ITALIC, EditCommandKind::Script, "italic", {}},
    {DECMD_JUSTIFYCENTER, EditCommandKind::Script, "justifyCenter", {}},
    {DECMD_JUSTIFYLEFT, EditCommandKind::Script, "justifyLeft", {}},
    {DECMD_JUSTIFYRIGHT, EditCommandKind::Script, "justifyRight", {}},
    {DECMD_ORDERLIST, EditCommandKind::Script, "insertOrderedList", {}},
    {DECMD_OUTDENT, EditCommandKind::Script, "outdent", {}},
    {DECMD_PASTE, EditCommandKind::Editing, "paste", EditingCommand::Paste},
    {DECMD_REDO, EditCommandKind::Editing, "redo", EditingCommand::Redo},
    {DECMD_SELECTALL, EditCommandKind::Editing, "selectAll", EditingCommand::SelectAll},
    {DECMD_SETFONTNAME, EditCommandKind::Script, "fontName", {}},
    {DECMD_SETFONTSIZE, EditCommandKind::Script, "fontSize", {}},
    {DECMD_SETFORECOLOR, EditCommandKind::Script, "foreColor", {}},
    {DECMD_UNDERLINE, EditCommandKind::Script, "underline", {}},
    {DECMD_UNDO, EditCommandKind::Editing, "undo", EditingCommand::Undo},
    {DECMD_UNORDERLIST, EditCommandKind::Script, "insertUnorderedList", {}},
};

// With `restoreSelection`, the selection kept before a prompt is put back in the same script:
// the view taking the focus back meanwhile would move the selection again.
HRESULT Exec(DocumentEngine& engine, const std::string& command, const std::string& jsonValue,
             bool restoreSelection = false)
{
    // The script must yield boolean true for success; false, a non-boolean or no value all give
    // OLECMDERR_E_DISABLED.
    json::Value ok;
    // With the "&&" prefix, a false Q.restoreSelection() skips execCommand, and the command then
    // counts as disabled.
    HRESULT hr = RunDomScript(engine,
                              std::string(restoreSelection ? "Q.restoreSelection()&&" : "") + "document.execCommand(" +
                                  json::Quote(command) + ",false," + jsonValue + ")",
                              &ok);
    if (FAILED(hr))
        return hr;
    return ok.AsBool() && *ok.AsBool() ? S_OK : OLECMDERR_E_DISABLED;
}

// [supported, enabled, state, indeterminate] of a document command.
bool CommandState(DocumentEngine& engine, const std::string& command, bool state[4])
{
    std::string n = json::Quote(command);
    json::Value v;
    if (FAILED(RunDomScript(engine,
                            "[document.queryCommandSupported(" + n + "),document.queryCommandEnabled(" + n +
                                "),document.queryCommandState(" + n + "),document.queryCommandIndeterm(" + n + ")]",
                            &v)))
        return false;
    // Only a failed script makes this return false; a non-array or short array leaves the missing
    // flags false.
    const json::Array* a = v.AsArray();
    for (int i = 0; i < 4; ++i)
        state[i] = a && a->size() > static_cast<std::size_t>(i) && (*a)[i].AsBool() && *(*a)[i].AsBool();
    return true;
}

// How the engine names its standard font where the page names none.
constexpr char kEngineStandardFont[] = "-webkit-standard";

std::string QueryValue(DocumentEngine& engine, const std::string& command, bool& ok)
{
    json::Value v;
    ok = SUCCEEDED(RunDomScript(engine, "document.queryCommandValue(" + json::Quote(command) + ")", &v));
    // ok reports only that the script ran; a non-string result such as null gives "" with ok still
    // true.
    return ok && v.AsString() ? *v.AsString() : "";
}

// The font at the caret by name. Text without a font of its own (a new page) is in the engine's
// standard font, which the engine names only by its own generic name.
std::string CaretFontName(DocumentEngine& engine, bool& ok)
{
    const std::string css = QueryValue(engine, "fontName", ok);
    // This is a prefix test: "-webkit-standard" and anything starting with it map to the engine's
    // named standard family.
    if (css.rfind(kEngineStandardFont, 0) == 0)
        return engine.StandardFontFamily();
    return FirstFontFamily(css);
}

HRESULT RunFontDialog(DocumentEngine& engine, EditDialogs& dialogs)
{
    EditDialogs::Font font;
    bool ok = false;
    font.name = CaretFontName(engine, ok);
    // atoi gives 0 for "" or text that is not a number. Any size outside 1..7 falls back to 3: "5"
    // stays 5, while "" or "9" become 3.
    int size = std::atoi(QueryValue(engine, "fontSize", ok).c_str());
    font.size = size >= 1 && size <= 7 ? size : 3;
    font.colour = CssColorToHtmlColor(QueryValue(engine, "foreColor", ok));
    bool st[4];
    font.bold = CommandState(engine, "bold", st) && st[2];
    font.italic = CommandState(engine, "italic", st) && st[2];
    font.underline = CommandState(engine, "underline", st) && st[2];
    // The snapshot lets only what the user changed be sent. This matters for bold, italic and
    // underline, which execCommand toggles, so sending an unchanged one would flip it.
    const EditDialogs::Font before = font;
    if (!dialogs.AskFont(font))
        return E_ABORT;
    HRESULT hr = S_OK;
    // Every change is still attempted after a failure, and hr keeps the last failure seen.
    auto apply = [&](HRESULT r) {
        if (FAILED(r))
            hr = r;
    };
    if (!font.name.empty() && font.name != before.name)
        apply(Exec(engine, "fontName", json::Quote(font.name)));
    // A size outside 1..7 coming back from the dialog is skipped without an error.
    if (font.size != before.size && font.size >= 1 && font.size <= 7)
        apply(Exec(engine, "fontSize", json::Quote(std::to_string(font.size))));
    if (font.bold != before.bold)
        apply(Exec(engine, "bold", "null"));
    if (font.italic != before.italic)
        apply(Exec(engine, "italic", "null"));
    if (font.underline != before.underline)
        apply(Exec(engine, "underline", "null"));
    if (!font.colour.empty() && font.colour != before.colour)
        apply(Exec(engine, "foreColor", json::Quote(font.colour)));
    return hr;
}

}  // namespace

// Returns nullptr for a number that is not in the table.
const EditCommandInfo* FindEditCommand(std::int32_t decmd)
{
    for (const auto& c : kCommands)
        if (c.decmd == decmd)
            return &c;
    return nullptr;
}

// The order sets precedence: supported, enabled, latched and indeterminate together give
// DECMDF_NINCHED, since indeterminate is tested before latched.
std::int32_t CommandStatusBits(bool supported, bool enabled, bool latched, bool indeterminate)
{
    if (!supported)
        return DECMDF_NOTSUPPORTED;
    if (!enabled)
        return DECMDF_DISABLED;
    if (indeterminate)
        return DECMDF_NINCHED;
    if (latched)
        return DECMDF_LATCHED;
    return DECMDF_ENABLED;
}

HRESULT ExecuteEditCommand(DocumentEngine& engine, EditDialogs& dialogs, std::int32_t decmd, std::uint32_t option,
                           const Variant& in, Variant* out)
{
    // An unknown command is reported as not supported even without a document; `out` is cleared
    // only once both checks pass.
    const EditCommandInfo* info = FindEditCommand(decmd);
    if (!info)
        return OLECMDERR_E_NOTSUPPORTED;
    if (!engine.HasDocument())
        return E_FAIL;
    if (out)
        out->Clear();
    std::string value;
    switch (info->kind) {
    case EditCommandKind::Editing:
        return engine.ExecuteEditingCommand(info->editing) ? S_OK : OLECMDERR_E_DISABLED;
    case EditCommandKind::Find:
        return engine.ShowFindDialog() ? S_OK : E_FAIL;
    case EditCommandKind::Font:
        return RunFontDialog(engine, dialogs);
    case EditCommandKind::Value: {
        bool ok = false;
        // Only the font name goes through CaretFontName, so the engine's generic standard font
        // comes back under its real family name.
        std::string v = decmd == DECMD_GETFONTNAME ? CaretFontName(engine, ok)
                                                   : QueryValue(engine, info->engineCommand, ok);
        if (!ok)
            return E_FAIL;
        if (decmd == DECMD_GETFORECOLOR)
            v = CssColorToHtmlColor(v);
        // An empty value becomes Null, except for the colour, which is always given as text.
        if (out)
            *out = v.empty() && decmd != DECMD_GETFORECOLOR ? Variant::Null() : Variant::Text(v);
        return S_OK;
    }
    case EditCommandKind::Image:
    case EditCommandKind::Hyperlink: {
        std::string target = in.ToUtf8();
        // The user is prompted when asked to be or when no address came in. For example, option 2
        // with an empty in-value still prompts.
        bool prompt = option == OLECMDEXECOPT_PROMPTUSER || target.empty();
        if (prompt) {
            // The prompt takes the focus, and the selection goes with it: the command applies
            // to the selection as it was when the user asked.
            RunDomScript(engine, "Q.keepSelection()", nullptr);
            bool answered = info->kind == EditCommandKind::Image ? dialogs.AskImageSource(target)
                                                                 : dialogs.AskLinkUrl(target);
            if (!answered || target.empty()) {
                RunDomScript(engine, "Q.restoreSelection()", nullptr);
                return E_ABORT;
            }
        }
        // `prompt` doubles as restoreSelection, so a selection kept before the dialog is put back
        // in the same script as the command.
        return Exec(engine, info->engineCommand, json::Quote(NavigationUrl(target)), prompt);
    }
    case EditCommandKind::Script:
        // The in-value must convert to a JSON literal; otherwise DISP_E_TYPEMISMATCH is returned
        // and nothing runs.
        if (!VariantToJson(in, value))
            return DISP_E_TYPEMISMATCH;
        return Exec(engine, info->engineCommand, value);
    }
    // Reached only for a kind value outside the cases above.
    return E_UNEXPECTED;
}

std::int32_t QueryEditCommand(DocumentEngine& engine, std::int32_t decmd)
{
    const EditCommandInfo* info = FindEditCommand(decmd);
    if (!info)
        return DECMDF_NOTSUPPORTED;
    // Without a document a known command reads as disabled, not as unsupported.
    if (!engine.HasDocument())
        return DECMDF_DISABLED;
    switch (info->kind) {
    case EditCommandKind::Editing:
        return CommandStatusBits(true, engine.CanExecuteEditingCommand(info->editing), false, false);
    case EditCommandKind::Find:
        // Find is reported enabled without asking the page.
        return DECMDF_ENABLED;
    default: {
        bool st[4];
        if (!CommandState(engine, info->engineCommand, st))
            return DECMDF_DISABLED;
        // Reading commands and prompts have no on/off state of their own.
        bool toggles = info->kind == EditCommandKind::Script;
        // Value, Font, Hyperlink and Image kinds report only supported and enabled. For example, a
        // supported and enabled "fontName" gives DECMDF_ENABLED even when its state flag is true.
        return CommandStatusBits(st[0], st[1], toggles && st[2], toggles && st[3]);
    }
    }
}

}  // namespace ql::web
