// The query builder of the stand-in: a plain editor of the query's SQL text,
// put into the caller's host window (steered by the builder commands) or run
// as a modal dialog. A query file (".QRY") holds the SQL text as it is.
#pragma once

#include <cstdint>
#include <string>

#include "win/user.h"

namespace kvbld {

// The builder commands the host window takes (WM_COMMAND, lParam 0).
inline constexpr UINT kCmdSave = 2026, kCmdSaveAs = 2027, kCmdOptions = 2028, kCmdAddTable = 2029,
                      kCmdAddExpression = 2030, kCmdShowSql = 2031, kCmdClose = 2033;
// The editor's multi-line edit control inside the host.
inline constexpr int kEditorId = 2100;

// Puts the editor into `host`: an edit control filling its client area,
// holding the text of the file `path` names (when it names one). The editor
// keeps `path` (of `pathSize` bytes, the caller's, alive as long as the host)
// and writes the saved query's path into it. False when `host` is no window.
bool RunInHost(HWND host, char* path, uint16_t pathSize, HWND sqlEdit);

// The editor as a modal dialog owned by `owner`: on OK *query receives a
// movable block with the text and `path` the path it was saved under (if it
// was); on Cancel *query is 0.
void RunModal(HWND owner, char* path, uint16_t pathSize, HGLOBAL* query);

// What hosts received, for tests: the command ids and "Q" for each
// WM_QUERYENDSESSION, comma-separated, in order.
std::string& ReceivedCommands();

}  // namespace kvbld
