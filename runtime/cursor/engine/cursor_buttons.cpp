// The navigation and edit buttons registered with a cursor: their enable mask
// follows the cursor's state after every action, each button window (or
// hosted button) is enabled or disabled by its bit, the focus leaves a button
// that was disabled under it, and the host may keep a copy of the mask.
#include "control_services.h"
#include "cursor_changes.h"
#include "win/dialogs.h"
#include "win/user.h"

namespace {

constexpr int kSlots = 22;
// With 22 slots this is 0x3FFFFF, bits 0 to 21; higher bits of a mask belong to no slot.
constexpr uint32_t kSlotBits = (1u << kSlots) - 1u;
constexpr uint16_t kMsgEnable = 10;

constexpr uint32_t Bit(int n) { return 1u << n; }

void Put(uint32_t* mask, int bit, bool on) {
    if (on)
        *mask |= Bit(bit);
    else
        *mask &= ~Bit(bit);
}

}  // namespace

// Returns 1 only when a real window went from enabled to disabled, which is what tells
// UpdateButtonMask to look at the focus; a hosted button gives 0 even when it is switched off.
int16_t CSqlCursor::SetButtonState(uint32_t control, int16_t hosted, bool enable) {
    if (hosted) {
        if (ControlServices().hostSendControlMessage) {
            ControlServices().hostSendControlMessage(hosted, reinterpret_cast<void*>(static_cast<uintptr_t>(control)),
                                                     kMsgEnable, enable ? 1 : 0, 0);
        }
        return 0;
    }
    auto window = static_cast<HWND>(control);
    if (!IsWindow(window)) return 0;
    // Must be read before EnableWindow, which overwrites the state being compared.
    bool wasEnabled = IsWindowEnabled(window) != 0;
    EnableWindow(window, enable ? TRUE : FALSE);
    return (!enable && wasEnabled) ? 1 : 0;
}

int16_t CSqlCursor::UpdateButtonMask() {
    if (!(accessMode & kAccButtons)) return 1;
    HWND focus = GetFocus();
    // Once prepared, bits the open branch does not write, such as 2, 11 and 12, carry over from
    // the last mask.
    uint32_t mask = preparedFlag ? buttonMask : 0;
    if (IsOpen()) {
        Put(&mask, 15, (accessMode & kAccInsert) != 0);
        mask |= Bit(3);
        Put(&mask, 6, currency > 1);
        Put(&mask, 9, currency > 1);
        // Until the end is known a further row may exist: at row 5 of 5 read, 7 and 8 stay on
        // until kStateAllFetched is set.
        bool more = currency < recordsRead || !(stateWord & kStateAllFetched);
        Put(&mask, 7, more);
        Put(&mask, 8, more);
        bool onRow = positioned != 0;
        uint16_t rowFlags = recordBuffer ? LoadU16(recordBuffer + kHdrRowFlags) : 0;
        bool changeable = !(rowFlags & kRowFlagProtected) || (accessMode & kAccChangeAnyway);
        Put(&mask, 13, onRow && (accessMode & kAccUpdate) && changeable);
        Put(&mask, 4, onRow && (accessMode & kAccDelete) && changeable);
        Put(&mask, 10, (accessMode & kAccInsert) != 0);
        Put(&mask, 5, onRow);
        // Copies bit 10 or bit 13, so it has to follow the lines that set them.
        Put(&mask, 20, newRecordPending ? (mask & Bit(10)) != 0 : (mask & Bit(13)) != 0);
    } else {
        uint32_t kept = Bit(2) | Bit(11) | Bit(12);
        // Clears every slot bit but 2, 11 and 12, then forces 2 and 11 on; 12 keeps its earlier
        // value unless kAccQuery sets it.
        mask = (mask & ~(kSlotBits & ~kept)) | Bit(2) | Bit(11);
        if (accessMode & kAccQuery) mask |= Bit(12);
    }
    buttonMask = mask;
    CursorActionState& st = ActionState(*this);
    bool disabledOne = false;
    for (int slot = 0; slot < kSlots; ++slot) {
        const uint8_t* record = st.buttons[slot];
        uint32_t control = LoadU32(record);
        auto hosted = static_cast<int16_t>(LoadU16(record + 4));
        if (control == 0) continue;
        if (SetButtonState(control, hosted, (mask & Bit(slot)) != 0) == 1) disabledOne = true;
    }
    // Focus moves only if its own window is now disabled, not merely because some other button
    // was.
    if (disabledOne && focus && IsWindow(focus) && !IsWindowEnabled(focus)) {
        if (HWND next = GetNextDlgTabItem(GetParent(focus), focus, FALSE)) SetFocus(next);
    }
    if (hostMaskPointer) *hostMaskPointer = mask;
    return 0;
}

// The pointer is kept and written on later updates, so the variable must outlive the binding; null
// ends it.
int16_t CSqlCursor::BindEnableMask(uint32_t* hostMask) {
    hostMaskPointer = hostMask;
    if (hostMask) *hostMask = buttonMask;
    return 0;
}
