// The bound-combo cases on PostgreSQL ODBC; skipped without the test server.
#include "combo_cases.h"

namespace combotest {
INSTANTIATE_TEST_SUITE_P(PostgreSQL, BoundCombo, ::testing::Values(Driver::kPostgres), DriverName);
}  // namespace combotest
