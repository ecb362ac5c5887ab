// The File menu's transfers: each command prepares the databases, runs the
// import and export engine with its mode, and afterwards restores the
// application mode and shows or refreshes what the run changed.
#include "data_objects.h"
#include "kvlib/database.h"
#include "narvel_app.h"
#include "resources.h"
#include "transfer.h"
#include "win/user.h"

namespace narvel {

namespace {

// Runs a menu transfer from one table row, which gives the engine mode, the side that is the
// attached export database, and whether the rows come from the open result window.
// RunTransferCommand finds the row, sets the application mode, attaches the export source for the
// two ODBC imports, calls RunImportExport, then detaches that source or leaves it to the result
// window. The order matters: an old attachment goes before the new one is made, and the mode is
// put back after the engine has finished.
constexpr uint32_t kWorkspaceRunFlags = 0x00911008;
constexpr int16_t kKindGeneric = 4, kKindImportFile = 7;

// What a command asks of the engine.
struct TransferCommand {
    UINT id;
    int16_t mode;
    bool sourceIsExport;  // the source database is "QXExportDS"
    bool targetIsExport;  // the target database is "QXExportDS"
    bool workspace;       // the source is the result window's stream
    bool toFile;          // an export file: error boxes only while it runs
};

// Two false database flags mean the current database on both sides, as in the file transfers. The
// row of kCmdExportTableOdbc has false, true, so it reads the current database and writes to
// kExportSource. An id may stand here once: the lookup does not stop at a match, so a second row
// would win.
const TransferCommand kCommands[] = {
    {kCmdImportTableOdbc, kModeImportTable, true, false, false, false},
    {kCmdImportTableFiles, kModeImportFile, false, false, false, false},
    {kCmdImportWorkspaceOdbc, kModeTableToWorkspace, true, false, false, false},
    {kCmdImportWorkspaceFiles, kModeFileToWorkspace, false, false, false, false},
    {kCmdExportTableOdbc, kModeExportTable, false, true, false, false},
    {kCmdExportTableCdf, kModeExportCdf, false, false, false, true},
    {kCmdExportTableDbase, kModeExportDbase, false, false, false, true},
    {kCmdExportTableSdf, kModeExportSdf, false, false, false, true},
    {kCmdExportTableLotus, kModeExportWk1, false, false, false, true},
    {kCmdExportWorkspaceOdbc, kModeWorkspaceToTable, false, true, true, false},
    {kCmdExportWorkspaceCdf, kModeWorkspaceCdf, false, false, true, true},
    {kCmdExportWorkspaceDbase, kModeWorkspaceDbase, false, false, true, true},
    {kCmdExportWorkspaceSdf, kModeWorkspaceSdf, false, false, true, true},
    {kCmdExportWorkspaceLotus, kModeWorkspaceWk1, false, false, true, true},
};

}  // namespace

void CNarvelApp::MapTransferCommands() {
    MapCommand(kCmdImportTableOdbc, &CNarvelApp::OnImportTableOdbc);
    MapCommand(kCmdImportTableFiles, &CNarvelApp::OnImportTableFiles);
    MapCommand(kCmdImportWorkspaceOdbc, &CNarvelApp::OnImportWorkspaceOdbc);
    MapUpdate(kCmdImportWorkspaceOdbc, &CNarvelApp::OnUpdateImportWorkspace);
    MapCommand(kCmdImportWorkspaceFiles, &CNarvelApp::OnImportWorkspaceFiles);
    MapUpdate(kCmdImportWorkspaceFiles, &CNarvelApp::OnUpdateImportWorkspace);
    MapCommand(kCmdExportTableOdbc, &CNarvelApp::OnExportTableOdbc);
    MapCommand(kCmdExportTableCdf, &CNarvelApp::OnExportTableCdf);
    MapCommand(kCmdExportTableDbase, &CNarvelApp::OnExportTableDbase);
    MapCommand(kCmdExportTableSdf, &CNarvelApp::OnExportTableSdf);
    MapCommand(kCmdExportTableLotus, &CNarvelApp::OnExportTableLotus);
    MapCommand(kCmdExportWorkspaceOdbc, &CNarvelApp::OnExportWorkspaceOdbc);
    MapCommand(kCmdExportWorkspaceCdf, &CNarvelApp::OnExportWorkspaceCdf);
    MapCommand(kCmdExportWorkspaceDbase, &CNarvelApp::OnExportWorkspaceDbase);
    MapCommand(kCmdExportWorkspaceSdf, &CNarvelApp::OnExportWorkspaceSdf);
    MapCommand(kCmdExportWorkspaceLotus, &CNarvelApp::OnExportWorkspaceLotus);
    for (UINT id : {kCmdExportWorkspaceOdbc, kCmdExportWorkspaceCdf, kCmdExportWorkspaceDbase, kCmdExportWorkspaceSdf,
                    kCmdExportWorkspaceLotus})
        MapUpdate(id, &CNarvelApp::OnUpdateExportWorkspace);
}

void CNarvelApp::OnUpdateExportWorkspace(CCmdUI* ui) { ui->Enable(m_resultDoc && m_resultDoc->HasResult()); }

bool CNarvelApp::AttachExportSource() {
    std::string connect;
    // The driver manager has no data-source dialog here: with a display the
    // program asks itself; headless the run-time's prompt answers.
    if (win::DisplayConnected()) {
        connect = SelectDataSource(m_pMainWnd, ListDataSources());
        // An empty string is a cancel here and must not go on to the attach call, where an empty
        // connect string is the headless case.
        if (connect.empty()) return false;
    }
    char completed[256] = {};
    DbOdbcHandle hdbc = nullptr;
    HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : 0;
    // The sign alone decides: 0 or a positive result counts as attached. The caller gets the same
    // false for a cancel and for a failed attach.
    return KVATTACHDATABASE(GetRuntimeAppHandle(), kExportSource, connect.c_str(), nullptr, nullptr, 4, completed,
                            sizeof completed, &hdbc, static_cast<uint16_t>(main)) >= 0;
}

void CNarvelApp::RunTransferCommand(UINT id) {
    const TransferCommand* command = nullptr;
    for (const TransferCommand& c : kCommands)
        if (c.id == id) command = &c;
    if (!command) return;
    std::string current = m_appObject.database.GetName();
    if (command->toFile) SetAppMode(1);
    if (id == kCmdImportTableOdbc || id == kCmdImportWorkspaceOdbc) {
        // A source left attached by an earlier transfer goes first, quietly.
        SetAppMode(0);
        // The result is ignored, because finding nothing attached under this name is no reason to
        // stop. Mode 0 covers just this call and is replaced before the attach.
        KVDETACHDATABASE(GetRuntimeAppHandle(), kExportSource);
        if (id == kCmdImportTableOdbc)
            SetAppMode(1);
        else
            UpdateAppMode();
        if (!AttachExportSource()) {
            UpdateAppMode();
            return;
        }
    }
    // -1 tells the engine that there is no result stream; it stays for the table commands and when
    // no result window is open.
    int32_t workspace = -1;
    if (command->workspace && m_resultDoc) workspace = static_cast<int32_t>(m_resultDoc->GetStreamHandle());
    CTransferParams params;
    int16_t rc =
        RunImportExport(command->mode, command->sourceIsExport ? kExportSource : current,
                        command->targetIsExport ? kExportSource : current, workspace, nullptr, nullptr, 0, 0, &params);
    // The table import needs the source during the run only, so it is detached on success and on
    // failure alike.
    if (id == kCmdImportTableOdbc) KVDETACHDATABASE(GetRuntimeAppHandle(), kExportSource);
    if (id == kCmdImportWorkspaceOdbc) {
        // After a failure no window reads from the source, so it goes at once. After a success it
        // stays attached until a later ODBC import detaches it at its start.
        if (rc < 0) {
            KVDETACHDATABASE(GetRuntimeAppHandle(), kExportSource);
        } else if (m_resultDoc) {
            // The result window keeps the source attached for its rows.
            m_resultDoc->RunStatement("ResultWindow", params.source, kKindGeneric, kWorkspaceRunFlags, "1-*",
                                      kExportSource);
        }
    }
    if (id == kCmdImportWorkspaceFiles && rc >= 0 && m_resultDoc)
        m_resultDoc->RunStatement("ResultWindow", params.source, kKindImportFile, kWorkspaceRunFlags, "1-*", nullptr);
    UpdateAppMode();
    // Of the commands here, the two table imports are the ones that can add a table to the current
    // database. The test looks at the create choice in the parameters and not at rc, so a failed
    // run that asked for a new table refreshes the list too.
    if ((id == kCmdImportTableFiles || id == kCmdImportTableOdbc) && params.GetCreateTable() && m_dataDoc)
        m_dataDoc->UpdateAllViews(nullptr, kHintRefreshObjects);
}

}  // namespace narvel
