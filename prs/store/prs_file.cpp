// The buffered project file and the table of work-file names.
#include "prs_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kvprs/errors.h"

namespace {

// Gives callers positioned reads, appends and whole copies of a file through one buffer, and hands
// out temporary files in a folder of the process. The buffer plays two parts: after a read it is a
// window of fill_ bytes from windowStart_, and after StartAppend, with the dirty flag set, it
// gathers bytes that Flush writes out. Seek flushes before it moves, so pending bytes land where
// they belong. OpenTemp joins a free slot number to the folder's path, and Close deletes that
// file, frees the slot and drops the folder once no slot is in use.
constexpr int32_t kTempSlots = 256;

// One table for the library, slot 0 always taken.
struct TempSlotTable {
    // The initializer sets element 0 only; the others start as false.
    bool used[kTempSlots] = {true};
};

TempSlotTable& Slots() {
    static TempSlotTable table;
    return table;
}

// Work files live in a private folder of the process below the temporary
// folder, never where the user works. A session that was killed leaves its
// folder behind; the next one that makes its own removes the work files and
// folders of processes that are gone.
constexpr const char kWorkDirPrefix[] = "kvprs-";

// The pid is kept because a forked child inherits this record: with another getpid() it neither
// uses nor removes its parent's folder.
struct WorkDirectory {
    std::string base;
    std::string path;
    pid_t pid = 0;
};

// A plain pointer made on demand works before this file's static objects are built, and a PrsFile
// closed after gWorkDirCleanup has run gets a new, empty record.
WorkDirectory* gWorkDir = nullptr;

WorkDirectory& WorkDir() {
    if (!gWorkDir) gWorkDir = new WorkDirectory;
    return *gWorkDir;
}

void RemoveWorkFiles(const std::string& dir) {
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.rfind(kPrsTempPrefix, 0) == 0) unlink((dir + "/" + name).c_str());
        }
        closedir(d);
    }
    // This fails on a folder that is not empty, so one that holds files without the work prefix
    // stays.
    rmdir(dir.c_str());
}

// The folders "kvprs-<pid>-..." of this user whose process no longer runs.
void SweepStale(const std::string& base) {
    DIR* d = opendir(base.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name.rfind(kWorkDirPrefix, 0) != 0) continue;
        char* end = nullptr;
        long pid = std::strtol(name.c_str() + std::strlen(kWorkDirPrefix), &end, 10);
        // "kvprs-1234-ab12cd" gives 1234 with a dash behind it and goes on; "kvprs-12x" is passed
        // over, as is the folder of this process.
        if (pid <= 0 || !end || *end != '-' || pid == getpid()) continue;
        std::string path = base + "/" + name;
        struct stat st;
        // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test and
        // is left alone.
        if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
        // Signal 0 delivers nothing and only asks whether the process exists. Any error but ESRCH,
        // such as EPERM for a process of another user, counts as still running, so the folder
        // stays.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        stale.push_back(path);
    }
    closedir(d);
    for (const std::string& path : stale) RemoveWorkFiles(path);
}

// The folder goes when its last work file is closed, and with the library
// (a program that ends with sets still open).
void DropEmptyWorkDir() {
    WorkDirectory& w = WorkDir();
    if (w.path.empty() || w.pid != getpid()) return;
    if (rmdir(w.path.c_str()) == 0) w.path.clear();
}

struct WorkDirCleanup {
    ~WorkDirCleanup() {
        if (!gWorkDir) return;
        if (!gWorkDir->path.empty() && gWorkDir->pid == getpid()) RemoveWorkFiles(gWorkDir->path);
        delete gWorkDir;
        gWorkDir = nullptr;
    }
} gWorkDirCleanup;

std::string FullPath(const std::string& name) {
    char path[PATH_MAX];
    if (realpath(name.c_str(), path)) return path;
    return name;
}

}  // namespace

std::string PrsWorkDirectory() {
    WorkDirectory& w = WorkDir();
    std::string base = win::TempDirectory();
    struct stat st;
    // The folder is made anew when the temporary folder has changed, after a fork, or when someone
    // has removed it.
    bool usable = !w.path.empty() && w.base == base && w.pid == getpid() && stat(w.path.c_str(), &st) == 0;
    if (!usable) {
        SweepStale(base);
        std::string pattern = base + "/" + kWorkDirPrefix + std::to_string(getpid()) + "-XXXXXX";
        std::vector<char> bytes(pattern.begin(), pattern.end());
        bytes.push_back('\0');
        if (!mkdtemp(bytes.data())) return {};
        w.base = base;
        w.path = bytes.data();
        w.pid = getpid();
    }
    return w.path;
}

std::string PrsMakeTempName(const char* prefix, int16_t slot) {
    std::string p = prefix ? std::string(prefix).substr(0, kPrsTempPrefixMax) : std::string();
    char digits[8];
    // Slot 7 gives ".007"; the remainder keeps the number to three digits.
    std::snprintf(digits, sizeof digits, ".%03d", slot % 1000);
    return p + digits;
}

int16_t PrsTempSlotAlloc() {
    TempSlotTable& t = Slots();
    for (int16_t i = kPrsTempSlotFirst; i <= kPrsTempSlotLast; ++i) {
        if (!t.used[i]) {
            t.used[i] = true;
            return i;
        }
    }
    return -1;
}

// Setting the slot to -1 makes a second call harmless, so Close can call this for files that never
// had a slot.
void PrsTempSlotFree(int16_t* slot) {
    if (!slot) return;
    if (*slot >= kPrsTempSlotFirst && *slot <= kPrsTempSlotLast) Slots().used[*slot] = false;
    *slot = -1;
}

int32_t PrsTempSlotsInUse() {
    TempSlotTable& t = Slots();
    return static_cast<int32_t>(std::count(t.used + kPrsTempSlotFirst, t.used + kPrsTempSlotLast + 1, true));
}

PrsFile::PrsFile(CNamedObject* owner) : owner_(owner) {
    std::memset(buffer_, 0, sizeof buffer_);
    Close();
}

PrsFile::~PrsFile() { Close(); }

void PrsFile::Report(const char* event) {
    if (owner_) ObjTraceNoop(event, name_.c_str());
}

void PrsFile::Fail(const char* text) {
    if (!owner_) return;
    if (TextBuf* info = owner_->ErrorInfoText()) TextBufSet(info, (std::string(text) + name_).c_str());
}

HFILE PrsFile::RawOpen(UINT style, bool takePath, const char* name) {
    std::string path = name ? name : "";
    std::memset(&openInfo_, 0, sizeof openInfo_);
    HFILE h = OpenFile(path.c_str(), &openInfo_, style);
    std::string saved = name_;
    // Fail and Report both print name_, so it takes the new path before the outcome is known and
    // gets the old one back after a failure or a delete.
    name_ = path;
    if (h == HFILE_ERROR) {
        if (style & OF_DELETE)
            Fail("Delete file failed \n\r\t");
        else if (style & (OF_CREATE | OF_READWRITE | OF_WRITE))
            Fail("Open for Write/Create failed \n\r\t");
        else
            Fail("Open for Read failed \n\r\t");
        name_ = saved;
        return HFILE_ERROR;
    }
    if (takePath && !(style & OF_DELETE)) name_ = openInfo_.szPathName;
    Report(style & OF_DELETE ? "File Deleted" : "File Opened");
    if (style & OF_DELETE) name_ = saved;
    return h;
}

int16_t PrsFile::Open(const char* name, const char* extension, UINT style, uint16_t smallWrites) {
    Close();
    if (name) name_ = name;
    if (extension && *extension) {
        // The extension belongs to the file name, not to a directory above it.
        size_t slash = name_.rfind('/');
        size_t base = slash == std::string::npos ? 0 : slash + 1;
        size_t dot = name_.rfind('.');
        // With extension "bak", "a.vtp" becomes "a.bak" and "my.dir/a" becomes "my.dir/a.bak". A
        // dot that opens the file name starts no extension, so ".cfg" becomes ".cfg.bak".
        if (dot != std::string::npos && dot > base)
            name_ = name_.substr(0, dot + 1) + extension;
        else
            name_ = name_ + "." + extension;
    }
    if (style & (OF_CREATE | OF_READWRITE | OF_WRITE)) flags_ |= kPrsFileWrite;
    handle_ = RawOpen(style, true, name_.c_str());
    if (handle_ == HFILE_ERROR) {
        flags_ = 0;
        return kPrsErrOpenFailed;
    }
    flags_ |= kPrsFileOpen;
    smallWrites_ = smallWrites;
    return 0;
}

int16_t PrsFile::OpenTemp(const char* prefix, uint16_t smallWrites) {
    Close();
    // Slots whose file name is taken stay allocated until the loop is over. Freed at once, the
    // same lowest slot would come back from PrsTempSlotAlloc each time and the loop would not end.
    std::vector<int16_t> skipped;
    int16_t result = 0;
    std::string dir = PrsWorkDirectory();
    if (dir.empty()) {
        name_ = win::TempDirectory();
        Fail("Open for Write/Create failed \n\r\t");
        return kPrsErrTempCreate;
    }
    for (;;) {
        int16_t slot = PrsTempSlotAlloc();
        if (slot < 0) {
            result = kPrsErrNoTempName;
            break;
        }
        std::string name = dir + "/" + PrsMakeTempName(prefix, slot);
        // The slot table is this process's; a file of that name that is
        // there already is passed over.
        int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0 && errno == EEXIST) {
            skipped.push_back(slot);
            continue;
        }
        if (fd < 0) {
            name_ = name;
            Fail("Open for Write/Create failed \n\r\t");
            PrsTempSlotFree(&slot);
            result = kPrsErrTempCreate;
            break;
        }
        tempSlot_ = slot;
        handle_ = fd;
        // The resolved path lets Close find the file again even if the current directory has
        // changed.
        name_ = FullPath(name);
        flags_ = kPrsFileOpen | kPrsFileWrite | kPrsFileDeleteOnClose;
        fill_ = 0;
        windowStart_ = 0;
        smallWrites_ = smallWrites;
        Report("File Opened");
        break;
    }
    for (int16_t s : skipped) PrsTempSlotFree(&s);
    return result;
}

// Bytes still pending in the buffer are not written here, so a writer has to call Flush first. The
// handle is closed before the file is deleted, and the slot is freed after that, so that no other
// PrsFile gets the name while the file is there.
void PrsFile::Close() {
    if (handle_ != HFILE_ERROR) {
        _lclose(handle_);
        if (!name_.empty()) Report("File Closed");
    }
    if (flags_ & kPrsFileDeleteOnClose) {
        RawOpen(OF_DELETE, false, name_.c_str());
        name_.clear();
    }
    windowStart_ = 0;
    fill_ = 0;
    flags_ = 0;
    smallWrites_ = 0;
    handle_ = HFILE_ERROR;
    bool wasTemp = tempSlot_ >= 0;
    PrsTempSlotFree(&tempSlot_);
    if (wasTemp && PrsTempSlotsInUse() == 0) DropEmptyWorkDir();
}

int32_t PrsFile::Size() {
    if (!IsOpen()) return -1;
    // Appended bytes still in the buffer have to be in the file to be counted.
    if (IsDirty()) Flush(true);
    LONG here = _llseek(handle_, 0, 1);
    LONG end = _llseek(handle_, 0, 2);
    _llseek(handle_, here, 0);
    return end;
}

int16_t PrsFile::Seek(int32_t offset) {
    if (int16_t rc = Flush(false); rc < 0) return rc;
    if (_llseek(handle_, offset, 0) != offset) return kPrsErrSeek;
    windowStart_ = offset;
    return 0;
}

int16_t PrsFile::Flush(bool keepDirty) {
    if (!IsOpen()) return kPrsErrFlushClosed;
    // The count is saved because WriteDirect clears fill_. With 40 bytes pending from offset 100,
    // windowStart_ moves to 140, where the next appended byte belongs. With keepDirty the append
    // goes on; without it, AppendBytes refuses until the next StartAppend.
    uint16_t n = fill_;
    if (IsDirty() && n > 0) {
        if (int16_t rc = WriteDirect(buffer_, n); rc < 0) return rc;
    }
    windowStart_ += n;
    fill_ = 0;
    if (!keepDirty) flags_ &= ~kPrsFileDirty;
    return 0;
}

int16_t PrsFile::WriteDirect(const void* bytes, int32_t count) {
    if (!IsOpen()) return kPrsErrWriteClosed;
    fill_ = 0;
    int32_t piece = smallWrites_ ? kPrsSmallWriteSize : kPrsFileBufferSize;
    auto* p = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        int32_t n = std::min(count, piece);
        if (_lwrite(handle_, p, static_cast<UINT>(n)) != static_cast<UINT>(n)) return kPrsErrShortWrite;
        p += n;
        count -= n;
    }
    return 0;
}

int16_t PrsFile::ReadAt(void* buffer, uint16_t count, int32_t offset, int32_t* bytesRead) {
    int32_t local = 0;
    int32_t& read = bytesRead ? *bytesRead : local;
    read = 0;
    if (!IsOpen() || offset < 0 || count == 0) return kPrsErrBadRead;
    // The end test is strict: with 100 bytes buffered from offset 0, 40 bytes at 59 are a hit,
    // while 40 bytes at 60 are read from the file again. The 64-bit sums cannot overflow near
    // INT32_MAX. Pending appended bytes can be served from here too.
    if (offset >= windowStart_ && static_cast<int64_t>(offset) + count < static_cast<int64_t>(windowStart_) + fill_) {
        std::memcpy(buffer, buffer_ + (offset - windowStart_), count);
        ++hits_;
        read = count;
        return 0;
    }
    ++misses_;
    // A dirty buffer is written out by the seek before the window moves.
    if (int16_t rc = Seek(offset); rc < 0) return rc;
    // The window is emptied first, so that a failed read leaves no stale bytes to be found later.
    windowStart_ = 0;
    fill_ = 0;
    UINT got = _lread(handle_, buffer_, kPrsFileBufferSize);
    if (got == static_cast<UINT>(HFILE_ERROR) || got == 0) return kPrsErrNothingRead;
    int32_t first = std::min<int32_t>(static_cast<int32_t>(got), count);
    std::memcpy(buffer, buffer_, static_cast<size_t>(first));
    read = first;
    // The file ended early: the caller gets an error, but the bytes there were are copied and
    // counted in bytesRead.
    if (got < static_cast<UINT>(kPrsFileBufferSize) && got < count) return kPrsErrShortWindow;
    windowStart_ = offset;
    fill_ = static_cast<uint16_t>(got);
    // A request larger than the buffer takes its first part from the window and reads the rest
    // straight into the caller's memory. If that second read falls short, bytesRead counts the
    // first part only.
    if (count > static_cast<int32_t>(got)) {
        UINT rest = static_cast<UINT>(count - got);
        UINT more = _lread(handle_, static_cast<uint8_t*>(buffer) + got, rest);
        if (more != rest) return kPrsErrShortRead;
        read += static_cast<int32_t>(more);
        // The file position has passed the window; the next miss seeks again.
    }
    return 0;
}

int16_t PrsFile::WriteAt(const void* bytes, int32_t offset, int32_t count) {
    if (int16_t rc = Flush(false); rc < 0) return rc;
    // Seek also leaves the buffer empty, so a later ReadAt cannot return bytes from before this
    // write.
    if (int16_t rc = Seek(offset); rc < 0) return rc;
    if (_lwrite(handle_, bytes, static_cast<UINT>(count)) != static_cast<UINT>(count)) return kPrsErrShortWriteAt;
    return 0;
}

int16_t PrsFile::CopyAll(const void* prefix, int32_t prefixLength, PrsFile* source) {
    if (int16_t rc = Flush(false); rc < 0) return rc;
    if (prefixLength > 0 &&
        _lwrite(handle_, prefix, static_cast<UINT>(prefixLength)) != static_cast<UINT>(prefixLength))
        return kPrsErrCopyPrefix;
    if (!source) return 0;
    // The seek writes out what the source still has pending, so the copy includes it. This file is
    // written from its current position, which the caller has to set.
    if (int16_t rc = source->Seek(0); rc < 0) return rc;
    for (;;) {
        UINT got = _lread(source->handle_, buffer_, kPrsFileBufferSize);
        if (got == static_cast<UINT>(HFILE_ERROR)) return kPrsErrCopyWrite;
        if (got == 0) break;
        if (_lwrite(handle_, buffer_, got) != got) return kPrsErrCopyWrite;
    }
    fill_ = 0;
    return 0;
}

// The chunk starts with a 4-byte length that counts itself: 100 bytes read give a length of 104
// and a return value of 100. End of file and a read error both return 0. The pointer leads into
// buffer_, so the next operation that fills the buffer overwrites the chunk.
int32_t PrsFile::ReadChunk(const uint8_t** chunk) {
    if (!IsOpen()) return 0;
    UINT got = _lread(handle_, buffer_ + 4, kPrsChunkData);
    if (got == static_cast<UINT>(HFILE_ERROR)) got = 0;
    uint32_t length = got + 4;
    std::memcpy(buffer_, &length, sizeof length);
    fill_ = 0;
    if (chunk) *chunk = buffer_;
    return static_cast<int32_t>(got);
}

int16_t PrsFile::StartAppend(int32_t offset) {
    if (int16_t rc = Seek(offset); rc < 0) return rc;
    // Set after the seek, because the flush inside it clears the flag.
    flags_ |= kPrsFileDirty;
    appendPosition_ = offset;
    return 0;
}

int16_t PrsFile::AppendBytes(const void* bytes, int32_t count) {
    if (!IsDirty()) return kPrsErrAppendNotStarted;
    auto* p = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        // A full buffer is written only when more bytes follow, so the last ones wait for a Flush
        // by the caller. Passing true keeps the append open between pieces.
        if (fill_ == kPrsFileBufferSize) {
            if (int16_t rc = Flush(true); rc < 0) return rc;
        }
        int32_t n = std::min<int32_t>(count, kPrsFileBufferSize - fill_);
        std::memcpy(buffer_ + fill_, p, static_cast<size_t>(n));
        fill_ = static_cast<uint16_t>(fill_ + n);
        p += n;
        count -= n;
    }
    return 0;
}
