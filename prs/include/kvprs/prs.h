// The exports of KVPRS30 (names beginning with PRS) as they are built so far.
// Programs import them by ordinal; the ordinal table of the library lists
// them (PrsOrdinals).
#pragma once

#include <cstdint>

#include "kv/events.h"
#include "kv/export.h"
#include "kv/handles.h"
#include "kv/prs_records.h"
#include "kv/prs_values.h"

using HPRS = int32_t;

// The event of a stored property (arguments: the property's id and refresh
// code).
inline constexpr int16_t kPrsEventPropChanged = 7205;
// A program's event handler (PRSSETEVENTHANDLER): the event, the handler's
// user pointer and value, and the event's record, whose result it may set.
using PrsEventHandler = int32_t (*)(int16_t event, void* userPointer, int32_t userValue, KVGENEVENT* record);

inline constexpr const char kPrsLibraryName[] = "KVPRS30.DLL";
inline constexpr const char kPrsModuleName[] = "KVPRS30";

// Allocates a property set named `name` under the KVLIB30 application `app`
// and stores its handle in *handle (cleared first). The first set of an
// application creates the dictionary that all its sets share. Returns 0, or
// -17520 for a bad name, -16130 without memory, -16131 when the object table
// is full.
KV_EXPORT int16_t PRSALLOCHANDLE(RtHandle app, const char* name, HPRS* handle);
// Frees a set; the last set of an application drops the clipboard set.
// Returns 0, or -16615 for a bad handle.
KV_EXPORT int16_t PRSFREEHANDLE(HPRS handle);
// The n-th (from 0) set of `app` into *handle. 0, or -300 when there is none.
KV_EXPORT int16_t PRSENUMHANDLE(RtHandle app, int16_t n, HPRS* handle);
// Checks the handle. 0, or -16613.
KV_EXPORT int16_t PRSISMENUENABLED(HPRS handle, int16_t value);
// Writes the application's named timers to the trace. 0, or -16611.
KV_EXPORT int16_t PRSPRINT(HPRS handle, int16_t reserved);
// Shows "\n Unrecoverable Error - " and the code's text (98 characters at
// most) in a system-modal box "Fatal Error" without an owner. Returns 0.
KV_EXPORT int16_t PRSSHOWFATALERROR(int16_t code);

// Class enumeration: selector 0 restarts and gives the first class, 1 the
// next, anything else looks that class id up. Returns the base id, -300 past
// the last class or for an unknown id, -16616 for a bad handle. `info` may be
// null.
KV_EXPORT int16_t PRSGETNEXTCLASS(HPRS handle, PrsClassInfo* info, int16_t selector);
// The classes that may be created under `parentClass` (`next` 0 starts anew).
// Fills the first 44 bytes of `info` (may be null). Returns the base id, -300
// when none is left or the parent class does not exist, -16617 bad handle.
KV_EXPORT int16_t PRSGETNEXTCHILD(HPRS handle, PrsClassInfo* info, uint16_t parentClass, int16_t next);
// Finds a property of a class by *id (or by `name` when not null and not
// empty): copies its definition (sizeof(PrsPropertyDef) bytes) into `def`,
// writes the entry's SubID into *id, its Offset and Bits (pointers may be
// null) and its dotted name into `fullName` (`size` bytes, may be null).
// Returns 0, or -16410 with `def` zeroed. The handle is not checked: one that
// does not resolve finds nothing.
KV_EXPORT int16_t PRSGETPROPERTYDEF(HPRS handle, uint16_t classId, int16_t* id, const char* name, void* def,
                                    int16_t* offset, int16_t* bits, char* fullName, int16_t size);
// Copies the name of a data type into `buffer`. Returns 0.
KV_EXPORT int16_t PRSGETDATATYPENAME(uint16_t type, char* buffer);

// ---------------------------------------------------------------- objects
// Every object export first checks its object: a pointer that names no live
// object, an object of another type or one marked deleted is refused with the
// export's own code, and nothing behind the pointer is read.
using PrsObPtr = PrsOb*;

// Loads the object (its children's headers and its data); with `subtree`
// nonzero, every descendant but Extents. 0 or a code; -16621 bad object.
KV_EXPORT int16_t PRSOPENOBJECT(PrsObPtr object, int16_t subtree);
// Unloads the object's children; -17220 while it holds changes. -16628.
KV_EXPORT int16_t PRSCLOSEOBJECT(PrsObPtr object, int16_t mode);
// Creates a child of `parent` (or a copy of `source` and its subtree):
// naming (-17530 bad name, -17110 a property's name, -17111 a name in use),
// class rules (-16310, -16311, -16312), placement by `flags`, and `rect`
// (16 bytes of Layout) replacing or, with 0x0400, shifting the Layout.
// -16629 bad object.
KV_EXPORT int16_t PRSCREATEOBJECT(PrsObPtr parent, const char* name, uint16_t classId, const PrsLayoutValue* rect,
                                  uint16_t flags, PrsObPtr source, PrsObPtr* result);
// Marks the object and its subtree deleted (a run-mode set destroys it at
// once). Always 0 for a good object; -16630 bad object.
KV_EXPORT int16_t PRSDELETEOBJECT(PrsObPtr object);
// Moves the object under `newParent`. -16638 bad object.
KV_EXPORT int16_t PRSSETPARENTOBJECT(PrsObPtr object, PrsObPtr newParent, const PrsLayoutValue* rect, uint16_t flags);
// Copies the 70-byte header and gives the run block's address. 0 or -16625.
KV_EXPORT int16_t PRSDEREFHDR(PrsObPtr object, void* header, PrsRunBlock** runBlock);
KV_EXPORT int16_t PRSSETEVENTHANDLER(PrsObPtr object, void* handler, void* userPointer, int32_t userValue);
// To the engine (flag nonzero) or the class procedure; the receiver's result,
// 0 when there is none; -16637 bad object.
KV_EXPORT int32_t PRSSENDCONTROLMESSAGE(PrsObPtr object, uint16_t message, uint16_t wParam, intptr_t lParam,
                                        int16_t toEngine);
// Navigation: 0 first, 1 last, 2 next, 3 previous sibling, 4 parent, 5 first
// child (-17330 when not opened). -16632 bad object.
KV_EXPORT int16_t PRSGETOBJECT(PrsObPtr object, int16_t mode, PrsObPtr* result);
// The next object in file order; -300 at the end; -16633 bad object.
KV_EXPORT int16_t PRSGETNEXTFILEOBJECT(PrsObPtr object, PrsObPtr* result);
// By a path of names ("/Project", "../Form2"); null whenever the code is
// negative. -16626 bad object.
KV_EXPORT int16_t PRSLOCATEOBJECT(PrsObPtr start, const char* path, PrsObPtr* result);
// By a reference ("Form1!Text1.Caption"): the number of characters that named
// objects. -16627 bad object.
KV_EXPORT int16_t PRSEXLOCATEOBJECT(PrsObPtr start, const char* reference, PrsObPtr* result);
// The class information of the object's class; the base id, -16619.
KV_EXPORT int16_t PRSGETCLASSDEF(PrsObPtr object, PrsClassInfo* info);
// As PRSGETPROPERTYDEF for the object's class; 0 or -300.
KV_EXPORT int16_t PRSENUMPROPERTYDEF(PrsObPtr object, int16_t* id, const char* name, void* def, char* fullName,
                                     int16_t size);
// Turns the first header's "BJX" into "BJA" (backups on save). 0, the check's
// code (nothing written), -17420, -16610 bad handle.
KV_EXPORT int16_t PRSENABLEARCHIVE(HPRS handle, const char* projectFile);

// ---------------------------------------------------------------- sets
// Builds the set: opens `fileName` for editing through a work file (flag
// 0x01), read only (0x04), or creates a new project (0x20 without a name;
// three bitmap Resources unless 0x08); loads the visual-object engine; gives
// the Project object. -16210 without a name, -16111 without the engine,
// -16810 without a Project, the file's own codes; -16610 bad handle.
KV_EXPORT int16_t PRSBUILD(HPRS handle, const char* fileName, int16_t reserved1, int16_t reserved2, uint16_t flags,
                           uint16_t parentWindow, uint16_t statusWindow, PrsObPtr* project);
// Writes the tree into a new work file (design mode only). -16618 bad object.
KV_EXPORT int16_t PRSCOMMIT(PrsObPtr object, int16_t flag);
// Rolls the tree back to the last commit (design mode only). -16620.
KV_EXPORT int16_t PRSROLLBACK(PrsObPtr object);
// The close commands: 8820/8821 commit (and close), 8822 close, 8823 the work
// file's name into `argument` (a buffer of win::kMaxPathName bytes; longer
// names are cut) and -500 while modified, 8824 save as, 8826 save with
// backups for an archive project, 8825 export the Project and everything
// under it as text into the named file, 8830 clear the modified marks.
// -16611 bad handle.
KV_EXPORT int16_t PRSCLOSE(HPRS handle, uint16_t command, intptr_t argument);

// ---------------------------------------------------------------- properties
// Reads property `id` (or `name` when not null and not empty; a dotted name
// reaches a sub-property) of the object in `format` (PrsValueFormat: 0 raw
// into `buffer` of `size` bytes; 1, 2 and 4 a block of the run-time allocator
// stored into the pointer variable `buffer`, freed by the caller with
// KVFREEMEMORY). -16420 for no such property, -16422 for a null buffer,
// -16624 bad object.
KV_EXPORT int16_t PRSGETPROPERTY(PrsObPtr object, int16_t id, int16_t index, const char* name, uint16_t format,
                                 void* buffer, int16_t size);
// Stores a property from raw bytes (format 0) or text (2); id 0 renames
// (-16424 for a name that is not an identifier of 1 to 31 characters,
// -16425 a property's name, -16426 a name in use). -16428 for a null value,
// -16430 for formats 1 and 4, -16623 bad object.
KV_EXPORT int16_t PRSSETPROPERTY(PrsObPtr object, int16_t id, int16_t index, const char* name, uint16_t format,
                                 const void* value);

// ---------------------------------------------------------------- running forms
// Load flags (32 bits) of PRSGO, PRSLOADFORM and the form dialog; bits the
// store does not test pass on to the engine.
inline constexpr uint32_t kPrsLoadNoRun = 0x100;   // no attach, no KVGO
inline constexpr uint32_t kPrsLoadAttach = 0x200;  // attach every object
inline constexpr uint32_t kPrsLoadClearRunFlags = 0x400;
inline constexpr uint32_t kPrsLoadDialog = 0x800;  // host the form in a dialog
inline constexpr uint32_t kPrsLoadModal = 0x1000;
inline constexpr uint32_t kPrsLoadChildDialog = 0x2000;  // child of the given window, starts hidden
inline constexpr uint32_t kPrsLoadWindowExists = 0x10000;
inline constexpr uint32_t kPrsLoadRegisterVbx = 0x20000;
inline constexpr uint32_t kPrsLoadReportDialog = 0x40000;
inline constexpr uint32_t kPrsLoadSplash = 0x100000;

// Runs a Folder: attaches it, loads its splash form (flags 0x100B00) and its
// start-up form (`formName`, else StartUpForm) into `parentWindow` with
// `loadFlags` | 0x200, and gives the Form. -17210 not a Folder, -17211 no
// start-up name (unless the folder is "Reports Only"), -17212 and -17213 a
// start-up or splash form that is not there; -16618 bad object.
KV_EXPORT int16_t PRSGO(PrsObPtr folder, uint16_t parentWindow, uint32_t loadFlags, const char* formName,
                        PrsObPtr* result);
// Loads a Form or Report (any other object: its Folder's start-up form, -17221
// when there is none) into `parentWindow`, or into a form dialog with flag
// 0x800. A loaded form only takes the focus. -17222 for a form that has its
// windows already; KVGO's failure; -16634 bad object.
KV_EXPORT int16_t PRSLOADFORM(PrsObPtr object, uint16_t parentWindow, uint32_t loadFlags);
// Unloads a form: its windows go, its run blocks are freed. -16635 bad object.
KV_EXPORT int16_t PRSUNLOADFORM(PrsObPtr object);
// The start-up Form of the object's Folder (or its first Report) and its name
// (`nameBuffer` of 32 bytes, may be null). 0, -300 when there is none, -16631.
KV_EXPORT int16_t PRSGETFIRSTFORM(PrsObPtr object, PrsObPtr* result, char* nameBuffer);
KV_EXPORT int16_t PRSGETFIRSTREPORT(PrsObPtr object, PrsObPtr* result, char* nameBuffer);
// Attaches and runs the form's Folder and gives the run-time cursor handle of
// the form's MasterQuery (and the Query). 0, -300 when there is no such Query,
// KVGO's failure, -16640 bad object.
KV_EXPORT int16_t PRSGETMASTERQRYHAND(PrsObPtr form, uint16_t window, RtHandle* cursor, PrsObPtr* query);
// Edits the groups of a report over its master query ("Sorting And
// Grouping"); 0, -1 when no master query was chosen, -300 for an empty
// statement, the master query's other failures.
KV_EXPORT int16_t PRSDOSORTGRPDIALOG(uint16_t parent, PrsObPtr report);

// ---------------------------------------------------------------- resources
// The bitmap of a Resource (ResourceType 1 BMP file, 2 stock bitmap), made on
// the first call and counted by use; its handle in the low word of *result
// (0 on failure). -17224 another type, -17333 to -17335 Extents that do not
// fit (or BMP data whose headers or bits lie outside ResourceSize), -16641.
KV_EXPORT int16_t PRSGETBITMAPHANDLE(PrsObPtr resource, int32_t* result);
// Drops one use; the last deletes the bitmap. -17223 another type, -16642.
KV_EXPORT int16_t PRSRELEASEBITMAPHANDLE(PrsObPtr resource);

// ---------------------------------------------------------------- clipboard
// PrsEditCommand; flag 0x0001 empties the clipboard first.
inline constexpr uint16_t kPrsEditCut = 8801;
inline constexpr uint16_t kPrsEditCopy = 8802;
inline constexpr uint16_t kPrsEditPaste = 8803;
inline constexpr uint16_t kPrsEditCount = 8804;
inline constexpr uint16_t kPrsEditDelete = 8805;
// Cuts, copies (the object and its subtree onto the application's clipboard),
// pastes (everything on the clipboard under the object, placed by `rect` and
// `flags` as PRSCREATEOBJECT does) or deletes; 8804 gives the number of
// objects on the clipboard (0 before its first use, which makes nothing).
// -16146 when the clipboard cannot be made, -16622 bad object.
KV_EXPORT int16_t PRSEDIT(PrsObPtr object, uint16_t command, const PrsLayoutValue* rect, uint16_t flags);

// ---------------------------------------------------------------- animation
// Steps the object's Folder through its colours (flag 0x0001: BackColor.Color
// through the 27 colours of 255, 128 and 0, from white until white again) and
// its 3-D look (0x0002: ThreeD four times, 3-D style 3 down to 0), waiting
// more than `delay` (at most 1000) milliseconds on the calendar clock before
// each store and updating the object's window after it. 0, or -16639.
KV_EXPORT int16_t PRSANIMATEFOLDER(PrsObPtr object, int16_t delay, int16_t reserved, uint16_t flags);

// ---------------------------------------------------------------- Visual Basic forms
// Reads a Visual Basic form saved as text into a new Form under `parent`
// with one "Detail" Section (ChildId 500) holding an object per control, and
// gives the Form. Nothing is written: the Form reaches the project file with
// the next commit or save. -1 when the file cannot be opened or its structure
// is wrong (nothing handed out when the form itself is not made); the
// Section's creation code when only the Section fails; -16629 bad object.
KV_EXPORT int16_t PRSLOADVBFORM(PrsObPtr parent, const char* fileName, PrsObPtr* form);

// ---------------------------------------------------------------- stand-alone programs
// Writes a stand-alone program: the 8192-byte program template (a shell
// script that starts the launcher zubapp, or $KV_ZUBAPP, with the program's
// path) and then the committed work file, with mode 0755. The name is
// `name`, else the project file's, else the work file's, with its extension
// replaced by ".exe". -17215 without a tree, -17420 when the file cannot be
// made, -17423/-17424 when it cannot be written, -16612 bad handle.
KV_EXPORT int16_t PRSMAKEEXE(HPRS handle, const char* name);
