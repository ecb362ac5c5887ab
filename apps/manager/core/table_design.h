// The Table Design dialog: the columns of a new table, created with one
// CREATE TABLE statement, or the columns of an existing table changed by
// copying its rows into a table of the new layout. Also the index design
// dialog that both it and the Data Objects window open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "afx/afx.h"
#include "kv/handles.h"

namespace narvel {

inline constexpr UINT kTableDesignTemplate = 103, kIndexDesignTemplate = 1537;
inline constexpr int kIdTdTableLabel = 123, kIdTdTable = 124, kIdTdSchemaLabel = 125, kIdTdSchema = 160,
                     kIdTdGroup = 129, kIdTdNameLabel = 130, kIdTdName = 132, kIdTdType = 136, kIdTdLengthLabel = 131,
                     kIdTdLength = 133, kIdTdScale = 135, kIdTdNotNull = 173, kIdTdUnique = 174, kIdTdAppend = 139,
                     kIdTdInsert = 126, kIdTdDelete = 140, kIdTdCreate = 141, kIdTdIndex = 144, kIdTdMoveUp = 119,
                     kIdTdMoveDown = 120, kIdTdExit = 145, kIdTdFields = 150, kIdTdRetain = 152;
// The field list's heading labels.
inline constexpr int kIdTdHeadName = 161, kIdTdHeadType = 162, kIdTdHeadLength = 163, kIdTdHeadScale = 164,
                     kIdTdHeadNull = 165, kIdTdHeadUnique = 166;
inline constexpr int kIdIxIndex = 110, kIdIxTableColumns = 109, kIdIxAdd = 113, kIdIxRemove = 114, kIdIxMoveUp = 115,
                     kIdIxMoveDown = 116, kIdIxColumns = 117, kIdIxTable = 112, kIdIxDuplicates = 161,
                     kIdIxCreate = 122, kIdIxClose = 121;

// The temporary table of an alter.
inline constexpr const char kAlterTable[] = "QX_ALTER";

// Whether data of the ODBC type `source` converts into `candidate`: a new
// field (source 0) takes any type.
bool TypeChangeAllowed(int16_t source, int16_t candidate);

// One field of the list.
struct ColumnDefinition {
    std::string name, typeName, length, scale;
    std::string previousName;  // its name in the table as it stands; empty when not yet there
    bool unique = false, notNull = false;
    int16_t databaseType = 0;  // its type in the table, 0 for a new field
    int16_t currentType = 0;
};
// The field's line: 256 characters, the texts at columns 0, 20, 37, 44, 48, 58.
std::string FieldLine(const ColumnDefinition& field);

// One column handed to the alter, names already quoted.
struct AlterColumn {
    std::string name, previousName, typeName;
    int32_t length = 0, scale = 0, hasParams = 0;
    int16_t nullable = 1, unique = 0;
};

// 0 or more when done; -1 when it failed with the table as it was (also when
// the new name is another table's); -2 when it failed after the drop, the
// rows then being in QX_ALTER.
int16_t AlterTable(const std::string& database, const std::string& newTable, const std::string& alteredTable,
                   const std::vector<AlterColumn>& columns, bool retain);
// Creates `targetTable` with the columns and, when asked, copies the rows of
// `sourceTable` into it, reading each column by its previous name (side 0)
// or its new name (side 1). 0 or more when done, -2 when the CREATE failed,
// else the failing step's result; `created` tells whether the table was made.
int16_t CreateAndCopyTable(RtHandle source, RtHandle target, const std::string& database,
                           const std::string& targetTable, const std::string& sourceTable,
                           const std::vector<AlterColumn>& columns, bool retain, int side, bool* created);

class CTableDesignDlg : public CDialog {
public:
    CTableDesignDlg(bool alterMode, CWnd* parent = nullptr);
    ~CTableDesignDlg() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;

    void OnSelchangeFields();
    void OnCreate();
    void OnSelchangeType();
    void OnDeleteField();
    void OnExit();
    void OnIndex();
    void OnAppend();
    void OnUnique();
    void OnNotNull();
    void OnKillfocusFieldName();
    void OnKillfocusTableName();
    void OnMoveUp();
    void OnMoveDown();
    void OnInsert();
    void OnRetain();
    void UpdateButtonStates();
    void FillTypeList(int16_t sourceType);
    void WriteControls();

    // The fields in list order (the records behind the lines).
    std::vector<const ColumnDefinition*> Fields() const;

    bool m_alterMode;
    std::string m_table, m_schema, m_fieldName, m_type, m_length, m_scale;
    int m_unique = 0, m_notNull = 0, m_retain = 1;
    std::string m_lastCreated, m_altered;
    int m_editIndex = -1;
    ColumnDefinition* m_editRecord = nullptr;
    bool m_created = false, m_changed = false, m_insert = false;
    RtHandle m_stream = 0;  // "CreateTable"
    CListBox m_fields;
    CComboBox m_types, m_schemas;
    bool m_writing = false;

protected:
    void OnDestroy() override;
    // Opens the index dialog on `table`; the dialog's result.
    virtual int RunIndexDesign(const std::string& table);

private:
    void LoadColumns();
    void FillSchemas();
    bool StoreEditedField();
    void LoadField(int index);
    void ClearFieldEdits();
    void ReleaseFields();
    void CreateTable();
    void Alter();
    ColumnDefinition* Record(int index) const;
    bool SelectedType(struct CTypeInfo* out) const;
    bool NameTaken(const std::string& name, const ColumnDefinition* except) const;
    void SelectType(const std::string& name);
    void PlaceHeadings();
};

class CCreateIndexDlg : public CDialog {
public:
    explicit CCreateIndexDlg(CWnd* parent = nullptr);
    ~CCreateIndexDlg() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;

    void OnClose();
    void OnMoveUp();
    void OnMoveDown();
    void OnRemove();
    void OnAdd();
    void OnSelchangeIndexColumns();
    void OnSelchangeTableColumns();
    // True when the index was created.
    bool OnCreateIndex();
    void OnSelchangeTable();
    void FillTables();
    void FillColumns();
    void UpdateButtonStates();
    void WriteControls();

    std::string m_index, m_table;
    bool m_writing = false;
    int m_allowDuplicates = 1;
    CListBox m_tableColumns, m_indexColumns;
    CComboBox m_tables;
};

void RegisterTableDesignDialogs();

}  // namespace narvel
