/*
 * Runs the ProjectRun cases of the header over PostgreSQL only.
 */
#include "project_run_cases.h"

namespace projectrun {
INSTANTIATE_TEST_SUITE_P(PostgreSQL, ProjectRun, ::testing::Values(Driver::kPostgres), DriverName);
}  // namespace projectrun
