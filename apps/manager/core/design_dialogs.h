// The Create Schema and View Design dialogs of the Data Objects window: each
// creates its object with one statement on a data stream of its own and
// ends with OK only when the statement succeeded.
#pragma once

#include <cstdint>
#include <string>

#include "afx/afx.h"
#include "kv/handles.h"

namespace narvel {

inline constexpr UINT kCreateSchemaTemplate = 106, kViewDesignTemplate = 107;
inline constexpr int kIdSchemaDatabase = 159, kIdSchemaName = 101;
inline constexpr int kIdViewSchema = 106, kIdViewName = 101, kIdViewQuery = 104, kIdBuildQuery = 105;
inline constexpr int kQueryPathSize = 128;

// Centres a dialog on its parent (on the screen when it has none).
void CenterWindowOnParent(HWND dialog);

// The view name that a saved query's path suggests: the part after the last
// backslash, cut at its last full stop, lower case but for the first
// character; empty when the path has no backslash.
std::string ViewNameFromQueryPath(const std::string& path);

class CCreateSchemaDlg : public CDialog {
public:
    explicit CCreateSchemaDlg(CWnd* parent = nullptr);
    ~CCreateSchemaDlg() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnChangeName();

    std::string m_database, m_name;
    RtHandle m_stream = 0;  // "CreateSchema"
};

class CViewDesignDlg : public CDialog {
public:
    explicit CViewDesignDlg(CWnd* parent = nullptr);
    ~CViewDesignDlg() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnBuildQuery();

    std::string m_schema, m_viewName, m_query;
    char m_queryPath[kQueryPathSize] = {};
    RtHandle m_stream = 0;  // "CreateView"

protected:
    // The query builder: its text block (0 when none came back); the path of
    // the query it saved lands in m_queryPath.
    virtual HGLOBAL RunQueryBuilder();
};

void RegisterDesignDialogs();

}  // namespace narvel
