// The design-time column layout of a grid on a property-set form (the items
// of its "ColAttr" shown on the grid), and the "Grid Column Attributes" dialog
// that reorders, removes and edits them and writes "BindList" and "ColAttr".
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "afx/afx_wnd.h"
#include "kvwrap/wrappers.h"

struct PrsGridExtra;
class CColumn;
class CGridColumnDialog;

// The template id of the dialog among the library's resources.
inline constexpr uint16_t kGridColumnDialogId = 112;

class CGridLayout : public KVGRID {
public:
    CGridLayout(PrsGridExtra* r, intptr_t hostControl) : record(r), host(hostControl) {}
    // Shows the layout on `window`; `reread` takes the items from "ColAttr" first.
    void Apply(HWND window, bool reread);
    // Opens the column dialog over `parent`; its answer (IDOK, IDCANCEL).
    int RunColumnDialog(HWND grid, HWND parent);

    // One column item: a deque keeps the items in place while more are
    // appended, so that the dialog's list entries may point at them.
    struct Column {
        std::string title;
        int16_t width = 0;
        int16_t hidden = 0;         // removed in the column dialog
        CColumn* column = nullptr;  // the data-stream column the dialog listed it for
    };
    std::deque<Column> columnsShown;
    PrsGridExtra* record = nullptr;
    intptr_t host = 0;
    HWND window = 0;
    int16_t busy = 0;
    CGridColumnDialog* dialog = nullptr;
};

class CGridColumnDialog : public CDialog {
public:
    CGridColumnDialog(CGridLayout* owner, HWND parent);

    // The column item of list entry `i`, null beyond the list.
    CGridLayout::Column* GetItem(int i);
    // The items of the list entries in their order.
    std::vector<CGridLayout::Column*> ListedItems();

    CListBox list;
    int width = -1;
    std::string header;
    CGridLayout* owner = nullptr;
    CGridLayout::Column* current = nullptr;
    CRecordObject* stream = nullptr;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void SelectionChanged();
    void Move(int by);
    void Remove();
    void WriteBack();
    void SetButtons();
    void Select(int index);

    std::string streamName_;
};

// Registers the dialog's template among KVLIB30's resources (once).
void RegisterGridColumnDialog();
