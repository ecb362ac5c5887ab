// Events of the run-time (KVEVENT) and the record handed along with each one
// (KVGENEVENT). The record holds pointers, so it keeps its field order with
// native pointer sizes; receivers read it by field name.
#pragma once

#include <cstdint>

#include "kv/handles.h"

enum KVEVENT : int16_t {
    KVEVENT_ENTEROBJECT = 7001,
    KVEVENT_LEAVEOBJECT = 7002,
    KVEVENT_CLICKED = 7003,
    KVEVENT_DBLCLICKED = 7004,
    KVEVENT_KEYDOWN = 7007,
    KVEVENT_KEYUP = 7008,
    KVEVENT_CHAR = 7009,
    KVEVENT_WINDOWCREATED = 7011,
    KVEVENT_WINDOWDESTROYED = 7012,
    KVEVENT_FORMOPEN = 7013,
    KVEVENT_FORMCLOSE = 7014,
    KVEVENT_BEFOREBUTTONACTION = 7020,
    KVEVENT_AFTERBUTTONACTION = 7021,
    KVEVENT_GRIDBUTTONCLICKED = 7024,
    KVEVENT_GRIDCOLCHANGE = 7025,
    KVEVENT_GRIDDATACHANGE = 7026,
    KVEVENT_GRIDENTERCELL = 7027,
    KVEVENT_GRIDENTEREDIT = 7028,
    KVEVENT_GRIDENTERROW = 7029,
    KVEVENT_GRIDEXITNEXT = 7030,
    KVEVENT_GRIDEXITPREV = 7031,
    KVEVENT_GRIDLEAVECELL = 7032,
    KVEVENT_GRIDLEAVEROW = 7033,
    KVEVENT_GRIDRBDBLCLICK = 7034,
    KVEVENT_GRIDRBDOWN = 7035,
    KVEVENT_GRIDRBUP = 7036,
    KVEVENT_GRIDROWUNDO = 7037,
    KVEVENT_GRIDSELECTION = 7038,
    KVEVENT_GRIDVIEWCHANGE = 7039,
    KVEVENT_LISTSELCHANGE = 7040,
    KVEVENT_COMBOEDITCHANGE = 7041,
    KVEVENT_COMBODROPLIST = 7042,
    KVEVENT_QRYAFTERGROUPOF = 7043,
    KVEVENT_QRYBEFOREGROUPOF = 7044,
    KVEVENT_QRYPREDELETE = 7045,
    KVEVENT_QRYFETCH = 7046,
    KVEVENT_QRYPREINSERT = 7047,
    KVEVENT_QRYPREUPDATE = 7048,
    KVEVENT_QRYROWSEL = 7049,
    KVEVENT_QRYPREOPEN = 7050,
    KVEVENT_QRYPOSTOPEN = 7051,
    KVEVENT_QRYEXECUTE = 7052,
    KVEVENT_QRYPOSTINSERT = 7053,
    KVEVENT_QRYPOSTUPDATE = 7054,
    KVEVENT_QRYPOSTDELETE = 7055,
    KVEVENT_QRYLASTRECORD = 7056,
    KVEVENT_QRYCLOSE = 7057,
    KVEVENT_AFTERSTREAMACTION = 7058,
    KVEVENT_OBJECTATTACHED = 7060,
    KVEVENT_OBJECTUNHOSTED = 7061,
};

inline constexpr int16_t kKvEventFirst = 7001;
inline constexpr int16_t kKvEventLast = 7062;

struct KVGENEVENT {
    int32_t* result;  // a value the receivers may set
    void* argument1;  // first event argument
    void* argument2;  // second event argument
    int32_t* auxiliary;
    // A copy of the object's handle; in the class-procedure message 3856 it
    // carries instead the action-list text (a const char*) to run for the
    // event, which the receiver replaces by a handle slot of its own.
    RtHandle* handle;
    void* hostRecord;      // the host's record of the object
    void* formHostRecord;  // the host's record of the object's form
    void* formObject;      // the host's form object
};

// The callback an object's owner registers with KVSETEVENTHANDLER.
using KvEventCallback = void (*)(int16_t event, int32_t userLong, int32_t kindLong, KVGENEVENT* record);
