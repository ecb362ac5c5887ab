// The two roads of the host interface: the Visual Basic host's entry by
// function number, and the class procedure of a hosted control's run block.
#include "host_interface.h"

#include <cstring>
#include <string>

#include "kv/ascii.h"
#include "kv/events.h"
#include "kv/text_compare.h"
#include "kvcommon/farstr.h"
#include "kvlib/memory.h"
#include "rt_object.h"
#include "vbhost/vbhost.h"

namespace {

// Lets the rest of the library work with a control without knowing which host it lives in. A zero
// hosted flag turns a call into a numbered function of the Visual Basic entry; any other value
// turns it into a message to the control's class procedure. Property names are first resolved to
// an index, which the get and set calls then use. String handles differ between the two, so a
// handle must be read and freed with the flag it was created with. The last functions take the
// flag from the object's hostType.
constexpr int16_t kNotFound = -1;

intptr_t Vb(uint16_t function, intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0, intptr_t a4 = 0) {
    return VbControlCall(function, a1, a2, a3, a4);
}

intptr_t Address(const void* p) { return reinterpret_cast<intptr_t>(p); }

// The name of one entry of a Visual Basic model's property list, with its flags.
const char* EntryName(VbPropertyEntry entry, uint32_t* flags) {
    if (entry >= kVbStandardFirst && entry <= kVbStandardLast) {
        *flags = kHostStandardFlags;
        // The table runs downwards: kVbStandardLast has name 0 and the entry one below it has name
        // 1.
        return kVbStandardNames[kVbStandardLast - entry];
    }
    // What is left of the reserved range has no name to give. Anything outside it is the address
    // of a property record.
    if (entry >= kVbUnnamedFirst && entry <= kVbStandardLast) return nullptr;
    const auto* record = reinterpret_cast<const VbPropertyRecord*>(entry);
    *flags = record->flags;
    return record->name;
}

// The list ends at a zero entry. The answer is the position in the model's whole list, so entries
// without a name are passed over but still counted. When nothing matches, flags keeps the standard
// value set at the start.
int16_t FindVbProperty(void* control, const char* name, uint32_t* flags) {
    if (flags) *flags = kHostStandardFlags;
    const auto* model = reinterpret_cast<const VbModel*>(Vb(kVbControlModel, Address(control)));
    if (!model || !model->properties || !name) return kNotFound;
    for (int16_t i = 0; model->properties[i] != 0; ++i) {
        uint32_t entryFlags = 0;
        const char* entryName = EntryName(model->properties[i], &entryFlags);
        if (!entryName || !*entryName) continue;
        if (kv::CompareText(entryName, name, true) == 0) {
            if (flags) *flags = entryFlags;
            return i;
        }
    }
    return kNotFound;
}

PrsRunBlock* Block(void* control) { return static_cast<PrsRunBlock*>(control); }

}  // namespace

// Only the Visual Basic road fills flags; a hosted control answers with the index alone.
int16_t HostFindProperty(void* control, const char* name, uint32_t* flags, int16_t hosted) {
    if (!hosted) return FindVbProperty(control, name, flags);
    return static_cast<int16_t>(HostSendControlMessage(hosted, control, KVHOSTMSG_PROPERTYID, 0, Address(name)));
}

// For a hosted control the answer is 0 whatever the class procedure returned, and also when there
// is no procedure, so result should hold a sensible value beforehand. The raw choice matters only
// on this road.
int16_t HostGetProperty(void* control, int16_t index, intptr_t* result, int16_t hosted, bool raw) {
    if (!hosted) return static_cast<int16_t>(Vb(kVbGetProperty, Address(control), index, Address(result)));
    PrsRunBlock* block = Block(control);
    if (!block || !block->classProc) return 0;
    HostSendControlMessage(hosted, control, raw ? KVHOSTMSG_GETPROPERTY : KVHOSTMSG_GETPROPERTYTEXT,
                           static_cast<uint16_t>(index), Address(result));
    return 0;
}

int16_t HostGetPropertyByName(void* control, const char* name, intptr_t* result, int16_t hosted, bool raw) {
    int16_t index = HostFindProperty(control, name, nullptr, hosted);
    if (index < 0) return kNotFound;
    return HostGetProperty(control, index, result, hosted, raw);
}

int16_t HostSetProperty(void* control, int16_t index, intptr_t value, int16_t hosted, bool raw) {
    if (!hosted) return static_cast<int16_t>(Vb(kVbSetProperty, Address(control), index, value));
    HostSendControlMessage(hosted, control, raw ? KVHOSTMSG_SETPROPERTY : KVHOSTMSG_SETPROPERTYTEXT,
                           static_cast<uint16_t>(index), value);
    return 0;
}

int16_t HostSetPropertyByName(void* control, const char* name, intptr_t value, int16_t hosted, bool raw) {
    // The Visual Basic model carries this property under a different name, so callers can use one
    // name for both hosts.
    if (!hosted && name && kv::CompareText(name, kBindListProperty, true) == 0) name = kVbBindListProperty;
    int16_t index = HostFindProperty(control, name, nullptr, hosted);
    if (index < 0) return kNotFound;
    return HostSetProperty(control, index, value, hosted, raw);
}

int16_t HostGetPropertyName(void* control, int16_t index, char* buffer, int16_t hosted) {
    if (!hosted) return 0;
    return static_cast<int16_t>(
        HostSendControlMessage(hosted, control, KVHOSTMSG_PROPERTYNAME, static_cast<uint16_t>(index), Address(buffer)));
}

// A hosted control without a class procedure gives -1, which HostFindProperty and HostGetModeOf
// hand on as their own answer.
intptr_t HostSendControlMessage(int16_t hosted, void* control, uint16_t message, uint16_t wParam, intptr_t lParam) {
    if (!hosted) return Vb(kVbSendMessage, Address(control), message, wParam, lParam);
    PrsRunBlock* block = Block(control);
    if (!block || !block->classProc) return -1;
    return block->classProc(block, 0, message, wParam, lParam);
}

int16_t HostGetModeOf(int16_t hosted, void* control) {
    if (!hosted) return HostGetMode();
    return static_cast<int16_t>(HostSendControlMessage(hosted, control, KVHOSTMSG_GETMODE, 0, 0));
}

int16_t HostGetMode() { return static_cast<int16_t>(Vb(kVbRunMode)); }

// Works on the Visual Basic road only. The text is put into out before the handle is freed, since
// the pointer depends on the handle. An empty tag counts as not found, although out has then been
// set to empty.
int16_t HostGetTagText(void* control, TextBuf* out) {
    intptr_t handle = 0;
    if (HostGetPropertyByName(control, kTagProperty, &handle, 0, false) != 0 || handle == 0) return kNotFound;
    const char* text = HostDerefString(0, handle);
    TextBufSet(out, text ? text : "");
    HostFreeString(0, handle);
    return out->c_str()[0] ? 0 : kNotFound;
}

// For a hosted control the handle is simply the address of an allocated copy, closing zero
// included. Null text becomes an empty string there, and 0 means the allocation failed.
intptr_t HostCreateString(int16_t hosted, void* segment, const char* text) {
    if (!hosted) return Vb(kVbCreateString, Address(segment), Address(text));
    void* block = nullptr;
    const char* value = text ? text : "";
    if (KVALLOCMEMORY(&block, value, static_cast<uint16_t>(std::strlen(value) + 1), kMemTagHostString) != 0) return 0;
    return Address(block);
}

// The memory tag must be the one HostCreateString allocated with. A zero handle is ignored for a
// hosted control.
int16_t HostFreeString(int16_t hosted, intptr_t handle) {
    if (!hosted) {
        Vb(kVbFreeString, handle);
        return 0;
    }
    void* block = reinterpret_cast<void*>(handle);
    if (block) KVFREEMEMORY(&block, kMemTagHostString);
    return 0;
}

const char* HostDerefString(int16_t hosted, intptr_t handle) {
    if (!hosted) return reinterpret_cast<const char*>(Vb(kVbDerefString, handle));
    return reinterpret_cast<const char*>(handle);
}

// A hosted handle is already the text's address, so locking and unlocking have nothing to do
// there.
const char* HostLockString(int16_t hosted, intptr_t handle) {
    if (!hosted) return reinterpret_cast<const char*>(Vb(kVbLockString, handle));
    return reinterpret_cast<const char*>(handle);
}

void HostUnlockString(int16_t hosted, intptr_t handle) {
    if (!hosted) Vb(kVbUnlockString, handle);
}

void* HostDerefControl(int16_t hosted, void* control) {
    if (!hosted) return reinterpret_cast<void*>(Vb(kVbInstanceData, Address(control)));
    PrsRunBlock* block = Block(control);
    return block ? block->extra : nullptr;
}

// Reads one pointer-sized value at a byte offset. For events from KVEVENT_ENTEROBJECT to
// KVEVENT_WINDOWDESTROYED the offset counts within the run block and must leave room for the whole
// value; for other events it counts within the block's extra data. out is zero whenever nothing
// can be read.
void ReadHostPropertyValue(void* hostRecord, int32_t offset, intptr_t* out, int16_t event) {
    if (!out) return;
    *out = 0;
    if (!hostRecord || offset < 0) return;
    const unsigned char* base = nullptr;
    if (event >= KVEVENT_ENTEROBJECT && event <= KVEVENT_WINDOWDESTROYED) {
        if (static_cast<size_t>(offset) + sizeof(intptr_t) > sizeof(PrsRunBlock)) return;
        base = static_cast<const unsigned char*>(hostRecord);
    } else {
        base = static_cast<const unsigned char*>(Block(hostRecord)->extra);
    }
    if (!base) return;
    // Copied byte by byte, because the offset need not be aligned for an intptr_t.
    std::memcpy(out, base + offset, sizeof *out);
}

// Always asks for the raw value. A hosted control is reached through the object's own
// SendHostMessage, and the answer is then 0 in any case.
int16_t HostGetControlProperty(CRtObject& control, int16_t index, intptr_t* result) {
    if (control.hostType == 0) return HostGetProperty(control.hostObject, index, result, 0, true);
    control.SendHostMessage(control.hostObject, KVHOSTMSG_GETPROPERTY, static_cast<uint16_t>(index), Address(result));
    return 0;
}

int16_t HostSetControlProperty(CRtObject& control, int16_t index, intptr_t value) {
    if (control.hostType == 0) return HostSetProperty(control.hostObject, index, value, 0, true);
    control.SendHostMessage(control.hostObject, KVHOSTMSG_SETPROPERTY, static_cast<uint16_t>(index), value);
    return 0;
}

// Visual Basic has to look the control up by its window; a hosted object already holds it, and the
// window is ignored.
void* HostControlFromWindow(CRtObject& control, HWND window) {
    if (control.hostType == 0) return reinterpret_cast<void*>(Vb(kVbControlFromWindow, window));
    return control.hostObject;
}
