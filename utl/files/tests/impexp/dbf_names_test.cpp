// File names on a case-sensitive file system: the extension a format forces
// keeps the caller's case, the memo file takes the table's case, and an
// import finds a table and memo file whatever the case of their extensions
// (the tables come from write_dbase3.py, which follows the public dBASE III
// layout as another program would).
#include <filesystem>
#include <set>
#include <string>

#include "impexp_test_util.h"

namespace {

using namespace impexp_test;

class FileNames : public ImpExpTest {
protected:
    std::set<std::string> Listing() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tmp())) names.insert(e.path().filename().string());
        return names;
    }
    void WriteTable(const std::string& table, const std::string& memo) {
        int status = 0;
        std::string out =
            Run("/usr/bin/python3 " DBASE3_WRITER " " + Path(table) + " " + Path(memo) + " 2>&1", &status);
        ASSERT_EQ(status, 0) << out;
    }
    // Imports the writer's three records with their memos.
    void ExpectWriterRecords(const std::string& name) {
        SCOPED_TRACE(name);
        ImpExpHandle h = 99;
        ASSERT_EQ(CIMP_OPEN(Path(name).c_str(), &h, IMPEXP_DBF, nullptr), 0);
        int16_t cols = 0;
        int32_t recs = 0;
        ASSERT_EQ(CIMP_GETRECINFO(h, &cols, &recs), 0);
        EXPECT_EQ(cols, 3);
        EXPECT_EQ(recs, 3);
        // Fields come as the table holds them, padded to their widths.
        const Val want[3][3] = {{"pen       ", "   12", "first memo"},
                                {"ink       ", "    3", Val(std::string(700, 'x') + " end")},
                                {"pad       ", "    0", Val::Null()}};
        for (const auto& row : want) {
            int16_t percent = 0;
            ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
            for (uint16_t c = 1; c <= 3; ++c) {
                Val got = Get(h, c, 100);
                if (row[c - 1].null) {
                    EXPECT_TRUE(got.null || got.text.empty()) << Describe(got);
                } else {
                    EXPECT_EQ(got, row[c - 1]) << "column " << c;
                }
            }
        }
        EXPECT_EQ(CIMPEXP_CLOSE(h), 0);
    }
};

TEST_F(FileNames, ExportKeepsTheCallersExtensionAndGivesTheMemoItsCase) {
    const struct {
        const char* asked;
        std::set<std::string> written;
    } cases[] = {
        {"t.dbf", {"t.dbf", "t.dbt"}},
        {"T.DBF", {"T.DBF", "T.DBT"}},
        {"m.Dbf", {"m.Dbf", "m.Dbt"}},
        {"plain", {"plain.DBF", "plain.DBT"}},
        {"other.txt", {"other.DBF", "other.DBT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        for (const auto& e : std::filesystem::directory_iterator(tmp())) std::filesystem::remove_all(e.path());
        ImpExpHandle h =
            Export(Path(c.asked), IMPEXP_DBF, {{"NAME", IMP_SQL_CHAR, 4}, {"NOTE", IMP_SQL_LONGVARCHAR, 0}});
        PutRecord(h, {"a", "memo text"});
        ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
        EXPECT_EQ(Listing(), c.written);
    }
}

TEST_F(FileNames, ImportFindsTableAndMemoWhateverTheCaseOfTheirExtensions) {
    const struct {
        const char* table;
        const char* memo;
        const char* opened;  // the name given to the import
    } cases[] = {
        {"x.dbf", "x.dbt", "x.dbf"}, {"X.DBF", "X.DBT", "X.DBF"}, {"x.DBF", "x.dbt", "x.DBF"},
        {"y.dbf", "y.DBT", "y.dbf"}, {"z.dbf", "z.dbt", "z"},     {"w.dbf", "w.dbt", "w.DBF"},
    };
    for (const auto& c : cases) {
        WriteTable(c.table, c.memo);
        ExpectWriterRecords(c.opened);
    }
    // The names that exist are opened as they are, not a case variant.
    WriteTable("v.dbf", "v.dbt");
    WriteTable("v.DBF", "v.DBT");
    ExpectWriterRecords("v.DBF");
}

TEST_F(FileNames, AMissingMemoFileIsAReadError) {
    WriteTable("lone.dbf", "other.dbt");
    ImpExpHandle h = 99;
    EXPECT_EQ(CIMP_OPEN(Path("lone.dbf").c_str(), &h, IMPEXP_DBF, nullptr), IMPEXP_FILE_ERROR);
    EXPECT_EQ(h, 0);
}

TEST_F(FileNames, WorksheetAndTextFilesKeepTheirNames) {
    const struct {
        const char* asked;
        int16_t format;
        const char* written;
    } cases[] = {
        {"s.wk1", IMPEXP_WK1, "s.wk1"}, {"S.WK1", IMPEXP_WK1, "S.WK1"}, {"sheet", IMPEXP_WK1, "sheet.WK1"},
        {"d.csv", IMPEXP_CDF, "d.csv"}, {"d.txt", IMPEXP_SDF, "d.txt"}, {"noext", IMPEXP_CDF, "noext"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        for (const auto& e : std::filesystem::directory_iterator(tmp())) std::filesystem::remove_all(e.path());
        ImpExpHandle h = Export(Path(c.asked), c.format, {{"A", IMP_SQL_CHAR, 4}});
        PutRecord(h, {"a"});
        ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
        EXPECT_EQ(Listing(), std::set<std::string>{c.written});
    }
    // A worksheet is opened for import whatever the case of its extension.
    ImpExpHandle h = 99;
    ASSERT_EQ(CIMP_OPEN(Path("noext.wk1").c_str(), &h, IMPEXP_WK1, nullptr), 2);  // no such file: ENOENT
    std::filesystem::rename(Path("noext"), Path("book.WK1"));
    ASSERT_EQ(CIMP_OPEN(Path("book.wk1").c_str(), &h, IMPEXP_WK1, nullptr), 0);
    EXPECT_EQ(CIMPEXP_CLOSE(h), 0);
}

}  // namespace
