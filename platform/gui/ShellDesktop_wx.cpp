/*
 * Implements the shell's desktop services with wx: file lists on the clipboard in two formats,
 * yes-or-no boxes before a delete, and the drop menu shown at a screen point. Each clipboard
 * method holds the clipboard open while it works and returns false or does nothing when it cannot
 * open it. InstallDesktopShellServices registers static instances, so the pointers it passes stay
 * valid for the whole run.
 */
#include "platform/gui/ShellDesktop_wx.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "platform/core/DragFormats.h"
#include "platform/gui/ShellMenu_wx.h"

namespace ql::shell {

namespace {

const wxDataFormat& CopiedFilesFormat()
{
    static const wxDataFormat format("x-special/gnome-copied-files");
    return format;
}
const wxDataFormat& UriListFormat()
{
    static const wxDataFormat format("text/uri-list");
    return format;
}

std::string ReadFormat(const wxDataFormat& format)
{
    wxCustomDataObject data(format);
    // An absent format and a failed read both give an empty string.
    if (!wxTheClipboard->IsSupported(format) || !wxTheClipboard->GetData(data))
        return {};
    return std::string(static_cast<const char*>(data.GetData()), data.GetSize());
}

}  // namespace

bool WxShellClipboard::PutFiles(const std::vector<std::string>& paths, bool cut)
{
    wxClipboardLocker locker;
    if (!locker)
        return false;
    auto* both = new wxDataObjectComposite;
    auto* copied = new wxCustomDataObject(CopiedFilesFormat());
    std::string text = BuildCopiedFilesText(paths, cut);
    copied->SetData(text.size(), text.data());
    auto* uris = new wxCustomDataObject(UriListFormat());
    std::string list = BuildUriListText(paths);
    uris->SetData(list.size(), list.data());
    // The copied-files form is the preferred one, since only it carries the cut flag. The
    // composite owns both parts, and the clipboard takes the composite.
    both->Add(copied, true);
    both->Add(uris);
    return wxTheClipboard->SetData(both);
}

bool WxShellClipboard::GetFiles(std::vector<std::string>& paths, bool& cut)
{
    wxClipboardLocker locker;
    if (!locker)
        return false;
    // The copied-files text is tried first because it tells cut from copy; a bare URI list is
    // always read as a copy.
    if (ParseCopiedFilesText(ReadFormat(CopiedFilesFormat()), paths, cut))
        return true;
    paths = drag::FilePathsFromUriList(ReadFormat(UriListFormat()));
    cut = false;
    return !paths.empty();
}

void WxShellClipboard::Clear()
{
    wxClipboardLocker locker;
    if (!!locker)
        wxTheClipboard->Clear();
}

bool WxShellConfirm::ConfirmMoveToTrash(const std::vector<std::string>& paths)
{
    wxString text = paths.size() == 1 ? wxString::Format("Move \"%s\" to the trash?", wxString::FromUTF8(paths[0]))
                                      : wxString::Format("Move these %zu items to the trash?", paths.size());
    return wxMessageBox(text, "Delete", wxYES_NO | wxICON_QUESTION) == wxYES;
}

bool WxShellConfirm::ConfirmPermanentDelete(const std::vector<std::string>& paths)
{
    wxString text = paths.size() == 1 ? wxString::Format("\"%s\" cannot be moved to the trash. Delete it permanently?",
                                                         wxString::FromUTF8(paths[0]))
                                      : wxString::Format("%zu items cannot be moved to the trash. Delete them "
                                                         "permanently?",
                                                         paths.size());
    // wxNO_DEFAULT makes No the default button, so pressing Enter does not delete anything for
    // good.
    return wxMessageBox(text, "Delete", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING) == wxYES;
}

int WxShellDropMenu::Track(const PopupMenu& menu, com::POINTL at)
{
    const wxPoint point(at.x, at.y);
    // The window under the drop point owns the menu, else the top window; the screen point is
    // converted to that window's client coordinates.
    wxWindow* window = wxFindWindowAtPoint(point);
    if (!window)
        window = wxTheApp->GetTopWindow();
    return window ? TrackShellPopupMenu(window, menu, window->ScreenToClient(point)) : 0;
}

void InstallDesktopShellServices()
{
    static SystemLauncher launcher;
    static WxShellClipboard clipboard;
    static WxShellConfirm confirm;
    static WxShellDropMenu dropMenu;
    SetShellServices({&launcher, &clipboard, &confirm, &dropMenu});
}

}  // namespace ql::shell
