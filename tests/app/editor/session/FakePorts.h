/*
 * These fakes stand in for the editor's view, window, dialog and clock ports, so a test can drive
 * a PageSession and then inspect each effect. Each fake keeps its state in public fields. A test
 * sets them before a call (what a view holds, the answer to a question, the file picked) and reads
 * them after it (log lines, messages, status text). FakeViews and FakeWindow reach the session
 * only through their `session` pointer, which the test must set; while it is null they just
 * record.
 */
#pragma once
// Recording fakes of the editor's ports, wired like the real window: a view switch with loading
// shows the selected node's page, and selecting a node runs the tree's changing handler.
#include "app/editor/session/EditorPorts.h"
#include "app/editor/session/PageSession.h"
#include "platform/core/SafeFile.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ql::test {

struct FakeViews : PageViews {
    PageSession* session = nullptr;
    int active = kViewBrowse;
    std::vector<std::string> log;

    std::string browsed;
    bool htmlBusy = false, htmlDirty = false;
    std::string htmlDocument, htmlLoadedFile;
    bool textModified = false;
    std::string text;
    std::string renderedText;  // what RenderPlainText hands back

    int ActiveView() const override { return active; }
    void SwitchView(int view, bool load) override
    {
        // Any view number outside 0..2 falls back to kViewBrowse, so SwitchView(5, false) leaves
        // the Browse view active.
        active = (view < 0 || view > 2) ? kViewBrowse : view;
        log.push_back("switch " + std::to_string(active) + (load ? " load" : ""));
        // With `load` set, the page of the tree's selected node is shown through the session; with
        // no session attached, only the switch is logged.
        if (load && session)
            session->ShowCurrentPage(session->PageIdOfNode(session->EditorTree().Selected()));
    }
    void BrowseNavigate(const std::string& file) override
    {
        browsed = file;
        log.push_back("browse " + file);
    }
    bool HtmlBusy() const override { return htmlBusy; }
    bool HtmlIsDirty() const override { return htmlDirty; }
    std::string HtmlDocumentHtml() const override { return htmlDocument; }
    std::string htmlCharset = "UTF-8";
    std::string HtmlDocumentCharset() const override { return htmlCharset; }
    void HtmlLoadDocument(const std::string& file) override
    {
        htmlLoadedFile = file;
        // When ReadFileBytes yields no value, the document becomes empty instead of failing, and
        // it still counts as freshly loaded and clean.
        htmlDocument = ReadFileBytes(file).value_or("");
        htmlDirty = false;
        log.push_back("html load " + file);
    }
    void HtmlNewDocument() override
    {
        htmlDocument = "<html><body></body></html>";
        htmlDirty = false;
        log.push_back("html new");
    }
    void HtmlLoadUrl(const std::string& url) override { log.push_back("html url " + url); }
    std::string clipboardHtml;
    void HtmlPaste() override
    {
        // A paste replaces the whole document with `clipboardHtml` and marks it dirty, so the
        // session sees unsaved edits.
        htmlDocument = clipboardHtml;
        htmlDirty = true;
        log.push_back("html paste");
    }
    void HtmlMarkSaved() override { htmlDirty = false; }
    bool TextModified() const override { return textModified; }
    std::string TextContent() const override { return text; }
    void SetTextContent(const std::string& t, bool modified) override
    {
        text = t;
        textModified = modified;
        log.push_back(std::string("text set") + (modified ? " modified" : ""));
    }
    void TextMarkSaved() override { textModified = false; }
    bool textReadOnly = false;
    void SetTextReadOnly(bool readOnly) override { textReadOnly = readOnly; }
    void TextAppendLine(const std::string& line) override
    {
        // Each appended line ends in CRLF and marks the text as modified.
        text += line + "\r\n";
        textModified = true;
    }
    void RenderPlainText(const std::string& file, std::function<void(const std::string&)> done) override
    {
        log.push_back("render " + file);
        // `done` runs synchronously with `renderedText` before this returns, so the session's
        // continuation finishes inside the call.
        done(renderedText);
    }
};

struct FakeWindow : EditorWindow {
    PageSession* session = nullptr;
    std::string status;
    int statusUpdates = 0;
    bool hidden = false;
    int busy = 0;
    std::vector<TreeNode*> expanded;
    TreeNode* highlighted = nullptr;
    int shownForDrag = 0;
    std::vector<ZoneAction> actions;
    std::string clipboard;

    void SetStatusText(const std::string& text) override
    {
        status = text;
        ++statusUpdates;
    }
    void HideEditor() override { hidden = true; }
    void SelectNode(TreeNode* node) override
    {
        // The selection moves only when the session's TVChanging agrees. A refused change (for
        // example, a failed save of the old page) leaves the old node selected, and with no
        // session nothing moves.
        if (session && session->TVChanging(node))
            session->EditorTree().Select(node);
    }
    void ExpandNode(TreeNode* node) override { expanded.push_back(node); }
    void SetDropHighlight(TreeNode* node) override { highlighted = node; }
    void ShowEditorForDrag() override { ++shownForDrag; }
    // Nested busy calls are counted, so a balanced sequence of on and off ends at 0.
    void SetBusyCursor(bool on) override { busy += on ? 1 : -1; }
    // The two position arguments are ignored; only the action is recorded.
    void ScheduleAction(ZoneAction action, int, int) override { actions.push_back(action); }
    std::string ClipboardText() override { return clipboard; }
};

struct FakeEditorDialogs : EditorDialogs {
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    bool answer = true;
    std::deque<bool> answers;  // taken first, one per question; then `answer`
    std::optional<std::string> input;
    std::optional<std::string> file;
    bool unattended = false;
    std::function<void(const std::string&)> onMessage;  // while the box is shown

    void ShowMessage(const std::string& text) override
    {
        messages.push_back(text);
        if (onMessage)
            onMessage(text);
    }
    bool Unattended() const override { return unattended; }
    bool AskYesNo(const std::string& caption, const std::string& text) override
    {
        questions.push_back(caption + ": " + text);
        // Queued answers are used first, in order, one per question; after that every question
        // gets `answer`.
        if (!answers.empty()) {
            bool a = answers.front();
            answers.pop_front();
            return a;
        }
        return answer;
    }
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override
    {
        // The prompts are ignored and `input` is returned as is, so an empty optional reaches the
        // session as no answer.
        return input;
    }
    std::optional<std::string> OpenFile(const std::string&) override { return file; }
};

// Constant date and time strings let anything stamped with them be compared exactly.
struct FixedClock : Clock {
    std::string ShortDate() const override { return "12/31/24"; }
    std::string TimeOfDay() const override { return "10:11:12"; }
};

}  // namespace ql::test
