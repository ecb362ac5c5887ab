// The formatting engine without a window: numeric display formats, and cells
// painted through them.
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
                      NumberCase{"text_columns_unchanged_for_now", 1, "###-####", "1234567", "1234567"}),
    [](const ::testing::TestParamInfo<NumberCase>& i) { return std::string(i.param.name); });

TEST(FormatParseSpec, ReadsPrecisionScaleGroupingAndPrefix) {
    kvgrid::GridEditFormat f;
    f.dataType = 3;
    kvgrid::FormatParseSpec(&f, "  12,2,[,],$");
    EXPECT_EQ(f.length, 12);
    EXPECT_EQ(f.scale, 2);
    EXPECT_EQ(f.grouping, ',');
    EXPECT_STREQ(f.prefix, "$");
    EXPECT_EQ(f.separator, '.');
    kvgrid::FormatParseSpec(&f, "40,99");
    EXPECT_EQ(f.length, 28);
    EXPECT_EQ(f.scale, 2);
    EXPECT_EQ(f.grouping, 0);
    EXPECT_STREQ(f.prefix, "");
    kvgrid::FormatParseSpec(&f, ",8");
    EXPECT_EQ(f.separator, ',');
    EXPECT_EQ(f.length, 8);
    EXPECT_EQ(f.scale, 0);
}

}  // namespace
