// Result codes of the data-control run-time (KVLIB30). A failure is the negated
// number of its text in the run-time's string table; KVGETERRORMSG turns a code
// into its two-line message. Other deliverables keep their own ranges.
#pragma once

#include <cstdint>

enum RtErrorCode : int16_t {
    kRtOk = 0,
    kRtEndOfData = -300,  // end of data or end of text; steers control flow
    kRtCancelled = -500,  // the user cancelled: the current chain of work stops

    // The run-time's own range.
    kRtErrFirst = -10000,
    kRtErrLast = -15400,

    kRtErrNoMemoryObject = -10100,  // the data-stream factory could not allocate
    kRtErrAppAlloc = -10110,        // no memory for an application (no text)
    kRtErrNoAppHandles = -10111,    // "No more Application Handles available"
    kRtErrNoFormMemory = -10112,
    kRtErrNoStreamMemory = -10113,  // registry full for a form or data stream
    kRtErrGetNameShort = -10203,    // "Get name - namelength is less than 32"
    kRtErrGetNameControlShort = -10204,
    kRtErrGetNameKind = -10205,
    kRtErrStreamType = -10217,       // "Create Data Stream - illegal type"
    kRtErrPropertyBuffer = -10248,   // buffer too small for a property value
    kRtErrPropertyTooLong = -10249,  // a property value of more than 400 characters
    kRtErrControlNotFound = -10910,
    kRtErrDatabaseFirst = -11000,  // -11000..-11099: database errors with diagnostics
    kRtErrDatabaseLast = -11099,
    kRtErrFormNotFound = -11511,
    kRtErrVersionMismatch = -12801,  // "Orvanta QOR Version Mismatch"
    kRtErrUnimplemented = -13156,    // "Unimplemented function": a class or module without it
    kRtErrSetCustomProp = -13157,
    kRtErrCustomPropNotSet = -13610,
    kRtErrCustomPropNotRead = -13611,
    kRtErrTruncatedFirst = -13800,  // -13800..-13899: data truncated, never shown
    kRtErrTruncatedLast = -13899,
    kRtErrStreamExists = -14211,     // a "$" stream name given with a form
    kRtErrPropertyMissing = -14230,  // "Property name doesn't exist"
    kRtErrNameNull = -14231,
    kRtErrNameTooLong = -14232,
    kRtErrNameIllegal = -14233,
    kRtErrNameSignature = -14234,

    // Bad-handle codes, one per entry point (group 10600 "Bad  Handle").
    kRtErrBadHandleGetAppEnv = -10639,
    kRtErrBadAppHandle = -10651,  // KVSETAPPMODE, KVGETAPPMODE, KVCONNECT
    kRtErrBadHandleDisconnect = -10652,
    kRtErrBadHandleAttachForm = -10653,
    kRtErrBadHandleDetachForm = -10654,  // also KVSCANFORMFORVBX, KVSETSTATUSWND
    kRtErrBadHandleLog = -10655,
    kRtErrBadHandleSetCustomProp = -10656,  // also KVEXECACTLIST without an application
    kRtErrBadHandleGetCustomProp = -10657,
    kRtErrBadHandleAttachDatabase = -10658,
    kRtErrBadHandleDetachDatabase = -10659,
    kRtErrBadHandleCreateStream = -10660,
    kRtErrBadHandleBuild = -10661,
    kRtErrBadHandleDeleteStream = -10662,
    kRtErrBadHandleClearForm = -10663,
    kRtErrBadHandleSetCurrentForm = -10664,
    kRtErrBadHandleGetError = -10665,
    kRtErrBadHandleActOnStream = -10666,
    kRtErrBadHandleBindInOut = -10667,
    kRtErrBadHandleAttachControl = -10668,
    kRtErrBadHandleDetachControl = -10669,
    kRtErrBadHandleGetName = -10670,
    kRtErrBadHandleGetNameStream = -10671,
    kRtErrBadHandleBuildBindExec = -10672,
    kRtErrBadHandleBindCursor = -10673,
    kRtErrBadHandleBindExp = -10674,
    kRtErrBadHandleAddHctl = -10675,
    kRtErrBadHandleRemoveHctl = -10676,
    kRtErrBadHandleGo = -10677,
    kRtErrBadHandleDeleteObjects = -10678,
    kRtErrBadHandleExecute = -10679,  // also KVSETAPPENV, KVGETHANDLE
    kRtErrBadHandleMapGo = -10680,
    kRtErrBadHandleBindTrigger = -10681,    // also KVCOMMITTODB, KVBATCHEDIT, KVRWFETCH
    kRtErrBadHandleUnbindColumns = -10682,  // also KVREADCOLUMN
    kRtErrBadHandleBindColumn = -10683,     // also KVBINDGRPINFO, KVBINDPROCPARAM
    kRtErrBadHandleSetHctl = -10684,        // also KVVALIDATE
    kRtErrBadHandleSetColAttr = -10685,     // also KVBINDENDISMASK
    kRtErrBadHandleCommitWork = -10686,
    kRtErrBadHandleRollbackWork = -10687,
    kRtErrBadHandleSetDbOption = -10688,  // KVSETDATEFORMAT, KVSETDBMODE, KVSETCONNECTOPTION
    kRtErrBadHandleTrigger = -10689,      // also KVSETEVENTHANDLER
    kRtErrBadStreamHandle = -10690,       // KVVERIFYHANDLE
};

// The interface version that KVCHECKVERSION accepts (major x 100 + minor).
inline constexpr int16_t kRtInterfaceVersion = 300;
// The library version that KVCONNECT hands out: major 3, minor 0.
inline constexpr int32_t kRtLibraryVersion = 0x03000000;
