// The class procedures of KVPRS30 and the services they share: the default
// procedure in which every class procedure ends, raising an object's events,
// its status text and the design-time builder commands; the procedure of
// Forms and Reports and the form builder's.
#pragma once

#include <cstdint>

#include "kv/prs_records.h"
#include "kvlib/events.h"
#include "kvprs/prs.h"

// Messages of the class-procedure protocol besides the store's own
// (kv/class_messages.h) and the control binding's (kv/host_messages.h).
inline constexpr uint16_t KVHOSTMSG_SETRAW = 3843;
inline constexpr uint16_t KVHOSTMSG_PAINT = 3849;
inline constexpr uint16_t KVHOSTMSG_BUILDER = 3850;
inline constexpr uint16_t KVHOSTMSG_SETQUIET = 3854;
inline constexpr uint16_t KVHOSTMSG_STOREVALUE = 3855;
// An event with the action text to run in the record's handle slot; the
// run-time's KVHOSTMSG_DISPATCHEVENT (3903) comes after it ran the list.
inline constexpr uint16_t KVHOSTMSG_EVENTWITHACTION = 3856;
inline constexpr uint16_t KVHOSTMSG_MOVE = 3857;
inline constexpr uint16_t KVHOSTMSG_SIZE = 3860;
inline constexpr uint16_t KVHOSTMSG_LOADFORM = 3902;
inline constexpr uint16_t KVHOSTMSG_RESOLVE = 3913;

// The events the class procedures raise themselves.
inline constexpr int16_t kPrsEventHotKey = 7010;
inline constexpr int16_t kPrsEventStatusText = 7062;

// wParam of KVHOSTMSG_LOADFORM.
inline constexpr uint16_t kPrsLoadFormCmd = 16;
inline constexpr uint16_t kPrsLoadModalFormCmd = 17;
inline constexpr uint16_t kPrsUnloadFormCmd = 18;
inline constexpr uint16_t kPrsRunReportCmd = 19;
inline constexpr uint16_t kPrsPreviewReportCmd = 21;
inline constexpr int16_t kPrsErrNotAReport = -17230;
inline constexpr int16_t kPrsErrNotAForm = -17231;

// Host type of a form registered with KVSETHCTL.
inline constexpr int16_t kPrsHostTypeForm = 100;

// The record of KVHOSTMSG_RESOLVE, as the run-time's evaluator and action
// lists hand it: the name in, the property id and the holder's run block out.
struct PrsResolveRecord {
    const char* name;
    int16_t reserved;
    int16_t propertyId;
    void* runBlock;
};

KV_EXPORT int32_t PrsDefaultClassProc(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam,
                                      intptr_t lParam);
KV_EXPORT int32_t KVSDFD(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam);
KV_EXPORT int32_t KVSDOP(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam);
KV_EXPORT int32_t KVSDQRY(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam);
KV_EXPORT int32_t KVSDVISOBJ(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam);
KV_EXPORT int32_t KVSDPICTUREOBJ(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam);
KV_EXPORT int32_t KVSDFOLDER(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam);
KV_EXPORT int32_t KVAPPPROCESS(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam);
KV_EXPORT int32_t KVRESOURCEPROCESS(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam,
                                    intptr_t lParam);
KV_EXPORT int32_t KVGRIDPROCESS(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam);
KV_EXPORT int32_t KVFORMBUILDERPROCESS(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam,
                                       intptr_t lParam);

// The kind a visual object is attached to the run-time with, by its class
// (0: not attached).
int16_t PrsControlKindOfClass(uint16_t classId);
// The bitmap a picture box loaded from a file: kept (a previous one is
// deleted; 0 keeps none) and read. It is deleted when the box is released.
void PrsKeepPictureBitmap(PrsRunBlock* rtb, uint16_t bitmap);
uint16_t PrsPictureBitmap(const PrsRunBlock* rtb);

// 1 while the object's set is open for design, 2 otherwise (also without an
// object).
int16_t PrsGetRunMode(const PrsRunBlock* rtb);
// Shows the object's help text in its folder's status window, or in the
// form's "_HelpWindow_" control; "$$n" names string HelpBase + n of the
// project's help module.
void PrsShowStatusText(PrsOb* form, PrsRunBlock* rtb, const char* text);
// One design-time builder request (1000 to 1010 of KVMAPGO).
int16_t PrsRunBuilderCommand(PrsRunBlock* rtb, uint16_t owner, int16_t request, int16_t propertyId, void* value);
bool PrsIsEventProperty(PrsRunBlock* rtb, int16_t propertyId);
int32_t PrsCallControlProc(PrsRunBlock* rtb, uint16_t message, uint16_t wParam, intptr_t lParam);
// The run-time extra area of the object's Folder, or null.
PrsFolderExtra* PrsFolderExtraOf(PrsRunBlock* rtb);

// A folder's error flags by its ErrorsAndStmts (high word 0xFFFF; bit 0
// shows errors, bit 1 SQL statements, bit 3 traces ODBC calls), the date
// format text of its DateDisplayFmt, and the flags of a running folder.
uint32_t PrsErrorFlagsOf(int16_t errorsAndStmts);
const char* PrsDateDisplayFormat(int16_t index);
uint32_t PrsFolderErrorFlags(const PrsRunBlock* folder);

// Gives the store the procedures of this library (the classes whose
// procedures are built here) and the form dialog.
void PrsInstallClassProcedures();
