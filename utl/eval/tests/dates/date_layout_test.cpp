// The structures of the date exports are ODBC's own, byte for byte.
#include <cstddef>

#include <sql.h>

#include <gtest/gtest.h>

#include "kvutl/dates.h"

namespace {

TEST(DateLayout, MatchesTheOdbcStructures) {
    static_assert(sizeof(EvlDateStruct) == sizeof(DATE_STRUCT));
    static_assert(sizeof(EvlTimeStruct) == sizeof(TIME_STRUCT));
    static_assert(sizeof(EvlTimestampStruct) == sizeof(TIMESTAMP_STRUCT));
    static_assert(offsetof(EvlDateStruct, day) == offsetof(DATE_STRUCT, day));
    static_assert(offsetof(EvlTimeStruct, second) == offsetof(TIME_STRUCT, second));
    static_assert(offsetof(EvlTimestampStruct, second) == offsetof(TIMESTAMP_STRUCT, second));
    static_assert(offsetof(EvlTimestampStruct, fraction) == offsetof(TIMESTAMP_STRUCT, fraction));
    // An ODBC structure passes straight through.
    DATE_STRUCT d{};
    ASSERT_EQ(KV_CONVERTDATE("1994-03-05", DTCNV_AUTOTEXT, &d, DTCNV_STRUCT, nullptr), 0);
    EXPECT_EQ(d.year, 1994);
    EXPECT_EQ(d.month, 3);
    EXPECT_EQ(d.day, 5);
}

}  // namespace
