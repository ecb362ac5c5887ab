// The formatting engine without a window: numeric display formats, and cells
// painted through them.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "grid_format.h"

using kvgrid::FormatForDisplay;

namespace {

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
    col.text2 = const_cast<char*>(c.format);
    EXPECT_STREQ(FormatForDisplay(col, c.stored), c.shown);
}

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
    kvgrid::FormatParsePattern(&f, ",8");
    EXPECT_EQ(f.separator, ',');
    EXPECT_EQ(f.length, 8);
    EXPECT_EQ(f.scale, 0);
}

}  // namespace

namespace {

struct MaskCase {
    const char* name;
    const char* mask;
    const char* content;  // shown form; "" for none
    uint16_t selStart, selEnd;
    const char* input;  // "\b" Backspace, "\x04" Delete; whole values with `whole`
    bool whole;
    bool accepted;
    const char* output;
    uint16_t caret;
};

class MaskEngine : public ::testing::TestWithParam<MaskCase> {};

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
    std::strncpy(f.input, c.input, sizeof f.input - 1);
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
                      KeyCase{"a_letter_rejected", "10,2", "12", 2, 2, "x", false, "", 0},
                      KeyCase{"decimal_comma", ",10,2,[.]", "1234.5", 5, 5, ",", true, "1.234,50", 6},
                      KeyCase{"no_decimals_no_separator", "10,0", "12", 2, 2, ".", false, "", 0}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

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
