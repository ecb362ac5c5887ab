// What the store uses of the class procedures and property dialogs: the class
// procedure of each class and the form dialog of the properties window. The
// class procedures install their entries when they load; an entry left empty
// means that class runs without a procedure in this build.
#pragma once

#include <cstdint>

#include "kv/prs_records.h"

// The form dialog of the class procedures, as the store uses it: made
// modeless at once from its template; on KVHOSTMSG_LOADFORMDIALOG it loads the
// form with PrsExLoadForm into itself (or its control 1016), keeps that
// result and records itself and its window in the form (PrsSetFormDialog);
// on WM_CLOSE it unloads the form with the from-dialog flag and, when
// modeless, destroys itself.
class PrsFormDialog {
public:
    virtual ~PrsFormDialog() = default;
    virtual uint16_t Window() const = 0;
    // The result of the load it did on KVHOSTMSG_LOADFORMDIALOG.
    virtual int16_t LoadResult() const = 0;
    // Runs the dialog modally; its end result.
    virtual int RunModal() = 0;
};
using PrsFormDialogFactory = PrsFormDialog* (*)(uint16_t parentWindow, PrsOb* form, uint32_t loadFlags,
                                                int16_t templateId);

struct PrsClassServices {
    PrsClassProc KVSDFD = nullptr;             // Form, Report
    PrsClassProc KVSDVISOBJ = nullptr;         // the plain visual classes
    PrsClassProc KVSDOP = nullptr;             // PushButton
    PrsClassProc KVGRIDPROCESS = nullptr;      // KVCombo, KVList, KVGrid
    PrsClassProc KVSDPICTUREOBJ = nullptr;     // PictureBox
    PrsClassProc KVSDQRY = nullptr;            // Query
    PrsClassProc KVSDFOLDER = nullptr;         // Folder
    PrsClassProc KVAPPPROCESS = nullptr;       // Project
    PrsClassProc KVRESOURCEPROCESS = nullptr;  // Resource
    PrsFormDialogFactory createFormDialog = nullptr;
};

// Installs the services (a copy) and gives every class its procedure.
void PrsSetClassServices(const PrsClassServices& services);
const PrsClassServices& PrsGetClassServices();
// The procedure of a class by its id, from the installed services.
PrsClassProc PrsClassProcFor(uint16_t classId);

// What the form dialog calls back: loading a form into a window it has, and
// unloading it (from-dialog flag set); recording itself as the form's dialog
// and its window as the form's host window.
int16_t PrsExLoadForm(PrsOb* form, uint16_t hostWindow, uint32_t loadFlags);
int16_t PrsUnloadForm(PrsOb* form, bool fromDialog);
void PrsSetFormDialog(PrsOb* form, PrsFormDialog* dialog, uint16_t hostWindow);
// The Resource actions 100 (load the file named by StrVal) and 101 (save it).
int16_t PrsLoadResourceFile(PrsOb* resource);
int16_t PrsSaveResourceFile(PrsOb* resource);
// Message 3855: the run slot's value of property `id` (0: the run block's
// name) goes into the data block, in design mode only.
int16_t PrsStoreRunValueToData(PrsOb* object, int16_t id);
