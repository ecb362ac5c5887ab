// The driver matrix on SQLite3 ODBC.
#include "matrix_fixture.h"

namespace cursortest {

// Instantiates the three matrix suites with the SQLite driver value; DriverParamName adds SQLite3
// to the name of each test.
INSTANTIATE_TEST_SUITE_P(SQLite3, MatrixFetchTest, ::testing::Values(MatrixDriver::kSqlite), DriverParamName);
INSTANTIATE_TEST_SUITE_P(SQLite3, MatrixChangeTest, ::testing::Values(MatrixDriver::kSqlite), DriverParamName);
INSTANTIATE_TEST_SUITE_P(SQLite3, MatrixConditionTest, ::testing::Values(MatrixDriver::kSqlite), DriverParamName);

}  // namespace cursortest
