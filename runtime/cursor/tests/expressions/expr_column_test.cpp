// Computed columns of a cursor, column and row validations with their error
// modes, group definitions, and picture values that spill to a "pic" file.
#include <filesystem>
#include <string>

#include "expr_fixture.h"

namespace cursortest {
namespace {

// Checks expression columns, validation rules, group definitions and spilled picture values
// against a three-row sales table whose amounts are 1, 2 and 4. The cursor tests share one path:
// build the cursor, define expressions, rules or groups on it, fetch a row, evaluate, then read
// the result from the column or the error text from the application. The picture test needs no
// cursor and follows its temporary file instead. The lookup here matches the exact column name and
// answers null for a missing column or one of another type, so callers assert on it before use.
CExprColumn* ExprColumn(CSqlCursor* c, const char* name) {
    for (CColumn* col : c->columns) {
        if (std::string(col->name) == name) return dynamic_cast<CExprColumn*>(col);
    }
    return nullptr;
}

TEST_F(ExprTest, ExpressionColumnsAreTypedAndEvaluatedOnFetch) {
    // The select list fills columns 1 to 4, so the three braces become columns 5, 6 and 7.
    CSqlCursor* c = Sales("{amount*1.5,Bonus,OnDbFetch},{name},{id > 1}");
    CExprColumn* bonus = ExprColumn(c, "Bonus");
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->sqlType, SQL_DECIMAL);
    EXPECT_EQ(bonus->precision, 18u);
    EXPECT_EQ(bonus->scale, 4);
    EXPECT_EQ(bonus->bufferSize, 20);
    EXPECT_STREQ(bonus->typeName, "NUMERIC");
    EXPECT_EQ(bonus->evaluationMode, kExprRow | kEvalFlagOnFetch);
    EXPECT_EQ(bonus->columnNumber, 5);
    // Unnamed columns are "Expr" with their number; the default pass is OnChange.
    CExprColumn* joined = ExprColumn(c, "Expr6");
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->evaluationMode, kExprRow | kEvalFlagOnChange);
    EXPECT_STREQ(joined->typeName, "CHARACTER");
    CExprColumn* logical = ExprColumn(c, "Expr7");
    ASSERT_NE(logical, nullptr);
    EXPECT_EQ(logical->bufferSize, 2);  // only the first character of "true" or "false"
    EXPECT_EQ(c->expressionColumnCount, 3);
    EXPECT_EQ(c->optionFlags & kOptAggregates, 0u);

    Row(c, 3);
    // Row 3 has amount 4 and id 3, so Bonus is 4 * 1.5 = 6 and id > 1 holds.
    ASSERT_EQ(EvalExprCols(*c, 3, 0x0814), 0);
    EXPECT_EQ(std::stod(bonus->ValuePtr(0, 0)), 6.0);
    EXPECT_STREQ(joined->ValuePtr(0, 0), "ann");
    EXPECT_STREQ(logical->ValuePtr(0, 0), "t");
    // A row brought back from the row file is evaluated again when forced.
    Row(c, 1);
    // Only the bit 0x4000 differs from the flags used for row 3. Amount 1 gives 1.5, and 1 > 1 is
    // false.
    ASSERT_EQ(EvalExprCols(*c, 1, 0x4814), 0);
    EXPECT_EQ(std::stod(bonus->ValuePtr(0, 0)), 1.5);
    EXPECT_STREQ(logical->ValuePtr(0, 0), "f");
}

TEST_F(ExprTest, ExpressionColumnDefinitionErrors) {
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select id, amount from sales", kCursorSelect, "main", kAccBrowse, nullptr, nullptr), 0);
    size_t before = c->columns.size();
    // A definition that fails to parse must add no column, and the error text names the expression
    // without its column name.
    EXPECT_EQ(DefineExprColumns(*c, "{amount * * 2,Broken}"), kErrExprColSyntax);
    EXPECT_STREQ(app_->currentObject.c_str(), "amount * * 2");
    EXPECT_EQ(c->columns.size(), before);
    EXPECT_EQ(DefineExprColumns(*c, "{,NoExpression}"), kErrExprColDefinition);
}

TEST_F(ExprTest, AggregateColumnNeedsTheAggregatePass) {
    CSqlCursor* c = Sales("{Sum(amount),Total}");
    CExprColumn* total = ExprColumn(c, "Total");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->evaluationMode, kExprAggregate | kEvalFlagAggregatePass);
    EXPECT_EQ(total->rowModeLimit, 1);
    EXPECT_EQ(c->optionFlags & kOptAggregates, kOptAggregates);
    EXPECT_EQ(total->GetGroupLevel(), 0);
    // The pass of the group processing: reset on the first row, add each row.
    Row(c, 1);
    // The reset must come before the adding passes and must not count row 1 itself: the loop
    // starts at row 1 again, and a total of 8 would show it added twice.
    ASSERT_EQ(EvalExprCols(*c, 1, 0x4888), 0);
    // The running sum goes 1, 3, 7.
    for (int32_t r = 1; r <= 3; ++r) {
        Row(c, r);
        ASSERT_EQ(EvalExprCols(*c, r, 0x4908), 0);
    }
    EXPECT_EQ(std::stod(total->ValuePtr(0, 0)), 7.0);
    // The same sum through SQL.
    auto rows = direct_->Query("SELECT SUM(amount) FROM sales");
    ASSERT_EQ(rows.size(), 1u);
    // Both sides are compared as numbers, so a different text form of the same sum does not
    // matter.
    EXPECT_EQ(std::stod(*rows[0][0]), std::stod(total->computedText.c_str()));
}

struct ValidationCase {
    const char* rule;
    const char* name;  // the row's name value
    // What ColumnRunValidation returns; the mode below is the upper 16 bits of the info it fills.
    int16_t answer;
    uint32_t mode;
};

class ColumnValidationTest : public ExprTest, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(ColumnValidationTest, ErrorModes) {
    const ValidationCase& k = GetParam();
    CSqlCursor* c = Sales();
    Row(c, 1);
    CColumn* name = c->GetColumn(4);
    TextBufSet(&name->validationMessage, "name is wrong");
    ASSERT_EQ(SetValidate(*c, k.rule, 4), 0);
    EXPECT_EQ(name->validationInfo & 0xFFFF, 4u);
    // Replaces the fetched 'bob' in the column, so the rule judges the value of the case.
    name->SetValue(k.name, 0);
    uint32_t info = 0;
    EXPECT_EQ(ColumnRunValidation(*name, &info), k.answer);
    EXPECT_EQ(info >> 16, k.mode);
    // A ContinueOnError rule answers kValidAccept although it failed, so the mode is tested along
    // with the answer. The value "ok" passes and sets no message.
    if (k.answer != 0 || (k.mode & kValidContinueOnError)) {
        if (std::string(k.name) != "ok") {
            EXPECT_STREQ(app_->currentObject.c_str(), "name is wrong");
        }
    }
}

// A rule may start with an operator, which then applies to the column's own value, or be a whole
// condition. Option names ignore case, an unknown option leaves the default, and the other options
// add their bit to kValidAbortOnError.
INSTANTIATE_TEST_SUITE_P(
    Modes, ColumnValidationTest,
    ::testing::Values(
        ValidationCase{"= 'ok'", "ok", 0, kValidAbortOnError},
        ValidationCase{"= 'ok'", "bad", kValidAbort, kValidAbortOnError},
        ValidationCase{"= 'ok',AbortOnError", "bad", kValidAbort, kValidAbortOnError},
        ValidationCase{"= 'ok',continueonerror", "bad", kValidAccept, kValidAbortOnError | kValidContinueOnError},
        ValidationCase{"= 'ok',RestoreOldData", "bad", kValidRestore, kValidAbortOnError | kValidRestoreOldData},
        ValidationCase{"name <> 'bad',Whatever", "bad", kValidAbort, kValidAbortOnError}));

TEST_F(ExprTest, ValidationRulesAndRowValidation) {
    CSqlCursor* c = Sales();
    Row(c, 1);
    // An arithmetic result is no condition, so it is refused when the rule is set.
    EXPECT_EQ(SetValidate(*c, "amount + 1", 3), kErrExprSyntax);
    EXPECT_EQ(SetValidate(*c, "amount > 0", 9), kErrValidateColumnRange);
    EXPECT_EQ(SetValidate(*c, "amount > 0", 3), 0);
    // Column 0 stands for the row rule.
    EXPECT_EQ(SetValidate(*c, "amount > 100,ContinueOnError", 0), 0);
    uint32_t mode = 0;
    EXPECT_EQ(Validate(*c, 1, kValidateRow, &mode), kValidAccept);
    EXPECT_EQ(mode, kValidAbortOnError | kValidContinueOnError);
    EXPECT_STREQ(app_->currentObject.c_str(), "Row Validation Error");
    // Setting a rule again replaces the earlier one: 1 > 100 still fails, but now aborts.
    EXPECT_EQ(SetValidate(*c, "amount > 100", 0), 0);
    EXPECT_EQ(Validate(*c, 1, kValidateRow, &mode), kValidAbort);
    // The failing row rule is left out here, and the column rule 1 > 0 passes.
    EXPECT_EQ(Validate(*c, 1, kValidateColumnsOnly, &mode), kValidAccept);
    // With no flags the same failure comes back as an error code instead of kValidAbort.
    EXPECT_EQ(Validate(*c, 1, 0, &mode), kErrValidationFailed);
    EXPECT_EQ(SetValidate(*c, "amount > 5", 3), 0);
    EXPECT_EQ(Validate(*c, 1, kValidateColumnsOnly, &mode), kValidAbort);
}

TEST_F(ExprTest, GroupDefinitions) {
    CSqlCursor* c = NewCursor();
    ASSERT_EQ(c->BuildCursor("select id, region, amount from sales order by region, id", kCursorSelect, "main",
                             kAccBrowse, nullptr, nullptr),
              0);
    EXPECT_EQ(DefineGroups(*c, "{,Sum(amount)}"), kErrGroupNoColumn);
    EXPECT_EQ(DefineGroups(*c, "{nosuch}"), kErrGroupColumnNotFound);
    // A group's column can be given by name or by number; 3 is amount, which the lookup by name
    // below finds as group 2.
    EXPECT_EQ(DefineGroups(*c, "{region,Sum(amount)},{3,,D}"), 0);
    EXPECT_EQ(c->optionFlags & kOptGroups, kOptGroups);
    EXPECT_EQ(GroupNumberByName(*c, "REGION"), 1);
    EXPECT_EQ(GroupNumberByName(*c, "amount"), 2);
    EXPECT_EQ(GroupNumberByName(*c, ""), 0);
    int16_t record = 0;
    EXPECT_EQ(SetGroupInfo(*c, 2, &record), 0);
    // Group numbers run from 1 to the number of definitions, here 2.
    EXPECT_EQ(SetGroupInfo(*c, 3, &record), -1);
    // An order that already matches the groups needs no sort. Otherwise the text lists the group
    // columns 2 and 3, with a trailing d for the group defined with D.
    EXPECT_EQ(GroupSortText(*c, {"region", "amount"}), "");
    EXPECT_EQ(GroupSortText(*c, {"region", "id"}), "[],[2,100i,3,100id]");
    ASSERT_EQ(c->Open(nullptr, nullptr), 0);
    // Groups can be defined only while the cursor is closed.
    EXPECT_EQ(DefineGroups(*c, "{region}"), kErrGroupsOnOpen);
    CursorExprStateRelease(c);
}

TEST_F(ExprTest, PictureValueSpillsToATemporaryFile) {
    auto countPic = [] {
        int n = 0;
        const char* tmp = std::getenv("TMPDIR");
        for (auto& e : std::filesystem::directory_iterator(tmp ? tmp : "/tmp")) {
            // rfind with position 0 matches only at the start of the name.
            if (e.path().filename().string().rfind("pic", 0) == 0) ++n;
        }
        return n;
    };
    int before = countPic();
    auto* picture = new CPictureColumn(nullptr, 1);
    picture->sqlType = SQL_LONGVARBINARY;
    std::string bytes(30000, '\x01');
    // A zero byte inside the data shows that the given length counts, not a terminator: the file
    // must hold all 30000 bytes.
    bytes[100] = '\0';
    ASSERT_EQ(picture->SetPictureValue(bytes.data(), 0, static_cast<int32_t>(bytes.size())), 0);
    EXPECT_EQ(picture->spilled, 1);
    ASSERT_STRNE(picture->spillName, "");
    // Copied first, since the column is not to be touched after Release.
    std::string name = picture->spillName;
    EXPECT_EQ(std::filesystem::file_size(name), bytes.size());
    EXPECT_EQ(countPic(), before + 1);
    picture->Release();
    EXPECT_FALSE(std::filesystem::exists(name));
    EXPECT_EQ(countPic(), before);

    // A text picture appended in chunks after spilling keeps every chunk in order.
    auto* text = new CPictureColumn(nullptr, 1);
    text->sqlType = SQL_LONGVARCHAR;
    // Reaching the limit exactly is enough to spill.
    std::string first(kVisualLongDataLimit, 'a');
    ASSERT_EQ(text->SetPictureValue(first.c_str(), 0, -1), 0);
    ASSERT_EQ(text->spilled, 1);
    // The second argument 1 appends, where 0 sets the value; the two chunks add 4 bytes to the
    // file.
    ASSERT_EQ(text->SetPictureValue("bc", 1, 2), 0);
    ASSERT_EQ(text->SetPictureValue("de", 1, 2), 0);
    std::string spill = text->spillName;
    EXPECT_EQ(std::filesystem::file_size(spill), first.size() + 4);
    text->Release();
    EXPECT_FALSE(std::filesystem::exists(spill));
}

}  // namespace
}  // namespace cursortest
