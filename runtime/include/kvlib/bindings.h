// The binding exports: port bindings between controls and stream columns,
// expressions on control ports, caller buffers bound to columns, trigger
// names, column attributes and numbers, and the memory variables of an
// application or a form.
#pragma once

#include <cstdint>

#include "kv/export.h"
#include "kv/handles.h"

// Value types of a caller buffer bound to a column (the ODBC value-type codes).
inline constexpr int16_t kBindChar = 1;
inline constexpr int16_t kBindLong = 4;
inline constexpr int16_t kBindShort = 5;
// The ODBC date, time and timestamp structures (DATE_STRUCT, TIME_STRUCT,
// TIMESTAMP_STRUCT): a date bound so travels whole, not in the display format.
inline constexpr int16_t kBindDate = 9;
inline constexpr int16_t kBindTime = 10;
inline constexpr int16_t kBindTimestamp = 11;

// Pairs the references of `controls` with those of `streams` ("form!object
// -port.first-last", comma-separated) column by column and binds each pair in
// the directions both ports admit. Returns 0 when either list ends (also for
// a null list), -10667 for a bad application, or the failing step's code.
KV_EXPORT int16_t KVBINDINOUT(RtHandle app, const char* controls, const char* streams);
// Binds `controls` to every column of the stream. Returns 0 (also for an
// empty list or a stream without columns), -10673 or the binding's code.
KV_EXPORT int16_t KVBINDCURSOR(RtHandle stream, const char* controls);
// Gives the port column of the control `reference` the expression: as its
// OUT expression when the reference admits OUT, as its IN expression when it
// admits IN. Returns 0, -10674, or -10917 when no such control column exists.
KV_EXPORT int16_t KVBINDEXP(RtHandle app, const char* reference, const char* expression);
// Binds column `column` (from 1) to the caller's `buffer` of `length` bytes
// holding a value of `type` (kBindChar, kBindLong, kBindShort, or a date
// structure kBindDate, kBindTime, kBindTimestamp given at least its size;
// another type or an unusable buffer clears the binding) with its 32-bit
// indicator. The
// type is recorded in every case. Returns 0, -10683 or -10207 (no such column).
KV_EXPORT int16_t KVBINDCOLUMN(RtHandle stream, int16_t column, int16_t type, void* buffer, int32_t length,
                               void* indicator);
// Clears the caller buffer of every column (their types stay). Returns 0 or -10682.
KV_EXPORT int16_t KVUNBINDCOLUMNS(RtHandle stream);
// Reads record `record` with column `column` bound to the caller's buffer
// for the read only; the column's earlier binding is put back afterwards.
// Returns the read's result, the binding's failure, or -10682.
KV_EXPORT int16_t KVREADCOLUMN(RtHandle stream, int32_t record, int16_t column, int16_t type, void* buffer,
                               int32_t length, void* indicator);
// Makes the comma-separated names of `triggers` (at most eight are read) the
// stream's trigger names. Returns 0 (also for a null list), -10681, -10206
// (a non-zero mode or modifier) or -12141 (an entry that is no name).
KV_EXPORT int16_t KVBINDTRIGGER(RtHandle stream, const char* triggers, int16_t mode, int16_t modifier,
                                int16_t reserved);
// Applies the comma-separated attribute texts to the columns from `first` on.
// Returns 0, -10685 or the attribute parser's code.
KV_EXPORT int16_t KVSETCOLATTR(RtHandle stream, int16_t first, const char* attributes);
// The number of the column `name` (0 for "*", an unknown name or a bad
// handle); with a null or empty name the number of columns.
KV_EXPORT int16_t KVGETCOLNUM(RtHandle stream, const char* name);

// Memory variables: a name that begins with "$" lives in the application's
// table (`app` 0: the calling task's), any other in the form's (`form` 0:
// the current form). Each returns the table's result, -1 for a null name,
// -10651 for a bad application, -10664 for a bad form, -11511 when a form
// variable is named without any form.
KV_EXPORT int16_t KVCREATEMEMVAR(RtHandle app, RtHandle form, const char* name, int16_t type);
KV_EXPORT int16_t KVDELETEMEMVAR(RtHandle app, RtHandle form, const char* name);
KV_EXPORT int16_t KVSETMEMVAR(RtHandle app, RtHandle form, const char* name, const void* value, int16_t type,
                              int16_t size);
KV_EXPORT int16_t KVGETMEMVAR(RtHandle app, RtHandle form, const char* name, void* buffer, int16_t type, int16_t size);
