// The row files of a cursor and of a view: row blobs, index entries, single
// column rewrites, header rewrites and the deleted ranges.
#include "row_files.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "column.h"
#include "kv/rt_errors.h"
#include "kvcommon/farstr.h"
#include "record_layout.h"
#include "record_object.h"
#include "win/kernel.h"

namespace {

// Keeps rows as packed blobs in a data file, with a fixed-size index entry per row that says where
// its blob lies. A cursor packs a record into a work buffer, then WriteEntry places the blob and
// the entry; reading runs the other way. The member `entry` carries the blob's place, the row
// flags and the parent number between these steps, so it must hold the row at hand. File access
// goes through state kept by handle, which buffers appends. A view adds an index over its source's
// blobs and a delta file for its own columns.
constexpr int kAreaFlag = 0, kAreaF2 = 4, kAreaF3 = 8, kAreaF4 = 12, kAreaF7 = 24, kAreaF8 = 28, kAreaF9 = 44,
              kAreaF10 = 46;
// Field 8 starts at 28 and takes 16 bytes, so it ends at 44, where field 9 begins; fields 9 and 10
// are two bytes each and bring the area to 48.
constexpr int kArea8Size = 16;
constexpr int kSeekSet = 0, kSeekEnd = 2;

// Every read and write of a row file goes through the handle's state below:
// appends collect in memory and reach the file in large writes, and the file
// pointer and length are kept here, so that a row costs no system call of its
// own. The state is the handle's, not the object's: a view, a sort-filter's
// second index or a crosstab reading the parent's data file by its handle sees
// every byte any owner of the handle has written, pending or not.
constexpr size_t kWriteBehindSize = 64 * 1024;
// Short reads of bytes on disk come from a window of the file read at once:
// rows are read back in runs (a scan, a sorted walk, a crosstab's groups).
constexpr int32_t kReadWindowSize = 32 * 1024;
// A cursor's own files are made only when bytes have to reach them: until
// then the handle is reserved (win::ReserveTempFile) and everything written
// stays pending here, so that a cursor whose rows fit in the write-behind
// buffer never makes or deletes a file. The handle is the same before and
// after, so owners that took it early reach the file too.

struct RowFileState {
    int32_t end = 0;        // the file's length, pending bytes included
    int32_t pendingAt = 0;  // where the pending bytes belong (the length on disk)
    int32_t at = 0;         // the position the next read or write starts from
    int32_t system = -1;    // the handle's own file pointer, -1 when not known
    // The rule to keep is end = pendingAt + pending.size(). With 100 bytes on disk and 20 pending,
    // pendingAt is 100 and end is 120.
    std::vector<uint8_t> pending;
    int32_t windowAt = 0;  // where the bytes of `window` lie in the file
    std::vector<uint8_t> window;
    // A reserved handle whose file is not made yet: its prefix, and the
    // owner's name buffer, which gets a new name if the reserved one was
    // taken by the time the file is made.
    bool reserved = false;
    const char* prefix = "";
    // This points into the owner's own buffer, so that buffer must outlive the reservation;
    // MakeFile drops the pointer once the file exists.
    char* name = nullptr;
};

// By handle: handles are small numbers.
std::vector<std::unique_ptr<RowFileState>>& RowFileStates() {
    // The states are held by pointer, so a RowFileState taken earlier stays valid when the vector
    // grows for a higher handle. A slot is null for a handle not seen yet or already discarded.
    static std::vector<std::unique_ptr<RowFileState>> states;
    return states;
}

// Looks a state up without creating one, so asking about a handle costs no system call. StateOf is
// the variant that takes on an unknown handle.
RowFileState* KnownState(int16_t file) {
    auto& states = RowFileStates();
    return file >= 0 && static_cast<size_t>(file) < states.size() ? states[static_cast<size_t>(file)].get() : nullptr;
}

// An unknown handle is taken on by seeking to its end: the result is the length, and also where
// the system pointer now stands, while reads and writes start from 0. A handle that cannot be
// sought gets no state.
RowFileState* StateOf(int16_t file) {
    if (file < 0) return nullptr;
    if (RowFileState* known = KnownState(file)) return known;
    LONG length = _llseek(file, 0, kSeekEnd);
    if (length < 0) return nullptr;
    auto& states = RowFileStates();
    if (states.size() <= static_cast<size_t>(file)) states.resize(static_cast<size_t>(file) + 1);
    auto& s = states[static_cast<size_t>(file)];
    s = std::make_unique<RowFileState>();
    s->end = s->pendingAt = s->system = length;
    s->at = 0;
    return s.get();
}

// Makes the file of a reserved handle, before any system call reaches it.
bool MakeFile(int16_t file, RowFileState& s) {
    if (!s.reserved) return true;
    // On failure the state stays reserved and the pending bytes stay where they are, so a later
    // flush can try again.
    if (!s.name || !win::MakeReservedTempFile(file, s.prefix, s.name)) return false;
    s.reserved = false;
    s.name = nullptr;
    s.system = 0;
    return true;
}

// Skips the system call when the file pointer is already in place, so flushes that follow one
// another need no seek. After a failure the pointer counts as unknown, which forces a real seek
// next time.
bool SystemSeek(int16_t file, RowFileState& s, int32_t offset) {
    if (!MakeFile(file, s)) return false;
    if (s.system == offset) return true;
    if (_llseek(file, offset, kSeekSet) != offset) {
        s.system = -1;
        return false;
    }
    s.system = offset;
    return true;
}

bool SystemWrite(int16_t file, RowFileState& s, int32_t offset, const void* buffer, uint32_t n) {
    if (n == 0) return true;  // a write of nothing would cut the file
    // A write that touches the read window drops it first, or later reads would return the old
    // bytes. With a window over 1000 to 1999, 20 bytes at 1990 clear it and 20 bytes at 2000 do
    // not. The sum is taken in 64 bits so that it cannot overflow.
    if (!s.window.empty() && offset < s.windowAt + static_cast<int32_t>(s.window.size()) &&
        offset + static_cast<int64_t>(n) > s.windowAt) {
        s.window.clear();
    }
    if (!SystemSeek(file, s, offset)) return false;
    if (_hwrite(file, buffer, static_cast<long>(n)) != static_cast<long>(n)) {
        // After a short write the system pointer could stand anywhere, so the next access has to
        // seek.
        s.system = -1;
        return false;
    }
    s.system = offset + static_cast<int32_t>(n);
    return true;
}

// Puts the pending bytes into the file; they stay pending when that fails.
bool FlushState(int16_t file, RowFileState& s) {
    if (s.pending.empty()) return true;
    if (!SystemWrite(file, s, s.pendingAt, s.pending.data(), static_cast<uint32_t>(s.pending.size()))) return false;
    // The end already counts the pending bytes, so it is now the length on disk: 100 on disk with
    // 20 pending becomes 120.
    s.pendingAt = s.end;
    s.pending.clear();
    return true;
}

// What is pending goes into the file, which is made when it is only reserved.
bool FlushFile(int16_t file) {
    RowFileState* s = KnownState(file);
    // MakeFile is called even with nothing pending, because FlushState returns early on an empty
    // buffer and would leave a reserved handle without its file.
    return !s || (MakeFile(file, *s) && FlushState(file, *s));
}

// Whether the handle has a file on disk (a handle not known here is taken
// to have one).
bool FileMade(int16_t file) {
    RowFileState* s = KnownState(file);
    return !s || !s->reserved;
}

// The handle is about to be closed: what is pending goes with it (a row
// file is deleted on close).
void DiscardFile(int16_t file) {
    // Without the reset, another file that later got the same handle number could be read with
    // this one's length, window and pending bytes.
    if (KnownState(file)) RowFileStates()[static_cast<size_t>(file)].reset();
}

// Moves only the position kept in the state; the system pointer follows when bytes are really
// transferred. Origins other than kSeekEnd count from the start. The position handed back through
// `at` for a seek to the end is the offset at which an appended blob will lie, which the callers
// store in the index.
bool Seek(int16_t file, int32_t offset, int origin, int32_t* at = nullptr) {
    RowFileState* s = StateOf(file);
    if (!s) return false;
    int32_t to = origin == kSeekEnd ? s->end + offset : offset;
    if (to < 0) return false;
    s->at = to;
    if (at) *at = to;
    return true;
}

// Tries the pending bytes, then the window, then the disk. The request is met whole or fails: a
// read that would pass the end returns false and leaves the position alone.
bool ReadAll(int16_t file, void* buffer, uint32_t n) {
    if (n == 0) return true;
    RowFileState* s = StateOf(file);
    if (!s) return false;
    int64_t from = s->at, to = from + n;
    if (to > s->end) return false;
    if (!s->pending.empty() && to > s->pendingAt) {
        // With 100 bytes on disk and 20 pending, a read of 105 to 115 is served from memory. One
        // of 90 to 110 crosses the border, so the pending bytes are flushed first and the whole
        // range can then come from disk.
        if (from >= s->pendingAt) {
            std::memcpy(buffer, s->pending.data() + (from - s->pendingAt), n);
            s->at = static_cast<int32_t>(to);
            return true;
        }
        if (!FlushState(file, *s)) return false;
    }
    if (!s->window.empty() && from >= s->windowAt && to <= s->windowAt + static_cast<int64_t>(s->window.size())) {
        std::memcpy(buffer, s->window.data() + (from - s->windowAt), n);
        s->at = static_cast<int32_t>(to);
        return true;
    }
    // Reads below 16384 bytes fill the window; longer ones go straight to the caller's buffer and
    // leave the window as it was.
    if (n < static_cast<uint32_t>(kReadWindowSize / 2)) {
        // The bytes from here on that are on disk, as far as the window goes.
        int32_t length = std::min<int32_t>(kReadWindowSize, s->pendingAt - s->at);
        // The window stops at pendingAt because later bytes are not on disk. From position 30000
        // with 40000 on disk it takes 10000 bytes instead of the full 32768.
        if (length >= static_cast<int32_t>(n)) {
            s->window.resize(static_cast<size_t>(length));
            if (!SystemSeek(file, *s, s->at)) return false;
            if (_hread(file, s->window.data(), length) != length) {
                s->system = -1;
                s->window.clear();
                return false;
            }
            s->windowAt = s->at;
            s->system = s->at + length;
            std::memcpy(buffer, s->window.data(), n);
            s->at = static_cast<int32_t>(to);
            return true;
        }
    }
    if (!SystemSeek(file, *s, s->at)) return false;
    if (_hread(file, buffer, static_cast<long>(n)) != static_cast<long>(n)) {
        s->system = -1;
        return false;
    }
    s->system = s->at = static_cast<int32_t>(to);
    return true;
}

// Bytes that start between pendingAt and the end are kept in memory; others go to disk at once.
// Positions are 32-bit, so a write that would end beyond INT32_MAX is refused before anything
// changes.
bool WriteAll(int16_t file, const void* buffer, uint32_t n) {
    if (n == 0) return true;
    RowFileState* s = StateOf(file);
    if (!s) return false;
    int64_t from = s->at, to = from + n;
    if (to > INT32_MAX) return false;
    if (from >= s->pendingAt && from <= s->end) {
        // At the end, or over bytes still pending: kept in memory.
        size_t offset = static_cast<size_t>(from - s->pendingAt);
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        if (offset == s->pending.size()) {
            s->pending.insert(s->pending.end(), bytes, bytes + n);
        } else {
            // An overwrite may run past the pending bytes. With 20 pending, 10 bytes at offset 15
            // grow the buffer to 25, and the end moves with it.
            if (s->pending.size() < offset + n) s->pending.resize(offset + n);
            std::memcpy(s->pending.data() + offset, bytes, n);
        }
        s->end = s->pendingAt + static_cast<int32_t>(s->pending.size());
        s->at = static_cast<int32_t>(to);
        // Reaching 64 KB sends the whole buffer out in one write, which bounds the memory held for
        // a file.
        if (s->pending.size() >= kWriteBehindSize && !FlushState(file, *s)) return false;
        return true;
    }
    // Over bytes already in the file, or past its end.
    if (to > s->pendingAt && !FlushState(file, *s)) return false;
    if (!SystemWrite(file, *s, s->at, buffer, n)) return false;
    s->at = static_cast<int32_t>(to);
    if (to > s->end) s->end = static_cast<int32_t>(to);
    // With nothing pending, pendingAt has to follow the end; otherwise the next append would
    // compute its buffer offset from a stale start.
    if (s->pending.empty()) s->pendingAt = s->end;
    return true;
}

void DeleteFileNamed(char* name) {
    if (!name[0]) return;
    OFSTRUCT of{};
    OpenFile(name, &of, OF_DELETE);
    // Emptying the name makes a second call do nothing, since an empty name returns at once.
    name[0] = '\0';
}

// The ordinary text-to-long rule: blanks and tabs, a sign, digits.
int32_t TextToLong(const char* text) {
    const char* p = text ? text : "";
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // The digits are summed unsigned so that too large a number wraps instead of overflowing a
    // signed value: "4294967297" gives 1. Reading stops at the first other character, so " -12x"
    // gives -12, and null or empty text gives 0.
    uint32_t v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<uint32_t>(*p++ - '0');
    return static_cast<int32_t>(negative ? 0u - v : v);
}

// A new row file's handle and name; the file itself is made when bytes have
// to reach it (a cursor takes two at every open, and most of them never
// outgrow the write-behind buffer).
int16_t OpenTemp(const char* prefix, char* name) {
    HFILE file = win::ReserveTempFile(prefix, name);
    // Row files keep their handles in 16 bits, so a handle that does not fit is closed again and
    // treated like a failed reservation, with the name emptied.
    if (file == HFILE_ERROR || file > INT16_MAX) {
        if (file != HFILE_ERROR) _lclose(file);
        name[0] = '\0';
        return -1;
    }
    auto handle = static_cast<int16_t>(file);
    // A new file: nothing known of an earlier file that had the same handle.
    auto& states = RowFileStates();
    if (states.size() <= static_cast<size_t>(handle)) states.resize(static_cast<size_t>(handle) + 1);
    auto& s = states[static_cast<size_t>(handle)];
    s = std::make_unique<RowFileState>();
    s->reserved = true;
    s->prefix = prefix;
    s->name = name;
    return handle;
}

// Closes a file this object made (or reserved) and deletes it when it was made.
void CloseOwnFile(int16_t file, char* name) {
    // This has to be asked before the state is discarded, because FileMade takes an unknown handle
    // for one with a file. The handle is then closed before its file is deleted by name.
    bool made = FileMade(file);
    DiscardFile(file);
    _lclose(file);
    if (made) {
        DeleteFileNamed(name);
    } else {
        name[0] = '\0';
    }
}

}  // namespace

// Drive 0 and number 0 leave the choice of both to the system; the number it picked is the result,
// cut to 16 bits.
uint16_t MakeTempFileName(const char* prefix, char* name) {
    return static_cast<uint16_t>(GetTempFileName(GetTempDrive(0), prefix, 0, name));
}

// ---------------------------------------------------------------- cursor file

CTempCursorFile::CTempCursorFile() = default;

CTempCursorFile::~CTempCursorFile() {
    // The work buffers are released separately because Close frees them only along with a data
    // file this object owns, not with a borrowed one.
    CTempCursorFile::Close(kRowFileBoth);
    ReleaseWorkBuffers();
}

void CTempCursorFile::ReleaseWorkBuffers() {
    delete[] recordWork;
    delete[] columnWork;
    recordWork = columnWork = nullptr;
    recordWorkLength = columnWorkLength = 0;
}

// Without an owner or a matching column the kind falls back to SQL_CHAR, so the value is handled
// as terminated text.
int16_t CTempCursorFile::StorageKind(int16_t column) const {
    CColumn* c = ownerCursor ? ownerCursor->GetColumn(column) : nullptr;
    return c ? c->sqlType : SQL_CHAR;
}

// A result of 0 means that no limit is known, and ColumnIO then does not shorten the value.
uint16_t CTempCursorFile::ValueRoom(int16_t column) const {
    CColumn* c = ownerCursor ? ownerCursor->GetColumn(column) : nullptr;
    return c ? c->bufferSize : 0;
}

// The sizes come from the owner's columns, so Open sets ownerCursor first. For 3 columns the
// record buffer holds the record size, 8 bytes for four offsets, the blob header and 12 bytes for
// the wider attributes.
int16_t CTempCursorFile::AllocateWorkBuffers() {
    ReleaseWorkBuffers();
    int32_t c = ownerCursor ? static_cast<int32_t>(ownerCursor->columns.size()) : 0;
    int32_t recordData = ownerCursor ? ownerCursor->recordSize : 0;
    // Each packed column may carry 52 bytes of attributes where its record
    // area holds 48; the work buffers make room for that.
    int32_t length = recordData + 2 * (c + 1) + kBlobHeaderSize + (kPackedAttributesMax - kColumnAreaSize) * c;
    int32_t largest = 0;
    for (int16_t i = 1; i <= c; ++i) largest = std::max<int32_t>(largest, ValueRoom(i));
    // One column needs room for its attributes, the largest value buffer and one more byte, but
    // never less than the fixed minimum.
    int32_t columnLength = std::max<int32_t>(kColumnWorkMinimum, kPackedAttributesMax + largest + 1);
    // Blob lengths and the offsets inside a blob are stored in 16 bits, so a longer buffer could
    // not be described.
    length = std::min<int32_t>(length, 0xFFFF);
    recordWork = new (std::nothrow) uint8_t[static_cast<size_t>(length)]();
    columnWork = new (std::nothrow) uint8_t[static_cast<size_t>(columnLength)]();
    if (!recordWork || !columnWork) {
        ReleaseWorkBuffers();
        return -1;
    }
    recordWorkLength = static_cast<uint16_t>(length);
    columnWorkLength = static_cast<uint16_t>(std::min<int32_t>(columnLength, 0xFFFF));
    return 0;
}

// A handle of -1 asks for a new file that this object owns and deletes on closing; other handles
// are borrowed. Whatever was open before is closed first, and rowCount starts at 0 in either case.
int16_t CTempCursorFile::Open(CRecordObject* owner, int16_t dataHandle, int16_t indexHandle) {
    Close(kRowFileBoth);
    rowCount = 0;
    if (dataHandle == -1) {
        dataFile = OpenTemp("dat", dataName);
        if (dataFile < 0) return kErrRowDataOpen;
        ownership |= kRowFileData;
    } else {
        // Another owner's data file: complete on disk from here on.
        dataFile = dataHandle;
        if (!FlushFile(dataFile)) {
            dataFile = -1;
            return kErrRowDataOpen;
        }
    }
    if (dataFile >= 0) {
        ownerCursor = owner;
        if (AllocateWorkBuffers() < 0) {
            Close(kRowFileBoth);
            return kErrRowDataOpen;
        }
    }
    if (indexHandle == -1) {
        indexFile = OpenTemp("idx", indexName);
        // A failed index takes the data file down with it, so a caller never keeps half of a pair
        // that this call has made.
        if (indexFile < 0) {
            Close(kRowFileData);
            return kErrRowIndexOpen;
        }
        ownership |= kRowFileIndex;
    } else {
        indexFile = indexHandle;
    }
    return 0;
}

// Closes and deletes just the files marked in `ownership`; borrowed handles are merely let go.
int16_t CTempCursorFile::Close(int16_t which) {
    if (which == kRowFileData || which == kRowFileBoth) {
        if ((ownership & kRowFileData) && dataFile >= 0) {
            CloseOwnFile(dataFile, dataName);
            ownership &= ~kRowFileData;
            ReleaseWorkBuffers();
        }
        // A borrowed data file stays open for its owner; this object lets go of it.
        dataFile = -1;
    }
    if (which == kRowFileIndex || which == kRowFileBoth) {
        if ((ownership & kRowFileIndex) && indexFile >= 0) {
            CloseOwnFile(indexFile, indexName);
            ownership &= ~kRowFileIndex;
        }
        indexFile = -1;
    }
    // The deleted ranges describe the rows of the closed files, so they go whichever part was
    // named.
    ranges = 0;
    return 1;
}

// Loads the row's entry into the member `entry` and then the blob it points to. Rows count from 1,
// so row 3 starts at twice the entry size. Asked for the data part alone, it relies on the entry
// already in memory.
int16_t CTempCursorFile::ReadEntry(int32_t row, uint8_t* buffer, int16_t parts) {
    if (parts & kRowFileIndex) {
        if (indexFile < 0) return 0;
        if (!Seek(indexFile, (row - 1) * kIndexEntrySize, kSeekSet)) return kErrRowIndexSeekRead;
        if (!ReadAll(indexFile, entry, kIndexEntrySize)) return kErrRowIndexRead;
        if (parts == kRowFileIndex) {
            if (buffer) std::memcpy(buffer, entry, kIndexEntrySize);
            return 0;
        }
    }
    if (parts & kRowFileData) {
        if (dataFile < 0 || !buffer) return 0;
        uint16_t length = LoadU16(entry + kEntryBlobLength);
        // The callers hand in recordWork as the buffer, so a stored length beyond that buffer must
        // be refused before the read.
        if (length > recordWorkLength) return kErrRowDataRead;
        if (!Seek(dataFile, LoadI32(entry + kEntryBlobOffset), kSeekSet)) return kErrRowDataSeekRead;
        if (!ReadAll(dataFile, buffer, length)) return kErrRowDataRead;
    }
    return 0;
}

// A row up to rowCount is rewritten and a higher one is appended. With kRowFileBoth the blob is
// placed first and `entry` after it; with kRowFileIndex just an index entry is written, either the
// member or the bytes given. Success is 1, and 0 means nothing was written.
int16_t CTempCursorFile::WriteEntry(int32_t row, const uint8_t* buffer, uint16_t length, int16_t parts) {
    bool existing = row <= rowCount;
    if (parts == kRowFileBoth) {
        if (!RowFilesOpen()) return 0;
        bool inPlace = false;
        if (existing) {
            // If `entry` already holds this row, its blob offset and length are used without
            // another index read.
            if (LoadI32(entry + kEntryRow) != row) {
                if (int16_t rc = ReadEntry(row, nullptr, kRowFileIndex); rc < 0) return rc;
            }
            // A blob that fits goes over the old one. If 120 bytes are stored and 100 come, the
            // entry keeps 120, so 110 will still fit later. If 130 come, the blob is appended, the
            // entry gets the new offset and length, and the old bytes stay unused.
            inPlace = LoadU16(entry + kEntryBlobLength) >= length;
        } else if (!Seek(indexFile, 0, kSeekEnd)) {
            return kErrRowIndexSeekEnd;
        }
        int32_t at = 0;
        bool sought = inPlace ? Seek(dataFile, LoadI32(entry + kEntryBlobOffset), kSeekSet, &at)
                              : Seek(dataFile, 0, kSeekEnd, &at);
        if (!sought) return kErrRowDataSeekWrite;
        // For an appended blob this order matters: if its write fails, no index entry points at
        // it.
        if (!WriteAll(dataFile, buffer, length)) return kErrRowDataWrite;
        if (!inPlace) {
            StoreI32(entry + kEntryBlobOffset, at);
            StoreU16(entry + kEntryBlobLength, length);
        }
        if (!existing) StoreI32(entry + kEntryRow, row);
        // The entry is rewritten after an in-place rewrite as well: it carries
        // the row flags (updated, deleted) that the index must keep.
        bool placed = existing ? Seek(indexFile, (row - 1) * kIndexEntrySize, kSeekSet) : Seek(indexFile, 0, kSeekEnd);
        if (!placed) return kErrRowIndexSeekWrite;
        if (!WriteAll(indexFile, entry, kIndexEntrySize)) return kErrRowIndexWrite;
    } else if (parts == kRowFileIndex) {
        if (indexFile < 0) return 0;
        bool placed = existing ? Seek(indexFile, (row - 1) * kIndexEntrySize, kSeekSet) : Seek(indexFile, 0, kSeekEnd);
        if (!placed) return kErrRowEntrySeek;
        // A null buffer stands for the member `entry`. Given bytes should be one full entry long,
        // because rows are found by multiplying by the entry size.
        if (!buffer) {
            if (!WriteAll(indexFile, entry, kIndexEntrySize)) return kErrRowEntryWrite;
        } else if (!WriteAll(indexFile, buffer, length)) {
            return kErrRowEntryWriteGiven;
        }
    } else {
        return 0;
    }
    // New entries go to the end of the index and the count grows by one, so rows must be added in
    // order. With rowCount at 5, row 6 lands in its slot; row 8 would be stored where row 6 is
    // looked up.
    if (row > rowCount) ++rowCount;
    return 1;
}

// Must agree with what PackByKind writes, since ColumnIO uses it to find where a stored value
// begins. Fields 2 and 8 alone give 4 + 4 + 16 = 24 bytes; with every field present it is 4 + 20 +
// 12 + 16 = 52.
uint16_t CTempCursorFile::AttributeLength(uint32_t flags) {
    uint16_t n = 4;
    for (uint32_t bit : {kAreaField2, kAreaField3, kAreaField7, kAreaField9, kAreaField10}) {
        if (flags & bit) n += 4;
    }
    if (flags & kAreaFields456) n += 12;
    if (flags & kAreaField8) n += kArea8Size;
    return n;
}

// Writes the flag word, then just the fields whose bits are set, then the value, and returns the
// bytes used. Field 8 comes last although it lies before 9 and 10 in the area; UnpackByKind
// depends on this same order. The destination must have room, as nothing is checked here.
uint16_t CTempCursorFile::PackByKind(int16_t kind, const uint8_t* area, const char* value, uint8_t* d, int16_t mode) {
    uint32_t flags = LoadU32(area + kAreaFlag);
    uint8_t* p = d;
    StoreU32(p, flags);
    p += 4;
    auto copy = [&](int offset, int n) {
        std::memcpy(p, area + offset, static_cast<size_t>(n));
        p += n;
    };
    if (flags & kAreaField2) copy(kAreaF2, 4);
    if (flags & kAreaField3) copy(kAreaF3, 4);
    if (flags & kAreaFields456) copy(kAreaF4, 12);
    if (flags & kAreaField7) copy(kAreaF7, 4);
    if (flags & kAreaField9) {
        // Fields 9 and 10 grow from two bytes to four when packed, which is why packed attributes
        // can take 52 bytes where the area has 48.
        StoreU32(p, LoadU16(area + kAreaF9));
        p += 4;
    }
    if (flags & kAreaField10) {
        StoreU32(p, LoadU16(area + kAreaF10));
        p += 4;
    }
    if (flags & kAreaField8) copy(kAreaF8, kArea8Size);
    // A null column stores no value bytes at all, and a call for attributes alone ends here too.
    if ((flags & kAreaNull) || mode == kRowFileIndex || !value) return static_cast<uint16_t>(p - d);
    if (kind == SQL_INTEGER) {
        StoreI32(p, TextToLong(value));
        p += 4;
    } else if (kind == SQL_SMALLINT) {
        // Numbers that do not fit are cut to their low 16 bits: "70000" is stored as 4464.
        StoreI16(p, static_cast<int16_t>(TextToLong(value)));
        p += 2;
    } else {
        // Text keeps its terminator in the blob, so "abc" takes 4 bytes; unpacking finds the end
        // of the value by it.
        size_t n = std::strlen(value) + 1;
        std::memcpy(p, value, n);
        p += n;
    }
    return static_cast<uint16_t>(p - d);
}

uint16_t CTempCursorFile::UnpackByKind(int16_t kind, const uint8_t* packed, uint8_t* area, char* value,
                                       int32_t maximum) {
    const uint8_t* p = packed;
    uint32_t flags = LoadU32(p);
    p += 4;
    // Fields that were not packed must read as zero, so the area is cleared before the present
    // ones are filled in.
    std::memset(area, 0, kColumnAreaSize);
    StoreU32(area + kAreaFlag, flags);
    auto copy = [&](int offset, int n) {
        std::memcpy(area + offset, p, static_cast<size_t>(n));
        p += n;
    };
    if (flags & kAreaField2) copy(kAreaF2, 4);
    if (flags & kAreaField3) copy(kAreaF3, 4);
    if (flags & kAreaFields456) copy(kAreaF4, 12);
    if (flags & kAreaField7) copy(kAreaF7, 4);
    if (flags & kAreaField9) {
        StoreU16(area + kAreaF9, static_cast<uint16_t>(LoadU32(p)));
        p += 4;
    }
    if (flags & kAreaField10) {
        StoreU16(area + kAreaF10, static_cast<uint16_t>(LoadU32(p)));
        p += 4;
    }
    if (flags & kAreaField8) copy(kAreaF8, kArea8Size);
    if (!value) return static_cast<uint16_t>(p - packed);
    char digits[16];
    const char* text = "";
    size_t n = 0;
    // A null column has no value bytes to read, so the text stays empty and the position does not
    // move.
    if (flags & kAreaNull) {
    } else if (kind == SQL_INTEGER || kind == SQL_SMALLINT) {
        int32_t v = kind == SQL_INTEGER ? LoadI32(p) : LoadI16(p);
        p += kind == SQL_INTEGER ? 4 : 2;
        n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits);
        text = digits;
    } else {
        text = reinterpret_cast<const char*>(p);
        n = std::strlen(text);
        p += n + 1;
    }
    // With a maximum of 10, at most 9 characters and the terminator are written; 0 or less sets no
    // limit. The position has already passed the full text, so shortening does not change the
    // returned length.
    if (maximum > 0 && n >= static_cast<size_t>(maximum)) n = static_cast<size_t>(maximum - 1);
    std::memmove(value, text, n);
    value[n] = '\0';
    return static_cast<uint16_t>(p - packed);
}

// Packing and unpacking both take the kind from the owner's column, so its type must not change
// while rows are stored: four bytes packed as SQL_INTEGER would otherwise be read back as text.
uint16_t CTempCursorFile::PackColumn(int16_t column, const uint8_t* area, const char* value, uint8_t* destination,
                                     int16_t mode) {
    return PackByKind(StorageKind(column), area, value, destination, mode);
}

int16_t CTempCursorFile::UnpackColumn(int16_t column, const uint8_t* packed, uint8_t* area, char* value,
                                      int16_t maximum) {
    return static_cast<int16_t>(UnpackByKind(StorageKind(column), packed, area, value, maximum));
}

void CTempCursorFile::HeaderToBlob(const uint8_t* record, uint8_t* blob) {
    std::memcpy(blob, record + kHdrRowFlags, kBlobHeaderSize);
    // This replaces the row flags just copied to the first four bytes. The flags live in the index
    // entry instead, and BlobToHeader fetches them from there.
    std::memcpy(blob, record + kHdrBlobField, 4);
}

// The record number, the parent and the flags come from `entry`, the rest from the blob, so
// `entry` must have been loaded for the same row before this runs.
void CTempCursorFile::BlobToHeader(const uint8_t* blob, uint8_t* record) {
    std::memcpy(record + kHdrRecordNumber, entry + kEntryRow, 4);
    std::memcpy(record + kHdrParentRecord, entry + kEntryParent, 4);
    std::memcpy(record + kHdrRowFlags, entry + kEntryFlags, 4);
    std::memcpy(record + kHdrColumnCount, blob + 4, kBlobHeaderSize - 4);
    std::memcpy(record + kHdrBlobField, blob, 4);
}

// Builds the header, an offset table and the packed columns, and returns the total length. It also
// puts the record's flags and parent into `entry`, which WriteEntry later stores.
uint16_t CTempCursorFile::PackRecord(const uint8_t* record, uint8_t* blob) {
    HeaderToBlob(record, blob);
    std::memcpy(entry + kEntryFlags, record + kHdrRowFlags, 4);
    std::memcpy(entry + kEntryParent, record + kHdrParentRecord, 4);
    auto c = static_cast<int16_t>(ownerCursor ? ownerCursor->columns.size() : 0);
    // The table has one offset more than there are columns. With 3 columns it takes 8 bytes, and
    // the first column starts right behind it.
    uint16_t at = static_cast<uint16_t>(kBlobHeaderSize + 2 * (c + 1));
    for (int16_t i = 1; i <= c; ++i) {
        CColumn* column = ownerCursor->GetColumn(i);
        StoreU16(blob + kBlobHeaderSize + 2 * (i - 1), at);
        // A column's attribute area is the 48 bytes just before its value in the record.
        const uint8_t* area = record + column->valueOffset - kColumnAreaSize;
        at = static_cast<uint16_t>(at + PackColumn(i, area, reinterpret_cast<const char*>(record + column->valueOffset),
                                                   blob + at, kRowFileBoth));
    }
    // The extra offset marks the end of the last column, so a column's length is always the next
    // offset less its own.
    StoreU16(blob + kBlobHeaderSize + 2 * c, at);
    return at;
}

int16_t CTempCursorFile::UnpackRecord(const uint8_t* blob, uint8_t* record) {
    BlobToHeader(blob, record);
    auto c = static_cast<int16_t>(ownerCursor ? ownerCursor->columns.size() : 0);
    for (int16_t i = 1; i <= c; ++i) {
        CColumn* column = ownerCursor->GetColumn(i);
        uint8_t* area = record + column->valueOffset - kColumnAreaSize;
        // Bounded by the column's buffer, so that a row never writes past its value.
        UnpackColumn(i, blob + LoadU16(blob + kBlobHeaderSize + 2 * (i - 1)), area,
                     reinterpret_cast<char*>(record + column->valueOffset), static_cast<int16_t>(column->bufferSize));
    }
    return 0;
}

// With the files closed the answer is 0 and the record is left untouched; a row outside 1 to
// rowCount gives kRtEndOfData.
int16_t CTempCursorFile::ReadRecord(int32_t row, uint8_t* record) {
    if (!RowFilesOpen()) return 0;
    if (row < 1 || row > rowCount) return kRtEndOfData;
    if (int16_t rc = ReadEntry(row, recordWork, kRowFileBoth); rc < 0) return rc;
    return UnpackRecord(recordWork, record);
}

int16_t CTempCursorFile::WriteRecord(int32_t row, uint8_t* record) {
    if (!RowFilesOpen()) return 0;
    uint16_t length = PackRecord(record, recordWork);
    return WriteEntry(row, recordWork, length, kRowFileBoth);
}

// Works on the whole row: the blob is read into recordWork, one column is taken out or replaced,
// and for a write the blob goes back through WriteEntry. Success is 1; 0 means the files are
// closed or a write came without an area.
int16_t CTempCursorFile::ColumnIO(int32_t row, int16_t column, uint8_t* area, char* value, int16_t write,
                                  int16_t maximum) {
    if (!RowFilesOpen()) return 0;
    if (row < 1 || row > rowCount) return kRtEndOfData;
    auto c = static_cast<int16_t>(ownerCursor ? ownerCursor->columns.size() : 0);
    if (column < 1 || column > c) return kRtEndOfData;
    if (int16_t rc = ReadEntry(row, recordWork, kRowFileBoth); rc < 0) return rc;
    uint8_t* offsets = recordWork + kBlobHeaderSize;
    uint16_t oldAt = LoadU16(offsets + 2 * (column - 1));
    uint16_t oldEnd = LoadU16(offsets + 2 * column);
    uint16_t total = LoadU16(offsets + 2 * c);
    if (!write) {
        // The attributes are unpacked into a local area, so a caller that wants just the value may
        // pass a null area.
        uint8_t own[kColumnAreaSize];
        UnpackColumn(column, recordWork + oldAt, own, (value && !(area && !value)) ? value : nullptr, maximum);
        if (area) std::memcpy(area, own, kColumnAreaSize);
        return 1;
    }
    if (!area) return 0;
    int16_t mode = static_cast<int16_t>((value ? 1 : 0) | 2);
    std::string bounded;
    if (value) {
        bounded = value;
        uint16_t room = ValueRoom(column);
        // A value is cut to the column's buffer: with room for 10 bytes, 9 characters remain and
        // the terminator takes the last.
        if (room > 0 && bounded.size() >= room) bounded.resize(room - 1u);
    }
    uint32_t newFlags = LoadU32(area);
    uint16_t newLength = PackColumn(column, area, value ? bounded.c_str() : nullptr, columnWork, mode);
    // When attributes alone are written, the stored value is carried over behind them. If the old
    // column had 8 bytes of attributes and 4 of value and the new attributes take 12, the column
    // becomes 16 bytes. If the new flags say null, the old value is dropped.
    if (!value && !(newFlags & kAreaNull)) {
        uint16_t oldAttributes = AttributeLength(LoadU32(recordWork + oldAt));
        uint16_t oldValue = static_cast<uint16_t>(oldEnd - oldAt - std::min<uint16_t>(oldAttributes, oldEnd - oldAt));
        if (newLength + oldValue > columnWorkLength) return kErrRowDataWrite;
        std::memcpy(columnWork + newLength, recordWork + oldAt + oldAttributes, oldValue);
        newLength = static_cast<uint16_t>(newLength + oldValue);
    }
    int32_t delta = static_cast<int32_t>(newLength) - (oldEnd - oldAt);
    if (total + delta > recordWorkLength) return kErrRowDataWrite;
    // The later columns must move before the new bytes are copied in, or a longer column would
    // overwrite them. For a column growing from 12 to 16 bytes the tail moves by 4; if it is
    // column 2 of 3, the start of column 3 and the end offset each grow by 4, while its own start
    // stays.
    if (delta != 0) {
        std::memmove(recordWork + oldEnd + delta, recordWork + oldEnd, static_cast<size_t>(total - oldEnd));
        for (int16_t i = column + 1; i <= c + 1; ++i) {
            StoreU16(offsets + 2 * (i - 1), static_cast<uint16_t>(LoadU16(offsets + 2 * (i - 1)) + delta));
        }
    }
    std::memcpy(recordWork + oldAt, columnWork, newLength);
    int16_t rc = WriteEntry(row, recordWork, static_cast<uint16_t>(total + delta), kRowFileBoth);
    return rc < 0 ? rc : 1;
}

int16_t CTempCursorFile::RowHeaderIO(int32_t row, uint8_t* record, int16_t write) {
    if (!RowFilesOpen()) return 0;
    if (row < 1 || row > rowCount) return kRtEndOfData;
    if (int16_t rc = ReadEntry(row, recordWork, kRowFileBoth); rc < 0) return rc;
    if (write) {
        HeaderToBlob(record, recordWork);
        std::memcpy(entry + kEntryParent, record + kHdrParentRecord, 4);
        std::memcpy(entry + kEntryFlags, record + kHdrRowFlags, 4);
        // The stored length is passed back unchanged, so the blob is rewritten in place and never
        // moves.
        int16_t rc = WriteEntry(row, recordWork, LoadU16(entry + kEntryBlobLength), kRowFileBoth);
        return rc < 0 ? rc : 0;
    }
    BlobToHeader(recordWork, record);
    return 0;
}

// Turns a logical number into a physical one by stepping over the deleted ranges, which are sorted
// by physical start. With rows 3 to 4 and 8 deleted, logical 6 becomes 8 after the first range and
// 9 after the second.
int32_t CTempCursorFile::MapRecordNumber(int32_t x) const {
    for (int16_t j = 0; j < ranges; ++j) {
        if (rangeStart[j] > x) break;
        x += rangeCount[j];
    }
    return x;
}

// The reverse mapping; a deleted row gives 0. The comparisons use the physical number, not the
// reduced one, because the ranges hold physical starts. With rows 3 to 4 and 8 deleted, 9 gives 6
// and 4 gives 0.
int32_t CTempCursorFile::UnmapRecordNumber(int32_t p) const {
    int32_t r = p;
    for (int16_t j = 0; j < ranges; ++j) {
        if (rangeStart[j] > p) break;
        if (p < rangeStart[j] + rangeCount[j]) return 0;
        r -= rangeCount[j];
    }
    return r;
}

// Adds a physical row to the ranges and keeps them sorted, as both mappings need. A row next to a
// range extends it, even when the table is full. Ranges that come to touch stay separate, which
// the mappings handle. A row already covered changes nothing.
int16_t CTempCursorFile::MarkRecordDeleted(int32_t p) {
    int16_t j = 0;
    for (; j < ranges; ++j) {
        int32_t s = rangeStart[j], k = rangeCount[j];
        if (p >= s && p < s + k) return 0;
        if (p == s + k) {
            ++rangeCount[j];
            return 0;
        }
        if (p + 1 == s) {
            --rangeStart[j];
            ++rangeCount[j];
            return 0;
        }
        if (p < s - 1) break;
    }
    if (ranges >= kMaxDeletedRanges) return kErrRowRangesFull;
    // Entries are shifted from the top down so that none is overwritten before it has been copied,
    // which frees slot j.
    for (int16_t m = ranges; m > j; --m) {
        rangeStart[m] = rangeStart[m - 1];
        rangeCount[m] = rangeCount[m - 1];
    }
    rangeStart[j] = p;
    rangeCount[j] = 1;
    ++ranges;
    return 0;
}

// Takes handles, names and ownership, but not the row count, ranges or work buffers. The source
// still counts as owner until its ForgetFiles is called; otherwise closing it would close and
// delete files now used here.
void CTempCursorFile::TakeOverFiles(int16_t which, CTempCursorFile* source) {
    if (!source) return;
    // Flushing comes before the names are copied, because making a reserved file can change its
    // name in the source's buffer.
    source->FlushFiles();
    if (which & kRowFileData) {
        dataFile = source->dataFile;
        StrCopyN(dataName, source->dataName, kRowFileNameSize);
        ownership |= kRowFileData;
    }
    if (which & kRowFileIndex) {
        indexFile = source->indexFile;
        StrCopyN(indexName, source->indexName, kRowFileNameSize);
        ownership |= kRowFileIndex;
    }
}

int16_t CTempCursorFile::FlushFiles() {
    if (dataFile >= 0 && !FlushFile(dataFile)) return kErrRowDataWrite;
    if (indexFile >= 0 && !FlushFile(indexFile)) return kErrRowIndexWrite;
    return 0;
}

int16_t CTempCursorFile::FlushFilesOnDisk() {
    bool onDisk = (dataFile >= 0 && FileMade(dataFile)) || (indexFile >= 0 && FileMade(indexFile));
    // Once either file exists both are flushed, which also makes the other one; while neither
    // exists the rows stay in memory.
    return onDisk ? FlushFiles() : 0;
}

bool CTempCursorFile::FilesMade() const {
    return (dataFile < 0 || FileMade(dataFile)) && (indexFile < 0 || FileMade(indexFile));
}

// Lets go without closing or deleting, for files that another object has taken over. The state
// kept for the handle remains for the new owner.
void CTempCursorFile::ForgetFiles(int16_t which) {
    if (which & kRowFileData) {
        dataFile = -1;
        dataName[0] = '\0';
        ownership &= ~kRowFileData;
        ReleaseWorkBuffers();
    }
    if (which & kRowFileIndex) {
        indexFile = -1;
        indexName[0] = '\0';
        ownership &= ~kRowFileIndex;
    }
}

// ---------------------------------------------------------------- view file

CTempViewFile::CTempViewFile() = default;

CTempViewFile::~CTempViewFile() { CTempViewFile::Close(kRowFileBoth); }

int16_t CTempViewFile::Open(CRecordObject* owner, int16_t dataHandle, int16_t indexHandle) {
    return CTempCursorFile::Open(owner, dataHandle, indexHandle);
}

int16_t CTempViewFile::OpenView(RowFileView* view, int16_t dataHandle, int16_t indexHandle) {
    if (!view) return kErrRowDataOpen;
    // The source cursor becomes the owner, so shared columns are unpacked by the kinds with which
    // that cursor packed them.
    if (int16_t rc = CTempCursorFile::Open(view->SourceCursor(), dataHandle, indexHandle); rc < 0) return rc;
    if (view->OwnColumnCount() > 0) {
        deltaFile = OpenTemp("VwD", deltaName);
        if (deltaFile < 0) {
            CTempCursorFile::Close(kRowFileBoth);
            // Closing frees the work buffers only with an owned data file, so a borrowed one needs
            // this separate release.
            ReleaseWorkBuffers();
            return kErrDeltaOpen;
        }
    }
    // Set last: while ownerView is null, ReadRecord and WriteRecord return 0 without doing
    // anything.
    ownerView = view;
    return 0;
}

int16_t CTempViewFile::Close(int16_t which) {
    CTempCursorFile::Close(which);
    // The delta file goes whichever part is named, even when just the index is closed.
    if (deltaFile >= 0) {
        CloseOwnFile(deltaFile, deltaName);
        deltaFile = -1;
    }
    if (which == kRowFileData || which == kRowFileBoth) {
        ownerView = nullptr;
        ReleaseWorkBuffers();
    }
    return 1;
}

int16_t CTempViewFile::FlushFiles() {
    if (int16_t rc = CTempCursorFile::FlushFiles(); rc < 0) return rc;
    if (deltaFile >= 0 && !FlushFile(deltaFile)) return kErrDeltaWrite;
    return 0;
}

// Runs once per blob: with delta 0 it fills the columns that come from the source and empties the
// view's own, and with delta 1 it fills those own columns from the delta blob. The passes must
// come in that order, or the first would wipe the second's values.
int16_t CTempViewFile::UnpackViewRecord(const uint8_t* blob, uint8_t* record, int16_t delta) {
    if (!ownerView) return 0;
    std::memcpy(record + kHdrRecordNumber, entry + kEntryRow, 4);
    std::memcpy(record + kHdrParentRecord, entry + kEntryParent, 4);
    std::memcpy(record + kHdrRowFlags, entry + kEntryFlags, 4);
    std::memcpy(record + kHdrColumnCount, blob + 4, 14);
    // Bytes 0 to 3 and 18 to 19 of the blob's header are not copied, so the record keeps what it
    // had in the matching places.
    std::memcpy(record + kHdrGroupState, blob + 20, 4);
    CRecordObject* view = ownerView->ViewRecord();
    auto count = static_cast<int16_t>(view ? view->columns.size() : 0);
    int16_t own = 0;
    for (int16_t i = 1; i <= count; ++i) {
        CColumn* column = view->GetColumn(i);
        int16_t source = ownerView->SourceColumnOf(i);
        uint8_t* area = record + column->valueOffset - kColumnAreaSize;
        char* value = reinterpret_cast<char*>(record + column->valueOffset);
        if (delta == 0 && source > 0) {
            const uint8_t* packed = blob + LoadU16(blob + kBlobHeaderSize + 2 * (source - 1));
            UnpackByKind(StorageKind(source), packed, area, value, column->bufferSize);
        } else if (delta == 0 && source == 0) {
            // An own column starts empty; a delta, when read, fills it.
            std::memset(area, 0, kColumnAreaSize);
            if (column->bufferSize > 0) value[0] = '\0';
        } else if (delta == 1 && source == 0) {
            // The delta's offset table counts own columns alone. If a view's columns have sources
            // 2, 0, 1, 0, column 2 uses slot 0 and column 4 uses slot 1.
            const uint8_t* packed = blob + LoadU16(blob + kBlobHeaderSize + 2 * own);
            UnpackByKind(column->sqlType, packed, area, value, column->bufferSize);
            ++own;
        }
    }
    return 0;
}

uint16_t CTempViewFile::PackViewRecord(const uint8_t* record, uint8_t* blob, int16_t delta) {
    std::memcpy(blob, record + kHdrRowFlags, kBlobHeaderSize);
    // With no own columns to pack, the blob is the header and a single offset holding the total
    // length.
    if (delta == 0 || !ownerView) {
        uint16_t total = kBlobHeaderSize + 2;
        StoreU16(blob + kBlobHeaderSize, total);
        return total;
    }
    CRecordObject* view = ownerView->ViewRecord();
    int16_t k = ownerView->OwnColumnCount();
    auto at = static_cast<uint16_t>(kBlobHeaderSize + 2 * (k + 1));
    int16_t own = 0;
    auto count = static_cast<int16_t>(view ? view->columns.size() : 0);
    // The own columns are packed in view order, the order in which UnpackViewRecord counts them
    // when reading.
    for (int16_t i = 1; i <= count && own < k; ++i) {
        if (ownerView->SourceColumnOf(i) != 0) continue;
        CColumn* column = view->GetColumn(i);
        StoreU16(blob + kBlobHeaderSize + 2 * own, at);
        const uint8_t* area = record + column->valueOffset - kColumnAreaSize;
        at = static_cast<uint16_t>(at + PackByKind(column->sqlType, area,
                                                   reinterpret_cast<const char*>(record + column->valueOffset),
                                                   blob + at, kRowFileBoth));
        ++own;
    }
    StoreU16(blob + kBlobHeaderSize + 2 * k, at);
    return at;
}

int16_t CTempViewFile::ReadRecord(int32_t row, uint8_t* record) {
    if (!RowFilesOpen() || !ownerView) return 0;
    if (row < 1 || row > rowCount) return kRtEndOfData;
    if (int16_t rc = ReadEntry(row, recordWork, kRowFileBoth); rc < 0) return rc;
    UnpackViewRecord(recordWork, record, 0);
    // If there is no deltaBuffer, the own columns stay empty as the first pass left them. With
    // one, the delta's header bytes also replace those taken from the source's blob.
    if (ownerView->OwnColumnCount() > 0 && deltaFile >= 0 && deltaBuffer) {
        if (!Seek(deltaFile, LoadI32(entry + kEntryDeltaOffset), kSeekSet)) return kErrDeltaSeekRead;
        if (!ReadAll(deltaFile, deltaBuffer, LoadU16(entry + kEntryDeltaLength))) return kErrDeltaRead;
        UnpackViewRecord(deltaBuffer, record, 1);
    }
    return 0;
}

// Writes no row data of its own: the index entry points at the source's blob, and just the own
// columns go into the delta file. The delta is placed first because the entry needs its offset and
// length.
int16_t CTempViewFile::WriteRecord(int32_t row, uint8_t* record) {
    if (indexFile < 0 || !ownerView) return 0;
    bool ownColumns = ownerView->OwnColumnCount() > 0;
    if (ownColumns && deltaFile < 0) return 0;
    bool existing = row >= 1 && row <= rowCount;
    if (existing) {
        if (int16_t rc = ReadEntry(row, nullptr, kRowFileIndex); rc < 0) return rc;
    } else {
        // A new row starts from a cleared entry, or it would inherit the values of the row handled
        // before.
        std::memset(entry, 0, sizeof entry);
    }
    uint16_t deltaLength = 0;
    int32_t deltaOffset = 0;
    if (ownColumns) {
        if (existing && deltaBuffer) {
            deltaLength = PackViewRecord(record, deltaBuffer, 1);
            // The entry records the new length even after a rewrite in place, unlike WriteEntry. A
            // delta of 60 bytes rewritten with 50 counts as 50, so 55 bytes would then be
            // appended.
            bool inPlace = deltaLength <= LoadU16(entry + kEntryDeltaLength);
            bool sought = inPlace ? Seek(deltaFile, LoadI32(entry + kEntryDeltaOffset), kSeekSet, &deltaOffset)
                                  : Seek(deltaFile, 0, kSeekEnd, &deltaOffset);
            if (!sought) return kErrDeltaSeekWrite;
            if (!WriteAll(deltaFile, deltaBuffer, deltaLength)) return kErrDeltaWrite;
        } else if (!Seek(deltaFile, 0, kSeekEnd, &deltaOffset)) {
            return kErrDeltaSeekWrite;
        }
    }
    const uint8_t* source = ownerView->SourceEntry();
    StoreI32(entry + kEntryRow, row);
    StoreU16(entry + kEntryDeltaLength, deltaLength);
    StoreI32(entry + kEntryDeltaOffset, deltaOffset);
    // Without a source entry an existing row keeps its old blob reference, and a new one keeps the
    // zeros.
    if (source) {
        std::memcpy(entry + kEntryBlobOffset, source + kEntryBlobOffset, 4);
        std::memcpy(entry + kEntryBlobLength, source + kEntryBlobLength, 2);
        std::memcpy(entry + kEntryParent, source + kEntryParent, 4);
    }
    // Flags travel with every write, so that updated and deleted marks reach the index.
    std::memcpy(entry + kEntryFlags, record + kHdrRowFlags, 4);
    bool placed = existing ? Seek(indexFile, (row - 1) * kIndexEntrySize, kSeekSet) : Seek(indexFile, 0, kSeekEnd);
    if (!placed) return kErrViewIndexSeek;
    if (!WriteAll(indexFile, entry, kIndexEntrySize)) return kErrViewIndexWrite;
    // As in the cursor's file, a new entry goes to the end of the index, so new rows must arrive
    // in order.
    if (!existing) ++rowCount;
    return 0;
}
