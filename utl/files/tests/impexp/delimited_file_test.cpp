// Delimited text files: the exact bytes written, the fields read back, and
// values with quotes, separators and line breaks going round unchanged.
#include <string>
#include <vector>

#include "impexp_test_util.h"

namespace {
using namespace impexp_test;

// Import and ReadAll form the reading half of the tests: the first opens a file and declares its
// columns, the second fetches records up to the end. Closing the handle stays with the test.
class DelimitedFile : public ImpExpTest {
protected:
    // A text file does not describe its columns, so they are declared after the open and before
    // the first fetch. The check on the open is an EXPECT because a GoogleTest ASSERT cannot be
    // used in a function that returns a value.
    ImpExpHandle Import(const std::string& path, const std::vector<Col>& cols, const ImpExpOptions* options) {
        ImpExpHandle h = 99;
        EXPECT_EQ(CIMP_OPEN(path.c_str(), &h, IMPEXP_CDF, options), 0);
        Declare(h, cols);
        return h;
    }
    // Gathers each column of each record, read in pieces of at most the given size; a small piece
    // makes values span several reads. The loop stops at the first status other than 0, and the
    // check after it tells a regular end, -1, from an error. A further fetch on the handle would
    // be an error of state.
    std::vector<std::vector<Val>> ReadAll(ImpExpHandle h, size_t columns, uint16_t piece = 4096) {
        std::vector<std::vector<Val>> rows;
        // Starts at a value that is no percentage, so the 100 checked below must come from a
        // fetch.
        int16_t percent = -1;
        int16_t rc;
        while ((rc = CIMP_FETCH(h, &percent)) == 0) {
            std::vector<Val> row;
            for (size_t c = 1; c <= columns; ++c) row.push_back(Get(h, static_cast<uint16_t>(c), piece));
            rows.push_back(row);
        }
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(percent, 100);
        return rows;
    }
};

// The separator comes first, then the quote character. With a quote character set, the export
// quotes each text value; with null options it quotes just the values that need it.
const ImpExpOptions kDoubleQuote{',', '"'};

TEST_F(DelimitedFile, QuotedCharAndPlainNumber) {
    ImpExpHandle h =
        Export(Path("out.txt"), IMPEXP_CDF, {{"A", IMP_SQL_CHAR, 10}, {"B", IMP_SQL_NUMERIC, 8}}, &kDoubleQuote);
    PutRecord(h, {"ab", "12"});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    EXPECT_EQ(kvtest::ReadFile(Path("out.txt")), "\"ab\",12\r\n");
}

// A default stands in for a column put as null as well as for one never put: C is null in the
// first record and is written as "dflt". A text column without a default becomes an empty pair of
// quotes.
TEST_F(DelimitedFile, ColumnsNeverPutAndDefaults) {
    ImpExpHandle h = Export(Path("out.txt"), IMPEXP_CDF,
                            {{"A", IMP_SQL_CHAR, 10},
                             {"B", IMP_SQL_INTEGER, 8, 0, 1, "7"},
                             {"C", IMP_SQL_VARCHAR, 10, 0, 1, "dflt"},
                             {"D", IMP_SQL_CHAR, 10}},
                            &kDoubleQuote);
    PutRecord(h, {Val::Skip(), Val::Skip(), Val::Null(), "x"});
    PutRecord(h, {"p", "8", "q", Val::Skip()});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    EXPECT_EQ(kvtest::ReadFile(Path("out.txt")), "\"\",7,\"dflt\",\"x\"\r\n\"p\",8,\"q\",\"\"\r\n");
}

// With no quote character a null is simply an empty field, so the second line begins with the
// separator.
TEST_F(DelimitedFile, PlainValuesWithoutQuoteCharacter) {
    ImpExpHandle h = Export(Path("out.txt"), IMPEXP_CDF, {{"A", IMP_SQL_CHAR, 10}, {"B", IMP_SQL_NUMERIC, 8, 2}});
    PutRecord(h, {"ab", "1.5"});
    PutRecord(h, {Val::Null(), "2"});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    EXPECT_EQ(kvtest::ReadFile(Path("out.txt")), "ab,1.5\r\n,2\r\n");
}

// A refused put leaves the value collected so far untouched. Column 1 holds "ab", refuses "cd",
// then takes "c" and ends as "abc". Once column 2 has been started, column 1 can take no more.
TEST_F(DelimitedFile, ValuesAreBoundedByTheWidth) {
    ImpExpHandle h = Export(Path("out.txt"), IMPEXP_CDF, {{"A", IMP_SQL_CHAR, 3, 0, 0}, {"B", IMP_SQL_CHAR, 3}});
    EXPECT_EQ(CEXP_PUTDATA(h, 1, "abcd", 4, 0, 0), IMPEXP_BAD_ARGUMENT);
    EXPECT_EQ(CEXP_PUTDATA(h, 1, nullptr, 0, 0, 1), IMPEXP_BAD_ARGUMENT);  // not nullable
    EXPECT_EQ(CEXP_PUTDATA(h, 1, "ab", 2, 0, 0), 0);
    EXPECT_EQ(CEXP_PUTDATA(h, 1, "cd", 2, 0, 0), IMPEXP_BAD_ARGUMENT);  // 4 > 3 in pieces
    EXPECT_EQ(CEXP_PUTDATA(h, 1, "c", 1, 0, 0), 0);
    EXPECT_EQ(CEXP_PUTDATA(h, 2, "x", 1, 0, 0), 0);
    EXPECT_EQ(CEXP_PUTDATA(h, 2, nullptr, 0, 0, 1), IMPEXP_BAD_ARGUMENT);  // null after a piece
    EXPECT_EQ(CEXP_PUTDATA(h, 1, "a", 1, 0, 0), IMPEXP_BAD_ARGUMENT);      // out of order
    ASSERT_EQ(CEXP_WRITE(h), 0);
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    EXPECT_EQ(kvtest::ReadFile(Path("out.txt")), "abc,x\r\n");
}

// The count comes from the first line alone and is available before columns are declared. A
// separator or line break inside quotes does not count, and a doubled quote does not end the
// quoted part. A trailing separator adds an empty field, so "a,b," has 3, and an empty file still
// counts as 1.
TEST_F(DelimitedFile, CountingTheFieldsOfTheFirstLine) {
    const struct {
        const char* text;
        const ImpExpOptions* options;
        int16_t count;
    } cases[] = {
        {"x,\"y,z\",w\r\nnext\r\n", &kDoubleQuote, 3},
        {"a,b,\r\n", nullptr, 3},
        {"\r\n", nullptr, 1},
        {"", nullptr, 1},
        {"a;b;c;d", nullptr, 1},
        {"\"a,\"\"b\",c\r\n", &kDoubleQuote, 2},
        {"\"a\r\nb\",c\r\n", &kDoubleQuote, 2},
        {"x,\"y,z\",w\r\n", nullptr, 3},  // double quotes stand in when none is set
        // An LF alone ends the line as well, and so does a CR alone.
        {"a,b,c\nd,e\nf,g\n", nullptr, 3},
        {"a,b,c", nullptr, 3},
        {"x,\"y\"\n\"p\",\"q\",\"r\"\n", &kDoubleQuote, 2},
        {"\"a\nb\",c\nd\n", &kDoubleQuote, 2},
        {"a,b\rc,d,e\r\n", nullptr, 2},
        {"\n", nullptr, 1},
    };
    for (const auto& c : cases) {
        kvtest::WriteFile(Path("in.txt"), c.text);
        ImpExpHandle h = 99;
        ASSERT_EQ(CIMP_OPEN(Path("in.txt").c_str(), &h, IMPEXP_CDF, c.options), 0);
        int16_t cols = 0;
        int32_t recs = 0;
        ASSERT_EQ(CIMP_GETRECINFO(h, &cols, &recs), 0);
        EXPECT_EQ(cols, c.count) << c.text;
        // A text file states no number of records, which the import reports as -1.
        EXPECT_EQ(recs, -1);
        ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    }
}

TEST_F(DelimitedFile, ReadingQuotedFieldsAndShortLines) {
    // The four lines cover a separator inside quotes, a line with too few fields, a line of empty
    // fields, and a doubled quote just before the end mark.
    kvtest::WriteFile(Path("in.txt"), "x,\"y,z\",w\r\na\r\n,,\r\n\"q\"\"r\"\x1a");
    ImpExpHandle h =
        Import(Path("in.txt"), {{"A", IMP_SQL_CHAR, 10}, {"B", IMP_SQL_CHAR, 10}, {"C", IMP_SQL_CHAR, 10, 0, 0}},
               &kDoubleQuote);
    int16_t cols = 0;
    int32_t recs = 0;
    ASSERT_EQ(CIMP_GETRECINFO(h, &cols, &recs), 0);
    EXPECT_EQ(cols, 3);
    auto rows = ReadAll(h, 3);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<Val>{"x", "y,z", "w"}));
    // Missing fields are empty: null where the column allows it.
    EXPECT_EQ(rows[1], (std::vector<Val>{"a", Val::Null(), ""}));
    EXPECT_EQ(rows[2], (std::vector<Val>{Val::Null(), Val::Null(), ""}));
    EXPECT_EQ(rows[3], (std::vector<Val>{"q\"r", Val::Null(), ""}));  // the Ctrl-Z end mark is no data
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

// A quote still open at the end of the file is damage, not a last value
// holding every line after it: the records before it read, that one fails.
TEST_F(DelimitedFile, AQuoteLeftOpenAtTheEndIsAnError) {
    // Both settings must fail alike, because double quotes are recognised on reading even when no
    // quote character is set.
    for (const ImpExpOptions* options : {&kDoubleQuote, static_cast<const ImpExpOptions*>(nullptr)}) {
        // The quote before "two" is never closed, so the rest of the file, with the third line in
        // it, belongs to that field.
        kvtest::WriteFile(Path("in.txt"), "1,\"one\"\r\n2,\"two\r\n3,three\r\n");
        ImpExpHandle h = Import(Path("in.txt"), {{"A", IMP_SQL_CHAR, 10}, {"B", IMP_SQL_CHAR, 40}}, options);
        int16_t percent = 0;
        ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
        EXPECT_EQ(Get(h, 2), "one");
        // The status speaks of a bad value, not of a file error, and the percentage is 100 because
        // the search for the closing quote ran to the end of the file.
        EXPECT_EQ(CIMP_FETCH(h, &percent), IMPEXP_BAD_VALUE);
        EXPECT_EQ(percent, 100);
        ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    }
    // Closed by the last byte of the file, the same value is whole.
    kvtest::WriteFile(Path("in.txt"), "1,\"one\"\r\n2,\"two\r\n3,three\"");
    ImpExpHandle h = Import(Path("in.txt"), {{"A", IMP_SQL_CHAR, 10}, {"B", IMP_SQL_CHAR, 40}}, &kDoubleQuote);
    auto rows = ReadAll(h, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (std::vector<Val>{"2", "two\r\n3,three"}));
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

// Reading a column continues where the last piece ended, until another column is asked for. The
// 5000 bytes of column 2 in pieces of 7 take 714 full reads and one of 2.
TEST_F(DelimitedFile, FieldsInPiecesAndColumnsOutOfOrder) {
    std::string longField(5000, 'L');
    kvtest::WriteFile(Path("in.txt"), "abcdefghij," + longField + "\r\n");
    ImpExpHandle h = Import(Path("in.txt"), {{"A", IMP_SQL_CHAR, 10}, {"B", IMP_SQL_CHAR, 5000}}, nullptr);
    int16_t percent = 0;
    ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
    // The single line is the whole file, so its fetch already gives 100.
    EXPECT_EQ(percent, 100);
    char buf[4];
    uint16_t length = 0;
    int16_t null = 0;
    // The four bytes fill the buffer and leave no room for a terminating zero. The text must be
    // taken by its returned length.
    ASSERT_EQ(CIMP_GETDATA(h, 1, buf, 4, &length, 0, &null), 0);
    EXPECT_EQ(std::string(buf, length), "abcd");
    ASSERT_EQ(CIMP_GETDATA(h, 1, buf, 4, &length, 0, &null), 0);
    EXPECT_EQ(std::string(buf, length), "efgh");
    // Column 1 is left here with "ij" still unread; those two bytes are not remembered when it is
    // read again.
    EXPECT_EQ(Get(h, 2, 7).text, longField);
    // Going back to an earlier column starts it again.
    ASSERT_EQ(CIMP_GETDATA(h, 1, buf, 4, &length, 0, &null), 0);
    EXPECT_EQ(std::string(buf, length), "abcd");
    // The three refused calls ask for a column beyond the two declared, pass 1 where the other
    // calls pass 0, and give no buffer. None of them ends the import.
    EXPECT_EQ(CIMP_GETDATA(h, 3, buf, 4, &length, 0, &null), IMPEXP_BAD_ARGUMENT);
    EXPECT_EQ(CIMP_GETDATA(h, 1, buf, 4, &length, 1, &null), IMPEXP_BAD_ARGUMENT);
    EXPECT_EQ(CIMP_GETDATA(h, 1, nullptr, 4, &length, 0, &null), IMPEXP_BAD_ARGUMENT);
    // After the end no record is current and the import is over: asking for data or fetching again
    // is an error of state, not a second -1.
    ASSERT_EQ(CIMP_FETCH(h, &percent), -1);
    EXPECT_EQ(CIMP_GETDATA(h, 1, buf, 4, &length, 0, &null), IMPEXP_WRONG_STATE);
    EXPECT_EQ(CIMP_FETCH(h, &percent), IMPEXP_WRONG_STATE);  // the import has ended
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

TEST_F(DelimitedFile, ALineLongerThanTheRecordIsReadWhole) {
    // Record buffer: 2 + 10 + 10 + 1 bytes; the line holds 300.
    std::string a(150, 'a'), b(148, 'b');
    kvtest::WriteFile(Path("in.txt"), a + "," + b + "\r\nnext,line\r\n");
    // The declared widths of 10 size the record but do not limit what is read: both long values
    // come back whole, with no cut and no error. The second line shows that reading goes on at the
    // right place afterwards.
    ImpExpHandle h = Import(Path("in.txt"), {{"A", IMP_SQL_CHAR, 10}, {"B", IMP_SQL_CHAR, 10}}, nullptr);
    auto rows = ReadAll(h, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<Val>{a, b}));
    EXPECT_EQ(rows[1], (std::vector<Val>{"next", "line"}));
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

// The file has 10 bytes and the first line with its CR LF takes 5 of them, hence 50.
TEST_F(DelimitedFile, PercentFollowsTheBytesRead) {
    kvtest::WriteFile(Path("in.txt"), "aaa\r\nbbb\r\n");
    ImpExpHandle h = Import(Path("in.txt"), {{"A", IMP_SQL_CHAR, 10}}, nullptr);
    int16_t percent = 0;
    ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
    EXPECT_EQ(percent, 50);
    ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(CIMP_FETCH(h, &percent), -1);
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

// The same records with each kind of line end: CR LF as written here, LF
// alone as most tools of this platform write, CR alone; the last line without
// an end. Line breaks inside a quoted field are data whatever the line end.
struct LineEndCase {
    const char* name;
    const char* end;
};

// GoogleTest finds this function by its name and uses it to show the parameter. Without it the
// structure would be printed as raw bytes, which include pointer values that can change from run
// to run.
void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

class DelimitedLineEnds : public DelimitedFile, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(DelimitedLineEnds, EveryLineIsARecord) {
    const std::string e = GetParam().end;
    // Two line ends after "3," make an empty line, which counts as a record of its own. The breaks
    // inside the quotes are fixed and do not follow the parameter, so each kind of line end is
    // also tested against foreign breaks in the data.
    const std::string text = "1,abc" + e + "2,\"d,e\"" + e + "3," + e + e + "4,\"lf\ninside\"" + e +
                             "5,\"crlf\r\ninside\"" + e + "6,\"q\"" + e + "7,\"say \"\"hi\"\"\"" + e + "8,last";
    const std::vector<std::vector<Val>> want = {
        {"1", "abc"},        {"2", "d,e"},
        {"3", Val::Null()},  {Val::Null(), Val::Null()},
        {"4", "lf\ninside"}, {"5", "crlf\r\ninside"},
        {"6", "q"},          {"7", "say \"hi\""},
        {"8", "last"},
    };
    const std::vector<Col> cols = {{"A", IMP_SQL_CHAR, 20}, {"B", IMP_SQL_CHAR, 20}};
    for (const ImpExpOptions* options : {&kDoubleQuote, static_cast<const ImpExpOptions*>(nullptr)}) {
        SCOPED_TRACE(options ? "double quote set" : "no quote set");
        // A line end after the last record must neither add an empty record nor be required: both
        // forms of the file give the same nine rows.
        for (const std::string& tail : {std::string(), e}) {
            kvtest::WriteFile(Path("in.txt"), text + tail);
            ImpExpHandle h = Import(Path("in.txt"), cols, options);
            int16_t count = 0;
            int32_t recs = 0;
            ASSERT_EQ(CIMP_GETRECINFO(h, &count, &recs), 0);
            EXPECT_EQ(count, 2);
            // Pieces of 3 bytes cut through the quoted line breaks: "crlf\r\ninside" is read as
            // "crl", "f\r\n", "ins" and "ide".
            auto rows = ReadAll(h, 2, 3);
            EXPECT_EQ(rows, want) << "file ends " << (tail.empty() ? "without" : "with") << " a line end";
            ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
        }
    }
}

// Four lines of equal length give steps of 25 only if the line end is counted with its line. With
// CR LF each takes 5 of 20 bytes, with a single character 4 of 16.
TEST_P(DelimitedLineEnds, PercentCountsTheLineEnds) {
    const std::string e = GetParam().end;
    kvtest::WriteFile(Path("in.txt"), "aaa" + e + "bbb" + e + "ccc" + e + "ddd" + e);
    ImpExpHandle h = Import(Path("in.txt"), {{"A", IMP_SQL_CHAR, 10}}, nullptr);
    for (int16_t want : {25, 50, 75, 100}) {
        int16_t percent = 0;
        ASSERT_EQ(CIMP_FETCH(h, &percent), 0);
        EXPECT_EQ(percent, want);
        // The expected letter follows from the percentage: 50 / 25 - 1 is 1, which gives "bbb".
        EXPECT_EQ(Get(h, 1).text, std::string(3, static_cast<char>('a' + want / 25 - 1)));
    }
    int16_t percent = 0;
    EXPECT_EQ(CIMP_FETCH(h, &percent), -1);
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

// The last argument puts the case's name into the test's name instead of an index. GoogleTest
// needs such names to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Ends, DelimitedLineEnds,
                         ::testing::Values(LineEndCase{"CrLf", "\r\n"}, LineEndCase{"Lf", "\n"},
                                           LineEndCase{"Cr", "\r"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DelimitedFile, LineEndsMayBeMixedAndEmptyLinesAreRecords) {
    // CR LF must be taken as one end. In "b,2\r\n\nc,3" the LF that follows it ends an empty line,
    // while the lone CR after "c,3" ends a record without adding an empty one.
    kvtest::WriteFile(Path("in.txt"), "a,1\nb,2\r\n\nc,3\rd,4\r\n\r\ne,5\n");
    ImpExpHandle h = Import(Path("in.txt"), {{"A", IMP_SQL_CHAR, 10}, {"B", IMP_SQL_CHAR, 10}}, nullptr);
    auto rows = ReadAll(h, 2);
    EXPECT_EQ(rows, (std::vector<std::vector<Val>>{{"a", "1"},
                                                   {"b", "2"},
                                                   {Val::Null(), Val::Null()},
                                                   {"c", "3"},
                                                   {"d", "4"},
                                                   {Val::Null(), Val::Null()},
                                                   {"e", "5"}}));
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

// A lone LF or CR in a value would end the line for the import, so either one forces quotes, and
// double quotes are used as no character is set. The ends of the records stay CR LF.
TEST_F(DelimitedFile, ExportStillEndsRecordsWithCrLf) {
    ImpExpHandle h = Export(Path("out.txt"), IMPEXP_CDF, {{"A", IMP_SQL_CHAR, 20}, {"B", IMP_SQL_CHAR, 20}});
    PutRecord(h, {"lf\nonly", "x"});
    PutRecord(h, {"cr\ronly", "y"});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    EXPECT_EQ(kvtest::ReadFile(Path("out.txt")), "\"lf\nonly\",x\r\n\"cr\ronly\",y\r\n");
}

// hasOptions decides whether the options are passed at all. That keeps null options apart from
// options whose quote character is 0.
struct RoundTripCase {
    const char* name;
    ImpExpOptions options;
    bool hasOptions;
};

class DelimitedRoundTrip : public DelimitedFile, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(DelimitedRoundTrip, AwkwardValuesComeBackUnchanged) {
    const RoundTripCase& p = GetParam();
    const ImpExpOptions* options = p.hasOptions ? &p.options : nullptr;
    // The first column holds the awkward text: quotes of both kinds, separators, line breaks, a
    // value that is a single quote character, and one that consists of two. The second numbers the
    // rows, so a record split or merged by a bad quote shows up.
    const std::vector<std::vector<Val>> rows = {
        {"plain", "1"},      {"say \"hi\"", "2"},
        {"a,b;c", "3"},      {"two\r\nlines", "4"},
        {"lf\nonly", "5"},   {"'single' \"double\"", "6"},
        {"\"", "7"},         {"ends with quote\"", "8"},
        {"\"\"", "9"},       {"", "10"},
        {Val::Null(), "11"},
    };
    const std::vector<Col> cols = {{"A", IMP_SQL_CHAR, 40}, {"B", IMP_SQL_INTEGER, 5, 0, 0}};
    ImpExpHandle h = Export(Path("rt.txt"), IMPEXP_CDF, cols, options);
    for (const auto& row : rows) {
        if (row[0].text.empty() && !row[0].null)
            PutRecord(h, {Val::Skip(), row[1]});  // an empty value is a column not put
        else
            PutRecord(h, row);
    }
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);

    // The import must use the export's own options, since the file does not say which separator
    // and quote character it was written with.
    h = Import(Path("rt.txt"), cols, options);
    int16_t count = 0;
    int32_t recs = 0;
    ASSERT_EQ(CIMP_GETRECINFO(h, &count, &recs), 0);
    EXPECT_EQ(count, 2);
    auto back = ReadAll(h, 2, 3);
    ASSERT_EQ(back.size(), rows.size()) << kvtest::ReadFile(Path("rt.txt"));
    for (size_t i = 0; i < rows.size(); ++i) {
        // Null and empty both become an empty field in the file. Column A allows nulls, so both
        // come back as null.
        Val want = rows[i][0].text.empty() ? Val::Null() : rows[i][0];
        EXPECT_EQ(back[i][0], want) << "row " << i;
        EXPECT_EQ(back[i][1], rows[i][1]) << "row " << i;
    }
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
}

// The cases cover quotes around each text value, null options, another separator with another
// quote character, and options that set a separator but no quote character.
INSTANTIATE_TEST_SUITE_P(Quotes, DelimitedRoundTrip,
                         ::testing::Values(RoundTripCase{"DoubleQuote", {',', '"'}, true},
                                           RoundTripCase{"NoQuote", {0, 0}, false},
                                           RoundTripCase{"SingleQuoteSemicolon", {';', '\''}, true},
                                           RoundTripCase{"TabNoQuote", {'\t', 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a quote character set, "plain" stays bare, while a separator, a quote or a line break in
// the value brings double quotes. A quote inside is doubled, so the text say "hi" ends in three
// quotes: two for its own and one that closes the field.
TEST_F(DelimitedFile, QuotingIsAddedOnlyWhereNeeded) {
    ImpExpHandle h = Export(Path("out.txt"), IMPEXP_CDF, {{"A", IMP_SQL_CHAR, 20}, {"B", IMP_SQL_CHAR, 20}});
    PutRecord(h, {"a,b", "plain"});
    PutRecord(h, {"say \"hi\"", "x\r\ny"});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    EXPECT_EQ(kvtest::ReadFile(Path("out.txt")), "\"a,b\",plain\r\n\"say \"\"hi\"\"\",\"x\r\ny\"\r\n");

    h = Export(Path("out2.txt"), IMPEXP_CDF, {{"A", IMP_SQL_CHAR, 20}}, &kDoubleQuote);
    PutRecord(h, {"say \"hi\""});
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    EXPECT_EQ(kvtest::ReadFile(Path("out2.txt")), "\"say \"\"hi\"\"\"\r\n");
}

// On Linux /dev/full can be opened, but writes to it fail as on a full disk. The failure must
// reach the caller both when the buffer fills during the export and when the data is first written
// at Close.
TEST_F(DelimitedFile, AFullDiskIsReported) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    ImpExpHandle h = 99;
    ASSERT_EQ(CEXP_OPEN("/dev/full", &h, IMPEXP_CDF, nullptr), 0);
    Declare(h, {{"A", IMP_SQL_CHAR, 100}});
    const std::string value(100, 'v');
    int16_t rc = 0;
    // The buffer is written when it fills: a failing write shows at once.
    for (int i = 0; i < 100 && rc == 0; ++i) {
        ASSERT_EQ(CEXP_PUTDATA(h, 1, value.data(), 100, 0, 0), 0);
        rc = CEXP_WRITE(h);
    }
    EXPECT_EQ(rc, IMPEXP_FILE_ERROR);
    // Close reports the failure again, so a caller that looks only at its result still learns that
    // the file is incomplete.
    EXPECT_EQ(CIMPEXP_CLOSE(h), IMPEXP_FILE_ERROR);
    EXPECT_EQ(CIMPEXP_CLOSE(h), 0);  // the file is closed; the handle can go

    // A short export whose only write is the one at Close.
    ASSERT_EQ(CEXP_OPEN("/dev/full", &h, IMPEXP_CDF, nullptr), 0);
    Declare(h, {{"A", IMP_SQL_CHAR, 100}});
    // The record is just five bytes with its line end. It waits in the buffer, and its loss comes
    // to light at the Close.
    PutRecord(h, {"one"});
    EXPECT_EQ(CIMPEXP_CLOSE(h), IMPEXP_FILE_ERROR);
    EXPECT_EQ(CIMPEXP_CLOSE(h), 0);
}

}  // namespace
