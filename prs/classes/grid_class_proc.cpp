// The class procedure of KVGrid, KVList and KVCombo objects. Their extra area
// is the control definition that the run-time's grid and combo actions read,
// so the procedure keeps its colours, font and list settings in step with the
// object's properties, hands each message about the control to the action and
// runs the grid's design-time column-attribute builder. What the action does
// not take goes on to the plain visual objects' procedure.
#include "class_procs.h"
#include "class_services.h"
#include "kv/class_messages.h"
#include "kv/combo.h"
#include "kv/host_messages.h"
#include "kvlib/combo_action.h"
#include "kvlib/grid_action.h"
#include "kvlib/hostctl.h"
#include "prs_db.h"
#include "prs_ob.h"
#include "win/user.h"

namespace {

constexpr int16_t kActionFlag = 1;
constexpr int16_t kListAccessReadOnly = 7;
constexpr int16_t kBuilderStepsAbove = 20;
constexpr int16_t kDestroyPending = 1;
constexpr int16_t kPropTextFont = 14;

PrsGridExtra* Definition(PrsRunBlock* rtb) { return static_cast<PrsGridExtra*>(rtb->extra); }
uint16_t ClassOf(const PrsRunBlock* rtb) { return PrsBaseClassId(static_cast<uint16_t>(rtb->baseClassId)); }

uint32_t ColourOf(const PrsColorValue* value) { return value ? value->Color : 0; }

// Every message the control's action leaves goes through the plain visual
// objects' procedure, which attaches the control and ends in the default.
int32_t VisualObject(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    PrsClassProc visual = PrsGetClassServices().KVSDVISOBJ;
    if (visual) return visual(rtb, window, message, wParam, lParam);
    return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
}

int32_t ComboAction(PrsGridExtra* d, PrsRunBlock* rtb, uint16_t window, uint16_t message, int16_t property,
                    intptr_t value) {
    return KVCOMBOACTION(d, reinterpret_cast<intptr_t>(rtb), window, message, property, value, kActionFlag);
}

int32_t Action(PrsRunBlock* rtb, uint16_t window, uint16_t message, int16_t property, intptr_t value) {
    if (ClassOf(rtb) == kPrsClassKVCombo) return ComboAction(Definition(rtb), rtb, window, message, property, value);
    return KVGRIDACTION(Definition(rtb), reinterpret_cast<intptr_t>(rtb), window, message, property, value,
                        kActionFlag);
}

void Created(PrsRunBlock* rtb, uint16_t window) {
    PrsGridExtra* d = Definition(rtb);
    d->backColor = ColourOf(rtb->BackColor);
    d->foreColor = ColourOf(rtb->ForeColor);
    d->hFont = rtb->TextFont ? static_cast<int32_t>(rtb->TextFont->head.Resolved) : 0;
    // A list shows rows to choose from, whatever its stored properties say.
    if (ClassOf(rtb) == kPrsClassKVList) {
        d->ListBoxMode = 1;
        d->AccessMode = kListAccessReadOnly;
        d->listFlag = 1;
    } else {
        d->listFlag = 0;
    }
    Action(rtb, window, KVHOSTMSG_CREATED, 0, 0);
    // A combo's drop-down list takes the object's colours.
    if (ClassOf(rtb) != kPrsClassKVCombo || !rtb->window || !IsWindow(rtb->window)) return;
    KVCOMBODEF def = KvComboDefInitial();
    if (SendMessage(rtb->window, KVCOMBOMSG_GETDEF, 0, reinterpret_cast<LPARAM>(&def)) <= 0) return;
    def.backColor = d->backColor;
    def.textColor = d->foreColor;
    SendMessage(rtb->window, KVCOMBOMSG_SETCOLORS, 0, reinterpret_cast<LPARAM>(&def));
}

// The grid's column attributes are edited against the run-time objects the
// folder's start-up makes, with the builder's window as the folder's while
// they are made.
int32_t ColumnAttributes(PrsRunBlock* rtb, intptr_t lParam) {
    PrsOb* ob = rtb->object;
    RtHandle app = ob->set->AppHandle();
    KVDELETEOBJECTS(app, kDestroyPending);
    if (PrsOb* folder = ob->FindFolder()) {
        folder->AttachTree();
        uint16_t folderWindow = folder->runBlock.window;
        folder->runBlock.window = static_cast<uint16_t>(lParam & 0xFFFF);
        KVGO(app, kBuilderStepsAbove);
        folder->runBlock.window = folderWindow;
    }
    KVGRIDACTION(Definition(rtb), reinterpret_cast<intptr_t>(rtb), rtb->window, KVHOSTMSG_BUILDER, 0, lParam,
                 kActionFlag);
    KVDELETEOBJECTS(app, kDestroyPending);
    return 1;
}

// A property written by the store (4101) or set by the run-time's binding
// (3899).
int32_t PropertyChanged(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    PrsGridExtra* d = Definition(rtb);
    const auto property = static_cast<int16_t>(wParam);
    intptr_t value = lParam;
    if (message == KVHOSTMSG_PROPWRITTEN) {
        if (property == kGridPropertyBackColor) value = d->backColor = ColourOf(rtb->BackColor);
        if (property == kGridPropertyForeColor) value = d->foreColor = ColourOf(rtb->ForeColor);
        // The store's lParam is the refresh code; the grid action takes the
        // input mask's text from the value.
        if (property == kGridPropertyInputMask) value = reinterpret_cast<intptr_t>(d->InputMask);
        if (property == kPropTextFont) return VisualObject(rtb, window, message, wParam, lParam);
    }
    if (message == KVHOSTMSG_SETPROPERTY && property == kGridPropertyColAttr) window = rtb->window;
    // The corner of a selection is the binding's business only.
    if (property == kGridPropertyCol2) {
        if (message == KVHOSTMSG_SETPROPERTY) d->Col2 = static_cast<int16_t>(lParam & 0xFFFF);
        return 0;
    }
    if (property == kGridPropertyRow2) {
        if (message == KVHOSTMSG_SETPROPERTY) d->Row2 = static_cast<int32_t>(lParam);
        return 0;
    }
    bool callBack = message == KVHOSTMSG_SETPROPERTY && property == kGridPropertyCallBack;
    if (callBack) {
        d->CallBack = lParam;
        d->window = reinterpret_cast<void*>(lParam);
    } else if (PrsIsEventProperty(rtb, property)) {
        return VisualObject(rtb, window, message, wParam, lParam);
    }
    if (Action(rtb, window, KVHOSTMSG_PROPWRITTEN, property, value) == 0) return 0;
    // The definition is where the store keeps CallBack: it holds it already,
    // and the default's raw store would read the window object's address as
    // the place of the value.
    if (callBack) return 0;
    return VisualObject(rtb, window, message, wParam, lParam);
}

}  // namespace

KV_EXPORT int32_t KVGRIDPROCESS(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    if (!rtb || !rtb->object || !rtb->extra) return VisualObject(rtb, window, message, wParam, lParam);
    switch (message) {
    case KVHOSTMSG_DETACH:
        if (ClassOf(rtb) == kPrsClassKVGrid) Action(rtb, window, message, 0, lParam);
        break;
    case KVHOSTMSG_BUILDER:
        if (ClassOf(rtb) == kPrsClassKVGrid && wParam == static_cast<uint16_t>(kGridPropertyColAttr))
            return ColumnAttributes(rtb, lParam);
        break;
    case KVHOSTMSG_SETPROPERTY:
    case KVHOSTMSG_PROPWRITTEN:
        return PropertyChanged(rtb, window, message, wParam, lParam);
    case KVHOSTMSG_CREATED:
        Created(rtb, window);
        break;
    case KVHOSTMSG_PROPREAD:
        if (PrsIsEventProperty(rtb, static_cast<int16_t>(wParam))) break;
        if (Action(rtb, window, message, static_cast<int16_t>(wParam), lParam) == 0) return 0;
        break;
    default:
        break;
    }
    return VisualObject(rtb, window, message, wParam, lParam);
}
