// PrsOb, an object of a property set: its record header and data block, its
// place in the tree, its run block, and the operations that change the tree
// (open and close, creation with naming and placement, deletion, moves,
// order, roll back), the walks of a commit and the searches of the tree.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "data_block.h"
#include "dictionary.h"
#include "kv/prs_file.h"
#include "kv/prs_records.h"
#include "kvcommon/named_object.h"
#include "kvprs/prs.h"
#include "prs_file.h"

class PrsDb;
class PrsFormDialog;

inline constexpr const char kPrsObClassName[] = "PrsOb";
inline constexpr int16_t kPrsObStateNew = 101;

// Object flags.
inline constexpr uint32_t kPrsObFormLoaded = 0x0200;
inline constexpr uint32_t kPrsObLoading = 0x0400;
inline constexpr uint32_t kPrsObChanged = 0x0800;
inline constexpr uint32_t kPrsObOrderChanged = 0x1000;
inline constexpr uint32_t kPrsObLoaded = 0x2000;
inline constexpr uint32_t kPrsObModified = 0x4000;
inline constexpr uint32_t kPrsObModifiedChanged = kPrsObModified | kPrsObChanged;

// Creation flags.
inline constexpr uint16_t kPrsCreateResetPlacement = 0x0002;
inline constexpr uint16_t kPrsCreateScatter = 0x0004;
inline constexpr uint16_t kPrsCreateSequence = 0x0008;
inline constexpr uint16_t kPrsCreateSmallSize = 0x0010;
inline constexpr uint16_t kPrsCreateNoNaming = 0x0100;
inline constexpr uint16_t kPrsCreateNoSourceName = 0x0200;
inline constexpr uint16_t kPrsCreateShift = 0x0400;
inline constexpr uint16_t kPrsCreateNoChildren = 0x1000;
inline constexpr int32_t kPrsSmallWidth = 300;
inline constexpr int32_t kPrsSmallHeight = 140;
inline constexpr int32_t kPrsScatterStep = 13013;
inline constexpr int32_t kPrsScatterMask = 0x3FFFFFFF;

// PrsNavigate.
enum PrsNavigate : int16_t {
    kPrsNavFirstSibling = 0,
    kPrsNavLastSibling = 1,
    kPrsNavNextSibling = 2,
    kPrsNavPreviousSibling = 3,
    kPrsNavParent = 4,
    kPrsNavFirstChild = 5,
};

class PrsOb : public CNamedObject {
public:
    // An object of `set` from its header, linked under `parent` (none for the
    // root); it reads from its parent's file.
    PrsOb(PrsDb* set, PrsOb* parent, const PrsRecordHeader& header);
    ~PrsOb() override;
    void Dump() override;

    // Reads the children's headers and the object's own data; with `subtree`
    // every descendant too (Extents are not descended into).
    int16_t Open(bool subtree);
    // Destroys the children; -17220 for an object holding changes.
    int16_t Close();
    int16_t CreateChild(const char* name, uint16_t classId, const PrsLayoutValue* rect, uint16_t flags, PrsOb* source,
                        PrsOb** result);
    int16_t MarkDeleted();
    int16_t SetParentObject(PrsOb* newParent, const PrsLayoutValue* rect, uint16_t flags);
    void MoveInSiblings(int16_t direction);
    void MarkModified();
    int16_t Rollback();

    // Finding.
    int16_t FindChildByName(const char* name, PrsOb** result, bool subtree);
    int16_t FindChildInScope(const char* name, PrsOb** result);
    int16_t Navigate(int16_t mode, PrsOb** result);
    int16_t NextInFileOrder(PrsOb** result);
    int16_t LocatePath(const char* path, PrsOb** result, std::string* missing);
    int16_t LocateExPath(const char* reference, PrsOb** result);
    PrsOb* FindFolder();
    PrsOb* FindProject();
    PrsOb* NearestForm();
    PrsOb* Root();

    // Property access by id (a top-level id or a sub-property's 2000 on):
    // the value in `format` (PrsValueFormat) into `buffer` of `size` bytes, or
    // stored from `value`; the name (id 0) through SetName.
    int16_t GetProperty(int16_t id, int16_t index, void* buffer, int32_t size, uint16_t format);
    int16_t SetProperty(int16_t id, int16_t index, const void* value, uint16_t format);
    // Renames the object (null: the run block's name), design mode only.
    int16_t SetName(const char* newName);

    // The run block: the values of the data block in their run slots, the
    // head filled (object, base class, class procedure, application), the
    // extra area with its reserved part for structured values.
    int16_t PrepareRunBlock();
    void FreeRunBlock();
    // Loads every stored value into its run slot again (roll back).
    void ReloadRunValues();
    bool IsPrepared() const { return runBlock.object != nullptr; }
    // Stores a top-level value into its run slot.
    int16_t StoreRunValue(int16_t id, const PrsPropertyDef* def, const void* value);
    // The value in the run slot of a top-level property, or null.
    const void* RunValue(const PrsPropertyDef* def);
    // The run slot's value of property `id` (0: the run block's name) into
    // the data block, in design mode only (class-procedure message 3855).
    int16_t StoreRunValueToData(int16_t id);
    // Stores a top-level value where the object keeps it.
    int16_t StoreMain(int16_t id, const PrsPropertyDef* def, const void* value);

    // Running forms. Load into a window the form has (the engine makes the
    // form's window and its children's, the class procedures hear of each,
    // then the run-time runs the queued start-up steps); load as PRSLOADFORM
    // does (another object stands for its Folder's start-up form; a dialog
    // host with flag 0x800); unload.
    int16_t ExLoadForm(uint16_t hostWindow, uint32_t loadFlags);
    int16_t LoadForm(uint16_t parentWindow, uint32_t loadFlags);
    int16_t UnloadForm(bool fromDialog);
    // The windows of this object and its subtree, in pre-order, inside `form`.
    int16_t CreateWindows(PrsOb* form, uint32_t loadFlags);
    // The engine objects go top-down; run blocks are freed children first.
    void DestroyWindows(bool subtree);
    // KVHOSTMSG_ATTACH to this object and its subtree while the results are
    // not negative; the last result.
    int16_t AttachTree();
    // The Folder's start-up Form (StartUpForm, else the first Form), or its
    // first Report; null when there is none.
    PrsOb* StartUpForm();
    PrsOb* FirstReport();
    // The class procedure's answer, 0 without one.
    int32_t SendClass(uint16_t message, uint16_t wParam = 0, intptr_t lParam = 0);
    bool HasWindow() const { return runBlock.engineObject != nullptr; }

    // A Resource's bitmap, counted by use: made on the first call (a stock
    // bitmap of the library for ResourceType 2, the BMP file joined from the
    // Extents for 1), deleted at the last release.
    int16_t CreateBitmap(uint16_t* handle);
    int16_t ReleaseBitmap();
    // The file named by StrVal read into Extent children, and written back.
    int16_t LoadResourceFile();
    int16_t SaveResourceFile();

    // Values kept in the data block.
    const void* LocateValue(const char* propertyName, uint8_t* inlineBuffer, const PrsPropertyDef** def = nullptr);
    // The value as the object has it now: its run slot once prepared, else
    // the data block's.
    const void* CurrentValue(const char* propertyName, uint8_t* inlineBuffer);
    int16_t StoreValue(const char* propertyName, const void* value);
    PrsLayoutValue Layout();
    int16_t SetLayout(const PrsLayoutValue& layout);
    // Reads the object's data block when it is missing (children stay unread).
    int16_t LoadData();
    // Brings the header's lengths and value count in line with the data.
    void SyncHeader();

    uint16_t BaseClass() const { return PrsBaseClassId(static_cast<uint16_t>(header.ClassId)); }
    std::string Name() const;
    bool IsDeleted() const { return deleted != 0; }

    uint32_t flags = 0;
    PrsRecordHeader header;
    int32_t fileLength = 0;
    PrsFile* file = nullptr;
    std::list<PrsOb*> children;
    PrsOb* parentOb = nullptr;
    PrsDb* set = nullptr;
    int16_t deleted = 0;
    int16_t isNew = 0;
    const PrsClassDef* classDef = nullptr;
    uint16_t classId = 0;
    const PrsPropertyIndex* index = nullptr;
    const PrsPropertyDef* currentProperty = nullptr;
    uint16_t hostWindow = 0;
    PrsFormDialog* dialogWindow = nullptr;
    PrsRunBlock runBlock{};
    const void* valuePointer = nullptr;
    PrsDataBlock data;
    bool hasData = false;
    uint32_t loadFlags = 0;
    int16_t state = kPrsObStateNew;
    void* helpWindow = nullptr;
    PrsEventHandler eventHandler = nullptr;
    void* eventUserPointer = nullptr;
    int32_t eventUserValue = 0;

private:
    void Link(PrsOb* newParent);
    void Unlink();
    void MarkChainModified();
    void Place(uint16_t flags);
    void DestroyChildren();
};

// The object behind a caller's pointer: a live object of type "PrsOb" that is
// not marked deleted, else null. Nothing of a freed object is read.
PrsOb* PrsObFromPointer(const void* pointer);
// Whether the pointer names a live object (deleted ones too).
bool PrsObIsLive(const void* pointer);

// Raises `event` for the object of `block`: the record is built, the action
// text runs while the set is running outside design mode, and the first
// handler up the owner chain is called. The record's result.
int32_t PrsRaiseObjectEvent(PrsRunBlock* block, int16_t event, intptr_t argument1, intptr_t argument2,
                            const char* action);

// Inherited structured values of prepared objects.
void PrsApplyFromRule(PrsOb* object, const PrsPropertyDef* def, void* value);
bool PrsResolveValue(PrsOb* object, const PrsPropertyDef* def);
void PrsReleaseValue(PrsOb* object, const PrsPropertyDef* def);
// Resolves the value for the object itself (kind 0) or for a source kind
// (1 Folder, 2 Form, 3 parent) and passes it on to the children with windows.
void PrsPropagateInherited(PrsOb* object, const PrsPropertyDef* def, int16_t id, uint32_t kind);

// The first window of class "MDIClient" from `window` up its parents when
// `preferMdiClient`, else (or when there is none) the outermost window.
uint16_t PrsFindMdiClient(uint16_t window, bool preferMdiClient);

// Clears the modified and changed marks of an object and its descendants.
void PrsClearModifiedTree(PrsOb* object);
// Sets the file of an object and its descendants.
void PrsSetOwnerTree(PrsOb* object, PrsFile* file);
