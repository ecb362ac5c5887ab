// The class procedures of the 24 classes, as the class-procedure library
// installs them.
#include "class_services.h"

#include "dictionary.h"

namespace {

// Holds the installed class procedures and links them to the class definitions.
// PrsSetClassServices copies the caller's services here, then writes into each definition what
// PrsClassProcFor finds through the slot table. Until services are installed, lookups yield null.
PrsClassServices gServices;

// The slot names a member of PrsClassServices, not a function, so the constant table stays valid
// when other services are installed.
struct ClassProcSlot {
    uint16_t baseId;
    PrsClassProc PrsClassServices::*proc;
};

const ClassProcSlot kSlots[] = {
    {kPrsClassForm, &PrsClassServices::KVSDFD},
    {kPrsClassReport, &PrsClassServices::KVSDFD},
    {kPrsClassStaticText, &PrsClassServices::KVSDVISOBJ},
    {kPrsClassTextBox, &PrsClassServices::KVSDVISOBJ},
    {kPrsClassFrame, &PrsClassServices::KVSDVISOBJ},
    {kPrsClassPushButton, &PrsClassServices::KVSDOP},
    {kPrsClassRadioButton, &PrsClassServices::KVSDVISOBJ},
    {kPrsClassCheckBox, &PrsClassServices::KVSDVISOBJ},
    {kPrsClassKVCombo, &PrsClassServices::KVGRIDPROCESS},
    {kPrsClassKVList, &PrsClassServices::KVGRIDPROCESS},
    {kPrsClassKVGrid, &PrsClassServices::KVGRIDPROCESS},
    {kPrsClassPanel, &PrsClassServices::KVSDVISOBJ},
    {kPrsClassPictureBox, &PrsClassServices::KVSDPICTUREOBJ},
    {kPrsClassLine, &PrsClassServices::KVSDVISOBJ},
    {kPrsClassShape, &PrsClassServices::KVSDVISOBJ},
    {kPrsClassQuery, &PrsClassServices::KVSDQRY},
    {kPrsClassSection, &PrsClassServices::KVSDVISOBJ},
    {kPrsClassFolder, &PrsClassServices::KVSDFOLDER},
    {kPrsClassProject, &PrsClassServices::KVAPPPROCESS},
    {kPrsClassResource, &PrsClassServices::KVRESOURCEPROCESS},
};

}  // namespace

PrsClassProc PrsClassProcFor(uint16_t classId) {
    // Both sides compare base ids, so ids that share a base class get the same procedure.
    for (const ClassProcSlot& slot : kSlots)
        if (slot.baseId == PrsBaseClassId(classId)) return gServices.*(slot.proc);
    // Null also comes back from a matching slot whose entry was left empty.
    return nullptr;
}

void PrsSetClassServices(const PrsClassServices& services) {
    // The copy must come first, because PrsClassProcFor reads gServices in the loop below.
    gServices = services;
    for (int32_t i = 0; i < kPrsClassCount; ++i) {
        PrsClassDef* cls = PrsClassAt(i);
        cls->classProc = PrsClassProcFor(cls->id);
    }
}

const PrsClassServices& PrsGetClassServices() { return gServices; }
