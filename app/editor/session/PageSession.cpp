/*
 * Keeps the collection's tree files and its current page in step with the editor's views. Loading
 * notes the collection folder's identity and sets flags that last the whole session (unreadable
 * tree, damage told, backup failure told), so later saves are refused or boxes are not repeated.
 * Every tree or page write first passes CollectionFolderUnmoved, which refuses once StopSaving was
 * called or the folder's identity changed. A page goes through PreparePageFile (choose the id,
 * create the file, transform it), then ShowCurrentPage (fill the active view and note
 * viewPageFile_), then SaveCurrentPage (write the view's document back through WritePageFile). A
 * failed page write leaves its reason in writeError_ for ReportSaveFailure.
 */
#include "app/editor/session/PageSession.h"

#include "app/collection/PageId.h"
#include "app/collection/TextTransforms.h"
#include "app/editor/session/PageText.h"
#include "foundation/VekBaseClass.h"
#include "platform/core/ErrorLog.h"
#include "platform/core/SafeFile.h"
#include "platform/core/TextEncoding.h"

#include <filesystem>
#include <utility>

namespace ql {

// Only references to the tree, the ports and the clock are kept, so they must outlive the session;
// ctx_ is a copy, but it holds references to the settings and the clip source URL.
PageSession::PageSession(CollectionContext context, CollectionTree& editorTree, PageViews& views, EditorWindow& window,
                         EditorDialogs& dialogs, const Clock& clock, UrlCacheLookup findCachedFile, RandomSource random)
    : ctx_(context),
      tree_(editorTree),
      views_(views),
      window_(window),
      dialogs_(dialogs),
      clock_(clock),
      random_(std::move(random)),
      findCachedFile_(std::move(findCachedFile))
{
}

TreeLoadReport PageSession::LoadTreeFiles(CollectionTree& tree)
{
    // The folder's identity is noted only once; CollectionFolderMoved compares every later look at
    // the path against it.
    if (!collectionFolder_)
        collectionFolder_ = IdentifyFolder(CollectionDir());
    TreeLoadReport report = ql::LoadTreeFiles(CollectionDir(), tree, random_);
    // What is in memory is not the collection then: saving it would replace files never read.
    if ((report.result == TreeLoad::Unreadable || report.idsMissing) && !treeFilesUnreadable_) {
        treeFilesUnreadable_ = true;
        dialogs_.ShowMessage(
            report.idsMissing
                ? "The collection tree in " + CollectionDir() + " has no \"" + kTreeDataFile +
                      "\" file, so its nodes are shown without their pages. The tree will not be saved "
                      "during this session; restoring \"" +
                      kTreeDataFile + "\" (for example from \"" + kTreeDataFile + kBackupSuffix +
                      "\") brings the pages back."
                : "The collection tree in " + CollectionDir() +
                      " could not be read. It will not be saved during this session, so its files stay as they are.");
    }
    // Shared pages are told at every load that finds them, and that box takes the place of the
    // damage box, which is shown only once per session.
    if (report.duplicateIds > 0) {
        dialogs_.ShowMessage(
            "In the collection tree in " + CollectionDir() + ", " + std::to_string(report.duplicateIds) +
            " node(s) shared a page with another node. Each now has a page of its own" +
            (report.uncopiedPages > 0
                 ? ", but " + std::to_string(report.uncopiedPages) + " page(s) could not be copied and start empty."
                 : ", a copy of the shared one.") +
            DamagedCopyNote(report));
    } else if (report.damaged && !damageTold_) {
        damageTold_ = true;  // the pair stays as it is until the next save; a reload finds it again
        dialogs_.ShowMessage("The collection tree files in " + CollectionDir() + " held more than Quillory could use" +
                             (report.newIds > 0 ? ": " + std::to_string(report.newIds) +
                                                      " node(s) had no usable page id and were given new, empty "
                                                      "pages. The pages their old ids named stay in the folder but "
                                                      "are no longer shown."
                                                : ".") +
                             DamagedCopyNote(report));
    }
    // A failure to write the backup copies is told once per session; later failures are only left
    // in the report.
    if (!report.backupError.empty() && !backupFailureTold_) {
        backupFailureTold_ = true;
        dialogs_.ShowMessage(std::string(kSavingFailed) + ": the copies of the collection tree (\"" + kTreeFrameFile +
                             kBackupSuffix + "\" and \"" + kTreeDataFile + kBackupSuffix + "\") in " + CollectionDir() +
                             " could not be written (" + report.backupError + "). The tree itself is kept as usual.");
    }
    return report;
}

// damagedCopy names the copy of the frame file, so it must begin with kTreeFrameFile's name.
// Whatever follows that name is reused for the data file: if damagedCopy is the frame file's name
// plus ".1", the data copy is named kTreeDataFile plus ".1".
std::string PageSession::DamagedCopyNote(const TreeLoadReport& report) const
{
    if (report.damagedCopy.empty())
        return " The tree files as they were could not be kept aside.";
    const std::string suffix = report.damagedCopy.substr(std::string_view(kTreeFrameFile).size());
    return " The tree files as they were are kept as \"" + report.damagedCopy + "\" and \"" + kTreeDataFile + suffix +
           "\" in " + CollectionDir() + ".";
}

void PageSession::LoadTreeOnce()
{
    // Loaded is set before the files are read, so a load that finds nothing, or a call made while
    // selecting, does not load again.
    if (tree_.Loaded())
        return;
    tree_.SetLoaded(true);
    LoadTreeFiles(tree_);
    if (tree_.Empty())
        return;
    // A negative or too large LastNode falls back to the first node: with LastNode 7 and five
    // nodes, node 0 is selected. The selection goes through TVChanging, which may refuse it.
    const int last = ctx_.settings.LastNode;
    TreeNode* node = (last >= 0 && static_cast<std::size_t>(last) < tree_.Count())
                         ? tree_.NodeAt(static_cast<std::size_t>(last))
                         : tree_.NodeAt(0);
    window_.SelectNode(node);
}

TreeSave PageSession::SaveTreeFiles(const CollectionTree& tree)
{
    // Cleared first, so each refusal below leaves the editor's tree counted as not saved.
    if (&tree == &tree_)
        editorTreeSaved_ = false;
    if (treeFilesUnreadable_) {
        dialogs_.ShowMessage(std::string(kSavingFailed) + ": the collection tree is not saved, because its files in " +
                             CollectionDir() + " could not be read.");
        return TreeSave::Failed;
    }
    if (!CollectionFolderUnmoved())
        return TreeSave::Failed;
    std::string error;
    const TreeSave result = ql::SaveTreeFiles(CollectionDir(), tree, random_, &error);
    // Only a save of the editor's own tree updates the flag; saving a copy such as the Save
    // homepage dialog's leaves it alone.
    if (&tree == &tree_)
        editorTreeSaved_ = result == TreeSave::Saved;
    // After any result but Failed, a collection written by this session gets its identity noted,
    // so it is guarded from then on as if it had been loaded.
    if (result == TreeSave::Failed)
        dialogs_.ShowMessage(std::string(kSavingFailed) + ": the collection tree could not be written (" + error +
                             ").");
    else if (!collectionFolder_)
        collectionFolder_ = IdentifyFolder(CollectionDir());
    return result;
}

std::string PageSession::MakeNodeFileName(const TreeNode& node) const
{
    return ql::MakeNodeFileName(node, CollectionDir(), clock_.ShortDate());
}

std::string PageSession::PageIdOfNode(const TreeNode* node) const
{
    if (!node || !node->Tree().Loaded())
        return {};
    return node->PageId();
}

std::string PageSession::PageFileOfNode(const TreeNode* node) const
{
    return PageFileName(CollectionDir(), PageIdOfNode(node));
}

bool PageSession::EnsureCollectionFolder()
{
    if (!CollectionFolderUnmoved())
        return false;
    std::error_code ec;
    // Errors of create_directories are dropped into ec; success is judged afterwards by whether
    // the directory exists.
    std::filesystem::create_directories(CollectionDir(), ec);
    if (!collectionFolder_)
        collectionFolder_ = IdentifyFolder(CollectionDir());
    return DirectoryExists(CollectionDir());
}

bool PageSession::CollectionFolderMoved() const
{
    // With no identity noted yet nothing counts as moved. Each call identifies the folder at the
    // path again.
    return collectionFolder_ && IdentifyFolder(CollectionDir()) != collectionFolder_;
}

bool PageSession::CollectionFolderUnmoved()
{
    // Stopped saving is checked before the folder, so a stopped session gives that reason. Each
    // refusal shows a box of its own.
    if (savingStopped_) {
        dialogs_.ShowMessage(std::string(kSavingFailed) +
                             ": another Quillory runs on this collection now, so this one saves nothing more.");
        return false;
    }
    if (!CollectionFolderMoved())
        return true;
    dialogs_.ShowMessage(std::string(kSavingFailed) + ": the collection folder " + CollectionDir() +
                         " is no longer the one Quillory loaded (it was moved, renamed or replaced meanwhile). Nothing "
                         "is saved there, so no tree names pages that are not in it; start Quillory again to go on "
                         "with the collection now at that place.");
    return false;
}

bool PageSession::TransformCurrentPage(std::string (*transform)(std::string_view))
{
    const std::string& file = ctx_.settings.CurrentPageFile;
    // An unreadable page, or one that ReadFileBytes does not return under kMaxPageBytes, fails
    // before anything is written.
    auto bytes = ReadFileBytes(file, kMaxPageBytes);
    if (!bytes)
        return false;
    return SavePageText(transform(*bytes), file);
}

bool PageSession::PreparePageFile(const std::string& pageId)
{
    TSettings& s = ctx_.settings;
    // An empty pageId means the current node. An invalid id returns false and leaves the settings
    // unchanged.
    std::string id = pageId.empty() ? s.CurrentNodeId : pageId;
    if (!IsValidPageId(id))
        return false;
    s.CurrentNodeId = id;
    // The settings point at the new page before its kind is checked, so after a refusal of a
    // non-regular file CurrentPageFile still names it; ShowCurrentPage relies on that to empty the
    // view.
    s.CurrentPageFile = PageFileName(CollectionDir(), id);
    const std::string& file = s.CurrentPageFile;
    const PathKind kind = KindOfPath(file);
    if (kind == PathKind::Other) {
        dialogs_.ShowMessage("The page " + file +
                             " is not a regular file (it is a link, folder, pipe or device). Quillory leaves it as it "
                             "is: it is not shown, and nothing is saved into it.");
        return false;
    }
    // While no tree is saved (its files could not be read), a page made now would stay an empty
    // file no node names.
    if (std::string error; kind == PathKind::Missing && !treeFilesUnreadable_ && EnsureCollectionFolder() &&
                           !SaveTextToFile("", file, &error))
        ReportSaveFailure(error);

    // The page is rewritten only when PreparePageText gives a new text; a nullopt means it is left
    // as it is.
    if (s.AutoChangeTxtToHtml || homepageImport_) {
        if (auto bytes = ReadFileBytes(file, kMaxPageBytes)) {
            PagePreparation options{s.AutoChangeTxtToHtml, homepageImport_, s.UseDiv, views_.ActiveView()};
            if (auto prepared = PreparePageText(*bytes, options); prepared && !SavePageText(*prepared, file))
                ReportSaveFailure();  // the page stays as it was
        }
    }
    // The pending clip is consumed even when its transforms are skipped for a homepage import.
    if (newClipPending_) {
        newClipPending_ = false;
        // The caller shows the page once afterwards, so the transforms only rewrite the file.
        if (!homepageImport_) {
            // Cleanup runs before the Unicode toggle; when cleanup fails, the toggle is not tried.
            if ((s.AutoCleanUp && !TransformCurrentPage(CleanUpPageText)) ||
                (s.AutoUnicode && !TransformCurrentPage(ToggleUnicode)))
                ReportSaveFailure();  // the page stays as far as it got
        }
        homepageImport_ = false;
    }
    // Zero until a save or NotePageSaved notes the file's date.
    s.CurrentPageTime = 0;
    return true;
}

void PageSession::ShowCurrentPage(const std::string& pageId)
{
    // An invalid id leaves the view as it was; only a page that is not a regular file empties it.
    if (!PreparePageFile(pageId)) {
        if (KindOfPath(ctx_.settings.CurrentPageFile) == PathKind::Other)
            ShowNoPage();
        return;
    }
    const std::string& file = ctx_.settings.CurrentPageFile;
    if (KindOfPath(file) == PathKind::Missing && treeFilesUnreadable_) {
        ShowNoPage();  // the node has no page, and gets none this session
        return;
    }
    switch (views_.ActiveView()) {
    case kViewHtml:
        LoadPageIntoHtmlView(file);
        break;
    case kViewText:
        // A successful read lifts the read-only state left by an earlier unreadable page.
        if (auto bytes = ReadFileBytes(file, kMaxPageBytes)) {
            textUnreadable_ = false;
            views_.SetTextReadOnly(false);
            views_.SetTextContent(*bytes, false);
        } else {
            // The previous page's text must not stay in the view as if it were this page's, and
            // typing into the emptied view must not replace the page that could not be read.
            views_.SetTextContent("", false);
            views_.SetTextReadOnly(true);
            textUnreadable_ = true;
            viewPageFile_.clear();
            dialogs_.ShowMessage("Cannot open " + file);
            return;
        }
        break;
    default:
        views_.BrowseNavigate(file);
        break;
    }
    // Reached only when the view was filled, so saves go to this file; the Text failure returns
    // with viewPageFile_ cleared.
    viewPageFile_ = file;
}

void PageSession::ShowNoPage()
{
    // Nothing of the page shown before stays in the view, to be saved as this one's.
    viewPageFile_.clear();
    // The Browse view is left as it is. The emptied HTML document is marked saved, so neither it
    // nor a forced save writes anything.
    if (views_.ActiveView() == kViewHtml) {
        views_.HtmlNewDocument();
        MarkHtmlViewSaved();
    } else if (views_.ActiveView() == kViewText) {
        views_.SetTextContent("", false);
        views_.SetTextReadOnly(true);
        textUnreadable_ = true;
    }
}

void PageSession::LoadPageIntoHtmlView(const std::string& file) { views_.HtmlLoadDocument(file); }

// Each refusal leaves its reason in writeError_ for ReportSaveFailure.
bool PageSession::PageFileUsable(const std::string& file)
{
    switch (KindOfPath(file)) {
    case PathKind::RegularFile:
        return true;
    case PathKind::Missing:
        if (!treeFilesUnreadable_)
            return true;
        writeError_ = file + " is not made, because no collection tree naming it is saved during this session";
        return false;
    case PathKind::Other:
        break;
    }
    writeError_ = file + " is not a regular file";
    return false;
}

bool PageSession::SavePageText(const std::string& text, const std::string& file)
{
    // Cleared first so a stale reason is never reported. A folder refusal shows its own box and
    // leaves writeError_ empty, so a following ReportSaveFailure shows only "Saving Failed".
    writeError_.clear();
    return CollectionFolderUnmoved() && PageFileUsable(file) && SaveTextToFile(text, file, &writeError_);
}

bool PageSession::WritePageFile(const std::string& file, const std::string& text)
{
    writeError_.clear();
    if (!CollectionFolderUnmoved() || !PageFileUsable(file))
        return false;
    // A missing or unreadable previous page gives no backup. Each write overwrites the backup
    // file, so it holds only the content before the latest write.
    if (auto previous = ReadFileBytes(file, kMaxPageBytes)) {
        // The copy is a convenience: the page is saved without it, and the failure noted.
        std::string error;
        if (!WriteFileAtomic(CollectionDir() + kPageBackupFile, *previous, &error))
            LogError(kPageBackupFile, error);
    }
    return SaveTextToFile(text, file, &writeError_);
}

void PageSession::ReportSaveFailure(const std::string& reason)
{
    // An explicit reason wins; otherwise writeError_ is taken and emptied, so it is told once. For
    // example, "x is not a regular file" shows as "Saving Failed: x is not a regular file."
    const std::string why = reason.empty() ? std::exchange(writeError_, {}) : reason;
    dialogs_.ShowMessage(why.empty() ? std::string(kSavingFailed) : std::string(kSavingFailed) + ": " + why + ".");
}

void PageSession::MarkHtmlViewSaved()
{
    forceSave_ = false;
    views_.HtmlMarkSaved();
}

bool PageSession::SaveCurrentPage(const std::string& pageId)
{
    TSettings& s = ctx_.settings;
    const int view = views_.ActiveView();
    // An empty tree, the Browse view, a busy HTML control or an unchanged view counts as success
    // with nothing written; while the control is busy its edits are not saved.
    if (tree_.Empty() || (view != kViewHtml && view != kViewText))
        return true;
    if (view == kViewHtml) {
        if (views_.HtmlBusy() || (!views_.HtmlIsDirty() && !forceSave_))
            return true;
    } else if (!views_.TextModified()) {
        return true;
    }

    // The file the view was shown from wins; pageId, or else the current node, is used only when
    // the view has none.
    std::string target = viewPageFile_;
    if (target.empty()) {
        std::string id = pageId.empty() ? s.CurrentNodeId : pageId;
        if (!IsValidPageId(id)) {
            ReportSaveFailure();  // no page to keep the edits in
            return false;
        }
        target = PageFileName(CollectionDir(), id);
    }

    std::string text;
    if (view == kViewHtml) {
        text = views_.HtmlDocumentHtml();
        // An empty result means there is no document, so no page is overwritten with nothing.
        if (text.empty()) {
            ReportSaveFailure();
            return false;
        }
        // The page is written in the character set it was read in: what nobody edited keeps
        // its bytes, and the page's own declaration stays true.
        const std::string charset = views_.HtmlDocumentCharset();
        std::optional<std::string> bytes = EncodeMarkup(text, charset);
        if (!bytes) {
            dialogs_.ShowMessage(std::string(kSavingFailed) + ": the page is in the character set \"" + charset +
                                 "\", which Quillory cannot write. The edits stay in the view.");
            return false;
        }
        text = std::move(*bytes);
    } else {
        text = views_.TextContent();
    }
    if (!WritePageFile(target, text)) {
        ReportSaveFailure();
        return false;
    }
    // The unsaved state is cleared only after the write succeeded, so a failure keeps the edits
    // marked as unsaved.
    if (view == kViewHtml) {
        MarkHtmlViewSaved();
    } else {
        views_.TextMarkSaved();
    }
    // The page's date is noted only when the target is the current page, not for a document shown
    // from another file.
    if (target == s.CurrentPageFile)
        s.CurrentPageTime = GetFileDateTime(target);
    return true;
}

void PageSession::NotePageSaved()
{
    TSettings& s = ctx_.settings;
    if (!s.CurrentPageFile.empty() && FileExists(s.CurrentPageFile))
        s.CurrentPageTime = GetFileDateTime(s.CurrentPageFile);
    // "After Dragging": hide the editor, or bring it to the top.
    if (s.DragHideAfterSave)
        window_.HideEditor();
    else
        window_.ShowEditorForDrag();
}

bool PageSession::SaveEditorState()
{
    TSettings& s = ctx_.settings;
    // The view index is noted even when a later step fails.
    s.ActiveTabIndex = views_.ActiveView();
    // The page is saved before the tree; LastNode is updated only after both succeed, and a tree
    // with no selection returns false.
    if (!SaveCurrentPage(""))
        return false;
    if (SaveTreeFiles(tree_) == TreeSave::Failed)
        return false;
    const long index = tree_.AbsoluteIndex(tree_.Selected());
    if (index < 0)
        return false;
    s.LastNode = static_cast<std::int32_t>(index);
    return true;
}

void PageSession::OpenPageForPictures(const std::string& file, const std::string& url)
{
    ctx_.clipSourceUrl = url;
    // The HTML view loads the file once: a load of the current page by the view switch, given
    // up for this one, would leave the engine (which follows only the load asked for last) with
    // neither, and the document-complete that starts the picture work would never come.
    if (views_.ActiveView() != kViewHtml)
        views_.SwitchView(kViewHtml, false);
    const std::string& current = ctx_.settings.CurrentPageFile;
    if (file == current)
        PreparePageFile("");  // what showing the current page would have prepared
    // The document-complete of this load starts the localisation of `file`, whose result belongs
    // to the current page.
    documentWork_ = DocumentWork::Localize;
    pendingPictures_ = PendingPictures::WholePage(file, current);
    LoadPageIntoHtmlView(file);
    viewPageFile_ = current;  // the loaded document replaces the current page at the next save
    // Forced, because the control may find the loaded document unchanged, and the current page
    // must still be replaced by it.
    ForceNextSave();
}

void PageSession::NotePageDeleted(const std::string& pageId)
{
    TSettings& s = ctx_.settings;
    const std::string file = PageFileName(CollectionDir(), pageId);
    // A deleted current page leaves no current node, so nothing names its file any more.
    if (s.CurrentNodeId == pageId) {
        s.CurrentNodeId.clear();
        s.CurrentPageFile.clear();
        s.CurrentPageTime = 0;
    }
    // The view keeps its document but no longer has a file to save it into, and a forced save is
    // dropped.
    if (viewPageFile_ == file) {
        viewPageFile_.clear();
        forceSave_ = false;
    }
    // Picture work reading from or writing to the deleted page is dropped together with the
    // document work that would start it.
    if (pendingPictures_ && (pendingPictures_->source == file || pendingPictures_->target == file)) {
        pendingPictures_.reset();
        documentWork_ = DocumentWork::None;
    }
}

void PageSession::NotePageRenamed(const std::string& oldId, const std::string& newId)
{
    TSettings& s = ctx_.settings;
    const std::string oldFile = PageFileName(CollectionDir(), oldId);
    const std::string newFile = PageFileName(CollectionDir(), newId);
    // Only the id and file follow the rename; CurrentPageTime stays, since the page's content is
    // the same.
    if (s.CurrentNodeId == oldId) {
        s.CurrentNodeId = newId;
        s.CurrentPageFile = newFile;
    }
    if (viewPageFile_ == oldFile)
        viewPageFile_ = newFile;
    // Source and target are checked on their own, because they can be different files.
    if (pendingPictures_) {
        if (pendingPictures_->source == oldFile)
            pendingPictures_->source = newFile;
        if (pendingPictures_->target == oldFile)
            pendingPictures_->target = newFile;
    }
}

}  // namespace ql
