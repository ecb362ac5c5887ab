// The KV combo control (kind 26) of a form and its bound combo window: the
// KVCOMBO wrapper over the "KVCombo50" window that shows the rows of a list
// data stream in the drop-down, takes the chosen row's code into a column of
// the form's stream and raises the control's events.
#pragma once

#include <cstdint>
#include <string>

#include "kv/combo.h"
#include "kvwrap/wrappers.h"
#include "visual_control.h"

class CSqlCursor;
class CKvComboControl;

// The tag of a bound combo window: the form host takes a window object from
// `CallBack` only with it, and `Row2` holds it when `CallBack` names one.
inline constexpr int32_t kBoundComboTag = 2552;
inline constexpr int16_t kComboPropRow2 = 39;
inline constexpr int16_t kComboPropCallBack = 40;
// The combo's style word before any property is copied in.
inline constexpr uint32_t kBoundComboStyle = 0x1600;
inline constexpr int16_t kComboMaxPortColumns = 255;

class CBoundComboWnd : public KVCOMBO {
public:
    CBoundComboWnd(CRtApplication* app, CKvComboControl* control);
    ~CBoundComboWnd() override;

    void OnComboDestroy() override;
    void OnComboSetFocus(CWnd* other) override;
    void OnComboKillFocus(CWnd* other) override;
    int16_t OnGetListColumn(KVGRIDCOLUMN* column) override;
    int16_t OnGetListRow(KVGRIDROW* row) override;
    int16_t OnGetListCell(KVGRIDCELL* cell) override;
    int16_t OnDropDown(void* p) override;
    void OnSelect(int32_t first, int32_t last) override;
    void OnEditChange() override;
    int16_t OnComboKeyDown(uint16_t key, uint16_t repeat, uint16_t flags) override;
    int16_t OnComboKeyUp(uint16_t key, uint16_t repeat, uint16_t flags) override;
    int16_t OnComboChar(uint16_t ch, uint16_t repeat, uint16_t flags) override;
    void OnComboMouseMove() override;

    // Fires `event` on the control with the action kept at `propertyOffset`
    // of the host record (-1: none); the event's answer.
    int32_t RaiseEvent(int16_t event, int32_t propertyOffset, int16_t value, int32_t value2);
    // The list cursor's column behind list column `n` (from 1), or null.
    CColumn* ListSource(int32_t n);
    CSqlCursor* OpenList();
    // Selects `row` of the drop-down without taking it as the user's choice.
    void FollowRow(int32_t row);
    void ResetBusy();

    int32_t tag = kBoundComboTag;
    CRtApplication* application = nullptr;
    CKvComboControl* control = nullptr;
    int16_t ready = 0;
    uint16_t busy = 0;  // bit 0: an event is raised; bit 1: the list was positioned by a search
    CSqlCursor* listCursor = nullptr;
    // Above 0 while the window itself moves the list cursor (reading rows and
    // cells, searching): the list cursor's signals then change nothing.
    int32_t state = 0;
    char cellText[257] = "";
    std::string typed;  // the prefix typed for the search while typing
    // The settings the properties give (KVCOMBOACTION).
    uint32_t style = kBoundComboStyle;
    int16_t rowHeight = 0;
    int16_t dropStyle = 0;
    int16_t rowHeaders = 0;
    int16_t displayRows = 0;
    int16_t autoExpand = 0;
    int16_t sort = 0;
    uint32_t backColor = 0;
    uint32_t foreColor = 0;
    int16_t guard = 0;  // set while the control moves the drop-down's selection itself
    int32_t chosenRow = 0;
    // The bitmap of a picture cell the host gave, held until the next one.
    uint16_t pictureHandle = 0;
    std::string pictureName;
    void* hostObject = nullptr;
    int16_t hostType = 0;

private:
    void ReleasePicture();
};

inline constexpr uint16_t kComboBusyEvent = 0x1, kComboBusyPositioned = 0x2;

class CKvComboControl : public CVisualControl {
public:
    CKvComboControl();
    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    int16_t Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) override;
    int16_t GetPortRowMode(int16_t column) override;
    int16_t ShowColumn(CColumn* column) override;
    int16_t ReadColumn(CColumn* column) override;
    int16_t Trigger(int16_t a, int16_t b, int16_t code) override;
    int16_t OnBind(CColumn* own, CColumn* partner) override;
    int16_t OnUnbind(CColumn* own, int16_t port) override;
    CColumn* GetColumn(int16_t number) override;
    // Columns past the three ports are made as they are bound (more list
    // columns): a reference to the control's columns reaches that far.
    int16_t GetColumnCount() override { return kComboMaxPortColumns; }
    int16_t SetCurrentRow(int32_t record) override;
    int16_t Attach() override;
    bool AttachesWindowObject() const override { return false; }
    int16_t Clear() override;

    // Defines the combo from the list cursor when it opens.
    void DefineCombo();

    CColumn* EditColumn() { return columns.size() > 0 ? columns[0] : nullptr; }
    CColumn* CodeColumn() { return columns.size() > 1 ? columns[1] : nullptr; }
    CColumn* ListColumn() { return columns.size() > 2 ? columns[2] : nullptr; }

    CBoundComboWnd* windowObject = nullptr;
    int16_t firstListColumn = 2;  // 1 "Code", 2 "List"
    int16_t sorting = 0;
    // Set when the list opened after the row's value was shown: its first
    // "shown" signal looks the value up instead of following the list's row.
    int16_t showValueOnce = 0;
};
