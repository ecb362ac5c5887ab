// dBASE tables with memo files: the exact header, descriptors, records and
// memo blocks written; the table read back through the import; the same
// table read by independent tools; malformed files refused without a crash.
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "impexp_test_util.h"
#include "kvtest/clock.h"
#include "win/kernel.h"

namespace {
using namespace impexp_test;

// The tests share one sample table. WriteSample exports it into the test's directory, and the
// tests then compare its bytes, import it, hand it to other programs or damage copies of it.
// Descriptor builds the expected bytes by hand, so a fault in the exporter cannot hide in the
// expectation.
class DbfFile : public ImpExpTest {
protected:
    // 17 May 2024, noon, local time: the header date the tests expect.
    static std::time_t TestDate() { return kvtest::LocalTime(2024, 5, 17, 12); }
    // Builds the 32 bytes that describe one field: 11 for the name padded with zeros, 1 for the
    // type, 4 zeros, 1 for the length, 1 for the decimals and 14 zeros. A name must have at most
    // 11 characters, because the unsigned subtraction would wrap for a longer one.
    static std::string Descriptor(const std::string& name, char type, int length, int decimals) {
        std::string d = name + std::string(11 - name.size(), '\0');
        d += type;
        d += std::string(4, '\0');
        d += static_cast<char>(length);
        d += static_cast<char>(decimals);
        d += std::string(14, '\0');
        return d;
    }
    // One column for each of the field types C, N, D, L and M. The widths here are the caller's:
    // the date is declared with the 10 characters of its text form but takes 8 bytes in the table,
    // and the 2000 of the note appears nowhere in the file.
    static std::vector<Col> SampleColumns() {
        return {{"name", IMP_SQL_CHAR, 10},
                {"price", IMP_SQL_NUMERIC, 8, 2},
                {"day", IMP_SQL_DATE, 10},
                {"ok", IMP_SQL_BIT, 1},
                {"note", IMP_SQL_VARCHAR, 2000}};
    }
    // Repeats the alphabet up to n characters, so a lost or repeated piece shifts the letters
    // after it and shows in a comparison. Memo(10) is "abcdefghij"; Memo(600) is longer than one
    // 512-byte memo block.
    static std::string Memo(size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
        return s;
    }
    // Writes the sample table "sample.DBF" with its memo file.
    void WriteSample() {
        // The fixed clock lives until the method returns and so covers the Close too. The header
        // date is then known, whichever call writes it.
        win::TestClock clock(0, TestDate());
        ImpExpHandle h = Export(Path("sample"), IMPEXP_DBF, SampleColumns());
        PutRecord(h, {"pen", "12.5", "1996-03-07", "T", Memo(600)});
        // A null price and a day that is not put are two different inputs which both end as blanks
        // in the table. The short memo after the long one shows at which block the next memo
        // starts.
        PutRecord(h, {"pencil", Val::Null(), Val::Skip(), "F", Memo(10)});
        ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    }
    // Overwrites bytes in place. Opening for both input and output keeps the existing content,
    // where output alone would empty the file. The length stays the same as long as offset plus
    // bytes lies within the file.
    static void Patch(const std::filesystem::path& path, long offset, const std::string& bytes) {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(offset);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
};

TEST_F(DbfFile, ExactBytesOfTableAndMemoFile) {
    WriteSample();
    std::string want;
    // 0x83 marks a table with a memo file. The date is stored as year minus 1900, month and day,
    // so 2024 gives 124.
    want += Bytes({0x83, 124, 5, 17});
    // Two records; a header of 32 + 5 * 32 + 1 = 193 bytes; records of 1 + 10 + 8 + 8 + 1 + 10 =
    // 38 bytes, the first 1 being the deletion flag.
    want += Le32(2) + Le16(193) + Le16(38) + std::string(20, '\0');
    want += Descriptor("NAME", 'C', 10, 0) + Descriptor("PRICE", 'N', 8, 2) + Descriptor("DAY", 'D', 8, 0) +
            Descriptor("OK", 'L', 1, 0) + Descriptor("NOTE", 'M', 10, 0);
    want += "\r";
    // The leading blank is the flag of a record not deleted. Text is padded on the right and
    // numbers on the left, so 12.5 becomes "   12.50" with the two decimals of its column. The
    // date loses its hyphens, and the memo field holds a block number in ten digits.
    want += " pen          12.5019960307T0000000001";
    // The price and the day are 8 blanks each. The memo starts at block 3, because the first one
    // with its end mark takes 601 bytes and so fills block 1 and part of block 2.
    want += " pencil                    F0000000003";
    EXPECT_EQ(kvtest::ReadFile(Path("sample.DBF")), want);

    // Block 0 is the memo file's header: the number of the next free block, here 4, and zeros up
    // to 512 bytes.
    std::string memo = Le32(4) + std::string(508, '\0');
    memo += Memo(600) + "\x1a";
    // The header and the first memo take 512 + 601 = 1113 bytes, so 423 zeros follow up to 1536,
    // where block 3 begins. The last memo gets no such padding: the file ends right after its end
    // mark.
    memo += std::string(3 * 512 - memo.size(), '\0');
    memo += Memo(10) + "\x1a";
    EXPECT_EQ(kvtest::ReadFile(Path("sample.DBT")), memo);
}

TEST_F(DbfFile, TheTableRoundTripsThroughTheImport) {
    WriteSample();
    ImpExpHandle h = 99;
    // The export wrote "sample.DBF", and the import is given the name in lower case, so this open
    // also relies on the search for another case of the extension.
    ASSERT_EQ(CIMP_OPEN(Path("sample.dbf").c_str(), &h, IMPEXP_DBF, nullptr), 0);
    int16_t cols = 0;
    int32_t recs = 0;
    ASSERT_EQ(CIMP_GETRECINFO(h, &cols, &recs), 0);
    EXPECT_EQ(cols, 5);
    EXPECT_EQ(recs, 2);
    // What the import reports is derived from the file, not from the export's declarations. Names
    // come back in upper case, a date has precision 8 but needs 10 characters to display, and a
    // memo column reports 65536 because its declared width of 2000 was not stored.
    const struct {
        const char* name;
        int16_t type;
        int32_t precision;
        int16_t scale;
        int32_t display;
    } described[] = {{"NAME", IMP_SQL_CHAR, 10, 0, 10},
                     {"PRICE", IMP_SQL_NUMERIC, 8, 2, 8},
                     {"DAY", IMP_SQL_DATE, 8, 0, 10},
                     {"OK", IMP_SQL_BIT, 1, 0, 1},
                     {"NOTE", IMP_SQL_VARCHAR, 65536, 0, 65536}};
    for (uint16_t c = 1; c <= 5; ++c) {
        char name[16];
        int16_t nameLength = 0, type = 0, scale = 0, nullable = 0;
        int32_t precision = 0, display = 0;
        ASSERT_EQ(
            CIMP_DESCRIBECOL(h, c, name, sizeof name, &nameLength, &type, &precision, &scale, &nullable, &display), 0);
        const auto& d = described[c - 1];
        EXPECT_STREQ(name, d.name);
        // The reported length counts the terminating zero, so "NAME" gives 5.
        EXPECT_EQ(nameLength, static_cast<int16_t>(std::strlen(d.name) + 1));
        EXPECT_EQ(type, d.type) << d.name;
        EXPECT_EQ(precision, d.precision) << d.name;
        EXPECT_EQ(scale, d.scale) << d.name;
        EXPECT_EQ(display, d.display) << d.name;
        EXPECT_EQ(nullable, 1) << d.name;
    }
    // Columns come from the file; none can be added.
    EXPECT_EQ(CEXP_DESCRIBECOL(h, 6, "X", nullptr, IMP_SQL_CHAR, 4, 0, 1), IMPEXP_WRONG_STATE);
    // The percentage follows the records passed: one of two gives 50.
    int16_t percent = 0;
    ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
    EXPECT_EQ(percent, 50);
    EXPECT_EQ(Get(h, 1), Val("pen       "));
    EXPECT_EQ(Get(h, 2), Val("   12.50"));
    EXPECT_EQ(Get(h, 3), Val("1996-03-07"));
    EXPECT_EQ(Get(h, 4), Val("T"));
    // 600 bytes in pieces of 256 take three reads, of 256, 256 and 88 bytes. This checks that the
    // memo continues where the last piece ended.
    EXPECT_EQ(Get(h, 5, 256), Val(Memo(600)));
    EXPECT_EQ(Get(h, 1, 3), Val("pen       "));  // back to an earlier column
    ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(Get(h, 1), Val("pencil    "));
    // Blank fields read back as null, so a null price and a day never put can no longer be told
    // apart from each other.
    EXPECT_EQ(Get(h, 2), Val::Null());
    EXPECT_EQ(Get(h, 3), Val::Null());
    EXPECT_EQ(Get(h, 4), Val("F"));
    EXPECT_EQ(Get(h, 5, 3), Val(Memo(10)));
    char small[9];
    uint16_t length = 0;
    int16_t null = 0;
    // The end of the data is -1, apart from the error codes. No record is current after it, so
    // asking for a column is then an error of state.
    EXPECT_EQ(CIMP_FETCH(h, &percent), -1);
    EXPECT_EQ(CIMP_GETDATA(h, 1, small, 9, &length, 0, &null), IMPEXP_WRONG_STATE);
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

TEST_F(DbfFile, IndependentReadersAgree) {
    WriteSample();
    int status = 0;
    // The script prints the length and the first letters of each memo instead of its whole text. A
    // wrong start block or an end mark counted as text would change one of the two.
    const std::string script =
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1])\n"
        "print(t.date, t.dbversion)\n"
        "for r in t:\n"
        "    print(repr(r['NAME']), r['PRICE'], r['DAY'], r['OK'], len(r['NOTE']), r['NOTE'][:5])\n";
    kvtest::WriteFile(Path("read.py"), script);
    // Standard error is joined to the output, so the failure message below also shows why Python
    // stopped.
    std::string out = Run("/usr/bin/python3 " + Path("read.py") + " " + Path("sample.DBF") + " 2>&1", &status);
    ASSERT_EQ(status, 0) << "dbfread (python3-dbfread, installed by tools/install-deps) failed:\n" << out;
    // dbfread strips the padding of text fields and turns blank numbers and dates into None, which
    // is why its values differ from those of our own import.
    EXPECT_EQ(out,
              "2024-05-17 FoxBASE+/dBASE III PLUS, with memo\n"
              "'pen' 12.5 1996-03-07 True 600 abcde\n"
              "'pencil' None None False 10 abcde\n");

    // Gnumeric reads no memo fields and shows blank fields its own way: its
    // table has a value in every other field.
    {
        ImpExpHandle h = Export(Path("cells"), IMPEXP_DBF,
                                {{"name", IMP_SQL_CHAR, 10},
                                 {"price", IMP_SQL_NUMERIC, 8, 2},
                                 {"qty", IMP_SQL_INTEGER, 6},
                                 {"day", IMP_SQL_DATE, 10},
                                 {"ok", IMP_SQL_BIT, 1}});
        PutRecord(h, {"pen", "12.5", "3", "1996-03-07", "T"});
        PutRecord(h, {"ink pot", "-0.25", "-40", "2000-02-29", "F"});
        ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    }
    std::string csv = Path("cells.csv");
    // HOME is set to the test's directory for this one command, so that settings in the user's
    // home cannot influence the conversion.
    out =
        Run("HOME=" + tmp().string() + " ssconvert -T Gnumeric_stf:stf_csv " + Path("cells.DBF") + " " + csv + " 2>&1",
            &status);
    ASSERT_EQ(status, 0) << "ssconvert (gnumeric, installed by tools/install-deps) failed:\n" << out;
    // The slashes in the dates, TRUE and FALSE, and the quotes around a text with a blank are the
    // converter's own way of writing CSV. The table itself holds none of them.
    EXPECT_EQ(kvtest::ReadFile(csv),
              "NAME,PRICE,QTY,DAY,OK\n"
              "pen,12.5,3,1996/03/07,TRUE\n"
              "\"ink pot\",-0.25,-40,2000/02/29,FALSE\n");
}

TEST_F(DbfFile, ExportRulesOfFieldsAndNames) {
    // Each case exports a table with a single column. A number with decimals needs room for a
    // digit and the point: 4.4 is refused, and 5.4 is widened to 6.4. Timestamps are stored as
    // text and long text as a ten-digit memo reference. A name of eleven characters would leave no
    // room for the terminating zero in its 11 bytes.
    const struct {
        Col col;
        int16_t status;
        const char* descriptor;  // name, type, length, decimals when accepted
    } cases[] = {
        {{"n", IMP_SQL_NUMERIC, 4, 4}, IMPEXP_BAD_SIZE, nullptr},
        {{"n", IMP_SQL_NUMERIC, 6, 4}, 0, "N6.4"},
        {{"n", IMP_SQL_NUMERIC, 5, 4}, 0, "N6.4"},  // declared with room for the point
        {{"n", IMP_SQL_NUMERIC, 20, 0}, IMPEXP_BAD_SIZE, nullptr},
        {{"n", IMP_SQL_INTEGER, 10, 0}, 0, "N10.0"},
        {{"n", IMP_SQL_DOUBLE, 19, 15}, 0, "N19.15"},
        {{"d", IMP_SQL_DATE, 10, 1}, IMPEXP_BAD_SIZE, nullptr},
        {{"c", IMP_SQL_CHAR, 255, 0}, IMPEXP_BAD_SIZE, nullptr},
        {{"c", IMP_SQL_CHAR, 254, 0}, 0, "C254.0"},
        {{"t", IMP_SQL_TIMESTAMP, 19, 0}, 0, "C19.0"},
        {{"b", IMP_SQL_BIT, 2, 0}, IMPEXP_BAD_SIZE, nullptr},
        {{"m", IMP_SQL_LONGVARCHAR, 9000, 0}, 0, "M10.0"},
        {{"m", IMP_SQL_VARCHAR, 10, 2}, IMPEXP_BAD_SIZE, nullptr},
        {{"x", -2, 10, 0}, IMPEXP_BAD_TYPE, nullptr},
        {{"order_no", IMP_SQL_CHAR, 4, 0}, 0, "C4.0"},
        {{"elevenchars", IMP_SQL_CHAR, 4, 0}, IMPEXP_BAD_NAME, nullptr},
        {{"", IMP_SQL_CHAR, 4, 0}, IMPEXP_BAD_NAME, nullptr},
    };
    for (const auto& c : cases) {
        ImpExpHandle h = Export(Path("rules"), IMPEXP_DBF, {c.col});
        // The column's faults surface at this first put, so the status expected here is that of
        // the declaration. The value "1" is accepted in each valid column, even the timestamp,
        // whose text is therefore not checked for its form.
        int16_t rc = CEXP_PUTDATA(h, 1, "1", 1, 0, 0);
        EXPECT_EQ(rc, c.status) << c.col.name << " " << c.col.type << " " << c.col.width;
        // The write must succeed exactly when the put did, so a refused column cannot lead to a
        // record in the table.
        ASSERT_EQ(CEXP_WRITE(h) == 0, rc == 0);
        if (rc) {
            // The header cannot be written at Close either; the file is closed all the same.
            EXPECT_EQ(CIMPEXP_CLOSE(h), rc);
            // The handle outlives the Close that reports the error, and a second Close then
            // succeeds. Callers therefore have to close once more after a failure.
            EXPECT_EQ(CIMPEXP_CLOSE(h), 0);
            continue;
        }
        ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
        std::string table = kvtest::ReadFile(Path("rules.DBF"));
        // 32 bytes of header, 32 for the one descriptor and 1 for the terminator make 65, so the
        // substr below stays inside the table.
        ASSERT_GE(table.size(), 65u);
        if (!c.descriptor) continue;
        std::string d = table.substr(32, 32);
        std::string name(d.c_str());
        std::string upper = c.col.name;
        // toupper is undefined for negative values, which a plain char can have, hence the cast to
        // unsigned char.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(name, upper);
        // Offsets 11, 16 and 17 hold type, length and decimals, as laid out in Descriptor. The
        // length is read as unsigned, or 254 would print as -2.
        std::string got = std::string(1, d[11]) + std::to_string(static_cast<uint8_t>(d[16])) + "." +
                          std::to_string(static_cast<uint8_t>(d[17]));
        EXPECT_EQ(got, c.descriptor);
    }
}

// Refused values must leave no trace: after four failed puts the record is still written, and the
// columns concerned take their defaults.
TEST_F(DbfFile, ValueChecksAndDefaults) {
    win::TestClock clock(0, TestDate());
    ImpExpHandle h = Export(Path("vals"), IMPEXP_DBF,
                            {{"C", IMP_SQL_CHAR, 3, 0, 0, "dc"},
                             {"N", IMP_SQL_NUMERIC, 6, 1, 1, "2.5"},
                             {"D", IMP_SQL_DATE, 10, 0, 1, "2001-02-03"},
                             {"L", IMP_SQL_BIT, 1, 0, 1, "t"},
                             {"M", IMP_SQL_VARCHAR, 50, 0, 1, "memo default"}});
    EXPECT_EQ(CEXP_PUTDATA(h, 1, "abcd", 4, 0, 0), IMPEXP_BAD_ARGUMENT);
    EXPECT_EQ(CEXP_PUTDATA(h, 1, nullptr, 0, 0, 1), IMPEXP_BAD_ARGUMENT);  // not nullable
    EXPECT_EQ(CEXP_PUTDATA(h, 2, "1.25", 4, 0, 0), IMPEXP_BAD_ARGUMENT);   // more decimals than 1
    // The eight characters fit the width of 10, so it is the form that fails: month and day need
    // two digits. This has a status of its own, unlike the values that are too long or too
    // precise.
    EXPECT_EQ(CEXP_PUTDATA(h, 3, "2001-2-3", 8, 0, 0), IMPEXP_BAD_VALUE);
    // Putting column 4 first passes over columns 1 to 3, which is allowed and leaves them to their
    // defaults. The value replaces this column's own default "t" and is stored in upper case.
    ASSERT_EQ(CEXP_PUTDATA(h, 4, "f", 1, 0, 0), 0);
    ASSERT_EQ(CEXP_WRITE(h), 0);  // every other column from its default
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    std::string table = kvtest::ReadFile(Path("vals.DBF"));
    // Five descriptors give a header of 193 bytes, and the record takes 1 + 3 + 6 + 8 + 1 + 10 =
    // 29.
    ASSERT_EQ(table.size(), 32u * 6 + 1 + 29);
    EXPECT_EQ(table.substr(32u * 6 + 1), " dc    2.520010203F0000000001");
    std::string memo = kvtest::ReadFile(Path("vals.DBT"));
    // The one memo, a default value, lies in block 1, so the next free block is 2.
    EXPECT_EQ(memo.substr(0, 4), Le32(2));
    EXPECT_EQ(memo.substr(512), "memo default\x1a");
}

TEST_F(DbfFile, AnEmptyExportIsAValidTable) {
    win::TestClock clock(0, TestDate());
    ImpExpHandle h = Export(Path("empty"), IMPEXP_DBF, {{"A", IMP_SQL_CHAR, 4}, {"B", IMP_SQL_NUMERIC, 5}});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    // Without a memo column the version byte is 3. The header takes 32 + 2 * 32 + 1 = 97 bytes and
    // a record 1 + 4 + 5 = 10, though none is written.
    std::string want = Bytes({3, 124, 5, 17}) + Le32(0) + Le16(97) + Le16(10) + std::string(20, '\0') +
                       Descriptor("A", 'C', 4, 0) + Descriptor("B", 'N', 5, 0) + "\r";
    EXPECT_EQ(kvtest::ReadFile(Path("empty.DBF")), want);
    EXPECT_FALSE(std::filesystem::exists(Path("empty.DBT")));
    h = 99;
    ASSERT_EQ(CIMP_OPEN(Path("empty").c_str(), &h, IMPEXP_DBF, nullptr), 0);
    int16_t percent = 0;
    // With no records the first fetch already reports the end, and the percentage still reaches
    // 100.
    EXPECT_EQ(CIMP_FETCH(h, &percent), -1);
    EXPECT_EQ(percent, 100);
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

TEST_F(DbfFile, DeletedRecordsAreSkipped) {
    ImpExpHandle h = Export(Path("del"), IMPEXP_DBF, {{"A", IMP_SQL_CHAR, 2}});
    PutRecord(h, {"r1"});
    PutRecord(h, {"r2"});
    PutRecord(h, {"r3"});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    // The header with one field takes 65 bytes and a record 3, the flag and two characters, so
    // byte 68 starts the second record.
    Patch(Path("del.DBF"), 65 + 3, "*");  // the second record's deletion flag
    h = 99;
    ASSERT_EQ(CIMP_OPEN(Path("del").c_str(), &h, IMPEXP_DBF, nullptr), 0);
    int16_t percent = 0;
    ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
    EXPECT_EQ(Get(h, 1), Val("r1"));
    EXPECT_EQ(percent, 33);
    ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
    EXPECT_EQ(Get(h, 1), Val("r3"));
    // The skipped record counts as passed: "r3" is the third of three, so the percentage goes from
    // 33 straight to 100.
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(CIMP_FETCH(h, &percent), -1);
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

// A table cut short holds fewer records than its header counts: the records
// there are read, then the import fails instead of ending as if complete.
TEST_F(DbfFile, ATableCutShortIsAnError) {
    ImpExpHandle h = Export(Path("cut"), IMPEXP_DBF, {{"A", IMP_SQL_CHAR, 2}});
    for (const char* v : {"r1", "r2", "r3"}) PutRecord(h, {v});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    const std::string table = kvtest::ReadFile(Path("cut.DBF"));
    // The whole table has 65 + 3 * 3 = 74 bytes. Cut to 72 it keeps just the flag of the third
    // record, and cut to 71 nothing of it.
    for (size_t size : {65u + 3 * 2 + 1, 65u + 3 * 2}) {  // in the third record, at its start
        SCOPED_TRACE(size);
        kvtest::WriteFile(Path("cut.DBF"), table.substr(0, size));
        h = 99;
        // The header is intact, so the open succeeds; the missing data shows when the third record
        // is fetched.
        ASSERT_EQ(CIMP_OPEN(Path("cut").c_str(), &h, IMPEXP_DBF, nullptr), 0);
        int16_t percent = 0;
        for (const char* v : {"r1", "r2"}) {
            ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
            EXPECT_EQ(Get(h, 1), Val(v));
        }
        EXPECT_EQ(CIMP_FETCH(h, &percent), IMPEXP_FILE_ERROR);
        EXPECT_EQ(percent, 100);
        ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    }
}

TEST_F(DbfFile, MalformedFilesAreRefused) {
    WriteSample();
    const std::string table = kvtest::ReadFile(Path("sample.DBF"));
    const std::string memo = kvtest::ReadFile(Path("sample.DBT"));
    // The 28 bytes before the field are the flag and the fields in front of it: 1 + 10 + 8 + 8 +
    // 1.
    const size_t memoField = 193 + 28;  // the first record's memo block number
    // Faults in the header or in the presence of the memo file stop the open. A bad block number
    // is met later, when the memo is read: block 9 lies past the next free block 4, and in the
    // last case the memo header promises 64 blocks while the file ends after 4 bytes. The two-byte
    // memo file needs its explicit length, since the literal would otherwise stop at its zero.
    const struct {
        const char* name;
        std::string dbf;
        std::optional<std::string> dbt;
        bool failsAtOpen;
    } cases[] = {
        {"bad version", "\x04" + table.substr(1), memo, true},
        {"truncated header", table.substr(0, 50), memo, true},
        {"no terminator", table.substr(0, 192) + "X" + table.substr(193), memo, true},
        {"record length", table.substr(0, 10) + Le16(39) + table.substr(12), memo, true},
        {"memo without 0x83", "\x03" + table.substr(1), memo, true},
        {"header too short", table.substr(0, 8) + Le16(40) + table.substr(10), memo, true},
        {"missing memo file", table, std::nullopt, true},
        {"short memo file", table, std::string("\x04\x00", 2), true},
        {"memo block beyond the end", table.substr(0, memoField) + "0000000009" + table.substr(memoField + 10), memo,
         false},
        {"memo block negative", table.substr(0, memoField) + "-000000001" + table.substr(memoField + 10), memo, false},
        {"memo block past the file", table, Le32(64), false},
    };
    for (const auto& c : cases) {
        // A memo file left by the case before would let the one without a memo file open.
        std::filesystem::remove(Path("bad.DBT"));
        kvtest::WriteFile(Path("bad.DBF"), c.dbf);
        if (c.dbt) kvtest::WriteFile(Path("bad.DBT"), *c.dbt);
        // Starting from 99 shows that a failed open sets the handle to 0 and does not leave it as
        // it was.
        ImpExpHandle h = 99;
        int16_t rc = CIMP_OPEN(Path("bad").c_str(), &h, IMPEXP_DBF, nullptr);
        if (c.failsAtOpen) {
            EXPECT_EQ(rc, IMPEXP_FILE_ERROR) << c.name;
            EXPECT_EQ(h, 0) << c.name;
            continue;
        }
        ASSERT_EQ(rc, 0) << c.name;
        int16_t percent = 0;
        ASSERT_EQ(CIMP_FETCH(h, &percent), 0) << c.name;
        char buf[64];
        uint16_t length = 0;
        int16_t null = 0;
        // The damage is confined to the memo column: the name in the same record can still be read
        // afterwards, and the Close reports no error.
        EXPECT_EQ(CIMP_GETDATA(h, 5, buf, sizeof buf, &length, 0, &null), IMPEXP_FILE_ERROR) << c.name;
        EXPECT_EQ(CIMP_GETDATA(h, 1, buf, sizeof buf, &length, 0, &null), 0) << c.name;
        ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    }
}

// The directory name contains a dot. A search for the last dot in the whole path would cut it
// there and write "v1.DBF" beside the directory. The VARCHAR column makes a memo file necessary,
// so both names are checked.
TEST_F(DbfFile, TheExtensionIsForcedOnTheFileNameOnly) {
    std::filesystem::create_directory(tmp() / "v1.0");
    ImpExpHandle h = Export((tmp() / "v1.0" / "out").string(), IMPEXP_DBF, {{"A", IMP_SQL_VARCHAR, 4}});
    PutRecord(h, {"memo"});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    EXPECT_TRUE(std::filesystem::exists(tmp() / "v1.0" / "out.DBF"));
    EXPECT_TRUE(std::filesystem::exists(tmp() / "v1.0" / "out.DBT"));
    EXPECT_FALSE(std::filesystem::exists(tmp() / "v1.DBF"));
}

}  // namespace
