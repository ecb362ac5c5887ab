// The exported entries: one connection per loaded library, PostgreSQL and
// SQLite behind each entry.
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "connection.h"
#include "dbaprov/dbaprov.h"
#include "scram.h"

namespace dbaprov {
namespace {

// SQLSTATEs the entries tell apart.
constexpr const char kStateDuplicateDatabase[] = "42P04";
constexpr const char kStateNoDatabase[] = "3D000";
constexpr const char kStateNoPrivilege[] = "42501";
constexpr const char kStateInUse[] = "55006";
constexpr const char kStateDuplicateRole[] = "42710";
constexpr const char kStateNoRole[] = "42704";
constexpr const char kStateDependents[] = "2BP01";

constexpr const char kDefaultTablespace[] = "pg_default";

// The codes are grouped by entry because the same number means different things: -3 is a missing
// directory for a create, a missing database for a delete, and an existing or a missing user
// depending on the user entry called.
constexpr int16_t kCreateExists = -6;
constexpr int16_t kCreateNoDirectory = -3;
constexpr int16_t kDeleteNotEmpty = -5;
constexpr int16_t kDeleteMissing = -3;
constexpr int16_t kDeleteNoRight = -7;
constexpr int16_t kDeleteInUse = -2;
constexpr int16_t kUserExists = -3;
constexpr int16_t kUserMissing = -3;
constexpr int16_t kUserOwnsObjects = -1;
constexpr int16_t kCatalogNone = -1;

enum class Kind { kNone, kPostgres, kSqlite };

struct CatalogEntry {
    std::string name;
    std::string directory;
};

// State shared by all entries. `connect` and `kind` describe the login behind `main`, so the three
// change together in DbaSetConnection. `catalog` and `next` hold the listing that OrvaGetCatalog
// steps through.
struct Library {
    Connection main;
    std::string connect;  // kept for the connections to other databases and logins
    Kind kind = Kind::kNone;
    std::vector<CatalogEntry> catalog;
    size_t next = 0;

    ~Library() {
        // Forget the secret before the memory goes back.
        std::fill(connect.begin(), connect.end(), '\0');
    }
};

// Built at the first call and destroyed when the library is unloaded, which also ends the
// connection. The entries use it without a lock, so calls have to come one at a time.
Library& Lib() {
    static Library library;
    return library;
}

bool Empty(const char* text) { return !text || !*text; }

// A lone "/" is kept, so the root directory does not turn into an empty path.
std::string TrimSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Cuts the text to fit and ends it with a zero byte: with size 31, at most 30 bytes of text are
// copied. A null buffer is skipped, which lets a caller leave out an output it does not want.
void CopyOut(char* buffer, size_t size, const std::string& text) {
    if (!buffer || size == 0) return;
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// A second connection of the same login to the database `database`.
std::unique_ptr<Connection> ConnectTo(const std::string& database) {
    // Only the database changes; login and password come from the stored connect string. Null
    // covers both a name that WithKey cannot write and a refused connection.
    auto text = WithKey(Lib().connect, "Database", database);
    if (!text) return nullptr;
    auto conn = std::make_unique<Connection>();
    bool ok = conn->Open(*text);
    std::fill(text->begin(), text->end(), '\0');
    return ok ? std::move(conn) : nullptr;
}

// ---- PostgreSQL -----------------------------------------------------------

std::vector<CatalogEntry> PgCatalog() {
    std::vector<CatalogEntry> out;
    // Templates and databases that refuse connections are left out, as are names over 30
    // characters, since the caller's name buffer has no room for more. A database in a built-in
    // tablespace has no location and gets an empty directory.
    auto rows = Lib().main.Query(
        "SELECT d.datname, COALESCE(pg_tablespace_location(d.dattablespace), '') FROM pg_database d "
        "WHERE NOT d.datistemplate AND d.datallowconn AND length(d.datname) <= ? ORDER BY d.datname",
        {std::to_string(kDbaMaxDatabaseName)});
    if (!rows) return out;
    for (auto& r : *rows) out.push_back({r[0], r[1]});
    return out;
}

// The tablespace whose location or name is `directory`, empty when none is.
std::string PgTablespace(const std::string& directory) {
    // Built-in tablespaces have an empty location and can be found by name only. Slashes are
    // trimmed on both sides, so "/srv/ts/" finds a tablespace at "/srv/ts". True sorts after
    // false, so DESC puts a match by name ahead of a match by location.
    auto rows = Lib().main.Query(
        "SELECT spcname FROM pg_tablespace WHERE spcname = ? OR (pg_tablespace_location(oid) <> '' AND "
        "rtrim(pg_tablespace_location(oid), '/') = ?) ORDER BY spcname = ? DESC",
        {directory, TrimSlashes(directory), directory});
    if (!rows || rows->empty()) return {};
    return (*rows)[0][0];
}

bool PgRoleExists(const std::string& user) {
    auto rows = Lib().main.Query("SELECT 1 FROM pg_roles WHERE rolname = ?", {user});
    return rows && !rows->empty();
}

// What the server's catalogs say about a role. Privilege 0 means that neither the role attributes
// nor a database grant were found; ValidPrivilege does not accept it as input.
struct UserInfo {
    std::string database;
    std::string schema;
    int16_t privilege = 0;
};

// The first element of a search_path setting, unquoted.
std::string FirstPathElement(const std::string& value) {
    std::string out;
    size_t i = 0;
    while (i < value.size() && value[i] == ' ') ++i;
    // In a quoted element a doubled quote stands for one quote and a comma is plain text:
    // "a""b,c", public gives a"b,c. The unquoted branch below ends at the comma and drops trailing
    // spaces, so app , public gives app.
    if (i < value.size() && value[i] == '"') {
        for (++i; i < value.size(); ++i) {
            if (value[i] == '"') {
                if (i + 1 < value.size() && value[i + 1] == '"') {
                    out += '"';
                    ++i;
                    continue;
                }
                break;
            }
            out += value[i];
        }
        return out;
    }
    size_t comma = value.find(',', i);
    out = value.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// No definition is stored anywhere, so this infers one from the traces PgApply leaves: role
// attributes, the search path set for a database, and grants. nullopt means that the role is
// missing or that the first query failed.
std::optional<UserInfo> PgUserInfo(const std::string& user) {
    auto role = Lib().main.Query("SELECT rolcreatedb AND rolcreaterole FROM pg_roles WHERE rolname = ?", {user});
    if (!role || role->empty()) return std::nullopt;
    UserInfo info;
    // A boolean can arrive as the text "1" or "t", depending on the driver and its settings, so
    // both count as true. Both attributes are required because PgApply sets them as a pair.
    bool dba = (*role)[0][0] == "1" || (*role)[0][0] == "t";
    // Each setconfig element has the form name=value. The backslash makes the underscore literal,
    // where LIKE would otherwise match any character. If the role has a search path in several
    // databases, the first by name is taken.
    auto setting = Lib().main.Query(
        "SELECT d.datname, c FROM pg_db_role_setting s JOIN pg_database d ON d.oid = s.setdatabase "
        "JOIN pg_roles r ON r.oid = s.setrole, unnest(s.setconfig) c "
        "WHERE r.rolname = ? AND c LIKE 'search\\_path=%' ORDER BY d.datname LIMIT 1",
        {user});
    if (setting && !setting->empty()) {
        info.database = (*setting)[0][0];
        info.schema = FirstPathElement((*setting)[0][1].substr(std::strlen("search_path=")));
    } else {
        // A definition without a schema leaves no search path, so its database is looked up in the
        // CONNECT grants. The join matches grants made to the role itself; those to PUBLIC have no
        // row in pg_roles.
        auto granted = Lib().main.Query(
            "SELECT d.datname FROM pg_database d, aclexplode(d.datacl) a JOIN pg_roles r ON r.oid = a.grantee "
            "WHERE r.rolname = ? AND a.privilege_type = 'CONNECT' ORDER BY d.datname LIMIT 1",
            {user});
        if (granted && !granted->empty()) info.database = (*granted)[0][0];
    }
    // The attributes decide first, so a DBA is reported as such even with no database or schema.
    if (dba) {
        info.privilege = kDbaPrivDba;
    } else if (!info.database.empty() && !info.schema.empty()) {
        info.privilege = kDbaPrivConnect;
        // Schemas are local to a database, so the check has to run inside it. CREATE separates the
        // two levels: PgApply grants it through ALL, while a connect-only user gets just USAGE. If
        // the connection or query fails, the answer stays kDbaPrivConnect.
        if (auto db = ConnectTo(info.database)) {
            auto all = db->Query(
                "SELECT has_schema_privilege(r.oid, n.oid, 'CREATE') FROM pg_roles r, pg_namespace n "
                "WHERE r.rolname = ? AND n.nspname = ?",
                {user, info.schema});
            if (all && !all->empty() && ((*all)[0][0] == "1" || (*all)[0][0] == "t")) info.privilege = kDbaPrivAll;
        }
    } else if (!info.database.empty()) {
        info.privilege = kDbaPrivConnect;
    }
    return info;
}

// Grants what a definition says: CONNECT, the search path, the schema grants
// and the role attributes. False at the first refusal.
bool PgApply(const std::string& user, const std::string& database, const std::string& schema, int16_t privilege) {
    Connection& m = Lib().main;
    std::string role = QuoteIdent(user);
    // The attributes are written in both directions, so changing a user from DBA to a lower
    // privilege also takes the old rights away.
    const char* attributes = privilege == kDbaPrivDba ? " CREATEDB CREATEROLE" : " NOCREATEDB NOCREATEROLE";
    if (!m.Exec("ALTER ROLE " + role + attributes)) return false;
    // An empty database or schema is a valid, shorter definition: the steps so far are kept and
    // count as success.
    if (database.empty()) return true;
    std::string db = QuoteIdent(database);
    if (!m.Exec("GRANT CONNECT ON DATABASE " + db + " TO " + role)) return false;
    if (schema.empty()) return true;
    std::string nsp = QuoteIdent(schema);
    // This setting is also the record of the schema: PgUserInfo reads it back to learn database
    // and schema, and PgRevoke depends on that.
    if (!m.Exec("ALTER ROLE " + role + " IN DATABASE " + db + " SET search_path TO " + nsp)) return false;
    // Schema and table grants act on the database of the session, so they need a connection to
    // `database` itself. Steps already done are not undone when a later one fails; DbaCreateUsr
    // does its own cleanup.
    auto there = ConnectTo(database);
    if (!there) return false;
    if (!there->Exec("GRANT USAGE ON SCHEMA " + nsp + " TO " + role)) return false;
    if (privilege == kDbaPrivAll || privilege == kDbaPrivDba) {
        // ALL ON ALL TABLES reaches the tables that exist at this moment, not those created later.
        if (!there->Exec("GRANT ALL ON SCHEMA " + nsp + " TO " + role)) return false;
        if (!there->Exec("GRANT ALL ON ALL TABLES IN SCHEMA " + nsp + " TO " + role)) return false;
    }
    return true;
}

// Takes back what PgApply granted for the definition the user has now.
void PgRevoke(const std::string& user) {
    // The definition must be read before anything is revoked, since the statements below remove
    // the very traces it is read from.
    auto info = PgUserInfo(user);
    if (!info || info->database.empty()) return;
    Connection& m = Lib().main;
    std::string role = QuoteIdent(user);
    std::string db = QuoteIdent(info->database);
    if (!info->schema.empty()) {
        if (auto there = ConnectTo(info->database)) {
            std::string nsp = QuoteIdent(info->schema);
            // Results are ignored here, so one refused statement does not keep the others from
            // running. The role attributes are left alone; PgApply rewrites them in any case.
            there->Exec("REVOKE ALL ON ALL TABLES IN SCHEMA " + nsp + " FROM " + role);
            there->Exec("REVOKE ALL ON SCHEMA " + nsp + " FROM " + role);
        }
        m.Exec("ALTER ROLE " + role + " IN DATABASE " + db + " RESET search_path");
    }
    m.Exec("REVOKE CONNECT ON DATABASE " + db + " FROM " + role);
}

// A range check is enough because the codes are consecutive: 1 connect, 2 DBA, 3 all.
bool ValidPrivilege(int16_t privilege) { return privilege >= kDbaPrivConnect && privilege <= kDbaPrivAll; }

// ---- SQLite ---------------------------------------------------------------

std::vector<CatalogEntry> SqliteCatalog() {
    std::vector<CatalogEntry> out;
    auto rows = Lib().main.Query("PRAGMA database_list");
    if (!rows) return out;
    for (auto& r : *rows) {
        // The columns are sequence, name and file. In-memory and temporary databases have no file
        // and are skipped. The name is the one the connection uses, such as "main", and not the
        // file name.
        if (r.size() < 3 || r[2].empty() || r[1].size() > static_cast<size_t>(kDbaMaxDatabaseName)) continue;
        out.push_back({r[1], std::filesystem::path(r[2]).parent_path().string()});
    }
    return out;
}

int16_t SqliteCreate(const std::string& name, const std::string& directory) {
    // The name becomes a file name: nothing that leaves the directory.
    if (name.find('/') != std::string::npos || name == "." || name == "..") return kDbaFailed;
    std::string path = TrimSlashes(directory) + "/" + name + ".db";
    // O_EXCL makes the test for an existing file and its creation one step, so a database already
    // there is never opened or emptied. SQLite takes an empty file as a new database. Errors other
    // than EEXIST are reported as a missing directory.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EEXIST ? kCreateExists : kCreateNoDirectory;
    ::close(fd);
    return 0;
}

}  // namespace
}  // namespace dbaprov

using namespace dbaprov;

int16_t DbaSetConnection(const char* connect) {
    Library& lib = Lib();
    // The old state is dropped before the new string is tried, so after a refusal the other
    // entries answer kDbaNoConnection instead of working on the former server.
    lib.main.Close();
    std::fill(lib.connect.begin(), lib.connect.end(), '\0');
    lib.connect.clear();
    lib.kind = Kind::kNone;
    lib.catalog.clear();
    if (Empty(connect) || !lib.main.Open(connect)) return kDbaFailed;
    lib.connect = connect;
    std::string dbms = lib.main.DbmsName();
    // Only the start of the name is compared, ignoring case, so a longer name such as "SQLite3"
    // still matches.
    if (strncasecmp(dbms.c_str(), "PostgreSQL", 10) == 0)
        lib.kind = Kind::kPostgres;
    else if (strncasecmp(dbms.c_str(), "SQLite", 6) == 0)
        lib.kind = Kind::kSqlite;
    return 0;
}

int16_t DbaCreateDb(const char* /*currentUser*/, const char* name, const char* directory) {
    Library& lib = Lib();
    if (lib.kind == Kind::kNone) return kDbaNoConnection;
    if (Empty(name) || Empty(directory)) return kDbaFailed;
    if (lib.kind == Kind::kSqlite) return SqliteCreate(name, directory);
    std::string space = PgTablespace(directory);
    if (space.empty()) return kCreateNoDirectory;
    // Naming the default tablespace would ask for a right on it that logins
    // with CREATEDB lack; it is where the database goes anyway.
    std::string sql = "CREATE DATABASE " + QuoteIdent(name);
    if (space != kDefaultTablespace) sql += " TABLESPACE " + QuoteIdent(space);
    if (lib.main.Exec(sql)) return 0;
    return lib.main.sqlState() == kStateDuplicateDatabase ? kCreateExists : kDbaFailed;
}

int16_t DbaDeleteCatalog(const char* name, const char* /*currentUser*/) {
    Library& lib = Lib();
    if (lib.kind == Kind::kNone) return kDbaNoConnection;
    if (lib.kind == Kind::kSqlite) return kDbaNotSupported;
    if (Empty(name)) return kDeleteMissing;
    // Asking first separates a query that failed from a database that is not there.
    auto found = lib.main.Query("SELECT 1 FROM pg_database WHERE datname = ?", {name});
    if (!found) return kDbaFailed;
    if (found->empty()) return kDeleteMissing;
    {
        // The inner block ends this connection before the DROP below. PostgreSQL refuses to drop a
        // database that has sessions, so keeping it open would make the library block itself.
        auto there = ConnectTo(name);
        if (there) {
            // Counts tables, views, materialized views, partitioned tables and foreign tables.
            // Indexes, sequences and functions alone do not make a database count as filled.
            auto count = there->Query(
                "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                "WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') AND n.nspname NOT IN ('pg_catalog', "
                "'information_schema') AND n.nspname NOT LIKE 'pg\\_toast%' AND n.nspname NOT LIKE 'pg\\_temp%'");
            if (count && !count->empty() && (*count)[0][0] != "0") return kDeleteNotEmpty;
        }
    }
    if (lib.main.Exec("DROP DATABASE " + QuoteIdent(name))) return 0;
    // This refers to the connection's own state, so it has to be read before another statement
    // runs on `main`.
    const std::string& state = lib.main.sqlState();
    if (state == kStateNoDatabase) return kDeleteMissing;
    if (state == kStateNoPrivilege) return kDeleteNoRight;
    if (state == kStateInUse) return kDeleteInUse;
    return kDbaFailed;
}

int16_t DbaCreateUsr(const char* user, const char* password, const char* database, const char* schema,
                     int16_t privilege) {
    Library& lib = Lib();
    if (lib.kind == Kind::kNone) return kDbaNoConnection;
    if (lib.kind == Kind::kSqlite) return kDbaNotSupported;
    if (Empty(user) || Empty(password) || !ValidPrivilege(privilege)) return kDbaFailed;
    // Computed before the role is created, so a failing hash leaves nothing to clean up.
    std::string verifier = ScramVerifier(password);
    if (verifier.empty()) return kDbaFailed;
    std::string role = QuoteIdent(user);
    // An existing role must leave here: the cleanup further down drops what the role owns and then
    // the role itself, which may only happen to one created by this call.
    if (!lib.main.Exec("CREATE ROLE " + role + " LOGIN PASSWORD " + QuoteLiteral(verifier)))
        return lib.main.sqlState() == kStateDuplicateRole ? kUserExists : kDbaFailed;
    if (PgApply(user, database ? database : "", schema ? schema : "", privilege)) return 0;
    // No half-made login stays: its grants go first, or the role would not drop.
    if (!Empty(database) && !Empty(schema)) {
        // DROP OWNED BY covers the current database and grants on shared objects such as
        // databases. Schema grants are therefore removed from within `database`, and the rest
        // through `main`.
        if (auto there = ConnectTo(database)) there->Exec("DROP OWNED BY " + role);
    }
    lib.main.Exec("DROP OWNED BY " + role);
    lib.main.Exec("DROP ROLE " + role);
    return kDbaFailed;
}

int16_t DbaGetUsrInfo(const char* user, char* database, char* schema, int16_t* privilege) {
    Library& lib = Lib();
    if (lib.kind == Kind::kNone) return kDbaNoConnection;
    if (lib.kind == Kind::kSqlite) return kDbaNotSupported;
    if (Empty(user)) return kUserMissing;
    auto info = PgUserInfo(user);
    if (!info) return kUserMissing;
    // The outputs are written only after the lookup succeeded, and each pointer may be null. Texts
    // longer than 255 bytes are cut.
    CopyOut(database, kDbaInfoSize, info->database);
    CopyOut(schema, kDbaInfoSize, info->schema);
    if (privilege) *privilege = info->privilege;
    return 0;
}

int16_t DbaModUsr(const char* user, const char* database, const char* schema, int16_t privilege) {
    Library& lib = Lib();
    if (lib.kind == Kind::kNone) return kDbaNoConnection;
    if (lib.kind == Kind::kSqlite) return kDbaNotSupported;
    if (Empty(user) || !ValidPrivilege(privilege)) return kDbaFailed;
    if (!PgRoleExists(user)) return kUserMissing;
    // The old grants must go first. Once PgApply has run, PgUserInfo could find the new
    // definition, and the revoke would then hit the new grants.
    PgRevoke(user);
    return PgApply(user, database ? database : "", schema ? schema : "", privilege) ? 0 : kDbaFailed;
}

int16_t DbaPassword(const char* user, const char* oldPassword, const char* newPassword) {
    Library& lib = Lib();
    if (lib.kind == Kind::kNone) return kDbaNoConnection;
    if (lib.kind == Kind::kSqlite) return kDbaNotSupported;
    if (Empty(user) || Empty(oldPassword) || Empty(newPassword)) return kDbaFailed;
    auto info = PgUserInfo(user);
    if (!info) return kUserMissing;
    // Builds the user's own login from a copy of the library's connect string, keeping its server
    // and driver settings. A value that cannot be written makes the text nullopt, which ends the
    // call before any connection is tried.
    std::optional<std::string> text = WithKey(lib.connect, "UID", user);
    if (text) text = WithKey(*text, "PWD", oldPassword);
    // The user may have no CONNECT right on the library's current database, so the login goes to
    // the user's own database when one is known.
    if (text && !info->database.empty()) text = WithKey(*text, "Database", info->database);
    if (!text) return kDbaFailed;
    Connection self;
    bool ok = self.Open(*text);
    std::fill(text->begin(), text->end(), '\0');
    if (!ok) return kDbaFailed;
    std::string verifier = ScramVerifier(newPassword);
    if (verifier.empty()) return kDbaFailed;
    // The role sets its own password: no further right is needed, and none is lent.
    return self.Exec("ALTER ROLE " + QuoteIdent(user) + " PASSWORD " + QuoteLiteral(verifier)) ? 0 : kDbaFailed;
}

int16_t DbaDeleteUser(const char* user) {
    Library& lib = Lib();
    if (lib.kind == Kind::kNone) return kDbaNoConnection;
    if (lib.kind == Kind::kSqlite) return kDbaNotSupported;
    if (Empty(user) || !PgRoleExists(user)) return kUserMissing;
    // PostgreSQL will not drop a role that still holds grants, so those of its definition are
    // taken back first. Whatever still depends on the role afterwards shows up as
    // kUserOwnsObjects.
    PgRevoke(user);
    if (lib.main.Exec("DROP ROLE " + QuoteIdent(user))) return 0;
    const std::string& state = lib.main.sqlState();
    if (state == kStateNoRole) return kUserMissing;
    if (state == kStateDependents) return kUserOwnsObjects;
    return kDbaFailed;
}

int16_t OrvaGetCatalog(char* name, char* directory, int16_t operation) {
    Library& lib = Lib();
    if (lib.kind == Kind::kNone) return kDbaNoConnection;
    switch (operation) {
    case kDbaCatalogBegin:
        // The list is a snapshot: the next and lookup operations read it without asking the
        // server, so later changes appear only after another begin.
        lib.catalog = lib.kind == Kind::kPostgres ? PgCatalog() : SqliteCatalog();
        lib.next = 0;
        return 0;
    case kDbaCatalogNext:
        if (lib.next >= lib.catalog.size()) return kCatalogNone;
        CopyOut(name, kDbaMaxDatabaseName + 1, lib.catalog[lib.next].name);
        CopyOut(directory, kDbaDirectorySize, lib.catalog[lib.next].directory);
        ++lib.next;
        return 0;
    case kDbaCatalogLookup:
        if (!name) return kCatalogNone;
        // Matches the exact name, including case, and leaves `next` alone, so a lookup may come in
        // the middle of a listing. Before a begin or after an end the list is empty and the answer
        // is -1.
        for (const CatalogEntry& e : lib.catalog) {
            if (e.name != name) continue;
            CopyOut(directory, kDbaDirectorySize, e.directory);
            return 0;
        }
        return kCatalogNone;
    case kDbaCatalogEnd:
        lib.catalog.clear();
        lib.next = 0;
        return 0;
    default:
        return kDbaFailed;
    }
}

int16_t OrvaSetupCatalogs(void* /*reserved*/, const char* name, const char* directory) {
    Library& lib = Lib();
    if (lib.kind == Kind::kNone) return kDbaNoConnection;
    if (lib.kind == Kind::kSqlite) return kDbaNotSupported;
    if (Empty(name) || Empty(directory)) return kDbaFailed;
    std::string space = PgTablespace(directory);
    if (space.empty()) return kCreateNoDirectory;
    // PostgreSQL refuses the move while anyone is connected to the database, so the one `main` is
    // connected to cannot be moved this way and gives kDbaFailed.
    return lib.main.Exec("ALTER DATABASE " + QuoteIdent(name) + " SET TABLESPACE " + QuoteIdent(space)) ? 0
                                                                                                        : kDbaFailed;
}
