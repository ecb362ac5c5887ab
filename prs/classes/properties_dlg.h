// The properties window: the properties and events of one object in a
// two-column grid, edited in place through an edit field or a drop-down
// list, through the object's builder, a property editor dialog or the larger
// "Edit Property" dialog. The designer keeps one modeless window (template
// 200); the modal variant (template 951) edits a folder's properties with
// OK, Cancel, Apply and Help and saves the property set on Apply.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "afx/afx_wnd.h"
#include "kv/export.h"
#include "kv/prs_file.h"
#include "kv/prs_records.h"
#include "property_rows.h"

class PrsOb;
class CPrsPropertyGrid;

// Control ids of both templates.
enum PrsPropertiesControl : UINT {
    kPrsPropGrid = 1001,
    kPrsPropDots = 1002,  // "..."
    kPrsPropEdit = 1003,
    kPrsPropList = 1004,
    kPrsPropExpand = 1005,
    kPrsPropToGrid = 1006,  // the default button, outside the visible area
    kPrsPropObjects = 1007,
    kPrsPropOk = 1018,
    kPrsPropCancel = 1019,
    kPrsPropApply = 1020,
    kPrsPropHelp = 1021,
};
inline constexpr UINT kPrsEditPropertyText = 1005;  // the edit of "Edit Property"
// The help keyword the designer asks for with F1: lParam a buffer of at
// least kPrsHelpKeywordSize bytes.
inline constexpr UINT kPrsPropHelpKeyword = 1524;
inline constexpr int32_t kPrsHelpKeywordSize = 128;
inline constexpr char kPrsHelpFile[] = "kvdsn30.hlp";
inline constexpr int32_t kPrsMaxDottedName = 149;

// The help file of the object's application: its help directory, a "\"
// when that is not empty, then "kvdsn30.hlp".
std::string PrsHelpFileOf(PrsOb* object);

class CPrsPropertiesDlg : public CDialog {
public:
    CPrsPropertiesDlg();
    ~CPrsPropertiesDlg() override;

    // Lists the object's form in the object list and shows the object; false
    // (nothing selected) when its header cannot be read.
    bool ShowObject(PrsOb* object);
    // Stores one value (format 0 raw or 2 text) on the object and, with a
    // mirror object, on its counterpart. The store's result, -1 when refused.
    int16_t ApplyValue(PrsOb* object, int16_t id, const PrsPropertyDef* def, uint16_t format, const void* value);
    // Saves after an editor's commit: nothing in the modeless window.
    virtual int16_t SaveChanges() { return 0; }

    PrsOb* Object() const { return object_; }
    const PrsPropertyRows& Rows() const { return rows_; }
    int32_t CurrentRow() const { return current_; }
    // The window whose dialogs the window owns (itself when it has a window
    // to repaint, else its top-level window).
    HWND OwnerWindow() const;

    PrsOb* mirror = nullptr;
    HWND repaintWindow = 0;

    // Makes the row the grid's current cell and shows it.
    void SelectRow(int32_t row);

    // The grid's handlers (CPrsPropertyGrid).
    void OnRowSelected(int32_t row);
    void OnGridKey(UINT key);
    void OnGridDoubleClick(int32_t row, int32_t column);
    std::string CellText(int32_t row, int32_t column);

protected:
    bool OnInitDialog() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override {}
    void OnCancel() override {}
    bool modeless_ = true;

private:
    friend LRESULT PrsValueEditProc(HWND, UINT, WPARAM, LPARAM);
    void DefineGrid();
    void Layout();
    void ShowRow(int32_t row);
    void ApplyText(const std::string& text);
    void ApplyFromEdit();
    void RestoreEdit();
    void OnListChosen();
    void OnBuilder(bool fromDoubleClick);
    void OnEditProperty();
    void ExpandOrCollapse(int32_t row);
    void ResetGrid(int32_t current);
    void RedrawRow(int32_t row);
    void SetCurrentCell(int32_t row);
    bool IsListRow() const;
    void RefreshObjectEntry();

    PrsOb* object_ = nullptr;
    PrsRecordHeader header_{};
    std::unique_ptr<PrsPropertySource> source_;
    PrsPropertyRows rows_;
    int32_t current_ = -1;
    PrsPropertyRow currentRow_{};
    std::string lastSelected_;
    std::string currentText_;
    int32_t layoutOffset_ = -1;
    std::unique_ptr<CPrsPropertyGrid> grid_;
    WNDPROC editProc_ = nullptr;
};

// The modal variant on template 951: caption "<name> Folder Properties";
// Apply saves the property set and repaints the window given.
class CPrsFolderPropertiesDlg : public CPrsPropertiesDlg {
public:
    CPrsFolderPropertiesDlg(HWND parent, PrsOb* object);
    int16_t SaveChanges() override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    PrsOb* initial_;
};

// "Edit Property" (template 101): the text in a multi-line edit; true and
// the new text on OK.
bool PrsRunEditPropertyDialog(HWND owner, std::string* text);

extern "C" {
KV_EXPORT CPrsPropertiesDlg* PRSCREATEPROPERTIESDLG(uint16_t parent, uint16_t* window);
KV_EXPORT int16_t PRSDESTROYPROPERTIESDLG(CPrsPropertiesDlg* dialog);
KV_EXPORT int16_t PRSDOPROPERTIESDLG(CPrsPropertiesDlg* dialog, PrsOb* object);
KV_EXPORT int16_t PRSDOPROPERTIESMODALDLG(uint16_t parent, PrsOb* object, PrsOb* mirror, uint16_t repaint);
}
