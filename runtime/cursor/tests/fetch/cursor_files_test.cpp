// Cursors over files of the import/export library (delimited text and dBASE
// tables), the memory cursor, and a select cursor built in design mode.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "cursor_changes.h"
#include "kv/ascii.h"
#include "kvlib/bindings.h"
#include "kvlib/streams.h"
#include "kvrttest/cursor_db.h"
#include "kvrttest/import_batch_cases.h"
#include "kvutl/impexp.h"

namespace cursortest {
namespace {

class CursorFilesTest : public CursorDbTest {
protected:
    std::string File(const char* name) const { return (db_.path().parent_path() / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// A column's value as a program reads it: the value action of KVACTONDATASTREAM.
std::string Get(RtHandle stream, int16_t column) {
    char value[64] = "";
    EXPECT_EQ(KVACTONDATASTREAM(stream, KVACT_GET_VALUE, value, nullptr, 0, sizeof value, column), 0) << column;
    return value;
}

// Import streams are opened, fetched and read through the exports like any
// other stream.
TEST_F(CursorFilesTest, ACdfImportReadsEveryRecordAsText) {
    std::string path = File("in.txt");
    // Records end with CR LF, as the library writes them.
    std::ofstream(path, std::ios::binary) << "1,abc\r\n2,\"d,e\"\r\n3,\r\n";
    Attach();
    RtHandle in = NewCursor()->handle;
    ASSERT_EQ(KVBUILD(in, (path + ",cdf,20").c_str(), kCursorImport, "main", kAccBrowse, nullptr, nullptr), 0);
    ASSERT_EQ(KVGETCOLNUM(in, nullptr), 2);
    EXPECT_EQ(KVGETCOLNUM(in, "Col1"), 1);
    ASSERT_EQ(KVOPEN(in, nullptr), 0);
    EXPECT_EQ(Get(in, 1), "1");
    EXPECT_EQ(Get(in, 2), "abc");
    ASSERT_EQ(KVFETCH(in, nullptr, 0, 0, kFetchNext), 0);
    EXPECT_EQ(Get(in, 2), "d,e");
    ASSERT_EQ(KVFETCH(in, nullptr, 0, 0, kFetchNext), 0);
    EXPECT_EQ(Get(in, 1), "3");
    EXPECT_EQ(Get(in, 2), "");
    EXPECT_EQ(KVFETCH(in, nullptr, 0, 0, kFetchNext), kEndOfData);
    ASSERT_EQ(KVFETCH(in, nullptr, 0, 2, kFetchAbsolute), 0) << "kept in the row files";
    EXPECT_EQ(Get(in, 1), "2");
    EXPECT_EQ(KVOPEN(in, nullptr), kErrImportOpen);
    RtHandle missing = NewCursor("missing")->handle;
    EXPECT_EQ(KVBUILD(missing, (File("none.txt") + ",cdf,20").c_str(), kCursorImport, "main", 0, nullptr, nullptr),
              kErrFileOpen);
    EXPECT_EQ(KVOPEN(missing, nullptr), kErrBeforeBuild);
}

// A delimited file goes into a table the way a form moves it: each record of
// the import cursor is put into a table cursor with insert access and
// inserted. Lines may end in CR LF or in LF alone, the last one without an
// end; a quoted field keeps its line break.
TEST_F(CursorFilesTest, ACdfImportGoesIntoATableWhateverItsLineEnds) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(40))"));
    Attach();
    const struct {
        const char* name;
        const char* end;
    } ends[] = {{"crlf", "\r\n"}, {"lf", "\n"}};
    for (const auto& e : ends) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(direct_->Exec("DELETE FROM t"));
        // Far more lines than an import may have columns: lines not seen as
        // such would read as one record of too many fields.
        std::string text;
        for (int i = 1; i <= 300; ++i) text += std::to_string(i) + ",n" + std::to_string(i) + e.end;
        text += std::string("301,\"two\nlines\"") + e.end + "302,\"a,b\"" + e.end + "303,last";
        std::string path = File((std::string(e.name) + ".txt").c_str());
        std::ofstream(path, std::ios::binary) << text;

        CSqlCursor* in = NewCursor((std::string("in_") + e.name).c_str());
        ASSERT_EQ(in->BuildCursor((path + ",cdf,40").c_str(), kCursorImport, "main", 0, nullptr, nullptr), 0);
        ASSERT_EQ(in->GetColumnCount(), 2);
        CSqlCursor* out = NewCursor((std::string("out_") + e.name).c_str());
        ASSERT_EQ(out->BuildCursor("select id, name from t", kCursorSelect, "main", kAccInsert | kAccBrowse, nullptr,
                                   nullptr),
                  0);
        FakeControl* box = Bind(out);
        int16_t rc = out->Open(nullptr, nullptr);
        ASSERT_TRUE(rc == 0 || rc == kEndOfData) << rc;
        int rows = 0;
        for (rc = in->Open(nullptr, nullptr); rc >= 0; rc = in->Fetch(nullptr, nullptr, 0, kFetchNext)) {
            box->screen[1] = Value(in, 1);
            box->screen[2] = Value(in, 2);
            ASSERT_EQ(CursorAct(*out, KVACT_INSERT, nullptr, nullptr, 0, 0), 0) << "record " << rows + 1;
            ++rows;
        }
        EXPECT_EQ(rc, kEndOfData);
        EXPECT_EQ(rows, 303);
        auto sums = direct_->Query("SELECT count(*), sum(id), sum(length(name)) FROM t");
        ASSERT_EQ(sums.size(), 1u);
        // The names n1 to n300, then the three last ones.
        EXPECT_EQ(sums[0][0].value_or(""), "303");
        EXPECT_EQ(sums[0][1].value_or(""), "46056");
        EXPECT_EQ(sums[0][2].value_or(""), std::to_string(9 * 2 + 90 * 3 + 201 * 4 + 9 + 3 + 4));
        auto named = direct_->Query("SELECT id, name FROM t WHERE id IN (1, 300, 301, 302, 303) ORDER BY id");
        ASSERT_EQ(named.size(), 5u);
        const char* want[][2] = {{"1", "n1"}, {"300", "n300"}, {"301", "two\nlines"}, {"302", "a,b"}, {"303", "last"}};
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(named[i][0].value_or(""), want[i][0]);
            EXPECT_EQ(named[i][1].value_or(""), want[i][1]);
        }
    }
}

class CursorImportBatchTest : public ImportBatchTest<CursorDbTest> {};

// The CHECK refuses long names in a column whose declared size holds them, so
// that such a record waits in a batch like any other.
TEST_F(CursorImportBatchTest, BatchedInsertsStoreAndRefuseWhatSingleInsertsDo) {
    ASSERT_TRUE(direct_->Exec(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(40) CHECK (length(name) <= 12), amount NUMERIC(10,2), "
        "d DATE)"));
    Attach();
    RunCases();
}

// Inserts held back go before another stream's statement on the connection
// and before any other action of their own cursor, which answers a refusal.
TEST_F(CursorImportBatchTest, WaitingInsertsGoBeforeOtherStatementsAndActions) {
    ASSERT_TRUE(direct_->Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(40))"));
    Attach();
    intptr_t caps = 0;
    ASSERT_EQ(KVGETHANDLE(appHandle_, "main", &caps, kDbHandleCapabilities), 0);
    ASSERT_EQ(KVSETDBMODE(appHandle_, "main",
                          kDbModeDriverGiven | (static_cast<uint32_t>(caps) & kDbModeDriverMask) | kDbModeBatchInserts),
              0);
    CSqlCursor* c = Built("select id, name from t", kAccInsert | kAccBrowse, "w");
    c->capabilities |= kCapParameters;
    FakeControl* box = Bind(c);
    ASSERT_EQ(c->Open(nullptr, nullptr), kEndOfData);
    for (const char* id : {"1", "2", "1", "3"}) {
        box->screen[1] = id;
        box->screen[2] = std::string("n") + id;
        ASSERT_EQ(CursorAct(*c, KVACT_INSERT, nullptr, nullptr, 0, 0), 0) << id;
    }
    EXPECT_EQ(c->recordsRead, 4);
    EXPECT_EQ(Names(), "") << "nothing sent yet";
    // Another cursor's statement sends them: the third record is refused.
    CSqlCursor* other = Built("select count(*) from t", kAccBrowse, "o");
    ASSERT_EQ(other->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(other, 1), "2");
    EXPECT_EQ(c->recordsRead, 2) << "the cursor stands before the refused record";
    EXPECT_EQ(Value(c, 1), "2");
    EXPECT_EQ(CursorAct(*c, KVACT_FETCH, nullptr, nullptr, 0, kFetchFirst), kErrExecuteChange);
    EXPECT_EQ(CursorAct(*c, KVACT_FETCH, nullptr, nullptr, 0, kFetchFirst), 0);
    EXPECT_EQ(Value(c, 2), "n1");
    // A waiting insert goes before the cursor's own next action.
    box->screen[1] = "4";
    box->screen[2] = "n4";
    ASSERT_EQ(CursorAct(*c, KVACT_INSERT, nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(Names(), "1=n1;2=n2;");
    int32_t result = 0;
    EXPECT_EQ(CursorAct(*c, KVACT_READ_RECORD, nullptr, &result, 3, 0), 0);
    EXPECT_EQ(Names(), "1=n1;2=n2;4=n4;");
    EXPECT_EQ(Value(c, 2), "n4");
    // A statement run at once by another stream's build comes after them.
    box->screen[1] = "5";
    box->screen[2] = "n5";
    ASSERT_EQ(CursorAct(*c, KVACT_INSERT, nullptr, nullptr, 0, 0), 0);
    CSqlCursor* generic = NewCursor("g");
    ASSERT_EQ(
        generic->BuildCursor("update t set name = 'changed' where id = 5", kCursorGeneric, "main", 0, nullptr, nullptr),
        0);
    EXPECT_EQ(Names(), "1=n1;2=n2;4=n4;5=changed;");
}

// A file damaged part way is not a shorter file: the records before the
// damage are read and kept, the record that cannot be read fails the fetch
// as an import and export error, and the stream reads nothing more.
TEST_F(CursorFilesTest, ADamagedFileFailsAtTheRecordItCannotRead) {
    // A dBASE table of four records with a memo each, as the library writes it.
    auto writeTable = [&](const std::string& path) {
        ImpExpHandle h = 0;
        ASSERT_EQ(CEXP_OPEN(path.c_str(), &h, IMPEXP_DBF, nullptr), 0);
        ASSERT_EQ(CEXP_DESCRIBECOL(h, 1, "ID", "", SQL_NUMERIC, 4, 0, 1), 0);
        ASSERT_EQ(CEXP_DESCRIBECOL(h, 2, "NOTE", "", IMP_SQL_VARCHAR, 10, 0, 1), 0);
        for (const char* id : {"1", "2", "3", "4"}) {
            ASSERT_EQ(CEXP_PUTDATA(h, 1, id, 1, 0, 0), 0);
            ASSERT_EQ(CEXP_PUTDATA(h, 2, "memo", 4, 0, 0), 0);
            ASSERT_EQ(CEXP_WRITE(h), 0);
        }
        ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    };
    auto header = [](const std::string& table, size_t at) {
        return static_cast<size_t>(static_cast<uint8_t>(table[at]) | static_cast<uint8_t>(table[at + 1]) << 8);
    };
    struct Case {
        const char* name;
        const char* options;  // after the file name
        std::function<void(const std::string&)> write;
    };
    const Case cases[] = {
        {"delimited, a quote left open", ",cdf,20",
         [](const std::string& path) {
             std::ofstream(path, std::ios::binary) << "1,\"one\"\r\n2,\"two\"\r\n3,\"three\r\n4,four\r\n";
         }},
        {"dBASE, cut short in the third record", ",dbase3",
         [&](const std::string& path) {
             writeTable(path);
             std::string table = Read(path);
             size_t start = header(table, 8), length = header(table, 10);
             std::ofstream(path, std::ios::binary | std::ios::trunc) << table.substr(0, start + 2 * length + 3);
         }},
        {"dBASE, a memo block beyond the memo file", ",dbase3",
         [&](const std::string& path) {
             writeTable(path);
             std::string table = Read(path);
             size_t start = header(table, 8), length = header(table, 10);
             table.replace(start + 2 * length + 5, 10, "0000009999");
             std::ofstream(path, std::ios::binary | std::ios::trunc) << table;
         }},
    };
    Attach();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = File(("damaged" + std::to_string(++n) + (c.options[1] == 'c' ? ".txt" : ".dbf")).c_str());
        c.write(path);
        RtHandle in = NewCursor(("in" + std::to_string(n)).c_str())->handle;
        ASSERT_EQ(KVBUILD(in, (path + c.options).c_str(), kCursorImport, "main", kAccBrowse, nullptr, nullptr), 0);
        ASSERT_EQ(KVOPEN(in, nullptr), 0);
        EXPECT_EQ(kv::Trim(Get(in, 1)), "1");
        ASSERT_EQ(KVFETCH(in, nullptr, 0, 0, kFetchNext), 0);
        EXPECT_EQ(kv::Trim(Get(in, 1)), "2");
        EXPECT_EQ(KVFETCH(in, nullptr, 0, 0, kFetchNext), kErrImportRead);
        EXPECT_LT(KVFETCH(in, nullptr, 0, 3, kFetchAbsolute), 0) << "nothing after the damage";
        EXPECT_LT(KVFETCH(in, nullptr, 0, 4, kFetchAbsolute), 0);
        ASSERT_EQ(KVFETCH(in, nullptr, 0, 1, kFetchAbsolute), 0) << "the records before are kept";
        EXPECT_EQ(kv::Trim(Get(in, 1)), "1");
        ASSERT_EQ(KVFETCH(in, nullptr, 0, 2, kFetchAbsolute), 0);
        EXPECT_EQ(kv::Trim(Get(in, 1)), "2");
    }
}

TEST_F(CursorFilesTest, ADbaseImportTakesTheTablesColumns) {
    std::string path = File("people.dbf");
    ImpExpHandle h = 0;
    ASSERT_EQ(CEXP_OPEN(path.c_str(), &h, IMPEXP_DBF, nullptr), 0);
    ASSERT_EQ(CEXP_DESCRIBECOL(h, 1, "NAME", "", SQL_CHAR, 10, 0, 1), 0);
    ASSERT_EQ(CEXP_DESCRIBECOL(h, 2, "AGE", "", SQL_NUMERIC, 4, 0, 1), 0);
    const char* rows[][2] = {{"ann", "31"}, {"bob", "7"}};
    for (auto& row : rows) {
        ASSERT_EQ(CEXP_PUTDATA(h, 1, row[0], static_cast<uint16_t>(std::strlen(row[0])), 0, 0), 0);
        ASSERT_EQ(CEXP_PUTDATA(h, 2, row[1], static_cast<uint16_t>(std::strlen(row[1])), 0, 0), 0);
        ASSERT_EQ(CEXP_WRITE(h), 0);
    }
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    Attach();
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor((path + ",dbase3").c_str(), kCursorImport, "main", kAccBrowse, nullptr, nullptr), 0);
    ASSERT_EQ(c->GetColumnCount(), 2);
    EXPECT_STREQ(c->GetColumn(1)->name, "NAME");
    EXPECT_STREQ(c->GetColumn(2)->name, "AGE");
    EXPECT_EQ(c->GetColumn(2)->sqlType, SQL_NUMERIC);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(c, 1).substr(0, 3), "ann");
    ASSERT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), 0);
    EXPECT_EQ(Value(c, 1).substr(0, 3), "bob");
    EXPECT_NE(Value(c, 2).find('7'), std::string::npos);
    EXPECT_EQ(c->Fetch(nullptr, nullptr, 0, kFetchNext), kEndOfData);
}

// Dates go between a dBASE table's YYYYMMDD and the stream's ISO form both
// ways: written by an export stream, read back by an import stream.
TEST_F(CursorFilesTest, ADbaseDateIsWrittenAndReadAsTheDateItIs) {
    std::string path = File("days.dbf");
    Attach();
    RtHandle out = NewCursor("out")->handle;
    ASSERT_EQ(KVBUILD(out, (path + ",dbase3,2").c_str(), kCursorExport, "main", kAccInsert, nullptr, nullptr), 0);
    KVCOLINFO info{};
    const struct {
        const char* name;
        int16_t type;
        uint32_t length;
    } columns[] = {{"ID", SQL_NUMERIC, 4}, {"DAY", SQL_DATE, 10}};
    for (int16_t i = 1; i <= 2; ++i) {
        info = KVCOLINFO{};
        std::strncpy(info.name, columns[i - 1].name, sizeof info.name - 1);
        info.sqlType = columns[i - 1].type;
        info.precision = columns[i - 1].length;
        info.length = columns[i - 1].length;
        info.nullable = 1;
        ASSERT_EQ(KVSETCOLINFO(out, &info, i), 0);
    }
    ASSERT_EQ(KVOPEN(out, nullptr), kEndOfData);
    const char* days[] = {"1999-12-31", "2026-02-28"};
    for (int i = 0; i < 2; ++i) {
        std::string id = std::to_string(i + 1);
        ASSERT_EQ(KVACTONDATASTREAM(out, KVACT_SET_VALUE, id.c_str(), nullptr, 0, 0, 1), 0);
        ASSERT_EQ(KVACTONDATASTREAM(out, KVACT_SET_VALUE, days[i], nullptr, 0, 0, 2), 0);
        int32_t record = 0;
        ASSERT_EQ(KVACTONDATASTREAM(out, KVACT_INSERT_CURRENT, nullptr, &record, 0, 0, 0), 0);
    }
    ASSERT_EQ(KVCLOSE(out), 0);
    std::string table = Read(path);
    EXPECT_NE(table.find("19991231"), std::string::npos);
    EXPECT_NE(table.find("20260228"), std::string::npos);

    RtHandle in = NewCursor("in")->handle;
    ASSERT_EQ(KVBUILD(in, (path + ",dbase3").c_str(), kCursorImport, "main", kAccBrowse, nullptr, nullptr), 0);
    ASSERT_EQ(KVOPEN(in, nullptr), 0);
    EXPECT_EQ(Get(in, 2), "1999-12-31");
    ASSERT_EQ(KVFETCH(in, nullptr, 0, 0, kFetchNext), 0);
    EXPECT_EQ(Get(in, 2), "2026-02-28");
}

// The export stream writes one record per record inserted into it through
// the exports; an empty value is left out, so the column takes its default.
TEST_F(CursorFilesTest, ACdfExportWritesTheRowsItIsGiven) {
    std::string path = File("out.txt");
    Attach();
    RtHandle out = NewCursor()->handle;
    ASSERT_EQ(KVBUILD(out, (path + ",cdf,2").c_str(), kCursorExport, "main", kAccInsert, nullptr, nullptr), 0);
    ASSERT_EQ(KVGETCOLNUM(out, nullptr), 2);
    ASSERT_EQ(KVOPEN(out, nullptr), kEndOfData) << "an export has no rows to show";
    const char* rows[][2] = {{"1", "it's"}, {"2", ""}, {"3", "a,b"}};
    int32_t n = 0;
    for (auto& row : rows) {
        for (int16_t i = 1; i <= 2; ++i) {
            ASSERT_EQ(KVACTONDATASTREAM(out, KVACT_SET_VALUE, row[i - 1], nullptr, 0, 0, i), 0);
        }
        // The result is the number of the record written.
        int32_t record = 0;
        ASSERT_EQ(KVACTONDATASTREAM(out, KVACT_INSERT_CURRENT, nullptr, &record, 0, 0, 0), 0) << row[0];
        EXPECT_EQ(record, ++n);
    }
    EXPECT_EQ(KVOPEN(out, nullptr), kErrExportOpen);
    ASSERT_EQ(KVCLOSE(out), 0);
    std::string text = Read(path);
    EXPECT_NE(text.find("1,it's"), std::string::npos) << text;
    EXPECT_NE(text.find("3,\"a,b\""), std::string::npos) << text;
    // Read back through an import stream, each row has both columns.
    RtHandle back = NewCursor("back")->handle;
    ASSERT_EQ(KVBUILD(back, (path + ",cdf,20").c_str(), kCursorImport, "main", kAccBrowse, nullptr, nullptr), 0);
    ASSERT_EQ(KVOPEN(back, nullptr), 0);
    ASSERT_EQ(KVFETCH(back, nullptr, 0, 3, kFetchAbsolute), 0);
    EXPECT_EQ(Get(back, 2), "a,b");
}

TEST_F(CursorFilesTest, AMemoryCursorHasItsColumnsAndReopens) {
    Attach();
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("rows,memory,3", kCursorMemory, "main", kAccBrowse, nullptr, nullptr), 0);
    EXPECT_EQ(c->GetColumnCount(), 3);
    EXPECT_EQ(c->mainStatement, nullptr) << "no statement behind it";
    ASSERT_EQ(c->Open(nullptr, nullptr), kEndOfData);
    EXPECT_TRUE(c->IsOpen());
    ASSERT_EQ(c->Open(nullptr, nullptr), kEndOfData) << "a memory cursor opens again";
    EXPECT_TRUE(c->IsOpen());
}

// In design mode a select is prepared, so its columns are known, but not run.
TEST_F(CursorFilesTest, DesignModePreparesWithoutExecuting) {
    MakeTable(3);
    Attach();
    app_->env.DesignMode = 1;
    app_->designMode = 1;
    CSqlCursor* c = NewCursor();
    c->designMode = 1;
    const int64_t executed = DbCalls().execDirect;
    const int64_t prepared = DbCalls().prepare;
    ASSERT_EQ(c->BuildCursor("select id, name from t", kCursorSelect, "main", 0, nullptr, nullptr), 0);
    EXPECT_EQ(c->GetColumnCount(), 2);
    EXPECT_STREQ(c->GetColumn(2)->name, "name");
    EXPECT_EQ(DbCalls().prepare - prepared, 1);
    EXPECT_EQ(DbCalls().execDirect - executed, 0);
    EXPECT_EQ(c->recordsRead, 0);
    // A substituted statement and an import keep their texts only.
    CSqlCursor* s = NewCursor("s");
    s->designMode = 1;
    ASSERT_EQ(s->BuildCursor("select id from t where id = :X", kCursorSelect, "main", kAccSubstitute, nullptr, nullptr),
              0);
    EXPECT_EQ(s->mainStatement, nullptr);
    EXPECT_EQ(DbCalls().prepare - prepared, 1);
}

// A look-up runs its select at build and again at every later open.
TEST_F(CursorFilesTest, ALookupRunsAgainOnReopen) {
    MakeTable(3);
    Attach();
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select name from t where id = 2", kCursorLookup, "main", 0, nullptr, nullptr), 0);
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(c, 1), "n2");
    ASSERT_EQ(c->Close(), 0);
    ASSERT_TRUE(direct_->Exec("UPDATE t SET name = 'again' WHERE id = 2"));
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    EXPECT_EQ(Value(c, 1), "again");
}

// A dBASE memo is read whole up to its limit; a longer one is cut and says
// so: the read gives the truncation code and the caller's indicator its bit.
TEST_F(CursorFilesTest, ADbaseMemoIsReadWholeOrMarkedCut) {
    std::string path = File("memo.dbf");
    const std::string fits(10000, 'f'), tooLong(kImpExpMaxMemoSize + 100, 'l');
    {
        ImpExpHandle h = 0;
        ASSERT_EQ(CEXP_OPEN(path.c_str(), &h, IMPEXP_DBF, nullptr), 0);
        ASSERT_EQ(CEXP_DESCRIBECOL(h, 1, "NOTE", "", IMP_SQL_VARCHAR, 10, 0, 1), 0);
        for (const std::string* v : {&fits, &tooLong}) {
            ASSERT_EQ(CEXP_PUTDATA(h, 1, v->data(), static_cast<uint16_t>(v->size()), 0, 0), 0);
            ASSERT_EQ(CEXP_WRITE(h), 0);
        }
        ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    }
    Attach();
    RtHandle in = NewCursor()->handle;
    ASSERT_EQ(KVBUILD(in, (path + ",DBASE3").c_str(), kCursorImport, "main", 0, nullptr, nullptr), 0);
    ASSERT_EQ(KVOPEN(in, nullptr), 0);
    std::vector<char> buffer(40000);
    int32_t indicator = 0;
    ASSERT_EQ(KVBINDCOLUMN(in, 1, kBindChar, buffer.data(), static_cast<int32_t>(buffer.size()), &indicator), 0);
    ASSERT_EQ(KVREADRECORD(in, 0, 1), 0);
    EXPECT_TRUE(std::string(buffer.data()) == fits);
    EXPECT_EQ(indicator & 0x10, 0);
    EXPECT_EQ(KVREADRECORD(in, 0, 2), kRtErrTruncatedFirst);
    EXPECT_GE(std::string(buffer.data()).size(), static_cast<size_t>(kImpExpMaxMemoSize));
    EXPECT_LT(std::string(buffer.data()).size(), tooLong.size());
    EXPECT_EQ(indicator & 0x10, 0x10);
    EXPECT_EQ(KVREADRECORD(in, 0, 3), kEndOfData);
}

}  // namespace
}  // namespace cursortest
