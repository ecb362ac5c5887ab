// The two hosts of the query builder: the query window (an MDI child without
// document or view, steered by the builder commands) and the document
// template 2000 whose view hosts the builder.
#pragma once

#include <cstdint>
#include <string>

#include "afx/afx.h"
#include "kv/handles.h"

namespace narvel {

// The builder's data stream, shared by every builder window.
inline constexpr const char kBuilderStream[] = "VQBCursor";
// The builder database name before any window was given one.
inline constexpr const char kDefaultBuilderDatabase[] = "Orvanta";
// The query file name buffer: a full path and its terminator.
inline constexpr uint16_t kQueryFileNameSize = 260;

// The query window.
class CQueryFrame : public CMDIChildWnd {
public:
    CQueryFrame();
    // Makes the window titled "Query<n>" (untitled on a file) in the main
    // frame and starts the builder in it on `file` and `database`; true when
    // the window was made. A database name given replaces the builder
    // database name when it differs ignoring case.
    bool Create(const char* file, const char* database);
    const char* FileName() const { return m_fileName; }

    // Class-wide state: the number of the last untitled window and the name
    // the builder runs on without one.
    static uint16_t WindowNumber() { return s_windowNumber; }
    static const std::string& BuilderDatabase() { return s_builderDatabase; }
    // Forgets the class-wide state: the menu, the accelerators, the window
    // number and the builder database name (the program ends).
    static void FreeShared();

    // The builder commands the window's own commands send or post.
    void OnFileNew();
    void OnFileOpen();
    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();
    void OnAddTable();
    void OnExpression();
    void OnOptions();
    void OnShowSql();
    void OnOpenRecentFile(UINT id);
    void OnUpdateShowSql(CCmdUI* ui);

protected:
    void OnMDIActivate(bool activate, CWnd* activated, CWnd* deactivated) override;
    char m_fileName[kQueryFileNameSize] = {};

private:
    static inline HMENU s_menu = 0;
    static inline HACCEL s_accel = 0;
    static inline uint16_t s_windowNumber = 0;
    static inline std::string s_builderDatabase = kDefaultBuilderDatabase;
};

// Sends the builder command and, for Show SQL, activates the SQL window when
// its edit control then holds text.
void ShowSqlOfBuilder(HWND builder);

// Template 2000: the builder in a document's view.
class CVqbDoc : public CDocument {
    DECLARE_DYNCREATE(CVqbDoc)
public:
    bool OnOpenDocument(const char* path) override;
    bool SaveModified() override;
};

class CVqbView : public CView {
    DECLARE_DYNCREATE(CVqbView)
public:
    CVqbView();
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnActivateView(bool activate, CView* activated, CView* deactivated) override;
    void OnDraw(CDC* dc) override;
    RtHandle m_stream = 0;

protected:
    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();
    void OnAddTable();
    void OnExpression();
    void OnShowSql();
    void OnUpdateShowSql(CCmdUI* ui);
    void OnOptions() {}
    std::string m_queryFile;
    char m_pathBuffer[kQueryFileNameSize] = {};
};

class CVqbFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CVqbFrame)
};

// The update hint that starts a template window's builder.
inline constexpr LPARAM kHintStartBuilder = 2;

}  // namespace narvel
