// The folders of our namespace: the desktop, Computer and the folders of the file system, all
// one class over a Location, reading the disk on every call (nothing is cached, so there is
// nothing to re-validate; only a copy made for one sort keeps the types it looked up).
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "platform/core/TextEncoding.h"
#include "platform/core/shell/FileOperations.h"
#include "platform/core/shell/ShellFileInfo.h"
#include "platform/core/shell/ShellFolder.h"
#include "platform/core/shell/ShellItems.h"
#include "platform/core/shell/ShellObjects.h"

namespace ql::shell {

using namespace com;

namespace {

// Permissions from the mode bits of the class (owner, group, others) the effective user falls
// in. The super-user is not given a pass: what the namespace offers follows the item's own
// permissions for everyone.
bool Permits(const struct stat& st, unsigned rwx)
{
    // The first class that matches decides, so an owner who lacks a bit is refused even if the
    // group or others have it. Example: mode 0754 asking 5 (read and search) passes for the owner
    // (7), passes for the group (5) and fails for others (4).
    unsigned shift;
    if (st.st_uid == ::geteuid())
        shift = 6;
    else if (st.st_gid == ::getegid())
        shift = 3;
    else {
        shift = 0;
        gid_t groups[256];
        // Supplementary groups also place the user in the group class. If the call fails, n is
        // negative and no group is checked.
        int n = ::getgroups(256, groups);
        for (int i = 0; i < n; ++i)
            if (groups[i] == st.st_gid)
                shift = 3;
    }
    return ((st.st_mode >> shift) & rwx) == rwx;
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Dot-files count as hidden.
bool IsHiddenName(const std::string& name) { return !name.empty() && name[0] == '.'; }

// One encoded item is assumed always to form a list; the optional is dereferenced without a check.
ItemIdList SingleItem(const ShellItem& item) { return *ItemIdList::FromItems({item.Encode()}); }

ShellItem FileItem(const std::string& name, bool folder) { return {ItemKind::File, folder, name}; }

// One listed entry, with whether its name marks it hidden.
struct Child {
    ShellItem item;
    bool hidden = false;
};

// The children of a place, or an errno value.
int ListChildren(const Location& at, std::vector<Child>& out)
{
    // Returns an errno value instead of throwing; the Desktop case ignores the result.
    auto listDir = [&](const std::string& path) -> int {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return errno;
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
        // Listing needs both read and search permission.
        if (!Permits(st, 5))
            return EACCES;
        DIR* dir = ::opendir(path.c_str());
        if (!dir)
            return errno;
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            bool folder = e->d_type == DT_DIR;
            // When readdir does not give the type, or gives a link, stat of the full path decides,
            // so a link to a folder is listed as a folder.
            if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN)
                folder = IsDirectory(JoinPath(path, name));
            out.push_back({FileItem(name, folder), IsHiddenName(name)});
        }
        ::closedir(dir);
        return 0;
    };
    switch (at.kind) {
    case Location::Kind::Desktop: {
        // Desktop order: Home first, then the desktop folder's entries, then Computer.
        out.push_back({{ItemKind::Home, true, {}}, false});
        (void)listDir(DesktopDirectoryPath());  // without a desktop folder the desktop has no entries
        out.push_back({{ItemKind::Computer, true, {}}, false});
        return 0;
    }
    case Location::Kind::Computer:
        out.push_back({{ItemKind::FileSystemRoot, true, {}}, false});
        // A volume item's name is its mount path.
        for (const auto& v : MountedVolumes())
            out.push_back({{ItemKind::Volume, true, v}, false});
        return 0;
    case Location::Kind::Path:
        return listDir(at.path);
    }
    // Reached only for a Location kind outside the cases above.
    return EINVAL;
}

// Ranks order items within one folder: on the desktop Home, then files, then Computer; in Computer
// the root, then volumes. Home and the root share rank 0 because they never share a folder.
int KindRank(ItemKind k)
{
    switch (k) {
    case ItemKind::Home:
        return 0;
    case ItemKind::FileSystemRoot:
        return 0;
    case ItemKind::Volume:
        return 1;
    case ItemKind::File:
        return 2;
    case ItemKind::Computer:
        return 3;
    }
    return 4;
}

int Sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int CompareNames(const std::string& a, const std::string& b)
{
    // Only ASCII letters are folded; other bytes, including UTF-8 ones, compare as raw unsigned
    // values. Example: "abc" against "ABD" folds to c against d and gives -1.
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z')
            ca = static_cast<unsigned char>(ca + 32);
        if (cb >= 'A' && cb <= 'Z')
            cb = static_cast<unsigned char>(cb + 32);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Example: "a" against "A" folds equal, and then the raw comparison puts "A" first.
    return Sign(a.compare(b));  // names differing only in case still have an order
}

// The names between the slashes of a path, leaving out empty ones and ".".
std::vector<std::string> PathNames(const std::string& path)
{
    std::vector<std::string> names;
    std::size_t pos = 0;
    // The loop runs with pos equal to the size, so a trailing slash yields one empty part, which
    // is then dropped. Example: "a//./b/" gives {"a", "b"}, while ".." is kept.
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(pos, end - pos);
        pos = end + 1;
        if (!part.empty() && part != ".")
            names.push_back(std::move(part));
    }
    return names;
}

std::string NormalName(const ShellItem& item)
{
    switch (item.kind) {
    case ItemKind::Home:
        return "Home";
    case ItemKind::Computer:
        return "Computer";
    case ItemKind::FileSystemRoot:
        return "File System";
    case ItemKind::Volume:
        // Example: "/media/usb" shows as "usb". A name without a slash gives npos, and npos + 1 is
        // 0, so the whole name is kept.
        return item.name.substr(item.name.find_last_of('/') + 1);
    case ItemKind::File:
        return item.name;
    }
    return {};
}

// Enumerates a fixed list of single-item lists. Clones share the list through the shared_ptr but
// keep positions of their own.
class ItemEnumerator : public ComObject<IEnumIDList> {
public:
    explicit ItemEnumerator(std::shared_ptr<const std::vector<ItemIdList>> items, std::size_t at = 0)
        : items_(std::move(items)), at_(at)
    {
    }
    HRESULT Next(ULONG count, IdListPtr* out, ULONG* fetched) override
    {
        if (!out)
            return E_POINTER;
        ULONG n = 0;
        // `out` must have room for `count` entries.
        while (n < count && at_ < items_->size())
            out[n++] = std::make_unique<ItemIdList>((*items_)[at_++]);
        if (fetched)
            *fetched = n;
        // Example: with 5 items and at_ at 3, Next(4) fetches 2 and returns S_FALSE.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // Skipping past the end stops at the end. Example: 2 left and Skip(5) moves by 2 and
        // returns S_FALSE.
        std::size_t left = items_->size() - at_;
        at_ += std::min<std::size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        at_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumIDList** out) override
    {
        if (!out)
            return E_POINTER;
        *out = MakeCom<ItemEnumerator>(items_, at_).detach();
        return S_OK;
    }

private:
    std::shared_ptr<const std::vector<ItemIdList>> items_;
    std::size_t at_;
};

// One folder over a Location. at_ says which place or directory it is, and absolute_ is its list
// from the desktop, which BindToObject and data objects join onto.
class NamespaceFolder : public ComObject<IShellFolder> {
public:
    NamespaceFolder(Location at, ItemIdList absolute) : at_(std::move(at)), absolute_(std::move(absolute)) {}
    // A copy that keeps the types it looked up (see FolderForOneSort).
    ComPtr<IShellFolder> CopyForOneSort() const
    {
        auto copy = MakeCom<NamespaceFolder>(at_, absolute_);
        // An empty map switches caching on in the copy only; folders made any other way keep
        // nullopt and never cache.
        copy->types_.emplace();
        return ComPtr<IShellFolder>(copy.get());
    }

    HRESULT ParseDisplayName(const std::u16string& name, ULONG* eaten, IdListPtr* out, ULONG* attributes) override
    {
        if (!out)
            return E_POINTER;
        out->reset();
        std::string text = Utf16ToUtf8(name);
        IdListPtr list;
        // Folders of the file system parse names relative to themselves; the desktop and Computer
        // parse only absolute paths.
        if (at_.IsPath()) {
            list = ParseRelative(text);
        } else if (!text.empty() && text[0] == '/') {
            // Only the desktop may place a path under Home. For Computer the leading Computer item
            // is cut off. Example: "/mnt/x/a" becomes [Volume /mnt/x, a] when /mnt/x is mounted.
            list = PathToIdList(text, at_.kind == Location::Kind::Desktop);
            if (list && at_.kind == Location::Kind::Computer)
                list = std::make_unique<ItemIdList>(list->Tail(1));
        }
        if (!list)
            return HResultFromErrno(ENOENT);
        // The whole name is reported as consumed, since parsing either takes all of it or fails.
        if (eaten)
            *eaten = static_cast<ULONG>(name.size());
        // Attributes are looked up only when some are asked for; a failure there returns no list
        // at all.
        if (attributes && *attributes) {
            const ItemIdList* items[] = {list.get()};
            if (HRESULT hr = GetAttributesOf(items, attributes); FAILED(hr))
                return hr;
        }
        *out = std::move(list);
        return S_OK;
    }

    HRESULT EnumObjects(DWORD flags, IEnumIDList** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        std::vector<Child> children;
        // A listing error such as EACCES fails the enumeration. The desktop and Computer never
        // fail.
        if (int err = ListChildren(at_, children))
            return HResultFromErrno(err);
        auto items = std::make_shared<std::vector<ItemIdList>>();
        for (const auto& c : children) {
            // Folders need SHCONTF_FOLDERS and other items need SHCONTF_NONFOLDERS, so flags of 0
            // enumerate nothing.
            if (c.item.folder ? !(flags & SHCONTF_FOLDERS) : !(flags & SHCONTF_NONFOLDERS))
                continue;
            if (c.hidden && !(flags & SHCONTF_INCLUDEHIDDEN))
                continue;
            items->push_back(SingleItem(c.item));
        }
        *out = MakeCom<ItemEnumerator>(std::move(items)).detach();
        return S_OK;
    }

    HRESULT BindToObject(const ItemIdList& relative, const IID& iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!(iid == IShellFolder::IID_))
            return E_NOINTERFACE;
        if (relative.IsEmpty())
            return E_INVALIDARG;
        auto at = ResolveLocation(at_, relative);
        if (!at)
            return E_INVALIDARG;
        // Binding to something that is not a directory fails with ENOTDIR when it exists and with
        // ENOENT when it does not.
        if (at->IsPath() && !IsDirectory(at->path))
            return HResultFromErrno(::access(at->path.c_str(), F_OK) == 0 ? ENOTDIR : ENOENT);
        // The new folder's absolute list is this folder's list followed by `relative`.
        auto absolute = ItemIdList::Join(absolute_, relative);
        if (!absolute)
            return E_INVALIDARG;
        *out = static_cast<IShellFolder*>(MakeCom<NamespaceFolder>(std::move(*at), std::move(*absolute)).detach());
        return S_OK;
    }

    HRESULT CompareIDs(std::intptr_t column, const ItemIdList& a, const ItemIdList& b) override
    {
        if (a.IsEmpty() || b.IsEmpty())
            return ResultFromShort(a.IsEmpty() == b.IsEmpty() ? 0 : a.IsEmpty() ? -1 : 1);
        auto ia = ShellItem::Decode(a.ItemData(0));
        auto ib = ShellItem::Decode(b.ItemData(0));
        if (!ia || !ib)
            return E_INVALIDARG;
        int c = CompareItems(static_cast<int>(column & 0xFFFF), *ia, *ib);
        if (c != 0)
            return ResultFromShort(c);
        // The first items are equal here. A list that ends there sorts before a longer one, and
        // two one-item lists are equal.
        if (a.ItemCount() == 1 || b.ItemCount() == 1)
            return ResultFromShort(a.ItemCount() == b.ItemCount() ? 0 : a.ItemCount() == 1 ? -1 : 1);
        ComPtr<IShellFolder> child;
        auto first = a.Item(0);
        // Deeper lists share their first item, so its folder compares the rest. That folder is
        // newly made and keeps no type cache.
        if (HRESULT hr = BindToObject(*first, IShellFolder::IID_, child.putVoid()); FAILED(hr))
            return hr;
        return child->CompareIDs(column, a.Tail(1), b.Tail(1));
    }

    HRESULT GetAttributesOf(ItemSpan items, ULONG* inOut) override
    {
        if (!inOut)
            return E_POINTER;
        // With no items, *inOut is left as it is.
        if (items.empty())
            return S_OK;  // nothing is cached, so validating has nothing to do
        ULONG result = *inOut;
        for (const ItemIdList* list : items) {
            if (!list || list->IsEmpty())
                return E_INVALIDARG;
            auto parent = list->ItemCount() == 1 ? std::optional<Location>(at_)
                                                 : ResolveLocation(at_, *list->Ancestor(1));
            auto item = ShellItem::Decode(list->ItemData(list->ItemCount() - 1));
            if (!parent || !item)
                return E_INVALIDARG;
            ULONG attrs = 0;
            // The requested bits are passed on only so that the costly SFGAO_HASSUBFOLDER check
            // runs when it is asked for.
            if (int err = Attributes(*parent, *item, *inOut, attrs))
                return HResultFromErrno(err);
            // A bit survives only if every item has it. Example: a read-only file and a writable
            // one together leave SFGAO_READONLY cleared.
            result &= attrs;
        }
        *inOut = result;
        return S_OK;
    }

    HRESULT GetUIObjectOf(ItemSpan items, const IID& iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (items.empty())
            return E_INVALIDARG;
        std::vector<MenuItemInfo> infos;
        std::vector<ItemIdList> copies;
        std::vector<std::string> paths;
        for (const ItemIdList* list : items) {
            // Only direct children that resolve to a path on disk can give UI objects.
            if (!list || list->ItemCount() != 1)
                return E_INVALIDARG;
            auto at = ResolveLocation(at_, *list);
            if (!at || !at->IsPath())
                return E_INVALIDARG;
            struct stat st {};
            // lstat, so a dangling link still qualifies as an item.
            if (::lstat(at->path.c_str(), &st) != 0)
                return HResultFromErrno(errno);
            auto item = ShellItem::Decode(list->ItemData(0));
            infos.push_back({at->path, IsDirectory(at->path), item && item->kind == ItemKind::File});
            copies.push_back(*list);
            paths.push_back(at->path);
        }
        if (iid == IContextMenu::IID_ || iid == IContextMenu2::IID_) {
            auto menu = MakeItemContextMenu(std::move(infos));
            return menu->QueryInterface(iid, out);
        }
        if (iid == IDropTarget::IID_) {
            // A drop target is made for exactly one item.
            if (infos.size() != 1)
                return E_INVALIDARG;
            // A folder takes files in; an application's desktop file opens them.
            if (infos[0].folder)
                *out = MakeFolderDropTarget(infos[0].path).detach();
            else if (IsDesktopEntryFile(infos[0].path))
                *out = MakeDesktopEntryDropTarget(infos[0].path).detach();
            else
                return E_INVALIDARG;
            return S_OK;
        }
        if (iid == IDataObject::IID_) {
            *out = MakeItemDataObject(absolute_, copies, paths).detach();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    HRESULT GetDisplayNameOf(const ItemIdList& list, DWORD flags, STRRET* name) override
    {
        if (!name)
            return E_POINTER;
        if (list.IsEmpty()) {
            name->uType = STRRET_CSTR;
            // An empty list names this folder itself.
            name->cStr = at_.IsPath() ? at_.path : at_.kind == Location::Kind::Computer ? "Computer" : "Desktop";
            return S_OK;
        }
        auto at = ResolveLocation(at_, list);
        auto item = ShellItem::Decode(list.ItemData(list.ItemCount() - 1));
        if (!at || !item)
            return E_INVALIDARG;
        name->uType = STRRET_CSTR;
        bool parsing = flags & SHGDN_FORPARSING;
        bool inFolder = flags & SHGDN_INFOLDER;
        // For parsing, INFOLDER gives a file item's bare name and otherwise the full path; virtual
        // items, and requests not for parsing, get NormalName.
        if (parsing && at->IsPath())
            name->cStr = inFolder && item->kind == ItemKind::File ? item->name : at->path;
        else
            name->cStr = NormalName(*item);
        return S_OK;
    }

    HRESULT SetNameOf(const ItemIdList& list, const std::u16string& newName, DWORD, IdListPtr* out) override
    {
        if (out)
            out->reset();
        // Only direct children that are File items can be renamed, and only where ParentPath
        // exists, so nothing inside Computer.
        if (list.ItemCount() != 1)
            return E_INVALIDARG;
        auto item = ShellItem::Decode(list.ItemData(0));
        auto parent = ParentPath();
        if (!item || item->kind != ItemKind::File || !parent)
            return E_INVALIDARG;
        std::string name = Utf16ToUtf8(newName);
        if (!IsValidFileName(name))
            return E_INVALIDARG;
        // Renaming to the same name touches nothing but still succeeds and hands back a list.
        if (name != item->name)
            if (int err = RenameNoReplace(JoinPath(*parent, item->name), JoinPath(*parent, name)))
                return HResultFromErrno(err);
        if (out)
            *out = std::make_unique<ItemIdList>(SingleItem(FileItem(name, item->folder)));
        return S_OK;
    }

private:
    // The folder on disk that holds this folder's file items.
    std::optional<std::string> ParentPath() const
    {
        if (at_.IsPath())
            return at_.path;
        // The desktop's file items live in the desktop directory.
        if (at_.kind == Location::Kind::Desktop)
            return DesktopDirectoryPath();
        return std::nullopt;
    }

    IdListPtr ParseRelative(const std::string& text) const
    {
        if (!text.empty() && text[0] == '/')
            return nullptr;  // names below a folder are relative to it
        const std::vector<std::string> names = PathNames(text);
        for (const auto& part : names)
            if (!IsValidFileName(part))
                return nullptr;  // ".." would leave this folder
        // Reached for "", "/"-free text made only of slashes or ".", which names nothing.
        if (names.empty())
            return nullptr;
        std::vector<std::string> datas;
        std::string path = at_.path;
        for (const auto& n : names) {
            path = JoinPath(path, n);
            // Each part's folder flag comes from stat of the path walked so far.
            datas.push_back(FileItem(n, IsDirectory(path)).Encode());
        }
        struct stat st {};
        // Only the final path must exist; lstat lets a dangling link be named.
        if (::lstat(path.c_str(), &st) != 0)
            return nullptr;
        std::vector<std::string_view> views(datas.begin(), datas.end());
        auto list = ItemIdList::FromItems(views);
        return list ? std::make_unique<ItemIdList>(std::move(*list)) : nullptr;
    }

    int CompareItems(int column, const ShellItem& a, const ShellItem& b) const
    {
        if (int c = KindRank(a.kind) - KindRank(b.kind))
            return c < 0 ? -1 : 1;
        // Virtual items order by their stored names; for volumes that is the mount path.
        if (a.kind != ItemKind::File)
            return CompareNames(a.name, b.name);
        // Folders come before files whatever the column.
        if (a.folder != b.folder)
            return a.folder ? -1 : 1;
        if (column == kColumnSize || column == kColumnModified) {
            struct stat sa {
            }, sb{};
            auto pa = ChildLocation(at_, a), pb = ChildLocation(at_, b);
            // An item whose lstat fails sorts after those that succeed; when both fail, the name
            // decides.
            bool oka = pa && ::lstat(pa->path.c_str(), &sa) == 0;
            bool okb = pb && ::lstat(pb->path.c_str(), &sb) == 0;
            if (oka != okb)
                return oka ? -1 : 1;
            if (oka) {
                // Folder sizes all count as equal (a.folder equals b.folder here). Modified times
                // compare seconds first, then nanoseconds; a tie falls through to the name.
                int c = column == kColumnSize                         ? (a.folder ? 0 : Sign(sa.st_size - sb.st_size))
                        : Sign(sa.st_mtim.tv_sec - sb.st_mtim.tv_sec) ? Sign(sa.st_mtim.tv_sec - sb.st_mtim.tv_sec)
                                                                      : Sign(sa.st_mtim.tv_nsec - sb.st_mtim.tv_nsec);
                if (c)
                    return c;
            }
        } else if (column == kColumnType) {
            // The scratch strings hold each text when nothing is cached. References into types_
            // stay valid across the second lookup's insert, because unordered_map insertion keeps
            // existing element references.
            std::string scratchA, scratchB;
            if (int c = CompareNames(TypeNameOfChild(a, scratchA), TypeNameOfChild(b, scratchB)))
                return c;
        }
        return CompareNames(a.name, b.name);
    }

    int Attributes(const Location& parent, const ShellItem& item, ULONG requested, ULONG& out) const
    {
        // The virtual kinds get fixed attributes without touching the disk.
        constexpr ULONG kVirtualFolder = SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER;
        switch (item.kind) {
        case ItemKind::Computer:
            out = kVirtualFolder;
            return 0;
        case ItemKind::Home:
            out = kVirtualFolder | SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANLINK | SFGAO_DROPTARGET;
            return 0;
        case ItemKind::FileSystemRoot:
            out = kVirtualFolder | SFGAO_FILESYSTEM | SFGAO_CANLINK;
            return 0;
        case ItemKind::Volume:
            out = kVirtualFolder | SFGAO_FILESYSTEM | SFGAO_CANLINK | SFGAO_REMOVABLE;
            return 0;
        case ItemKind::File:
            break;
        }
        auto at = ChildLocation(parent, item);
        if (!at || !at->IsPath())
            return EINVAL;
        struct stat lst {
        }, st{};
        if (::lstat(at->path.c_str(), &lst) != 0)
            return errno;
        if (::stat(at->path.c_str(), &st) != 0)
            st = lst;  // a dangling link is an item of its own
        bool folder = S_ISDIR(st.st_mode);
        out = SFGAO_FILESYSTEM | SFGAO_CANLINK;
        if (folder)
            out |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
        if (S_ISLNK(lst.st_mode))
            out |= SFGAO_LINK;
        if (IsHiddenName(item.name))
            out |= SFGAO_HIDDEN;
        // Write permission (2) decides whether an item is read-only for the effective user.
        if (!Permits(st, 2))
            out |= SFGAO_READONLY;
        // Copying a folder needs read and search (5); copying a file needs read (4).
        if (Permits(st, folder ? 5 : 4))
            out |= SFGAO_CANCOPY;
        // Dropping into a folder needs write and search (3).
        if (folder && Permits(st, 3))
            out |= SFGAO_DROPTARGET;
        struct stat pst {};
        // The parent path is cut at the last slash; "/a" gives "", which means "/". Renaming,
        // deleting and moving need write and search there.
        std::string parentPath = at->path.substr(0, at->path.find_last_of('/'));
        if (::stat(parentPath.empty() ? "/" : parentPath.c_str(), &pst) == 0 && Permits(pst, 3))
            out |= SFGAO_CANRENAME | SFGAO_CANDELETE | SFGAO_CANMOVE;
        // Looking for subfolders reads the directory, so it is done only when asked.
        if (folder && (requested & SFGAO_HASSUBFOLDER) && HasSubfolder(at->path, st))
            out |= SFGAO_HASSUBFOLDER;
        return 0;
    }

    static bool HasSubfolder(const std::string& path, const struct stat& st)
    {
        if (!Permits(st, 5))
            return false;
        DIR* dir = ::opendir(path.c_str());
        if (!dir)
            return false;
        bool found = false;
        // Reading stops at the first subfolder found.
        while (!found)
            if (dirent* e = ::readdir(dir)) {
                std::string name = e->d_name;
                if (name == "." || name == "..")
                    continue;
                found = e->d_type == DT_DIR ||
                        ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && IsDirectory(JoinPath(path, name)));
            } else {
                break;
            }
        ::closedir(dir);
        return found;
    }

    // The type text the Type column shows (an item that cannot be located has none).
    const std::string& TypeNameOfChild(const ShellItem& item, std::string& scratch) const
    {
        // The cache is keyed by item name, so it holds only while names keep their types.
        if (types_)
            if (auto known = types_->find(item.name); known != types_->end())
                return known->second;
        auto at = ChildLocation(at_, item);
        // An item without a location gets an empty type, which sorts first.
        scratch = at ? TypeNameOf(at->path) : std::string();
        if (types_)
            return types_->emplace(item.name, scratch).first->second;
        return scratch;
    }

    Location at_;
    ItemIdList absolute_;
    // Item name -> type text, in a copy for one sort only.
    mutable std::optional<std::unordered_map<std::string, std::string>> types_;

public:
    // The absolute list of an existing path: below Home when `viaHome` and it lies there, else
    // below the volume holding it, else below the file-system root.
    static IdListPtr PathToIdList(const std::string& path, bool viaHome)
    {
        // Only absolute paths are accepted.
        if (path.empty() || path[0] != '/')
            return nullptr;
        std::vector<std::string> parts;
        for (auto& part : PathNames(path)) {
            // ".." removes the last kept part, and at the root it is dropped, so it is resolved in
            // the text and not through links. Example: "/a/b/../c" becomes "/a/c".
            if (part == "..") {
                if (!parts.empty())
                    parts.pop_back();
                continue;
            }
            parts.push_back(std::move(part));
        }
        std::string norm;
        for (const auto& p : parts)
            norm += "/" + p;
        if (norm.empty())
            norm = "/";
        struct stat st {};
        // The normalized path must exist; lstat accepts a dangling link.
        if (::lstat(norm.c_str(), &st) != 0)
            return nullptr;

        auto under = [&](const std::string& base) {
            // A path lies under a base if it equals the base or continues it after a slash. "/" is
            // never a base. Example: "/home/u2" is not under "/home/u".
            return base != "/" && (norm == base || norm.compare(0, base.size() + 1, base + "/") == 0);
        };
        std::vector<std::string> datas;
        std::string base;
        std::string home = HomePath();
        if (viaHome && under(home)) {
            datas.push_back(ShellItem{ItemKind::Home, true, {}}.Encode());
            base = home;
        } else {
            datas.push_back(ShellItem{ItemKind::Computer, true, {}}.Encode());
            auto volumes = MountedVolumes();
            // The longest mount path is tried first, so with "/mnt" and "/mnt/usb" mounted,
            // "/mnt/usb/x" is placed under "/mnt/usb".
            std::sort(volumes.begin(), volumes.end(),
                      [](const std::string& x, const std::string& y) { return x.size() > y.size(); });
            auto v = std::find_if(volumes.begin(), volumes.end(), under);
            if (v != volumes.end()) {
                datas.push_back(ShellItem{ItemKind::Volume, true, *v}.Encode());
                base = *v;
            } else {
                datas.push_back(ShellItem{ItemKind::FileSystemRoot, true, {}}.Encode());
                base = "/";
            }
        }
        std::string walked = base;
        std::size_t skip = 0;  // the parts that spell the base itself
        // Counts the parts that spell the base. Example: base "/home/u" (7 bytes) is covered by
        // "home" (len 5) and "u" (len 7), so skip is 2. This counting relies on the base being
        // written as plain parts.
        for (std::size_t i = 0, len = 0; base != "/" && i < parts.size() && len < base.size(); ++i) {
            len += 1 + parts[i].size();
            skip = i + 1;
        }
        for (std::size_t i = skip; i < parts.size(); ++i) {
            walked = JoinPath(walked, parts[i]);
            // Each part below the base becomes a File item, with its folder flag taken from stat
            // of the path so far.
            datas.push_back(FileItem(parts[i], IsDirectory(walked)).Encode());
        }
        std::vector<std::string_view> views(datas.begin(), datas.end());
        auto list = ItemIdList::FromItems(views);
        return list ? std::make_unique<ItemIdList>(std::move(*list)) : nullptr;
    }
};

}  // namespace

HRESULT SHGetDesktopFolder(IShellFolder** out)
{
    if (!out)
        return E_POINTER;
    *out = MakeCom<NamespaceFolder>(Location::Desktop(), ItemIdList()).detach();
    return S_OK;
}

ComPtr<IShellFolder> FolderForOneSort(IShellFolder* folder)
{
    // Only folders of this namespace can make a caching copy.
    if (auto* ours = dynamic_cast<NamespaceFolder*>(folder))
        return ours->CopyForOneSort();
    // Any other folder is handed back wrapped in a ComPtr.
    return ComPtr<IShellFolder>(folder);
}

// The analyzer loses the owner of a unique_ptr made in one arm of a conditional and returned.
// NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks)
IdListPtr PathToAbsoluteIdList(const std::string& path) { return NamespaceFolder::PathToIdList(path, true); }

HRESULT SHGetSpecialFolderLocation(int csidl, IdListPtr* out)
{
    if (!out)
        return E_POINTER;
    out->reset();
    switch (csidl) {
    case CSIDL_DESKTOP:
        *out = std::make_unique<ItemIdList>();
        return S_OK;
    case CSIDL_DRIVES:
        *out = std::make_unique<ItemIdList>(SingleItem({ItemKind::Computer, true, {}}));
        return S_OK;
    case CSIDL_DESKTOPDIRECTORY:
        *out = PathToAbsoluteIdList(DesktopDirectoryPath());
        break;
    case CSIDL_PERSONAL:
        *out = PathToAbsoluteIdList(DocumentsPath());
        break;
    case CSIDL_SENDTO:
        *out = PathToAbsoluteIdList(SendToPath());
        break;
    default:
        return HResultFromErrno(ENOENT);  // the rest do not exist here
    }
    // A special folder whose path does not exist gives ENOENT.
    return *out ? S_OK : HResultFromErrno(ENOENT);
}

std::string SHGetPathFromIDList(const ItemIdList* list)
{
    if (!list)
        return {};
    // Lists are resolved from the desktop. Virtual places resolve to no path, and the result is
    // then "".
    auto at = ResolveLocation(Location::Desktop(), *list);
    return at && at->IsPath() ? at->path : std::string();
}

}  // namespace ql::shell
