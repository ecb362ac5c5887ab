// The class procedure of the plain visual controls (text boxes, check boxes,
// radio buttons, frames, panels and the rest) and of picture boxes. A control
// is attached to the run-time with its binding text when its form runs; the
// run-time's control adaptors then read and write the control's value through
// window-style messages, which land in the engine's cell of the object.
#include <cstring>
#include <map>
#include <string>

#include "bitmap_editor.h"
#include "class_procs.h"
#include "kv/class_messages.h"
#include "kv/events.h"
#include "kv/handles.h"
#include "kv/host_messages.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/trace.h"
#include "prs_db.h"
#include "prs_ob.h"
#include "value_formats.h"
#include "win/gdi.h"

namespace {

constexpr int16_t kKindNone = 0;
constexpr int16_t kKindTextBox = 16;
constexpr int16_t kKindGrid = 18;
constexpr int16_t kKindCheckBox = 22;
constexpr int16_t kKindRadioButton = 23;
constexpr int16_t kKindFrame = 24;
constexpr int16_t kKindCombo = 26;
constexpr int16_t kKindList = 27;
constexpr int16_t kKindPicture = 28;

// The bitmaps picture boxes loaded from files, by run block: the extra area
// has no room for a handle.
std::map<const PrsRunBlock*, HBITMAP>& LoadedBitmaps() {
    static std::map<const PrsRunBlock*, HBITMAP> bitmaps;
    return bitmaps;
}

int16_t PropertyId(PrsOb* ob, const char* name) {
    int16_t id = -1;
    if (!ob || PRSENUMPROPERTYDEF(ob, &id, name, nullptr, nullptr, 0) < 0) return -1;
    return id;
}

RtHandle FormHandle(const PrsRunBlock* rtb) {
    return rtb->form ? static_cast<RtHandle>(rtb->form->runBlock.ObjectHandle) : 0;
}

// The object's name, then "frame=<frame>," for a radio button inside a
// Frame, then its BindList.
std::string BindingText(PrsRunBlock* rtb) {
    PrsOb* ob = rtb->object;
    std::string text = ob->Name() + ",";
    PrsOb* parent = ob->parentOb;
    if (ob->BaseClass() == kPrsClassRadioButton && parent && parent->BaseClass() == kPrsClassFrame)
        text += "frame=" + parent->Name() + ",";
    if (rtb->BindList) text += rtb->BindList;
    return text;
}

void RefreshText(PrsRunBlock* rtb) {
    PrsOb* ob = rtb->object;
    if (!rtb->Text || !*rtb->Text || !ob->set->engine) return;
    int16_t id = PropertyId(ob, "Text");
    if (id >= 0)
        ob->set->engine->RyxSendMessage(rtb, kRyxMsgPropertyChanged, static_cast<uint16_t>(id), kPrsRefreshText);
}

void Attach(PrsRunBlock* rtb, uint16_t wParam) {
    int16_t kind = PrsControlKindOfClass(static_cast<uint16_t>(rtb->baseClassId));
    if (kind == kKindNone) return;
    std::string text = BindingText(rtb);
    // The run-time keeps the control's handle in the run block itself.
    if (KVATTACHCONTROL(FormHandle(rtb), text.c_str(), kind, rtb->window, reinterpret_cast<intptr_t>(rtb),
                        kHostTypeHosted) >= 0)
        PrsRaiseObjectEvent(rtb, KVEVENT_OBJECTATTACHED, rtb->ObjectHandle, wParam, nullptr);
    RefreshText(rtb);
}

void Release(PrsRunBlock* rtb) {
    if (!rtb->ObjectHandle) return;
    KVSETHCTL(static_cast<RtObjectRef>(rtb->ObjectHandle), nullptr, kRtKindControl, kHostTypeHosted, 0);
    rtb->ObjectHandle = 0;
}

// Message 12: the text replaces what the object's Text said.
void SetCellText(PrsRunBlock* rtb, const char* text) {
    PrsOb* ob = rtb->object;
    if (rtb->Text && *rtb->Text)
        if (int16_t id = PropertyId(ob, "Text"); id >= 0) ob->SetProperty(id, 0, "", kPrsFormatText);
    if (ob->set->engine) ob->set->engine->RyxWriteCell(rtb, text ? text : "");
}

void FreeLoadedBitmap(PrsRunBlock* rtb) {
    auto it = LoadedBitmaps().find(rtb);
    if (it != LoadedBitmaps().end()) {
        if (it->second) DeleteObject(it->second);
        LoadedBitmaps().erase(it);
    }
    auto* extra = static_cast<PrsPictureBoxExtra*>(rtb->extra);
    if (extra && extra->FileName && *extra->FileName)
        if (int16_t id = PropertyId(rtb->object, "FileName"); id >= 0)
            rtb->object->SetProperty(id, 0, "", kPrsFormatText);
}

}  // namespace

int16_t PrsControlKindOfClass(uint16_t classId) {
    switch (PrsBaseClassId(classId)) {
    case kPrsClassFrame:
        return kKindFrame;
    case kPrsClassPanel:
    case kPrsClassTextBox:
        return kKindTextBox;
    case kPrsClassCheckBox:
        return kKindCheckBox;
    case kPrsClassRadioButton:
        return kKindRadioButton;
    case kPrsClassKVGrid:
        return kKindGrid;
    case kPrsClassKVCombo:
        return kKindCombo;
    case kPrsClassKVList:
        return kKindList;
    case kPrsClassPictureBox:
        return kKindPicture;
    default:
        return kKindNone;
    }
}

void PrsKeepPictureBitmap(PrsRunBlock* rtb, uint16_t bitmap) {
    if (!rtb) return;
    HBITMAP& kept = LoadedBitmaps()[rtb];
    if (kept && kept != bitmap) DeleteObject(kept);
    kept = bitmap;
    if (!bitmap) LoadedBitmaps().erase(rtb);
}

uint16_t PrsPictureBitmap(const PrsRunBlock* rtb) {
    auto it = LoadedBitmaps().find(rtb);
    return it == LoadedBitmaps().end() ? 0 : it->second;
}

KV_EXPORT int32_t KVSDVISOBJ(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    if (!rtb || !rtb->object) return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
    PrsOb* ob = rtb->object;
    switch (message) {
    case KVHOSTMSG_SETTEXT:
        SetCellText(rtb, reinterpret_cast<const char*>(lParam));
        return 0;
    // Message 13 (get text) is the default procedure's: with the buffer
    // size in wParam the engine cuts a longer text.
    case KVHOSTMSG_DETACH:
        Release(rtb);
        break;
    case KVHOSTMSG_GETCHECK:
        return rtb->Value;
    case KVHOSTMSG_SETCHECK:
        if (ob->set->engine) ob->set->engine->RyxWriteCell(rtb, wParam ? "True" : "False");
        return 0;
    case KVHOSTMSG_ATTACH:
        Attach(rtb, wParam);
        return 0;
    case KVHOSTMSG_CREATED:
        // A control named "_HelpWindow_" is found by its name when a status
        // text is shown; nothing to record here.
        RefreshText(rtb);
        break;
    default:
        break;
    }
    return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
}

namespace {

constexpr int16_t kLoadResource = 1, kLoadBitmapFile = 2;

// A double click loads a picture as the box's LoadMode says.
void LoadPicture(PrsRunBlock* rtb) {
    auto* extra = static_cast<PrsPictureBoxExtra*>(rtb->extra);
    PrsOb* ob = rtb->object;
    if (!extra || !ob) return;
    HWND over = rtb->form ? rtb->form->runBlock.window : 0;
    int16_t fileName = PropertyId(ob, "FileName");
    if (extra->LoadMode == kLoadResource) {
        std::string name;
        if (PrsRunSelectResourceDlg(over, ob, &name) != IDOK) return;
        if (fileName >= 0) ob->SetProperty(fileName, 0, name.c_str(), kPrsFormatText);
        PRSSETPROPERTY(ob, 0, 0, "WallPaper.BitmapName", kPrsFormatText, name.c_str());
    } else if (extra->LoadMode == kLoadBitmapFile) {
        std::string name;
        if (PrsChooseBitmapFile(CWnd::FromHandle(over), &name) != 1) return;
        HBITMAP bitmap = name.empty() ? 0 : KVMAKEBITMAPHANDLE(-1, name.c_str(), nullptr);
        if (fileName >= 0) ob->SetProperty(fileName, 0, name.c_str(), kPrsFormatText);
        int32_t handle = bitmap;
        PRSSETPROPERTY(ob, 0, 0, "WallPaper.Handle", kPrsFormatRaw, &handle);
        PrsKeepPictureBitmap(rtb, bitmap);
    }
}

}  // namespace

KV_EXPORT int32_t KVSDPICTUREOBJ(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam,
                                 intptr_t lParam) {
    if (rtb && rtb->object && (message == KVHOSTMSG_DETACH || message == KVHOSTMSG_RELEASEPICTURE))
        FreeLoadedBitmap(rtb);
    if (rtb && rtb->object && message == KVHOSTMSG_EVENTWITHACTION &&
        wParam == static_cast<uint16_t>(KVEVENT_DBLCLICKED))
        LoadPicture(rtb);
    return KVSDVISOBJ(rtb, window, message, wParam, lParam);
}
