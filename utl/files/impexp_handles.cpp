// The import/export handle table and the CIMP_/CEXP_ exports. The table is
// library data shared by every task of the process, as the library's data
// segment was; one task runs at a time, so it needs no lock.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "impexp_format.h"

namespace kvutl::impexp {

namespace {
// Keeps open import and export files in a fixed table of format objects and puts a C-style
// interface over it, in which a handle is simply the index of a slot. Opening takes a free slot,
// builds the object for the requested format and opens it. Every later call looks the handle up
// again and forwards to that object, with Guarded around it to turn exceptions into return codes.
// A parallel array remembers which files an export writes and whether a write failed. Closing uses
// that record to delete an incomplete export before it frees the slot.
std::array<CFormatFile*, kImpExpMaxHandles> g_files{};

// The files an export writes, and whether a write of it failed: an export that
// could not be written whole is removed when it is closed, so that no file is
// left that could be taken for the complete export.
struct ExportFiles {
    // Empty for an import, which is what keeps NoteOutcome and closing from touching a file that
    // was only read.
    std::vector<std::string> names;
    bool failed = false;
};
std::array<ExportFiles, kImpExpMaxHandles> g_exports{};

// Overwrites whatever the slot's previous user left, then lists the files that closing may have to
// delete. For a table opened as "out.txt" the list becomes "out.DBF" and "out.DBT". A name that
// MakeFileName rejects is left out.
void NoteExport(ImpExpHandle slot, const char* fileName, int16_t format) {
    ExportFiles& e = g_exports[slot];
    e = ExportFiles{};
    char name[kImpMaxFileName + 1] = "";
    switch (format) {
    case IMPEXP_DBF:
        if (MakeFileName(fileName, "DBF", name) == 0) e.names.push_back(name);
        // The memo file is listed whether or not one gets written; closing skips a name that is no
        // regular file.
        if (MakeFileName(fileName, "DBT", name) == 0) e.names.push_back(name);
        break;
    case IMPEXP_WK1:
        if (MakeFileName(fileName, "WK1", name) == 0) e.names.push_back(name);
        break;
    default:
        if (fileName) e.names.push_back(fileName);
        break;
    }
}

// Passes the result through unchanged so that it can wrap a call in a return statement. Only a
// file error marks the export as failed: a rejected value or argument leaves the flag alone. The
// flag stays set until the record is reset, so later successful writes do not rescue the export.
int16_t NoteOutcome(ImpExpHandle handle, int16_t rc) {
    if (rc == IMPEXP_FILE_ERROR && handle < g_exports.size() && !g_exports[handle].names.empty()) {
        g_exports[handle].failed = true;
    }
    return rc;
}

std::unique_ptr<CFormatFile> MakeFormat(int16_t format) {
    switch (format) {
    case IMPEXP_CDF:
        return std::make_unique<CCdfFile>();
    case IMPEXP_SDF:
        return std::make_unique<CSdfFile>();
    case IMPEXP_DBF:
        return std::make_unique<CDbfFile>();
    case IMPEXP_WK1:
        return std::make_unique<CWk1File>();
    default:
        return nullptr;
    }
}

// Runs an export body: no exception leaves the library.
template <class Body>
int16_t Guarded(Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return IMPEXP_NO_HANDLE;
    } catch (...) {
        return IMPEXP_FILE_ERROR;
    }
}

// Takes a slot first and gives it back if the format's Open reports an error, so a refused open
// uses up no handle. Slot 0 is a valid handle and also the value stored on failure, so callers
// must test the return code, not the handle.
int16_t OpenFile(const char* fileName, ImpExpHandle* handle, int16_t format, const void* options, int16_t mode) {
    if (!handle) return IMPEXP_BAD_ARGUMENT;
    ImpExpHandle slot = 0;
    CFormatFile* file = nullptr;
    if (int16_t rc = ImpExpCreateHandle(format, &slot, &file); rc) {
        *handle = 0;
        return rc;
    }
    int16_t rc = file->Open(fileName, mode, static_cast<const ImpExpOptions*>(options));
    if (rc) {
        ImpExpFreeHandle(slot);
        *handle = 0;
        return rc;
    }
    // The record is set up only after Open succeeded, so a refused export never lists files for
    // deletion.
    if (mode == kImpModeExport) {
        NoteExport(slot, fileName, format);
    } else {
        g_exports[slot] = ExportFiles{};
    }
    *handle = slot;
    return IMPEXP_OK;
}
}  // namespace

// Uses the lowest free slot, so a handle value is reused soon after it is freed. The outputs are
// written only on success.
int16_t ImpExpCreateHandle(int16_t format, ImpExpHandle* slot, CFormatFile** file) {
    if (format < IMPEXP_CDF || format > IMPEXP_WK1) return IMPEXP_BAD_ARGUMENT;
    for (size_t i = 0; i < g_files.size(); ++i) {
        if (g_files[i]) continue;
        std::unique_ptr<CFormatFile> made;
        // Caught here because this function can be called without Guarded around it.
        try {
            made = MakeFormat(format);
        } catch (const std::bad_alloc&) {
            return IMPEXP_NO_HANDLE;
        }
        // From here the table owns the object through a raw pointer, until ImpExpFreeHandle
        // deletes it.
        g_files[i] = made.release();
        *slot = static_cast<ImpExpHandle>(i);
        *file = g_files[i];
        return IMPEXP_OK;
    }
    return IMPEXP_NO_HANDLE;
}

// Rejects an index beyond the table as well as a free slot, and leaves the output untouched in
// both cases. The pointer it hands out is borrowed: it dies when the handle is freed.
int16_t ImpExpGetHandle(ImpExpHandle handle, CFormatFile** file) {
    if (handle >= g_files.size() || !g_files[handle]) return IMPEXP_BAD_ARGUMENT;
    *file = g_files[handle];
    return IMPEXP_OK;
}

int16_t ImpExpFreeHandle(ImpExpHandle handle) {
    CFormatFile* file = nullptr;
    if (int16_t rc = ImpExpGetHandle(handle, &file); rc) return rc;
    // The slot is emptied before the delete, so the table never points at a destroyed object.
    g_files[handle] = nullptr;
    delete file;
    return IMPEXP_OK;
}

}  // namespace kvutl::impexp

using kvutl::impexp::CFormatFile;
using kvutl::impexp::Guarded;
using kvutl::impexp::ImpExpGetHandle;

KV_EXPORT int16_t CIMP_OPEN(const char* fileName, ImpExpHandle* handle, int16_t format, const void* options) {
    return Guarded([&] { return kvutl::impexp::OpenFile(fileName, handle, format, options, kImpModeImport); });
}

KV_EXPORT int16_t CEXP_OPEN(const char* fileName, ImpExpHandle* handle, int16_t format, const void* options) {
    return Guarded([&] { return kvutl::impexp::OpenFile(fileName, handle, format, options, kImpModeExport); });
}

// The order matters: close the file, delete a failed export, and only then reset the record and
// free the slot.
KV_EXPORT int16_t CIMPEXP_CLOSE(ImpExpHandle handle) {
    return Guarded([&]() -> int16_t {
        CFormatFile* file = nullptr;
        if (int16_t rc = ImpExpGetHandle(handle, &file); rc) return rc;
        // The result of closing counts as a write outcome too, so an error that shows up only here
        // still condemns the export.
        int16_t rc = kvutl::impexp::NoteOutcome(handle, file->Close());
        kvutl::impexp::ExportFiles& e = kvutl::impexp::g_exports[handle];
        // Tested before the close result, because an export whose earlier write failed must go
        // even when closing succeeds.
        if (e.failed) {
            // Only a file the export made: never a device such as /dev/full.
            for (const std::string& name : e.names) {
                std::error_code ec;
                // The error_code overloads keep a missing or undeletable file from throwing, which
                // would skip the remaining names and the release of the handle.
                if (std::filesystem::is_regular_file(name, ec)) std::filesystem::remove(name, ec);
            }
            // If the close failed the handle stays open, and a second attempt must not delete a
            // file created under the same name in the meantime.
            e.names.clear();
        }
        // A failed close keeps the slot occupied, so the caller can close the same handle again.
        if (rc) return rc;
        e = kvutl::impexp::ExportFiles{};
        return kvutl::impexp::ImpExpFreeHandle(handle);
    });
}

KV_EXPORT int16_t CIMP_GETRECINFO(ImpExpHandle handle, int16_t* columns, int32_t* records) {
    return Guarded([&]() -> int16_t {
        CFormatFile* file = nullptr;
        if (int16_t rc = ImpExpGetHandle(handle, &file); rc) return rc;
        if (!columns || !records) return IMPEXP_BAD_ARGUMENT;
        return file->GetRecInfo(columns, records);
    });
}

// Describes a column of an open dBASE table; other formats are refused. Columns count from 1, and
// each output pointer may be null if the caller does not want that value.
KV_EXPORT int16_t CIMP_DESCRIBECOL(ImpExpHandle handle, uint16_t column, char* nameBuffer, uint16_t bufferSize,
                                   int16_t* nameLength, int16_t* sqlType, int32_t* precision, int16_t* scale,
                                   int16_t* nullable, int32_t* displaySize) {
    return Guarded([&]() -> int16_t {
        CFormatFile* file = nullptr;
        if (int16_t rc = ImpExpGetHandle(handle, &file); rc) return rc;
        if (file->Format() != IMPEXP_DBF) return IMPEXP_BAD_ARGUMENT;
        if (file->State() == kImpStateClosed) return IMPEXP_WRONG_STATE;
        const auto& columns = file->Columns();
        if (column < 1 || column > columns.size()) return IMPEXP_BAD_ARGUMENT;
        const ImpExpColumn& c = columns[column - 1];
        size_t length = strnlen(c.name, kImpColumnNameSize);
        // Counts the terminator and ignores truncation: for "PRICE" and a 4-byte buffer the caller
        // gets "PRI" and a length of 6, which is the buffer size it needs.
        if (nameLength) *nameLength = static_cast<int16_t>(length + 1);
        if (nameBuffer && bufferSize > 0) {
            size_t n = std::min<size_t>(length, bufferSize - 1);
            std::memcpy(nameBuffer, c.name, n);
            nameBuffer[n] = 0;
        }
        // A memo holds up to 64 KiB whatever its field's width.
        constexpr int32_t kMemoSize = 65536;
        bool memo = c.sqlType == IMP_SQL_VARCHAR;
        if (sqlType) *sqlType = c.sqlType;
        if (precision) *precision = memo ? kMemoSize : c.width;
        if (scale) *scale = c.scale;
        if (nullable) *nullable = c.nullable;
        if (displaySize) *displaySize = memo ? kMemoSize : c.displaySize;
        return IMPEXP_OK;
    });
}

KV_EXPORT int16_t CEXP_DESCRIBECOL(ImpExpHandle handle, uint16_t column, const char* name, const char* defaultText,
                                   int16_t sqlType, int32_t width, int16_t scale, int16_t nullable) {
    return Guarded([&]() -> int16_t {
        CFormatFile* file = nullptr;
        if (int16_t rc = ImpExpGetHandle(handle, &file); rc) return rc;
        return file->DeclareColumn(column, name, defaultText, sqlType, width, scale, nullable);
    });
}

KV_EXPORT int16_t CIMP_FETCH(ImpExpHandle handle, int16_t* percent) {
    return Guarded([&]() -> int16_t {
        CFormatFile* file = nullptr;
        if (int16_t rc = ImpExpGetHandle(handle, &file); rc) return rc;
        if (!percent) return IMPEXP_BAD_ARGUMENT;
        return file->Fetch(percent);
    });
}

// Unlike the column description, every output is required here, and a zero-sized buffer is refused
// before the format object sees it.
KV_EXPORT int16_t CIMP_GETDATA(ImpExpHandle handle, uint16_t column, void* buffer, uint16_t bufferSize,
                               uint16_t* length, int16_t reserved, int16_t* nullFlag) {
    return Guarded([&]() -> int16_t {
        CFormatFile* file = nullptr;
        if (int16_t rc = ImpExpGetHandle(handle, &file); rc) return rc;
        if (!buffer || bufferSize == 0 || !length || !nullFlag) return IMPEXP_BAD_ARGUMENT;
        return file->GetData(column, static_cast<char*>(buffer), bufferSize, length, reserved, nullFlag);
    });
}

KV_EXPORT int16_t CEXP_PUTDATA(ImpExpHandle handle, uint16_t column, const void* data, uint16_t length,
                               int16_t reserved, int16_t nullFlag) {
    return Guarded([&]() -> int16_t {
        CFormatFile* file = nullptr;
        if (int16_t rc = ImpExpGetHandle(handle, &file); rc) return rc;
        // The completion of a record (null data, length 0) is Write's own request.
        if (!nullFlag && (!data || length == 0)) return IMPEXP_BAD_VALUE;
        return kvutl::impexp::NoteOutcome(
            handle, file->PutData(column, static_cast<const char*>(data), length, reserved, nullFlag));
    });
}

KV_EXPORT int16_t CEXP_WRITE(ImpExpHandle handle) {
    return Guarded([&]() -> int16_t {
        CFormatFile* file = nullptr;
        if (int16_t rc = ImpExpGetHandle(handle, &file); rc) return rc;
        return kvutl::impexp::NoteOutcome(handle, file->Write());
    });
}
