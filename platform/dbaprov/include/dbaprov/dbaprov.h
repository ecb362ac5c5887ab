// dbaprov, the database administration library, as this build carries it: it
// administers the database server of the connection that the manager hands it
// with DbaSetConnection. PostgreSQL gets databases, roles and their grants;
// SQLite gets database files, and every user or move entry answers
// kDbaNotSupported there.
//
// The library connects with the user's own login, so the server decides every
// permission; the "current user" arguments name nobody and authorise nothing.
// No statement, password or connect string goes to any log or file.
// Results are 16-bit: 0 or more succeeded, negative codes as named below.
#pragma once

#include <cstdint>

#include "kv/export.h"

// Codes shared by several entries (each entry's own meaning is at the entry).
inline constexpr int16_t kDbaFailed = -9;         // any other failure
inline constexpr int16_t kDbaNotSupported = -8;   // the data source cannot do it
inline constexpr int16_t kDbaNoConnection = -10;  // DbaSetConnection has not connected

// The sizes of the callers' buffers (zero-terminated texts).
inline constexpr int kDbaMaxDatabaseName = 30;
inline constexpr int kDbaDirectorySize = 257;
inline constexpr int kDbaInfoSize = 256;

// Privilege codes.
inline constexpr int16_t kDbaPrivConnect = 1;
inline constexpr int16_t kDbaPrivDba = 2;
inline constexpr int16_t kDbaPrivAll = 3;

// OrvaGetCatalog operations.
inline constexpr int16_t kDbaCatalogBegin = 1;
inline constexpr int16_t kDbaCatalogNext = 2;
inline constexpr int16_t kDbaCatalogLookup = 3;
inline constexpr int16_t kDbaCatalogEnd = 4;

// Opens the library's own ODBC connection with the completed connect string
// `connect` (a previous one is closed). 0, or kDbaFailed when the driver
// refuses it. The connection closes when the library is freed.
KV_EXPORT int16_t DbaSetConnection(const char* connect);

// Creates the database `name` in `directory`. PostgreSQL: the directory is a
// tablespace's location or name (-3 when none is; no directory is made), -6
// when the database exists. SQLite: the empty file <directory>/<name>.db, -6
// when it exists, -3 when it cannot be made.
KV_EXPORT int16_t DbaCreateDb(const char* currentUser, const char* name, const char* directory);

// Drops the database `name`: -5 while it holds tables or views outside the
// system schemas, -3 when there is none, -7 without the right, -2 while
// others are connected to it.
KV_EXPORT int16_t DbaDeleteCatalog(const char* name, const char* currentUser);

// Creates the login `user` with `password` (sent as a SCRAM-SHA-256 verifier
// only), CONNECT on `database`, `schema` as its search path there and the
// grants of `privilege` on that schema. -3 when the user exists; on any
// failure no role stays behind.
KV_EXPORT int16_t DbaCreateUsr(const char* user, const char* password, const char* database, const char* schema,
                               int16_t privilege);
// Reads back the database, schema (kDbaInfoSize-byte buffers) and privilege
// of `user`; -3 when there is no such user (outputs untouched).
KV_EXPORT int16_t DbaGetUsrInfo(const char* user, char* database, char* schema, int16_t* privilege);
// Replaces the database, schema and privilege of `user`.
KV_EXPORT int16_t DbaModUsr(const char* user, const char* database, const char* schema, int16_t privilege);
// Sets the new password of `user` once a login with the old one succeeded.
KV_EXPORT int16_t DbaPassword(const char* user, const char* oldPassword, const char* newPassword);
// Drops the login `user`: -3 when there is none, -1 while it owns objects.
KV_EXPORT int16_t DbaDeleteUser(const char* user);

// The databases, one at a time: kDbaCatalogBegin (null buffers), then
// kDbaCatalogNext fills `name` (kDbaMaxDatabaseName + 1 bytes) and
// `directory` (kDbaDirectorySize bytes) and answers -1 after the last;
// kDbaCatalogLookup fills `directory` for the name in `name`; kDbaCatalogEnd.
KV_EXPORT int16_t OrvaGetCatalog(char* name, char* directory, int16_t operation);
// Moves the database `name` to the tablespace located at `directory`.
KV_EXPORT int16_t OrvaSetupCatalogs(void* reserved, const char* name, const char* directory);

// The entries as the manager resolves them by name.
using DbaSetConnectionProc = int16_t (*)(const char*);
using DbaCreateDbProc = int16_t (*)(const char*, const char*, const char*);
using DbaDeleteCatalogProc = int16_t (*)(const char*, const char*);
using DbaCreateUsrProc = int16_t (*)(const char*, const char*, const char*, const char*, int16_t);
using DbaGetUsrInfoProc = int16_t (*)(const char*, char*, char*, int16_t*);
using DbaModUsrProc = int16_t (*)(const char*, const char*, const char*, int16_t);
using DbaPasswordProc = int16_t (*)(const char*, const char*, const char*);
using DbaDeleteUserProc = int16_t (*)(const char*);
using OrvaGetCatalogProc = int16_t (*)(char*, char*, int16_t);
using OrvaSetupCatalogsProc = int16_t (*)(void*, const char*, const char*);
