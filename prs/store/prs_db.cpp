// Property sets and their handles.
#include "prs_db.h"

#include "engine_library.h"
#include "kvcommon/obj_handles.h"

PrsDb::PrsDb(RtHandle app) : CNamedObject(app, kPrsDbClassName, false) {}

PrsDb::~PrsDb() {
    if (engine) PrsEngine().Release(engine);
    engine = nullptr;
    TextBufFree(&names);
}

::UserContext* PrsDb::Dictionary() { return dynamic_cast<::UserContext*>(CNamedObject::UserContext()); }

PrsDb* PrsDbFromHandle(int32_t handle) {
    // The lookup accepts any class; the slot must hold a set.
    return dynamic_cast<PrsDb*>(ObjHandleLookup(handle, nullptr));
}
