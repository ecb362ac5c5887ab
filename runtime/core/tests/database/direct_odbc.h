// ODBC calls the tests make themselves on a connection handle that the
// run-time lends (KVGETHANDLE, KVATTACHDATABASE): statements, options and
// information, behind a header free of the driver manager's types.
#pragma once

#include <string>

namespace dbtest {

// Runs `sql` on `hdbc`; the diagnostics of a failure go to *error.
bool ExecOn(void* hdbc, const std::string& sql, std::string* error = nullptr);
// SQLGetConnectOption SQL_AUTOCOMMIT: 1 on, 0 off, -1 when it cannot be read.
int Autocommit(void* hdbc);
// SQLGetInfo of a text answer.
std::string InfoText(void* hdbc, int type);
// The info types the tests read.
int InfoDbmsName();
int InfoDriverName();
int InfoIdentifierQuote();

}  // namespace dbtest
