// Check boxes show "true" and "false" as their check state; option buttons
// join a frame, which gives each its value and reads back the checked one.
#include "button_controls.h"

#include <cstring>
#include <ostream>
#include <string>

#include "column.h"
#include "control_classes.h"
#include "kv/text_compare.h"
#include "kvcommon/farstr.h"
#include "kvutl/dates.h"
#include "win/user.h"

namespace {

constexpr int16_t kSqlBit = -7;
constexpr int16_t kSqlTimestamp = 11;
constexpr int16_t kSqlDate = 9;
constexpr int16_t kSqlTypeDate = 91;
constexpr char kIsoDate[] = "%Y-%m-%d";
constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";
constexpr char kBitOn[] = "1";
constexpr char kBitOff[] = "0";
constexpr int kInsideTenths = 8;  // at least 80 % of a button lies inside its frame
constexpr intptr_t kCheckBits = 3;
constexpr char kCheckBoxTitle[] = " ------------- THUNDER CHECK BOX VISUAL CONTROL -- ";
constexpr char kOptionTitle[] = " ------- THUNDER OPTION BUTTON VISUAL CONTROL -- ";
constexpr char kFrameTitle[] = "-------------- THUNDER FRAME VISUAL CONTROL -- ";

void Become(CVisualControl& control, int16_t kind) {
    control.kindCode = kind;
    control.SetTypeText(VisualControlKindTag(kind));
}

// A date in the column's display format becomes "%Y-%m-%d", which the
// in-expressions compare with; a value that does not read as a date stays.
bool RewriteDateToIso(CColumn& column) {
    const char* v = column.GetValue(false);
    if (!v || !*v || !column.displayDateFormat[0]) return false;
    // The cursor keeps a fetched date in that form already.
    if (std::strlen(v) == 10 && v[4] == '-' && v[7] == '-') return true;
    EvlDateStruct date{};
    char text[kDtMaxFormatted] = "";
    if (KV_CONVERTDATE(v, DTCNV_TEXT, &date, DTCNV_STRUCT, column.displayDateFormat) != 0) return false;
    if (KV_CONVERTDATE(&date, DTCNV_STRUCT, text, DTCNV_TEXT, kIsoDate) != 0) return false;
    column.SetValue(text, 0);
    return true;
}

// The client rectangle of `window` in screen coordinates.
RECT ScreenClient(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    OffsetRect(&r, corner.x, corner.y);
    return r;
}

}  // namespace

// ---------------------------------------------------------------- check box

CCheckBoxControl::CCheckBoxControl() { Become(*this, kVcCheckBox); }

void CCheckBoxControl::Dump(std::ostream* stream, int16_t mode) { DumpControl(stream, mode, kCheckBoxTitle); }

int16_t CCheckBoxControl::ShowColumn(CColumn* column) {
    if (!column) return 0;
    if (column->sqlType == kSqlTimestamp) {
        // A timestamp counts by its date.
        const char* v = column->GetValue(false);
        std::string date = kv::Trim(v ? v : "");
        size_t end = date.find_first_of(" \t", 1);
        if (end != std::string::npos) date = date.substr(0, end);
        column->SetValue(date.c_str(), 0);
        column->sqlType = kSqlDate;
    }
    column->bindingType = column->sqlType;
    // While the in-expression runs the value is in ISO form, and the column
    // says so; its display format is its own again afterwards.
    std::string displayFormat = column->displayDateFormat;
    if ((column->sqlType == kSqlDate || column->sqlType == kSqlTypeDate) && RewriteDateToIso(*column)) {
        StrCopyN(column->displayDateFormat, kIsoDate, sizeof column->displayDateFormat);
    }
    int16_t rc = ApplyInExpression(column);
    StrCopyN(column->displayDateFormat, displayFormat.c_str(), sizeof column->displayDateFormat);
    if (rc < 0) return rc;
    const char* value = column->GetValue(false);
    if (!value) return 0;
    // A bit column comes from the driver as "1" or "0": "1" checks as "true" does.
    bool checked = column->bindingType == kSqlBit &&
                   (kv::CompareText(value, kTrue, true) == 0 || kv::CompareText(value, kBitOn, false) == 0);
    ControlWindowSendMessage(controlWindow, BM_SETCHECK, checked ? 1 : 0, 0);
    return checked ? 1 : 0;
}

int16_t CCheckBoxControl::ReadColumn(CColumn* column) {
    if (!column) return 0;
    intptr_t state = ControlWindowSendMessage(controlWindow, BM_GETCHECK, 0, 0) & kCheckBits;
    // An indeterminate box reads as not checked. A bit column takes the
    // driver's "1" and "0", which is all its conversion accepts.
    if (column->sqlType == kSqlBit) {
        column->SetValue(state == 1 ? kBitOn : kBitOff, 0);
    } else {
        column->SetValue(state == 1 ? kTrue : kFalse, 0);
    }
    column->bindingType = kSqlBit;
    if (int16_t rc = ApplyOutExpression(column); rc != 0) return rc;
    return static_cast<int16_t>(state);
}

int16_t CCheckBoxControl::Clear() {
    if (CColumn* column = GetColumn(1)) column->SetValue(kFalse, 0);
    ControlWindowSendMessage(controlWindow, BM_SETCHECK, 0, 0);
    return 0;
}

// ---------------------------------------------------------------- option button

COptionButtonControl::COptionButtonControl() {
    Become(*this, kVcOptionButton);
    // It is bound through its frame only.
    portMasks[kPortIn] = 0;
    portMasks[kPortOut] = 0;
}

void COptionButtonControl::Destroy() {
    if (auto* frame = dynamic_cast<CFrameControl*>(owningFrame)) frame->buttons.Remove(name);
    owningFrame = nullptr;
    CTextBoxControl::Destroy();
}

void COptionButtonControl::Dump(std::ostream* stream, int16_t mode) {
    DumpControl(stream, mode, kOptionTitle);
    if (stream && mode == 1 && owningFrame) *stream << " \n parent Frame = " << owningFrame->name;
}

// ---------------------------------------------------------------- frame

CFrameControl::CFrameControl() { Become(*this, kVcFrame); }

void CFrameControl::Destroy() {
    std::string position;
    while (CRtObject* entry = buttons.NextAt(&position)) {
        buttons.Remove(position.c_str());
        position.clear();
        if (auto* button = dynamic_cast<CVisualControl*>(entry)) button->owningFrame = nullptr;
    }
    CTextBoxControl::Destroy();
}

void CFrameControl::Dump(std::ostream* stream, int16_t mode) { DumpControl(stream, mode, kFrameTitle); }

int16_t CFrameControl::AdoptOptionButton(CVisualControl* button) {
    auto* option = dynamic_cast<COptionButtonControl*>(button);
    if (!option || !option->owner) return -1;
    if (option->window && window) {
        RECT b = ScreenClient(option->window);
        RECT f = ScreenClient(window);
        RECT overlap{};
        if (!IntersectRect(&overlap, &b, &f)) return 0;
        if ((overlap.bottom - overlap.top) * 10 < (b.bottom - b.top) * kInsideTenths ||
            (overlap.right - overlap.left) * 10 < (b.right - b.left) * kInsideTenths) {
            return -1;
        }
    }
    buttons.Add(option->name, option);
    option->owningFrame = this;
    option->listPartner = nullptr;
    return 1;
}

int16_t CFrameControl::ShowColumn(CColumn* column) {
    const char* value = column ? column->GetValue(false) : nullptr;
    bool taken = false;
    std::string position;
    while (CRtObject* entry = buttons.NextAt(&position)) {
        auto* button = dynamic_cast<CVisualControl*>(entry);
        if (!button) continue;
        if (taken) {
            button->Clear();
            continue;
        }
        CColumn* own = button->GetColumn(1);
        if (!own) continue;
        own->SetValue(value ? value : "", 0);
        own->bindingType = column->bindingType;
        own->sqlType = column->sqlType;
        if (button->ShowColumn(own) == 1) taken = true;
    }
    return 0;
}

int16_t CFrameControl::ReadColumn(CColumn* column) {
    if (!column) return 0;
    column->SetValue("", 0);
    std::string position;
    while (CRtObject* entry = buttons.NextAt(&position)) {
        auto* button = dynamic_cast<CVisualControl*>(entry);
        CColumn* own = button ? button->GetColumn(1) : nullptr;
        if (!own || button->ReadColumn(own) != 1) continue;
        const char* v = own->GetValue(false);
        column->SetValue(v ? v : "", 0);
        break;
    }
    return 0;
}

int16_t CFrameControl::OnBind(CColumn* own, CColumn* partner) {
    int16_t rc = CTextBoxControl::OnBind(own, partner);
    std::string position;
    while (CRtObject* entry = buttons.NextAt(&position)) {
        auto* button = dynamic_cast<CVisualControl*>(entry);
        if (!button) continue;
        button->listPartner = listPartner;
        button->OnBind(button->GetColumn(1), partner);
    }
    return rc;
}

int16_t CFrameControl::Clear() {
    std::string position;
    while (CRtObject* entry = buttons.NextAt(&position)) {
        if (auto* button = dynamic_cast<CVisualControl*>(entry)) button->Clear();
    }
    return 0;
}
