// The manager's resources: menus, accelerators, strings, toolbar pictures and
// the logo, registered under the program's instance at start.
#pragma once

#include <cstdint>
#include <vector>

#include "afx/afx.h"

namespace narvel {

inline constexpr HINSTANCE kInstance = 0x4E56;

// Resource ids.
inline constexpr UINT kMainResource = 2, kSqlTemplate = 3, kResultTemplate = 4, kDataTemplate = 5,
                      kQueryTemplate = 2000, kLogoTemplate = 1543, kLogoButton = 100, kLogoBitmap = 553,
                      kAboutBitmap = 1009;

// Command ids.
inline constexpr UINT kCmdConnect = 32768, kCmdDisconnect = 32769, kCmdChangeDbPath = 32770, kCmdAutoCommit = 32772,
                      kCmdConfirmUpdate = 32774, kCmdConfirmDelete = 32775, kCmdExecute = 32784,
                      kCmdContinueScript = 32787, kCmdNextCommand = 32789, kCmdPause = 32794, kCmdPrevCommand = 32795,
                      kCmdShowSql = 32796, kCmdNextRecord = 32797, kCmdClearWorkspace = 32807, kCmdFind = 32821,
                      kCmdSetLogFile = 32803, kCmdLogOn = 32804, kCmdPrevRecord = 32806, kCmdFirstRecord = 32815,
                      kCmdLastRecord = 32816, kCmdNewRecord = 32824, kCmdSaveRecord = 32825, kCmdDeleteRecord = 32826,
                      kCmdClearForm = 32827, kCmdMapDatatypes = 32828, kCmdQueryByForm = 32829, kCmdHelpSearch = 32832,
                      kCmdAbout = 57664;
// Options and modes, the catalog listings and the query windows.
inline constexpr UINT kCmdSetDateFormat = 32773, kCmdSetDatabaseMode = 32809, kCmdCommit = 32810, kCmdRollback = 32811,
                      kCmdMoreResults = 32814, kCmdListTables = 32788, kCmdListColumns = 32790, kCmdListIndexes = 32791,
                      kCmdListSpecialColumns = 32792, kCmdListDataTypes = 32793, kCmdListProcedures = 32812,
                      kCmdListProcedureColumns = 32813, kCmdBuildQuery = 32785, kCmdQueryAddTable = 32776,
                      kCmdQueryExpression = 32777, kCmdQueryOptions = 32778, kCmdQueryShowSql = 32774;

// The transfers of the File menu.
inline constexpr UINT kCmdImportTableOdbc = 32818, kCmdImportTableFiles = 32817, kCmdImportWorkspaceOdbc = 32820,
                      kCmdImportWorkspaceFiles = 32819, kCmdExportTableOdbc = 32798, kCmdExportTableCdf = 32799,
                      kCmdExportTableDbase = 32800, kCmdExportTableSdf = 32801, kCmdExportTableLotus = 32802,
                      kCmdExportWorkspaceOdbc = 32778, kCmdExportWorkspaceCdf = 32779, kCmdExportWorkspaceDbase = 32781,
                      kCmdExportWorkspaceSdf = 32783, kCmdExportWorkspaceLotus = 32786;

// The buttons of a toolbar set (0: separator); any unknown set gives set 3.
const std::vector<UINT>& ToolbarButtons(UINT set);
// The bitmap resource of a set.
UINT ToolbarBitmap(UINT set);

void RegisterResources();

}  // namespace narvel
