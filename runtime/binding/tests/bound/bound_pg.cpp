// The bound-form cases on PostgreSQL ODBC; skipped without the test server.
#include "bound_form_cases.h"
#include "bound_picture_cases.h"
#include "text_box_cases.h"

namespace boundtest {
INSTANTIATE_TEST_SUITE_P(PostgreSQL, BoundTextBoxes, ::testing::Values(Driver::kPostgres), DriverName);
INSTANTIATE_TEST_SUITE_P(PostgreSQL, BoundForm, ::testing::Values(Driver::kPostgres), DriverName);
INSTANTIATE_TEST_SUITE_P(PostgreSQL, BoundPicture, ::testing::Values(1),
                         [](const auto&) { return std::string("PostgreSQL"); });
INSTANTIATE_TEST_SUITE_P(PostgreSQL, TextBoxCounterparts, ::testing::Values(1),
                         [](const auto&) { return std::string("PostgreSQL"); });
}  // namespace boundtest
