// Building a property set from a project file or as a new project, copying
// records between files, the close commands, and saving with backup
// versions. A save writes the new project beside the old one first and puts
// it in place only when it is complete.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <string>

#include "kvlib/app.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "prs_db.h"
#include "prs_ob.h"
#include "record_io.h"
#include "text_form.h"
#include "win/user.h"

namespace {

// Opens, creates, saves and closes a project. Build resets the set, opens a file through OpenFile
// or makes a new project, loads the engine and lets Accept tidy the tree. An editable project
// lives in a temporary work file, filled record by record by CopyRecords or, for a text project,
// from a second, temporary set. Command is the entry for committing, saving, exporting and
// closing. SaveTo copies the work file and not the object tree, so a commit has to come before it.
constexpr const char kProgressCompiled[] = "Compiled";
constexpr const char kProgressSaved[] = "Saved";
constexpr const char kSaveSuffix[] = ".save";
constexpr int32_t kMaxVersions = 9;
constexpr const char* kDefaultBitmaps[] = {"YESBitMap", "NoBitMap", "BlankBitMap"};
constexpr const char kTemporarySetName[] = "TmpHand";
constexpr const char kTextLoadCaption[] = "Text Load";

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The name of backup `digit`: the third character of the file name's own
// extension replaced ("a.vtp" -> "a.vt2").
std::string VersionName(const std::string& path, int32_t digit) {
    size_t slash = path.rfind('/');
    // A dot in a directory name is no extension: "/x.y/file" gives an empty name, as does an
    // extension that is not three characters long.
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || path.size() - dot - 1 != 3)
        return {};
    std::string name = path;
    // One character holds the number, so `digit` has to stay within 0 to 9.
    name[dot + 3] = static_cast<char>('0' + digit);
    return name;
}

// Writes for example "Saved 1 object" or "Saved 12 objects"; without a window or with a count of 0
// it does nothing.
void ShowProgress(uint16_t window, const char* text, int32_t count) {
    if (!window || count < 1) return;
    std::string line = std::string(text) + " " + std::to_string(count) + " object" + (count > 1 ? "s" : "");
    SetWindowText(window, line.c_str());
}

}  // namespace

// Copies from offset 0 up to and including the end-of-file record, checking each header before its
// data is read. An error leaves the destination partly written, so the caller must discard it.
int16_t PrsDb::CopyRecords(PrsFile* destination, PrsFile* source, const char* progress) {
    int32_t position = 0, copied = 0;
    for (;;) {
        PrsRecordHeader header{};
        header.FileOffset = position;
        if (int16_t rc = PrsReadRecordHeader(&header, true, source); rc < 0) return rc;
        if (int16_t rc = PrsCheckRecordHeader(&header, this); rc < 0) return rc;
        // The first record has to be the master block, since the tree's root is later read from
        // offset 0.
        if (copied == 0 && PrsBaseClassId(static_cast<uint16_t>(header.ClassId)) != kPrsClassMasterBlock)
            return kPrsErrCopyFirstRecord;
        PrsDataBlock data;
        if (int16_t rc = PrsReadRecordData(&header, &data, source); rc < 0) return rc;
        if (int16_t rc = PrsAppendRecord(&header, data.Bytes(), copied == 0, destination); rc < 0) return rc;
        // Records follow each other without an index: one of 200 bytes at offset 1000 puts the
        // next header at 1200.
        position += header.RecordLength;
        // `copied` is raised only afterwards, so the number shown leaves out the master block.
        if (copied > 0) ShowProgress(statusWindow, progress, copied);
        ++copied;
        // Tested after the append, so the copy gets its own end mark.
        if (PrsBaseClassId(static_cast<uint16_t>(header.ClassId)) == kPrsClassEndOfFile) break;
    }
    return destination->Flush(false);
}

// A file name opens that project; no name with the create flag makes a new one; no name without it
// falls back to the project file of the application environment. `*project` is null until the
// Project object has been found.
int16_t PrsDb::Build(const char* fileName, uint16_t flags, uint16_t parent, uint16_t status, PrsOb** project) {
    if (project) *project = nullptr;
    if (int16_t rc = Reset(false); rc < 0) return rc;
    // A working copy is never writable, but OpenFile still copies it to a temporary file.
    if (flags & kPrsBuildWorkingCopy) flags |= kPrsBuildRunOnly;
    writable = (flags & kPrsBuildEdit) && !(flags & kPrsBuildRunOnly) ? 1 : 0;
    AppEnvBlock* env = AppEnv();
    if (env) {
        env->DesignMode = 1;
        env->StatusWindow = status;
        env->HostValue = parent;
    }
    // Reset has set run mode, so design mode has to be chosen here, before the file is opened with
    // it.
    if (!(flags & kPrsBuildRunOnly) && env && env->DesignMode) mode = kPrsModeDesign;
    parentWindow = parent;
    statusWindow = status;
    if (statusWindow) SetWindowText(statusWindow, "");
    std::string name = fileName ? fileName : "";
    if (name.empty() && !(flags & kPrsBuildCreate) && env) name = env->ProjectFile;
    bool isNew = false;
    int16_t rc = 0;
    if (!name.empty()) {
        if (TextBuf* info = ErrorInfoText()) TextBufSet(info, name.c_str());
        rc = OpenFile(name.c_str(), flags);
        // Closed on success and on failure alike. The save command refuses to run while this file
        // is open.
        projectFile->Close();
    } else if (!(flags & kPrsBuildCreate)) {
        return kPrsErrNoFileName;
    } else {
        isNew = true;
        rc = CreateNewFile(mode);
    }
    if (rc < 0) return rc;
    if (int16_t loaded = LoadEngine(); loaded < 0) return loaded;
    if (isNew && (flags & kPrsBuildRunOnly)) PrsSetOwnerTree(root, nullptr);
    PrsOb* found = root ? root->FindProject() : nullptr;
    if (!found) return kPrsErrNoProject;
    if (project) *project = found;
    // Only a new project gets the default bitmaps. The first failure ends the loop, and its code
    // is what Build returns.
    if (isNew && !(flags & kPrsBuildNoBitmaps)) {
        for (const char* bitmap : kDefaultBitmaps) {
            PrsOb* made = nullptr;
            if ((rc = found->CreateChild(bitmap, kPrsClassResource, nullptr, 0, nullptr, &made)) < 0) break;
        }
    }
    Trace("Prsets File opened", workFile->Name().c_str(), 1);
    Accept();
    return rc;
}

// A project that is neither writable nor a working copy is opened in place. Otherwise its records
// go to a temporary work file, and the original stays as it is until a save. On both paths a text
// project is detected by its first bytes and sent to ImportText, which needs `projectFile` still
// open.
int16_t PrsDb::OpenFile(const char* name, uint16_t flags) {
    if (!writable && !(flags & kPrsBuildWorkingCopy)) {
        // A project saved in its text form runs from the text read in, as
        // the designer saves it so when asked to.
        if (projectFile->Open(name, nullptr, OF_READ, 0) == 0) {
            uint8_t raw[kPrsHeaderSize];
            if (projectFile->ReadAt(raw, kPrsHeaderSize, 0, nullptr) == 0 && PrsIsTextForm(raw, sizeof raw))
                return ImportText(name);
            projectFile->Close();
        }
        // Opens the file again by name, so the handle used for the text test is closed first.
        return OpenReadOnly(name, mode);
    }
    if (int16_t rc = projectFile->Open(name, nullptr, OF_READ, 0); rc < 0) return rc;
    PrsRecordHeader first{};
    first.FileOffset = 0;
    if (int16_t rc = PrsReadRecordHeader(&first, true, projectFile.get()); rc < 0) return rc;
    // A failed header check is not yet an error: a text project has no record header and fails
    // here too.
    if (int16_t rc = PrsCheckRecordHeader(&first, this); rc < 0) {
        // The stamped offset overwrote bytes of the signature line; the test
        // reads the bytes as they are in the file.
        uint8_t raw[kPrsHeaderSize];
        if (projectFile->ReadAt(raw, kPrsHeaderSize, 0, nullptr) == 0 && PrsIsTextForm(raw, sizeof raw))
            return ImportText(name);
        return rc;
    }
    AppEnvBlock* env = AppEnv();
    if (int16_t rc = workFile->OpenTemp(kPrsTempPrefix, env ? AppEnvSmallWrites(*env) : 0); rc < 0) return rc;
    if (int16_t rc = CopyRecords(workFile.get(), projectFile.get(), kProgressCompiled); rc < 0) return rc;
    projectName = projectFile->Name();
    first.FileOffset = 0;
    root = new (std::nothrow) PrsOb(this, nullptr, first);
    if (!root) return kPrsErrRootNoMemory;
    // The root has to read from the work file, because Build closes the project file right after
    // this call.
    root->file = workFile.get();
    return root->Open(false);
}

// Makes the present tree the accepted state: objects marked deleted are freed and the modified
// marks are cleared. The root's mark is first carried over to the set, so a pending change there
// is not lost.
void PrsDb::Accept() {
    if (!root) return;
    std::function<void(PrsOb*)> accept = [&](PrsOb* o) {
        // Walks a copy of the list, as deleting a child may change the original.
        for (PrsOb* c : std::list<PrsOb*>(o->children)) {
            if (c->deleted)
                delete c;
            else
                accept(c);
        }
        // Only a loaded object knows its children; the others keep their count.
        if (o->flags & kPrsObLoaded) o->header.ChildCount = static_cast<uint16_t>(o->children.size());
        if (o != root) o->flags &= ~kPrsObModified;
    };
    accept(root);
    if (root->flags & kPrsObModified) modified |= kPrsModified;
    root->flags &= ~kPrsObModified;
}

int16_t PrsDb::Reset(bool force) {
    if (root && (modified & kPrsModified) && !force) {
        // A modified set is closed as by command 8822 before it is built anew.
    }
    CloseTree();
    modified = 0;
    writable = 0;
    mode = kPrsModeRun;
    // Lets the first save of the next project make its backups again.
    backupsMade = 0;
    projectName.clear();
    return 0;
}

// Acts only in design mode with a tree. The undo copies belong to the set, so they are freed here,
// after the root has rolled back.
int16_t PrsDb::Rollback() {
    if (mode != kPrsModeDesign || !root) return 0;
    int16_t rc = root->Rollback();
    for (auto& [object, copy] : undo_) delete copy;
    undo_.clear();
    return rc;
}

// Gives -1 without a tree and 0 without a project or a stored count. The value is held to 0 to 9,
// as a backup name has room for one digit: -3 becomes 0 and 12 becomes 9.
int16_t PrsDb::VersionCount() {
    if (!root) return -1;
    PrsOb* project = root->FindProject();
    if (!project) return 0;
    uint8_t scratch[kPrsInlineLimit];
    int16_t count = 0;
    if (const void* v = project->LocateValue("VersionCount", scratch)) std::memcpy(&count, v, sizeof count);
    return static_cast<int16_t>(count < 0 ? 0 : count > kMaxVersions ? kMaxVersions : count);
}

bool PrsDb::IsArchive() const { return root && root->header.Signature[2] == kPrsArchiveSignature[2]; }

// The highest digit is the newest backup. With a count of 3, "a.vt1" is deleted, "a.vt2" becomes
// "a.vt1", "a.vt3" becomes "a.vt2" and "a.vtp" becomes "a.vt3". Going upward frees each name
// before it is needed; gaps are skipped. `count` must be at least 1.
int16_t PrsDb::RotateVersions(const std::string& path, int32_t count) {
    if (VersionName(path, 0).empty()) return kPrsErrSaveVersion;
    if (!Exists(path)) return kPrsErrSaveVersionMissing;
    for (int32_t i = 0; i < count; ++i) {
        std::string older = VersionName(path, i + 1);
        if (!Exists(older)) continue;
        if (i == 0) {
            if (std::remove(older.c_str()) != 0) return kPrsErrSaveVersionDelete;
        } else if (std::rename(older.c_str(), VersionName(path, i).c_str()) != 0) {
            return kPrsErrSaveVersionRename;
        }
    }
    if (std::rename(path.c_str(), VersionName(path, count).c_str()) != 0) return kPrsErrSaveVersionMove;
    return 0;
}

// A null `name` saves under the project's present name. Once the save succeeds, `path` becomes the
// project name, so a later save goes to the same place.
int16_t PrsDb::SaveTo(const char* name, const char* progress, int32_t versions) {
    std::string path = name ? name : projectName;
    if (path.empty()) return kPrsErrSaveNoName;
    // The new project goes to a file of its own beside the old one, so that
    // a failed copy leaves the project and its backups as they were.
    std::string partial = path + kSaveSuffix;
    PrsFile out(this);
    if (int16_t rc = out.Open(partial.c_str(), nullptr, OF_CREATE | OF_READWRITE, 0); rc < 0) return rc;
    int16_t rc = CopyRecords(&out, workFile.get(), progress);
    out.Close();
    if (rc < 0) {
        std::remove(partial.c_str());
        return rc;
    }
    // Backups are made once per opened project. Later saves replace the file without rotating, so
    // the newest backup stays the state before the first save.
    if (!backupsMade && versions > 0 && Exists(path)) {
        if ((rc = RotateVersions(path, versions)) < 0) {
            std::remove(partial.c_str());
            return rc;
        }
        backupsMade = 1;
    }
    // On POSIX the rename replaces an existing file in one step, so a reader finds the old project
    // or the new one, never a half-written one.
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return kPrsErrSaveVersionMove;
    }
    projectName = path;
    modified = 0;
    return 0;
}

// Reads the open text file, builds a project from it in a temporary set and writes that tree to
// this set's work file, from which the root is then loaded.
int16_t PrsDb::ImportText(const char* path) {
    std::string text;
    int32_t size = projectFile->Size();
    if (size > 0) {
        text.resize(static_cast<size_t>(size));
        for (int32_t at = 0; at < size;) {
            // ReadAt takes a 16-bit length, so a large text is read in pieces of at most
            // kPrsFileBufferSize bytes.
            uint16_t piece = static_cast<uint16_t>(std::min<int32_t>(size - at, kPrsFileBufferSize));
            int32_t got = 0;
            if (int16_t rc = projectFile->ReadAt(text.data() + at, piece, at, &got); rc < 0) return rc;
            at += got;
        }
    }
    HPRS temporary = 0;
    if (int16_t rc = PRSALLOCHANDLE(AppHandle(), kTemporarySetName, &temporary); rc < 0) return rc;
    PrsDb* other = PrsDbFromHandle(temporary);
    PrsOb* project = nullptr;
    // The create flag with no file name makes Build start an empty project, so the import does not
    // come back into this method. The default bitmaps are left out, as the content is to come from
    // the text.
    int16_t rc = other->Build(nullptr, kPrsBuildCreate | kPrsBuildNoBitmaps, parentWindow, statusWindow, &project);
    std::string log = PrsNameBeside(path, kPrsErrorLogExtension);
    int32_t errors = 0;
    if (rc == 0) rc = PrsImportText(project, text, log, &errors);
    // Errors counted in the text are logged and shown, and what could be read is kept. A failure
    // without counted errors still ends the import.
    if (rc < 0 && errors > 0) {
        std::string message =
            std::string("Errors found while importing from \r\n") + path + "\r\n Errors are logged in file \r\n" + log;
        MessageBox(parentWindow, message.c_str(), kTextLoadCaption, MB_OK);
        rc = 0;
    }
    int32_t versions = 0;
    if (rc == 0) {
        AppEnvBlock* env = AppEnv();
        rc = workFile->OpenTemp(kPrsTempPrefix, env ? AppEnvSmallWrites(*env) : 0);
        if (rc == 0) rc = other->WriteTree(workFile.get());
        // Has to be read before the temporary set is closed, since the count lives in its project.
        versions = other->VersionCount();
    }
    other->Command(kPrsCloseClose, nullptr, 0);
    PRSFREEHANDLE(temporary);
    projectFile->Close();
    if (rc < 0) return rc;
    PrsRecordHeader first{};
    first.FileOffset = 0;
    if ((rc = PrsReadRecordHeader(&first, true, workFile.get())) < 0) return rc;
    if ((rc = MakeRoot(first)) < 0) return rc;
    // A set built to run only reads; nothing is written beside the text.
    if (!writable) return 0;
    // The binary project is saved beside the text; a failing save does not
    // change the import's result.
    projectName = PrsNameBeside(path, kPrsProjectExtension);
    // At least one backup is asked for, so an existing project file of that name is kept as a
    // version.
    SaveTo(projectName.c_str(), kProgressCompiled, versions > 0 ? versions : 1);
    return 0;
}

int16_t PrsDb::ExportText(const char* name) {
    if (!name || !*name || !writable) return kPrsErrExportParameter;
    // The text is written from the tree as it stands, without a commit: a
    // commit would drop the undo copies and purge deleted objects, so that
    // a rollback after the export kept every change made before it.
    PrsOb* project = root->FindProject();
    std::string text;
    if (int16_t rc = PrsExportText(project, kPrsTextExportFlags, &text); rc < 0) return rc;
    PrsFile out(this);
    if (out.Open(name, nullptr, OF_CREATE | OF_READWRITE, 0) < 0) return kPrsErrExportCreate;
    int16_t rc = out.WriteDirect(text.data(), static_cast<int32_t>(text.size()));
    out.Close();
    // A project that had no name gets one beside the text, which gives a later save its target.
    if (projectName.empty()) projectName = PrsNameBeside(name, kPrsProjectExtension);
    return rc;
}

// A change still marked only on the root is first noted in `modified`, so the answers below see
// it. The work file's name is given even without a tree; for the other commands a set without a
// tree returns 0.
int16_t PrsDb::Command(uint16_t command, char* argument, size_t argumentSize) {
    if (root && (root->flags & kPrsObModified)) modified |= kPrsModified;
    if (command == kPrsCloseWorkFileName) {
        if (argument && argumentSize > 0) {
            std::strncpy(argument, workFile->Name().c_str(), argumentSize - 1);
            // strncpy adds no NUL when the name fills the buffer, so the last byte is set by hand.
            // Ten bytes hold at most nine characters.
            argument[argumentSize - 1] = '\0';
        }
        return (modified & kPrsModified) ? kPrsCancelled : 0;
    }
    if (!root) return 0;
    switch (command) {
    case kPrsCloseCommit:
    case kPrsCloseCommitAndClose: {
        if (int16_t rc = Commit(); rc < 0) return rc;
        if (modified & kPrsModified) CloseTree();
        return 0;
    }
    // Closes without a commit, so changes not yet committed are dropped.
    case kPrsCloseClose:
        CloseTree();
        modified = 0;
        return 0;
    case kPrsCloseSaveAs: {
        if (!argument || !*argument || !writable) return kPrsErrSaveAsParameter;
        if (int16_t rc = Commit(); rc < 0) return rc;
        // The commit has brought the work file up to date, and that is what gets copied. A count
        // of 0 means no backups for a save under another name.
        return SaveTo(argument, kProgressSaved, 0);
    }
    case kPrsCloseSave: {
        // This command takes no argument and needs a writable set; a new name goes through
        // kPrsCloseSaveAs.
        if (argument || projectFile->IsOpen() || !writable) return kPrsErrSaveParameter;
        if (int16_t rc = Commit(); rc < 0) return rc;
        // Only an archive project keeps the versions its VersionCount asks for.
        return SaveTo(nullptr, kProgressSaved, IsArchive() ? VersionCount() : 0);
    }
    case kPrsCloseExportText:
        return ExportText(argument);
    case kPrsCloseClearModified:
        // Without the undo copies a later rollback cannot use them, so the present state becomes
        // the new starting point.
        for (auto& [object, copy] : undo_) delete copy;
        undo_.clear();
        PrsClearModifiedTree(root);
        modified = 0;
        return 0;
    default:
        return kPrsErrUnknownCommand;
    }
}
