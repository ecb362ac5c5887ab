// KVBLD30, the builder library as this build carries it: a stand-in that does
// the least that makes its callers' paths real. Each entry records its call;
// what it hands back (a query text and path, trigger records, a generated form
// file) is what a test scripted, or what a developer who confirmed without a
// change would leave. It registers the module "KVBLD30" when it loads.
//
// Every out-buffer comes with its size; nothing is written past it. Far
// pointers of the 16-bit interface are pointer-sized arguments in their place.
#pragma once

#include <cstdint>

#include "kv/export.h"
#include "kv/handles.h"
#include "kv/trigger_record.h"
#include "win/user.h"

// The query builder on `stream` and `database`, hosted by `window`. When a
// query was scripted (KVBLD_SETQUERY), *query receives a movable global block
// with its text (zero-terminated; the caller frees it) and `path` (of
// `pathSize` bytes) the query's path, cut to fit, and nothing else happens.
// Otherwise the builder is an editor of the query's SQL text, read from the
// query file `path` names when it names one (a ".QRY" file holds the text):
// - with `editWindow` (the edit control of the caller's SQL) the editor fills
//   `window` and answers the builder commands sent or posted to it
//   (WM_COMMAND, lParam 0): 2026 saves to the query file, asking for a name
//   ("Save Query As", extension "QRY") when it has none, 2027 always asks;
//   both write the saved path into `path` when it fits there; 2029 and 2030
//   ask for a table name or an expression and insert it at the caret; 2028
//   does nothing; 2031 copies the text into `editWindow`; 2033 closes the
//   window. WM_QUERYENDSESSION with unsaved changes asks "Save changes to the
//   query?" and answers 0 on Cancel. *query is 0.
// - without it the editor is a modal dialog: on OK *query receives a movable
//   block with the text and `path` the saved path; on Cancel *query is 0.
// The other words are the callers' own. Returns the scripted result (0).
KV_EXPORT int16_t QBE_Run(HWND window, RtHandle stream, char* path, uint16_t pathSize, const char* database,
                          uint16_t editWindow, uint16_t word9, HGLOBAL* query, uint16_t word12, uint16_t word13);
// The trigger builder for `source`: *result receives a new movable block of
// trigger records, the scripted ones (KVBLD_SETTRIGGERS) or else the current
// `triggers` up to and with their ending record (at most
// kTriggerRecordCapacity), as a developer who confirmed without a change.
KV_EXPORT int16_t GetTriggerInfo(HWND parent, RtHandle source, const RtHandle* candidates, int16_t count,
                                 const TriggerRecord* triggers, HGLOBAL* result);
// The default-form generators: `buffer` (of `size` bytes) is the caller's
// scratch, `value` the request value.
KV_EXPORT int16_t GenerateDefaultForm(HWND parent, char* buffer, uint16_t size, int32_t value);
KV_EXPORT int16_t GenerateVCDefaultForm(HWND parent, char* buffer, uint16_t size, int32_t value);
// The form and report builders: with an output path scripted (KVBLD_SETOUTPUT)
// they write a small Visual Basic form file there (a form named after the
// file, one KVText control) and put its path into `buffer` (of `size` bytes);
// a path that does not fit writes nothing and leaves the buffer empty, as does
// a builder with no path scripted (nothing was built).
KV_EXPORT int16_t GenerateZUBDefaultForm(HWND parent, char* buffer, uint16_t size, void* data);
KV_EXPORT int16_t GenerateZUBRpt(HWND parent, RtHandle app, char* buffer, uint16_t size, void* data);
// The designer's message filter: never takes a message.
KV_EXPORT BOOL FILTERDLLMSG(MSG* message);

// What tests observe and script.
// The number of calls and the last call as text: the entry's name and its
// number arguments ("GenerateZUBRpt(5,147252,130)": window, handles, sizes,
// values; pointers are read with KVBLD_LASTBUFFER and KVBLD_LASTDATA).
KV_EXPORT int32_t KVBLD_CALLCOUNT();
KV_EXPORT const char* KVBLD_LASTCALL();
// The last text buffer (path or name buffer) and data pointer an entry got.
KV_EXPORT const void* KVBLD_LASTBUFFER();
KV_EXPORT const void* KVBLD_LASTDATA();
// The result of the next calls.
KV_EXPORT void KVBLD_SETRESULT(int16_t result);
// Where the form and report builders write their file (null or "": nothing is built).
KV_EXPORT void KVBLD_SETOUTPUT(const char* path);
// What the form and report builders do instead of writing the file: the
// generator gets the caller's name buffer (of `size` bytes, cleared) and the
// request data, and leaves in the buffer the name the caller is to open, as a
// builder that generated into the caller's project would (null: the file
// again).
using KvbldGenerator = void (*)(char* buffer, uint16_t size, void* data);
KV_EXPORT void KVBLD_SETGENERATOR(KvbldGenerator generator);
// What the query builder hands back (a null text: no query).
KV_EXPORT void KVBLD_SETQUERY(const char* text, const char* path);
// The records the trigger builder hands back, `count` of them as given (a
// null array: the input records).
KV_EXPORT void KVBLD_SETTRIGGERS(const TriggerRecord* records, int16_t count);
// The builder commands the editors' windows received: their ids and "Q" for
// each WM_QUERYENDSESSION, comma-separated, in order.
KV_EXPORT const char* KVBLD_COMMANDS();
// Forgets every call and script.
KV_EXPORT void KVBLD_RESET();
