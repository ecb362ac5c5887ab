// Property sets: their handles, their files and the tree as a whole.
#include "prs_db.h"

#include <cstring>

#include "engine_library.h"
#include "kvcommon/obj_handles.h"
#include "kvlib/app.h"
#include "kvprs/errors.h"
#include "prs_ob.h"
#include "record_io.h"

namespace {

// Keeps a property set's tree of objects in step with the working file that holds its records.
// CreateNewFile and OpenReadOnly drop the earlier tree, open a file and read the root from it
// through MakeRoot. Commit writes the tree with WriteTree into a fresh temporary file, moves the
// objects over to it and only then lets the old file go. The undo map, keyed by object address,
// owns at most one earlier record per object until a commit, CloseTree or a taker removes it.
bool EqualPrefixNoCase(const std::string& prefix, const std::string& text) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = prefix[i], b = text[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
    }
    return true;
}

void CollectNames(PrsOb* object, std::vector<std::string>* names) {
    for (PrsOb* c : object->children) {
        if (c->deleted) continue;
        names->push_back(c->Name());
        CollectNames(c, names);
    }
}

// BlockLength covers the record and all its descendants: a record of 100 bytes with two leaf
// children of 70 and 80 gets 250. Children marked deleted count too, so Purge has to run before.
int32_t ComputeBlockLengths(PrsOb* object) {
    int32_t length = object->header.RecordLength;
    for (PrsOb* c : object->children) length += ComputeBlockLengths(c);
    object->header.BlockLength = length;
    object->header.ChildCount = static_cast<uint16_t>(object->children.size());
    return length;
}

// The loop walks a copy of the list, so that deleting a child may change object->children without
// breaking the iteration. The object passed in is not tested itself.
void Purge(PrsOb* object) {
    for (PrsOb* c : std::list<PrsOb*>(object->children)) {
        if (c->deleted)
            delete c;
        else
            Purge(c);
    }
}

int16_t OpenAll(PrsOb* object) {
    if (int16_t rc = object->Open(false); rc < 0) return rc;
    for (PrsOb* c : std::list<PrsOb*>(object->children))
        if (int16_t rc = OpenAll(c); rc < 0) return rc;
    return 0;
}

// Only the root is passed with first set, which puts it at offset 0. An error stops the walk with
// the file half written.
int16_t WriteRecords(PrsOb* object, PrsFile* out, bool first) {
    object->SyncHeader();
    if (first) object->header.FileOffset = 0;
    ComputeBlockLengths(object);
    if (int16_t rc = PrsAppendRecord(&object->header, object->data.Bytes(), first, out); rc < 0) return rc;
    object->fileLength = object->header.RecordLength;
    for (PrsOb* c : object->children)
        if (int16_t rc = WriteRecords(c, out, false); rc < 0) return rc;
    return 0;
}

void ClearMarks(PrsOb* object) {
    object->isNew = 0;
    object->deleted = 0;
    object->flags &= ~kPrsObModifiedChanged;
    object->header.ChildCount = static_cast<uint16_t>(object->children.size());
    for (PrsOb* c : object->children) ClearMarks(c);
}

}  // namespace

PrsDb::PrsDb(RtHandle app)
    : CNamedObject(app, kPrsDbClassName, false),
      projectFile(std::make_unique<PrsFile>(this)),
      workFile(std::make_unique<PrsFile>(this)) {}

PrsDb::~PrsDb() {
    CloseTree();
    if (engine) PrsEngine().Release(engine);
    engine = nullptr;
    TextBufFree(&names);
}

::UserContext* PrsDb::Dictionary() { return dynamic_cast<::UserContext*>(CNamedObject::UserContext()); }

PrsDb* PrsDbFromHandle(int32_t handle) {
    // The lookup accepts any class; the slot must hold a set.
    return dynamic_cast<PrsDb*>(ObjHandleLookup(handle, nullptr));
}

// The tree goes before the files, because the root holds a pointer to workFile. On an empty set
// this does nothing harmful.
void PrsDb::CloseTree() {
    delete root;
    root = nullptr;
    for (auto& [object, copy] : undo_) delete copy;
    undo_.clear();
    workFile->Close();
    projectFile->Close();
}

// Callers run CloseTree first, since root is overwritten without being freed. When Open fails root
// stays set, and the next CloseTree deletes it.
int16_t PrsDb::MakeRoot(const PrsRecordHeader& header) {
    root = new (std::nothrow) PrsOb(this, nullptr, header);
    if (!root) return kPrsErrNoMemory;
    root->file = workFile.get();
    root->fileLength = header.RecordLength;
    return root->Open(false);
}

int16_t PrsDb::CreateNewFile(int16_t setMode) {
    CloseTree();
    writable = 1;
    mode = setMode;
    AppEnvBlock* env = AppEnv();
    if (int16_t rc = workFile->OpenTemp(kPrsTempPrefix, env ? AppEnvSmallWrites(*env) : 0); rc < 0) return rc;
    PrsRecordHeader master, project, end;
    if (int16_t rc = PrsMakeRecordHeader(&master, kPrsMasterBlockName, kPrsClassMasterBlock, this); rc < 0) return rc;
    PrsMakeRecordHeader(&project, kPrsProjectName, kPrsClassProject, this);
    PrsMakeRecordHeader(&end, kPrsEndOfFileName, kPrsClassEndOfFile, this);
    // The three headers lie back to back. The master's block spans itself and the project, hence
    // twice kPrsHeaderSize and one child; the EndOfFile record lies outside it.
    master.FileOffset = 0;
    master.BlockLength = 2 * kPrsHeaderSize;
    master.ChildCount = 1;
    project.FileOffset = kPrsHeaderSize;
    end.FileOffset = 2 * kPrsHeaderSize;
    for (const PrsRecordHeader* h : {&master, &project, &end})
        if (int16_t rc = PrsWriteRecordHeader(h, workFile.get()); rc < 0) return rc;
    return MakeRoot(master);
}

int16_t PrsFindFirstHeader(PrsFile* file, PrsRecordHeader* header, CNamedObject* db) {
    int64_t offset = 0;
    for (;;) {
        header->FileOffset = static_cast<int32_t>(offset);
        int16_t rc = PrsReadRecordHeader(header, true, file);
        if (rc < 0) return rc;
        if (PrsCheckRecordHeader(header, db) == 0) return 0;
        // The next try starts at the first signature after the first byte.
        const auto* bytes = reinterpret_cast<const char*>(header);
        // Without a signature the search moves on by the whole window; with one at byte 10 of a
        // header read at offset 200, the next try is at 210. As p starts at 1, the offset grows
        // each round and the loop ends at the latest past INT32_MAX.
        int32_t step = kPrsResyncWindow;
        for (int32_t p = 1; p <= kPrsHeaderSize - 9; ++p) {
            if (bytes[p] == 'B' && bytes[p + 1] == 'J' && (bytes[p + 2] == 'X' || bytes[p + 2] == 'A') &&
                bytes[p + 3] == '\0') {
                step = p;
                break;
            }
        }
        offset += step;
        if (offset > INT32_MAX) return kPrsErrNothingRead;
    }
}

int16_t PrsDb::OpenReadOnly(const char* path, int16_t setMode) {
    CloseTree();
    writable = 0;
    mode = setMode;
    if (int16_t rc = workFile->Open(path, nullptr, OF_READ, 0); rc < 0) return rc;
    PrsRecordHeader first;
    if (int16_t rc = PrsFindFirstHeader(workFile.get(), &first, this); rc < 0) return rc;
    return MakeRoot(first);
}

int16_t PrsDb::WriteTree(PrsFile* out) {
    if (!root) return 0;
    Purge(root);
    if (int16_t rc = OpenAll(root); rc < 0) return rc;
    if (int16_t rc = WriteRecords(root, out, true); rc < 0) return rc;
    PrsRecordHeader end;
    PrsMakeRecordHeader(&end, kPrsEndOfFileName, kPrsClassEndOfFile, this);
    if (int16_t rc = PrsAppendRecord(&end, nullptr, false, out); rc < 0) return rc;
    if (int16_t rc = out->Flush(false); rc < 0) return rc;
    // The root's flag is read before ClearMarks strips the change bits from it.
    if (root->flags & kPrsObModified) modified |= kPrsModified;
    ClearMarks(root);
    return 0;
}

int16_t PrsDb::Commit(bool acceptOnly) {
    if (mode != kPrsModeDesign) return 0;
    if (acceptOnly) {
        for (auto& [object, copy] : undo_) delete copy;
        undo_.clear();
        Accept();
        return 0;
    }
    if (!root || !writable) return 0;
    // The old working file stays in place until the new one is complete. On an early return fresh
    // closes and deletes its own temporary file, and workFile is untouched.
    auto fresh = std::make_unique<PrsFile>(this);
    AppEnvBlock* env = AppEnv();
    if (int16_t rc = fresh->OpenTemp(kPrsTempPrefix, env ? AppEnvSmallWrites(*env) : 0); rc < 0) return rc;
    if (int16_t rc = WriteTree(fresh.get()); rc < 0) return rc;
    // This comes before the move, because assigning workFile destroys the old PrsFile that the
    // objects still refer to.
    PrsSetOwnerTree(root, fresh.get());
    workFile = std::move(fresh);
    for (auto& [object, copy] : undo_) delete copy;
    undo_.clear();
    return 0;
}

int16_t PrsDb::LoadEngine() {
    if (engine) return 0;
    int16_t code = 0;
    engine = PrsEngine().Acquire(&code);
    return engine ? 0 : code;
}

// Names are gathered from the nearest form's whole subtree, or from the direct children when there
// is no form. The result takes the highest number in use plus one, so gaps stay: base Button with
// BUTTON2, Button7 and Button9a gives Button8, and without a match Button1.
int16_t PrsDb::UniqueName(PrsOb* parent, const std::string& base, std::string* name) {
    std::vector<std::string> names;
    if (PrsOb* scope = parent->NearestForm())
        CollectNames(scope, &names);
    else
        for (PrsOb* c : parent->children)
            if (!c->deleted) names.push_back(c->Name());
    int64_t highest = 0;
    for (const std::string& n : names) {
        if (!EqualPrefixNoCase(base, n) || n.size() == base.size() || n.size() - base.size() > 9) continue;
        std::string digits = n.substr(base.size());
        if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
        highest = std::max<int64_t>(highest, std::stoll(digits));
    }
    *name = base + std::to_string(highest + 1);
    if (name->size() > static_cast<size_t>(kPrsHeaderNameMax)) return kPrsErrBadObjectName;
    return 0;
}

void PrsDb::ResetPlacement() {
    scatterCounter = 0;
    nextX = nextY = 0;
}

// Has to be called before the object changes: the first copy stays, and later calls do nothing. A
// new object has no earlier state to keep. A record length out of range or a failed allocation
// also ends without a copy, and no error is reported.
void PrsDb::KeepUndoCopy(PrsOb* object) {
    if (undo_.count(object) || object->isNew) return;
    if (object->header.RecordLength < kPrsHeaderSize || object->header.RecordLength > kPrsMaxRecordLength) return;
    auto* copy = new (std::nothrow) PrsUndoCopy;
    if (!copy) return;
    copy->parent = object->parentOb;
    copy->header = object->header;
    copy->data.assign(object->data.Bytes(), object->data.Bytes() + object->data.Length());
    undo_[object] = copy;
}

// With remove set the caller owns the copy and has to delete it; without, the map still owns it.
PrsUndoCopy* PrsDb::TakeUndoCopy(PrsOb* object, bool remove) {
    auto it = undo_.find(object);
    if (it == undo_.end()) return nullptr;
    PrsUndoCopy* copy = it->second;
    if (remove) undo_.erase(it);
    return copy;
}

void PrsDb::DropUndoCopy(PrsOb* object) {
    auto it = undo_.find(object);
    if (it == undo_.end()) return;
    delete it->second;
    undo_.erase(it);
}
