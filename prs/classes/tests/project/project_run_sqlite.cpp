/*
 * Runs the ProjectRun cases of the header over SQLite only.
 */
#include "project_run_cases.h"

namespace projectrun {
INSTANTIATE_TEST_SUITE_P(SQLite, ProjectRun, ::testing::Values(Driver::kSqlite), DriverName);
}  // namespace projectrun
