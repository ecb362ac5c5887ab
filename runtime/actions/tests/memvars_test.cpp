// Memory variables through the exports: a table of values set in one type and
// read in another, the system variables, which table a name goes to, and what
// expressions see of them.
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "eval_object.h"
#include "kvlib/bindings.h"
#include "kvrttest/cursor_db.h"
#include "kvtest/clock.h"
#include "kvutl/dates.h"
#include "memvar_table.h"
#include "win/kernel.h"

namespace actiontest {
namespace {

using namespace cursortest;

class MemVarTest : public CursorTest {};

// One value stored in a type and read back in another.
struct VarCase {
    const char* label;
    int16_t storedType;
    // Null in the cases of other types, whose values the switch in the test supplies.
    const char* storedText;  // set as text, then retyped by the store below
    int16_t wantedType;
    int16_t size;
    // What KVGETMEMVAR must return: 0 when the value was delivered, -1 when it could not be.
    int16_t result;
    std::vector<uint8_t> bytes;  // the buffer's first bytes afterwards
};

// Takes an explicit length because the expected values contain zero bytes, at which a plain string
// would end.
std::vector<uint8_t> Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return {b, b + n};
}

TEST_F(MemVarTest, ValuesConvertByTheRequestedType) {
    EvlDateStruct day{2024, 2, 29};
    EvlTimestampStruct stamp{2024, 2, 29, 13, 5, 9, 0};
    // Where 0xee is expected, the read must have left that byte alone. The integer cases store 42,
    // which is 0x2a with its low byte first, and "abcdef" read into 4 bytes gives "abc" and the
    // terminator.
    const std::vector<VarCase> cases = {
        {"integer", kVarLong, nullptr, kVarLong, 4, 0, Bytes("\x2a\0\0\0", 4)},
        {"integer as short", kVarLong, nullptr, kVarShort, 2, 0, Bytes("\x2a\0", 2)},
        {"integer as text", kVarLong, nullptr, kVarText, 8, 0, Bytes("42\0", 3)},
        {"date from timestamp", kVarTimestamp, nullptr, kVarDate, 6, 0, Bytes(&day, sizeof day)},
        {"time from timestamp", kVarTimestamp, nullptr, kVarTime, 6, 0, Bytes("\x0d\0\x05\0\x09\0", 6)},
        {"timestamp from timestamp", kVarTimestamp, nullptr, kVarTimestamp, 16, 0, Bytes(&stamp, sizeof stamp)},
        {"timestamp from date", kVarDate, nullptr, kVarTimestamp, 16, -1, Bytes("\xee\xee", 2)},
        {"date from time", kVarTime, nullptr, kVarDate, 6, -1, Bytes("\xee\xee", 2)},
        {"text cut to size - 1", kVarText, "abcdef", kVarText, 4, 0, Bytes("abc\0", 4)},
        {"text into size 1", kVarText, "abcdef", kVarText, 1, 0, Bytes("\0\xee", 2)},
        {"text into size 0", kVarText, "abcdef", kVarText, 0, -1, Bytes("\xee\xee", 2)},
        {"text into a negative size", kVarText, "abcdef", kVarText, -3, -1, Bytes("\xee\xee", 2)},
        {"unknown requested type", kVarText, "abc", 99, 8, -1, Bytes("\xee\xee", 2)},
        {"no number", kVarText, "abc", kVarLong, 4, -1, Bytes("\xee\xee", 2)},
        {"short out of range", kVarText, "70000", kVarShort, 2, -1, Bytes("\xee\xee", 2)},
    };
    for (const VarCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Drops the variable of the case before, so each case starts without the old type. Either
        // result passes, since the first case has nothing to delete.
        ASSERT_EQ(KVDELETEMEMVAR(appHandle_, 0, "$v") == 0 || true, true);
        switch (c.storedType) {
        case kVarLong: {
            int32_t v = 42;
            ASSERT_EQ(KVSETMEMVAR(appHandle_, 0, "$v", &v, kVarLong, sizeof v), 0);
            break;
        }
        case kVarTimestamp:
            ASSERT_EQ(KVSETMEMVAR(appHandle_, 0, "$v", &stamp, kVarTimestamp, sizeof stamp), 0);
            break;
        case kVarDate:
            ASSERT_EQ(KVSETMEMVAR(appHandle_, 0, "$v", &day, kVarDate, sizeof day), 0);
            break;
        case kVarTime: {
            EvlTimeStruct t{13, 5, 9};
            ASSERT_EQ(KVSETMEMVAR(appHandle_, 0, "$v", &t, kVarTime, sizeof t), 0);
            break;
        }
        default:
            // Text is passed with size 0 and is stored whole, up to its terminator.
            ASSERT_EQ(KVSETMEMVAR(appHandle_, 0, "$v", c.storedText, kVarText, 0), 0);
            break;
        }
        uint8_t buffer[32];
        // Fills the buffer with a byte that the conversions do not produce here, so a failed read
        // that still wrote something is noticed. For "text into size 1" the terminator is written
        // and the next byte must still be 0xee.
        std::memset(buffer, 0xee, sizeof buffer);
        EXPECT_EQ(KVGETMEMVAR(appHandle_, 0, "$v", buffer, c.wantedType, c.size), c.result);
        // Compares only as many bytes as the case lists, so what lies beyond them is not checked.
        EXPECT_EQ(Bytes(buffer, c.bytes.size()), c.bytes);
    }
}

TEST_F(MemVarTest, StoredTextsKeepTheirFormats) {
    EvlTimestampStruct stamp{2024, 2, 29, 13, 5, 9, 0};
    ASSERT_EQ(KVSETMEMVAR(appHandle_, 0, "$ts", &stamp, kVarTimestamp, sizeof stamp), 0);
    char text[32] = "";
    // Reads under another spelling of the name, and the text form has no fraction of a second.
    ASSERT_EQ(KVGETMEMVAR(appHandle_, 0, "$TS", text, kVarText, sizeof text), 0);
    EXPECT_STREQ(text, "2024-02-29 13:05:09");
    // A host value of a type without a text form leaves the variable as it was.
    EXPECT_EQ(KVSETMEMVAR(appHandle_, 0, "$ts", "x", 77, 2), -1);
    // The text must come from this second read, which shows that the refused store changed neither
    // the value nor its type.
    ASSERT_EQ(KVGETMEMVAR(appHandle_, 0, "$ts", text, kVarText, sizeof text), 0);
    EXPECT_STREQ(text, "2024-02-29 13:05:09");
}

TEST_F(MemVarTest, SystemVariablesReadTheClockAndThemselves) {
    // Holds the time at 14 July 2025, 9:30 local time, so the expected dates do not depend on the
    // day of the run.
    win::TestClock clock(0, kvtest::LocalTime(2025, 7, 14, 9, 30));
    EvlDateStruct day{};
    ASSERT_EQ(KVGETMEMVAR(appHandle_, 0, "$currentdate", &day, kVarDate, sizeof day), 0);
    EXPECT_EQ(day.year, 2025);
    EXPECT_EQ(day.month, 7);
    EXPECT_EQ(day.day, 14);
    char text[32] = "";
    ASSERT_EQ(KVGETMEMVAR(appHandle_, 0, "$CurrentDate", text, kVarText, sizeof text), 0);
    EXPECT_STREQ(text, "2025-07-14");
    // The step is in milliseconds: 24 * 3600 * 1000 is one day, so 9:30 on the 14th becomes 9:30
    // on the 15th. The new date shows that the variable is worked out at each read and not kept
    // from the first.
    clock.Advance(24u * 3600u * 1000u);
    ASSERT_EQ(KVGETMEMVAR(appHandle_, 0, "$currentdate", text, kVarText, sizeof text), 0);
    EXPECT_STREQ(text, "2025-07-15");

    // Their own names as value expressions: the stored text, no recursion.
    ASSERT_EQ(KVGETMEMVAR(appHandle_, 0, "$CurrentUser", text, kVarText, sizeof text), 0);
    // Before anything is stored the variable exists and reads as an empty text, not as an error.
    EXPECT_STREQ(text, "");
    ASSERT_EQ(KVSETMEMVAR(appHandle_, 0, "$CurrentUser", "alice", kVarText, 0), 0);
    ASSERT_EQ(KVGETMEMVAR(appHandle_, 0, "$currentuser", text, kVarText, sizeof text), 0);
    EXPECT_STREQ(text, "alice");
    int32_t error = 7;
    ASSERT_EQ(KVSETMEMVAR(appHandle_, 0, "$ProjectError", &error, kVarLong, sizeof error), 0);
    int32_t back = 0;
    ASSERT_EQ(KVGETMEMVAR(appHandle_, 0, "$ProjectError", &back, kVarLong, sizeof back), 0);
    EXPECT_EQ(back, 7);
    // ... also when another expression reads them.
    TextBuf out;
    int16_t type = 0;
    ASSERT_EQ(EvalExpressionText("$CurrentUser", nullptr, app_, &out, &type), 0);
    EXPECT_STREQ(out.c_str(), "alice");
    // The stored error number takes part in arithmetic as a number: 7 * 6 gives the text 42.
    ASSERT_EQ(EvalExpressionText("$ProjectError * 6", nullptr, app_, &out, &type), 0);
    EXPECT_STREQ(out.c_str(), "42");
}

TEST_F(MemVarTest, NamesPickTheirTableAndIgnoreCase) {
    TestForm* form = AddForm("F1");
    // Calls that pass form handle 0 with a name that has no "$" work on this form, so it has to be
    // set before them.
    app_->currentForm = form;
    int32_t v = 5;
    // A "$" name belongs to the application even when a form is given.
    ASSERT_EQ(KVSETMEMVAR(appHandle_, form->handle, "$X", &v, kVarLong, sizeof v), 0);
    // Looks into both tables directly, because a read through the export would not tell which of
    // them holds the variable.
    EXPECT_NE(app_->memVars->FindVar("$x"), nullptr);
    EXPECT_EQ(form->memVars->FindVar("$X"), nullptr);
    // Any other name to the form's (the current one when none is given).
    int32_t twelve = 12;
    ASSERT_EQ(KVSETMEMVAR(appHandle_, 0, "Count", &twelve, kVarLong, sizeof twelve), 0);
    EXPECT_NE(form->memVars->FindVar("COUNT"), nullptr);
    EXPECT_EQ(app_->memVars->FindVar("COUNT"), nullptr);
    int16_t n = 0;
    // Stored as a 4-byte integer and read as a short, with the form given by handle this time
    // instead of by default.
    ASSERT_EQ(KVGETMEMVAR(appHandle_, form->handle, "cOuNt", &n, kVarShort, sizeof n), 0);
    EXPECT_EQ(n, 12);
    // Expressions find both.
    TextBuf out;
    int16_t type = 0;
    // An expression marks a form's variable with "@", which is not part of the stored name: @count
    // is 12 and $x is 5, so the sum is 17.
    ASSERT_EQ(EvalExpressionText("@count + $x", nullptr, app_, &out, &type), 0);
    EXPECT_STREQ(out.c_str(), "17");
    EXPECT_EQ(KVDELETEMEMVAR(appHandle_, 0, "COUNT"), 0);
    // The second delete finds nothing and answers -1, as does the read after it.
    EXPECT_EQ(KVDELETEMEMVAR(appHandle_, 0, "COUNT"), -1);
    EXPECT_EQ(KVGETMEMVAR(appHandle_, 0, "count", &n, kVarShort, sizeof n), -1);

    // A form's variables go with the form.
    ASSERT_EQ(KVSETMEMVAR(appHandle_, form->handle, "gone", "1", kVarText, 0), 0);
    // Cleared before the form is detached, so the application does not go on pointing to a form it
    // no longer has.
    app_->currentForm = nullptr;
    ASSERT_EQ(app_->DetachForm(form), 0);
    // The new form has the same name, which shows that variables belong to the form object and are
    // not found again by form name.
    TestForm* again = AddForm("F1");
    EXPECT_EQ(KVGETMEMVAR(appHandle_, again->handle, "gone", &n, kVarShort, sizeof n), -1);
}

TEST_F(MemVarTest, CreatingANameAgainKeepsItsVariable) {
    ASSERT_EQ(KVCREATEMEMVAR(appHandle_, 0, "$k", kVarText), 0);
    ASSERT_EQ(KVSETMEMVAR(appHandle_, 0, "$k", "abc", kVarText, 0), 0);
    CRtObject* first = app_->memVars->FindVar("$K");
    ASSERT_NE(first, nullptr);
    // Creating the name again, in another case and with another type, keeps the object but not its
    // contents: the pointer is the same, the type becomes kVarLong and "abc" gives way to 0.
    ASSERT_EQ(KVCREATEMEMVAR(appHandle_, 0, "$K", kVarLong), 0);
    EXPECT_EQ(app_->memVars->FindVar("$k"), first);
    // Starts at -1 so that the 0 below must have been written by the read.
    int32_t v = -1;
    ASSERT_EQ(KVGETMEMVAR(appHandle_, 0, "$k", &v, kVarLong, sizeof v), 0);
    EXPECT_EQ(v, 0);
    // The cast is unchecked and relies on the table's variables being CColumn objects.
    EXPECT_EQ(static_cast<CColumn*>(first)->sqlType, kVarLong);
    EXPECT_EQ(KVCREATEMEMVAR(appHandle_, 0, nullptr, kVarLong), -1);
    // A null name is refused, but a "$" with nothing after it is accepted as a name.
    EXPECT_EQ(KVCREATEMEMVAR(appHandle_, 0, "$", kVarLong), 0);
}

}  // namespace
}  // namespace actiontest
