// Column value exchange on the SQLite3 driver: describe, the literal round
// trip, query-by-form conditions that typed text cannot turn into SQL, time
// normalising and default values.
#include <ctime>

#include "kvrttest/literal_cases.h"

namespace cursortest {
namespace {

// Checks how column values pass between text, SQL and the driver, first against a real SQLite
// database and then on columns built by hand. The database tests call Prepare first, which sets up
// the columns they read through Col. The condition tests build a single column named c on a new
// stream for each call, link it to date formats and quote marks held in the fixture, and compare
// the SQL text it produces. Expected texts include the blanks, so a change in spacing alone makes
// them fail.
class SqliteLiteralTest : public LiteralTest {
protected:
    kvtest::SqliteDb db_;
};

// Columns are numbered from 1 in the order of the select. The id is not nullable and column 2 is,
// so both states of the flag are covered.
TEST_F(SqliteLiteralTest, DescribeOfSelectStarWithATextColumn) {
    Prepare(db_.ConnectString(), "TEXT");
    EXPECT_STREQ(Col(1)->name, "id");
    EXPECT_EQ(Col(1)->sqlType, SQL_INTEGER);
    EXPECT_EQ(Col(1)->alignment, kAlignRight);
    EXPECT_EQ(Col(2)->sqlType, SQL_VARCHAR);
    EXPECT_GE(Col(2)->bufferSize, 42);
    EXPECT_NE(Col(2)->attributes & kAttrNullable, 0);
    EXPECT_EQ(Col(1)->attributes & kAttrNullable, 0);
    EXPECT_EQ(Col(4)->sqlType, SQL_DATE);
    EXPECT_EQ(Col(4)->bufferSize, 60);
    EXPECT_STREQ(Col(4)->header.c_str(), "Born");
    CResultColumn* notes = Col(5);
    EXPECT_TRUE(notes->IsLong()) << "TEXT reports as long";
    // A long column gets a buffer set by the limit and not by a declared length. Longer values
    // have to be fetched in pieces, as LongValuesAreReadInChunks does.
    EXPECT_EQ(notes->bufferSize, kLongDataLimit + 2);
    EXPECT_STREQ(notes->baseColumnName.c_str(), "notes");
    EXPECT_EQ(notes->described, 1);
    EXPECT_NE(notes->columnFlags & kColAllowUpdate, 0u);
}

TEST_F(SqliteLiteralTest, LiteralsRoundTrip) {
    Prepare(db_.ConnectString(), "TEXT");
    RunLiteralCases();
}

TEST_F(SqliteLiteralTest, LongValuesAreReadInChunks) {
    Prepare(db_.ConnectString(), "TEXT");
    // The row is inserted through direct_ and read back through a statement on hdbc_.
    std::string big(9000, 'q');
    ASSERT_TRUE(direct_->Exec("INSERT INTO lit (id, notes) VALUES (1, '" + big + "')"));
    SQLHSTMT hstmt = SQL_NULL_HSTMT;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLAllocStmt(static_cast<SQLHDBC>(hdbc_), &hstmt)));
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLExecDirect(hstmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>("select * from lit")), SQL_NTS)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(hstmt)));
    CResultColumn* notes = Col(5);
    std::string got;
    // The first argument is 0 for the first piece and 1 for each one after it, and a null pointer
    // ends the value. Each piece is appended before the next call.
    for (char* p = notes->GetData(0, hstmt, 0); p; p = notes->GetData(1, hstmt, 0)) got += p;
    EXPECT_EQ(got, big);
    // The pieces add up to all 9000 characters, while the length kept in the column ends at what
    // its buffer holds besides the terminator.
    EXPECT_EQ(notes->longValue.length, notes->bufferSize - 1);
    // The statement is dropped before the database it reads from is detached.
    SQLFreeStmt(hstmt, SQL_DROP);
    KVDETACHDATABASE(appHandle_, "main");
}

class QueryConditionTest : public CursorTest {
protected:
    // Makes a nullable column on a new stream, so no value or flag carries over from an earlier
    // call. The link is shared and its date formats are written again here; a test that wants
    // another format sets it after this call and loads the affixes again.
    CResultColumn* Column(int16_t type, uint16_t qbf = 0) {
        stream_ = NewStream(("q" + std::to_string(++count_)).c_str());
        stream_->qbfMode = qbf;
        link_.affixes[SQL_DATE] = {"'", "'"};
        StrCopyN(link_.displayDateFormat, "%d.%m.%Y", kDateFormatSize);
        StrCopyN(link_.driverDateFormat, "%Y-%m-%d", kDateFormatSize);
        stream_->dbLink = &link_;
        auto* c = new CResultColumn();
        c->SetName("c");
        c->sqlType = type;
        c->bufferSize = 80;
        c->attributes = kAttrNullable;
        stream_->AddColumn(c);
        // The layout comes after the column is added, and the affixes are loaded last because they
        // depend on the type and on the link.
        EXPECT_EQ(stream_->LayoutRecord(), 0);
        c->LoadLiteralAffixes(&link_);
        return c;
    }
    CDataStream* stream_ = nullptr;
    ColumnDbLink link_;
    int count_ = 0;
};

// Text typed into a query form becomes a condition in which the typed part can only be a value.
// Each row gives the typed text and either the exact condition or the error code.
TEST_F(QueryConditionTest, TypedTextBecomesLiteralsOfTheColumnsType) {
    struct Row {
        int16_t type;
        uint16_t qbf;
        const char* typed;
        int16_t rc;  // 0: the condition below
        const char* condition;
    };
    // Without an operator the text is compared with "=", or with LIKE when qbf is set: 0x02 adds a
    // % at the end and 0x06 at both ends. Unquoted text becomes one literal with its quotes
    // doubled, so x' or '1'='1 stays a single value. Text that opens with a quote must end at its
    // closing quote, or it is a syntax error. Numbers and dates must convert as a whole:
    // 31.12.1999 becomes '1999-12-31', and anything left over is an error.
    const Row rows[] = {
        {SQL_INTEGER, 0, ">= 10", 0, " >=  10"},
        {SQL_INTEGER, 0, "<>-3", 0, " <>  -3"},
        {SQL_INTEGER, 0, "10", 0, "  =  10 "},
        {SQL_INTEGER, 0, "between 1 and 5", 0, " BETWEEN 1 AND 5"},
        {SQL_INTEGER, 0, "IN (1, 2,3)", 0, " IN ( 1, 2, 3 )"},
        {SQL_VARCHAR, 0, "in ('a','b''c', d)", 0, " IN ( 'a', 'b''c', 'd' )"},
        {SQL_VARCHAR, 0, "is null", 0, " IS NULL"},
        {SQL_INTEGER, 0, "IS  NOT   NULL", 0, " IS NOT NULL"},
        {SQL_VARCHAR, 0, "like O'Br%", 0, " LIKE 'O''Br%'"},
        {SQL_VARCHAR, 0x06, "O'Brien", 0, "  LIKE '%O''Brien%'"},
        {SQL_VARCHAR, 0x06, "abc", 0, "  LIKE '%abc%'"},
        {SQL_VARCHAR, 0x02, "abc", 0, "  LIKE 'abc%'"},
        {SQL_VARCHAR, 0, "abc", 0, "  =  'abc' "},
        {SQL_VARCHAR, 0, "= x' or '1'='1", 0, " =  'x'' or ''1''=''1'"},
        {SQL_VARCHAR, 0, "= 'it''s'", 0, " =  'it''s'"},
        {SQL_DATE, 0, ">= 31.12.1999", 0, " >=  '1999-12-31'"},
        {SQL_INTEGER, 0, "1, name = 'x'", kErrToDriver, ""},
        {SQL_INTEGER, 0, "= 1 or 1=1", kErrToDriver, ""},
        {SQL_INTEGER, 0, "between 1 and 2; drop table t", kErrToDriver, ""},
        {SQL_INTEGER, 0, "between 1", kErrSyntax, ""},
        {SQL_INTEGER, 0, "in (1, 2", kErrSyntax, ""},
        {SQL_VARCHAR, 0, "= 'x' or '1'='1'", kErrSyntax, ""},
        {SQL_VARCHAR, 0, "is 1", kErrSyntax, ""},
        {SQL_DATE, 0, "> 1999-12-31' or 1=1 --", kErrFromDisplay, ""},
    };
    for (const Row& row : rows) {
        CResultColumn* c = Column(row.type, row.qbf);
        c->SetValue(row.typed, 0);
        TextBuf condition;
        int16_t rc = c->AppendQueryCondition(&condition);
        if (row.rc == 0) {
            // On success the result is the length of the text appended.
            EXPECT_EQ(rc, static_cast<int16_t>(std::strlen(row.condition))) << row.typed;
            EXPECT_STREQ(condition.c_str(), row.condition) << row.typed;
        } else {
            EXPECT_EQ(rc, row.rc) << row.typed;
            // After an error the buffer is still empty, so no half-built condition can reach a
            // statement.
            EXPECT_STREQ(condition.c_str(), "") << row.typed;
        }
    }
    CResultColumn* empty = Column(SQL_INTEGER);
    TextBuf condition;
    // An empty column adds no condition and is not an error. With the truncated flag the same
    // empty column is refused, so a cut-off query is not taken for an unrestricted one.
    EXPECT_EQ(empty->AppendQueryCondition(&condition), 0);
    empty->columnFlags |= kColTruncated;
    EXPECT_EQ(empty->AppendQueryCondition(&condition), kErrQueryTruncated);
    EXPECT_STREQ(app_->currentObject.c_str(), "Query  - column c");
}

// Covers the values that need special care in statements: missing dates, the ODBC date form, and
// NULL in a WHERE or a SET clause.
TEST_F(QueryConditionTest, LiteralsByTypeAndTermsForChangeStatements) {
    CResultColumn* d = Column(SQL_DATE);
    TextBuf sql;
    EXPECT_EQ(d->AppendLiteral(&sql, 0), 0);
    EXPECT_STREQ(sql.c_str(), "   NULL");
    // Clears the nullable flag. The same empty date can no longer be written as NULL and gets
    // 1900-01-01 in its place.
    d->attributes = 0;
    TextBufSet(&sql, "");
    EXPECT_EQ(d->AppendLiteral(&sql, 0), 0);
    EXPECT_STREQ(sql.c_str(), " '1900-01-01'");

    CResultColumn* odbc = Column(SQL_DATE);
    StrCopyN(link_.driverDateFormat, "ODBCDATE", kDateFormatSize);
    // The affixes were loaded for the old format, so they are loaded again to get the braces of
    // the ODBC form.
    odbc->LoadLiteralAffixes(&link_);
    odbc->SetValue("1999-12-31", 0);
    TextBufSet(&sql, "");
    EXPECT_EQ(odbc->AppendLiteral(&sql, 0), 0);
    EXPECT_STREQ(sql.c_str(), " { d '1999-12-31'}");

    CResultColumn* t = Column(SQL_CHAR);
    // The quote inside the name is doubled in the result, so my"tab becomes "my""tab".
    TextBufSet(&t->tableName, "my\"tab");
    TextBufSet(&t->baseColumnName, "name");
    link_.identifierQuote = "\"";
    // Marks the value as NULL, whatever the buffer holds.
    t->lengthIndicator = SQL_NULL_DATA;
    TextBufSet(&sql, "DELETE FROM x WHERE ");
    EXPECT_EQ(t->AppendColumnTerm(&sql, "="), 0);
    EXPECT_STREQ(sql.c_str(), "DELETE FROM x WHERE \"my\"\"tab\".\"name\" IS NULL");
    // Only the text already in the buffer differs from the call before. After WHERE the term is IS
    // NULL, because "= NULL" never holds in SQL; after SET it is an assignment, and the column
    // name stands without its table.
    TextBufSet(&sql, "UPDATE x SET ");
    EXPECT_EQ(t->AppendColumnTerm(&sql, "="), 0);
    EXPECT_STREQ(sql.c_str(), "UPDATE x SET \"name\" =   NULL");
}

TEST(NormalizeTimeTest, HoursMinutesAndSeconds) {
    struct Row {
        const char* in;
        int16_t rc;
        const char* out;
    };
    // 12 AM is hour 0 and 12 PM stays 12, while 1:05 pm becomes 13:05. Minutes out of range turn
    // into 00, as in 12:61, and fractions are dropped. Hour 24, text without digits and an unknown
    // suffix fail, but 13:00 PM passes unchanged.
    const Row rows[] = {{"12:30 PM", 0, "12:30:00"}, {"12:30 AM", 0, "00:30:00"},     {"1:05 pm", 0, "13:05:00"},
                        {"1230", 0, "12:30:00"},     {"23:59:59", 0, "23:59:59"},     {"7", 0, "07:00:00"},
                        {"12:61", 0, "12:00:00"},    {"10:20:30.123", 0, "10:20:30"}, {"11:00 a", 0, "11:00:00"},
                        {"24:00", -1, ""},           {"13:00 PM", 0, "13:00:00"},     {"ab", -1, ""},
                        {"12:00 x", -1, ""}};
    for (const Row& row : rows) {
        char text[64];
        StrCopyN(text, row.in, sizeof text);
        // Converts in place, so each case works on its own copy. After a failure the content of
        // the buffer is not checked.
        EXPECT_EQ(CColumn::NormalizeTime(text, sizeof text), row.rc) << row.in;
        if (row.rc == 0) {
            EXPECT_STREQ(text, row.out) << row.in;
        }
    }
}

TEST_F(QueryConditionTest, FetchedDatesComeOutAsTheGeneralConversionGivesThem) {
    // Every text is converted through the column and through KVFORMATDATE with
    // the same formats: both agree on the result and on failure.
    const char* const texts[] = {
        "2024-02-29", "2023-02-29", "2023-02-28", "1900-02-29",  "2000-02-29",  "2024-04-31", "2024-04-30",
        "2024-12-31", "2024-13-01", "2024-00-10", "2024-01-00",  "2024-01-32",  "1000-01-01", "0999-12-31",
        "9999-12-31", "2024-1-05",  "2024/01/05", "2024-01-05 ", "2024-01-05x", "24-01-05",   "2024-01",
        "31.12.2024", "abcd-ef-gh", "2024-01-5",  "2024--1-05",
    };
    for (const char* driver : {"%Y-%m-%d", "ODBCDATE", "%d.%m.%Y"}) {
        StrCopyN(link_.driverDateFormat, driver, kDateFormatSize);
        StrCopyN(link_.displayDateFormat, driver, kDateFormatSize);
        CResultColumn* c = Column(SQL_DATE);
        for (int16_t mode : {kDateDriverToIso, kDateDisplayToIso}) {
            for (const char* text : texts) {
                char expected[64] = "";
                int16_t want =
                    KVFORMATDATE(mode, text, expected, sizeof expected, c->displayDateFormat, c->driverDateFormat);
                char got[64] = "";
                // ToDisplayFormat overwrites its argument while KVFORMATDATE writes to a second
                // buffer, so the text is copied first.
                StrCopyN(got, text, sizeof got);
                int16_t rc = c->ToDisplayFormat(mode, got, 0);
                // Compares only success with failure, since the two functions need not return the
                // same error code. The texts are compared when both succeed.
                EXPECT_EQ(rc == 0, want == 0) << driver << " " << mode << " [" << text << "]";
                if (want == 0 && rc == 0) {
                    EXPECT_STREQ(got, expected) << driver << " " << mode << " [" << text << "]";
                }
            }
        }
    }
    // Other types pass through as they are.
    CResultColumn* n = Column(SQL_INTEGER);
    char text[16] = "42  ";
    EXPECT_EQ(n->ToDisplayFormat(kDateDriverToIso, text, 0), 0);
    EXPECT_STREQ(text, "42  ");
}

// A default is an expression to be evaluated, not text to be copied: "1 + 2" gives 3. One column
// serves all four cases, so the empty default must also clear the "User" left by the case before
// it.
TEST_F(QueryConditionTest, DefaultValuesOfANewRecord) {
    CResultColumn* c = Column(SQL_VARCHAR);
    char today[16];
    std::time_t now = std::time(nullptr);
    // Uses local time, which is the day that current_date is expected to give.
    std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
    const struct {
        const char* text;
        std::string value;
    } rows[] = {{"current_date", today}, {"1 + 2", "3"}, {"CURRENT_USER", "User"}, {"", ""}};
    for (const auto& row : rows) {
        TextBufSet(&c->defaultValue, row.text);
        *c->StatusWord() = kValueNull;
        EXPECT_EQ(c->SetDefaultValue(), 0);
        EXPECT_EQ(std::string(c->GetValue(false)), row.value) << row.text;
        // The column is set to null before each call. A default has to clear that flag, and
        // without one the value stays null.
        EXPECT_EQ(*c->StatusWord() & kValueNull, row.text[0] ? 0u : kValueNull) << row.text;
    }
}

}  // namespace
}  // namespace cursortest
