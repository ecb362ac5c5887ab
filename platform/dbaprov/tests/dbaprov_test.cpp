/*
 * Checks what needs no database server: the SCRAM verifier, the editing of connect strings, and
 * the loaded library working on SQLite files or without a connection. The SQLite fixture makes a
 * database file with one table and connects the library to it, so its tests can compare the
 * entries' answers with the folder on disk. The last test skips that fixture on purpose, to see
 * the entries before a connection is set.
 */
#include <sys/stat.h>

#include <filesystem>

#include "connection.h"
#include "dbaprov_entries.h"
#include "kvtest/odbc.h"
#include "scram.h"

namespace {

namespace fs = std::filesystem;
using namespace dbaprov;

TEST(DbaprovScram, VerifierOfTheRfcExample) {
    // RFC 7677's user "user" with "pencil"; its server signature checks the ServerKey.
    std::string salt = "\x5b\x6d\x99\x68\x9d\x12\x35\x8e\xec\xa0\x4b\x14\x12\x36\xfa\x81";
    // Salt and iteration count are given, so the result is fixed. It reads iterations, salt, then
    // StoredKey and ServerKey, the last three in Base64.
    EXPECT_EQ(ScramVerifier("pencil", salt, 4096),
              "SCRAM-SHA-256$4096:W22ZaJ0SNY7soEsUEjb6gQ==$WG5d8oPm3OtcPnkdi4Uo7BkeZkBFzpcXkuLmtbsT4qY=:"
              "wfPLwcE6nTWhTAmQ7tl2KeoiWGPlZqQxSrmfPwDl2dU=");
    std::string fresh = ScramVerifier("pencil");
    // Without a salt or count the function picks a fresh salt and 4096 iterations.
    EXPECT_EQ(fresh.rfind("SCRAM-SHA-256$4096:", 0), 0u);
    EXPECT_EQ(fresh.find("pencil"), std::string::npos);
    EXPECT_NE(fresh, ScramVerifier("pencil")) << "each verifier has a salt of its own";
}

TEST(DbaprovConnectString, KeysAreReplacedOrAdded) {
    // The rows show in turn: a key is found whatever its case and keeps its spelling; a value with
    // ";" is put in braces and a missing final ";" is added; an absent key is appended; the "="
    // inside a braced value is not taken for a key, and an added key is spelled as the caller gave
    // it.
    struct Case {
        const char* in;
        const char* key;
        const char* value;
        const char* out;
    } cases[] = {
        {"DRIVER=PostgreSQL;Database=a;UID=u;", "database", "b", "DRIVER=PostgreSQL;Database=b;UID=u;"},
        {"DRIVER=PostgreSQL;PWD={x;y};UID=u", "pwd", "p;q", "DRIVER=PostgreSQL;PWD={p;q};UID=u;"},
        {"DSN=x", "UID", "me", "DSN=x;UID=me;"},
        {"DSN=x;PWD={a=b}", "uid", "o'k", "DSN=x;PWD={a=b};uid=o'k;"},
    };
    for (const Case& c : cases) EXPECT_EQ(WithKey(c.in, c.key, c.value), std::optional<std::string>(c.out)) << c.in;
    // A closing brace in a value is refused and not escaped.
    EXPECT_EQ(WithKey("DSN=x", "PWD", "a}b"), std::nullopt);
    // Reading a value takes its braces off again.
    EXPECT_EQ(KeyValue("DSN=x;PWD={a;b};", "pwd"), "a;b");
    EXPECT_EQ(QuoteIdent("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(QuoteLiteral("it's"), "'it''s'");
}

class DbaprovSqlite : public ::testing::Test {
protected:
    // The order matters: the ODBC setup comes before what uses it, and `folder` is worked out from
    // `db`, which has to exist by then.
    kvtest::OdbcSetup odbc;
    kvtest::SqliteDb db{"main.db"};
    DbaLibrary lib;
    fs::path folder = db.path().parent_path();

    void SetUp() override {
        ASSERT_TRUE(lib.loaded());
        kvtest::OdbcConnection prepare(db.ConnectString());
        // Gives the main database some content before the library connects to it.
        prepare.Exec("CREATE TABLE t (a INTEGER)");
        ASSERT_EQ(lib.setConnection(db.ConnectString().c_str()), 0);
    }
};

TEST_F(DbaprovSqlite, CatalogIsTheConnectionsDatabases) {
    auto catalog = lib.Catalog();
    ASSERT_EQ(catalog.size(), 1u);
    EXPECT_EQ(catalog[0].first, "main");
    EXPECT_EQ(fs::path(catalog[0].second), folder);
    char name[kDbaMaxDatabaseName + 2] = "main";
    char dir[kDbaDirectorySize] = "";
    ASSERT_EQ(lib.getCatalog(nullptr, nullptr, kDbaCatalogBegin), 0);
    // Lookup takes the name as input and fills the directory, within the listing begun above.
    EXPECT_EQ(lib.getCatalog(name, dir, kDbaCatalogLookup), 0);
    EXPECT_EQ(fs::path(dir), folder);
    strcpy(name, "nothere");
    EXPECT_LT(lib.getCatalog(name, dir, kDbaCatalogLookup), 0);
    lib.getCatalog(nullptr, nullptr, kDbaCatalogEnd);
}

TEST_F(DbaprovSqlite, CreateDatabaseMakesAnEmptyFile) {
    EXPECT_EQ(lib.createDb("anyone", "sales", folder.c_str()), 0);
    ASSERT_TRUE(fs::exists(folder / "sales.db"));
    // SQLite takes a file of zero bytes for an empty database, so nothing has to be written into
    // it.
    EXPECT_EQ(fs::file_size(folder / "sales.db"), 0u);
    kvtest::OdbcConnection opened(kvtest::SqliteDb("x").ConnectString());  // the driver still works
    EXPECT_EQ(lib.createDb("anyone", "sales", folder.c_str()), -6);
    EXPECT_EQ(lib.createDb("anyone", "sales", (folder / "missing").c_str()), -3);
    // A name holding a path must not lead out of the folder.
    EXPECT_LT(lib.createDb("anyone", "../up", folder.c_str()), 0);
    EXPECT_FALSE(fs::exists(folder.parent_path() / "up.db"));
    // Root may write in spite of the permission bits, so the read-only folder proves something for
    // other users only.
    if (geteuid() != 0) {
        fs::create_directory(folder / "ro");
        chmod((folder / "ro").c_str(), 0555);
        EXPECT_EQ(lib.createDb("anyone", "x", (folder / "ro").c_str()), -3);
    }
}

TEST_F(DbaprovSqlite, UsersAndMovesAreNotSupported) {
    char db[kDbaInfoSize] = "", schema[kDbaInfoSize] = "";
    int16_t priv = 0;
    EXPECT_EQ(lib.createUsr("u", "p", "main", "main", kDbaPrivAll), kDbaNotSupported);
    EXPECT_EQ(lib.getUsrInfo("u", db, schema, &priv), kDbaNotSupported);
    EXPECT_EQ(lib.modUsr("u", "main", "main", kDbaPrivAll), kDbaNotSupported);
    EXPECT_EQ(lib.password("u", "p", "q"), kDbaNotSupported);
    EXPECT_EQ(lib.deleteUser("u"), kDbaNotSupported);
    EXPECT_EQ(lib.deleteCatalog("main", "u"), kDbaNotSupported);
    EXPECT_EQ(lib.setupCatalogs(nullptr, "main", folder.c_str()), kDbaNotSupported);
    // The refused getUsrInfo left the caller's value as it was.
    EXPECT_EQ(priv, 0);
}

TEST(DbaprovLoad, WithoutConnectionEveryEntryRefuses) {
    DbaLibrary lib;
    ASSERT_TRUE(lib.loaded());
    EXPECT_EQ(lib.createDb("u", "x", "/tmp"), kDbaNoConnection);
    EXPECT_EQ(lib.getCatalog(nullptr, nullptr, kDbaCatalogBegin), kDbaNoConnection);
    // A connection that fails to open leaves the library without one, as the next call shows.
    EXPECT_EQ(lib.setConnection("DRIVER=NoSuchDriver;"), kDbaFailed);
    EXPECT_EQ(lib.createUsr("u", "p", "d", "s", 1), kDbaNoConnection);
}

}  // namespace
