// The bound-grid cases on PostgreSQL ODBC; skipped without the test server.
#include "grid_cases.h"

namespace gridtest {
INSTANTIATE_TEST_SUITE_P(PostgreSQL, BoundGrid, ::testing::Values(Driver::kPostgres), DriverName);
}  // namespace gridtest
