// Literals written by result columns on PostgreSQL: quotes, a backslash with CR
// and LF, NULLs, dates, numbers, a long TEXT value sent at execution, and the
// refusal of values that are no literal of their type.
#include "kvrttest/literal_cases.h"

namespace cursortest {
namespace {

class PgLiteralTest : public LiteralTest {};

TEST_F(PgLiteralTest, LiteralsRoundTrip) {
    KVTEST_REQUIRE_POSTGRES();
    kvtest::PgDatabase db;
    Prepare(db.ConnectString(), "TEXT");
    EXPECT_TRUE(Col(5)->IsLong()) << "PostgreSQL reports text as long";
    RunLiteralCases();
}

}  // namespace
}  // namespace cursortest
