// Filling the object combo box.
#include "object_combo.h"

#include <string>

#include "prs_ob.h"
#include "win/user.h"

namespace {

// Rebuilds a combo box of objects for one selected object, then selects that object. The item data
// of an entry is the object's pointer, and selection searches by it, so the text may change
// freely. The class and property filter sits in the one step that adds an entry; the tree walks go
// below objects it turns away.
constexpr uint16_t kHiddenFirst = 0x4408;
constexpr uint16_t kHiddenSecond = 0x4410;
constexpr char kHiddenFolderMark = '$';

bool HasPropertyOfType(const PrsOb* object, uint16_t dataType) {
    // Type 0 means no filter, so an object without a class definition passes only then.
    if (!dataType) return true;
    if (!object->classDef) return false;
    // The property array ends with a null pointer.
    for (const PrsPropertyDef* const* p = object->classDef->properties; *p; ++p)
        if ((*p)->type == dataType) return true;
    return false;
}

void Add(HWND combo, PrsOb* object, uint16_t dataType) {
    uint16_t base = object->BaseClass();
    if (base == kHiddenFirst || base == kHiddenSecond || !HasPropertyOfType(object, dataType)) return;
    std::string text = object->Name() + " (" + (object->classDef ? object->classDef->name : "?") + ")";
    LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // A negative result is a failed add. Otherwise it is the index the box chose, which in a
    // sorted box need not be the last.
    if (at >= 0) SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(object));
}

void AddFolders(HWND combo, PrsOb* under, uint16_t dataType) {
    for (PrsOb* c : under->children) {
        if (c->deleted) continue;
        // A "$" folder is left out itself, but the next line still visits the folders inside it.
        if (c->BaseClass() == kPrsClassFolder && c->Name()[0] != kHiddenFolderMark) Add(combo, c, dataType);
        if (c->BaseClass() == kPrsClassFolder || c->BaseClass() == kPrsClassProject) AddFolders(combo, c, dataType);
    }
}

void AddSubtree(HWND combo, PrsOb* object, uint16_t dataType) {
    for (PrsOb* c : object->children) {
        if (c->deleted) continue;
        Add(combo, c, dataType);
        AddSubtree(combo, c, dataType);
    }
}

}  // namespace

int32_t PrsFillObjectCombo(HWND combo, uint16_t dataType, PrsOb* object) {
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    if (!object) return 0;
    if (PrsOb* project = object->FindProject()) Add(combo, project, dataType);
    uint16_t base = object->BaseClass();
    if (base == kPrsClassProject || base == kPrsClassFolder || base == kPrsClassMasterBlock) {
        // Starts at the root, not at the object, so the list is the same whichever folder is
        // selected.
        AddFolders(combo, object->Root(), dataType);
    } else {
        if (PrsOb* folder = object->FindFolder()) Add(combo, folder, dataType);
        if (PrsOb* form = object->NearestForm()) {
            Add(combo, form, dataType);
            AddSubtree(combo, form, dataType);
        }
    }
    // An object the filter left out is not found, and the box stays without a selection.
    PrsSelectObjectInCombo(combo, object, nullptr);
    return static_cast<int32_t>(SendMessage(combo, CB_GETCOUNT, 0, 0));
}

int32_t PrsSelectObjectInCombo(HWND combo, PrsOb* object, const char* text) {
    auto count = static_cast<int32_t>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int32_t i = 0; i < count; ++i) {
        if (SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) != reinterpret_cast<LRESULT>(object))
            continue;
        if (text) {
            // A combo entry's text cannot be changed in place, so it is deleted and inserted at
            // the same index. The new entry has no item data until it is set again.
            SendMessage(combo, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
            SendMessage(combo, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(object));
        }
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return i;
    }
    return -1;
}
