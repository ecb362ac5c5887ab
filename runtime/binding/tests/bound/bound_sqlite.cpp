// The bound-form cases on the SQLite3 ODBC driver.
#include "bound_form_cases.h"
#include "bound_picture_cases.h"
#include "text_box_cases.h"

namespace boundtest {
INSTANTIATE_TEST_SUITE_P(SQLite, BoundTextBoxes, ::testing::Values(Driver::kSqlite), DriverName);
INSTANTIATE_TEST_SUITE_P(SQLite, BoundForm, ::testing::Values(Driver::kSqlite), DriverName);
// Sqlite() in the fixture tests for 0, so this value picks the db_ connection, a LONGVARBINARY
// column and X'..' literals; 1 would require the PostgreSQL server.
INSTANTIATE_TEST_SUITE_P(SQLite, BoundPicture, ::testing::Values(0), [](const auto&) { return std::string("SQLite"); });
// The namer returns a constant, which works for one value only: a second would repeat the test
// name, and GoogleTest requires unique names.
INSTANTIATE_TEST_SUITE_P(SQLite, TextBoxCounterparts, ::testing::Values(0),
                         [](const auto&) { return std::string("SQLite"); });
}  // namespace boundtest
