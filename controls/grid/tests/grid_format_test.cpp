// The formatting engine without a window: numeric display formats, and cells
// painted through them.
#include <cstring>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "grid_format.h"
#include "kvtest/clock.h"
#include "win/kernel.h"

using kvgrid::FormatForDisplay;

namespace {

// Filled in by position, so the field order matters. The name becomes part of the test's name;
// gtest accepts letters, digits and underscores there and wants it unique within the table.
struct NumberCase {
    const char* name;
    int16_t type;
    const char* format;
    const char* stored;
    const char* shown;
};

class NumberDisplay : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberDisplay, ShowsTheStoredValueInItsFormat) {
    const NumberCase& c = GetParam();
    KVGRIDCOLUMN col = KvGridColumnInitial();
    col.dataType = c.type;
    // text2 is a plain char pointer while the table holds string literals, hence the cast. Writing
    // through it would be undefined behaviour, so this works as long as the formatter just reads
    // the pattern.
    col.text2 = const_cast<char*>(c.format);
    EXPECT_STREQ(FormatForDisplay(col, c.stored), c.shown);
}

// In "10,2" the first number is the total of digits and the second the decimals, which leaves 8
// digits before the point: 12345678901.5 has 11 of them and is shown as stored. A leading comma
// makes the comma the decimal separator, so ,10,2,[.] turns 1234.5 into 1.234,50. The sign stands
// between prefix and digits, as in $-1,234,567.25. The last row has type 1, where the same field
// holds a mask.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberDisplay,
    ::testing::Values(NumberCase{"decimals_padded", 3, "10,2", "1234.5", "1234.50"},
                      NumberCase{"grouped", 3, "10,2,[,]", "1234.5", "1,234.50"},
                      NumberCase{"grouped_with_prefix", 3, "12,2,[,],$", "1234.5", "$1,234.50"},
                      NumberCase{"negative_grouped", 3, "12,2,[,],$", "-1234567.25", "$-1,234,567.25"},
                      NumberCase{"decimal_comma", 3, ",10,2,[.]", "1234.5", "1.234,50"},
                      NumberCase{"extra_decimals_cut", 4, "10,2", "3.14159", "3.14"},
                      NumberCase{"leading_zeros_dropped", 2, "10,0", "007", "7"},
                      NumberCase{"no_integer_digits", 3, "10,2", ".5", "0.50"},
                      NumberCase{"too_many_digits_shown_as_stored", 3, "10,2", "12345678901.5", "12345678901.5"},
                      NumberCase{"not_a_number_shown_as_stored", 3, "10,2", "12a", "12a"},
                      NumberCase{"empty_stays_empty", 3, "10,2", "", ""},
                      NumberCase{"a_mask", 1, "###-####", "1234567", "123-4567"}),
    [](const ::testing::TestParamInfo<NumberCase>& i) { return std::string(i.param.name); });

// The three patterns go into one struct, so the test also shows that a parse leaves no grouping,
// prefix or scale behind from the one before. In the first, leading blanks are skipped, 12 and 2
// become length and scale, the character in brackets the grouping and the text after the next
// comma the prefix. In the second, 40 and 99 are not taken as written but end as 28 and 2.
TEST(FormatParsePattern, ReadsPrecisionScaleGroupingAndPrefix) {
    kvgrid::GridEditFormat f;
    f.dataType = 3;
    kvgrid::FormatParsePattern(&f, "  12,2,[,],$");
    EXPECT_EQ(f.length, 12);
    EXPECT_EQ(f.scale, 2);
    EXPECT_EQ(f.grouping, ',');
    EXPECT_STREQ(f.prefix, "$");
    EXPECT_EQ(f.separator, '.');
    kvgrid::FormatParsePattern(&f, "40,99");
    EXPECT_EQ(f.length, 28);
    EXPECT_EQ(f.scale, 2);
    EXPECT_EQ(f.grouping, 0);
    EXPECT_STREQ(f.prefix, "");
    // A comma in first place picks the decimal comma and is not an empty length, so the 8 behind
    // it is still read as the length. With no second number the scale is 0, although the parse
    // before left it at 2.
    kvgrid::FormatParsePattern(&f, ",8");
    EXPECT_EQ(f.separator, ',');
    EXPECT_EQ(f.length, 8);
    EXPECT_EQ(f.scale, 0);
}

}  // namespace

namespace {

// Positions count characters of the shown text from 0, literals included, and equal selStart and
// selEnd mean a bare caret. Where accepted is false the test does not look at output and caret, so
// those rows carry "" and 0.
struct MaskCase {
    const char* name;
    const char* mask;
    // Given without the mask's literals and put in as a whole value before the input of the case:
    // 1234567 under ###-#### stands as 123-4567 when the key arrives, and selStart and selEnd
    // refer to that text.
    const char* content;  // shown form; "" for none
    uint16_t selStart, selEnd;
    const char* input;  // "\b" Backspace, "\x04" Delete; whole values with `whole`
    bool whole;
    bool accepted;
    const char* output;
    uint16_t caret;
};

class MaskEngine : public ::testing::TestWithParam<MaskCase> {};

// Runs the engine up to twice on one struct: first the content as a whole value, then the input at
// the given selection. FormatApply takes its request from input, wholeValue and inputSel, answers
// below 0 for a refusal and otherwise leaves the new text in output and the caret in outputSel. A
// refusal has to leave output as it was.
TEST_P(MaskEngine, AppliesTheInput) {
    const MaskCase& c = GetParam();
    kvgrid::GridEditFormat f;
    f.dataType = 1;
    kvgrid::FormatParsePattern(&f, c.mask);
    if (*c.content) {
        // Start from the content the shown text stands for.
        std::strncpy(f.input, c.content, sizeof f.input - 1);
        f.wholeValue = 1;
        ASSERT_GE(kvgrid::FormatApply(&f), 0);
    }
    const std::string before = f.output;
    f.wholeValue = c.whole ? 1 : 0;
    // strncpy fills the rest of its range with zeros, so a short input leaves no tail of the
    // content applied before. The last byte of the buffer is not written here and has to be zero
    // already.
    std::strncpy(f.input, c.input, sizeof f.input - 1);
    // Start in the low 16 bits and end in the high 16, the packing EM_GETSEL uses: 1 and 5 give
    // 0x00050001. Without the cast selEnd would be promoted to a signed int before the shift.
    f.inputSel = c.selStart | (static_cast<uint32_t>(c.selEnd) << 16);
    const int r = kvgrid::FormatApply(&f);
    EXPECT_EQ(r >= 0, c.accepted);
    if (c.accepted) {
        EXPECT_STREQ(f.output, c.output);
        EXPECT_EQ(f.outputSel & 0xFFFF, c.caret);
    } else {
        EXPECT_EQ(std::string(f.output), before);
    }
}

// Characters flow through the positions while literals stay in place. Deleting 1 to 5 of 123-4567
// takes out 2, 3 and 4 and leaves 1567, laid out anew as 156-7; typing 9 over 0 to 3 leaves 94567,
// shown as 945-67. Backspace at 4 in 123-4 steps over the dash and removes the 3. The C++ literal
// \\## is the mask \##, a literal # and one digit position. A typed misfit is refused, but a whole
// value is accepted and cut there: 1a2 under ### keeps the 1.
INSTANTIATE_TEST_SUITE_P(
    Table, MaskEngine,
    ::testing::Values(
        MaskCase{"whole_phone", "###-####", "", 0, 0, "1234567", true, true, "123-4567", 8},
        MaskCase{"first_digit", "###-####", "", 0, 0, "1", false, true, "1  -    ", 1},
        MaskCase{"third_digit_skips_the_literal", "###-####", "12", 2, 2, "3", false, true, "123-    ", 4},
        MaskCase{"letter_in_a_digit_rejected", "###-####", "12", 2, 2, "x", false, false, "", 0},
        MaskCase{"filled_from_the_left", "###-####", "", 1, 1, "5", false, false, "", 0},
        MaskCase{"insert_in_the_middle", "###-####", "1245", 2, 2, "3", false, true, "123-45  ", 4},
        MaskCase{"backspace", "###-####", "1234", 5, 5, "\b", false, true, "123-    ", 4},
        MaskCase{"backspace_over_the_literal", "###-####", "1234", 4, 4, "\b", false, true, "124-    ", 2},
        MaskCase{"delete_at_the_caret", "###-####", "1234", 1, 1, "\x04", false, true, "134-    ", 1},
        MaskCase{"delete_a_selection", "###-####", "1234567", 1, 5, "\x04", false, true, "156-7   ", 1},
        MaskCase{"delete_on_an_empty_position", "###-####", "12", 2, 2, "\x04", false, false, "", 0},
        MaskCase{"typed_over_a_selection", "###-####", "1234567", 0, 3, "9", false, true, "945-67  ", 1},
        MaskCase{"full_rejects_more", "###", "123", 1, 1, "9", false, false, "", 0},
        MaskCase{"lower_and_upper", "LU", "", 0, 0, "Ab", true, true, "aB", 2},
        MaskCase{"upper_from_lower", "UU", "", 0, 0, "ab", true, true, "AB", 2},
        MaskCase{"digit_or_letter", "??", "", 0, 0, "a1", true, true, "a1", 2},
        MaskCase{"question_rejects_a_sign", "??", "a", 1, 1, "-", false, false, "", 0},
        MaskCase{"anything", "&&", "", 0, 0, "-+", true, true, "-+", 2},
        MaskCase{"escaped_literal", "\\##", "", 1, 1, "5", false, true, "#5", 2},
        MaskCase{"a_key_on_a_literal_of_an_empty_content_stops", "\\##", "", 0, 0, "5", false, true, "# ", 1},
        MaskCase{"typed_literal_passes", "##-##", "12", 2, 2, "-", false, true, "12-  ", 3},
        MaskCase{"whole_value_cut_at_a_misfit", "###", "", 0, 0, "1a2", true, true, "1  ", 1}),
    [](const ::testing::TestParamInfo<MaskCase>& i) { return std::string(i.param.name); });

// The value is the reverse of the layout: literals and blanks are left out, so 123-4567 gives
// 1234567. The second value is shorter and has to replace the first; digits left from it would
// show up as 6 and 7.
TEST(MaskValue, TheTypedCharactersUpToTheFirstEmptyPosition) {
    kvgrid::GridEditFormat f;
    f.dataType = 1;
    kvgrid::FormatParsePattern(&f, "###-####");
    std::strcpy(f.input, "1234567");
    f.wholeValue = 1;
    ASSERT_GE(kvgrid::FormatApply(&f), 0);
    EXPECT_EQ(kvgrid::FormatValue(f), "1234567");
    std::strcpy(f.input, "12345");
    ASSERT_GE(kvgrid::FormatApply(&f), 0);
    EXPECT_EQ(kvgrid::FormatValue(f), "12345");
}

}  // namespace

namespace {

// There is no type field, since the test runs these cases as type 3. A refused case leaves output
// empty, because the comparison then uses the text from before the key.
struct KeyCase {
    const char* name;
    const char* format;
    const char* stored;
    uint16_t selStart, selEnd;  // in the shown text
    const char* input;
    bool accepted;
    const char* output;
    uint16_t caret;
};

class NumberKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NumberKeys, EditTheShownNumber) {
    const KeyCase& c = GetParam();
    kvgrid::GridEditFormat f;
    f.dataType = 3;
    kvgrid::FormatParsePattern(&f, c.format);
    std::strcpy(f.input, c.stored);
    f.wholeValue = 1;
    ASSERT_GE(kvgrid::FormatApply(&f), 0);
    const std::string before = f.output;
    f.wholeValue = 0;
    std::strcpy(f.input, c.input);
    f.inputSel = c.selStart | (static_cast<uint32_t>(c.selEnd) << 16);
    EXPECT_EQ(kvgrid::FormatApply(&f) >= 0, c.accepted);
    EXPECT_STREQ(f.output, c.accepted ? c.output : before.c_str());
    if (c.accepted) {
        EXPECT_EQ(f.outputSel & 0xFFFF, c.caret);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumberKeys,
    ::testing::Values(KeyCase{"digit_before_the_separator", "12,2,[,],$", "1234.5", 6, 6, "7", true, "$12,347.50", 7},
                      KeyCase{"minus_switches_the_sign", "12,2,[,],$", "1234.5", 3, 3, "-", true, "$-1,234.50", 4},
                      KeyCase{"plus_removes_it_the_caret_steps_over_grouping", "12,2,[,],$", "-1234.5", 3, 3, "+", true,
                              "$1,234.50", 3},
                      KeyCase{"separator_jumps_into_the_decimals", "12,2,[,],$", "1234.5", 2, 2, ".", true, "$1,234.50",
                              7},
                      KeyCase{"digit_overwrites_a_decimal", "12,2,[,],$", "1234.5", 7, 7, "9", true, "$1,234.90", 8},
                      KeyCase{"backspace_zeroes_a_decimal", "12,2,[,],$", "1234.5", 8, 8, "\b", true, "$1,234.00", 7},
                      KeyCase{"backspace_behind_the_separator_moves", "10,2", "12.5", 3, 3, "\b", true, "12.50", 2},
                      KeyCase{"backspace_at_the_start_rejected", "10,2", "12.5", 0, 0, "\b", false, "", 0},
                      KeyCase{"delete_an_integer_digit", "10,2", "123.5", 0, 0, "\x04", true, "23.50", 0},
                      KeyCase{"the_last_digit_leaves_a_zero", "10,2", "7", 1, 1, "\b", true, "0.00", 0},
                      KeyCase{"a_zero_is_replaced", "10,2", "0", 1, 1, "4", true, "4.00", 1},
                      KeyCase{"the_eleventh_digit_rejected", "10,2", "12345678", 8, 8, "9", false, "", 0},
                      KeyCase{"the_twelfth_digit_rejected", "12,2,[,],$", "1234567890.5", 14, 14, "1", false, "", 0},
                      KeyCase{"a_letter_rejected", "10,2", "12", 2, 2, "x", false, "", 0},
                      KeyCase{"decimal_comma", ",10,2,[.]", "1234.5", 5, 5, ",", true, "1.234,50", 6},
                      KeyCase{"no_decimals_no_separator", "10,0", "12", 2, 2, ".", false, "", 0}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// The shown text is 1.234,50. Handing it back drops the grouping point and turns the decimal comma
// into a point, so the value does not depend on the layout; the padded second decimal stays.
TEST(NumberValue, HandedBackWithAPoint) {
    kvgrid::GridEditFormat f;
    f.dataType = 3;
    kvgrid::FormatParsePattern(&f, ",10,2,[.]");
    std::strcpy(f.input, "1234.5");
    f.wholeValue = 1;
    ASSERT_GE(kvgrid::FormatApply(&f), 0);
    EXPECT_EQ(kvgrid::FormatValue(f), "1234.50");
}

}  // namespace

namespace {

// Dates and times on 3 February 2024, 12:34:56, whatever the machine's clock.
class DateClock : public ::testing::Test {
protected:
    static std::time_t Fixed() { return kvtest::LocalTime(2024, 2, 3, 12, 34, 56); }
    // gtest builds a new fixture object for each test, so the clock is in place before the body
    // runs and is taken down after it. A date typed in part needs it, since the open fields are
    // completed from the current date.
    win::TestClock clock_{0, Fixed()};
};

// Several characters in one input succeed or fail together: mx in a month name is refused although
// the m alone could begin one, and nothing of it may remain in the text.
struct DateCase {
    const char* name;
    int16_t type;
    const char* format;
    const char* stored;  // opened as a whole value; "" for the empty template
    uint16_t selStart, selEnd;
    const char* input;  // typed, one character after the other as one input
    bool accepted;
    const char* output;
    uint16_t caret;
};

// WithParamInterface is used and not TestWithParam, because DateClock already derives from
// ::testing::Test and TestWithParam would bring in a second copy of that base.
class DateEngine : public DateClock, public ::testing::WithParamInterface<DateCase> {};

TEST_P(DateEngine, TypesIntoTheFields) {
    const DateCase& c = GetParam();
    kvgrid::GridEditFormat f;
    f.dataType = c.type;
    kvgrid::FormatParsePattern(&f, c.format);
    std::strcpy(f.input, c.stored);
    f.wholeValue = 1;
    // An empty stored value has to be accepted too: it lays out the template of blanks and
    // literals, and the input that follows is typed into that text.
    ASSERT_GE(kvgrid::FormatApply(&f), 0);
    const std::string before = f.output;
    f.wholeValue = 0;
    std::strcpy(f.input, c.input);
    f.inputSel = c.selStart | (static_cast<uint32_t>(c.selEnd) << 16);
    EXPECT_EQ(kvgrid::FormatApply(&f) >= 0, c.accepted);
    EXPECT_STREQ(f.output, c.accepted ? c.output : before.c_str());
    if (c.accepted) {
        EXPECT_EQ(f.outputSel & 0xFFFF, c.caret);
        EXPECT_STREQ(f.content, f.output);
    }
}

// A digit that cannot begin a two-digit number of its field gets a zero in front: 4 in the month
// gives 04 and moves the caret to 6. A second digit that goes too far stands alone, so 3 after the
// 1 of month 10 gives 03, not 13. The day is cut to its month: 31 typed in February 2024 gives 29.
// While the year is open 29/02 stays; adding 2023 makes it 28/02/2023. A month name completes once
// its letters fit one month: f is enough, ma is not.
INSTANTIATE_TEST_SUITE_P(
    Table, DateEngine,
    ::testing::Values(
        // %d/%m/%Y
        DateCase{"first_digit_of_the_day", 9, "%d/%m/%Y", "", 0, 0, "1", true, "1 /  /    ", 1},
        DateCase{"second_digit_then_the_literal_passes", 9, "%d/%m/%Y", "", 0, 0, "12/", true, "12/  /    ", 3},
        DateCase{"a_digit_at_a_literal_goes_to_the_next_field", 9, "%d/%m/%Y", "", 0, 0, "1203", true, "12/03/    ", 5},
        DateCase{"a_4_in_the_month_gives_04_and_moves_on", 9, "%d/%m/%Y", "", 3, 3, "4", true, "  /04/    ", 6},
        DateCase{"a_4_in_the_day_gives_04_and_moves_on", 9, "%d/%m/%Y", "", 0, 0, "4", true, "04/  /    ", 3},
        DateCase{"a_second_month_digit_beyond_12_stands_alone", 9, "%d/%m/%Y", "2024-10-17", 4, 4, "3", true,
                 "17/03/2024", 6},
        DateCase{"31_in_february_gives_its_last_day", 9, "%d/%m/%Y", "2024-02-10", 0, 0, "31", true, "29/02/2024", 2},
        DateCase{"31_in_february_of_a_common_year", 9, "%d/%m/%Y", "2023-02-10", 0, 0, "31", true, "28/02/2023", 2},
        DateCase{"31_typed_in_an_april", 9, "%d/%m/%Y", "2024-04-01", 0, 0, "31", true, "30/04/2024", 2},
        DateCase{"the_year_not_known_keeps_the_29th", 9, "%d/%m/%Y", "", 0, 0, "2902", true, "29/02/    ", 5},
        DateCase{"a_common_year_typed_after_the_29th", 9, "%d/%m/%Y", "", 0, 0, "29022023", true, "28/02/2023", 10},
        DateCase{"a_pasted_date_passes_its_literals", 9, "%d/%m/%Y", "", 0, 0, "03/02/2024", true, "03/02/2024", 10},
        DateCase{"a_pasted_stored_form_rejected", 9, "%d/%m/%Y", "", 0, 0, "2024-02-03", false, "", 0},
        DateCase{"delete_everything", 9, "%d/%m/%Y", "2024-02-03", 0, 10, "\x04", true, "  /  /    ", 0},
        DateCase{"a_letter_rejected", 9, "%d/%m/%Y", "2024-02-03", 0, 0, "x", false, "", 0},
        DateCase{"fields_fill_from_the_left", 9, "%d/%m/%Y", "", 7, 7, "2", false, "", 0},
        DateCase{"a_day_of_00_rejected", 9, "%d/%m/%Y", "", 0, 0, "00", false, "", 0},
        DateCase{"nothing_beyond_the_end", 9, "%d/%m/%Y", "2024-02-03", 10, 10, "1", false, "", 0},
        DateCase{"typed_over_a_selection", 9, "%d/%m/%Y", "2024-02-03", 0, 5, "1", true, "1 /  /2024", 1},
        DateCase{"delete_blanks_to_the_end_of_the_field", 9, "%d/%m/%Y", "2024-02-03", 7, 7, "\x04", true, "03/02/2   ",
                 7},
        DateCase{"delete_on_a_literal_rejected", 9, "%d/%m/%Y", "2024-02-03", 2, 2, "\x04", false, "", 0},
        DateCase{"backspace_only_moves_the_caret", 9, "%d/%m/%Y", "2024-02-03", 4, 4, "\b", true, "03/02/2024", 3},
        // %d-%b-%Y: the month name moves on once it is identified
        DateCase{"a_stored_date_with_a_short_name", 9, "%d-%b-%Y", "2024-02-03", 0, 0, "0", true, "0 -FEB-2024", 1},
        DateCase{"f_identifies_february", 9, "%d-%b-%Y", "", 3, 3, "f", true, "  -FEB-    ", 7},
        DateCase{"ma_is_not_enough", 9, "%d-%b-%Y", "", 3, 3, "ma", true, "  -MA -    ", 5},
        DateCase{"may_is", 9, "%d-%b-%Y", "", 3, 3, "may", true, "  -MAY-    ", 7},
        DateCase{"not_a_month_rejected", 9, "%d-%b-%Y", "", 3, 3, "mx", false, "", 0},
        // %B %d %Y: the full name
        DateCase{"a_stored_date_with_the_full_name", 9, "%B %d %Y", "2024-09-30", 0, 0, "o", true, "October 30 2024",
                 8},
        DateCase{"ju_waits_for_its_third_letter", 9, "%B %d %Y", "", 0, 0, "ju", true, "Ju               ", 2},
        DateCase{"jul_is_july", 9, "%B %d %Y", "", 0, 0, "JUL", true, "July        ", 5},
        DateCase{"31_in_a_june_by_name", 9, "%B %d %Y", "", 0, 0, "jun31", true, "June 30     ", 7},
        DateCase{"february_by_name_then_the_day", 9, "%B %d %Y", "", 0, 0, "f03", true, "February 03     ", 11},

        // %d/%m/%y: two-digit years read 00-29 in the 2000s
        DateCase{"29_02_00_stays_the_29th", 9, "%d/%m/%y", "", 0, 0, "290200", true, "29/02/00", 8},
        DateCase{"29_02_99_is_a_common_year", 9, "%d/%m/%y", "", 0, 0, "290299", true, "28/02/99", 8},
        DateCase{"a_stored_20xx_date_stays_in_its_century", 9, "%d/%m/%y", "2000-02-29", 0, 0, "2", true, "2 /02/00",
                 1},
        // times
        DateCase{"a_stored_time", 10, "%H:%M:%S", "08:05:09", 0, 0, "1", true, "1 :05:09", 1},
        DateCase{"an_hour_3_stands_alone", 10, "%H:%M:%S", "", 0, 0, "3", true, "03:  :  ", 3},
        DateCase{"minute_6_stands_alone", 10, "%H:%M:%S", "", 3, 3, "6", true, "  :06:  ", 6},
        DateCase{"a_12_hour_time", 10, "%I:%M %p", "13:30:00", 0, 0, "1", true, "1 :30 PM", 1},
        DateCase{"p_gives_pm", 10, "%I:%M %p", "09:15:00", 6, 6, "p", true, "09:15 PM", 8},
        DateCase{"a_gives_am", 10, "%I:%M %p", "21:15:00", 6, 6, "A", true, "09:15 AM", 8},
        DateCase{"hour_0_with_pm_gives_1", 10, "%I:%M %p", "00:30:00", 6, 6, "p", true, "01:30 PM", 8},
        DateCase{"hour_2_of_a_12_hour_clock_stands_alone", 10, "%I:%M %p", "", 0, 0, "2", true, "02:     ", 3},
        DateCase{"not_am_or_pm_rejected", 10, "%I:%M %p", "09:15:00", 6, 6, "x", false, "", 0},
        // a timestamp: lower-case am and pm
        DateCase{"a_timestamp", 11, "%d/%m/%Y %H:%M", "2024-02-03 07:08:00", 11, 11, "2", true, "03/02/2024 2 :08", 12},
        DateCase{"a_timestamp_hour_beyond_23_stands_alone", 11, "%d/%m/%Y %H:%M", "2024-02-03 07:08:00", 11, 12, "25",
                 true, "03/02/2024 05:08", 14},
        DateCase{"a_timestamp_in_pm", 11, "%Y-%m-%d %I:%M %p", "2024-02-03 19:08:00", 17, 17, "a", true,
                 "2024-02-03 07:08 am", 19}),
    [](const ::testing::TestParamInfo<DateCase>& i) { return std::string(i.param.name); });

// Where shown is nullptr the test returns before it would read handedBack, so the "" in those rows
// has no meaning.
struct ValueCase {
    const char* name;
    int16_t type;
    const char* format;
    const char* stored;
    const char* shown;  // nullptr: the stored value does not read
    const char* handedBack;
};

class DateValues : public DateClock, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(DateValues, OpenInThePatternAndComeBackInTheStoredForm) {
    const ValueCase& c = GetParam();
    kvgrid::GridEditFormat f;
    f.dataType = c.type;
    kvgrid::FormatParsePattern(&f, c.format);
    std::strcpy(f.input, c.stored);
    f.wholeValue = 1;
    const int r = kvgrid::FormatApply(&f);
    if (!c.shown) {
        EXPECT_LT(r, 0) << f.output;
        return;
    }
    ASSERT_GE(r, 0);
    EXPECT_STREQ(f.output, c.shown);
    EXPECT_EQ(kvgrid::FormatValue(f), c.handedBack);
}

// Two-digit years cover 1930 to 2029: 31/12/29 comes back as 2029 and 01/01/30 as 1930. What the
// pattern does not show is not kept: 04:05:06.5 under %H:%M comes back as 04:05:00. Five minutes
// past midnight shows as 00:05 AM, not 12:05. A whole value is read strictly, so 2023-02-29 is
// refused, while the same day typed by hand is cut to the 28th.
INSTANTIATE_TEST_SUITE_P(
    Table, DateValues,
    ::testing::Values(ValueCase{"date", 9, "%d/%m/%Y", "2024-02-29", "29/02/2024", "2024-02-29"},
                      ValueCase{"date_two_digit_year", 9, "%d/%m/%y", "2029-12-31", "31/12/29", "2029-12-31"},
                      ValueCase{"leap_day_of_2000_in_two_digits", 9, "%d/%m/%y", "2000-02-29", "29/02/00",
                                "2000-02-29"},
                      ValueCase{"date_two_digit_year_1930", 9, "%d/%m/%y", "1930-01-01", "01/01/30", "1930-01-01"},
                      ValueCase{"short_name", 9, "%d-%b-%Y", "2024-12-25", "25-DEC-2024", "2024-12-25"},
                      ValueCase{"full_name", 9, "%B %d %Y", "2024-05-01", "May 01 2024", "2024-05-01"},
                      ValueCase{"time_with_colons", 10, "%H:%M:%S", "23:59:58", "23:59:58", "23:59:58"},
                      ValueCase{"twelve_hour_time", 10, "%I:%M %p", "00:05:00", "00:05 AM", "00:05:00"},
                      ValueCase{"twelve_hour_afternoon", 10, "%I:%M %p", "12:45:00", "12:45 PM", "12:45:00"},
                      ValueCase{"timestamp", 11, "%d/%m/%Y %H:%M:%S", "2024-02-03 04:05:06", "03/02/2024 04:05:06",
                                "2024-02-03 04:05:06"},
                      ValueCase{"timestamp_with_a_fraction", 11, "%d/%m/%Y %H:%M", "2024-02-03 04:05:06.5",
                                "03/02/2024 04:05", "2024-02-03 04:05:00"},
                      ValueCase{"timestamp_in_pm", 11, "%Y-%m-%d %I:%M %p", "2024-02-03 19:08:00",
                                "2024-02-03 07:08 pm", "2024-02-03 19:08:00"},
                      ValueCase{"empty", 9, "%d/%m/%Y", "", "  /  /    ", ""},
                      ValueCase{"empty_time", 10, "%H:%M:%S", "", "  :  :  ", ""},
                      // Values that do not read are not shown as an invented date or time.
                      ValueCase{"date_with_a_letter", 9, "%d/%m/%Y", "2024-02-3x", nullptr, ""},
                      ValueCase{"date_without_its_day", 9, "%d/%m/%Y", "2024-02", nullptr, ""},
                      ValueCase{"date_beyond_its_month", 9, "%d/%m/%Y", "2023-02-29", nullptr, ""},
                      ValueCase{"time_not_a_time", 10, "%H:%M:%S", "noon", nullptr, ""},
                      ValueCase{"time_of_25_hours", 10, "%H:%M:%S", "25:00:00", nullptr, ""},
                      ValueCase{"timestamp_without_its_time", 11, "%d/%m/%Y %H:%M", "2024-02-03", nullptr, ""}),
    [](const ::testing::TestParamInfo<ValueCase>& i) { return std::string(i.param.name); });

// A date typed only in part takes the present month and year in the fields not
// typed; a time typed in part has 0 in them.
TEST_F(DateClock, APartlyTypedValueComesBackCompleted) {
    kvgrid::GridEditFormat f;
    f.dataType = 9;
    kvgrid::FormatParsePattern(&f, "%d/%m/%Y");
    // No input has been set yet, so this lays out the blank template that the 17 is then typed
    // into.
    f.wholeValue = 1;
    ASSERT_GE(kvgrid::FormatApply(&f), 0);
    f.wholeValue = 0;
    std::strcpy(f.input, "17");
    ASSERT_GE(kvgrid::FormatApply(&f), 0);
    // Just the day was typed; the fixed clock supplies February 2024.
    EXPECT_EQ(kvgrid::FormatValue(f), "2024-02-17");
    f.dataType = 10;
    kvgrid::FormatParsePattern(&f, "%H:%M:%S");
    f.wholeValue = 1;
    // The buffer still holds the 17 typed before, which would otherwise be opened as a time.
    f.input[0] = '\0';
    ASSERT_GE(kvgrid::FormatApply(&f), 0);
    f.wholeValue = 0;
    std::strcpy(f.input, "093");
    ASSERT_GE(kvgrid::FormatApply(&f), 0);
    EXPECT_STREQ(f.output, "09:3 :  ");
    // The lone 3 stands in the tens place of the minutes, so it counts as 30 and not as 03; the
    // untyped seconds become 0.
    EXPECT_EQ(kvgrid::FormatValue(f), "09:30:00");
}

struct DisplayCase {
    const char* name;
    int16_t type;
    const char* format;
    const char* stored;
    const char* shown;
};

class DateDisplay : public DateClock, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DateDisplay, PaintsInThePatternOrAsStored) {
    const DisplayCase& c = GetParam();
    KVGRIDCOLUMN col = KvGridColumnInitial();
    col.dataType = c.type;
    col.text2 = const_cast<char*>(c.format);
    EXPECT_STREQ(FormatForDisplay(col, c.stored), c.shown);
}

// 17:20:00 shows as 05:20 PM in a time and as 05:20pm in a timestamp, where the letters are lower
// case. A value that does not read comes back as it was stored, since painting has no way to
// refuse.
INSTANTIATE_TEST_SUITE_P(
    Table, DateDisplay,
    ::testing::Values(DisplayCase{"date", 9, "%d-%b-%Y", "2024-02-03", "03-FEB-2024"},
                      DisplayCase{"time", 10, "%I:%M %p", "17:20:00", "05:20 PM"},
                      DisplayCase{"timestamp", 11, "%d/%m/%y %I:%M%p", "2024-02-03 17:20:00", "03/02/24 05:20pm"},
                      DisplayCase{"unreadable_date_as_stored", 9, "%d/%m/%Y", "2024-02-3x", "2024-02-3x"},
                      DisplayCase{"unreadable_time_as_stored", 10, "%H:%M:%S", "later", "later"},
                      DisplayCase{"empty_stays_empty", 9, "%d/%m/%Y", "", ""}),
    [](const ::testing::TestParamInfo<DisplayCase>& i) { return std::string(i.param.name); });

}  // namespace
