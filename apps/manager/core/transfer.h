// Import and export: the parameter block of one transfer run, the column
// descriptors that create a target table, and the dialogs that choose the
// import file, the source table and the name of a new table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "afx/afx.h"
#include "kv/handles.h"
#include "kvlib/cursor_info.h"
#include "type_map.h"

namespace narvel {

// Transfer modes: where the rows come from and where they go.
inline constexpr int16_t kModeImportFile = 0, kModeImportTable = 1, kModeExportTable = 3, kModeExportDbase = 4,
                         kModeExportCdf = 5, kModeExportSdf = 6, kModeExportWk1 = 7, kModeFileToWorkspace = 8,
                         kModeTableToWorkspace = 9, kModeWorkspaceToTable = 10, kModeWorkspaceDbase = 11,
                         kModeWorkspaceCdf = 12, kModeWorkspaceSdf = 13, kModeWorkspaceWk1 = 14;
// Target kinds of the transfer.
inline constexpr int16_t kFormatTable = 0, kFormatCdf = 1, kFormatSdf = 2, kFormatDbase = 3, kFormatWk1 = 4;

// The working objects of a run.
inline constexpr const char kImportCursor[] = "QXImportCurs";
inline constexpr const char kExportSource[] = "QXExportDS";
inline constexpr const char kExportCursor[] = "QXExpCursor";

// A value of a long column is carried whole up to this many bytes by a
// quiet transfer; longer ones end the transfer as a failed read does.
inline constexpr int32_t kLongValueLimit = 32767;
// The slice of a column whose size is unknown.
inline constexpr int32_t kDefaultSliceLength = 4095;

// The width of the slice a column's values are carried in: its length, a
// long column's precision up to the limit, a column of unknown size the
// default.
int32_t TransferSliceLength(const KVCOLINFO& info);

// Room for the largest of the ODBC date structures, aligned as they are.
struct alignas(8) TransferDateSlot {
    unsigned char bytes[16] = {};
};
// The binding a column of a transfer's source gets: a date, time or
// timestamp its ODBC structure, so that it reaches the target whole (a text
// goes in the display format, which may keep two digits of the year); any
// other column text.
int16_t TransferBindKind(const KVCOLINFO& info);

class CTransferParams {
public:
    int16_t GetCreateTable() const { return createTable; }

    int32_t records = 0;
    int32_t errors = 0;
    std::string targetTable;
    std::string source;
    std::string target;
    std::string sourceDatabase, targetDatabase;
    int16_t mode = 0;
    int32_t stream = -1;
    int16_t quiet = 0;
    std::string fileSpec, tableName;
    int16_t createTable = 0;
};

// The identifier quote of an attached database: "" when the driver reports
// none or the database is unknown.
std::string IdentifierQuote(const std::string& databaseName);

// The column of a table definition.
struct CColumnDesc {
    std::string name;
    int16_t sqlType = 0;
    int32_t precision = 0;
    int32_t scale = 0;
};

class CColumnDescArray {
public:
    // Keeps the database and its identifier quote (none unless quoteWanted)
    // and how types are chosen. 0, or the failing call's code.
    int16_t Load(const std::string& database, bool quoteWanted, bool mapTypes);
    void SetTableName(const std::string& name) { m_tableName = name; }
    void SetTypeMap(const CTypeMap* types) { m_types = types; }
    void SetQuote(const std::string& quote) { m_quote = quote; }
    void SetMapTypes(bool on) { m_mapTypes = on; }
    // A stored descriptor (a definition not read from a stream).
    void Add(const CColumnDesc& column) { m_entries.push_back(column); }
    int32_t GetCount() const;
    // The descriptor of column 1..count; -1 beyond the count.
    int16_t GetAt(int32_t column, CColumnDesc* out) const;
    // Creates the table from the columns of a data stream; -1 for a stream
    // without columns.
    int16_t CreateFromStream(RtHandle stream);
    // The "Create Table" statement of the descriptors: 0, or -1 when a
    // column has no fitting type (its number in *failedColumn).
    int16_t BuildStatement(std::string* out, int32_t* failedColumn = nullptr) const;
    // Writes and runs the statement: the build's result, or -1.
    int16_t CreateTargetTable();

private:
    std::string m_tableName;
    std::vector<CColumnDesc> m_entries;
    const CTypeMap* m_types = nullptr;
    std::string m_quote;
    std::string m_database;
    intptr_t m_connection = 0;
    bool m_live = false;
    RtHandle m_liveStream = 0;
    int32_t m_liveCount = 0;
    bool m_mapTypes = true;
};

// ---------------------------------------------------------------- dialogs

// Template and control ids of the import dialogs.
inline constexpr UINT kImportFileTemplate = 1536, kTableImportTemplate = 138, kTableNameTemplate = 122;
inline constexpr int kIdFieldDelimiterLabel = 1280, kIdFieldDelimiter = 1281, kIdStringDelimiterLabel = 1282,
                     kIdStringDelimiter = 1283, kIdMaxFieldSizeLabel = 1284, kIdMaxFieldSize = 1285,
                     kIdCreateTable = 153, kIdFileType = 1136, kIdFileName = 1152, kIdTableList = 157,
                     kIdTableCreate = 158, kIdNewTableName = 101;

// What the import file dialog keeps while the program runs, and the error
// file of the transfer that follows the chosen file.
struct ImportFileSettings {
    int16_t filterIndex = 1;
    std::string fieldDelimiter = ",";
    std::string stringDelimiter = "\"";
    uint16_t maxFieldSize = 256;
    int16_t createTable = 0;
    int16_t createAllowed = 0;
    std::string errorFile = "QXIMPEXP.ERR";
    UINT nameOffset = 0;
    // Set while the running transfer imports into a table: the windows
    // then speak of importing.
    int16_t importing = 0;
};
ImportFileSettings& ImportSettings();

// The error file of an import file: its path with the file name's extension
// replaced by "ERR" (appended when the name has none).
std::string ErrorFileName(const std::string& path);

// Chooses an import file; source gets its data-source text and, when
// given, tableName the proposed table's file title. 1 on OK, 0 on Cancel.
int ImportFileDialog(HWND owner, std::string* source, std::string* tableName);
UINT ImportFileDialogHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

class CTableImportDlg : public CDialog {
public:
    explicit CTableImportDlg(CWnd* parent);
    void SetDatabaseName(const std::string& name) { m_database = name; }
    void SetTitle(const std::string& caption) { m_caption = caption; }
    void SetShowCreate(int16_t show) { m_showCreate = show; }
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    int m_createTable = 0;
    std::string m_tableName;
    std::string m_database;
    std::string m_caption = "Import From Table";
    int16_t m_showCreate = 1;
    RtHandle m_catalog = 0;
};

class CTableNameDlg : public CDialog {
public:
    explicit CTableNameDlg(CWnd* parent);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    std::string m_name;
};

void RegisterImportDialogs();

// ---------------------------------------------------------------- export definition and status

inline constexpr UINT kExportTableTemplate = 500, kExportStatusTemplate = 501, kExportFileTemplate = 502;
// Controls of the Export Definition templates (file target and table target).
inline constexpr int kIdExpTableCombo = 101, kIdExpColumnsLabel = 102, kIdExpInput = 103, kIdExpMoveUp = 104,
                     kIdExpTablesLabel = 104, kIdExpAdd = 105, kIdExpRemove = 106, kIdExpMoveDown = 107,
                     kIdExpSelectedLabel = 108, kIdExpSelected = 109, kIdExpNewNameLabel = 110, kIdExpNewName = 111,
                     kIdExpBoundLabel = 112, kIdExpBound = 113, kIdExpAddAll = 114;
// Controls of the status window.
inline constexpr int kIdStatusWhat = 101, kIdStatusRecords = 102, kIdStatusErrorFile = 103, kIdStatusErrors = 104;
inline constexpr const char kExportTarget[] = "QXExport";

// 0 for a dBASE column name (at most 10 letters, digits or '_'), else -1.
int16_t IsValidExportName(const std::string& name);

// The save dialog of an export file: *format is the filter it opens on and
// the one the user left. 1 on OK, 0 on Cancel.
int ExportFileDialog(HWND owner, std::string* path, int16_t* format, UINT* nameOffset);

// Where one column's values travel between the source and "QXExport".
struct BoundSlice {
    int32_t offset = 0;
    int32_t length = 0;  // the widest value that fits; the slice holds one byte more and the zero
};

// The columns of a transfer: which source columns go where, and for a file
// the delimiters and dBASE names. OK builds and binds "QXExport".
class CExportDefDlg : public CDialog {
public:
    CExportDefDlg(UINT templateId, RtHandle source, const std::string& targetTable, int16_t format, std::string* path,
                  const std::string& targetDatabase, CWnd* parent);
    ~CExportDefDlg() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void FillTableList();
    void FillTargetColumns();
    void FillBindLists();
    void OnSelChangeTable();
    void OnSelChangeSelected();
    void OnAdd();
    void OnRemove();
    void OnMoveUp();
    void OnMoveDown();
    void OnAddAll();
    void OnKillFocusNewName();
    void OnKillFocusFieldDelimiter();
    void UpdateButtons();
    bool ValidateNewNames();
    // The new name of an entry of the selected list ("" when none).
    static std::string NewNameOf(const std::string& entry);

    bool IsTableTarget() const { return m_format == kFormatTable; }

    int16_t m_initialized = 0;
    int16_t m_cdfSource = 0;
    RtHandle m_source = 0;
    int16_t m_format = kFormatTable;
    std::string* m_path = nullptr;
    std::string m_targetDatabase;
    int16_t m_columnCount = 0;
    int16_t m_selectedCount = 0;
    std::vector<std::string> m_names;
    std::vector<int16_t> m_map;
    int m_selectedTable = -1, m_boundTable = -1;
    std::string m_fieldDelimiter = ",", m_stringDelimiter = "\"";
    std::string m_targetTable;
    // What OK leaves to the transfer: the bound target stream and the block
    // its slices lie in (the transfer frees both).
    RtHandle m_target = 0;
    HGLOBAL m_bindBlock = 0;
    std::vector<BoundSlice> m_slices;
    // Each column's indicator, shared by the read and the insert, so that a
    // NULL stays NULL.
    std::vector<int32_t> m_indicators;
    // Where the dates of the columns bound as date structures travel.
    std::vector<TransferDateSlot> m_dates;

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    HWND Item(int id) const { return ::GetDlgItem(m_hWnd, id); }
    void SelectBoth(int source, int target);
    void Bind(int source, int target);
    std::string m_quote;
};

// The modeless window that shows a running transfer's counts; its Cancel
// asks and, on Yes, disables itself, which the transfer takes as the end.
class CExportStatusDlg : public CDialog {
public:
    explicit CExportStatusDlg(CWnd* parent);
    ~CExportStatusDlg() override;
    bool OnInitDialog() override;
    void OnCancel() override;
    bool Aborted() const;
};

void RegisterExportDialogs();

}  // namespace narvel
