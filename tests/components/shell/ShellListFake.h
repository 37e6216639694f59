/*
 * Holds the list state that the controller drives as plain public fields, so a test can set an
 * answer (focus, menuAnswer, itemAtPoint) before a call and read rows, counters and errors after
 * it. InsertItem, DeleteItem and ReorderItems shift `focused` the same way they shift the row
 * vector, so focus stays on its row; selection lives in each Row and moves with it. The refresh
 * timer is reduced to a single delay value. Posts from the watching thread land in a shared atomic
 * counter.
 */
#pragma once
// A shell list window for tests: rows that follow the controller's calls, with a selection and
// focus that move with their rows as the real control's do.
#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/shell/ShellListController.h"
#include "tests/components/shell/ShellDragFake.h"

namespace ql::test {

// Serves as its own drag port as well, which is why DragPort returns this object.
class FakeShellListView : public shellctl::ShellListView, public FakeShellDragPort {
public:
    struct Row {
        bool selected = false;
    };
    std::vector<Row> rows;
    int focused = -1;
    std::vector<shellctl::ListColumn> columns;
    // Starts at -2 so a test can tell that ShowSortMark was never called apart from any column
    // value the controller passes.
    int sortMarkColumn = -2;
    bool sortMarkAscending = false;
    bool editing = false;
    int editedIndex = -1;
    bool focus = true;
    int timerDelay = 0;  // 0: stopped
    int inserts = 0, deletes = 0, clears = 0;
    std::vector<std::string> errors;
    int menuAnswer = 0;
    int itemAtPoint = -1;
    int highlight = -1;

    void BeginUpdate() override {}
    void EndUpdate() override {}
    void ClearItems() override
    {
        rows.clear();
        focused = -1;
        ++clears;
    }
    void InsertItem(int index) override
    {
        // A focused row at or after the insertion point moves down one: focus 2 with an insert at
        // 2 becomes 3. The index must be at most rows.size().
        rows.insert(rows.begin() + index, Row{});
        if (focused >= index)
            ++focused;
        ++inserts;
    }
    void DeleteItem(int index) override
    {
        // Deleting the focused row clears focus to -1; a focused row further down moves up one, so
        // focus 4 after deleting row 1 becomes 3.
        rows.erase(rows.begin() + index);
        if (focused == index)
            focused = -1;
        else if (focused > index)
            --focused;
        ++deletes;
    }
    std::vector<int> updated;
    // Records every UpdateItem call in order, repeats included.
    void UpdateItem(int index) override { updated.push_back(index); }
    void ReorderItems(const std::vector<int>& newIndexOf) override
    {
        // newIndexOf gives each old position its new one and needs one distinct in-range entry per
        // row: {2,0,1} puts old row 0 at 2, old row 1 at 0 and old row 2 at 1.
        std::vector<Row> moved(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            moved[static_cast<std::size_t>(newIndexOf[i])] = rows[i];
        rows = moved;
        if (focused >= 0)
            focused = newIndexOf[static_cast<std::size_t>(focused)];
    }
    std::vector<int> SelectedIndices() const override
    {
        std::vector<int> out;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].selected)
                out.push_back(static_cast<int>(i));
        return out;
    }
    int FocusedIndex() const override { return focused; }
    void SetFocusedIndex(int index) override { focused = index; }
    void SelectAllItems() override
    {
        for (Row& r : rows)
            r.selected = true;
    }
    void SetColumns(const std::vector<shellctl::ListColumn>& c) override { columns = c; }
    std::vector<int> ColumnWidths() const override
    {
        std::vector<int> w;
        for (const auto& c : columns)
            w.push_back(c.width);
        return w;
    }
    void ShowSortMark(int column, bool ascending) override
    {
        sortMarkColumn = column;
        sortMarkAscending = ascending;
    }
    bool IsEditingLabel() const override { return editing; }
    void EditLabel(int index) override
    {
        editing = true;
        editedIndex = index;
    }
    bool HasFocus() const override { return focus; }
    void SetBusy(bool) override {}
    // A delay of 0 means stopped, so StartRefreshTimer(0) also reads as not running.
    void StartRefreshTimer(int ms) override { timerDelay = ms; }
    void StopRefreshTimer() override { timerDelay = 0; }
    bool RefreshTimerRunning() const override { return timerDelay != 0; }
    // How many changes the watching thread posted (counted on its own thread).
    std::shared_ptr<std::atomic<int>> changePosts = std::make_shared<std::atomic<int>>(0);
    shellctl::TChangeHandlerThread::Poster ChangePoster() override
    {
        // Captures the counter by shared pointer rather than `this`, so the counter stays alive
        // for as long as the poster is held; both arguments are ignored.
        return [posts = changePosts](std::uint32_t, int) { ++*posts; };
    }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    std::function<void(const shell::PopupMenu&)> onMenu;  // while the menu is up
    // Runs onMenu while the menu counts as open, then returns menuAnswer as the chosen command, 0
    // unless a test sets it.
    int TrackMenu(const shell::PopupMenu& menu, int, int) override
    {
        if (onMenu)
            onMenu(menu);
        return menuAnswer;
    }
    int ItemAtScreen(com::POINTL) const override { return itemAtPoint; }
    int DropHighlight() const override { return highlight; }
    void SetDropHighlight(int index) override { highlight = index; }
    shellctl::ShellDragPort& DragPort() override { return *this; }

    // Uses at(), so an index outside the rows throws std::out_of_range instead of writing past
    // them.
    void Select(int index, bool on = true) { rows.at(static_cast<std::size_t>(index)).selected = on; }
};

}  // namespace ql::test
