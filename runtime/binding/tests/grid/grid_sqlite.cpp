// The bound-grid cases on the SQLite3 ODBC driver.
#include "grid_cases.h"

namespace gridtest {
INSTANTIATE_TEST_SUITE_P(SQLite, BoundGrid, ::testing::Values(Driver::kSqlite), DriverName);
}  // namespace gridtest
