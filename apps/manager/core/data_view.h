// The Data Objects window: the object types of the connected data source and
// the objects of the selected type, read from the catalog, with the commands
// that create, browse, alter and drop them. Also the quoting of catalog names
// for the statements built from them, and the hooks through which the window
// opens the design and administration dialogs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "afx/afx.h"
#include "catalog.h"
#include "data_stream.h"

namespace narvel {

// Dialog template and control ids of the window.
inline constexpr UINT kDataViewTemplate = 125;
inline constexpr int kIdTypeList = 101, kIdObjectList = 102, kIdTypeLabel = 103, kIdObjectLabel = 104, kIdNew = 105,
                     kIdDelete = 107, kIdOpen = 121, kIdAlter = 122;
// The update hint that refills the object list.
inline constexpr LPARAM kHintRefreshObjects = 9;

// Type codes: the alphabetical ranks of the six type words.
inline constexpr int16_t kTypeNone = -1, kTypeDatabases = 0, kTypeIndexes = 1, kTypeSchemas = 2, kTypeTables = 3,
                         kTypeUsers = 4, kTypeViews = 5;

// The maker's own engine (kMakerDbms): only there are databases, schemas and
// users listed.
bool IsMakerDbms(const std::string& dbmsName);

// A name of letters, digits and '_' that does not start with a digit.
bool IsPlainIdentifier(const std::string& part);
// A catalog name for a statement, quoted part by part at its dots. With the
// manager's quote every part is enclosed in it; with the quote emptied (a
// database mode without delimited names) a plain part stays as it is and any
// other part is enclosed in the driver's own quote, so that it remains one
// name. A quote character inside a part is doubled.
std::string QuoteCatalogName(const std::string& name, const std::string& quote, const std::string& driverQuote);
// One name part (a column, a table typed whole) quoted by the same rule.
std::string QuoteCatalogPart(const std::string& part, const std::string& quote, const std::string& driverQuote);

// The dialogs that the window opens, filled in by the commands that build
// them; an empty hook does nothing and answers IDCANCEL. Table Design gets
// an empty table for create mode; User Definition an empty name for create
// mode.
struct DataObjectDialogs {
    std::function<int(CWnd* parent, const std::string& schema, const std::string& table)> tableDesign;
    std::function<int(CWnd* parent)> indexDesign;
    std::function<int(CWnd* parent)> createDatabase;
    std::function<int(CWnd* parent, const std::string& user)> userDefinition;
};
DataObjectDialogs& DataObjectHooks();

class CDataView : public CFormView {
    DECLARE_DYNCREATE(CDataView)
public:
    CDataView();
    ~CDataView() override;

    void DoDataExchange(CDataExchange* dx) override;
    void OnInitialUpdate() override;
    void OnActivateView(bool activate, CView* activated, CView* deactivated) override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

    void FillObjects();
    void UpdateButtons();
    void FillDatabases();
    void FillIndexesByStatistics();
    // 1 when done, -1 when refused or failed (a box said why).
    int16_t DeleteDatabase(const std::string& name);
    int16_t DeleteUser(const std::string& name);

    void OnSelchangeTypes();
    void OnSelchangeObjects();
    void OnDblclkObjects();
    void OnNew();
    void OnOpen();
    void OnAlter();
    void OnDelete();

    CListBox m_types, m_objects;
    CButton m_new, m_open, m_delete, m_alter;
    std::string m_objectText, m_typeText;
    bool m_initialized = false;
    bool m_busy = false;
    int16_t m_currentType = kTypeNone;
    int16_t m_objectIndex = -1;
    CDataStreamObject m_stream;  // "DataObjects": runs the drop statements

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    void FillTypes();
    void SelectAfterFill();
    void SavePlacement();
    void RestorePlacement();
};

void RegisterDataViewTemplate();

}  // namespace narvel
