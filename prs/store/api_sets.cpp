// The exports of building, committing, rolling back and closing sets.
#include <cstring>

#include "api_return.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "prs_db.h"
#include "prs_ob.h"

// Gives callers outside the store entry points that turn a set handle or object pointer into a
// store object, run one operation on it and hand back a 16-bit result. A handle or pointer that
// does not resolve returns an error of its own at once, since there is no object to show it on.
// PRSBUILD, PRSCOMMIT and PRSCLOSE pass their result through PrsBoxReturn, while PRSROLLBACK
// returns it directly. PRSBUILD and PRSCLOSE also turn exceptions into kPrsErrNoMemory.
KV_EXPORT int16_t PRSBUILD(HPRS handle, const char* fileName, int16_t, int16_t, uint16_t flags, uint16_t parentWindow,
                           uint16_t statusWindow, PrsObPtr* project) {
    if (project) *project = nullptr;
    PrsDb* db = PrsDbFromHandle(handle);
    if (!db) return kPrsErrBadHandleBuild;
    try {
        PrsOb* found = nullptr;
        int16_t rc = db->Build(fileName, flags, parentWindow, statusWindow, &found);
        if (project) *project = found;
        return PrsBoxReturn(db, rc);
    } catch (...) {
        return PrsBoxReturn(db, kPrsErrNoMemory);
    }
}

KV_EXPORT int16_t PRSCOMMIT(PrsObPtr object, int16_t) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectCommit;
    return PrsBoxReturn(ob, ob->set->Commit());
}

KV_EXPORT int16_t PRSROLLBACK(PrsObPtr object) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectRollback;
    return ob->set->Rollback();
}

KV_EXPORT int16_t PRSCLOSE(HPRS handle, uint16_t command, intptr_t argument) {
    PrsDb* db = PrsDbFromHandle(handle);
    if (!db) return kPrsErrBadHandleClose;
    auto* text = reinterpret_cast<char*>(argument);
    // For text the size counts the terminator, so "ab" gives 3, and a null argument gives 0.
    size_t size = command == kPrsCloseWorkFileName ? win::kMaxPathName : (text ? std::strlen(text) + 1 : 0);
    try {
        return PrsBoxReturn(db, db->Command(command, text, size));
    } catch (...) {
        return PrsBoxReturn(db, kPrsErrNoMemory);
    }
}
