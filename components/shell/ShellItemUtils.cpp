/*
 * Works out shell items' list texts (size in whole KB, modified time, type), builds and runs their
 * context menus, splits id lists into a folder and last item to reach an item's UI objects, and
 * carries out drops. It also keeps one shared Send To list: FillSendToList fills it sorted by
 * caption, FillSendToSubmenu turns it into menu items with ids from 1, SendToMenuChar answers
 * typed letters over it and SendToItem drops data on a chosen entry. Wheel helpers turn a rotation
 * into line or page steps.
 */
#include "components/shell/ShellItemUtils.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <dirent.h>
#include <fnmatch.h>
#include <langinfo.h>
#include <strings.h>
#include <sys/stat.h>

#include "components/shell/ShConsts.h"
#include "components/shell/ShellErrors.h"
#include "platform/core/DesktopEntry.h"
#include "platform/core/TextEncoding.h"
#include "platform/core/shell/IdListArray.h"
#include "platform/core/shell/ShellFileInfo.h"
#include "platform/core/shell/ShellItems.h"
#include "platform/core/shell/ShellObjects.h"

namespace ql::shellctl {

using namespace shell;

// Each failure passed here leaves as an EShellError carrying the code's error text.
void RaiseSystemError(HRESULT code) { throw EShellError(ErrorText(code)); }

bool IsBeyondDriveRoot(const std::string& path)
{
    if (path.empty() || path == "/")
        return false;
    // A mount point lies on another device than the folder holding it.
    std::string trimmed = path;
    // Trailing slashes go, so "/home/user/" is compared with "/home"; "/home" has an empty parent
    // and is compared with "/".
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    std::string parent = trimmed.substr(0, trimmed.find_last_of('/'));
    struct stat self {
    }, above{};
    // When either stat fails, true is returned.
    if (::stat(trimmed.c_str(), &self) != 0 || ::stat(parent.empty() ? "/" : parent.c_str(), &above) != 0)
        return true;
    // True when both lie on one device, so a mount point gives false.
    return self.st_dev == above.st_dev;
}

std::string FormatFileSize(std::uint64_t bytes, const std::string& thousandsSeparator)
{
    // Rounds up to whole KB: 1234567 bytes is 1205 KB and 647 bytes, so 1206, shown as "1,206"
    // with "," as separator; 0 bytes gives "0".
    std::uint64_t kb = bytes / 1024 + (bytes % 1024 ? 1 : 0);
    std::string digits = std::to_string(kb);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that starts a group of three counted from the right.
        if (i && (digits.size() - i) % 3 == 0)
            grouped += thousandsSeparator;
        grouped += digits[i];
    }
    std::string format = LoadShConst(ShConst::SSizeKB);
    std::size_t at = format.find("%s");
    // A format without "%s" is returned as it stands.
    return at == std::string::npos ? format : format.replace(at, 2, grouped);
}

std::string FormatFileSize(std::uint64_t bytes)
{
    const char* sep = nl_langinfo(THOUSEP);
    // A null answer from nl_langinfo means no separator.
    return FormatFileSize(bytes, sep ? sep : "");
}

std::string FormatModifiedTime(std::time_t when)
{
    std::tm local{};
    // Empty when the time can't be broken down; strftime's 0 on a short buffer also gives an empty
    // string.
    if (!localtime_r(&when, &local))
        return {};
    char buf[128];
    std::size_t n = std::strftime(buf, sizeof buf, "%x %H:%M", &local);
    return std::string(buf, n);
}

void GetSizeAndModifiedText(const ItemIdList* absolute, std::string& size, std::string& modified)
{
    size.clear();
    modified.clear();
    std::string path = IdListToPath(absolute);
    // Paths for which IsBeyondDriveRoot gives false, such as "/" and mount points, get neither
    // text.
    if (!IsBeyondDriveRoot(path))
        return;
    struct stat st {};
    // lstat stands in when stat fails, so a link whose target is gone still shows its own data.
    if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode))
        size = FormatFileSize(static_cast<std::uint64_t>(st.st_size));
    // A zero modification time falls back to the status-change time.
    modified = FormatModifiedTime(st.st_mtim.tv_sec ? st.st_mtim.tv_sec : st.st_ctim.tv_sec);
}

void GetTypeNameText(const ItemIdList* absolute, ULONG attributes, std::string& type)
{
    // Items outside the file system all show the system-folder text.
    if (!(attributes & SFGAO_FILESYSTEM)) {
        type = LoadShConst(ShConst::SSystemFolder);
        return;
    }
    type.clear();
    std::string path = IdListToPath(absolute);
    if (path.empty())
        return;
    type = Utf8PrefixChars(TypeNameOf(path), 80);
}

void GetItemColumnTexts(const ItemIdList* absolute, ULONG attributes, std::string& size, std::string& modified,
                        std::string& type)
{
    GetSizeAndModifiedText(absolute, size, modified);
    GetTypeNameText(absolute, attributes, type);
}

std::string GetFolderDisplayName(IShellFolder* folder, const ItemIdList& relative, com::DWORD flags)
{
    STRRET name;
    // A null folder or a failed lookup gives an empty string.
    if (!folder || com::FAILED(folder->GetDisplayNameOf(relative, flags, &name)))
        return {};
    return StrRetToString(&relative, name);
}

HRESULT CreateItemContextMenu(IShellFolder* folder, ItemSpan items, ComPtr<IContextMenu>& contextMenu, PopupMenu& menu,
                              unsigned firstId, unsigned flags)
{
    // Cleared first, so a null folder leaves no earlier menu behind.
    contextMenu.reset();
    if (!folder)
        return com::E_POINTER;
    HRESULT hr = folder->GetUIObjectOf(items, IContextMenu::IID_, contextMenu.putVoid());
    // A failure to get the object is returned; a failure to fill the menu below is thrown instead,
    // after the menu object is dropped.
    if (com::FAILED(hr))
        return hr;
    hr = contextMenu->QueryContextMenu(menu, 0, firstId, kLastShellCommand, flags);
    if (com::FAILED(hr)) {
        contextMenu.reset();
        RaiseSystemError(hr);
    }
    return hr;
}

int FindVerbCommand(IContextMenu* menu, const std::string& verb)
{
    PopupMenu scratch;
    // Filled into a throwaway menu only to learn its command ids; a failure gives -1.
    if (com::FAILED(menu->QueryContextMenu(scratch, 0, kFirstShellCommand, kLastShellCommand, CMF_EXPLORE)))
        return -1;
    for (std::size_t i = 0; i < scratch.Count(); ++i) {
        int id = scratch.At(i).id;
        // Separators and ids below the shell's range are skipped; only the scratch menu's
        // top-level items are looked at.
        if (id <= 0 || id < static_cast<int>(kFirstShellCommand))
            continue;
        std::string name;
        // The offset from kFirstShellCommand is what GetCommandString and InvokeCommand take; the
        // first item whose verb matches, ignoring case, wins.
        unsigned offset = static_cast<unsigned>(id) - kFirstShellCommand;
        if (com::SUCCEEDED(menu->GetCommandString(offset, GCS_VERBA, &name)) &&
            strcasecmp(name.c_str(), verb.c_str()) == 0)
            return static_cast<int>(offset);
    }
    return -1;
}

HRESULT InvokeContextMenuVerb(IContextMenu* menu, const std::variant<unsigned, std::string>& verb)
{
    if (!menu)
        return com::E_POINTER;
    unsigned offset = 0;
    if (const auto* text = std::get_if<std::string>(&verb)) {
        int found = FindVerbCommand(menu, *text);
        // An unknown verb invokes nothing and gives S_FALSE.
        if (found < 0)
            return com::S_FALSE;
        offset = static_cast<unsigned>(found);
    } else {
        offset = std::get<unsigned>(verb);
    }
    CMINVOKECOMMANDINFO info;
    info.offset = offset;
    info.nShow = SW_SHOWNORMAL;
    return menu->InvokeCommand(info);
}

HRESULT SplitIdList(const ItemIdList* absolute, ComPtr<IShellFolder>& folder, IdListPtr& parent, IdListPtr& last)
{
    folder.reset();
    parent.reset();
    last.reset();
    IdListPtr desktopDir;
    // A null or empty list stands for the desktop directory; desktopDir keeps that list alive
    // while absolute points into it.
    if (!absolute || absolute->IsEmpty()) {
        if (HRESULT hr = PathToIdList(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), desktopDir); com::FAILED(hr))
            return hr;
        absolute = desktopDir.get();
    }
    // A single item lies directly in the desktop folder: parent stays null and last is a copy of
    // the whole list.
    if (absolute->ItemCount() == 1) {
        last = CopyIdList(absolute);
        return SHGetDesktopFolder(folder.put());
    }
    // Otherwise parent is the list without its last item, and the folder is bound from it.
    parent = std::make_unique<ItemIdList>(*absolute->Ancestor(1));
    last = std::make_unique<ItemIdList>(absolute->LastItem());
    return GetShellFolder(parent.get(), folder);
}

HRESULT GetUIObjectOfIdList(const ItemIdList* absolute, const com::IID& iid, void** object)
{
    ComPtr<IShellFolder> folder;
    IdListPtr parent, last;
    if (HRESULT hr = SplitIdList(absolute, folder, parent, last); com::FAILED(hr))
        return hr;
    const ItemIdList* items[] = {last.get()};
    // The object is asked of the one last item, in the folder holding it.
    return folder->GetUIObjectOf(items, iid, object);
}

HRESULT GetDesktopDropTarget(ComPtr<com::IDropTarget>& target)
{
    IdListPtr desktopDir;
    if (HRESULT hr = PathToIdList(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), desktopDir); com::FAILED(hr))
        return hr;
    return GetUIObjectOfIdList(desktopDir.get(), com::IDropTarget::IID_, target.putVoid());
}

void SplitDesktopDirectoryIdList(IdListPtr& parent, IdListPtr& last)
{
    parent.reset();
    last.reset();
    IdListPtr list;
    // Both stay null when the path can't become a list or the list is empty.
    if (com::FAILED(PathToIdList(GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), list)) || list->IsEmpty())
        return;
    parent = std::make_unique<ItemIdList>(*list->Ancestor(1));
    last = std::make_unique<ItemIdList>(list->LastItem());
}

com::DWORD AllowedDropEffects(com::IDataObject* data)
{
    constexpr com::DWORD kAll = com::DROPEFFECT_COPY | com::DROPEFFECT_MOVE | com::DROPEFFECT_LINK;
    std::vector<std::uint8_t> block;
    // No data, or data without a shell id list, allows every effect.
    if (!data || !com::FetchHGlobal(data, static_cast<com::CLIPFORMAT>(ShellIdListFormat()), block))
        return kAll;
    auto array = ParseIdListArray(block);
    ComPtr<IShellFolder> folder;
    // A list that can't be read, is empty or whose folder can't be bound allows none.
    if (!array || array->items.empty() || com::FAILED(GetShellFolder(&array->folder, folder)))
        return com::DROPEFFECT_NONE;
    std::vector<const ItemIdList*> items;
    for (const auto& i : array->items)
        items.push_back(&i);
    ULONG attributes = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK;
    if (com::FAILED(folder->GetAttributesOf(items, &attributes)))
        return com::DROPEFFECT_NONE;
    // The attribute bits are masked with the effect bits directly, so copy, move and link rely on
    // sharing their values across the two sets.
    return kAll & attributes;
}

com::HRESULT DropOnShellTarget(com::IDropTarget& target, com::IDataObject* data, com::DWORD keyState,
                               com::DWORD enteredKeyState, com::POINTL pt, com::DWORD* effect)
{
    // Buttons held when the drag entered are added back, so the target sees the button it saw
    // then.
    keyState |= enteredKeyState & (com::MK_LBUTTON | com::MK_RBUTTON);
    // Enter and over answer into a scratch copy, unchecked, so only AllowedDropEffects and the
    // target's Drop shape the caller's effect.
    com::DWORD scratch = *effect;
    target.DragEnter(data, keyState, pt, &scratch);
    target.DragOver(keyState, pt, &scratch);
    *effect &= AllowedDropEffects(data);
    return target.Drop(data, keyState, pt, effect);
}

int OverlayOf(ULONG attributes)
{
    // Shared wins over link: shared gives 0, link 1, neither -1.
    return (attributes & shell::SFGAO_SHARE) ? 0 : (attributes & shell::SFGAO_LINK) ? 1 : -1;
}

std::string SendToEntry::Caption() const
{
    if (!caption.empty())
        return caption;
    const std::size_t dot = name.rfind('.');
    // Without a caption the name loses its last extension: "Mail.desktop" becomes "Mail";
    // ".profile", whose only dot leads, stays whole.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

void FillSendToList(const std::string& folderPath, const std::vector<std::string>& patterns,
                    const std::function<int(const std::string& path)>& iconIndexOf, std::vector<SendToEntry>& list)
{
    if (folderPath.empty())
        return;
    for (const auto& pattern : patterns) {
        // The folder is read once per pattern; if it can't be opened the call ends, later patterns
        // included.
        DIR* dir = ::opendir(folderPath.c_str());
        if (!dir)
            return;
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            // Hidden names and names not matching the pattern are skipped.
            if (name.empty() || name[0] == '.' || ::fnmatch(pattern.c_str(), name.c_str(), 0) != 0)
                continue;
            std::string path = JoinPath(folderPath, name);
            struct stat st {};
            if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
                continue;
            // A name already in the list, from an earlier pattern, folder or call, is not added
            // again.
            if (std::any_of(list.begin(), list.end(), [&](const SendToEntry& x) { return x.name == name; }))
                continue;
            SendToEntry entry{name, iconIndexOf ? iconIndexOf(path) : -1, path, {}, {}};
            // A .desktop file takes its caption, and possibly a first icon name, from its entry.
            if (name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0) {
                auto app = ReadDesktopEntry(path);
                if (!app)
                    continue;  // not an application's: nothing to send to
                entry.caption = app->name;
                // A theme's name, or an absolute file; a relative path names nothing.
                if (!app->icon.empty() && (app->icon.front() == '/' || app->icon.find('/') == std::string::npos))
                    entry.iconNames.push_back(app->icon);
            }
            // Icon names for the file itself follow those from the entry.
            if (IdListPtr absolute = PathToAbsoluteIdList(path))
                for (std::string& n : shell::IconNamesOf(*absolute, false))
                    entry.iconNames.push_back(std::move(n));
            // Inserted by caption ignoring case, before any equal caption, so a sorted list stays
            // sorted.
            auto at = std::lower_bound(list.begin(), list.end(), entry, [](const SendToEntry& x, const SendToEntry& y) {
                return strcasecmp(x.Caption().c_str(), y.Caption().c_str()) < 0;
            });
            list.insert(at, std::move(entry));
        }
        ::closedir(dir);
    }
}

void FillSendToListFromFolders()
{
    // The shared list is only added to here, so repeated calls add just the names not yet present.
    for (const std::string& folder : shell::SendToFolders())
        FillSendToList(folder, {"*.desktop"}, nullptr, SendToList());
}

void FillSendToSubmenu(shell::PopupMenu& menu)
{
    for (std::size_t i = 0; i < menu.Count(); ++i) {
        shell::PopupMenu* sub = menu.At(i).submenu.get();
        // The Send To submenu is known by holding exactly one greyed item; only the first such
        // submenu is filled.
        if (!sub || sub->Count() != 1 || !(sub->At(0).flags & shell::MF_GRAYED))
            continue;
        FillSendToListFromFolders();
        const std::vector<SendToEntry>& entries = SendToList();
        // With no entries the greyed item stays.
        if (entries.empty())
            return;
        sub->Delete(0);
        // Entry k gets id k+1, and ids stop below kFirstShellCommand so they never overlap the
        // shell's command ids.
        for (std::size_t k = 0; k < entries.size() && k + 1 < kFirstShellCommand; ++k)
            sub->Append({static_cast<int>(k + 1), entries[k].Caption(), 0, nullptr, entries[k].iconNames});
        return;
    }
}

void SendToItem(const SendToEntry& entry, com::IDataObject* data)
{
    // The user chose the entry by its caption: what went wrong names it.
    auto fail = [&](const std::string& reason) { throw EShellError("\"" + entry.Caption() + "\": " + reason); };
    IdListPtr list;
    ComPtr<com::IDropTarget> target;
    HRESULT hr = PathToIdList(entry.path, list);
    if (com::SUCCEEDED(hr))
        hr = GetUIObjectOfIdList(list.get(), com::IDropTarget::IID_, target.putVoid());
    // A call that succeeds without giving a target counts as a failure.
    if (com::SUCCEEDED(hr) && !target)
        hr = com::E_FAIL;
    if (com::FAILED(hr))
        fail(ErrorText(hr));
    // A left-button copy at (0,0) is played through; the effect is reset before each call, since
    // each may change it.
    com::DWORD effect = com::DROPEFFECT_COPY;
    target->DragEnter(data, com::MK_LBUTTON, {}, &effect);
    effect = com::DROPEFFECT_COPY;
    target->DragOver(com::MK_LBUTTON, {}, &effect);
    effect = com::DROPEFFECT_COPY;
    // Only Drop's failure is reported; DragEnter and DragOver results are not checked.
    if (com::FAILED(target->Drop(data, com::MK_LBUTTON, {}, &effect)))
        fail("its program could not be started");
}

std::string MenuSelectHint(IContextMenu* menu, int id, bool popupOrSystemItem)
{
    std::string hint;
    // Nothing for a null menu, a popup or system item, or an id below the shell's range.
    if (!menu || popupOrSystemItem || id < static_cast<int>(kFirstShellCommand))
        return hint;
    // A failed lookup leaves no partial text.
    if (com::FAILED(menu->GetCommandString(static_cast<unsigned>(id) - kFirstShellCommand, GCS_HELPTEXTA, &hint)))
        hint.clear();
    return hint;
}

WheelScroll WheelScrollOf(int bar, int wheelScrollLines)
{
    // -1 means page scrolling: one page per notch.
    if (wheelScrollLines == -1)
        return {true, 1};
    // Bar 0 moves one line per notch whatever the setting; other bars take the setting's low byte,
    // so 3 and 0x103 both give 3.
    return {false, bar == 0 ? 1 : (wheelScrollLines & 0xFF)};
}

WheelTurn WheelTurnOf(int bar, int rotation, int delta, bool pageScroll, int linesPerAction)
{
    // Whole notches only, truncated toward zero: rotation -240 with delta 120 is -2 notches, so
    // backward by 2 × 3 = 6 lines at three a notch; 60 of 120 gives none, as does a non-positive
    // delta.
    const int notches = delta > 0 ? rotation / delta : 0;
    const WheelScroll each = WheelScrollOf(bar, pageScroll ? -1 : linesPerAction);
    return {notches < 0, each.byPage, std::abs(notches) * each.steps};
}

MenuCharResult SendToMenuChar(const std::vector<SendToEntry>& list, int highlighted, char32_t typed)
{
    // Only ASCII letters change case; other characters compare as they are.
    auto upper = [](char32_t c) { return c >= U'a' && c <= U'z' ? c - 32 : c; };
    auto firstOf = [&](const std::string& name) -> char32_t {
        if (name.empty())
            return 0;
        char32_t cp = 0;
        DecodeUtf8(name, 0, cp);
        return upper(cp);
    };
    typed = upper(typed);
    int n = static_cast<int>(list.size());
    // An out-of-range highlight counts as 0, so the search starts at entry 1 and reaches entry 0
    // last.
    int start = highlighted >= 0 && highlighted < n ? highlighted : 0;
    int found = -1, matches = 0;
    for (int i = 0; i < n; ++i)
        if (firstOf(list[static_cast<std::size_t>(i)].Caption()) == typed)
            ++matches;
    // Searches forward from the entry after the highlight, wrapping round; an empty list finds
    // nothing and closes.
    for (int step = 1; step <= n && found < 0; ++step) {
        int i = (start + step) % n;
        if (firstOf(list[static_cast<std::size_t>(i)].Caption()) == typed)
            found = i;
    }
    if (found < 0)
        return {MNC_CLOSE, 0};
    // With captions "Alpha", "Beta", "Bravo", highlight 1 and typed 'b', two match and entry 2 is
    // only gone to (MNC_SELECT); typed 'a' matches once and executes entry 0.
    return {matches > 1 ? MNC_SELECT : MNC_EXECUTE, found};
}

std::vector<SendToEntry>& SendToList()
{
    // One list for the whole program, shared by the fill, menu and letter-key code.
    static std::vector<SendToEntry> list;
    return list;
}

}  // namespace ql::shellctl
