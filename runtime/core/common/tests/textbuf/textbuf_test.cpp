// Text buffers: growth rule, setting, appending, numbers, insertion, deletion,
// search and freeing; memory from KVLIB30's allocator under this module's tag.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "kvcommon/module.h"
#include "kvcommon/textbuf.h"
#include "kvlib/app.h"
#include "kvlib/memory.h"
#include "kvlib/trace.h"

// This test program is a deliverable of its own as far as the framework is
// concerned, with the run-time's text-buffer tag.
extern const CommonModule kCommonModule = {
    "KVTEST", 1011, 0x120000, 0, 0, {&KVALLOCMEMORY, &KVREALLOCMEMORY, &KVFREEMEMORY, &KVGETAPPENVPTR, &KVTRACESHOW}};

namespace {

// Exercises the text buffer through its public functions and checks text, length and capacity
// after each kind of edit. Expected capacities follow one rule: the requested size plus a margin
// of 4, rounded up to the growth step, with the block kept when its capacity already exceeds that
// need. Edits are run from tables whose rows hold the start text, the arguments and the expected
// outcome. The remaining cases cover sources inside the buffer itself, embedded zero bytes and
// reuse after freeing.
TEST(TextBuf, NewBufferHasNoMemory) {
    TextBuf buf;
    EXPECT_EQ(buf.text, nullptr);
    EXPECT_EQ(buf.length, 0);
    EXPECT_EQ(buf.capacity, 0);
    EXPECT_EQ(buf.growthStep, 64);
    EXPECT_EQ(TextBufSet(&buf, nullptr), 0);  // emptying keeps it without memory
    EXPECT_EQ(buf.text, nullptr);
    EXPECT_EQ(TextBufDelete(&buf, 0, 1), 0);
    EXPECT_EQ(TextBufFind(&buf, "a", 0, false), -300);
}

TEST(TextBuf, AppendToNewBuffer) {
    TextBuf buf;
    EXPECT_EQ(TextBufAppend(&buf, "abc"), 0);
    // Three characters ask for 0 + 3 + 2, plus the margin of 4: a need of 9, rounded up to one
    // step of 64.
    EXPECT_EQ(buf.capacity, 64);
    EXPECT_EQ(buf.length, 3);
    EXPECT_STREQ(buf.text, "abc");
    // The allocator's own size for the block must agree with the capacity the buffer records.
    EXPECT_EQ(KVMEMORYSIZE(buf.text, kCommonModule.textBufTag), 64);
}

// One row of the growth rule: the length before the append, the capacity expected after it, and
// whether the allocator is called.
struct GrowthCase {
    int length;
    int16_t capacityAfter;
    bool reallocates;
};

// Lets the test framework name a failing row by its length instead of dumping raw bytes.
void PrintTo(const GrowthCase& c, std::ostream* os) { *os << "length " << c.length; }

class TextBufGrowth : public ::testing::TestWithParam<GrowthCase> {};

// Appending one character to a buffer of capacity 64 needs length + 1 + 2 + 4.
TEST_P(TextBufGrowth, FollowsTheGrowthRule) {
    const GrowthCase& c = GetParam();
    TextBuf buf;
    // Setting needs length + 1 + 4, so even 59 characters need exactly 64 and start at the same
    // capacity as the other rows.
    ASSERT_EQ(TextBufSet(&buf, std::string(static_cast<size_t>(c.length), 'x').c_str()), 0);
    ASSERT_EQ(buf.capacity, 64);
    char* before = buf.text;
    EXPECT_EQ(TextBufAppend(&buf, "y"), 0);
    EXPECT_EQ(buf.capacity, c.capacityAfter);
    EXPECT_EQ(buf.length, c.length + 1);
    EXPECT_LT(buf.length, buf.capacity);
    EXPECT_EQ(buf.text[buf.length], '\0');
    // The pointer is checked only when no reallocation is due, since a reallocation may or may not
    // return the same address.
    if (!c.reallocates) {
        EXPECT_EQ(buf.text, before);
    }
}

// Length 59 needs 66 and moves to 128. Length 57 needs exactly 64, which capacity 64 does not
// exceed, so the allocator is called but the size stays. Length 56 needs 63 and is left alone.
INSTANTIATE_TEST_SUITE_P(Table, TextBufGrowth,
                         ::testing::Values(GrowthCase{59, 128, true}, GrowthCase{57, 64, true},
                                           GrowthCase{56, 64, false}, GrowthCase{0, 64, false}));

TEST(TextBuf, ReserveRoundsToTheGrowthStep) {
    TextBuf buf;
    buf.growthStep = 10;
    EXPECT_EQ(TextBufReserve(&buf, 7), 0);  // need 11 -> 20
    EXPECT_EQ(buf.capacity, 20);
    EXPECT_EQ(TextBufReserve(&buf, 15), 0);  // need 19 < 20: nothing
    EXPECT_EQ(buf.capacity, 20);
    EXPECT_EQ(TextBufReserve(&buf, 16), 0);  // need 20: not exceeded
    EXPECT_EQ(buf.capacity, 20);
    // A need of 21 passes the capacity of 20 and rounds up to 30.
    EXPECT_EQ(TextBufReserve(&buf, 17), 0);
    EXPECT_EQ(buf.capacity, 30);
    // The size is refused before the allocator is called, so the old capacity stands.
    EXPECT_EQ(TextBufReserve(&buf, 40000), -1);  // beyond 16-bit lengths
    EXPECT_EQ(buf.capacity, 30);
}

TEST(TextBuf, NumbersAndHex) {
    TextBuf buf;
    // INT32_MIN is the hard case, because its absolute value does not fit in 32 bits. Zero must
    // still print one digit.
    const std::pair<int32_t, const char*> numbers[] = {
        {-2147483647, "-2147483647"}, {0, "0"}, {7, "7"}, {-10, "-10"}, {2147483647, "2147483647"},
        {INT32_MIN, "-2147483648"}};
    for (const auto& [value, text] : numbers) {
        TextBufSetNumber(&buf, value);
        EXPECT_STREQ(buf.c_str(), text);
        EXPECT_EQ(buf.length, static_cast<int16_t>(std::string(text).size()));
    }
    TextBufSet(&buf, "v=");
    TextBufAppendHex(&buf, 255);
    EXPECT_STREQ(buf.c_str(), "v=0X000000FF");
    TextBufSet(&buf, "");
    // The calls nest because each returns the buffer it was given. Hex output has eight digits
    // whatever the value.
    TextBufAppendHex(TextBufAppendNumber(TextBufCat(&buf, "n"), 12), 0xDEADBEEF);
    EXPECT_STREQ(buf.c_str(), "n120XDEADBEEF");
}

TEST(TextBuf, SetN) {
    TextBuf buf;
    EXPECT_EQ(TextBufSetN(&buf, "abcdef", 3), 3);
    EXPECT_STREQ(buf.c_str(), "abc");
    // A limit longer than the text stops at the terminator, so the result is 6 and not 10.
    EXPECT_EQ(TextBufSetN(&buf, "abcdef", 10), 6);
    EXPECT_STREQ(buf.c_str(), "abcdef");
    EXPECT_EQ(TextBufSetN(&buf, "abc", 0), 0);
    EXPECT_STREQ(buf.c_str(), "");
    TextBufSet(&buf, "xyz");
    EXPECT_EQ(TextBufSetN(&buf, nullptr, 5), 0);
    EXPECT_STREQ(buf.c_str(), "");
}

struct EditCase {
    const char* start;
    int32_t position;
    int32_t count;
    const char* text;
    int16_t result;
};

TEST(TextBuf, DeleteTable) {
    // A position at the end or below zero changes nothing and returns 0. A negative count, or one
    // that reaches the end, cuts the text at the position. A count of 0 leaves the text but
    // returns its length, 5.
    const EditCase cases[] = {{"abcde", 1, 2, "ade", 3},    {"abcde", 1, 10, "a", 1},  {"abcde", 5, 1, "abcde", 0},
                              {"abcde", -1, 1, "abcde", 0}, {"abcde", 2, -1, "ab", 2}, {"abcde", 1, 4, "a", 1},
                              {"abcde", 0, 0, "abcde", 5}};
    for (const EditCase& c : cases) {
        TextBuf buf;
        TextBufSet(&buf, c.start);
        EXPECT_EQ(TextBufDelete(&buf, c.position, c.count), c.result) << c.position << "," << c.count;
        EXPECT_STREQ(buf.c_str(), c.text) << c.position << "," << c.count;
    }
}

TEST(TextBuf, InsertTable) {
    struct InsertCase {
        const char* start;
        int32_t position;
        const char* insert;
        const char* text;
        int16_t result;
    };
    // Position -1 appends. An empty or null insertion returns 0, not the unchanged length of 2.
    const InsertCase cases[] = {{"ab", -1, "XY", "abXY", 4}, {"ab", 0, "XY", "XYab", 4}, {"ab", 1, "XY", "aXYb", 4},
                                {"ab", 2, "XY", "abXY", 4},  {"ab", 0, "", "ab", 0},     {"ab", 0, nullptr, "ab", 0}};
    for (const InsertCase& c : cases) {
        TextBuf buf;
        TextBufSet(&buf, c.start);
        EXPECT_EQ(TextBufInsert(&buf, c.position, c.insert), c.result) << c.position;
        EXPECT_STREQ(buf.c_str(), c.text) << c.position;
    }
    TextBuf buf;
    TextBufSet(&buf, "ac");
    EXPECT_EQ(TextBufInsertChar(&buf, 1, 'b'), 3);
    EXPECT_STREQ(buf.c_str(), "abc");
    // An insertion that grows the buffer keeps the tail.
    TextBufSet(&buf, std::string(57, 't').c_str());
    ASSERT_EQ(buf.capacity, 64);
    // 57 + 4 + 2 + 4 makes a need of 67, which forces the step from 64 to 128 before the tail is
    // moved.
    TextBufInsert(&buf, 0, "head");
    EXPECT_EQ(std::string(buf.c_str()), "head" + std::string(57, 't'));
    EXPECT_EQ(buf.capacity, 128);
}

TEST(TextBuf, FindTable) {
    TextBuf buf;
    TextBufSet(&buf, "abcd");
    EXPECT_EQ(TextBufFind(&buf, "CD", 0, false), -300);
    EXPECT_EQ(TextBufFind(&buf, "CD", 0, true), 2);
    EXPECT_EQ(TextBufFind(&buf, "cd", 4, false), -300);
    EXPECT_EQ(TextBufFind(&buf, "cd", -1, false), -300);
    EXPECT_EQ(TextBufFind(&buf, "", 0, false), -300);
    EXPECT_EQ(TextBufFind(&buf, nullptr, 0, false), -300);
    // A match at the start position itself counts, and the result is measured from the beginning
    // of the text, not from the start position.
    EXPECT_EQ(TextBufFind(&buf, "bc", 1, false), 1);
    EXPECT_EQ(TextBufFind(&buf, "bc", 2, false), -300);
    EXPECT_EQ(TextBufFind(&buf, "abcde", 0, false), -300);
    EXPECT_EQ(TextBufFindChar(&buf, 'D', 0, true), 3);
    EXPECT_EQ(TextBufFindChar(&buf, 'D', 0, false), -300);
}

TEST(TextBuf, AppendBytesKeepsThemAsTheyAre) {
    TextBuf buf;
    const char bytes[] = {'a', '\0', 'b'};
    EXPECT_EQ(TextBufAppendBytes(&buf, bytes, 3), 0);
    EXPECT_EQ(buf.length, 3);
    EXPECT_EQ(std::string(buf.text, 3), std::string(bytes, 3));
    // The terminator follows the counted bytes, so it sits at index 3 even though index 1 already
    // holds a zero.
    EXPECT_EQ(buf.text[3], '\0');
    EXPECT_EQ(TextBufAppendBytes(&buf, nullptr, 3), 0);
    EXPECT_EQ(buf.length, 3);
}

TEST(TextBuf, AssignFromOwnTextAndOtherBuffer) {
    TextBuf buf;
    TextBufSet(&buf, std::string(57, 'q').c_str());
    ASSERT_EQ(buf.capacity, 64);
    TextBufAppend(&buf, buf.text);  // the source moves with the growth
    EXPECT_EQ(buf.capacity, 128);
    EXPECT_EQ(std::string(buf.c_str()), std::string(114, 'q'));
    // The source is the last 114 - 94 = 20 characters of the same buffer, so it overlaps the place
    // it is copied to.
    TextBufSet(&buf, buf.text + 94);
    EXPECT_EQ(std::string(buf.c_str()), std::string(20, 'q'));
    TextBuf other;
    TextBufAssignBuf(&other, &buf);
    EXPECT_STREQ(other.c_str(), buf.c_str());
    TextBufAssignBuf(&other, &other);
    EXPECT_EQ(other.length, 20);
    EXPECT_STREQ(TextBufAssign(&other, "z")->c_str(), "z");
}

TEST(TextBuf, FreeThenSetAllocatesAgain) {
    TextBuf buf;
    TextBufSet(&buf, "abc");
    EXPECT_EQ(TextBufFree(&buf), 0);
    EXPECT_EQ(buf.text, nullptr);
    EXPECT_EQ(buf.length, 0);
    EXPECT_EQ(buf.capacity, 0);
    // Freeing resets the buffer to its state without memory, so the next set allocates one step
    // afresh.
    EXPECT_EQ(TextBufSet(&buf, "again"), 0);
    EXPECT_EQ(buf.capacity, 64);
    EXPECT_STREQ(buf.c_str(), "again");
}

}  // namespace
