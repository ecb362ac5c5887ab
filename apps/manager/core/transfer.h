// Import and export: the parameter block of one transfer run, the column
// descriptors that create a target table, and the dialogs that choose the
// import file, the source table and the name of a new table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "afx/afx.h"
#include "kv/handles.h"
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

}  // namespace narvel
