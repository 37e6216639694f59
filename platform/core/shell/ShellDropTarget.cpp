/*
 * Gets file paths out of dragged data and drops them into a folder, and builds the data object
 * that drags items out of a folder. PathsOfDataObject reads a CF_HDROP block, or else a Shell
 * IDList Array whose items it turns into paths. FolderDropTarget keeps those paths and whether the
 * source offers a file format from DragEnter until Drop. Choose picks an effect from the keys, the
 * effects the source allows and whether a folder would go into itself, and Drop passes the paths
 * to TransferInto. ItemDataObject holds ready-made blocks by format, and MakeItemDataObject fills
 * one with both formats, so PathsOfDataObject can read either.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/ClipboardFormats.h"
#include "platform/core/FileDropFormats.h"
#include "platform/core/shell/FileOperations.h"
#include "platform/core/shell/IdListArray.h"
#include "platform/core/shell/ShellObjects.h"
#include "platform/core/shell/ShellServices.h"

namespace ql::shell {

using namespace com;

std::uint32_t ShellIdListFormat()
{
    // Registered on the first call only; each later call returns the same number from the
    // function-local static.
    static const std::uint32_t format = RegisterClipboardFormat("Shell IDList Array");
    return format;
}

std::vector<std::string> PathsOfDataObject(IDataObject* data)
{
    // When CF_HDROP can be fetched, its parse is the whole answer, even an empty one; the ID list
    // array is read only when that fetch fails.
    std::vector<std::uint8_t> block;
    if (FetchHGlobal(data, static_cast<CLIPFORMAT>(CF_HDROP), block))
        return ParseHDrop(block);
    std::vector<std::string> paths;
    if (FetchHGlobal(data, static_cast<CLIPFORMAT>(ShellIdListFormat()), block)) {
        if (auto array = ParseIdListArray(block)) {
            for (const auto& item : array->items) {
                // Each item is relative to the array's folder and is joined to it to give an
                // absolute list. A failed join gives an empty path, and that empties the whole
                // result.
                auto full = ItemIdList::Join(array->folder, item);
                std::string path = full ? SHGetPathFromIDList(&*full) : std::string();
                if (path.empty())
                    return {};  // an item without a path: the drop is not one of files
                paths.push_back(path);
            }
        }
    }
    // Empty when neither format could be fetched or the array did not parse.
    return paths;
}

namespace {

class FolderDropTarget : public ComObject<IDropTarget> {
public:
    explicit FolderDropTarget(std::string folder) : folder_(std::move(folder)) {}

    HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL, DWORD* effect) override
    {
        // Drags from other programs hand their data over only at the drop: until then what
        // they offer decides.
        paths_ = data ? PathsOfDataObject(data) : std::vector<std::string>{};
        // A source that offers a file format but gives no paths yet still counts as offered.
        // Choose then finds paths_ empty and proposes a copy.
        offered_ = !paths_.empty() || (data && (Offers(data, CF_HDROP) || Offers(data, ShellIdListFormat())));
        return Choose(keyState, effect);
    }
    HRESULT DragOver(DWORD keyState, POINTL, DWORD* effect) override { return Choose(keyState, effect); }
    // Clearing the state means that a DragOver without a new DragEnter finds nothing droppable.
    HRESULT DragLeave() override
    {
        paths_.clear();
        offered_ = false;
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override
    {
        if (!effect)
            return E_INVALIDARG;
        // At the drop the data is read again, and this time only real paths count as offered. A
        // source that still gives none ends with DROPEFFECT_NONE.
        paths_ = data ? PathsOfDataObject(data) : std::vector<std::string>{};
        offered_ = !paths_.empty();
        // Kept before Choose, because Choose reads *effect as the allowed set and overwrites it
        // with its answer.
        const DWORD allowed = *effect;
        // The result is ignored because effect is known to be non-null here. The key-based answer
        // left in *effect becomes the default that the menu choice starts from.
        Choose(keyState, effect);
        // With the right button the user picks the effect from a menu at the drop point.
        const DWORD chosen = ChooseDropEffectByMenu(keyState, Possible(allowed), *effect, pt);
        *effect = chosen;
        // The state is reset before the transfer, so the next drag starts with nothing, whatever
        // the transfer returns.
        std::vector<std::string> paths = std::move(paths_);
        paths_.clear();
        offered_ = false;
        if (chosen == DROPEFFECT_NONE)
            return S_OK;
        // Any effect other than move or link is treated as a copy.
        TransferKind kind = chosen == DROPEFFECT_MOVE   ? TransferKind::Move
                            : chosen == DROPEFFECT_LINK ? TransferKind::Link
                                                        : TransferKind::Copy;
        auto result = TransferInto(paths, folder_, kind);
        // A partial transfer counts as success: the error is reported, and the effect set to none,
        // only when nothing at all was created.
        if (result.error && result.created.empty()) {
            *effect = DROPEFFECT_NONE;
            return HResultFromErrno(result.error);
        }
        return S_OK;
    }

private:
    // Asks whether the source can supply the format as an HGLOBAL, without fetching the data.
    static bool Offers(IDataObject* data, std::uint32_t cf)
    {
        FORMATETC format = HGlobalFormat(static_cast<CLIPFORMAT>(cf));
        return data->QueryGetData(&format) == S_OK;
    }

    // The effect the keys ask for, within what the source allows: Ctrl+Shift or Alt link, Ctrl
    // copy, Shift move; no key moves within one file system and copies across (and copies
    // while the files are not known yet).
    HRESULT Choose(DWORD keyState, DWORD* effect)
    {
        if (!effect)
            return E_INVALIDARG;
        // Only the copy, move and link bits are kept; the source may set other bits as well.
        DWORD allowed = *effect & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
        *effect = DROPEFFECT_NONE;
        if (!Droppable())
            return S_OK;
        // If any path would go into itself, only a link is possible.
        const bool anyInside = AnyInside();
        DWORD wanted;
        if ((keyState & MK_CONTROL) && (keyState & MK_SHIFT))
            wanted = DROPEFFECT_LINK;
        else if (keyState & MK_ALT)
            wanted = DROPEFFECT_LINK;
        else if (keyState & MK_CONTROL)
            wanted = DROPEFFECT_COPY;
        else if (keyState & MK_SHIFT)
            wanted = DROPEFFECT_MOVE;
        else
            wanted = !paths_.empty() && SameFileSystem(paths_.front()) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
        // A wanted copy or move returns none here even when the source allows a link; the fallback
        // loop below is not reached in that case.
        if (anyInside && wanted != DROPEFFECT_LINK)
            return S_OK;  // a folder cannot go into itself
        // Example: with Shift held and only a copy allowed, MOVE is wanted but not allowed, so the
        // loop settles on COPY.
        if (allowed & wanted)
            *effect = wanted;
        else
            for (DWORD e : {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK})
                if ((allowed & e) && (!anyInside || e == DROPEFFECT_LINK)) {
                    *effect = e;
                    break;
                }
        return S_OK;
    }

    // The folder must give write and search permission before anything can be dropped into it.
    bool Droppable() const { return offered_ && ::access(folder_.c_str(), W_OK | X_OK) == 0; }
    bool AnyInside() const
    {
        for (const auto& p : paths_)
            if (WouldGoIntoItself(p, folder_))
                return true;
        return false;
    }
    // The effects a drop can have: what the source allows, only a link for a folder that would
    // go into itself.
    DWORD Possible(DWORD allowed) const
    {
        allowed &= DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
        if (!Droppable())
            return DROPEFFECT_NONE;
        // Example: the source allows copy, move and link, but a path contains the folder, so only
        // LINK remains.
        return AnyInside() ? allowed & DROPEFFECT_LINK : allowed;
    }

    bool SameFileSystem(const std::string& path) const
    {
        struct stat a {
        }, b{};
        // lstat judges a link by where the link itself lives, while stat follows a link given as
        // the folder. Equal st_dev values mean one file system.
        return ::lstat(path.c_str(), &a) == 0 && ::stat(folder_.c_str(), &b) == 0 && a.st_dev == b.st_dev;
    }

    std::string folder_;
    // Filled at DragEnter and at Drop, cleared by DragLeave and after Drop.
    std::vector<std::string> paths_;
    // True while the current drag offers something that could turn into files.
    bool offered_ = false;
};

// A data object that serves stored blocks by format, only through HGLOBAL and only for the content
// aspect.
class ItemDataObject : public ComObject<IDataObject> {
public:
    // Duplicates are not replaced; Find returns the block added first for a format.
    void Add(std::uint32_t cf, std::vector<std::uint8_t> block) { blocks_.emplace_back(cf, std::move(block)); }

    HRESULT GetData(const FORMATETC* f, STGMEDIUM* m) override
    {
        if (!m)
            return E_INVALIDARG;
        const auto* block = Find(f);
        if (!block)
            return DV_E_FORMATETC;
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = *block;
        // No release owner is set on the medium.
        m->pUnkForRelease.reset();
        return S_OK;
    }
    HRESULT GetDataHere(const FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(const FORMATETC* f) override { return Find(f) ? S_OK : DV_E_FORMATETC; }
    HRESULT GetCanonicalFormatEtc(const FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT SetData(const FORMATETC*, STGMEDIUM*, bool) override { return E_NOTIMPL; }
    HRESULT EnumFormatEtc(DWORD dir, IEnumFORMATETC** e) override
    {
        if (!e)
            return E_INVALIDARG;
        // Only formats for getting data can be enumerated, and they are listed in the order they
        // were added.
        if (dir != DATADIR_GET)
            return E_NOTIMPL;
        std::vector<FORMATETC> list;
        for (const auto& [cf, b] : blocks_)
            list.push_back(HGlobalFormat(static_cast<CLIPFORMAT>(cf)));
        *e = MakeFormatEnumerator(list).detach();
        return S_OK;
    }
    HRESULT DAdvise(const FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    const std::vector<std::uint8_t>* Find(const FORMATETC* f) const
    {
        // A request must allow an HGLOBAL medium and ask for content; the other FORMATETC fields
        // are not checked.
        if (!f || !(f->tymed & TYMED_HGLOBAL) || f->dwAspect != DVASPECT_CONTENT)
            return nullptr;
        for (const auto& [cf, b] : blocks_)
            if (cf == f->cfFormat)
                return &b;
        return nullptr;
    }

    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> blocks_;
};

}  // namespace

ComPtr<IDropTarget> MakeFolderDropTarget(std::string folderPath)
{
    auto target = MakeCom<FolderDropTarget>(std::move(folderPath));
    return ComPtr<IDropTarget>(target.get());
}

ComPtr<IDataObject> MakeItemDataObject(const ItemIdList& folder, const std::vector<ItemIdList>& items,
                                       const std::vector<std::string>& paths)
{
    auto object = MakeCom<ItemDataObject>();
    // The same items twice: once as an ID list array relative to `folder`, then as a CF_HDROP path
    // list, so both readers in PathsOfDataObject find them.
    object->Add(static_cast<std::uint32_t>(ShellIdListFormat()), BuildIdListArray(folder, items));
    object->Add(CF_HDROP, BuildHDrop(paths));
    return ComPtr<IDataObject>(object.get());
}

}  // namespace ql::shell
