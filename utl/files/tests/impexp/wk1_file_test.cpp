// Lotus WK1 worksheets: the exact records of a small sheet, day serials of
// dates, cells left out, and the sheet read by an independent spreadsheet.
#include <cstring>
#include <string>

#include "impexp_test_util.h"

namespace {
using namespace impexp_test;

// Builds the expected bytes of a worksheet from record helpers and compares them with what an
// export wrote. A sheet with data is the head, the column names in row 0, a row of cells for each
// written record, and an end record. The helpers repeat the layout on their own, so a change to
// the exported records has to be made in them too. The last test has a separate program read the
// sheet.
class Wk1File : public ImpExpTest {
protected:
    // Opcode and length are 16-bit little-endian, and the length counts the data alone.
    static std::string Record(int opcode, const std::string& data) {
        return Le16(opcode) + Le16(static_cast<unsigned>(data.size())) + data;
    }
    // The apostrophe and the zero byte belong to the data, so "pen" takes 1 + 2 + 2 + 1 + 3 + 1 =
    // 10 bytes.
    static std::string Label(int column, int row, const std::string& text) {
        return Record(15, Bytes({0xFF}) + Le16(column) + Le16(row) + "'" + text + std::string(1, '\0'));
    }
    static std::string Number(int format, int column, int row, double value) {
        std::string bits(8, '\0');
        // This copies the host's byte order, which matches the little-endian rest only on a
        // little-endian machine.
        std::memcpy(bits.data(), &value, 8);
        return Record(14, Bytes({format}) + Le16(column) + Le16(row) + bits);
    }
    static std::string Head(std::initializer_list<int> widths) {
        std::string s = Record(0, Le16(0x0404));
        s += Record(7, Le16(0) + Le16(0) + Bytes({0xFF, 0}) + Le16(10) + Le16(6) + Le16(20) + Le16(0) + Le16(0) +
                           Le16(0) + Le16(0) + Le16(0) + Le16(0) + Le16(4) + Le16(4) + Le16(72) + Le16(0));
        int i = 0;
        // Each width record pairs a column index, counted from 0, with the declared width.
        for (int w : widths) s += Record(8, Le16(i++) + Bytes({w}));
        return s;
    }
};

TEST_F(Wk1File, ExactRecordsOfASmallSheet) {
    ImpExpHandle h = Export(Path("sheet"), IMPEXP_WK1, {{"NAME", IMP_SQL_CHAR, 20}, {"PRICE", IMP_SQL_NUMERIC, 8, 2}});
    PutRecord(h, {"pen", "1.5"});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    std::string want = Head({20, 8});
    // Checks Head itself: records of 6 and 36 bytes, then 7 for each column.
    ASSERT_EQ(want.size(), 42u + 7 * 2);
    want += Label(0, 0, "NAME") + Label(1, 0, "PRICE");
    // PRICE has scale 2 and format byte 0x82; the integer column of the next test has 0x80.
    want += Label(0, 1, "pen") + Number(0x82, 1, 1, 1.5);
    want += Record(1, "");
    EXPECT_EQ(kvtest::ReadFile(Path("sheet.WK1")), want);
}

TEST_F(Wk1File, CellsByTypeDefaultsAndGaps) {
    ImpExpHandle h = Export(Path("cells"), IMPEXP_WK1,
                            {{"D", IMP_SQL_DATE, 10},
                             {"B", IMP_SQL_BIT, 1},
                             {"T", IMP_SQL_VARCHAR, 10},
                             {"Q", IMP_SQL_INTEGER, 5, 0, 1, "7"},
                             {"N", IMP_SQL_CHAR, 4}});
    ASSERT_EQ(CEXP_PUTDATA(h, 1, "2000-02-29", 10, 0, 0), 0);
    ASSERT_EQ(CEXP_PUTDATA(h, 2, "1", 1, 0, 0), 0);
    ASSERT_EQ(CEXP_PUTDATA(h, 3, "ab", 2, 0, 0), 0);
    ASSERT_EQ(CEXP_PUTDATA(h, 3, "cd", 2, 0, 0), 0);  // pieces of a label add up
    ASSERT_EQ(CEXP_WRITE(h), 0);
    // The null B and the skipped T and N leave no cells, and 12 replaces the default of Q.
    PutRecord(h, {"1900-02-28", Val::Null(), Val::Skip(), "12", Val::Skip()});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    std::string want = Head({10, 1, 10, 5, 4});
    want += Label(0, 0, "D") + Label(1, 0, "B") + Label(2, 0, "T") + Label(3, 0, "Q") + Label(4, 0, "N");
    // Row 1: the default of Q; N has neither value nor default, so no cell.
    want += Number(0xF2, 0, 1, 36585) + Label(1, 1, "T") + Label(2, 1, "abcd") + Number(0x80, 3, 1, 7);
    want += Number(0xF2, 0, 2, 59) + Number(0x80, 3, 2, 12);
    want += Record(1, "");
    EXPECT_EQ(kvtest::ReadFile(Path("cells.WK1")), want);
}

TEST_F(Wk1File, ValueAndColumnChecks) {
    ImpExpHandle h = Export(Path("checks"), IMPEXP_WK1, {{"C", IMP_SQL_CHAR, 240, 0, 0}, {"N", IMP_SQL_NUMERIC, 6, 2}});
    const std::string v241(241, 'v'), v240(240, 'v');
    EXPECT_EQ(CEXP_PUTDATA(h, 1, v241.data(), 241, 0, 0), IMPEXP_BAD_ARGUMENT);
    EXPECT_EQ(CEXP_PUTDATA(h, 1, nullptr, 0, 0, 1), IMPEXP_BAD_ARGUMENT);
    // Pieces add up, so 240 characters fit only because the refused 241 left nothing behind.
    EXPECT_EQ(CEXP_PUTDATA(h, 1, v240.data(), 240, 0, 0), 0);
    EXPECT_EQ(CEXP_PUTDATA(h, 2, "abc", 3, 0, 0), IMPEXP_BAD_VALUE);  // not a number
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    const struct {
        Col col;
        int16_t status;
    } cases[] = {
        {{"C", IMP_SQL_CHAR, 241}, IMPEXP_BAD_SIZE},
        {{"C", IMP_SQL_CHAR, 10, 1}, IMPEXP_BAD_SIZE},
        {{"N", IMP_SQL_NUMERIC, 20}, IMPEXP_BAD_SIZE},
        {{"N", IMP_SQL_NUMERIC, 4, 4}, IMPEXP_BAD_SIZE},
        {{"D", IMP_SQL_DATE, 10, 2}, IMPEXP_BAD_SIZE},
        {{"B", IMP_SQL_BIT, 2}, IMPEXP_BAD_SIZE},
        {{"X", -3, 10}, IMPEXP_BAD_TYPE},
        {{"", IMP_SQL_CHAR, 10}, IMPEXP_BAD_NAME},
        {{"L", IMP_SQL_LONGVARCHAR, 200}, 0},
    };
    // Export expects the declaration to succeed, so a bad column is refused only at the first put.
    for (const auto& c : cases) {
        h = Export(Path("bad"), IMPEXP_WK1, {c.col});
        EXPECT_EQ(CEXP_PUTDATA(h, 1, "1", 1, 0, 0), c.status) << c.col.name << " " << c.col.width;
        ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    }
}

TEST_F(Wk1File, NothingPutGivesBofAndEof) {
    ImpExpHandle h = Export(Path("none"), IMPEXP_WK1, {{"A", IMP_SQL_CHAR, 5}});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    // The head waits for a put: a declared column alone gives no width record.
    EXPECT_EQ(kvtest::ReadFile(Path("none.WK1")), Record(0, Le16(0x0404)) + Record(1, ""));
}

TEST_F(Wk1File, AnImportEndsAtOnce) {
    kvtest::WriteFile(Path("in.WK1"), Record(0, Le16(0x0404)) + Record(1, ""));
    ImpExpHandle h = 99;
    // The open adds the extension and finds in.WK1.
    ASSERT_EQ(CIMP_OPEN(Path("in").c_str(), &h, IMPEXP_WK1, nullptr), 0);
    int16_t cols = 0, percent = 0;
    int32_t recs = 0;
    ASSERT_EQ(CIMP_GETRECINFO(h, &cols, &recs), 0);
    EXPECT_EQ(cols, -1);
    EXPECT_EQ(recs, -1);
    EXPECT_EQ(CIMP_FETCH(h, &percent), -1);
    EXPECT_EQ(percent, 100);
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

TEST_F(Wk1File, ASpreadsheetReadsTheSameCells) {
    ImpExpHandle h = Export(Path("sheet"), IMPEXP_WK1,
                            {{"NAME", IMP_SQL_CHAR, 20}, {"PRICE", IMP_SQL_NUMERIC, 8, 2}, {"DAY", IMP_SQL_DATE, 10}});
    PutRecord(h, {"pen", "1.5", "2000-02-29"});
    PutRecord(h, {"ink", "-12.25", "1996-03-07"});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    int status = 0;
    std::string csv = Path("sheet.csv");
    // HOME points into the sandbox to keep the program's settings there, and error output joins
    // the standard output so that the failure message can show it.
    std::string out =
        Run("HOME=" + tmp().string() + " ssconvert -T Gnumeric_stf:stf_csv " + Path("sheet.WK1") + " " + csv + " 2>&1",
            &status);
    ASSERT_EQ(status, 0) << "ssconvert (gnumeric, installed by tools/install-deps) failed:\n" << out;
    // Dates come back as dates, so the cell format was understood along with the serial, 36585 for
    // 2000-02-29.
    EXPECT_EQ(kvtest::ReadFile(csv), "NAME,PRICE,DAY\npen,1.5,2000/02/29\nink,-12.25,1996/03/07\n");
}

}  // namespace
