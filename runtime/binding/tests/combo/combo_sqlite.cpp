// The bound-combo cases on the SQLite3 ODBC driver.
#include "combo_cases.h"

namespace combotest {
INSTANTIATE_TEST_SUITE_P(SQLite, BoundCombo, ::testing::Values(Driver::kSqlite), DriverName);
}  // namespace combotest
