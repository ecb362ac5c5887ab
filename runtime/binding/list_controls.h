// The list box (kind 20) and the combo box (kind 21): one text per row of a
// data stream in a list of the window system, the row whose code matches a
// value selected, and the picked row handed back to the stream and to the
// value column.
#pragma once

#include <string>

#include "visual_control.h"

class CListBoxControl : public CVisualControl {
public:
    CListBoxControl();
    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    int16_t Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) override;
    int16_t GetPortRowMode(int16_t column) override;
    int16_t ShowColumn(CColumn* column) override;
    int16_t ReadColumn(CColumn* column) override;
    int16_t Trigger(int16_t value1, int16_t value2, int16_t code) override;
    int16_t OnBind(CColumn* own, CColumn* partner) override;
    int16_t SetCurrentRow(int32_t record) override;
    int16_t Attach() override;
    int16_t Clear() override;

    // The port columns: the text shown for each row, each row's code, and the
    // value the control shows and edits.
    static constexpr int16_t kListColumn = 1, kCodeColumn = 2, kEditColumn = 3;

    // The window operations, by the list box's or the combo box's messages.
    virtual void DetachListObject();
    virtual int AddText(const char* text);
    virtual int DeleteItem(int index);
    virtual int ItemCount();
    virtual int SelectedIndex();
    virtual intptr_t ItemData(int index);
    // The text of item `index` ("" below 0); `listOnly` asks for the list's
    // text even where a combo's edit part holds another.
    virtual std::string ItemText(int index, bool listOnly);
    virtual void SetShownText(const char* text);
    virtual void ResetList();
    virtual int SelectItem(int index);
    virtual int SetItemData(int index, intptr_t data);
    virtual void ScrollToTop(int index);

    int32_t rowCount = 0;     // rows put into the list since the last fill
    bool listObject = false;  // the list or combo window object is attached
    int16_t fillError = 0;    // -10145 when a fill could not add a row

protected:
    // The data stream of the column bound to `number`, null when unbound.
    CRecordObject* StreamOf(int16_t number);
    // The list partner when it is a cursor opened in browse mode.
    class CSqlCursor* BrowseCursor();
    // Fills the list from the partner cursor's rows.
    void Fill(class CSqlCursor& cursor);
    int16_t AttachCommon(std::unique_ptr<CWnd> object, int16_t noMemory, int16_t failed);
};

class CComboBoxControl : public CListBoxControl {
public:
    CComboBoxControl();
    void Dump(std::ostream* stream, int16_t mode) override;
    int16_t Attach() override;

    int AddText(const char* text) override;
    int DeleteItem(int index) override;
    int ItemCount() override;
    int SelectedIndex() override;
    intptr_t ItemData(int index) override;
    std::string ItemText(int index, bool listOnly) override;
    void SetShownText(const char* text) override;
    void ResetList() override;
    int SelectItem(int index) override;
    int SetItemData(int index, intptr_t data) override;
    void ScrollToTop(int index) override;

    int16_t editPart = -1;  // -1 while taken to have an edit part, 0 when it has none
    int16_t listRows = 0;   // visible rows of the drop-down list
};
