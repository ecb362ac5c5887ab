// What the store uses of the class procedures and property dialogs: the class
// procedure of each class and the form dialog of the properties window. The
// class procedures install their entries when they load; an entry left empty
// means that class runs without a procedure in this build.
#pragma once

#include <cstdint>

#include "kv/prs_records.h"

using PrsFormDialogFactory = void* (*)(uint16_t parentWindow, PrsOb* form, uint32_t loadFlags, int16_t templateId);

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
