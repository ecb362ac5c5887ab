// Fixed-width text files: fields as wide as their columns, numbers and dates
// in their field forms, blank fields as nulls.
#include <string>
#include <vector>

#include "impexp_test_util.h"

namespace {
using namespace impexp_test;

// Exports records to fixed-width text and compares the bytes, then reads such text back through
// the fetch calls. An export opens a handle, declares columns, puts values, writes records and
// closes before the file is compared. The text holds no column description, so an import has to
// declare its columns before the first fetch. Bad values, sizes and buffers are checked by status
// code.
class FixedFile : public ImpExpTest {};

// DAY is declared 10 wide but takes 8 places, as its digits without hyphens. In row one QTY is
// skipped, so its default 7 is written, right-aligned in 4 places.
TEST_F(FixedFile, FieldFormsOfARecord) {
    ImpExpHandle h = Export(Path("out.txt"), IMPEXP_SDF,
                            {{"NAME", IMP_SQL_VARCHAR, 6},
                             {"PRICE", IMP_SQL_NUMERIC, 8, 2},
                             {"DAY", IMP_SQL_DATE, 10},
                             {"OK", IMP_SQL_BIT, 1},
                             {"QTY", IMP_SQL_INTEGER, 4, 0, 1, "7"},
                             {"NOTE", IMP_SQL_CHAR, 5}});
    PutRecord(h, {"pen", "12.5", "1996-03-07", "1", Val::Skip(), "ab"});
    // The null NAME gives 6 blanks and the padding of -3.00 to 8 places 3 more, the nine that
    // start the line.
    PutRecord(h, {Val::Null(), "-3", "2000-02-29", "f", "42", Val::Skip()});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    // The last field keeps only what was put into it.
    EXPECT_EQ(kvtest::ReadFile(Path("out.txt")),
              "pen      12.5019960307T   7ab\r\n"
              "         -3.0020000229F  42\r\n");
}

TEST_F(FixedFile, ValueChecks) {
    ImpExpHandle h = Export(Path("out.txt"), IMPEXP_SDF,
                            {{"P", IMP_SQL_NUMERIC, 8, 2}, {"D", IMP_SQL_DATE, 10}, {"C", IMP_SQL_CHAR, 3, 0, 0}});
    EXPECT_EQ(CEXP_PUTDATA(h, 1, "12.345", 6, 0, 0), IMPEXP_BAD_ARGUMENT);  // too many decimals
    // Width 8 less 2 decimals and the point leaves 5 integer places.
    EXPECT_EQ(CEXP_PUTDATA(h, 1, "123456", 6, 0, 0), IMPEXP_BAD_ARGUMENT);  // integer part too long
    EXPECT_EQ(CEXP_PUTDATA(h, 1, "1", 1, 0, 0), 0);
    EXPECT_EQ(CEXP_PUTDATA(h, 2, "1996-3-7", 8, 0, 0), IMPEXP_BAD_VALUE);
    EXPECT_EQ(CEXP_PUTDATA(h, 3, nullptr, 0, 0, 1), IMPEXP_BAD_ARGUMENT);  // not nullable
    EXPECT_EQ(CEXP_PUTDATA(h, 3, "abcd", 4, 0, 0), IMPEXP_BAD_ARGUMENT);
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);

    // A scale on a date, or a number without room for its decimals.
    for (const Col& bad :
         {Col{"D", IMP_SQL_DATE, 10, 1}, Col{"N", IMP_SQL_NUMERIC, 4, 4}, Col{"B", IMP_SQL_BIT, 1, 1}}) {
        // Export expects the declaration to succeed, so a bad size, like the bad type below, is
        // refused only at the first put.
        h = Export(Path("bad.txt"), IMPEXP_SDF, {bad});
        EXPECT_EQ(CEXP_PUTDATA(h, 1, "1", 1, 0, 0), IMPEXP_BAD_SIZE) << bad.name;
        ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    }
    h = Export(Path("bad.txt"), IMPEXP_SDF, {{"X", -2, 4}});
    EXPECT_EQ(CEXP_PUTDATA(h, 1, "1", 1, 0, 0), IMPEXP_BAD_TYPE);
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

TEST_F(FixedFile, ReadingFieldsDatesAndNulls) {
    // The third line ends inside NAME; fields past the end of a line read as null, like blank
    // ones.
    kvtest::WriteFile(Path("in.txt"),
                      "pen      12.5019960307T\r\n"
                      "         -3.00        F\r\n"
                      "ab\r\n");
    ImpExpHandle h = 99;
    ASSERT_EQ(CIMP_OPEN(Path("in.txt").c_str(), &h, IMPEXP_SDF, nullptr), 0);
    int16_t cols = 0;
    int32_t recs = 0;
    ASSERT_EQ(CIMP_GETRECINFO(h, &cols, &recs), 0);
    EXPECT_EQ(cols, -1);
    EXPECT_EQ(recs, -1);
    Declare(h, {{"NAME", IMP_SQL_CHAR, 6, 0, 0},
                {"PRICE", IMP_SQL_NUMERIC, 8, 2},
                {"DAY", IMP_SQL_DATE, 10},
                {"OK", IMP_SQL_BIT, 1}});
    const std::vector<std::vector<Val>> want = {
        {"pen   ", "   12.50", "1996-03-07", "T"},
        {"", "   -3.00", Val::Null(), "F"},  // NAME is not nullable: empty, no null flag
        {"ab", Val::Null(), Val::Null(), Val::Null()},
    };
    int16_t percent = 0;
    for (const auto& row : want) {
        ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
        // Ten bytes is the smallest piece that can take a date. The comparison includes the null
        // flag, which tells an empty NAME from a null.
        for (size_t c = 0; c < row.size(); ++c) EXPECT_EQ(Get(h, static_cast<uint16_t>(c + 1), 10), row[c]) << c;
    }
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(CIMP_FETCH(h, &percent), -1);
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

// A line cut inside a date field is damage the reader tells, not a date:
// the field of the line before reads, that one fails.
TEST_F(FixedFile, ADateCutShortIsAnError) {
    // DAY should fill 8 places, but the second line has only 6 digits for it. The fetch still
    // returns 0; the damage shows when the field is asked for.
    kvtest::WriteFile(Path("in.txt"), "pen 19960307\r\nink 199603\r\n");
    ImpExpHandle h = 99;
    ASSERT_EQ(CIMP_OPEN(Path("in.txt").c_str(), &h, IMPEXP_SDF, nullptr), 0);
    Declare(h, {{"NAME", IMP_SQL_CHAR, 4}, {"DAY", IMP_SQL_DATE, 8}});
    int16_t percent = 0;
    char buf[16];
    uint16_t length = 0;
    int16_t null = 0;
    ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
    ASSERT_EQ(CIMP_GETDATA(h, 2, buf, sizeof buf, &length, 0, &null), 0);
    EXPECT_EQ(std::string(buf, length), "1996-03-07");
    ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
    EXPECT_EQ(CIMP_GETDATA(h, 2, buf, sizeof buf, &length, 0, &null), IMPEXP_BAD_VALUE);
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

TEST_F(FixedFile, DateNeedsTenBytesOfBuffer) {
    kvtest::WriteFile(Path("in.txt"), "19960307\r\n");
    ImpExpHandle h = 99;
    ASSERT_EQ(CIMP_OPEN(Path("in.txt").c_str(), &h, IMPEXP_SDF, nullptr), 0);
    Declare(h, {{"DAY", IMP_SQL_DATE, 10}});
    int16_t percent = 0;
    ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
    char buf[10];
    uint16_t length = 0;
    int16_t null = 0;
    // The text form has ten characters with its hyphens. The refusal does not use up the field, so
    // the next call still returns the whole date.
    EXPECT_EQ(CIMP_GETDATA(h, 1, buf, 9, &length, 0, &null), IMPEXP_BAD_ARGUMENT);
    ASSERT_EQ(CIMP_GETDATA(h, 1, buf, 10, &length, 0, &null), 0);
    EXPECT_EQ(std::string(buf, length), "1996-03-07");
    // After the whole value a further call gives length 0, the end mark that ends the loop in Get.
    ASSERT_EQ(CIMP_GETDATA(h, 1, buf, 10, &length, 0, &null), 0);
    EXPECT_EQ(length, 0);
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

TEST_F(FixedFile, RoundTripWithLongLines) {
    const std::vector<Col> cols = {{"A", IMP_SQL_CHAR, 3000}, {"B", IMP_SQL_NUMERIC, 10, 3}, {"C", IMP_SQL_DATE, 10}};
    ImpExpHandle h = Export(Path("rt.txt"), IMPEXP_SDF, cols);
    const std::string big(3000, 'x');
    PutRecord(h, {big, "-1.5", "2024-12-31"});
    PutRecord(h, {"short", "0", "1900-01-01"});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    h = 99;
    ASSERT_EQ(CIMP_OPEN(Path("rt.txt").c_str(), &h, IMPEXP_SDF, nullptr), 0);
    Declare(h, cols);
    int16_t percent = 0;
    ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
    // Pieces of 700 take four full reads, one of 200 and a last one of length 0.
    EXPECT_EQ(Get(h, 1, 700).text, big);
    EXPECT_EQ(Get(h, 2).text, "    -1.500");
    EXPECT_EQ(Get(h, 3).text, "2024-12-31");
    ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
    // Padding counts as part of a CHAR value on reading: 5 characters and 2995 blanks.
    EXPECT_EQ(Get(h, 1, 700).text, "short" + std::string(2995, ' '));
    EXPECT_EQ(Get(h, 2).text, "     0.000");
    EXPECT_EQ(Get(h, 3).text, "1900-01-01");
    EXPECT_EQ(CIMP_FETCH(h, &percent), -1);
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

}  // namespace
