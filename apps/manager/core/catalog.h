// The catalog listings of the View menu: the argument texts of the seven
// commands, the qualifier dialogs that ask for them (their combos filled from
// the catalog), and the listing into the workspace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "afx/afx.h"
#include "data_stream.h"

namespace narvel {

// The DBMS whose dialogs offer qualifiers and owners.
inline constexpr const char kMakerDbms[] = "ORVANTA";

// Statement kinds of the catalog listings.
inline constexpr int16_t kCatalogTables = 1, kCatalogColumns = 2, kCatalogStatistics = 5, kCatalogSpecialColumns = 6,
                         kCatalogTypes = 9, kCatalogProcedures = 12, kCatalogProcedureColumns = 15;
// How every listing runs in the workspace.
inline constexpr uint32_t kCatalogBuildFlags = 0x00911008;
inline constexpr const char kCatalogBinding[] = "3-*";

// Dialog templates and their combos.
inline constexpr UINT kListTablesDialog = 1539, kTableQualDialog = 110, kSpecialColumnsDialog = 1540;
inline constexpr int kListTablesQualifier = 111, kListTablesOwner = 109, kListTablesType = 110;
inline constexpr int kTableQualQualifier = 114, kTableQualOwner = 112, kTableQualName = 113;
inline constexpr int kSpecialColumnType = 118, kSpecialQualifier = 115, kSpecialOwner = 116, kSpecialTable = 117;

// What the user gave for a listing.
struct CatalogArgs {
    std::string qualifier, owner, name, type, columnType;
};

// The statement kind and argument text of a listing command for the maker's
// DBMS or another one, whose identifier quote encloses each part given.
int16_t CatalogKind(UINT command);
std::string CatalogArgumentText(UINT command, bool maker, const std::string& quote, const CatalogArgs& args);

// The values of one result column of a catalog listing on the connected
// database: built in `stream` (a table catalog unless `kind` says another),
// trailing blanks removed. Empty when the catalog cannot be built.
std::vector<std::string> CatalogValues(CDataStreamObject& stream, const char* databaseName, const std::string& text,
                                       int16_t column, int16_t kind = kCatalogTables);

// The current qualifier and owner of the connection: the third and fourth
// values of the completed connect string.
std::string ConnectStringValue(const std::string& connect, int index);

// The qualifier dialogs. Each makes its own data stream for the combos and
// deletes it with itself.
class CCatalogDialog : public CDialog {
public:
    CCatalogDialog(const DLGTEMPLATE* tmpl, CWnd* parent, const char* streamName);
    ~CCatalogDialog() override;
    bool m_maker = false;
    std::string m_database, m_currentQualifier, m_currentOwner;

protected:
    // Fills the combo from the catalog; the number of entries.
    int Fill(int combo, const std::string& text, int16_t column, int16_t kind = kCatalogTables);
    std::string Text(int combo) const;
    // Selects the entry `value` (exact); false when the list lacks it.
    bool Select(int combo, const std::string& value);
    CDataStreamObject m_stream;
};

class CListTablesDlg : public CCatalogDialog {
public:
    explicit CListTablesDlg(CWnd* parent);
    std::string m_qualifier, m_owner, m_type;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

class CTableQualDlg : public CCatalogDialog {
public:
    explicit CTableQualDlg(CWnd* parent);
    std::string m_caption, m_qualifier, m_owner, m_name;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnOwnerChanged();
    void FillNames();
    bool Procedures() const;
};

class CSpecialColumnsDlg : public CCatalogDialog {
public:
    explicit CSpecialColumnsDlg(CWnd* parent);
    std::string m_columnType, m_qualifier, m_owner, m_table;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnOwnerChanged();
};

}  // namespace narvel
