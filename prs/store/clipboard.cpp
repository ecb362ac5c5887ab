// The clipboard of property sets: cut, copy, paste and delete of object
// subtrees through a hidden set "$PrsClipBoard$" that the application's
// dictionary keeps for all its sets; the objects on the clipboard are the
// children of that set's root.
#include <cstring>
#include <list>

#include "api_return.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "prs_db.h"
#include "prs_ob.h"

namespace {

constexpr uint16_t kEmptyFirst = 0x0001;
constexpr const char kClipboardName[] = "$PrsClipBoard$";

void DropClipboard(UserContext* context) {
    delete context->clipboard;
    context->clipboard = nullptr;
    context->clipboardRoot = nullptr;
}

// The clipboard set, built on first use without a file. Building would put
// its windows into the application's environment: those of the set at work
// stay there.
int16_t Clipboard(PrsOb* user, PrsOb** root) {
    *root = nullptr;
    UserContext* context = user->set->Dictionary();
    if (!context) return kPrsErrClipboardNoMemory;
    if (!context->clipboard) {
        auto* db = new (std::nothrow) PrsDb(user->set->AppHandle());
        if (!db) return kPrsErrClipboardNoMemory;
        std::memset(db->objectName, 0, sizeof db->objectName);
        std::memcpy(db->objectName, kClipboardName, sizeof kClipboardName);
        db->clipboard = 1;
        AppEnvBlock saved{};
        AppEnvBlock* env = db->AppEnv();
        if (env) saved = *env;
        PrsOb* project = nullptr;
        int16_t rc = db->Build(nullptr, kPrsBuildCreate | kPrsBuildNoBitmaps, 0, 0, &project);
        if (env) *env = saved;
        if (rc < 0 || !db->root) {
            delete db;
            return rc < 0 ? rc : kPrsErrClipboardNoMemory;
        }
        context->clipboard = db;
        context->clipboardRoot = db->root;
    }
    auto* db = static_cast<PrsDb*>(context->clipboard);
    if (int16_t rc = db->root->Open(false); rc < 0) return rc;
    *root = db->root;
    return 0;
}

// Everything on the clipboard but the Project of its set.
std::list<PrsOb*> Held(PrsOb* root) {
    std::list<PrsOb*> held;
    for (PrsOb* c : root->children)
        if (!c->deleted && c->BaseClass() != kPrsClassProject) held.push_back(c);
    return held;
}

int16_t Edit(PrsOb* ob, uint16_t command, const PrsLayoutValue* rect, uint16_t flags) {
    UserContext* context = ob->set->Dictionary();
    auto empty = [&](PrsOb* root) {
        for (PrsOb* c : Held(root)) delete c;
        root->header.ChildCount = static_cast<uint16_t>(root->children.size());
        static_cast<PrsDb*>(context->clipboard)->Commit();
    };
    if (command == kPrsEditCount) {
        if (!context || !context->clipboard) return 0;
        // With flag 1 the count empties the clipboard (before a cut or copy
        // of several objects that add one by one).
        if (flags & kEmptyFirst) empty(static_cast<PrsOb*>(context->clipboardRoot));
        return static_cast<int16_t>(Held(static_cast<PrsOb*>(context->clipboardRoot)).size());
    }
    if (command < kPrsEditCut || command > kPrsEditDelete) return kPrsErrUnknownCommand;
    PrsOb* root = nullptr;
    if (int16_t rc = Clipboard(ob, &root); rc < 0) return rc;
    if (flags & kEmptyFirst) empty(root);
    switch (command) {
    case kPrsEditCopy:
    case kPrsEditCut: {
        if (int16_t rc = ob->Open(true); rc < 0) return rc;
        // The copy keeps `rect` as its layout: a control's place relative to
        // the selection it was cut or copied with.
        if (int16_t rc = root->CreateChild(nullptr, 0, rect, 0, ob, nullptr); rc < 0) {
            // A failed copy takes the clipboard with it; the next use makes it anew.
            DropClipboard(context);
            return rc;
        }
        if (command == kPrsEditCut) ob->MarkDeleted();
        return 0;
    }
    case kPrsEditDelete:
        ob->MarkDeleted();
        return 0;
    case kPrsEditPaste: {
        if (int16_t rc = root->Open(true); rc < 0) return rc;
        for (PrsOb* c : Held(root))
            if (int16_t rc = ob->CreateChild(nullptr, 0, rect, flags & ~kEmptyFirst, c, nullptr); rc < 0) return rc;
        return 0;
    }
    default:
        return kPrsErrUnknownCommand;
    }
}

}  // namespace

KV_EXPORT int16_t PRSEDIT(PrsObPtr object, uint16_t command, const PrsLayoutValue* rect, uint16_t flags) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectEdit;
    try {
        return PrsBoxReturn(ob, Edit(ob, command, rect, flags));
    } catch (...) {
        return PrsBoxReturn(ob, kPrsErrClipboardNoMemory);
    }
}
