// The property texts the design-time editors write when the developer
// confirms: "BindList" of a control ("TAG" on a Visual Basic form), "ColAttr"
// of a grid control, "COLATTR" of a data stream and "TriggerList" of a cursor.
// Each is written so that the run-time's own reader takes it whole: a value in
// quotation marks has its inner quotation marks doubled, a grid header that
// holds a quotation mark, comma or brace stands in quotation marks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kv/trigger_record.h"
#include "win/windef.h"

class CColumn;
class CDataStream;
class CRecordObject;
class CRtApplication;
class CRtFormBase;
class CVisualControl;

// Control kinds whose texts differ.
inline constexpr int16_t kControlKindGrid = 18;
inline constexpr int16_t kControlKindGridCombo = 26;
inline constexpr int16_t kControlKindGridList = 27;

// The IN and OUT expression items of a port column: "inexp=" (after a comma
// unless `text` is still empty) and ",outexp=", each value in quotation marks.
void AppendPortExpressions(std::string* text, const CColumn* column);
// The "BindList" text of a control without its port expressions' frame
// handling or grid "ColAttr": name (Visual Basic form), show-code column,
// bind, port expressions (not for frames), read and write ports, flags.
std::string BindListText(const CVisualControl& control);
// Completes `text` with the control's port items (read port, write port,
// flags) and stores it as "BindList"; clears the changed flag. 0 or -1.
int16_t WritePortBindings(CVisualControl& control, std::string text);
// Writes one control: its grid "ColAttr" first (kind 18 on a hosted form),
// its "BindList", and for a frame the "BindList" of each option button in it.
int16_t WriteControlBindList(CVisualControl& control);
// The OK step of the binding dialog: every changed control of every form of
// the application, then "COLATTR" of the changed streams of `shownForm` and
// of the application's own streams. Returns 1 (the dialog's result).
int16_t WriteBindLists(CRtApplication& app, CRtFormBase* shownForm);

// "bind" values the binding editors write: a plain control's cursor name, "."
// and column number; a grid's cursor name followed by the shown columns as
// runs of consecutive numbers (".1-3,.5").
std::string ColumnBindValue(const std::string& cursor, int16_t column);
std::string GridBindValue(const std::string& cursor, const std::vector<int16_t>& columns);

// One grid column as the grid binding shows it.
struct GridColumnAttr {
    std::string header;
    int16_t width = 0;
};
// "{header,-width}" per column, joined by ",".
std::string GridColAttrText(const std::vector<GridColumnAttr>& columns);

// The "COLATTR" text of the stream's columns.
std::string ColAttrText(CRecordObject& stream);
// Builds and stores "COLATTR" (raw) and clears the stream's changed flag. 0,
// or -1 when the stream has no host object.
int16_t WriteColAttrProperty(CDataStream& stream);

// Texts and caption of the ninth trigger's refusal.
inline constexpr const char kTriggerLimitText[] = "Maximum 8 triggers are allowed";
inline constexpr const char kTriggerListCaption[] = "Build Trigger List";
// The "TriggerList" text of `source` from `count` records (the records of the
// builder's block: never read past them), up to the ending record. Triggers
// beyond the eighth are dropped after one message box over `parent`. 0, or
// -1 (nothing in *text) when a record names a stream that is gone or a column
// its cursor does not have.
int16_t FormatTriggerList(HWND parent, CDataStream& source, const TriggerRecord* records, size_t count,
                          std::string* text);
// Formats the records of the builder's movable block (as many as the block
// holds) and, when that succeeds, stores "TriggerList" (raw) on the source's
// host; the block is unlocked and freed. 0, or -1 when nothing was written.
int16_t WriteTriggerList(HWND parent, CDataStream& source, HGLOBAL block);
