/*
 * Lists the items of one shell folder in a view and keeps that list current. Setting `Folder` runs
 * `FolderChanged` and then `RefillList`, which reads the folder through `IShellFolder` and keeps
 * each item that passes the file-system attribute check, the file-name filter and the `OnAddItem`
 * hook. Kept items go into `items_` and, at the same index, into the view, then both are sorted.
 * Change notifications restart a refresh timer; when it fires, `RefreshList` compares the shown
 * items with the folder, removes what left, rereads the texts of what stayed and appends what is
 * new. A refill or refresh asked for during a drag or a label edit is remembered in a pending flag
 * and run later by `RunPendingRefresh`.
 */
#include "components/shell/ShellListController.h"

#include <algorithm>
#include <numeric>

#include "components/shell/IdListContainers.h"
#include "components/shell/ShellErrors.h"
#include "components/shell/ShellItemUtils.h"
#include "components/shell/ShellListFileFilter.h"
#include "components/shell/ShellListKeys.h"
#include "components/shell/ShellListScopes.h"
#include "platform/core/ErrorLog.h"
#include "platform/core/TextEncoding.h"
#include "platform/core/shell/ShellItems.h"

namespace ql::shellctl {

using namespace com;
using shell::SFGAO_FILESYSANCESTOR;
using shell::SFGAO_FILESYSTEM;
using shell::SFGAO_FOLDER;

namespace {

// Attributes asked of every item that may be shown.
constexpr ULONG kAcceptRequest = 0xF20B0000;

// Keeps the text after the last '/': "a/b/c.txt" gives "c.txt", and a name with no '/' comes back
// whole.
std::string FileNameOf(const std::string& parsingName)
{
    std::size_t slash = parsingName.rfind('/');
    return slash == std::string::npos ? parsingName : parsingName.substr(slash + 1);
}

// What `folder` yields now. A failure ends the listing: the refresh compares with what was
// read, so a folder that cannot be read (its volume went away) shows nothing.
std::vector<IdListPtr> ReadFolderNow(IShellFolder* folder, DWORD flags)
{
    // Every item read before an enumeration error or a non-`S_OK` result stays in the result; only
    // `EnumObjects` failing gives an empty list.
    std::vector<IdListPtr> now;
    ComPtr<shell::IEnumIDList> e;
    if (FAILED(folder->EnumObjects(flags, e.put())) || !e)
        return now;
    for (;;) {
        IdListPtr item;
        ULONG fetched = 0;
        if (e->Next(1, &item, &fetched) != S_OK || fetched == 0)
            return now;
        now.push_back(std::move(item));
    }
}

// Takes from `shown` what the folder still holds; gives what it holds that is not shown, in the
// folder's order.
std::vector<IdListPtr> TakeAdded(TSvPidlList& shown, std::vector<IdListPtr>& now)
{
    // Walks `now` from its end and moves out each item that is not shown, so the reverse below
    // puts the items back in folder order. For example, now = [a, b, c] and shown = [b]: c is
    // added, b is taken from `shown`, a is added, and [c, a] becomes [a, c]. Each match removes
    // one entry from `shown`, so what stays in `shown` is exactly what the folder no longer holds.
    std::vector<IdListPtr> added;
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        int position = -1;
        if (shown.Find(it->get(), position))
            shown.Delete(position);
        else
            added.push_back(std::move(*it));
    }
    std::reverse(added.begin(), added.end());
    return added;
}

}  // namespace

RenameCheck CheckNewName(const std::string& oldName, const std::string& newName)
{
    // Equality is checked first, so an unchanged name counts as Unchanged even if it would not
    // pass the validity check.
    if (newName == oldName)
        return RenameCheck::Unchanged;
    if (!shell::IsValidFileName(newName))
        return RenameCheck::Invalid;
    return RenameCheck::Valid;
}

ShellListController::ShellListController(ShellListView& view) : view_(view)
{
    // Any change of the folder's locator refills the list through `FolderChanged`.
    Folder.OnLocatorChange = [this](TSvShellLocator&) { FolderChanged(); };
}

ShellListController::~ShellListController()
{
    // The hook is cleared before the members go away, so a late locator change cannot call into a
    // controller that is half destroyed.
    Folder.OnLocatorChange = nullptr;
    changeThread_.reset();
    if (dropTarget_)
        dropTarget_->Detach();
}

// Window life ----------------------------------------------------------------------------------

void ShellListController::WindowCreated()
{
    windowCreated_ = true;
    // Runs only when drops are enabled and no target exists yet. `SetOptions` also calls this to
    // register a target later.
    if ((options_ & svsloOleDrop) && !dropTarget_) {
        dropTarget_ = ComPtr<TDropTarget_shlv>::Adopt(new TDropTarget_shlv(*this));
        if (!view_.DragPort().RegisterDropTarget(dropTarget_.get())) {
            // A target the drag port refused is detached and dropped, so `dropTarget_` is set only
            // while a registration holds.
            dropTarget_->Detach();
            dropTarget_.reset();
        }
    }
}

void ShellListController::WindowDestroying()
{
    // Widths are saved while the columns still exist; once the window is gone there are no widths
    // to read.
    if (!columns_.empty())
        SaveColumnWidthsIfWanted();
    changeThread_.reset();
    if (dropTarget_) {
        view_.DragPort().RevokeDropTarget();
        dropTarget_->Detach();
        dropTarget_.reset();
    }
    // With the lock held, a folder change raised by `OnDeleteItem` handlers during the clear does
    // not start a refill of a list whose window is closing.
    ++folderChangeLock_;
    ClearAllItems();
    --folderChangeLock_;
    windowCreated_ = false;
}

void ShellListController::ClearAllItems()
{
    UpdateBracket update(view_);
    // `OnDeleteItem` sees every item at its current index before the view and `items_` are
    // emptied, so the index and the data still agree.
    if (OnDeleteItem)
        for (int i = 0; i < Count(); ++i)
            OnDeleteItem(i, *items_[static_cast<std::size_t>(i)]->data);
    view_.ClearItems();
    items_.clear();
}

void ShellListController::FillIfEmpty()
{
    if (items_.empty())
        RefillList();
}

// Options and filter ------------------------------------------------------------------------------

void ShellListController::SetOptions(TSvShellListOptions options)
{
    // The options are stored even before the window exists; `WindowCreated` and the first fill
    // then act on them.
    const TSvShellListOptions before = options_;
    options_ = options;
    if (!windowCreated_)
        return;
    // Only the changes from `before` to `options` are carried out.
    const ShellListOptionActions a = OptionChangeActions(before, options);
    if (a.registerDrop && !dropTarget_)
        WindowCreated();
    if (a.revokeDrop && dropTarget_) {
        view_.DragPort().RevokeDropTarget();
        dropTarget_->Detach();
        dropTarget_.reset();
    }
    if (a.startWatching)
        StartChangeNotify();
    if (a.stopWatching && changeThread_)
        changeThread_->RemoveAllWatches();
    if (a.refresh)
        RefreshList();
}

void ShellListController::SetFileFilter(const std::string& filter)
{
    // Setting the same filter again does nothing, so the list is not refilled.
    if (filter == fileFilter_)
        return;
    fileFilter_ = filter;
    // The patterns are split once here; the names that match them are built again on each fill,
    // from the folder's path at that time.
    filterPatterns_ = SplitFileFilter(filter);
    if (options_ & svsloAutoFill)
        RefillList();
}

// Filling ---------------------------------------------------------------------------------------

void ShellListController::FolderChanged()
{
    // While the lock is held, the refill is skipped but `OnFolderChanged` still runs. The lock
    // also keeps a folder change made during this refill from refilling again inside it.
    if (folderChangeLock_ <= 0) {
        ++folderChangeLock_;
        // The change came from whoever set the folder (the editor's SetPath): the list reports
        // its own failure rather than throwing into the caller.
        const bool filled = GuardHandler(
            "shell list", [&] { RefillList(); }, [&](const std::string& text) { view_.ShowError(text); });
        --folderChangeLock_;
        // If the refill failed, its error was already shown and `OnFolderChanged` is not called.
        if (!filled)
            return;
    }
    if (OnFolderChanged)
        OnFolderChanged();
}

void ShellListController::RefillList()
{
    if (!windowCreated_)
        return;
    if (dragging_ || view_.IsEditingLabel()) {
        // Run once the drag or the edit is over, against the folder asked for then.
        refillPending_ = true;
        return;
    }
    // A refill also does the work of a pending one, so the flag is cleared before the items are
    // read.
    refillPending_ = false;
    Busy busy(view_);
    // The old items are cleared before the folder is opened; if the open fails, the list stays
    // empty and the error is raised.
    ClearAllItems();
    {
        UpdateBracket update(view_);
        ComPtr<IShellFolder> folder;
        if (HRESULT hr = GetShellFolder(Folder.GetIdList(), folder); FAILED(hr))
            RaiseSystemError(hr);
        filterNames_ = BuildFileFilter(Folder.GetPath(), fileFilter_, filterPatterns_);
        try {
            FillFromFolder(folder, Folder.GetIdList());
        } catch (...) {
            // The filter names are only needed during this fill and are dropped on both the normal
            // and the failing path.
            filterNames_.reset();
            throw;
        }
        filterNames_.reset();
    }
    // The watch follows the folder that was just filled.
    if (options_ & svsloDynamicRefresh)
        StartChangeNotify();
}

void ShellListController::FillFromFolder(const ComPtr<IShellFolder>& folder, const ItemIdList* folderIdList)
{
    // This guard's destructor runs on every exit: normal return, the early return on an unreadable
    // folder, or an exception. So each `OnFillStart` is matched by one `OnFillComplete`, after the
    // update bracket below has closed.
    struct Complete {
        ShellListController& self;
        ~Complete()
        {
            if (self.OnFillComplete)
                self.OnFillComplete();
        }
    } complete{*this};
    UpdateBracket update(view_);
    if (OnFillStart)
        OnFillStart();

    // The previous folder is kept so that a failure below can restore it, leaving the controller
    // on the folder it showed before.
    IdListPtr oldList = std::move(folderIdList_);
    ComPtr<IShellFolder> oldFolder = shellFolder_;
    folderIdList_ = CopyIdList(folderIdList);
    shellFolder_ = folder;
    try {
        BuildColumns();
        DWORD flags = shell::SHCONTF_FOLDERS | shell::SHCONTF_NONFOLDERS;
        if (options_ & svsloShowHidden)
            flags |= shell::SHCONTF_INCLUDEHIDDEN;
        ComPtr<shell::IEnumIDList> e;
        if (FAILED(folder->EnumObjects(flags, e.put())))
            return;  // an unreadable folder shows empty
        std::vector<IdListPtr> found;
        found.reserve(500);
        // If `EnumObjects` succeeded but gave no enumerator, nothing is read.
        while (e) {
            IdListPtr item;
            ULONG fetched = 0;
            HRESULT hr = e->Next(1, &item, &fetched);
            // `S_FALSE`, or `S_OK` with nothing fetched, marks the end. `E_FAIL` also ends the
            // read quietly and keeps what was read; any other failure is raised, and the catch
            // below restores the previous folder.
            if (hr == S_FALSE || (hr == S_OK && fetched == 0))
                break;
            if (hr == E_FAIL)
                break;
            if (hr != S_OK)
                RaiseSystemError(hr);
            found.push_back(std::move(item));
        }
        // All items are read before any is checked, so the filter and `OnAddItem` run only after
        // the enumeration has finished.
        for (IdListPtr& relative : found) {
            ULONG attributes = 0;
            if (ShouldAddItem(folderIdList_.get(), *relative, attributes))
                AppendItem(std::move(relative), attributes);
        }
        SortItems();
        // Focus moves to the first item only when no item already has it.
        if (!items_.empty() && view_.FocusedIndex() < 0)
            view_.SetFocusedIndex(0);
    } catch (...) {
        folderIdList_ = std::move(oldList);
        shellFolder_ = oldFolder;
        throw;
    }
}

bool ShellListController::ShouldAddItem(const ItemIdList* absolute, const ItemIdList& relative, ULONG& attributes)
{
    // `attributes` is both the request and the answer. A failed query leaves it at zero, and the
    // check below then rejects the item unless `svsloNonFilesystemAncestors` is set.
    attributes = kAcceptRequest;
    const ItemIdList* items[] = {&relative};
    if (FAILED(shellFolder_->GetAttributesOf(items, &attributes)))
        attributes = 0;
    if (!(options_ & svsloNonFilesystemAncestors) && !(attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)))
        return false;
    bool allow = true;
    // The name filter applies to non-folders only, so folders always pass it. It matches the last
    // part of the parsing name.
    if (filterNames_ && !(attributes & SFGAO_FOLDER)) {
        std::string name = FileNameOf(GetDisplayName(shellFolder_.get(), relative, svdnForParsing));
        allow = MatchesFileFilter(*filterNames_, name, false);
    }
    // `OnAddItem` is asked only about items that passed the checks above, and it can still refuse
    // them.
    if (allow && OnAddItem)
        allow = OnAddItem(shellFolder_.get(), absolute, relative, attributes);
    return allow;
}

void ShellListController::AppendItem(IdListPtr relative, ULONG attributes)
{
    auto item = std::make_unique<Item>();
    item->data = std::make_unique<TSvShListData>(*this);
    item->data->SetRelativeIdList(std::move(relative));
    item->attributes = attributes;
    // The item goes into `items_` before the view is told, so the view can read the data at index
    // Count() - 1 as it inserts.
    items_.push_back(std::move(item));
    view_.InsertItem(Count() - 1);
}

void ShellListController::RefreshList()
{
    if (!windowCreated_)
        return;
    if (dragging_ || view_.IsEditingLabel()) {
        refreshPending_ = true;
        return;
    }
    refreshPending_ = false;
    // With nothing shown or no folder open, there is nothing to compare, so the list is filled in
    // full.
    if (items_.empty() || !shellFolder_) {
        RefillList();
        return;
    }
    Busy busy(view_);
    // On every exit, including an exception, this guard drops the filter names and fires
    // `OnFillComplete` to match `OnFillStart`.
    struct Complete {
        ShellListController& self;
        ~Complete()
        {
            self.filterNames_.reset();
            if (self.OnFillComplete)
                self.OnFillComplete();
        }
    } complete{*this};
    if (OnFillStart)
        OnFillStart();
    filterNames_ = BuildFileFilter(Folder.GetPath(), fileFilter_, filterPatterns_);

    // A: what is shown; B: what the folder holds now.
    TSvPidlList shown;
    ListShownItems(shown);
    DWORD flags = shell::SHCONTF_FOLDERS | shell::SHCONTF_NONFOLDERS;
    if (options_ & svsloShowHidden)
        flags |= shell::SHCONTF_INCLUDEHIDDEN;
    std::vector<IdListPtr> now = ReadFolderNow(shellFolder_.get(), flags);
    // After this call, `shown` holds only the items that left the folder and `added` holds the new
    // ones.
    std::vector<IdListPtr> added = TakeAdded(shown, now);

    UpdateBracket update(view_);
    RemoveItemsOf(shown);  // what is left of A is gone from the folder
    // Items that stay keep their ids, also when their file changed in place: their texts are
    // read again and shown where they changed.
    for (int i = 0; i < Count(); ++i)
        RereadItemTexts(i);
    // New items go through the same checks as in a fill and are appended after the items that
    // stayed.
    AddItems(std::move(added));
}

void ShellListController::ListShownItems(TSvPidlList& shown)
{
    // Two shown items with equal ids are both kept, so `TakeAdded` removes one entry per match.
    shown.Duplicates = pdAccept;
    // A folder with no file-system path gives the list its `IShellFolder` as well.
    if (Folder.GetPath().empty())
        shown.ShellFolder = shellFolder_.get();
    shown.SetCapacity(Count());
    for (auto& item : items_)
        if (item->data && item->data->RelativeIdList())
            shown.AddObject(item->data->RelativeIdList(), item.get());
    // The list is sorted before `TakeAdded` searches it.
    shown.Sort();
}

void ShellListController::RemoveItemsOf(const TSvPidlList& gone)
{
    // These are the `Item` pointers that `ListShownItems` stored with each entry.
    std::set<const Item*> items;
    for (int i = 0; i < gone.Count(); ++i)
        items.insert(static_cast<const Item*>(gone.Objects(i)));
    // The walk goes from the end, so erasing an item does not shift the indexes still to be
    // visited, and `OnDeleteItem` gets each item's index as it is just before the removal.
    for (int i = Count() - 1; i >= 0; --i) {
        if (!items.count(items_[static_cast<std::size_t>(i)].get()))
            continue;
        if (OnDeleteItem)
            OnDeleteItem(i, *items_[static_cast<std::size_t>(i)]->data);
        view_.DeleteItem(i);
        items_.erase(items_.begin() + i);
    }
}

void ShellListController::AddItems(std::vector<IdListPtr> added)
{
    for (IdListPtr& relative : added) {
        IdListPtr absolute = ConcatIdLists(folderIdList_.get(), relative.get());
        ULONG attributes = 0;
        if (ShouldAddItem(absolute.get(), *relative, attributes))
            AppendItem(std::move(relative), attributes);
    }
}

void ShellListController::RereadItemTexts(int index)
{
    TSvShListData* data = ItemData(index);
    if (!data)
        return;
    // Only columns 1 to 3 are compared. The name in column 0 is not part of the check.
    auto texts = [&] {
        return std::vector<std::string>{data->ColumnText(1), data->ColumnText(2), data->ColumnText(3)};
    };
    const std::vector<std::string> before = texts();
    // The cached texts are dropped, so the next read asks the shell again.
    data->Invalidate();
    // The view is redrawn only when one of the compared texts changed.
    if (texts() != before)
        view_.UpdateItem(index);
}

// Items -----------------------------------------------------------------------------------------

TSvShListData* ShellListController::ItemData(int index) const
{
    // Any index outside 0 to Count() - 1 gives null, and the callers below treat null as no item.
    if (index < 0 || index >= Count())
        return nullptr;
    return items_[static_cast<std::size_t>(index)]->data.get();
}

std::string ShellListController::ItemText(int index, int column) const
{
    TSvShListData* data = ItemData(index);
    if (!data)
        return {};
    // Column 0 is the display name; every other column comes from the item's column texts.
    return column == 0 ? data->DisplayName() : data->ColumnText(column);
}

bool ShellListController::ItemHidden(int index) const
{
    return index >= 0 && index < Count() && (items_[static_cast<std::size_t>(index)]->attributes & shell::SFGAO_HIDDEN);
}

int ShellListController::ItemOverlay(int index) const
{
    // An index out of range gives -1 rather than an overlay.
    return index >= 0 && index < Count() ? OverlayOf(items_[static_cast<std::size_t>(index)]->attributes) : -1;
}

std::vector<int> ShellListController::ShellSelection() const
{
    std::vector<int> selected = view_.SelectedIndices();
    std::vector<int> out;
    // Selected rows without data or without an id list are left out, so `RelativeLists` can read
    // the list of each index it gets from here without a check.
    for (int i : selected)
        if (ItemData(i) && ItemData(i)->RelativeIdList())
            out.push_back(i);
    return out;
}

std::vector<const ItemIdList*> ShellListController::RelativeLists(const std::vector<int>& indexes) const
{
    std::vector<const ItemIdList*> lists;
    // Expects indexes that `ShellSelection` has already checked, because `ItemData` is not tested
    // for null here.
    for (int i : indexes)
        lists.push_back(ItemData(i)->RelativeIdList());
    return lists;
}

DWORD ShellListController::DropEffectsOfSelection()
{
    std::vector<int> selection = ShellSelection();
    if (selection.empty() || !shellFolder_)
        return DROPEFFECT_NONE;
    auto lists = RelativeLists(selection);
    // Holds the capabilities asked for; the folder answers for the whole selection in the same
    // variable.
    ULONG attributes = shell::SFGAO_CANCOPY | shell::SFGAO_CANMOVE | shell::SFGAO_CANLINK;
    if (HRESULT hr = shellFolder_->GetAttributesOf(lists, &attributes); FAILED(hr))
        RaiseSystemError(hr);
    // The three capability bits are the three effects, bit for bit.
    return attributes & (shell::SFGAO_CANCOPY | shell::SFGAO_CANMOVE | shell::SFGAO_CANLINK);
}

// Columns and order -----------------------------------------------------------------------------

void ShellListController::SaveColumnWidthsIfWanted()
{
    // Widths are saved only after columns have been built at least once, so nothing is saved
    // before the first fill.
    if (saveColumnWidths_ && columnsBuilt_)
        SaveColumnWidths(view_.ColumnWidths(), ColumnWidthCache());
}

void ShellListController::BuildColumns()
{
    // The previous folder's widths are saved before its columns are replaced.
    SaveColumnWidthsIfWanted();
    // Our folders have no detail columns of their own: every folder gets the file columns.
    columns_ = BuildDefaultColumns(ReadDirectoryCols(ColumnRegistry), SavedDirectoryCols(), ColumnWidthCache());
    view_.SetColumns(columns_);
    columnsBuilt_ = true;
    saveColumnWidths_ = true;
    // `sortColumn_` is signed: its sign gives the direction and its size is the 1-based column.
    // With 4 columns, -5 has size 5, which is more than 4, so sorting goes back to column 1. With
    // -3, the same value is set again, which only redraws the sort mark.
    const int count = static_cast<int>(columns_.size());
    // A sort column the new columns do not have (either direction) goes back to the first.
    if (std::abs(sortColumn_) > count || sortColumn_ == 0)
        SetSortColumn(1);
    else
        SetSortColumn(sortColumn_);
    // `SetSortColumn` set this flag; it is cleared so that only a column-click hook can set it.
    sortHandled_ = false;
}

void ShellListController::SetSortColumn(int k)
{
    // The mark takes a 0-based column and shows ascending when k >= 0. A new k re-sorts; the same
    // k only redraws the mark.
    view_.ShowSortMark(std::abs(k) - 1, k >= 0);
    sortHandled_ = true;
    if (k != sortColumn_) {
        sortColumn_ = k;
        SortItems();
    }
}

void ShellListController::ColumnClick(int column)
{
    // If the hook calls `SetSortColumn`, the flag becomes true and the hook's choice stands.
    sortHandled_ = false;
    if (OnColumnClick)
        OnColumnClick(column);
    if (sortHandled_)
        return;
    // `column` is 0-based. Clicking the column already sorted ascending reverses it: with
    // `sortColumn_` = 3, clicking column 2 gives -3. Clicking it again gives 3, because 3 is not
    // -3.
    SetSortColumn(column + 1 == sortColumn_ ? -(column + 1) : column + 1);
}

int ShellListController::CompareItems(IShellFolder& folder, const Item& a, const Item& b) const
{
    // Items without an id list compare as equal; the stable sort then keeps them in their current
    // order.
    if (!a.data || !b.data || !a.data->RelativeIdList() || !b.data->RelativeIdList())
        return 0;
    const int column = std::abs(sortColumn_) - 1;
    HRESULT hr = folder.CompareIDs(column, *a.data->RelativeIdList(), *b.data->RelativeIdList());
    int result = FAILED(hr) ? 0 : shell::ShortFromResult(hr);
    if (result == 0 && column != shell::kColumnName) {
        // Equal by the column: by name, in the same direction, so the order is the same each time.
        hr = folder.CompareIDs(shell::kColumnName, *a.data->RelativeIdList(), *b.data->RelativeIdList());
        result = FAILED(hr) ? 0 : shell::ShortFromResult(hr);
    }
    // The sign is flipped after the tie-break, so a descending sort also reverses the name order
    // among ties.
    return sortColumn_ < 0 ? -result : result;
}

void ShellListController::SortItems()
{
    // Fewer than two items, no sort column or no folder leaves the order as it is.
    if (items_.size() < 2 || sortColumn_ == 0 || !shellFolder_)
        return;
    // Each item's type is looked up once for the sort, not at every comparison.
    const ComPtr<IShellFolder> folder = shell::FolderForOneSort(shellFolder_.get());
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort orders indexes, not items, so the old position of each item is still known when the
    // view is told. A stable sort keeps items that compare equal in their current order.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return CompareItems(*folder, *items_[static_cast<std::size_t>(x)], *items_[static_cast<std::size_t>(y)]) < 0;
    });
    std::vector<int> newIndexOf(items_.size());
    std::vector<std::unique_ptr<Item>> sorted;
    sorted.reserve(items_.size());
    for (std::size_t pos = 0; pos < order.size(); ++pos) {
        // Maps old index to new. For example, order [2, 0, 1] gives newIndexOf[2] = 0,
        // newIndexOf[0] = 1 and newIndexOf[1] = 2; the view moves its rows by this map.
        newIndexOf[static_cast<std::size_t>(order[pos])] = static_cast<int>(pos);
        sorted.push_back(std::move(items_[static_cast<std::size_t>(order[pos])]));
    }
    items_ = std::move(sorted);
    view_.ReorderItems(newIndexOf);
}

// Renaming --------------------------------------------------------------------------------------

bool ShellListController::CanEdit(int index) const
{
    TSvShListData* data = ItemData(index);
    // A list set to `ReadOnly` allows no rename, whatever the item allows.
    return data && !ReadOnly && data->CanRename();
}

bool ShellListController::EndLabelEdit(int index, const std::string& edited)
{
    TSvShListData* data = ItemData(index);
    bool renamed = false;
    if (data && data->RelativeIdList() && shellFolder_) {
        std::string text = edited;
        // The hook can change the text before it is checked and applied.
        if (OnEdited)
            OnEdited(index, text);
        Busy busy(view_);
        if (CheckNewName(data->DisplayName(), text) == RenameCheck::Valid) {
            // Set before `SetNameOf`, so the change notification that the rename causes is skipped
            // in `ChangeNotification`.
            renaming_ = true;
            IdListPtr renamedList;
            std::u16string wide = Utf8ToUtf16(text);
            if (SUCCEEDED(
                    shellFolder_->SetNameOf(*data->RelativeIdList(), wide, shell::SHGDN_INFOLDER, &renamedList)) &&
                renamedList) {
                // The folder gives the item a new id list, which replaces the old one so later
                // shell calls find the file under its new name.
                data->SetRelativeIdList(std::move(renamedList));
                view_.UpdateItem(index);
                renamed = true;
            }
        }
        // Only a rename that happened is followed by a notification to ignore.
        if (!renamed)
            renaming_ = false;
    }
    // Runs in every case, including no rename, the refill or refresh held back while the label was
    // edited.
    RunPendingRefresh();
    return renamed;
}

void ShellListController::LabelEditCancelled() { RunPendingRefresh(); }

int ShellListController::HookedImageIndex(int index) const
{
    int image = -1;
    if (OnGetImageIndex)
        OnGetImageIndex(index, image);
    // Only a positive index from the hook counts; zero or a negative value means the default
    // image.
    return image > 0 ? image : -1;
}

void ShellListController::RunPendingRefresh()
{
    // Still inside a drag or an edit, the pending work waits for the next call.
    if (dragging_ || view_.IsEditingLabel())
        return;
    // A pending refill reads the folder in full, so it runs instead of a pending refresh.
    if (refillPending_)
        RefillList();
    else if (refreshPending_)
        RefreshList();
}

// Keys ------------------------------------------------------------------------------------------

bool ShellListController::KeyDown(TShortCut shortcut)
{
    // While a label is edited, the keys go to the editor; false leaves the key to other handlers.
    if (view_.IsEditingLabel() || !(options_ & svsloDefaultKeyHandling))
        return false;
    switch (ListKeyDispatch(shortcut)) {
    case ListKeyAction::SelectAll: {
        UpdateBracket update(view_);
        view_.SelectAllItems();
        return true;
    }
    case ListKeyAction::Refill:
        RefillList();
        return true;
    case ListKeyAction::Copy:
        InvokeSelectionVerb("copy");
        return true;
    case ListKeyAction::Cut:
        InvokeSelectionVerb("cut");
        return true;
    case ListKeyAction::Paste:
        InvokeFolderVerb("paste");
        return true;
    case ListKeyAction::Rename:
        // The key counts as handled even when the focused item cannot be renamed.
        if (view_.FocusedIndex() >= 0 && CanEdit(view_.FocusedIndex()))
            view_.EditLabel(view_.FocusedIndex());
        return true;
    case ListKeyAction::Delete:
        InvokeSelectionVerb("delete");
        return true;
    case ListKeyAction::None:
        return false;
    }
    return false;
}

bool ShellListController::KeyChar(int character)
{
    // The same conditions as in `KeyDown` apply to typed characters.
    if (view_.IsEditingLabel() || !(options_ & svsloDefaultKeyHandling))
        return false;
    switch (ListCharDispatch(character)) {
    case ListCharAction::FolderUp:
        FolderUp(1);
        return true;
    case ListCharAction::OpenSelection:
        OpenSelection();
        return true;
    case ListCharAction::None:
        return false;
    }
    return false;
}

// Change notification ---------------------------------------------------------------------------

void ShellListController::StartChangeNotify()
{
    // Watching starts again from nothing: a queued refresh for the old folder is stopped, and old
    // watches are removed or a thread is created.
    view_.StopRefreshTimer();
    if (changeThread_)
        changeThread_->RemoveAllWatches();
    else
        changeThread_ = std::make_unique<TChangeHandlerThread>(view_.ChangePoster(), kChangeNotifyMessage);
    const std::string path = Folder.GetPath();
    int slot = -1;
    // A folder with no file-system path gets no watch, and then no notifications.
    if (!path.empty())
        // Names, and files changed in place (their size and time are shown).
        changeThread_->AddWatch(path,
                                FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                                    FILE_NOTIFY_CHANGE_LAST_WRITE,
                                slot, false);
}

void ShellListController::ChangeNotification()
{
    if (renaming_) {
        renaming_ = false;  // the rename itself, already shown
        return;
    }
    // During a drag the change is remembered and shown when the drag ends.
    view_.StopRefreshTimer();
    // Each notification restarts the timer, so a burst of changes leads to one refresh after the
    // last of them. The delay depends on whether the view has focus.
    view_.StartRefreshTimer(view_.HasFocus() ? kRefreshDelayFocused : kRefreshDelayUnfocused);
}

void ShellListController::RefreshTimerFired()
{
    // The timer is stopped first, so one firing leads to exactly one refresh.
    view_.StopRefreshTimer();
    RefreshList();
}

void ShellListController::FlushPendingRefresh()
{
    // Does now the refresh the timer would have done, and only when one is waiting.
    if (view_.RefreshTimerRunning())
        RefreshTimerFired();
}

void ShellListController::DeviceChanged(TMessage& message)
{
    // Only a device arriving or one being fully removed changes the drives shown.
    if (message.WParam != DBT_DEVICEARRIVAL && message.WParam != DBT_DEVICEREMOVECOMPLETE)
        return;
    RevalidateDrives();
    BeginDriveRefresh();
    try {
        RefreshList();
    } catch (...) {
        // `EndDriveRefresh` runs on both paths, so each `BeginDriveRefresh` is closed even if the
        // refresh throws.
        EndDriveRefresh();
        throw;
    }
    EndDriveRefresh();
    // A volume that went away took the folder's watch with it; one mounted there again needs a
    // new one.
    if (windowCreated_ && (options_ & svsloDynamicRefresh))
        StartChangeNotify();
}

}  // namespace ql::shellctl
