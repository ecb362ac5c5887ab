// The exports of objects and of finding them.
#include <cstring>
#include <string>

#include "api_return.h"
#include "dictionary.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "prs_db.h"
#include "prs_module.h"
#include "prs_ob.h"
#include "record_io.h"

namespace {

// Turns the object pointers that programs pass in into calls on PrsOb. Each object export sends
// its pointer through PrsObFromPointer first and works only with what that returns; a refusal goes
// straight back as the export's own code, because there is no object to give to Box. Codes from
// the navigation, creation and other tree operations pass through Box together with the object.
// Exports that hand out an object clear *result before the check, so a refused call leaves null
// there.
int16_t Box(PrsOb* object, int16_t rc) { return PrsBoxReturn(object, rc); }

}  // namespace

KV_EXPORT int16_t PRSOPENOBJECT(PrsObPtr object, int16_t subtree) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectOpen;
    return Box(ob, ob->Open(subtree != 0));
}

KV_EXPORT int16_t PRSCLOSEOBJECT(PrsObPtr object, int16_t) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectClose;
    return Box(ob, ob->Close());
}

KV_EXPORT int16_t PRSCREATEOBJECT(PrsObPtr parent, const char* name, uint16_t classId, const PrsLayoutValue* rect,
                                  uint16_t flags, PrsObPtr source, PrsObPtr* result) {
    if (result) *result = nullptr;
    PrsOb* ob = PrsObFromPointer(parent);
    if (!ob) return kPrsErrBadObjectCreate;
    PrsOb* from = nullptr;
    // A null source means a fresh object, while a source that fails the check refuses the whole
    // call instead of being taken as absent.
    if (source && !(from = PrsObFromPointer(source))) return kPrsErrBadObjectCreate;
    PrsOb* made = nullptr;
    try {
        int16_t rc = ob->CreateChild(name, classId, rect, flags, from, &made);
        // Whatever CreateChild left in `made` is handed out, even beside a negative code, so
        // callers must look at both.
        if (result) *result = made;
        return Box(ob, rc);
    } catch (...) {
        // *result is still null here, since it is set only after CreateChild has returned.
        return Box(ob, kPrsErrCreateNoMemory);
    }
}

KV_EXPORT int16_t PRSDELETEOBJECT(PrsObPtr object) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectDelete;
    // A run-mode set destroys the object at once, so ob must not be used after this call, not even
    // for Box.
    ob->MarkDeleted();
    return 0;
}

KV_EXPORT int16_t PRSSETPARENTOBJECT(PrsObPtr object, PrsObPtr newParent, const PrsLayoutValue* rect, uint16_t flags) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectParent;
    PrsOb* to = PrsObFromPointer(newParent);
    // Both bad pointers give the same code, but here the moved object is known to be good, so the
    // code can go through Box.
    if (!to) return Box(ob, kPrsErrBadObjectParent);
    return Box(ob, ob->SetParentObject(to, rect, flags));
}

KV_EXPORT int16_t PRSDEREFHDR(PrsObPtr object, void* header, PrsRunBlock** runBlock) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectDeref;
    // The header is a copy, and changing it does not affect the object. The run block is the
    // object's own: writes through that address take effect, and it is valid only while the object
    // lives.
    if (header) std::memcpy(header, &ob->header, sizeof ob->header);
    if (runBlock) *runBlock = &ob->runBlock;
    return 0;
}

KV_EXPORT int16_t PRSSETEVENTHANDLER(PrsObPtr object, void* handler, void* userPointer, int32_t userValue) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectEvents;
    // The pointer arrives untyped, so the compiler cannot check it; it must really have the
    // signature of PrsEventHandler. An object holds one handler, and a new call replaces the
    // handler, pointer and value together.
    ob->eventHandler = reinterpret_cast<PrsEventHandler>(handler);
    ob->eventUserPointer = userPointer;
    ob->eventUserValue = userValue;
    return 0;
}

KV_EXPORT int32_t PRSSENDCONTROLMESSAGE(PrsObPtr object, uint16_t message, uint16_t wParam, intptr_t lParam,
                                        int16_t toEngine) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectMessage;
    if (toEngine) {
        RyxEntryTable* engine = ob->set->engine;
        // Two things are needed: the set has its engine, and this object has its engine side.
        // Without either the message is dropped with 0.
        if (!engine || !ob->runBlock.engineObject) return 0;
        return engine->RyxSendMessage(&ob->runBlock, message, wParam, lParam);
    }
    if (!ob->runBlock.classProc) return 0;
    return ob->runBlock.classProc(&ob->runBlock, ob->runBlock.window, message, wParam, lParam);
}

KV_EXPORT int16_t PRSGETOBJECT(PrsObPtr object, int16_t mode, PrsObPtr* result) {
    if (result) *result = nullptr;
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectGet;
    PrsOb* found = nullptr;
    int16_t rc = ob->Navigate(mode, &found);
    // `found` starts as null, so a mode that finds nothing gives null along with its code.
    if (result) *result = found;
    return Box(ob, rc);
}

KV_EXPORT int16_t PRSGETNEXTFILEOBJECT(PrsObPtr object, PrsObPtr* result) {
    if (result) *result = nullptr;
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectFileOrder;
    PrsOb* found = nullptr;
    int16_t rc = ob->NextInFileOrder(&found);
    if (result) *result = found;
    return Box(ob, rc);
}

KV_EXPORT int16_t PRSLOCATEOBJECT(PrsObPtr start, const char* path, PrsObPtr* result) {
    if (result) *result = nullptr;
    PrsOb* ob = PrsObFromPointer(start);
    if (!ob) return kPrsErrBadObjectLocate;
    PrsOb* found = nullptr;
    std::string missing;
    int16_t rc = ob->LocatePath(path, &found, &missing);
    // A failed search may have set `found` on the way, so it is dropped on a negative code. The
    // text in `missing` is not passed on to the caller.
    if (result) *result = rc < 0 ? nullptr : found;
    return Box(ob, rc);
}

KV_EXPORT int16_t PRSEXLOCATEOBJECT(PrsObPtr start, const char* reference, PrsObPtr* result) {
    if (result) *result = nullptr;
    PrsOb* ob = PrsObFromPointer(start);
    if (!ob || !reference) return kPrsErrBadObjectExLocate;
    PrsOb* found = nullptr;
    int16_t rc = ob->LocateExPath(reference, &found);
    // Unlike PRSLOCATEOBJECT, the object is given whatever the code is.
    if (result) *result = found;
    return Box(ob, rc);
}

KV_EXPORT int16_t PRSGETCLASSDEF(PrsObPtr object, PrsClassInfo* info) {
    PrsOb* ob = PrsObFromPointer(object);
    // An object without a class definition is refused with the same code as a bad pointer. Unlike
    // the enumeration exports, this one does not touch the set's classCursor.
    if (!ob || !ob->classDef) return kPrsErrBadObjectClassDef;
    if (info) {
        PrsClassInfo full{};
        std::memcpy(full.name, ob->classDef->name, sizeof full.name);
        full.propertyCount = ob->classDef->propertyCount;
        std::memcpy(full.parents, ob->classDef->parents, sizeof full.parents);
        full.bitmapId = ob->classDef->bitmapId;
        full.cursorId = ob->classDef->cursorId;
        full.instance = PrsModuleInstance();
        *info = full;
    }
    return static_cast<int16_t>(ob->BaseClass());
}

KV_EXPORT int16_t PRSENUMPROPERTYDEF(PrsObPtr object, int16_t* id, const char* name, void* def, char* fullName,
                                     int16_t size) {
    PrsOb* ob = PrsObFromPointer(object);
    auto* context = ob ? ob->set->Dictionary() : nullptr;
    PrsPropertyFound found;
    // A bad object leaves the context null, and the test then stops before ob->classId is read.
    // Bad objects and unknown properties therefore give the same code, and `def` is left as it
    // was, not zeroed as PRSGETPROPERTYDEF does.
    if (!context || !context->FindProperty(ob->classId, id ? *id : -1, name, &found)) return kPrsEndOfData;
    if (def) std::memcpy(def, found.definition, sizeof(PrsPropertyDef));
    if (id) *id = found.subId;
    if (fullName && size > 0) {
        std::strncpy(fullName, found.fullName, static_cast<size_t>(size - 1));
        fullName[size - 1] = '\0';
    }
    return 0;
}

KV_EXPORT int16_t PRSENABLEARCHIVE(HPRS handle, const char* projectFile) {
    PrsDb* db = PrsDbFromHandle(handle);
    if (!db) return kPrsErrBadHandleBuild;
    PrsFile file(db);
    int16_t rc = file.Open(projectFile, nullptr, OF_READWRITE, 0);
    if (rc == 0) {
        PrsRecordHeader header{};
        // Offset 0 is the start of the file, where its first record header lies.
        header.FileOffset = 0;
        rc = PrsReadRecordHeader(&header, true, &file);
        // The check must see the signature as it was read and must pass before anything is
        // changed, so a file it refuses is left untouched.
        if (rc == 0) rc = PrsCheckRecordHeader(&header, db);
        if (rc == 0) {
            // Only the third character differs between the two signatures. The rest of the header
            // goes back with the values just read.
            header.Signature[2] = kPrsArchiveSignature[2];
            rc = PrsWriteRecordHeader(&header, &file);
        }
    }
    // Reached on every path, also after a failed Open. The code returned is that of the earlier
    // steps, since nothing is taken from Close.
    file.Close();
    return PrsBoxReturn(db, rc);
}
