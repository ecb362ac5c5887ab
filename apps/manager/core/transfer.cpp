// The import and export engine: it chooses the source (an import file, a
// table of a data source or the workspace), prepares the target (a table,
// a new table or an export file), opens the source and hands both to the
// transfer. Files are read and written by the run-time's import and export
// streams; the engine reads no file format itself.
#include <cstring>
#include <vector>

#include "data_objects.h"
#include "kv/rt_errors.h"
#include "kvlib/bindings.h"
#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "narvel_app.h"
#include "odbc_headers.h"
#include "transfer.h"
#include "win/dialogs.h"
#include "win/user.h"

namespace narvel {

namespace {

// The kind tells KVBUILD how to take its source text: kKindSelect for a SELECT statement,
// kKindImportFile for the text of an import file.
constexpr int16_t kKindSelect = 3, kKindImportFile = 7;
constexpr int32_t kAccessInsert = 2;
constexpr int16_t kEndOfData = -300;
// A value that does not fit ends the transfer with the run-time's own truncation code, so a caller
// handles one code whether the source or the engine noticed the cut.
constexpr int16_t kValueTooLong = kRtErrTruncatedFirst;
// The bit of a caller binding's indicator that tells of a cut value.
constexpr int32_t kIndicatorTruncated = 0x10;

// The run's own source stream: deleted on every way out.
struct ImportCursor {
    RtHandle handle = 0;
    // Set only after the create call succeeded; until then the handle is 0 and must not be
    // deleted.
    bool created = false;
    // Clears the flag before the call, so an explicit Delete, whose code the caller wants, is not
    // followed by a second one from the destructor.
    int16_t Delete() {
        if (!created) return 0;
        created = false;
        return KVDELETEDATASTREAM(handle);
    }
    ~ImportCursor() { Delete(); }
};

// "ORDERS.TXT" gives "ORDERS"; without a dot find returns npos and the whole title is kept.
std::string TitleBeforeDot(const std::string& title) { return title.substr(0, title.find('.')); }

}  // namespace

// A column counts as long by its ODBC type (-1 long text, -4 long binary) or because its precision
// exceeds its length. Length 254 with precision 1000 gives 1000, precision 100000 gives 32767, and
// a long column with neither length nor precision gives 4095. The result lies between 1 and
// kLongValueLimit, which the callers' buffer arithmetic relies on.
int32_t TransferSliceLength(const KVCOLINFO& info) {
    auto length = static_cast<int32_t>(info.length);
    auto precision = static_cast<int32_t>(info.precision);
    bool longColumn = info.sqlType == -1 || info.sqlType == -4 || precision > length;
    if (longColumn && precision > 0) length = std::max(length, std::min(precision, kLongValueLimit));
    if (length <= 0) length = kDefaultSliceLength;
    return std::min(length, kLongValueLimit);
}

// One slot size serves the three date kinds, so the bind may pass the slot's size without asking
// which structure goes in.
static_assert(sizeof(TransferDateSlot) >= sizeof(TIMESTAMP_STRUCT) && sizeof(TIMESTAMP_STRUCT) >= sizeof(DATE_STRUCT) &&
              sizeof(TIMESTAMP_STRUCT) >= sizeof(TIME_STRUCT));

// Drivers report either the older ODBC codes or the SQL_TYPE_ ones for the same column, hence two
// labels for each kind.
int16_t TransferBindKind(const KVCOLINFO& info) {
    switch (info.sqlType) {
    case SQL_DATE:
    case SQL_TYPE_DATE:
        return kBindDate;
    case SQL_TIME:
    case SQL_TYPE_TIME:
        return kBindTime;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
        return kBindTimestamp;
    default:
        return kBindChar;
    }
}

// Copies the rows of an already opened source through a second cursor on the target. Both cursors
// are bound to the same memory, so reading a record fills exactly what the insert then sends.
// Returns a negative code on failure; the end of the data is success. The source remains the
// caller's, and only its bindings are undone here.
int16_t CNarvelApp::RunExportCursor(RtHandle source, const std::string& targetStatement,
                                    const std::string& targetDatabase) {
    RtHandle target = 0;
    int16_t rc = KVCREATEDATASTREAM(GetRuntimeAppHandle(), kExportCursor, 0, 0, &target);
    if (rc < 0) return rc;
    rc = KVBUILD(target, targetStatement.c_str(), kKindSelect, targetDatabase.c_str(), kAccessInsert, nullptr, nullptr);
    if (rc >= 0) rc = KVOPEN(target, nullptr);
    // kEndOfData from the open is let through: a target without rows can still take inserts.
    if (rc < 0 && rc != kEndOfData) {
        KVDELETEDATASTREAM(target);
        return rc;
    }
    KVCURSORINFO cursor{};
    rc = KVGETCURSORINFO(source, &cursor);
    // When the cursor information fails, count is 0 and the negative rc skips both column loops
    // and the transfer, leaving just the cleanup at the end.
    int16_t count = rc < 0 ? 0 : cursor.s_ncols;
    // Each column's slice has one byte beyond its size, so that a value
    // longer than the column fills it and is known not to fit.
    std::vector<int32_t> offsets, lengths;
    size_t total = 0;
    for (int16_t n = 1; rc >= 0 && n <= count; ++n) {
        KVCOLINFO info{};
        rc = KVGETCOLINFO(source, &info, n);
        if (rc < 0) break;
        int32_t length = TransferSliceLength(info);
        offsets.push_back(static_cast<int32_t>(total));
        lengths.push_back(length);
        // Two bytes beyond the length: one for the overrun, one for the closing zero. Columns of
        // 10 and 4 bytes start at 0 and 12 and take 18 bytes in all.
        total += static_cast<size_t>(length) + 2;
    }
    // The three buffers get their final size before any column is bound, because the bindings hold
    // addresses inside them; growing one later would leave both cursors pointing at freed memory.
    std::vector<char> block(total + 1, '\0');
    std::vector<int32_t> indicators(static_cast<size_t>(count), 0);
    std::vector<TransferDateSlot> dates(static_cast<size_t>(count));
    for (int16_t n = 1; rc >= 0 && n <= count; ++n) {
        size_t i = static_cast<size_t>(n - 1);
        KVCOLINFO info{};
        KVGETCOLINFO(source, &info, n);
        int16_t kind = TransferBindKind(info);
        void* slice = block.data() + offsets[i];
        int32_t size = lengths[i] + 2;
        // A date column travels in its own slot. Its slice in the block stays zero, so the length
        // check in the row loop finds an empty text there and passes it.
        if (kind != kBindChar) {
            slice = dates[i].bytes;
            size = static_cast<int32_t>(sizeof dates[i].bytes);
        }
        // Source and target share the buffer and also the indicator, so what the read reports
        // about a value, such as NULL, reaches the insert with it.
        rc = KVBINDCOLUMN(source, n, kind, slice, size, &indicators[i]);
        if (rc == -500) break;
        rc = KVBINDCOLUMN(target, n, kind, slice, size, &indicators[i]);
        if (rc == -500) break;
    }
    int16_t result = rc < 0 ? rc : 0;
    if (result >= 0) {
        for (int32_t row = 1;; ++row) {
            // Without clearing, the tail of a longer value or a truncation bit from the previous
            // row could be taken for this row's.
            std::fill(block.begin(), block.end(), '\0');
            std::fill(indicators.begin(), indicators.end(), 0);
            // The row number goes over as two 16-bit halves: row 70000 is passed as 1 and 4464,
            // since 65536 + 4464 = 70000.
            rc = KVREADRECORD(source, static_cast<int16_t>(static_cast<uint32_t>(row) >> 16),
                              static_cast<int16_t>(row & 0xFFFF));
            // The end of the data is the normal end; a value that cannot
            // be read ends the transfer with its code.
            if (rc == kEndOfData) break;
            if (rc < 0) {
                result = rc;
                break;
            }
            for (size_t i = 0; i < lengths.size(); ++i) {
                // Longer than its slice, or cut by the source itself.
                if (static_cast<int32_t>(strnlen(block.data() + offsets[i], lengths[i] + 1)) > lengths[i] ||
                    (indicators[i] & kIndicatorTruncated)) {
                    // This break leaves only the column loop; the test of rc below ends the row
                    // loop before the row is inserted. Rows inserted earlier are not taken back
                    // here.
                    rc = kValueTooLong;
                    break;
                }
            }
            if (rc < 0) {
                result = rc;
                break;
            }
            result = KVINSERTRECORD(target, nullptr);
            if (result < 0) break;
        }
    }
    // The source outlives this call while the buffers do not, so its bindings must go before the
    // vectors are destroyed.
    KVUNBINDCOLUMNS(source);
    KVUNBINDCOLUMNS(target);
    KVDELETEDATASTREAM(target);
    return result;
}

// Runs one transfer in fixed steps: choose the source, build its stream, create a target table if
// asked, settle the target, open the source, transfer, clean up. Returns 1 when done, -1 on a
// cancelled dialog, or a failing call's negative code. In an interactive run a failed transfer
// still returns 1, and the counts in params are where its outcome is found.
int16_t CNarvelApp::RunImportExport(int16_t mode, const std::string& sourceDatabase, const std::string& targetDatabase,
                                    int32_t workspaceStream, const char* fileSpec, const char* tableName,
                                    int16_t createTable, int16_t quiet, CTransferParams* params) {
    // Without a caller's block a local one is used, and the choices and counts are lost on return.
    CTransferParams own;
    CTransferParams& p = params ? *params : own;
    p.mode = mode;
    p.sourceDatabase = sourceDatabase;
    p.targetDatabase = targetDatabase;
    p.fileSpec = fileSpec ? fileSpec : "";
    p.tableName = tableName ? tableName : "";
    p.createTable = createTable;
    p.quiet = quiet;
    // The target's quote is read where a table is created there.
    std::string sourceQuote = IdentifierQuote(sourceDatabase);
    HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : 0;
    CWnd* owner = m_pMainWnd;

    ImportCursor cursor;
    // Modes 0 to 7 read through a stream made and deleted here; the others use the caller's
    // workspace stream, or in the two modes that load the workspace merely choose a source.
    bool ownStream = mode >= kModeImportFile && mode <= kModeExportWk1;
    if (ownStream) {
        int16_t rc = KVCREATEDATASTREAM(GetRuntimeAppHandle(), kImportCursor, 0, 0, &cursor.handle);
        if (rc < 0) return rc;
        cursor.created = true;
        p.stream = cursor.handle;
    } else {
        p.stream = workspaceStream;
    }

    int16_t result = 0;
    int16_t kind = kKindSelect;
    // Chooses a table of `database`; false when cancelled.
    auto chooseTable = [&](const std::string& database, const char* caption, bool showCreate, std::string* table) {
        CTableImportDlg dlg(owner);
        dlg.SetDatabaseName(database);
        if (caption) dlg.SetTitle(caption);
        dlg.SetShowCreate(showCreate ? 1 : 0);
        if (dlg.DoModal() != IDOK) return false;
        *table = dlg.m_tableName;
        // When creating is not offered, a createTable passed by the caller is dropped as well, so
        // an export does not create a table in targetDatabase further down.
        p.createTable = showCreate ? static_cast<int16_t>(dlg.m_createTable) : 0;
        return true;
    };
    switch (mode) {
    case kModeImportFile:
    case kModeFileToWorkspace:
        kind = kKindImportFile;
        if (mode == kModeImportFile && quiet) {
            p.source = p.fileSpec;
            break;
        }
        {
            p.targetTable.clear();
            std::string source, proposed;
            // A table title is asked for only when importing into a table; a title that comes back
            // means that a new table is wanted.
            if (!ImportFileDialog(main, &source, mode == kModeImportFile ? &proposed : nullptr)) {
                result = -1;
                break;
            }
            p.source = source;
            if (!proposed.empty()) {
                p.createTable = 1;
                p.targetTable = TitleBeforeDot(proposed);
            }
        }
        // Loading the workspace ends here: the caller finds the chosen text in p.source, and no
        // stream has been created.
        if (mode == kModeFileToWorkspace) return 1;
        break;
    case kModeImportTable:
    case kModeTableToWorkspace:
        if (!chooseTable(sourceDatabase, nullptr, mode == kModeImportTable, &p.targetTable)) {
            result = -1;
            break;
        }
        p.source = "SELECT * FROM " + QuoteQualifiedName(p.targetTable, sourceQuote);
        // The chosen table's name is also the proposed target; a name given for a new table
        // replaces it below.
        p.target = p.targetTable;
        if (mode == kModeTableToWorkspace) return 1;
        break;
    case kModeExportTable:
    case kModeExportDbase:
    case kModeExportCdf:
    case kModeExportSdf:
    case kModeExportWk1:
        if (!chooseTable(sourceDatabase, "Export from Table", false, &p.targetTable)) {
            result = -1;
            break;
        }
        p.source = "SELECT * FROM " + QuoteQualifiedName(p.targetTable, sourceQuote);
        break;
    default:
        break;
    }
    // An early return needs no cleanup of its own, since the destructor of cursor deletes the
    // stream.
    if (result < 0) return result;

    if (ownStream) {
        // The build must come before any table is created, because the new table's columns are
        // read from this stream.
        int16_t rc = KVBUILD(cursor.handle, p.source.c_str(), kind, sourceDatabase.c_str(), 0, nullptr, nullptr);
        if (rc < 0) return rc;
    }
    // Creates the table `name` in `database` from the source's columns.
    auto createFromSource = [&](const std::string& name, const std::string& database) -> int16_t {
        CColumnDescArray columns;
        int16_t rc = columns.Load(database, true, true);
        if (rc < 0) return rc;
        columns.SetTableName(name);
        CTypeMap types;
        types.Load(database.c_str());
        // The array keeps only a pointer to the map, so types must stay filled until
        // CreateFromStream has returned.
        columns.SetTypeMap(&types);
        rc = columns.CreateFromStream(static_cast<RtHandle>(p.stream));
        types.RemoveAll();
        return rc;
    };
    // The name of a new table: the caller's, or the one the user gives.
    auto askTableName = [&](const std::string& proposal, std::string* out) {
        CTableNameDlg dlg(owner);
        dlg.m_name = proposal;
        if (dlg.DoModal() != IDOK) return false;
        *out = dlg.m_name;
        return true;
    };
    if (p.createTable) {
        std::string name;
        if (quiet) {
            name = p.tableName;
        } else if (!askTableName(p.targetTable, &name)) {
            return -1;
        }
        p.target = name;
        if (int16_t rc = createFromSource(name, targetDatabase); rc < 0) return rc;
    }

    int16_t format = kFormatTable;
    bool attached = false;
    switch (mode) {
    case kModeImportFile:
    case kModeImportTable:
        // RunExportCursor builds a cursor from p.target, so a quiet run needs a statement there,
        // where the status window's transfer takes the table name.
        if (quiet) p.target = "SELECT * FROM " + p.tableName;
        break;
    case kModeExportDbase:
    case kModeWorkspaceDbase:
        format = kFormatDbase;
        break;
    case kModeExportCdf:
    case kModeWorkspaceCdf:
        format = kFormatCdf;
        break;
    case kModeExportSdf:
    case kModeWorkspaceSdf:
        format = kFormatSdf;
        break;
    case kModeExportWk1:
    case kModeWorkspaceWk1:
        format = kFormatWk1;
        break;
    case kModeExportTable:
    case kModeWorkspaceToTable: {
        SetAppMode(0);
        // Frees the name for the attach that follows; the result is ignored, as nothing need be
        // attached under it.
        KVDETACHDATABASE(GetRuntimeAppHandle(), kExportSource);
        SetAppMode(1);
        if (!AttachExportSource()) {
            result = -1;
            break;
        }
        // From here on the cleanup must detach the database, and the rows go into it instead of
        // targetDatabase.
        attached = true;
        SetAppMode(1);
        if (!chooseTable(kExportSource, "Import into Table", true, &p.target)) {
            result = -1;
            break;
        }
        if (p.createTable) {
            std::string name;
            // The workspace has no source table whose name could be proposed, so the box starts
            // empty; an export proposes the name of the table it reads.
            if (!askTableName(mode == kModeWorkspaceToTable ? std::string() : p.targetTable, &name)) {
                // This return skips the common cleanup below, so it detaches the database itself.
                KVDETACHDATABASE(GetRuntimeAppHandle(), kExportSource);
                return -1;
            }
            p.target = name;
            // The code is stored, not returned, so that the detach below still takes place.
            if (int16_t rc = createFromSource(name, kExportSource); rc < 0) result = rc;
        }
        break;
    }
    default:
        break;
    }
    UpdateAppMode();

    if (result >= 0) {
        // The open is the engine's own step, not a statement of the user's
        // for the status window: error boxes only.
        SetAppMode(1);
        // In a quiet run a failed open keeps the transfer from starting, but an empty source
        // (kEndOfData) still goes through it and ends with no rows copied.
        int16_t transferred = KVOPEN(static_cast<RtHandle>(p.stream), nullptr);
        UpdateAppMode();
        std::string into = attached ? std::string(kExportSource) : targetDatabase;
        bool import = mode == kModeImportFile || mode == kModeImportTable;
        if (!quiet) {
            // The status window shows what the transfer finds.
            RunTransferWithStatus(main, static_cast<RtHandle>(p.stream), p.target, into, format, &p.records, &p.errors,
                                  import ? 1 : 0);
        } else if (transferred >= 0 || transferred == kEndOfData) {
            transferred = RunExportCursor(static_cast<RtHandle>(p.stream), p.target, into);
        }
        // A quiet run has no window to show what failed: its caller learns
        // it from the result.
        if (quiet && transferred < 0) result = transferred;
    }
    if (attached) KVDETACHDATABASE(GetRuntimeAppHandle(), kExportSource);
    if (ownStream) {
        // Deleted explicitly so that a failure is reported; its code then takes precedence over
        // the one in result.
        if (int16_t rc = cursor.Delete(); rc < 0) return rc;
    }
    if (result < 0) return result;
    // Reached only when no failure was recorded, so a run that ended early does not set the flag
    // even if its table was already created.
    if (p.createTable) m_objectsChanged = 1;
    return 1;
}

}  // namespace narvel
