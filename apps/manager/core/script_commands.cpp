// The manager's own statements, scripts and their commands, and the CREATE
// TABLE rewrite with the connection's type cache.
#include "narvel_app.h"

#include <strings.h>

#include "resources.h"
#include "win/commdlg.h"
#include "win/user.h"

namespace narvel {

// Carries out the manager's own statements and feeds a script through the SQL document one
// statement at a time. RunScriptStatement returns 1 for a statement it has dealt with and 0 for
// one it leaves to its caller. SUBSTITUTION sets the flag that BuildCreateTable passes on for
// later CREATE statements. RunScript goes on until the script ends or m_pause is set, and the open
// script keeps its place for OnContinueScript.
int16_t CNarvelApp::BuildCreateTable(const std::string& statement, std::string* out) {
    CreateTableContext context;
    context.types = &m_typeMap;
    context.quote = m_info.quote;
    context.driverName = m_info.driverName;
    context.mapDatatypes = m_mapDatatypes != 0;
    // The qualifier is needed: inside the member, the plain name would find the member itself.
    return narvel::BuildCreateTable(context, statement, out);
}

int CNarvelApp::RunScriptStatement(const std::string& statement) {
    HCURSOR previous = SetCursor(LoadCursor(0, IDC_WAIT));
    // The destructor puts the old cursor back on every return path below.
    struct Restore {
        HCURSOR cursor;
        ~Restore() { SetCursor(cursor); }
    } restore{previous};
    CScriptTokenizer scan;
    scan.SetText(statement);
    std::string token;
    switch (scan.NextToken(&token)) {
    case kTokImport: {
        std::string first, second;
        // NextWord keeps names with dots or slashes whole. `IMPORT a.txt T1 CREATE` gives a.txt
        // and T1, and `create` becomes true.
        if (scan.NextWord(&first) == kTokEnd || scan.NextWord(&second) == kTokEnd) {
            AfxMessageBox("Syntax Error in IMPORT ", MB_OK);
            return 1;
        }
        bool create = scan.NextToken(&token) == kTokCreate;
        const std::string& database = m_appObject.database.GetName();
        CTransferParams params;
        // On -500 the script is closed, so the next ReadStatement in RunScript returns -1 and the
        // loop ends.
        if (RunImportExport(0, database, database, -1, first.c_str(), second.c_str(), create ? 1 : 0, 1, &params) ==
                -500 &&
            m_script.IsOpen())
            m_script.Close();
        return 1;
    }
    case kTokCreate: {
        std::string rebuilt;
        if (BuildCreateTable(statement, &rebuilt) < 0) return 0;
        // A generated statement is logged before it runs.
        LogStatement(rebuilt);
        int16_t rc =
            m_resultDoc ? m_resultDoc->RunStatement("ResultWindow", rebuilt, 4, 0x00001000, "1-*", nullptr) : 0;
        if (rc == -500 && m_script.IsOpen()) m_script.Close();
        return 1;
    }
    case kTokSubstitution:
        // Anything but ON, even no word at all, turns it off.
        m_mapDatatypes = scan.NextToken(&token) == kTokOn ? 1 : 0;
        return 1;
    default:
        return 0;
    }
}

bool CNarvelApp::OpenScript(const std::string& path) { return m_script.Open(path) == 0; }

void CNarvelApp::RunScript() {
    m_objectsChanged = 1;
    for (;;) {
        // Declared inside the loop because ReadStatement appends; a text kept across passes would
        // still hold the earlier statements.
        std::string text;
        if (m_script.ReadStatement(&text) == -1) {
            SetStatusText("End of script file.");
            return;
        }
        if (m_sqlDoc) m_sqlDoc->SetStatementText(text);
        OnExecute();
        if (m_pause) return;
    }
}

void CNarvelApp::OnFileOpen() {
    char file[260] = {};
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : 0;
    // The last written \0 closes the final pattern, and the literal's own zero ends the list.
    ofn.lpstrFilter = "Script Files  (*.SQL)\0*.SQL\0Query Files  (*.QRY)\0*.QRY\0All Files    (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrDefExt = "Sql";
    ofn.Flags = OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_CREATEPROMPT;
    if (!GetOpenFileName(&ofn)) return;
    std::string path = file;
    AddToRecentFileList(path.c_str());
    size_t dot = path.rfind('.');
    bool query = dot != std::string::npos && strcasecmp(path.c_str() + dot + 1, "QRY") == 0;
    if (query)
        OpenQueryWindow(path.c_str());
    else if (OpenScript(path))
        RunScript();
}

void CNarvelApp::OnContinueScript() {
    // Cleared first, or RunScript would return after one statement.
    m_pause = 0;
    RunScript();
}

void CNarvelApp::OnPause() { m_pause = !m_pause; }

void CNarvelApp::OnUpdatePause(CCmdUI* ui) { ui->SetCheck(m_pause ? 1 : 0); }
void CNarvelApp::OnUpdateContinueScript(CCmdUI* ui) { ui->Enable(m_script.IsOpen() && m_pause); }
void CNarvelApp::OnUpdateFileOpen(CCmdUI* ui) { ui->Enable(IsConnected()); }

}  // namespace narvel
