// The crosstab dialog (dialog 200) of request 1010: the layout of a
// crosstab data stream edited over its source stream's columns and stored as
// the query's "CrossTabSpec" on OK.
#pragma once

#include <cstdint>

#include "win/windef.h"

class CRtApplication;

inline constexpr int kCrosstabDialogId = 200;

// Control ids the handlers and the tests name.
namespace crosstabids {
inline constexpr int kRowSpec = 1000, kColumnSpec = 1006, kGroups = 1001, kTotals = 1007, kCellColumn = 1011,
                     kCellType = 1012;
}  // namespace crosstabids

inline constexpr const char kInvalidQueryType[] =
    "Invalid Query Type.  Query type should be Crosstab Query or Crosstab View";
inline constexpr const char kCrosstabQueryCaption[] = "Crosstab Query";

// Runs the dialog over the crosstab stream `streamName` of `app`; `host` is
// the run block of the query whose "QueryType" and "CrossTabSpec" are read and
// written. The modal result (1 after OK).
int RunCrosstabSpecEditor(HWND parent, const char* streamName, void* host, CRtApplication& app);
