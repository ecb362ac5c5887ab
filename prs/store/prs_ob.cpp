// Objects of a property set and the operations on the tree.
#include "prs_ob.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "kv/ascii.h"
#include "kvcommon/object_names.h"
#include "kvprs/errors.h"
#include "prs_db.h"
#include "record_io.h"

namespace {

// Keeps project objects as a tree in memory whose branches are read from the work file on demand.
// Open turns the records behind an object into linked children, and Close drops them again while
// nothing in them is changed. Edits go through MarkModified first, which in design mode keeps an
// undo copy, then change the values, the header or the parent link. Rollback later consumes those
// copies, deletes new objects and revives deleted ones. The searches and path walks open what they
// pass through, so pointers to children hold only until the parent is closed or the child deleted.
constexpr int16_t kLayoutId = 1;
constexpr int16_t kFolderReportsOnly = 2;

// Every live object, so that a caller's stale pointer is recognised without
// reading freed memory. Held by the library itself, so that unloading it
// leaves nothing behind.
std::unordered_set<const void*>& LiveObjects() {
    static std::unordered_set<const void*> live;
    return live;
}

// Strips the space character only, so tabs stay. A string of nothing but spaces becomes empty,
// which CreateChild treats as no name given.
std::string TrimBlanks(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

bool IsFormOrReport(uint16_t base) { return base == kPrsClassForm || base == kPrsClassReport; }

}  // namespace

// The set of live objects is asked before the pointer is dereferenced; the class name is read only
// after that. An object marked deleted gives null here although its memory still exists, whereas
// PrsObIsLive accepts it.
PrsOb* PrsObFromPointer(const void* pointer) {
    if (!pointer || !LiveObjects().count(pointer)) return nullptr;
    auto* ob = static_cast<PrsOb*>(const_cast<void*>(pointer));
    if (std::strncmp(ob->className, kPrsObClassName, std::strlen(kPrsObClassName)) != 0 || ob->deleted) return nullptr;
    return ob;
}

bool PrsObIsLive(const void* pointer) { return pointer && LiveObjects().count(pointer); }

PrsOb::PrsOb(PrsDb* owningSet, PrsOb* parent, const PrsRecordHeader& h)
    : CNamedObject(owningSet->AppHandle(), kPrsObClassName, false), header(h), set(owningSet) {
    // From here until the end of the destructor the address counts as live.
    LiveObjects().insert(this);
    std::memset(objectName, 0, sizeof objectName);
    // The name in the header may fill its field without a closing zero, so strnlen bounds the
    // read, and one byte of the zeroed objectName is always left as terminator.
    std::memcpy(objectName, header.Name,
                std::min<size_t>(sizeof objectName - 1, strnlen(header.Name, kPrsHeaderNameSize)));
    // The file is borrowed, not owned: a child shares its parent's, and a root takes the work file
    // of the set.
    file = parent ? parent->file : set->workFile.get();
    // Remembers the record's length as it is on file. SyncHeader later changes header.RecordLength
    // with each edit, and Open still needs the old length to find the first child.
    fileLength = header.RecordLength;
    if (parent) Link(parent);
    classId = PrsExactClassId(static_cast<uint16_t>(header.ClassId));
    if (auto* context = set->Dictionary()) {
        classDef = context->ClassDef(classId);
        index = context->Index(classId);
    }
}

// Windows go while the object and its children are still whole, then the undo copy, then the
// children, and only then the link to the parent. The parent's header.ChildCount is not adjusted
// here, so callers that delete a child recount it themselves.
PrsOb::~PrsOb() {
    // A form is unloaded; any other object loses its windows.
    if (IsFormOrReport(BaseClass()) && (hostWindow || HasWindow() || (flags & kPrsObFormLoaded))) UnloadForm(false);
    DestroyWindows(false);
    set->DropUndoCopy(this);
    DestroyChildren();
    Unlink();
    LiveObjects().erase(this);
}

void PrsOb::DestroyChildren() {
    // Resources go last, as they were made first for the others' use.
    std::list<PrsOb*> all = children;
    // Works on a copy because each deleted child unlinks itself from `children`, which would
    // invalidate an iterator over the list itself.
    for (PrsOb* c : all)
        if (c->BaseClass() != kPrsClassResource) delete c;
    // Copied anew, since the first pass has left only the resources in the list; the old copy
    // holds pointers to deleted objects.
    all = children;
    for (PrsOb* c : all) delete c;
}

std::string PrsOb::Name() const { return std::string(header.Name, strnlen(header.Name, kPrsHeaderNameSize)); }

void PrsOb::Dump() {
    std::string line = "\n Object = " + Name() + " , Type = " + (classDef ? classDef->name : "?") +
                       ",Size = " + std::to_string(header.RecordLength);
    if (parentOb) line += "\n Parent = " + parentOb->Name();
    line += "\n Children = " + std::to_string(children.size());
    Trace(line.c_str(), "", 1);
}

// Moves the object into the new parent's list, resources at the front and others at the end. A
// null or unchanged parent does nothing, so the position is kept as well. ChildCount of both
// parents is left to the caller.
void PrsOb::Link(PrsOb* newParent) {
    if (!newParent || newParent == parentOb) return;
    // The old link must go first: an object in two lists would be deleted by both parents.
    Unlink();
    parentOb = newParent;
    parent = newParent;
    if (BaseClass() == kPrsClassResource)
        newParent->children.push_front(this);
    else
        newParent->children.push_back(this);
}

void PrsOb::Unlink() {
    if (!parentOb) return;
    parentOb->children.remove(this);
    parentOb = nullptr;
    parent = nullptr;
}

PrsOb* PrsOb::Root() {
    PrsOb* o = this;
    while (o->parentOb) o = o->parentOb;
    return o;
}

// The search starts with the object itself, so a folder finds itself; null means that no folder
// encloses it.
PrsOb* PrsOb::FindFolder() {
    for (PrsOb* o = this; o; o = o->parentOb)
        if (o->BaseClass() == kPrsClassFolder) return o;
    return nullptr;
}

// Only the root's direct children are looked at, and nothing is opened for it: before the root is
// loaded the answer is null.
PrsOb* PrsOb::FindProject() {
    for (PrsOb* c : Root()->children)
        if (!c->deleted && c->BaseClass() == kPrsClassProject) return c;
    return nullptr;
}

PrsOb* PrsOb::NearestForm() {
    for (PrsOb* o = this; o; o = o->parentOb)
        if (IsFormOrReport(o->BaseClass())) return o;
    return nullptr;
}

// Reads the values once. A new object has no record on file yet, and values already in memory may
// have been edited, so both return 0 without reading.
int16_t PrsOb::LoadData() {
    if (hasData || !file || isNew) return 0;
    if (int16_t rc = PrsReadRecordData(&header, &data, file); rc < 0) return rc;
    hasData = true;
    return 0;
}

// Brings length and value count of the header in line with the values in memory. Setting hasData
// keeps LoadData and Open from reading the file's values over them. BlockLength is not touched.
void PrsOb::SyncHeader() {
    header.RecordLength = kPrsHeaderSize + data.Length();
    header.ValueCount = data.Count();
    hasData = true;
}

// Searches the values in memory and reads no record, so for an object from the file LoadData or
// Open comes first. Without a dictionary, for an unknown property or for an id from kPrsFirstSubId
// on, the result is null and *def stays as it was.
const void* PrsOb::LocateValue(const char* propertyName, uint8_t* inlineBuffer, const PrsPropertyDef** def) {
    auto* context = set->Dictionary();
    PrsPropertyFound found;
    if (!context || !context->FindProperty(classId, -1, propertyName, &found) || found.subId >= kPrsFirstSubId)
        return nullptr;
    if (def) *def = found.definition;
    return data.LocateValue(found.subId, found.definition, inlineBuffer);
}

const void* PrsOb::CurrentValue(const char* propertyName, uint8_t* inlineBuffer) {
    const PrsPropertyDef* def = nullptr;
    const void* stored = LocateValue(propertyName, inlineBuffer, &def);
    // A prepared object answers with its run-time value where there is one. Run-time-only
    // properties are left out of this, and a null run value falls back to the stored one.
    if (def && IsPrepared() && !(def->flags & kPrsPropRunTimeOnly))
        if (const void* run = RunValue(def)) return run;
    return stored;
}

int16_t PrsOb::StoreValue(const char* propertyName, const void* value) {
    auto* context = set->Dictionary();
    PrsPropertyFound found;
    if (!context || !context->FindProperty(classId, -1, propertyName, &found) || found.subId >= kPrsFirstSubId)
        return kPrsErrBadProperty;
    // Must precede the replacement, because the undo copy has to hold the old value.
    MarkModified();
    int16_t rc = data.ReplaceValue(found.subId, found.definition, value);
    // Done even when the replacement failed, so that the header describes whatever the values now
    // are.
    SyncHeader();
    return rc;
}

// An object without a stored layout yields a rectangle of four zeros, so callers need no error
// path.
PrsLayoutValue PrsOb::Layout() {
    uint8_t scratch[kPrsInlineLimit];
    PrsLayoutValue layout{0, 0, 0, 0};
    if (const void* v = LocateValue("Layout", scratch)) std::memcpy(&layout, v, sizeof layout);
    return layout;
}

int16_t PrsOb::SetLayout(const PrsLayoutValue& layout) { return StoreValue("Layout", &layout); }

// Reads the child records once and is a no-op for a loaded object, except that `subtree` still
// descends into the children. Extents get their object but are not opened by a subtree walk.
int16_t PrsOb::Open(bool subtree) {
    if (!(flags & kPrsObLoaded)) {
        // Loading is still set only when Open is entered again for the same object during its own
        // read; that inner call fails instead of making the children twice.
        if (flags & kPrsObLoading) {
            flags &= ~kPrsObLoading;
            return kPrsErrReentered;
        }
        flags |= kPrsObLoading;
        int16_t rc = 0;
        // The first child's record follows this one directly, and BlockLength leads from each
        // child past its own descendants to the next. At offset 100 with length 60 the first child
        // is at 160; if its block is 200 long, the next is at 360. The sum is kept in 64 bits so
        // that it can be tested before it is narrowed to the 32-bit FileOffset.
        int64_t offset = static_cast<int64_t>(header.FileOffset) + fileLength;
        for (uint32_t i = 0; file && i < header.ChildCount && rc >= 0; ++i) {
            if (offset > INT32_MAX) {
                rc = kPrsErrHeaderNoOffset;
                break;
            }
            PrsRecordHeader h{};
            h.FileOffset = static_cast<int32_t>(offset);
            if ((rc = PrsReadRecordHeader(&h, true, file)) < 0) break;
            if ((rc = PrsCheckRecordHeader(&h, set)) < 0) break;
            auto* child = new (std::nothrow) PrsOb(set, this, h);
            if (!child) {
                rc = kPrsErrOpenNoMemory;
                break;
            }
            child->fileLength = h.RecordLength;
            uint16_t base = child->BaseClass();
            if (base == kPrsClassProject || base == kPrsClassFolder || base == kPrsClassResource)
                if ((rc = child->PrepareRunBlock()) < 0) break;
            if (subtree && base != kPrsClassExtent) rc = child->Open(true);
            offset += h.BlockLength;
        }
        flags &= ~kPrsObLoading;
        if (rc < 0) return rc;
        // Values changed in memory before the children were loaded are kept, as hasData is then
        // already set.
        if (!hasData && file) {
            if (int16_t r = PrsReadRecordData(&header, &data, file); r < 0) return r;
            hasData = true;
        }
        flags |= kPrsObLoaded;
        return 0;
    }
    if (subtree) {
        for (PrsOb* c : std::list<PrsOb*>(children))
            if (c->BaseClass() != kPrsClassExtent)
                if (int16_t rc = c->Open(true); rc < 0) return rc;
    }
    return 0;
}

// Refuses a changed or new object unless the set is a clipboard. Children are closed first and all
// of them are tried; one refusal keeps this level's children, though branches that did close are
// already gone. The object's own values stay in memory, so a later Open reads only the children
// again.
int16_t PrsOb::Close() {
    // A new object's children exist only in memory until they are written.
    if (((flags & kPrsObModifiedChanged) || isNew) && !set->clipboard) return kPrsErrCloseModified;
    int16_t last = 0;
    for (PrsOb* c : std::list<PrsOb*>(children)) {
        if (int16_t rc = c->Close(); rc < 0) last = rc;
    }
    if (last < 0) return last;
    DestroyChildren();
    flags &= ~kPrsObLoaded;
    return 0;
}

// Marks the object and each ancestor as changed, unlike MarkModified, which gives the ancestors
// between object and root no mark.
void PrsOb::MarkChainModified() {
    for (PrsOb* o = this; o; o = o->parentOb) o->MarkModified();
}

void PrsOb::MarkModified() {
    // Comes before the flags, and callers in turn call MarkModified before they change anything,
    // so the copy shows the state to return to.
    if (set->mode == kPrsModeDesign) set->KeepUndoCopy(this);
    flags |= kPrsObModifiedChanged;
    Root()->flags |= kPrsObModified;
}

void PrsOb::Place(uint16_t createFlags) {
    PrsLayoutValue layout = Layout();
    if (createFlags & kPrsCreateSmallSize) {
        layout.Width = kPrsSmallWidth;
        layout.Height = kPrsSmallHeight;
    }
    PrsLayoutValue outer = parentOb ? parentOb->Layout() : PrsLayoutValue{0, 0, 0, 0};
    // The free room is how far the object can move and still lie inside its parent; it is negative
    // when the object is larger than the parent.
    int32_t across = outer.Width - layout.Width, down = outer.Height - layout.Height;
    if (createFlags & kPrsCreateScatter) {
        set->scatterCounter = (set->scatterCounter + kPrsScatterStep) & kPrsScatterMask;
        // One counter gives both coordinates: the remainder by `down` is the top, the quotient
        // wrapped by `across` the left. With counter 250, down 100 and across 300 the place is Top
        // 50, Left 2. The tests for positive room also prevent a division by zero.
        layout.Top = down > 0 ? set->scatterCounter % down : 0;
        layout.Left = (across > 0 && down > 0) ? (set->scatterCounter / down) % across : 0;
    }
    if (createFlags & kPrsCreateSequence) {
        // Objects fill rows from left to right. In a parent 100 wide and 60 high, objects of 40 by
        // 20 get Left 0 and 40; then nextX is 80, beyond the free 60, so the third starts a row at
        // Left 0, Top 20. When nextY passes the free height, filling starts again at the top left
        // corner.
        if (down < set->nextY || set->nextY < 0) set->nextX = set->nextY = 0;
        if (across < set->nextX) {
            set->nextX = 0;
            set->nextY += layout.Height;
        }
        layout.Left = set->nextX;
        layout.Top = set->nextY;
        set->nextX += layout.Width;
    }
    SetLayout(layout);
}

// All checks on name, class and parent come before the first change, so a creation they refuse
// leaves the tree unmarked. A failure after the child is linked, in its windows, run block or
// copied children, leaves the child in the tree and in *result.
int16_t PrsOb::CreateChild(const char* nameIn, uint16_t newClassId, const PrsLayoutValue* rect, uint16_t createFlags,
                           PrsOb* source, PrsOb** result) {
    if (result) *result = nullptr;
    if (!(flags & kPrsObLoaded))
        if (int16_t rc = Open(false); rc < 0) return rc;
    std::string name = nameIn ? nameIn : "";
    if (!TrimBlanks(name).empty() && (IsValidObjectIdentifier(name.c_str(), 0) < 0 ||
                                      TrimBlanks(name).size() > static_cast<size_t>(kPrsHeaderNameMax))) {
        // A header holds 31 characters: a longer name would be written and never read back.
        if (TextBuf* info = ErrorInfoText()) TextBufSet(info, name.c_str());
        return kPrsErrBadObjectName;
    }
    // A source decides the class, so the recursive call for its children can pass 0.
    if (source) newClassId = static_cast<uint16_t>(source->classId);
    uint16_t base = PrsBaseClassId(newClassId);
    if (base == kPrsClassProject && FindProject()) return kPrsErrSecondProject;
    if (base == kPrsClassForm && BaseClass() == kPrsClassFolder) {
        uint8_t scratch[kPrsInlineLimit];
        const void* type = LocateValue("FolderType", scratch);
        int16_t folderType = 0;
        // A folder without a stored type counts as type 0 and accepts forms.
        if (type) std::memcpy(&folderType, type, sizeof folderType);
        if (folderType == kFolderReportsOnly) return kPrsErrFormInReportFolder;
    }
    name = TrimBlanks(name);
    if (name.empty() && source && !(createFlags & kPrsCreateNoSourceName)) name = source->Name();
    newClassId = PrsExactClassId(newClassId);
    const PrsClassDef* newClass = PrsFindClassDef(newClassId);
    // With kPrsCreateNoNaming the name is taken as it stands, even empty or already used.
    if (!(createFlags & kPrsCreateNoNaming)) {
        auto* context = set->Dictionary();
        // A child may not be named like a property of its parent's class.
        if (!name.empty() && context && context->PropertyIdFromName(classId, name.c_str()) >= 0)
            return kPrsErrNameIsProperty;
        if (!name.empty()) {
            PrsOb* existing = nullptr;
            int16_t rc = FindChildInScope(name.c_str(), &existing);
            // Here 0 means that the name is taken. A plain creation fails on it, while a copy
            // drops the name and gets a generated one below; kPrsEndOfData means that the name is
            // free.
            if (rc == 0) {
                if (!source) return kPrsErrNameExists;
                name.clear();
            } else if (rc != kPrsEndOfData) {
                return rc;
            }
        }
        if (name.empty()) {
            if (!newClass) return kPrsErrHeaderClass;
            if (int16_t rc = set->UniqueName(this, newClass->name, &name); rc < 0) return rc;
        }
    }
    if (newClass && !set->clipboard) {
        bool allowed = false;
        // Zero entries in the list of permitted parents are unused places and must not match. A
        // clipboard set skips this check, so it can hold objects without their usual parents.
        for (uint16_t p : newClass->parents)
            if (p && p == BaseClass()) allowed = true;
        if (!allowed) return kPrsErrBadParentClass;
    }
    PrsRecordHeader h;
    if (int16_t rc = PrsMakeRecordHeader(&h, name.c_str(), newClassId, set); rc < 0) return rc;
    // Keeps the parent's undo copy before its child list and ChildCount change.
    MarkModified();
    auto* child = new (std::nothrow) PrsOb(set, this, h);
    if (!child) return kPrsErrCreateNoMemory;
    child->file = file;
    if (source) {
        int32_t length = source->header.RecordLength - kPrsHeaderSize;
        if (!source->hasData && source->file) source->Open(false);
        if (length >= 1 && length <= kPrsMaxDataLength)
            child->data.Assign(source->data.Bytes(), source->data.Length(), source->data.Count());
        child->header.RecordLength = child->header.BlockLength = source->header.RecordLength;
        child->header.ValueCount = source->header.ValueCount;
    }
    child->hasData = true;
    // Recomputes record length and value count from the values really copied, so the source's
    // header figures set above do not survive if its data was not taken over.
    child->SyncHeader();
    MarkChainModified();
    // Tells LoadData that there is no record to read, and Rollback that undoing means deleting.
    child->isNew = 1;
    child->flags |= kPrsObModified | kPrsObLoaded | kPrsObChanged;
    header.ChildCount = static_cast<uint16_t>(children.size());
    if (result) *result = child;
    if (IsFormOrReport(PrsBaseClassId(newClassId))) set->ResetPlacement();
    // A reset takes precedence: with it the placing flags are ignored for this object.
    if (createFlags & kPrsCreateResetPlacement)
        set->ResetPlacement();
    else if (createFlags & (kPrsCreateScatter | kPrsCreateSequence | kPrsCreateSmallSize))
        child->Place(createFlags);
    if (rect) {
        PrsLayoutValue layout = child->Layout();
        // Shifting adds only the rectangle's corner and keeps the size: a copy at 10, 20 with a
        // shift of 5, 5 lands at 15, 25. Otherwise the rectangle replaces the whole layout.
        if (createFlags & kPrsCreateShift) {
            layout.Left += rect->Left;
            layout.Top += rect->Top;
        } else {
            layout = *rect;
        }
        child->SetLayout(layout);
    }
    int16_t rc = 0;
    // Made under a window: it gets its windows in the same form.
    if (HasWindow())
        if (PrsOb* form = NearestForm())
            if ((rc = child->CreateWindows(form, form->loadFlags)) < 0) return rc;
    uint16_t madeBase = PrsBaseClassId(newClassId);
    if (madeBase == kPrsClassResource || madeBase == kPrsClassFolder)
        if ((rc = child->PrepareRunBlock()) < 0) return rc;
    if (source && !(createFlags & kPrsCreateNoChildren)) {
        if (!(source->flags & kPrsObLoaded)) source->Open(false);
        // Copies each child that is not deleted, with its own descendants, under the same flags
        // but without the rectangle, so a shift applies to the top object alone. The first failure
        // ends the loop and leaves the children made so far.
        for (PrsOb* c : std::list<PrsOb*>(source->children)) {
            if (c->deleted) continue;
            rc = child->CreateChild(nullptr, 0, nullptr, createFlags, c, nullptr);
            if (rc < 0) break;
        }
    }
    return rc;
}

// In design mode the object stays linked with its mark, so that Rollback can bring it back; in
// other modes it is deleted and the caller's pointer is dead on return.
int16_t PrsOb::MarkDeleted() {
    if (set->mode != kPrsModeDesign) {
        // A run-mode delete takes the object at once; the registry forgets it.
        if (parentOb) {
            // The parent is saved because no member may be used after `delete this`.
            PrsOb* p = parentOb;
            delete this;
            p->header.ChildCount = static_cast<uint16_t>(p->children.size());
        } else {
            delete this;
        }
        return 0;
    }
    deleted = 1;
    MarkModified();
    if (set->engine && runBlock.engineObject) set->engine->RyxDestroyObject(&runBlock);
    for (PrsOb* c : std::list<PrsOb*>(children)) c->MarkDeleted();
    if (parentOb) parentOb->MarkChainModified();
    return 0;
}

int16_t PrsOb::SetParentObject(PrsOb* newParent, const PrsLayoutValue* rect, uint16_t moveFlags) {
    // An unchanged parent returns at once, so `rect` has no effect then.
    if (!newParent || newParent == parentOb) return 0;
    // The undo copy must be made while the old parent is still linked, since Rollback uses the
    // parent kept in it to move the object back.
    MarkModified();
    PrsOb* old = parentOb;
    // The windows go with the move and come back under the same form.
    PrsOb* form = runBlock.form;
    if (form) DestroyWindows(true);
    if (old) old->MarkChainModified();
    Link(newParent);
    if (old) old->header.ChildCount = static_cast<uint16_t>(old->children.size());
    newParent->header.ChildCount = static_cast<uint16_t>(newParent->children.size());
    newParent->MarkChainModified();
    if (rect) {
        PrsLayoutValue layout = Layout();
        if (moveFlags & kPrsCreateShift) {
            layout.Left += rect->Left;
            layout.Top += rect->Top;
        } else {
            layout = *rect;
        }
        SetLayout(layout);
    }
    if (form && PrsObIsLive(form)) return CreateWindows(form, form->loadFlags);
    return 0;
}

// Moves to the very end (1) or the very front (-1), not by one place: of A, B, C, moving B by 1
// gives A, C, B. The change is recorded on the parent, whose list it is.
void PrsOb::MoveInSiblings(int16_t direction) {
    if (!parentOb || (direction != 1 && direction != -1)) return;
    auto& list = parentOb->children;
    list.remove(this);
    if (direction == 1)
        list.push_back(this);
    else
        list.push_front(this);
    parentOb->flags |= kPrsObOrderChanged;
    Root()->flags |= kPrsObModified;
}

int16_t PrsOb::Rollback() {
    // Comes before the test for `deleted`, so an object both made and deleted since is simply
    // removed. The caller's pointer is dead afterwards.
    if (isNew) {
        PrsOb* p = parentOb;
        delete this;
        if (p) p->header.ChildCount = static_cast<uint16_t>(p->children.size());
        return 0;
    }
    if (deleted) {
        deleted = 0;
    } else if (!(flags & kPrsObModifiedChanged)) {
        // A change marks only the object and the root, so the objects
        // between them are passed through to reach the changed ones.
        int16_t rc = 0;
        for (PrsOb* c : std::list<PrsOb*>(children))
            if (int16_t r = c->Rollback(); r < 0) rc = r;
        return rc;
    }
    bool restored = false;
    // An object moved back under its old parent gets its windows there again.
    PrsOb* windowsIn = nullptr;
    // The copy now belongs to this method, which deletes it below. Its parent may have been
    // deleted meanwhile, hence the test before linking to it.
    if (PrsUndoCopy* copy = set->TakeUndoCopy(this, true)) {
        if (copy->parent && copy->parent != parentOb && PrsObIsLive(copy->parent)) {
            PrsOb* from = parentOb;
            if (runBlock.form && runBlock.engineObject) {
                windowsIn = runBlock.form;
                DestroyWindows(true);
            }
            Link(copy->parent);
            if (from) from->header.ChildCount = static_cast<uint16_t>(from->children.size());
        }
        header = copy->header;
        data.Assign(copy->data.data(), static_cast<int32_t>(copy->data.size()), copy->header.ValueCount);
        delete copy;
        restored = true;
    }
    if (windowsIn && PrsObIsLive(windowsIn)) CreateWindows(windowsIn, windowsIn->loadFlags);
    // Run-time values are reloaded after the stored ones are back and before the engine is told to
    // refresh.
    if (IsPrepared()) ReloadRunValues();
    // A window shows the values rolled back: its place and its caption.
    if (restored && IsPrepared() && set->engine && runBlock.engineObject) {
        set->engine->RyxSendMessage(&runBlock, kRyxMsgPropertyChanged, 0, kPrsRefreshLayout);
        set->engine->RyxSendMessage(&runBlock, kRyxMsgPropertyChanged, 0, kPrsRefreshCaption);
    }
    // The engine gives the window back when the parent still has one.
    if (IsPrepared() && set->engine && !runBlock.engineObject && parentOb && parentOb->runBlock.engineObject)
        set->engine->RyxCreateChildWindow(&runBlock, &parentOb->runBlock);
    int16_t rc = 0;
    // The children follow once this object has its window back, as theirs are made only under a
    // parent that has one. The list is copied because new children delete themselves and moved
    // ones link elsewhere.
    for (PrsOb* c : std::list<PrsOb*>(children))
        if (int16_t r = c->Rollback(); r < 0) rc = r;
    flags &= ~kPrsObModifiedChanged;
    // An unloaded object has an empty list, and counting it would lose the number of children that
    // its record states.
    if (flags & kPrsObLoaded) header.ChildCount = static_cast<uint16_t>(children.size());
    return rc;
}

// ---------------------------------------------------------------- finding

int16_t PrsOb::FindChildByName(const char* name, PrsOb** result, bool subtree) {
    if (result) *result = nullptr;
    bool openedHere = false;
    if (!(flags & kPrsObLoaded)) {
        if (int16_t rc = Open(false); rc < 0) return rc;
        openedHere = true;
    }
    if (!name || !*name) return kPrsErrEmptyName;
    std::string wanted(name);
    for (PrsOb* c : children) {
        if (c->deleted) continue;
        if (kv::EqualNoCase(c->Name(), wanted)) {
            if (result) *result = c;
            return 0;
        }
        if (subtree) {
            int16_t rc = c->FindChildByName(name, result, true);
            if (rc == 0) return 0;
            if (rc != kPrsEndOfData) return rc;
        }
    }
    // A branch opened only for this search is closed again after a miss. After a hit it stays
    // open, because the result points into it.
    if (openedHere && !(flags & kPrsObModifiedChanged)) Close();
    return kPrsEndOfData;
}

// Inside a form or report the whole of it is searched, so a name is found there at any depth;
// elsewhere only the objects below this one count.
int16_t PrsOb::FindChildInScope(const char* name, PrsOb** result) {
    PrsOb* scope = NearestForm();
    return (scope ? scope : this)->FindChildByName(name, result, true);
}

// Having no such neighbour is no error: the result is 0 with a null object. Deleted objects are
// passed over, and asking for the first child of an object that is not loaded fails.
int16_t PrsOb::Navigate(int16_t mode, PrsOb** result) {
    *result = nullptr;
    if (mode == kPrsNavFirstChild) {
        if (!(flags & kPrsObLoaded)) return kPrsErrNotOpened;
        for (PrsOb* c : children)
            if (!c->deleted) {
                *result = c;
                break;
            }
        return 0;
    }
    if (!parentOb) return 0;
    auto& list = parentOb->children;
    PrsOb* found = nullptr;
    switch (mode) {
    case kPrsNavFirstSibling:
        for (PrsOb* c : list)
            if (!c->deleted) {
                found = c;
                break;
            }
        break;
    case kPrsNavLastSibling:
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (!(*it)->deleted) {
                found = *it;
                break;
            }
        break;
    case kPrsNavNextSibling: {
        auto it = std::find(list.begin(), list.end(), this);
        for (++it; it != list.end(); ++it)
            if (!(*it)->deleted) {
                found = *it;
                break;
            }
        break;
    }
    case kPrsNavPreviousSibling: {
        auto it = std::find(list.rbegin(), list.rend(), this);
        for (++it; it != list.rend(); ++it)
            if (!(*it)->deleted) {
                found = *it;
                break;
            }
        break;
    }
    case kPrsNavParent:
        found = parentOb;
        break;
    default:
        break;
    }
    if (found && found->deleted) found = nullptr;
    *result = found;
    return 0;
}

// Goes to the first child, else to the next sibling of the nearest ancestor or self that has one.
// In A(B(C), D) the order is A, B, C, D: from C the climb to B finds D. Children known only from
// the header give an error, so that a walk does not silently skip them.
int16_t PrsOb::NextInFileOrder(PrsOb** result) {
    *result = nullptr;
    if (!children.empty() || header.ChildCount > 0) {
        if (!(flags & kPrsObLoaded)) return kPrsErrNotOpened;
        for (PrsOb* c : children)
            if (!c->deleted) {
                *result = c;
                return 0;
            }
    }
    for (PrsOb* o = this; o->parentOb; o = o->parentOb) {
        PrsOb* next = nullptr;
        o->Navigate(kPrsNavNextSibling, &next);
        if (next) {
            *result = next;
            return 0;
        }
    }
    return kPrsEndOfData;
}

// Starts at this object, or at the root after a leading "/"; an empty path gives this object and
// "/" the root. Objects on the way are opened and stay open.
int16_t PrsOb::LocatePath(const char* path, PrsOb** result, std::string* missing) {
    *result = nullptr;
    if (int16_t rc = Open(false); rc < 0) return rc;
    if (!path || deleted) return kPrsErrEmptyOrDeleted;
    std::string p(path);
    PrsOb* current = this;
    size_t at = 0;
    if (!p.empty() && p[0] == '/') {
        current = Root();
        at = 1;
    }
    if (at >= p.size()) {
        *result = current;
        return 0;
    }
    // An empty element anywhere fails before any lookup.
    for (size_t i = at; i <= p.size(); ++i)
        if ((i == p.size() || p[i] == '/') && (i == at || p[i - 1] == '/')) return kPrsErrPathEmptyName;
    for (;;) {
        size_t slash = p.find('/', at);
        std::string element = p.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        bool last = slash == std::string::npos;
        if (element.empty()) return kPrsErrPathEmptyName;
        if (element == "..") {
            // The parent step is accepted only on the way to something: "../x" works, but a path
            // that ends in ".." fails.
            if (last || !current->parentOb) return kPrsErrNoParentPath;
            current = current->parentOb;
        } else if (element != ".") {
            char key[kObjectKeySize];
            if (NormalizeObjectName(key, element.c_str(), 0) < 0) return kPrsErrIllegalName;
            if (!(current->flags & kPrsObLoaded))
                if (current->Open(false) < 0) return kPrsErrPathRead;
            PrsOb* found = nullptr;
            for (PrsOb* c : current->children)
                if (!c->deleted && kv::EqualNoCase(c->Name(), key)) {
                    found = c;
                    break;
                }
            if (!found) {
                // Only a missing last element is reported as kPrsEndOfData, with the object that
                // would hold it in *result and its normalised name in *missing. A gap earlier in
                // the path is an error without a result.
                if (!last) return kPrsErrPathNotFound;
                if (missing) *missing = key;
                *result = current;
                return kPrsEndOfData;
            }
            current = found;
        }
        if (last) break;
        at = slash + 1;
    }
    *result = current;
    return 0;
}

// Returns how many characters of the reference were used up, so that the caller can go on with the
// rest, or the failure of a lookup. 0 together with this object means that the first name is no
// object below it.
int16_t PrsOb::LocateExPath(const char* reference, PrsOb** result) {
    *result = nullptr;
    std::string ref = reference ? reference : "";
    size_t end = ref.find_first_of(".!");
    std::string first = ref.substr(0, end == std::string::npos ? std::string::npos : end);
    if (first.size() > static_cast<size_t>(kMaxObjectName)) first.resize(kMaxObjectName);
    int32_t consumed = static_cast<int32_t>(first.size());
    PrsOb* found = nullptr;
    bool followed = end != std::string::npos;
    // A name before "!" is sought in the whole enclosing folder, or the whole tree without one,
    // rather than below this object.
    if (followed && ref[end] == '!') {
        PrsOb* folder = FindFolder();
        int16_t rc = (folder ? folder : Root())->FindChildByName(first.c_str(), &found, true);
        if (rc < 0) return rc;
    } else if (kv::EqualNoCase(first, "ThisFolder")) {
        *result = FindFolder();
        // "ThisFolder.Name" uses up 11 characters, the dot included. The result is null when no
        // folder encloses the object.
        return static_cast<int16_t>(consumed + (followed ? 1 : 0));
    } else {
        int16_t rc = FindChildByName(first.c_str(), &found, true);
        if (rc == kPrsEndOfData) {
            *result = this;
            return 0;
        }
        if (rc < 0) return rc;
    }
    if (followed) ++consumed;
    if (followed && found && IsFormOrReport(found->BaseClass())) {
        // Below a form or report the names are followed as far as they are objects. In
        // "Form1!Box.Text" with a Box but no Text in it, the result is Box and 10, which leaves
        // "Text" to the caller.
        size_t at = end + 1;
        while (at < ref.size()) {
            size_t dot = ref.find('.', at);
            std::string part = ref.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
            if (part.size() > static_cast<size_t>(kMaxObjectName)) break;
            PrsOb* next = nullptr;
            if (part.empty() || found->FindChildByName(part.c_str(), &next, true) != 0) break;
            found = next;
            consumed = static_cast<int32_t>(dot == std::string::npos ? ref.size() : dot + 1);
            if (dot == std::string::npos) break;
            at = dot + 1;
        }
    }
    *result = found;
    return static_cast<int16_t>(consumed);
}

// Clears the change marks of all loaded objects from here down; isNew, deleted and the undo copies
// are left as they are.
void PrsClearModifiedTree(PrsOb* object) {
    object->flags &= ~kPrsObModifiedChanged;
    for (PrsOb* c : object->children) PrsClearModifiedTree(c);
}

// Objects read their records lazily through `file`, so each loaded one must be switched to the new
// file. Those opened later take it from their parent.
void PrsSetOwnerTree(PrsOb* object, PrsFile* file) {
    object->file = file;
    for (PrsOb* c : object->children) PrsSetOwnerTree(c, file);
}
