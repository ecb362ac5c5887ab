// The run-time object base, its containers and the rules of object names.
#include "rt_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "application.h"
#include "control_services.h"
#include "kv/ascii.h"
#include "kv/rt_errors.h"
#include "kvcommon/farstr.h"
#include "rt_registry.h"

// Gives run-time objects their shared behaviour: named text properties, a blank-padded type text,
// and the steps that detach an object from its handle and its host. RtNameMap (by key) and
// RtObjList (in order of insertion) hold plain pointers and keep refCount in step with membership;
// they never delete an object, so that is left to whoever sees the count fall. Both offer a
// built-in cursor for one walk at a time and NextAt for walks whose position the caller keeps. The
// functions at the end check names and turn them into the upper-case keys that objects are stored
// under.
CRtObject::CRtObject() = default;

// Takes the object off the live list whether or not MarkLiveControl put it there, so the list
// keeps no pointer to a dead object. The handle is not released here; Unregister does that.
CRtObject::~CRtObject() { RtLiveControlRemove(this); }

int16_t CRtObject::Notify(CRtObject*, int16_t, void*, int32_t, int16_t) { return 0; }

int16_t CRtObject::GetCustomProp(int16_t, char*, int16_t, int32_t*) { return kRtErrUnimplemented; }

int16_t CRtObject::SetCustomProp(int16_t, int16_t, int16_t, int16_t, int16_t) { return kRtErrSetCustomProp; }

// Left-aligns the text in a field of fixed width, padded with blanks and cut if too long. The text
// must not be null.
void CRtObject::SetTypeText(const char* text) {
    std::memset(typeText, ' ', kTypeTextSize - 1);
    typeText[kTypeTextSize - 1] = '\0';
    size_t n = std::min(std::strlen(text), static_cast<size_t>(kTypeTextSize - 1));
    std::memcpy(typeText, text, n);
}

void CRtObject::SetName(const char* key) { StrCopyN(name, key ? key : "", kObjectKeySize); }

void CRtObject::MarkLiveControl() { RtLiveControlAdd(this); }

// The buffer needs room for at least one character and the terminator. A value that does not fit
// is cut and reported as kRtErrPropertyBuffer, while propertyValue still receives all of it.
int16_t CRtObject::GetProperty(const char* propName, char* buffer, int16_t size) {
    if (buffer && size > 0) buffer[0] = '\0';
    if (!buffer || size < 2) return kRtErrPropertyBuffer;
    auto it = propName ? properties.find(propName) : properties.end();
    if (it == properties.end()) return kRtErrPropertyMissing;
    TextBufSet(&propertyValue, it->second.c_str());
    int32_t copied = StrCopyN(buffer, it->second.c_str(), size);
    return copied < static_cast<int32_t>(it->second.size()) ? kRtErrPropertyBuffer : kRtOk;
}

// Leading digits are enough: "12px" gives 12, "px" gives -1. A value too long for the 20-byte
// buffer also gives -1. Pass a null out just to test whether the property is a number.
int16_t CRtObject::GetPropertyLong(const char* propName, int32_t* out) {
    char buffer[20];
    if (out) *out = 0;
    if (GetProperty(propName, buffer, sizeof buffer) != kRtOk) return -1;
    char* end = nullptr;
    long value = std::strtol(buffer, &end, 10);
    if (end == buffer) return -1;
    if (out) *out = static_cast<int32_t>(value);
    return 0;
}

int16_t CRtObject::SetProperty(const char* propName, const char* value) {
    if (!propName) return kRtErrPropertyMissing;
    if (!value) value = "";
    // Checked before the map is touched, so a refused value leaves the old one in place.
    if (StrLength(value) > kMaxPropertyValue) return kRtErrPropertyTooLong;
    properties[propName] = value;
    TextBufSet(&propertyValue, value);
    return kRtOk;
}

void CRtObject::RemoveProperty(const char* propName) {
    if (propName) properties.erase(propName);
}

void CRtObject::RemoveAllProperties() {
    properties.clear();
    enumStarted_ = false;
}

// Remembers the last key and not an iterator, so properties may be added or removed between calls.
// With A, B and C, if B is removed after A was returned, the next call finds C. Passing 0 for next
// starts over.
int16_t CRtObject::EnumProperties(int16_t next, char* nameOut, char* valueOut, int16_t size) {
    if (nameOut && size > 0) nameOut[0] = '\0';
    if (valueOut && size > 0) valueOut[0] = '\0';
    auto it = (next == 0 || !enumStarted_) ? properties.begin() : properties.upper_bound(enumLastKey_);
    if (next == 0) enumStarted_ = false;
    if (it == properties.end()) return -1;
    enumStarted_ = true;
    enumLastKey_ = it->first;
    if (nameOut && size > 0) StrCopyN(nameOut, it->first.c_str(), size);
    if (valueOut && size > 0) StrCopyN(valueOut, it->second.c_str(), size);
    return 0;
}

// Mode 1 writes to the stream; other modes go to the owner's trace, and without an owner nothing
// is written.
void CRtObject::DumpProperties(std::ostream* stream, int16_t mode, const char* title) {
    std::string text = title ? title : "";
    text += "\n nameID - ";
    text += typeText;
    text += "\n PROPERTIES............. ";
    for (const auto& [key, value] : properties) {
        text += "\n";
        text += key;
        text += "  ";
        text += value;
    }
    if (mode == 1) {
        if (stream) *stream << text;
    } else if (owner) {
        RtTrace(*owner, 1, text.c_str());
    }
}

intptr_t CRtObject::SendHostMessage(void* target, uint16_t message, uint16_t wParam, intptr_t lParam) {
    if (!ControlServices().hostSendControlMessage) return -1;
    return ControlServices().hostSendControlMessage(hostType, target, message, wParam, lParam);
}

// Detaches the object but does not delete it. The handle is released before the host hears of it,
// so the event record carries 0 as the handle.
void CRtObject::Unregister() {
    RemoveAllProperties();
    TextBufSet(&propertyValue, "");
    RtHandleRelease(this);
    if (hostObject && hostType != 0) {
        int32_t zero = 0;
        // The pointers in the record share one local zero: a handler that writes through one
        // changes what the others show, and none may be kept after the call.
        KVGENEVENT record{};
        record.result = &zero;
        record.argument1 = &zero;
        record.argument2 = &zero;
        record.auxiliary = &zero;
        record.handle = &zero;
        record.hostRecord = hostObject;
        FireEvent(KVEVENT_OBJECTUNHOSTED, &record, nullptr);
        // Tested again because the event just fired may have cleared hostObject.
        if (hostObject && ControlServices().setHostBackReference) {
            ControlServices().setHostBackReference(hostObject, 0);
        }
    }
    // Tells the code that set this pointer that the object was unregistered while its event was
    // still running.
    if (eventInProgress) *eventInProgress = 1;
}

// ---------------------------------------------------------------- containers

CRtObject* RtNameMap::Lookup(const char* key) const {
    if (!key) return nullptr;
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : it->second;
}

// A key holds one object. If K holds X and Y is added under K, X loses a reference and Y gains
// one; adding X again changes nothing, so the count stays at one per entry.
void RtNameMap::Add(const char* key, CRtObject* object) {
    if (!key || !object) return;
    auto [it, added] = map_.try_emplace(key, object);
    if (!added) {
        if (it->second == object) return;
        it->second->refCount--;
        it->second = object;
    }
    object->refCount++;
}

// Returns the object with its count already lowered, so the caller can decide whether to destroy
// it.
CRtObject* RtNameMap::Remove(const char* key) {
    if (!key) return nullptr;
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    CRtObject* object = it->second;
    object->refCount--;
    map_.erase(it);
    return object;
}

void RtNameMap::RemoveAll() {
    for (auto& [key, object] : map_) object->refCount--;
    map_.clear();
    cursorValid_ = false;
}

// The cursor is the last key returned, so entries may be removed during the walk. There is one
// cursor per map: a nested walk would disturb the outer one and should use NextAt.
CRtObject* RtNameMap::Iterate(bool restart) {
    auto it = (restart || !cursorValid_) ? map_.begin() : map_.upper_bound(cursor_);
    if (restart) cursorValid_ = false;
    if (it == map_.end()) return nullptr;
    cursor_ = it->first;
    cursorValid_ = true;
    return it->second;
}

// Start with an empty string; the position then holds the last key returned.
CRtObject* RtNameMap::NextAt(std::string* position) const {
    auto it = position->empty() ? map_.begin() : map_.upper_bound(*position);
    if (it == map_.end()) return nullptr;
    *position = it->first;
    return it->second;
}

bool RtObjList::AddUnique(CRtObject* object) {
    if (!object || Contains(object)) return false;
    items_.push_back(object);
    object->refCount++;
    return true;
}

// With A, B, C and the cursor at 2, removing A moves the cursor to 1, so C is still the next
// entry.
bool RtObjList::Remove(CRtObject* object) {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] != object) continue;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        object->refCount--;
        // The cursor stays on the entry that followed the removed one.
        if (cursor_ > i) --cursor_;
        return true;
    }
    return false;
}

void RtObjList::RemoveAll() {
    for (CRtObject* object : items_) object->refCount--;
    items_.clear();
    cursor_ = 0;
}

CRtObject* RtObjList::Iterate(bool restart) {
    if (restart) cursor_ = 0;
    if (cursor_ >= items_.size()) return nullptr;
    return items_[cursor_++];
}

// Returns the object itself; later Iterate(false) calls go on with those behind it. If it is not
// in the list, the cursor stays where it was.
CRtObject* RtObjList::IterateFrom(CRtObject* object) {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] == object) {
            cursor_ = i;
            return Iterate(false);
        }
    }
    return nullptr;
}

// Remove adjusts only the built-in cursor. If an entry before the caller's index is removed, the
// walk skips one unless the caller lowers the index.
CRtObject* RtObjList::NextAt(size_t* position) const {
    if (*position >= items_.size()) return nullptr;
    return items_[(*position)++];
}

bool RtObjList::Contains(const CRtObject* object) const {
    for (const CRtObject* item : items_) {
        if (item == object) return true;
    }
    return false;
}

// ---------------------------------------------------------------- names

namespace {
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Bytes from 128 up are accepted, so accented letters of a code page pass; a digit is refused only
// in first place.
bool IsIdentChar(unsigned char c, bool first) {
    if (IsLetter(c) || c == '#' || c == '$' || c == '_' || c >= 128) return true;
    return !first && c >= '0' && c <= '9';
}
}  // namespace

int16_t IsObjectIdentifier(const char* text) {
    int32_t n = StrLength(text);
    if (n < 1 || n > kMaxObjectName) return -1;
    for (int32_t i = 0; i < n; ++i) {
        if (!IsIdentChar(static_cast<unsigned char>(text[i]), i == 0)) return -1;
    }
    return 0;
}

// Builds the upper-case key. The length is checked before trimming, so surrounding blanks count
// towards the limit. From its second character on, kindLetter must match the key: with "C#", the
// name c#ab gives C#AB, while cab fails with kRtErrNameSignature.
int16_t MakeObjectName(char* key, const char* objectName, const char* kindLetter) {
    if (!key || !objectName || !kindLetter || !kindLetter[0]) return kRtErrNameNull;
    if (StrLength(objectName) > kMaxObjectName) return kRtErrNameTooLong;
    char trimmed[kObjectKeySize];
    StrCopyN(trimmed, objectName, kObjectKeySize);
    StrTrim(trimmed);
    // Leaves the key empty if the name is illegal, and makes a name shorter than the signature
    // meet a zero byte in the comparison below and fail.
    std::memset(key, 0, kObjectKeySize);
    if (IsObjectIdentifier(trimmed) != 0) return kRtErrNameIllegal;
    for (int i = 0; trimmed[i]; ++i) key[i] = kv::ToUpperAscii(trimmed[i]);
    for (int i = 1; kindLetter[i]; ++i) {
        if (i >= kMaxObjectName || key[i] != kindLetter[i]) return kRtErrNameSignature;
    }
    return 0;
}

// Stricter than IsObjectIdentifier: '#' and bytes from 128 up are not accepted here.
int16_t IsNameStartChar(const char* text) {
    if (!text) return -1;
    auto c = static_cast<unsigned char>(text[0]);
    return (IsLetter(c) || c == '_' || c == '$') ? 0 : -1;
}
