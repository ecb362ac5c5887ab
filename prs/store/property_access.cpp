// Property access on objects whose run block is not prepared: values are read
// from and stored into the data block, sub-properties through their offset or
// bit field in the main value, and the name through the record header.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "api_return.h"
#include "class_services.h"
#include "data_types.h"
#include "kv/ascii.h"
#include "kvcommon/object_names.h"
#include "kvlib/memory.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "prs_db.h"
#include "prs_ob.h"
#include "value_formats.h"
#include "value_text.h"

namespace {

// Reads and writes one property of an object, given by id or by name. Locate resolves an id to its
// definition and to the main property that holds the bytes, and loads the data block; get and set
// then work on the main value, a sub-property being a slice or bit field of it. A prepared object
// is read from its run slot first and the data block second, and StoreMain decides which of the
// two a write reaches. The name, id 0, is stored through SetName alone. The exported functions
// turn names into ids and exceptions into return codes.
constexpr int16_t kNameId = 0;
constexpr uint16_t kPropWrittenMessage = 4101;
constexpr uint16_t kPropReadMessage = 4099;

// For a main property both definitions describe the same value; for a sub-property `main`
// describes the value that contains it.
struct Located {
    PrsPropertyFound found;
    const PrsPropertyDef* main = nullptr;
};

// Must succeed before a value is touched, because it also loads the data block. A negative id or a
// set without a dictionary gives the same error as an unknown property. Positive results of
// LoadData are turned into 0.
int16_t Locate(PrsOb* ob, int16_t id, Located* out) {
    auto* context = ob->set->Dictionary();
    if (!context || id < 0 || !context->FindProperty(ob->classId, id, nullptr, &out->found))
        return kPrsErrPropertyNotFound;
    PrsPropertyFound main;
    if (!context->FindProperty(ob->classId, out->found.mainId, nullptr, &main)) return kPrsErrPropertyNotFound;
    out->main = main.definition;
    ob->currentProperty = main.definition;
    if (int16_t rc = ob->LoadData(); rc < 0) return rc;
    return 0;
}

bool IsSub(const Located& l) { return l.found.subId != l.found.mainId; }

std::string TextOf(const void* value) { return value ? static_cast<const char*>(value) : ""; }

}  // namespace

// With a null `newName` the copy runs the other way: the name already in the run block is taken
// into the header and `objectName`. The checks all come before the first change, so a refused name
// leaves the object as it was.
int16_t PrsOb::SetName(const char* newName) {
    if (set->mode != kPrsModeDesign) return kPrsErrRenameAtRun;
    // The length is bounded because a name that fills the run block field has no terminating NUL.
    std::string name = newName ? newName : std::string(runBlock.Name, strnlen(runBlock.Name, sizeof runBlock.Name));
    if (TextBuf* info = ErrorInfoText()) TextBufSet(info, name.c_str());
    std::string current = Name();
    // A change of case only, such as "Button" to "BUTTON", keeps the length and clashes with
    // nothing new, so the checks are skipped.
    bool caseOnly = kv::EqualNoCase(name, current);
    if (!caseOnly) {
        // The header holds 31 characters: a longer name could not be read back.
        if (IsValidObjectIdentifier(name.c_str(), 0) < 0 || name.size() > static_cast<size_t>(kPrsHeaderNameMax))
            return kPrsErrRenameInvalid;
        // A child named like a property of its own class is refused.
        auto* context = set->Dictionary();
        if (context && context->PropertyIdFromName(classId, name.c_str()) >= 0) return kPrsErrRenameProperty;
        PrsOb* existing = nullptr;
        // An object without a parent searches from itself. Finding the object itself is no clash.
        PrsOb* scope = parentOb ? parentOb : this;
        if (scope->FindChildInScope(name.c_str(), &existing) == 0 && existing != this) return kPrsErrRenameExists;
        if (parentOb && parentOb->FindChildByName(name.c_str(), &existing, false) == 0 && existing != this)
            return kPrsErrRenameExists;
    }
    MarkModified();
    // Cleared first so that no tail of a longer old name stays: "OK" copied over "Button" alone
    // would leave "OKtton".
    std::memset(header.Name, 0, sizeof header.Name);
    std::memcpy(header.Name, name.data(), name.size());
    std::memset(objectName, 0, sizeof objectName);
    std::memcpy(objectName, name.data(), name.size());
    if (newName) {
        std::memset(runBlock.Name, 0, sizeof runBlock.Name);
        std::memcpy(runBlock.Name, name.data(), name.size());
    }
    return 0;
}

// Finds the raw bytes of the value and leaves the conversion to `format` and the size check to
// PrsGetValueAs. For a computed property the refresh messages go out first, even when the buffer
// is null or the index is then refused.
int16_t PrsOb::GetProperty(int16_t id, int16_t index, void* buffer, int32_t size, uint16_t format) {
    Located l;
    if (int16_t rc = Locate(this, id, &l); rc < 0) return rc;
    runBlock.indexArgument = index;
    bool computed = IsPrepared() && (l.main->flags & kPrsPropComputed);
    if (computed) {
        // The class procedure and the engine refresh the value before it is read.
        if (runBlock.classProc)
            runBlock.classProc(&runBlock, runBlock.window, kPropReadMessage, static_cast<uint16_t>(l.found.mainId),
                               l.main->refreshCode);
        if (set->engine && runBlock.engineObject)
            set->engine->RyxSendMessage(&runBlock, kRyxMsgComputedRead, static_cast<uint16_t>(l.found.mainId),
                                        l.main->refreshCode);
    }
    if (!buffer) return kPrsErrGetNullBuffer;
    if (index != 0) return kPrsErrLoadElement;
    // The located value may lie in this buffer, so it has to live until the conversion at the end.
    uint8_t scratch[kPrsInlineLimit];
    char name[kPrsHeaderNameSize + 1] = {};
    const void* main;
    if (l.found.mainId == kNameId) {
        // The extra zero byte of `name` ends a name that fills the whole header field.
        std::memcpy(name, header.Name, kPrsHeaderNameSize);
        main = name;
    } else {
        // The run slot wins, as at run time StoreMain writes only there; the data block serves
        // unprepared objects and missing slots.
        main = IsPrepared() ? RunValue(l.main) : nullptr;
        if (!main) main = data.LocateValue(l.found.mainId, l.main, scratch);
        if (!main) return kPrsErrRecordLength;
    }
    valuePointer = main;
    if (computed && runBlock.classProc) {
        // The procedure may replace the value it is shown.
        runBlock.classProc(&runBlock, runBlock.window, kPropReadMessage, static_cast<uint16_t>(l.found.mainId),
                           reinterpret_cast<intptr_t>(&valuePointer));
        main = valuePointer ? valuePointer : main;
    }
    if (!IsSub(l)) return PrsGetValueAs(buffer, size, main, l.main, format, nullptr, 0);
    const void* value = static_cast<const uint8_t*>(main) + l.found.offset;
    uint32_t field = 0;
    if (l.found.bits) {
        uint32_t word;
        // Copied rather than read through a cast, since the offset need not be aligned for a
        // 32-bit word. The extracted bits go to `field`, which then stands in for the value.
        std::memcpy(&word, value, sizeof word);
        field = static_cast<uint32_t>(PrsBitField(word, l.found.definition, l.found.bits, 0, false));
        value = &field;
    }
    return PrsGetValueAs(buffer, size, value, l.found.definition, format, nullptr, 0);
}

// The run slot is written first, and if that fails the data block is not touched. An object that
// is not prepared has only the data block.
int16_t PrsOb::StoreMain(int16_t id, const PrsPropertyDef* def, const void* value) {
    // A prepared object keeps the value in its run slot; in design mode the
    // data block gets it too.
    if (IsPrepared()) {
        if (int16_t rc = StoreRunValue(id, def, value); rc < 0) return rc;
        if (set->mode != kPrsModeDesign) return 0;
    }
    return data.ReplaceValue(id, def, value);
}

// Takes a value as text or in the target's type, stores it, and tells the class procedure, the
// engine and event handlers. A sub-property is written by patching a copy of the whole main value
// and storing that copy. From MarkModified on there is no early return: failures travel in `rc`,
// so the cleanup at the end is reached.
int16_t PrsOb::SetProperty(int16_t id, int16_t index, const void* value, uint16_t format) {
    if (id == kNameId) {
        if (!value) return kPrsErrSetNullValue;
        // For the name, `index` and `format` are not looked at; the value is taken as a
        // NUL-terminated string.
        int16_t rc = SetName(static_cast<const char*>(value));
        if (rc < 0) return rc;
        if (set->engine && runBlock.engineObject)
            set->engine->RyxSendMessage(&runBlock, kRyxMsgPropertyChanged, kNameId, kPrsRefreshRename);
        if (BaseClass() == kPrsClassFolder && IsPrepared())
            PrsRaiseObjectEvent(&runBlock, kPrsEventPropChanged, kNameId, kPrsRefreshRename, nullptr);
        return rc;
    }
    if (!value) return kPrsErrSetNullValue;
    Located l;
    if (int16_t rc = Locate(this, id, &l); rc < 0) return rc;
    runBlock.indexArgument = index;
    if (index != 0) return kPrsErrStoreElement;
    if (int16_t rc = PrsCheckStoreFormat(format); rc < 0) return rc;
    // The flag is taken from the main property, so it guards its sub-properties too. In design
    // mode the write is allowed.
    if (IsPrepared() && set->mode != kPrsModeDesign && (l.main->flags & kPrsPropReadOnlyAtRun)) return kPrsErrRunWrite;
    const PrsPropertyDef* target = l.found.definition;
    // The value in the target's own type, 32 bits for a bit field.
    std::vector<uint8_t> converted;
    const void* given = value;
    void* parsed = nullptr;
    if ((format & kPrsFormatFormMask) == kPrsFormatText) {
        // The text is parsed to the type of the sub-property, not of the main value. The high byte
        // of the format goes along to the parser.
        if (int16_t rc = PrsTextToValue(target, &parsed, static_cast<const char*>(value), format & 0xFF00); rc < 0)
            return rc;
        given = parsed;
    }
    int16_t rc = 0;
    MarkModified();
    // The old structured value lets go of what it made live before it is replaced.
    if (IsPrepared() && PrsTypeHasFlags(l.main->type)) PrsReleaseValue(this, l.main);
    const void* stored = given;
    if (!IsSub(l) && IsPrepared() && set->mode != kPrsModeDesign && set->engine && runBlock.engineObject) {
        // The engine sees the change before it is stored at run time.
        const void* old = RunValue(l.main);
        // Carries the new value, the property id, the old size, the old value and the new size.
        // Without a run slot value the old size is 0 and the old pointer null.
        PrsChangeRecord change{given, l.found.mainId,
                               static_cast<uint16_t>(old ? PrsDataTypeSize(old, l.main->type) : 0), old,
                               static_cast<uint16_t>(PrsDataTypeSize(given, l.main->type))};
        set->engine->RyxSendMessage(&runBlock, kRyxMsgRunChange, 0, reinterpret_cast<intptr_t>(&change));
    }
    if (!IsSub(l)) {
        rc = StoreMain(l.found.mainId, l.main, given);
    } else {
        uint8_t scratch[kPrsInlineLimit];
        const void* main = IsPrepared() ? RunValue(l.main) : nullptr;
        if (!main) main = data.LocateValue(l.found.mainId, l.main, scratch);
        int32_t mainSize = main ? PrsDataTypeSize(main, l.main->type) : 0;
        if (mainSize <= 0) {
            rc = kPrsErrSubType;
        } else {
            // Values are replaced only as a whole, so the current one is copied and patched.
            // Writing 4 bytes at offset 8 of a 16-byte value changes bytes 8 to 11 and stores all
            // 16 again.
            converted.assign(static_cast<const uint8_t*>(main), static_cast<const uint8_t*>(main) + mainSize);
            uint8_t* at = converted.data() + l.found.offset;
            if (l.found.bits) {
                uint32_t word;
                std::memcpy(&word, at, sizeof word);
                int32_t v = 0;
                // The size of the given value depends on its type: group 3 supplies 32 bits, the
                // others 16. The bytes FF FF become -1 for kPrsTypeShort and 65535 for any other
                // 16-bit type.
                if (PrsTypeGroup(target->type) == 3) {
                    std::memcpy(&v, given, sizeof v);
                } else {
                    int16_t shortValue;
                    std::memcpy(&shortValue, given, sizeof shortValue);
                    v = target->type == kPrsTypeShort ? shortValue : static_cast<uint16_t>(shortValue);
                }
                // Only the field's bits are to change, so the old word goes in and the merged word
                // comes back.
                word = static_cast<uint32_t>(PrsBitField(word, target, l.found.bits, v, true));
                std::memcpy(at, &word, sizeof word);
            } else {
                int32_t subSize = PrsDataTypeSize(given, target->type);
                // Keeps the patch inside the copy: 8 bytes at offset 12 of a 16-byte value end at
                // 20 and are refused.
                if (subSize <= 0 || l.found.offset + subSize > mainSize)
                    rc = kPrsErrSubType;
                else
                    std::memcpy(at, given, static_cast<size_t>(subSize));
            }
            if (rc == 0) rc = StoreMain(l.found.mainId, l.main, converted.data());
            stored = converted.data();
        }
    }
    (void)stored;
    // The slot is looked up again, because the value found earlier has been replaced by the store.
    if (rc == 0 && IsPrepared() && PrsTypeHasFlags(l.main->type)) {
        // A structured value takes the From rule and is resolved and passed on.
        if (void* v = const_cast<void*>(RunValue(l.main))) {
            // The run slot takes the From rule; the data keeps the value as stored.
            PrsApplyFromRule(this, l.main, v);
            PrsPropagateInherited(this, l.main, l.found.mainId, 0);
        }
    }
    if (rc == 0 && IsPrepared()) {
        // Told to the class procedure and the engine, then raised as an event.
        if (l.main->flags & kPrsPropRefreshOnChange) {
            if (runBlock.classProc)
                runBlock.classProc(&runBlock, runBlock.window, kPropWrittenMessage,
                                   static_cast<uint16_t>(l.found.mainId), l.main->refreshCode);
            if (set->engine && runBlock.engineObject)
                set->engine->RyxSendMessage(&runBlock, kRyxMsgPropertyChanged, static_cast<uint16_t>(l.found.mainId),
                                            l.main->refreshCode);
        }
        PrsRaiseObjectEvent(&runBlock, kPrsEventPropChanged, l.found.mainId, l.main->refreshCode, nullptr);
    }
    // `given` may point into the parsed value, so it is freed only after the store and the
    // notifications.
    if (parsed) KVFREEMEMORY(&parsed, 0);
    SyncHeader();
    return rc;
}

// The reverse of a normal store: what already stands in the run slot is written to the data block.
// It acts in design mode only. The id of a sub-property writes its whole main value, and an
// unprepared object has nothing to copy and returns 0.
int16_t PrsOb::StoreRunValueToData(int16_t id) {
    if (set->mode != kPrsModeDesign) return 0;
    MarkModified();
    if (id == kNameId) return SetName(nullptr);
    Located l;
    if (int16_t rc = Locate(this, id, &l); rc < 0) return rc;
    if (!IsPrepared()) return 0;
    const void* value = RunValue(l.main);
    if (!value) return kPrsErrRunSlotMissing;
    int16_t rc = data.ReplaceValue(l.found.mainId, l.main, value);
    SyncHeader();
    return rc;
}

int16_t PrsStoreRunValueToData(PrsOb* object, int16_t id) { return object ? object->StoreRunValueToData(id) : 0; }

KV_EXPORT int16_t PRSGETPROPERTY(PrsObPtr object, int16_t id, int16_t index, const char* name, uint16_t format,
                                 void* buffer, int16_t size) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectGetProperty;
    // A name that is not empty overrides `id`; an unknown one gives a negative id, which Locate
    // refuses.
    if (name && *name) {
        auto* context = ob->set->Dictionary();
        id = context ? context->PropertyIdFromName(ob->classId, name) : -1;
    }
    try {
        return PrsBoxReturn(ob, ob->GetProperty(id, index, buffer, size, format));
    } catch (...) {
        return PrsBoxReturn(ob, kPrsErrGetAlloc);
    }
}

KV_EXPORT int16_t PRSSETPROPERTY(PrsObPtr object, int16_t id, int16_t index, const char* name, uint16_t format,
                                 const void* value) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectSetProperty;
    // Here even an empty name overrides `id` and ends as property not found, while PRSGETPROPERTY
    // falls back to `id`.
    if (name) {
        auto* context = ob->set->Dictionary();
        id = (*name && context) ? context->PropertyIdFromName(ob->classId, name) : -1;
    }
    int16_t rc;
    try {
        rc = id < 0 ? kPrsErrPropertyNotFound : ob->SetProperty(id, index, value, format);
    } catch (...) {
        rc = kPrsErrSubAlloc;
    }
    if (rc < 0) {
        // Puts the context in front of any detail already in the error text, for example
        // "Button1,Left,abc,". The value is added only for text and hex formats, where it can be
        // read as a string; without a name the id is shown.
        std::string prefix = ob->Name() + "," + (name ? name : std::to_string(id)) + ",";
        uint16_t form = format & kPrsFormatFormMask;
        if ((form == kPrsFormatText || form == kPrsFormatHex) && value) prefix += TextOf(value) + ",";
        if (TextBuf* info = ob->ErrorInfoText()) TextBufInsert(info, 0, prefix.c_str());
    }
    return PrsBoxReturn(ob, rc);
}
