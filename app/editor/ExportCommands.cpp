/*
 * Builds the export commands' messages and runs the two exports: copying the selected node's page
 * under a name the user picks, and writing an index page for the whole tree or for the selected
 * subtree. Both take the collection and images folders from Paths(). Copy failures are reported
 * after the write but do not undo it. Each command returns the written file, or "" on any cancel
 * or failure.
 */
#include "app/editor/ExportCommands.h"

#include "app/editor/session/PageSession.h"
#include "foundation/VekIEClass.h"

namespace ql {

std::string ReplaceFileQuestion(const std::string& file)
{
    return file + " already exists.\nDo you want to replace it?";
}

std::string IndexWriteFailedMessage(const std::string& file) { return "Cannot create file \"" + file + "\"."; }

std::string CopiesFailedMessage(const std::vector<std::string>& files)
{
    if (files.empty())
        return {};
    // With {"a", "b", "c"} this gives `Cannot create file "a" nor 2 others.`; with two files it
    // reads "nor 1 other"; with one, no "nor" part.
    std::string text = "Cannot create file \"" + files.front() + "\"";
    if (files.size() > 1)
        text += " nor " + std::to_string(files.size() - 1) + " other" + (files.size() > 2 ? "s" : "");
    return text + ".";
}

ExportCommands::ExportCommands(PageSession& session, EditorWindow& window, EditorDialogs& dialogs,
                               ExportDialogs& choosers, Launcher& launcher, WindowActivator& front,
                               const IniFile* imagesIni)
    : session_(session),
      window_(window),
      dialogs_(dialogs),
      choosers_(choosers),
      launcher_(launcher),
      front_(front),
      imagesIni_(imagesIni)
{
}

ExportPaths ExportCommands::Paths() const
{
    const TSettings& s = session_.AppSettings();
    return ExportPaths{s.CollectionDir, s.ImagesDir, imagesIni_};
}

std::string ExportCommands::SaveAs1Click()
{
    const TreeNode* node = session_.EditorTree().Selected();
    if (!node)
        return {};
    // A cancelled dialog and a confirmed empty path both end the command with nothing written.
    const std::optional<std::string> chosen = choosers_.SaveFile(kSaveAsFilter, SaveAsProposal(*node));
    if (!chosen || chosen->empty())
        return {};
    const SaveAsTarget target = SaveAsTargetFor(*chosen);
    // An empty base name leaves nothing to write under, so the command stops here.
    if (target.baseName.empty())
        return {};
    // Only a replaced file other than the confirmed one asks; answering no writes nothing.
    if (target.replacesOther && !dialogs_.AskYesNo(kReplaceFileCaption, ReplaceFileQuestion(target.written)))
        return {};
    std::vector<std::string> failed;
    // The page's path is returned even when some of its pictures failed to copy.
    std::string written = CopyPageTo(Paths(), target.folder, *node, target.baseName, &failed);
    if (!failed.empty())
        dialogs_.ShowMessage(CopiesFailedMessage(failed));
    return written;
}

std::string ExportCommands::CreateIndexPage(bool wholeTree, bool openAfter)
{
    // When the current page cannot be saved, no index is written.
    if (!session_.SaveCurrentPage(""))
        return {};
    const CollectionTree& tree = session_.EditorTree();
    const TreeNode* node = tree.Selected();
    std::string folder;
    // A subtree export needs both a selected node and a chosen folder; a whole-tree export writes
    // into the collection folder, so it asks for neither.
    if (!wholeTree) {
        if (!node)
            return {};
        const std::optional<std::string> chosen = choosers_.SelectFolder(kSelectDirectoryCaption);
        if (!chosen || chosen->empty())
            return {};
        folder = *chosen;
    }

    std::string file;
    bool written = false;
    std::vector<std::string> failedCopies;
    {
        BusyCursor busy(window_);
        const ExportPaths paths = Paths();
        IndexPageWriter writer(paths, wholeTree, folder);
        // The window's status text is paced by kStatusUpdatePeriod on statusClock, so not every
        // title the writer reports reaches the screen.
        StatusThrottle status([this](const std::string& title) { window_.SetStatusText(title); }, kStatusUpdatePeriod,
                              statusClock);
        writer.onStatus = [&status](const std::string& title) { status.Show(title); };
        if (wholeTree)
            writer.AddTree(tree);
        else
            writer.AddIndexEntries(*node);
        status.Flush();
        // The whole-tree index is named from the collection folder and the session clock's short
        // date; a subtree's index is named from the chosen folder and the node's text.
        file = wholeTree ? WholeTreeIndexFile(paths.collectionDir, session_.GetClock().ShortDate())
                         : SubtreeIndexFile(folder, node->Text());
        written = WriteIndexPage(file, writer.Finish());
        failedCopies = writer.FailedCopies();
    }
    if (!written) {
        dialogs_.ShowMessage(IndexWriteFailedMessage(file));
        return {};
    }
    if (!failedCopies.empty())
        dialogs_.ShowMessage(CopiesFailedMessage(failedCopies));  // the index links them all the same
    // Both menu wrappers pass true, so the finished index opens in the browser.
    if (openAfter)
        OpenUrl(file, "", launcher_, front_);
    return file;
}

}  // namespace ql
