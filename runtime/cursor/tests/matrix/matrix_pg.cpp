// The driver matrix on PostgreSQL ODBC (psqlodbc); skipped without the test server.
#include "matrix_fixture.h"

namespace cursortest {

INSTANTIATE_TEST_SUITE_P(PostgreSQL, MatrixFetchTest, ::testing::Values(MatrixDriver::kPostgres), DriverParamName);
INSTANTIATE_TEST_SUITE_P(PostgreSQL, MatrixChangeTest, ::testing::Values(MatrixDriver::kPostgres), DriverParamName);
INSTANTIATE_TEST_SUITE_P(PostgreSQL, MatrixConditionTest, ::testing::Values(MatrixDriver::kPostgres), DriverParamName);

}  // namespace cursortest
