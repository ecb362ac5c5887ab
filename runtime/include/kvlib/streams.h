// The data-stream exports: create, build, act on and delete streams, the
// record operations that act with a fixed code, and the composite operations
// (build-bind-open, execute by name, batch edit, write back to a join table).
// A text or record that the caller hands over as a pointer is one
// pointer-sized argument; two 16-bit words that make one 32-bit value (a
// record number) stay two words, high word first.
#pragma once

#include <cstdint>

#include "kv/export.h"
#include "kv/handles.h"
#include "kvlib/cursor_info.h"

// Creates a data stream of `type` (0 cursor, 1 view, 2 crosstab query, 3
// crosstab view) named `name` (at most 31 characters; empty or null: "Qry*";
// a "*" becomes "_" and eight letters) in `form` (0: the current form, or the
// application for a "$" name) of `app` (0: the calling task's). Stores the
// handle in *out. Returns 0, -10660 for a bad application, or the creation's code.
KV_EXPORT int16_t KVCREATEDATASTREAM(RtHandle app, const char* name, int16_t type, RtHandle form, RtHandle* out);
// Builds the stream over `statement` of `kind` on the connection `connection`
// with the access-mode word `flags` (0x4000 substitutes values into the
// statement), the expression-column text and the group text. Returns the
// build's result or -10661.
KV_EXPORT int16_t KVBUILD(RtHandle stream, const char* statement, int16_t kind, const char* connection, int32_t flags,
                          const char* expressionText, const char* groupText);
// Deletes the stream. Returns 0 or -10662.
KV_EXPORT int16_t KVDELETEDATASTREAM(RtHandle stream);
// Runs action `code` on the stream with `text`, the record `buffer` (whose
// first 32 bits are cleared first, also for a bad handle; null: a scratch
// area of the library's), the 32-bit value of the words w3 (high) and w4
// (low) and the word w5. Returns the action's result or -10666.
KV_EXPORT int16_t KVACTONDATASTREAM(RtHandle stream, int16_t code, const char* text, void* buffer, int16_t w3,
                                    int16_t w4, int16_t w5);

// Record operations: each acts with its fixed code (see KVACTONDATASTREAM);
// a, b are the high and low word of a record number. -10666 for a bad handle.
KV_EXPORT int16_t KVOPEN(RtHandle stream, const char* text);
KV_EXPORT int16_t KVQBF(RtHandle stream, const char* text, int16_t mode);
KV_EXPORT int16_t KVUPDATE(RtHandle stream);
KV_EXPORT int16_t KVINSERT(RtHandle stream);
KV_EXPORT int16_t KVDELETE(RtHandle stream);
KV_EXPORT int16_t KVFETCH(RtHandle stream, void* buffer, int16_t a, int16_t b, int16_t mode);
KV_EXPORT int16_t KVCLOSE(RtHandle stream);
KV_EXPORT int16_t KVCLOSEANDUNBIND(RtHandle stream);
KV_EXPORT int16_t KVCLEAR(RtHandle stream);
KV_EXPORT int16_t KVUPDATERECORD(RtHandle stream, int16_t a, int16_t b);
KV_EXPORT int16_t KVINSERTRECORD(RtHandle stream, void* buffer);
KV_EXPORT int16_t KVDELETERECORD(RtHandle stream, int16_t a, int16_t b);
KV_EXPORT int16_t KVREADRECORD(RtHandle stream, int16_t a, int16_t b);
KV_EXPORT int16_t KVGETCURSORINFO(RtHandle stream, KVCURSORINFO* info);
KV_EXPORT int16_t KVSETCURSORINFO(RtHandle stream, const KVCURSORINFO* info);
KV_EXPORT int16_t KVGETCOLINFO(RtHandle stream, KVCOLINFO* info, int16_t column);
KV_EXPORT int16_t KVSETCOLINFO(RtHandle stream, const KVCOLINFO* info, int16_t column);
KV_EXPORT int16_t KVSETTOPROW(RtHandle stream, int16_t a, int16_t b);
KV_EXPORT int16_t KVLOGRECORD(RtHandle stream, int16_t a, int16_t b);
KV_EXPORT int16_t KVGETPRECORD(RtHandle stream, void* buffer, int16_t a, int16_t b);
KV_EXPORT int16_t KVGETLRECORD(RtHandle stream, void* buffer, int16_t a, int16_t b);
KV_EXPORT int16_t KVCONVERTTOMEMCURSOR(RtHandle stream, void* buffer);
KV_EXPORT int16_t KVREADPHYSICALRECORD(RtHandle stream, int16_t a, int16_t b, void* buffer);
KV_EXPORT int16_t KVBUTTONCONTROL(RtHandle stream, int16_t a, int16_t b, int16_t c);
KV_EXPORT int16_t KVNEWRECORD(RtHandle stream, void* buffer, int16_t a, int16_t b, int16_t c);
KV_EXPORT int16_t KVSETMASKEDITMODE(RtHandle stream, int16_t a, int16_t b);
KV_EXPORT int16_t KVGETROWCELLATTRIB(RtHandle stream, const char* text, int16_t c, int16_t d, int16_t e);
KV_EXPORT int16_t KVUPDATEJOINTBL(RtHandle stream, const char* table, int16_t c, int16_t d, int16_t e);
KV_EXPORT int16_t KVDELETEJOINTBL(RtHandle stream, const char* table, int16_t c, int16_t d, int16_t e);
KV_EXPORT int16_t KVINSERTJOINTBL(RtHandle stream, const char* table, int16_t c);

// Builds the stream (KVBUILD with no expression or group text) and, when it
// has columns and `bindings` is not empty, binds `bindings` to all its columns
// (KVBINDINOUT) and opens it. A failure unbinds the list partner the stream
// had before. Returns the last step's result, or -10672 for a bad handle.
KV_EXPORT int16_t KVBUILDBINDEXEC(RtHandle stream, const char* bindings, const char* statement, int16_t kind,
                                  int32_t flags, const char* connection);
// Asks the host of each stream named in the comma-separated `names` to
// execute it; *first receives the first stream's handle. Returns 0, -10679
// for a bad application, -10681 for a stream without a host, or the failure.
KV_EXPORT int16_t KVEXECUTE(RtHandle app, const char* names, RtHandle* first);
// Writes the stream's changed records with the insert, update and delete
// statements of `statements` (a comma-separated list in that order), each
// built with the record's values substituted. Returns 0, -10681, -12444
// (the stream keeps no changes), -10209 (a statement of the wrong kind),
// -10218 (reserved not 0) or the first failed statement's code.
KV_EXPORT int16_t KVBATCHEDIT(RtHandle stream, const char* statements, int16_t reserved);
// Writes the stream's changed records to the join table `table`. Every
// changed record is tried; a record whose write fails stays flagged. Returns
// 0, -10681, -12444, or the first failure.
KV_EXPORT int16_t KVCOMMITTODB(RtHandle stream, const char* table);
// Calls the trigger operation of the object that `reference` names with the
// record number of the words a (high) and b (low) and the trigger code.
// Returns its result, a parser error, -13621 (no such object) or -10689.
KV_EXPORT int16_t KVTRIGGER(RtHandle app, const char* reference, int16_t a, int16_t b, int16_t code);
// 30 for a stream that is no view and is bound at least twice, else 20.
KV_EXPORT int16_t KVGETCURSPRIOR(RtHandle stream);
// Binds one parameter of a stored-procedure call: its number, direction
// (SQL_PARAM_INPUT ...), SQL type (the value travels in the driver's default
// C type for it), column size, scale, buffer, buffer length and length
// indicator (an SQLLEN). Returns the cursor's result or -10683.
KV_EXPORT int16_t KVBINDPROCPARAM(RtHandle stream, int16_t number, int16_t direction, int16_t sqlType,
                                  int32_t columnSize, int16_t scale, void* buffer, int32_t bufferLength,
                                  void* indicator);
