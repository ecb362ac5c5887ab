// Columns: reading attribute texts, the defaults after describe, the attribute
// record of action 44, value storage and value expressions.
#include <ctime>

#include "kvrttest/cursor_fixture.h"

namespace cursortest {
namespace {

// Fixture for tests that drive one result column at a time: a test takes a column from Column(),
// changes its fields directly, calls the method under test and reads the fields back. The
// visual-column tests take theirs from a FakeControl instead.
class ColumnTest : public CursorTest {
protected:
    // Puts a new column alone on a new stream, so table-driven tests can call this once per row
    // without one row's flags or texts reaching the next. The attributes go in before any parsing
    // because they decide which flag letters ParseAttributes accepts.
    CResultColumn* Column(int16_t attributes = 0, const char* name = "col") {
        // The counter gives each stream in a test its own name: q1, q2 and so on.
        stream_ = NewStream(("q" + std::to_string(++streams_)).c_str());
        auto* c = new CResultColumn();
        c->SetName(name);
        c->bufferSize = 40;
        c->attributes = attributes;
        stream_->AddColumn(c);
        // The layout comes after bufferSize is set and the column is added. EXPECT is used because
        // an ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(stream_->LayoutRecord(), 0);
        return c;
    }
    // The stream made last; a further Column() call replaces the pointer, while earlier columns
    // stay on their own streams.
    CDataStream* stream_ = nullptr;
    int streams_ = 0;
};

// Empty and null texts both return 0 without touching the column. That differs from a text whose
// flag field is present but empty, which clears kAttrApply.
TEST_F(ColumnTest, AnEmptyAttributeTextChangesNothing) {
    CResultColumn* c = Column(kAttrUpdatable);
    TextBufSet(&c->header, "Keep");
    c->columnFlags = kColAllowUpdate;
    EXPECT_EQ(c->ParseAttributes(""), 0);
    EXPECT_EQ(c->ParseAttributes(nullptr), 0);
    EXPECT_STREQ(c->header.c_str(), "Keep");
    EXPECT_EQ(c->columnFlags, kColAllowUpdate);
}

// U takes effect only with kAttrUpdatable, and Q with kAttrSearchable or kAttrLikeOnly. A letter
// the column does not allow is skipped without an error, so the call still returns 0.
TEST_F(ColumnTest, FlagLettersAreTakenOnlyWhereTheColumnAllowsThem) {
    struct Row {
        int16_t attributes;
        const char* text;
        bool update, query, apply, i;
        int16_t alignment;
    };
    // In the first row the column is searchable only: from UQR the U is dropped, Q sets
    // kColAllowQuery and R aligns right. The second row shows that lower-case letters count too,
    // and there q is the one dropped.
    const Row rows[] = {
        {kAttrSearchable, "Hdr,,12,UQR", false, true, false, false, kAlignRight},
        {kAttrUpdatable, "Hdr,,12,uqr", true, false, false, false, kAlignRight},
        {kAttrUpdatable | kAttrLikeOnly, "Hdr,,12,UQAIC", true, true, true, true, kAlignCentre},
        {0, "Hdr,,12,L", false, false, false, false, kAlignLeft},
    };
    for (const Row& row : rows) {
        CResultColumn* c = Column(row.attributes);
        TextBufSet(&c->defaultValue, "dflt");
        ASSERT_EQ(c->ParseAttributes(row.text), 0) << row.text;
        EXPECT_STREQ(c->header.c_str(), "Hdr");
        EXPECT_STREQ(c->defaultValue.c_str(), "dflt") << "an empty field keeps the value";
        EXPECT_EQ(c->displayWidth, 12);
        EXPECT_EQ((c->columnFlags & kColAllowUpdate) != 0, row.update) << row.text;
        EXPECT_EQ((c->columnFlags & kColAllowQuery) != 0, row.query) << row.text;
        EXPECT_EQ((c->attributes & kAttrApply) != 0, row.apply) << row.text;
        EXPECT_EQ((c->columnFlags & kColAllowI) != 0, row.i) << row.text;
        EXPECT_EQ(c->alignment, row.alignment) << row.text;
    }
}

// Widths from 0 to 255 are kept; 300 and -5 are stored as 0, neither clamped to the nearest limit
// nor reported as an error.
TEST_F(ColumnTest, WidthsOutsideTheRangeBecomeZero) {
    const struct {
        const char* text;
        int16_t width;
    } rows[] = {{",,300", 0}, {",,-5", 0}, {",,255", 255}, {",,0", 0}, {",,7", 7}};
    for (const auto& row : rows) {
        CResultColumn* c = Column();
        // A preset of 99 proves that the 0 was written by the parse and was not there before.
        c->displayWidth = 99;
        ASSERT_EQ(c->ParseAttributes(row.text), 0);
        EXPECT_EQ(c->displayWidth, row.width) << row.text;
    }
}

// The first alignment letter wins: after R, a later L leaves the column right-aligned.
TEST_F(ColumnTest, LaterFlagFieldsKeepAlignmentAndAnEmptyOneOnlyClearsA) {
    CResultColumn* c = Column(kAttrUpdatable | kAttrSearchable);
    ASSERT_EQ(c->ParseAttributes(",,,RAIUQ"), 0);
    ASSERT_EQ(c->alignment, kAlignRight);
    ASSERT_EQ(c->ParseAttributes(",,,L"), 0);
    EXPECT_EQ(c->alignment, kAlignRight);
    // The letters are sent again so that A, I, U and Q are all set just before the empty flag
    // field, which must then clear A alone.
    ASSERT_EQ(c->ParseAttributes(",,,AIUQ"), 0);
    ASSERT_EQ(c->ParseAttributes(",,,,"), 0);
    EXPECT_EQ(c->attributes & kAttrApply, 0);
    EXPECT_EQ(c->columnFlags & (kColAllowI | kColAllowUpdate | kColAllowQuery),
              kColAllowI | kColAllowUpdate | kColAllowQuery);
}

// The order of the fields is header, default, width, flags, table, alias, base column, mask,
// validation, when to validate, out and in expressions, two-state values, message and value
// expression.
TEST_F(ColumnTest, AllFifteenFieldsLandInTheirOwnPlaces) {
    CResultColumn* c = Column(kAttrUpdatable | kAttrSearchable, "amount");
    const char* text = "\"The Amount\",0,10,UQ,orders,o,amt,.10#2,1 = 1,4,outx,inx,\"Yes,No\",\"Too big\",1 + 2";
    // Unquoted, the validation field reads as "1" and the reading ends there;
    // "1" is no logical expression, so the validation is refused.
    ASSERT_EQ(c->ParseAttributes(text), -12110);
    // A refused text is not rolled back: the fields read before the error stay stored, and so does
    // the rejected validation text itself.
    EXPECT_STREQ(c->header.c_str(), "The Amount");
    EXPECT_STREQ(c->defaultValue.c_str(), "0");
    EXPECT_EQ(c->displayWidth, 10);
    EXPECT_STREQ(c->tableName.c_str(), "orders");
    EXPECT_STREQ(c->tableAlias.c_str(), "o");
    EXPECT_STREQ(c->baseColumnName.c_str(), "amt");
    EXPECT_STREQ(c->inputMask.c_str(), ".10#2");
    EXPECT_STREQ(c->validationText.c_str(), "1");
    EXPECT_EQ(c->validateWhen, 16) << "a field followed by no comma ends the reading";

    CResultColumn* d = Column(kAttrUpdatable | kAttrSearchable, "amount");
    // Quotes keep a field whole: "1 = 1" is read past its spaces, and the comma in "Yes,No" does
    // not start a new field.
    const char* all = "H,0,10,UQ,orders,o,amt,m,\"1 = 1\",4,outx,inx,\"Yes,No\",\"Too big\",\"1 + 2\"";
    ASSERT_EQ(d->ParseAttributes(all), 0);
    EXPECT_STREQ(d->validationText.c_str(), "1 = 1");
    EXPECT_EQ(d->validateWhen, 4);
    EXPECT_STREQ(d->outExpression.c_str(), "outx");
    EXPECT_STREQ(d->inExpression.c_str(), "inx");
    EXPECT_STREQ(d->twoStateValues.c_str(), "Yes,No");
    EXPECT_STREQ(d->validationMessage.c_str(), "Too big");
    EXPECT_STREQ(d->valueExpression.c_str(), "1 + 2");
    EXPECT_NE(d->columnFlags & kColValueExpr, 0u);

    // The record starts zeroed, so the ones below come from GetAttrInfo. The flags arrive as 0 or
    // 1, and applyToBound is 0 because UQ holds no A.
    KVCOLATTRINFO info{};
    ASSERT_EQ(d->GetAttrInfo(&info), 0);
    EXPECT_STREQ(info.header, "H");
    EXPECT_EQ(info.allowUpdate, 1);
    EXPECT_EQ(info.allowQuery, 1);
    EXPECT_EQ(info.applyToBound, 0);
    EXPECT_EQ(info.always1, 1);
    EXPECT_STREQ(info.tableName, "orders");
    EXPECT_STREQ(info.baseColumnName, "amt");
    EXPECT_STREQ(info.twoStateValues, "Yes,No");
    EXPECT_EQ(info.validateWhen, 4);

    // An empty base-column field stores the column's own name.
    ASSERT_EQ(d->ParseAttributes(",,,,,,,"), 0);
    EXPECT_STREQ(d->baseColumnName.c_str(), "amount");
}

// The first text never closes its quote. The second is quoted correctly, but its validation
// expression stops after the plus sign; both give the same error code.
TEST_F(ColumnTest, SyntaxErrorsAndBadValidationsAreRefused) {
    for (const char* text : {"H,'open", "H,,,,,,,,\"1 +\""}) {
        CResultColumn* c = Column();
        EXPECT_EQ(c->ParseAttributes(text), kErrAttrSyntax) << text;
    }
}

// The header is the name with underscores and hyphens turned to spaces and each word capitalised,
// so ORDER-ID gives Order Id. The width follows precision, not displaySize: 10 gives 10, while 40
// gives 30 and 0 gives 1. Masks depend on the type, and total keeps .10,2 although its precision
// is 12.
TEST_F(ColumnTest, DefaultsAfterDescribe) {
    struct Row {
        const char* name;
        int16_t sqlType;
        uint32_t precision;
        int32_t displaySize;
        int16_t attributes;
        const char* header;
        int16_t width;
        int16_t alignment;
        const char* mask;
    };
    const Row rows[] = {
        {"first_name", SQL_VARCHAR, 40, 42, kAttrUpdatable, "First Name", 30, kAlignLeft, ""},
        {"ORDER-ID", SQL_INTEGER, 10, 13, 0, "Order Id", 10, kAlignRight, ".10,0"},
        {"qty", SQL_SMALLINT, 5, 8, 0, "Qty", 5, kAlignRight, ".5,0"},
        {"price", SQL_DECIMAL, 10, 14, kAttrMoney, "Price", 10, kAlignRight, ".10,2,[,],$"},
        {"total", SQL_NUMERIC, 12, 16, 0, "Total", 12, kAlignRight, ".10,2"},
        {"born on", SQL_DATE, 10, 12, 0, "Born On", 10, kAlignLeft, "%d.%m.%Y"},
        {"at", SQL_TIME, 8, 10, 0, "At", 8, kAlignLeft, "%H:%M %p"},
        {"stamp", SQL_TIMESTAMP, 19, 21, 0, "Stamp", 19, kAlignLeft, "%d.%m.%Y %H:%M:%S"},
        {"big", SQL_BIGINT, 19, 22, 0, "Big", 19, kAlignRight, ""},
        {"x", SQL_LONGVARCHAR, 0, 0, 0, "X", 1, kAlignLeft, ""},
    };
    for (const Row& row : rows) {
        CResultColumn* c = Column(row.attributes, row.name);
        c->sqlType = row.sqlType;
        c->precision = row.precision;
        c->displaySize = row.displaySize;
        // The date mask is this format and the timestamp mask begins with it; the time mask does
        // not use it.
        StrCopyN(c->displayDateFormat, "%d.%m.%Y", kDateFormatSize);
        // A table name is set first to show that the defaults clear it.
        TextBufSet(&c->tableName, "t");
        c->SetDefaultAttributes();
        EXPECT_STREQ(c->header.c_str(), row.header) << row.name;
        EXPECT_EQ(c->displayWidth, row.width) << row.name;
        EXPECT_EQ(c->alignment, row.alignment) << row.name;
        EXPECT_STREQ(c->inputMask.c_str(), row.mask) << row.name;
        EXPECT_NE(c->attributes & kAttrApply, 0);
        EXPECT_EQ((c->columnFlags & kColAllowUpdate) != 0, (row.attributes & kAttrUpdatable) != 0);
        EXPECT_STREQ(c->tableName.c_str(), "");
    }
}

// One byte of bufferSize is kept for the terminator. With a size of 40, 39 characters fit and 40
// are truncated, which returns kRtEndOfData and is marked both in columnFlags and in the status
// word.
TEST_F(ColumnTest, AValueOfExactlyTheBufferIsStoredWholeAndOneMoreIsTruncated) {
    CResultColumn* c = Column();
    std::string fits(c->bufferSize - 1u, 'x');
    EXPECT_EQ(c->SetValue(fits.c_str(), 0), 0);
    EXPECT_EQ(std::string(c->GetValue(false)), fits);
    EXPECT_EQ(c->columnFlags & kColTruncated, 0u);
    EXPECT_EQ(c->SetValue((fits + "y").c_str(), 0), kRtEndOfData);
    EXPECT_NE(c->columnFlags & kColTruncated, 0u);
    EXPECT_NE(*c->StatusWord() & kValueTruncated, 0u);
    // Writing into a NULL column makes it a value; writing nothing keeps it NULL.
    c->lengthIndicator = SQL_NULL_DATA;
    *c->StatusWord() = kValueNull;
    // NULL is recorded in two places, the length indicator and the status word, so both were set
    // by hand above.
    EXPECT_EQ(c->SetValue("", 0), 0);
    EXPECT_EQ(*c->StatusWord() & kValueNull, kValueNull);
    EXPECT_EQ(c->SetValue("abc", 0), 0);
    EXPECT_EQ(*c->StatusWord() & kValueNull, 0u);
    // The indicator now holds the length of abc in place of SQL_NULL_DATA.
    EXPECT_EQ(c->lengthIndicator, 3);
}

// A second argument of 0 replaces the value and 1 appends to it, which is how abc becomes abcdef.
TEST_F(ColumnTest, AVisualColumnCutsAnOverlongValueWithAMark) {
    FakeControl control(kKindTextBox);
    CColumn* c = control.GetColumn(1);
    EXPECT_EQ(c->SetValue("abc", 0), 0);
    EXPECT_STREQ(c->GetValue(false), "abc");
    EXPECT_EQ(c->SetValue("def", 1), 0);
    EXPECT_STREQ(c->GetValue(false), "abcdef");
    std::string huge(kVisualLongDataLimit + 10, 'z');
    EXPECT_EQ(c->SetValue(huge.c_str(), 0), kRtEndOfData);
    std::string stored = c->GetValue(false);
    // The stored text is one short of the limit, and its last character is the mark 127. The mark
    // takes the place of a data character, so it is not added on top of the length.
    EXPECT_EQ(stored.size(), kVisualLongDataLimit - 1u);
    EXPECT_EQ(stored[stored.size() - 2], 'z');
    EXPECT_EQ(static_cast<unsigned char>(stored.back()), 127);
    EXPECT_NE(c->columnFlags & kColTruncated, 0u);
}

// ValuePtr evaluates the expression anew, so a value stored with SetValue is not what a reader
// gets, and storing one does not remove the expression.
TEST_F(ColumnTest, AValueExpressionRunsAtEveryRead) {
    CResultColumn* c = Column();
    c->SetValueExpr("today()");
    char today[16];
    std::time_t now = std::time(nullptr);
    std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
    EXPECT_STREQ(c->ValuePtr(0, 0), today);
    c->SetValue("stale", 0);
    EXPECT_STREQ(c->ValuePtr(0, 0), today);
    EXPECT_NE(c->columnFlags & kColValueExpr, 0u);
}

// The text exists only on the control's screen and no SetValue is called, so ValuePtr must fetch
// it from the owner first.
TEST_F(ColumnTest, AnUnboundVisualOwnerIsReadBeforeTheValueIsGiven) {
    FakeControl control(kKindTextBox);
    control.owner = app_;
    control.screen[1] = "typed";
    EXPECT_STREQ(control.GetColumn(1)->ValuePtr(0, 0), "typed");
}

}  // namespace
}  // namespace cursortest
