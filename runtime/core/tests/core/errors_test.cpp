// Error texts and the error report: every text of the string table, the
// two-line messages with their group and ten rules, the buffer bounds, and the
// error box with its caption, diagnostics, exemptions and Cancel.
#include <cstring>
#include <map>
#include <string>

#include "core_fixture.h"
#include "error_texts.h"
#include "guarded_memory.h"
#include "kv/rt_errors.h"
#include "kvlib/errors.h"
#include "lib_module.h"

namespace rttest {
namespace {

struct ExpectedText {
    int number;
    const char* text;
};

// The texts of the string table as they must read ("\n" is one line feed).
const ExpectedText kExpected[] = {
    {10111, "No more Application Handles available"},
    {10112, "No memory to allocate Form"},
    {10113, "No memory to allocate Data Stream"},
    {10114, "No memory to allocate Hctl"},
    {10115, "No memory to allocate Column"},
    {10118, "No memory to allocate record buffer for cursor"},
    {10119, "Record buffer exceeded 32K bytes"},
    {10120, "No memory to allocate SQL string"},
    {10125, "No memory to create connection"},
    {10128, "No memory available to write to Text Box"},
    {10130, "No more KVGrid handles available"},
    {10135, "No memory available to write to List box"},
    {10136, "No memory available to write to Combo box"},
    {10140, "No more callback handles available"},
    {10145, "No memory available for list box"},
    {10146, "No memory available for combo box"},
    {10200, "Bad Argument"},
    {10201, "Clear form - bad form name"},
    {10202, "Detach control - bad form name"},
    {10203, "Get name - namelength is less than 32"},
    {10204, "Get name - for control names length must be \n greater than 64"},
    {10205, "Get name - unknown object type"},
    {10206, "Bind Trigger - mode and modifier must be nulls"},
    {10207, "Bind column - bad parameter"},
    {10208, "Format date - outbufsize must be at least 60 "},
    {10209, "Batch Edit - Insert Update and Delete string syntax error "},
    {10210, "Build cursor - no connection with the name given"},
    {10211, "Build cursor - Statement string or connection name is empty"},
    {10212, "Build cursor - Select cursor has no Select clause \n in the statement"},
    {10213, "Build cursor - Look up cursor has no Select clause\n in the statement"},
    {10214, "Build cursor - unknown cursor type"},
    {10215, "Query from form - illegal mode bits"},
    {10216, "Query from statement - parameters must be zero"},
    {10217, "Create Data Stream - illegal type"},
    {10218, "  "},
    {10219, "  "},
    {10220, "Detach form - form doesn't exist"},
    {10221, "Enum Object - illegal object type"},
    {10222, " "},
    {10223, " "},
    {10224, "Import Export - file type has no characters"},
    {10225, "Import Export - CDF file must have column size \n greater than 0 and less than 4096"},
    {10226, "Import - filetype can be CDF or DBASE3 only"},
    {10227, "Export - if file type is memory then cursor \ntype also must be memory"},
    {10228, "Export - illegal file type"},
    {10229, "Import Export - file name has no characters"},
    {10230, "Update from Form - lparam must be 0"},
    {10231, "Delete from Form - lparam must be 0"},
    {10232, "Insert from Form - lparam and wparam must be 0"},
    {10233, "Begin work -mode must be 0"},
    {10234, "Commit - mode must be 0"},
    {10235, "Roll back - mode must be 0"},
    {10236, "Cursor access - Illegal action code"},
    {10237, "Cursor Build - illegal cursor type"},
    {10238, " "},
    {10239, " "},
    {10240, "Fetch - illegal fetch mode"},
    {10241, "Fetch - action string must be NULL"},
    {10242, "Trigger - trigger code must be BVN_TRG_FETCH"},
    {10243, "Set cursor info - s_ncols must be greater than 0 \n and less than 256"},
    {10244, "Col info - column number must be greater than 0 \n and less than or equal to highest column number"},
    {10245, "Parser - unknown object type"},
    {10246, " "},
    {10247, "Detach control - control name not found on the form"},
    {10248, "Get Property - buffer length must be greater than 0"},
    {10249, "Set Property - Property name not found"},
    {10300, "Substitution failed"},
    {10310, "Statement substitution failed at build time"},
    {10311, "Action string  substitution failed at Query By Form time"},
    {10312, "Action string substitution failed at open time"},
    {10330, "Default column value substitution failed"},
    {10331, "Default column value buffer overflow"},
    {10400, "Parameter is Too Long"},
    {10500, "Identifier Not Found"},
    {10600, "Bad  Handle"},
    {10650, "Application handle is invalid "},
    {10660, "Application handle is invalid"},
    {10670, "Application handle is invalid"},
    {10680, "Data Stream handle is invalid "},
    {10690, "Data Stream handle is invalid"},
    {10700, "Bad Window Handle"},
    {10710, "Attach control failed"},
    {10720, "Classname is invalid"},
    {10721, "Form handle couldn't be attached"},
    {10800, "Bad Identifier"},
    {10900, "Bad Control Handle"},
    {10910, "Control name with key not found"},
    {10915, "Attach Control - Illegal characters in control name"},
    {10916, "Attach Control - Invalid control type or handle"},
    {10917, "Bind Exp - Control by the name doesn't exist"},
    {10918, "Parse - Control by the name given not found"},
    {10920, "KVGrid has no corresponding VBhctl"},
    {10925, "MSgrid has no corresponding VBhctl"},
    {10926, "Attach control failed for MSgrid"},
    {10928, "Attach control failed for Text Box"},
    {10929, "Attach control failed for Button"},
    {10930, "Attach control  - Thunder class has no corresponding VBhctl"},
    {10931, "Attach control - failed to attach HWND "},
    {10940, "Attach control failed for List box"},
    {10941, "Attach control failed for Combo box"},
    {11000, "Data Base Error"},
    {11020, "Environment handle HENV  allocation failed"},
    {11021, "Connection handle HDBC allocation failed"},
    {11022, "Statement handle HSTMT allocation failed"},
    {11023, "Statement handle HSTMT allocation failed"},
    {11050, "ODBC access resulted in error"},
    {11060, "ODBC access resulted in error"},
    {11070, "ODBC access resulted in error"},
    {11080, "ODBC access resulted in error"},
    {11090, "ODBC access resulted in error"},
    {11100, "Memory Allocation Failed "},
    {11200, "Illegal Number of Result Columns"},
    {11250, "Number of result columns is less than allocated"},
    {11300, "Illegal Number of Rows"},
    {11400, "The fetched row is bad"},
    {11500, "Form name Syntax Error"},
    {11510, "Attach form finds the form already attached"},
    {11511, "Get form fails to find the form with key"},
    {11520, "Attach Form  - Illegal characters in form name"},
    {11521, "Form is not attached"},
    {11522, "Attach Control - Form not found"},
    {11530, "Form name given for Cursor specification"},
    {11531, "Parse - Form not found"},
    {11532, "Form name has illegal characters"},
    {11600, "Range Syntax Error"},
    {11610, "End column number must be greater than start column number"},
    {11700, "Data Source name Syntax Error"},
    {11800, "Illegal Column number"},
    {11810, "Columns must be created in sequence"},
    {11820, "Object doesn't have this column"},
    {11821, "Start column in the range not found"},
    {11822, "End column in the range not found"},
    {11823, "Start column name has illegal characters"},
    {11824, "End column name has illegal characters"},
    {11825, "Null device start column must be a number"},
    {11826, "Null device start column number must be positive \n and less than 30000"},
    {11827, "Null device end column must be a number"},
    {11828, "Null device end column number must be positive \n and less than 30000"},
    {11900, "Cursor name Syntax Error"},
    {11910, "Cursor access is attempted before build"},
    {11920, "Cursor with the name given not found"},
    {12000, "Illegal mode bits"},
    {12100, "Syntax Error"},
    {12110, "Column attribute string syntax error"},
    {12115, "Set Column Attributes - must contain literals"},
    {12116, "Column Attributes must be separated by comma"},
    {12118, "Delimited string ends with illegal character"},
    {12120, "Attach control - unrecognized key word"},
    {12121, "Attach control - cursor must be followed by literal"},
    {12122, "Attach control - cursor name is invalid"},
    {12123, "Attach control - IN expression must be literal"},
    {12124, "Attach control - OUT expression must be literal"},
    {12125, "Attach control - Oper must be literal"},
    {12126, "Attach control - Statement must be literal"},
    {12127, "Attach control - Bind cursor must be literal"},
    {12128, "Attach control - Trigger must be literal"},
    {12129, "Attach control - Unimplemented key word"},
    {12130, "Attach control - separator must be comma"},
    {12131, "Attach control - Frame is non existent"},
    {12135, "Trigger elements must be separated by commas \n and have less than 9 triggers"},
    {12137, "Statement parse failed"},
    {12140, "Table name not found"},
    {12141, "Bind Trigger - trigger must be a delimited identifier \n separated by comma"},
    {12143, "Sort Filter - <distinct> keywork expected "},
    {12144, "View Build - column name is repeated "},
    {12145, "View Build - column name is illegal "},
    {12146, "View Build - column name cann't be empty "},
    {12147, "View Build - column number must exist in parent cursor "},
    {12148, "View Build - column names must be separated by comma "},
    {12149, "Sort Filter - sort list has extra items "},
    {12200, "Bind structure is inconsistent"},
    {12210, "Control object can be bound to cursor only"},
    {12220, "The two objects cannot be bound together"},
    {12221, "One of the ports is already bound"},
    {12222, "Columns can be bound only to record objects"},
    {12223, "Cursor can be bound only to 1 list object \n like list box, combo box or grid"},
    {12224, "Internal bind error"},
    {12300, "Illegal port Syntax"},
    {12310, "Bind InOut - illegal port name"},
    {12320, "The port name is not supported by object"},
    {12321, "Port name has illegal characters"},
    {12400, "Sequence Error"},
    {12410, "No operation allowed during event processing"},
    {12411, "Statement is not prepared for execution"},
    {12412, "Cursor is already in open state"},
    {12414, "Export cursor can be opened only once"},
    {12420, "Import cursor can be opened only once"},
    {12430, "Cursor cannot be accessed during event processing"},
    {12500, "Import Export Error"},
    {12510, "Failed to open the file"},
    {12511, "Failed to get record info from file"},
    {12512, "File has more than 256 columns"},
    {12513, "Import - CDF file has unknown column type"},
    {12514, "Import - DBASE file has unknown column type"},
    {12515, "Export - Data transfer to record buffer failed"},
    {12516, "Export - write record failed"},
    {12517, "Export - Column type is illegal"},
    {12600, "Illegal cursor state"},
    {12610, "Cursor is not positioned on a record for Update"},
    {12611, "Cursor is not positioned on a record for Delete"},
    {12620, "Fetch current attempted on invalid cursor record"},
    {12700, "No more records ( End of Cursor )"},
    {12801, "Orvanta QOR Version Mismatch"},
    {12900, "Access Violation Error"},
    {12910, "Primary key size has exceeded limit"},
    {12915, "Accessmode modify not allowed on join statement"},
    {12916, "No primary key for Update, Delete operation"},
    {12920, "Non browse cursor not capable of fetching the record"},
    {12921, "Record cannot be refetched"},
    {12922, "SetCursorInfo is valid only for export and memory cursors"},
    {12923, "SetColInfo is valid only for export, import and memory cursors"},
    {12930, "Update is not allowed on inserted records \n Cursor has to be reopened"},
    {12931, "Delete is not allowed on inserted records \n Cursor has to be reopened"},
    {12940, "Events and confirms are permitted only for \n select and memory cursors"},
    {12941, "Modify not permitted on this cursor"},
    {12942, "Export cursor must have Insert accessmode set"},
    {12943, "Query from form is valid only for Select cursors"},
    {12944, "Query from form is attempted without ACC_QUERY mode bit"},
    {12945, "Cursor access is attempted when not open"},
    {12946, "Update is attempted without ACC_UPD mode bit"},
    {12947, "Insert is attempted without ACC_INS mode bit"},
    {12948, "Delete is attempted without ACC_DEL mode bit"},
    {13000, "Bad Search Key"},
    {13100, "Internal Error"},
    {13150, "Unimplemented function"},
    {13200, "More than 1 Row affected for \n positioned operation"},
    {13300, "No columns are selected for the operation"},
    {13310, "No columns selected for Update operation"},
    {13311, "No columns selected for Insert operation"},
    {13312, "Cursor with 0 columns cannot be accessed"},
    {13320, "Result set has no columns  "},
    {13400, "No cursor is open and results are not built"},
    {13410, "Fetch is attempted when cursor is not opened"},
    {13411, "Fetch next attempted on closed cursor"},
    {13420, "Trigger - Recursive Open not allowed"},
    {13500, "Bad Property Value"},
    {13600, "No object exists with the name given"},
    {13610, "Custom property not set"},
    {13611, "Custom property not read"},
    {13620, "Get Handle -  Object not found "},
    {13621, "Trigger - Object not found"},
    {13630, "Object name not found or column not found"},
    {13700, "Column sequence error"},
    {13710, "ODBC param data buffer mismatch"},
    {13800, "Data is truncated"},
    {13900, "Temp Cursor file error"},
    {13910, "Temp cursor file could not be created"},
    {13911, "Read attempted on closed file"},
    {13912, "Seek failed while reading"},
    {13913, "Read from file failed"},
    {13914, "Seek failed while writing"},
    {13915, "Write failed on file"},
    {13916, "Too many deleted records in the cursor"},
    {14000, "Null device bind error"},
    {14100, "Expression evaluation failed"},
    {14150, "  "},
    {14200, "Illegal Object name"},
    {14210, "Delete Data Stream doesn't find Data Stream"},
    {14211, "Create Data Stream finds the Data Stream already created"},
    {14220, "DBname is not a valid name"},
    {14221, "DB connect - a connection with the name exists"},
    {14222, "DB Disconnect - not a valid name"},
    {14223, "DB Disconnect - No connection exists with the name"},
    {14224, "Set Date Format - invalid connection name"},
    {14225, "Get Date Format - invalid connection name"},
    {14226, "Invalid Connection Name"},
    {14230, "Property name doesn't exist"},
    {14231, "Null string given as name"},
    {14232, "Name has more than 31 characters"},
    {14233, "Name has illegal characters"},
    {14234, "Signature doesn't match"},
    {14235, "Signature is longer than the name"},
    {14300, "Object doesn't exist"},
    {14400, "Trigger error"},
    {14410, "Trigger statement must have literals"},
    {14411, "The cursor in the trigger is non existent or \n triggering a View is attempted"},
    {14412, "The column name in the trigger is not in the cursor"},
    {14413, "For Update or Insert trigger source \n column name is  exprected"},
    {14414, "For Update or Insert trigger source \n column not found"},
    {14415, "For Update or Insert trigger destination \n column name is  exprected"},
    {14416, "For Update or Insert trigger destination \n column not found"},
    {14417, "Insert Update trigger - illegal cursor name or View"},
    {14418, "For Update or Insert trigger destination \n column not found"},
    {14500, "Date format error"},
    {14520, "Failed to convert to display format"},
    {14521, "Failed to convert from display format"},
    {14522, "Failed to convert to ISO format"},
    {14523, "Failed to convert to driver format"},
    {14524, "Failed to convert from driver format"},
    {14525, "Failed to convert to ISO format"},
    {14600, "Cancelled operation"},
    {14700, "Unknown error"},
    {14900, "Sort Internal Error"},
    {14910, "Read failed"},
    {14911, "Allocation failed"},
    {14912, "Open failed"},
    {14913, "Sort key buffer must be less than 1000"},
    {14914, "Write failed"},
    {14915, "Rewind failed"},
    {14916, "Sort List - Column name or number not found "},
    {14917, "Sort List - Column name or number repeated "},
    {14918, "Sort List - Illegal sort attribute. \n Legal values are <i><u><d> "},
    {14919, "Sort List - Precision of the Column exceeds 1000 "},
    {14920, "Sort List - sort key size exceeded 1000 "},
    {14921, "Sort List - sort key size exceeded 1000 "},
    {14922, "Sort List - No columns selected "},
    {15000, "Expression Evaluation Error"},
    {15010, "Syntax error in Expression Columns Definition"},
    {15020, "Syntax error in Expression"},
    {15050, "Atleast one row or column spec should be given for crosstab query"},
    {15060, "Column Validation Failed"},
    {15070, "No expression specified for crosstab cell"},
};

std::string TextOf(int number) {
    for (const ExpectedText& e : kExpected) {
        if (e.number == number) return e.text;
    }
    return "";
}

std::string Message(int16_t code, int16_t size = 400) {
    char buf[400];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(KVGETERRORMSG(code, buf, size), 0);
    return buf;
}

TEST(ErrorTexts, TableHoldsEveryTextExactly) {
    std::map<int, std::string> table;
    for (const StringEntry& e : ErrorTexts()) table[e.id] = e.text;
    EXPECT_EQ(table.size(), std::size(kExpected));
    for (const ExpectedText& e : kExpected) {
        char buf[300];
        LoadString(LibModuleInstance(), static_cast<UINT>(e.number), buf, sizeof buf);
        EXPECT_EQ(std::string(buf), e.text) << e.number;
        EXPECT_EQ(table[e.number], e.text) << e.number;
    }
}

// Every number of the table round-trips: its message is its group's text and
// its own (or, from 50 on within its hundred, its ten's).
TEST(ErrorTexts, EveryNumberRoundTrips) {
    for (const ExpectedText& e : kExpected) {
        int group = e.number - e.number % 100;
        int detail = e.number % 100 >= 50 ? e.number - e.number % 10 : e.number;
        EXPECT_EQ(Message(static_cast<int16_t>(-e.number)), TextOf(group) + "\n\r" + TextOf(detail) + "\n\r")
            << e.number;
    }
}

struct MessageCase {
    int16_t code;
    int16_t size;
    const char* expected;
};

TEST(ErrorTexts, MessageTable) {
    const MessageCase cases[] = {
        {-10651, 100, "Bad  Handle\n\rApplication handle is invalid \n\r"},
        {-10652, 100, "Bad  Handle\n\rApplication handle is invalid \n\r"},
        {-10211, 100, "Bad Argument\n\rBuild cursor - Statement string or connection name is empty\n\r"},
        {-10110, 100, "\n\r\n\r"},
        {-9000, 100, "\n\r\n\r"},
        {-15401, 100, "\n\r\n\r"},
        {-10000, 100, "\n\r\n\r"},
        {-12801, 100, "\n\rOrvanta QOR Version Mismatch\n\r"},
        {-13800, 100, "Data is truncated\n\rData is truncated\n\r"},
        {-10651, 20, ""},
        {-10651, 21, "Bad  Handl\n\r\n\r"},
        {-10651, 26, "Bad  Handle\n\rApplicat\n\r"},
        {-10651, 24, "Bad  Handle\n\rApplic\n\r"},
        {-10651, 23, "Bad  Handle\n\r\n\r"},
    };
    for (const MessageCase& c : cases) {
        EXPECT_EQ(Message(c.code, c.size), c.expected) << c.code << " size " << c.size;
    }
    EXPECT_EQ(KVGETERRORMSG(-10651, nullptr, 100), 0);
    char untouched[4] = "abc";
    EXPECT_EQ(KVGETERRORMSG(-10651, untouched, 0), 0);  // no room for even a terminator
    EXPECT_STREQ(untouched, "abc");
}

TEST(ErrorTexts, MessageEndsInsideTheBuffer) {
    for (int16_t size = 21; size < 120; ++size) {
        char buf[140];
        std::memset(buf, '#', sizeof buf);
        KVGETERRORMSG(-12213, buf, size);
        size_t length = std::strlen(buf);
        EXPECT_LT(length, static_cast<size_t>(size)) << size;
        EXPECT_EQ(buf[size], '#') << size;
        EXPECT_EQ(std::string(buf).substr(length - 2), "\n\r");
    }
}

using ReportTest = CoreTest;

TEST_F(ReportTest, BoxTextCaptionAndStyle) {
    CRtApplication* app = Connect();
    TextBufSet(&app->currentObject, "  QRYORDERS ");
    win::QueueAnswer(IDOK);
    EXPECT_EQ(RtReportError(app, -10651), -10651);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    const win::ShownBox& box = win::ShownBoxes()[0];
    std::string expected = "Error No -10651 - Bad  Handle\n\rApplication handle is invalid \n\r \n\r Error Info: QRYORDERS";
    expected += AllocatorErrorLine();
    EXPECT_EQ(box.text, expected);
    EXPECT_EQ(box.caption, "BVN Error");
    EXPECT_EQ(box.style, MB_OKCANCEL | MB_ICONSTOP | MB_TASKMODAL);
    EXPECT_EQ(box.owner, 0);
    EXPECT_EQ(app->lastError, -10651);
    EXPECT_TRUE(Traces().empty());  // trace level 0

    app->traceLevel = 1;
    win::QueueAnswer(IDCANCEL);
    EXPECT_EQ(RtReportError(app, -10651), kRtCancelled);
    ASSERT_EQ(Traces().size(), 1u);
    EXPECT_EQ(Traces()[0], win::ShownBoxes().back().text);
}

TEST_F(ReportTest, OwnerIsTheCurrentFormsWindow) {
    CRtApplication* app = Connect();
    app->currentForm = AddForm(app, "frm", 0x77);
    RtReportError(app, -10651);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].owner, 0x77);
    EXPECT_EQ(win::ShownBoxes()[0].style, MB_OKCANCEL | MB_ICONSTOP);
}

TEST_F(ReportTest, ExemptCodesPassSilently) {
    CRtApplication* app = Connect();
    app->traceLevel = 100;
    for (int16_t code : {-300, -500, -550, -599, -13800, -13850, -13899}) {
        EXPECT_EQ(RtReportError(app, code), code);
        EXPECT_EQ(app->lastError, code);
    }
    EXPECT_TRUE(win::ShownBoxes().empty());
    EXPECT_TRUE(Traces().empty());
    for (int16_t code : {-301, -600, -499, -13900, -13799}) RtReportError(app, code);
    EXPECT_EQ(win::ShownBoxes().size(), 5u);
}

TEST_F(ReportTest, BoxesOffOnlyTrace) {
    CRtApplication* app = Connect();
    app->env.Flags = 0;
    app->traceLevel = 1;
    TextBufSet(&app->currentObject, "");
    EXPECT_EQ(RtReportError(app, -10211), -10211);
    EXPECT_TRUE(win::ShownBoxes().empty());
    ASSERT_EQ(Traces().size(), 1u);
    EXPECT_EQ(Traces()[0].rfind("Error No -10211 - Bad Argument\n\rBuild cursor - Statement string or connection "
                                "name is empty\n\r ",
                                0),
              0u);
}

TEST_F(ReportTest, LongCurrentObjectShowsItsLast30) {
    CRtApplication* app = Connect();
    std::string object = std::string(20, 'a') + std::string(30, 'z');
    TextBufSet(&app->currentObject, object.c_str());
    RtReportError(app, -10651);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    const std::string& text = win::ShownBoxes()[0].text;
    EXPECT_NE(text.find("Error Info: " + std::string(30, 'z')), std::string::npos);
    EXPECT_EQ(text.find("azzz"), std::string::npos);
}

TEST_F(ReportTest, AllocatorErrorsAreShown) {
    CRtApplication* app = Connect();
    void* p = GuardedAlloc(8, 5);
    GuardedFree(p, 6);
    RtReportError(app, -10651);
    std::string line = "\n\r Internal memory allocation error," + std::to_string(MemStats().errors);
    const std::string& text = win::ShownBoxes().at(0).text;
    EXPECT_EQ(text.substr(text.size() - line.size()), line);
}

TEST_F(ReportTest, DatabaseErrorsCarryTheirDiagnostics) {
    CRtApplication* app = Connect();
    TextBufSet(&app->currentObject, "");
    Diagnostics().push_back({{'4', '2', 'S', '0', '2', 0}, 1, "no such table: t"});
    Diagnostics().push_back({{'0', '1', ' ', '\t', 'X', 0}, -7, "second"});
    RtReportError(app, -11090);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].caption, "SQL DATABASE Error");
    std::string expected = "Error No -11090 - Data Base Error\n\rODBC access resulted in error\n\r ";
    expected += AllocatorErrorLine();
    expected += "\n\r42S02 1--no such table: t\n\r01..X -7--second";
    EXPECT_EQ(win::ShownBoxes()[0].text, expected);
    EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(ReportTest, DiagnosticsBeyondNineteenAreDropped) {
    CRtApplication* app = Connect();
    static std::vector<std::string> messages;
    messages.clear();
    for (int i = 0; i < 25; ++i) messages.push_back("m" + std::to_string(i));
    for (const std::string& m : messages) Diagnostics().push_back({{'H', 'Y', '0', '0', '0', 0}, 0, m.c_str()});
    RtReportError(app, -11000);
    EXPECT_TRUE(Diagnostics().empty());
    const std::string& text = win::ShownBoxes().at(0).text;
    EXPECT_NE(text.find("--m18"), std::string::npos);
    EXPECT_EQ(text.find("--m19"), std::string::npos);
}

TEST_F(ReportTest, DatabaseErrorWithBoxesOffLeavesTheQueue) {
    CRtApplication* app = Connect();
    app->env.Flags = 0;
    Diagnostics().push_back({{'H', 'Y', '0', '0', '0', 0}, 0, "kept"});
    RtReportError(app, -11090);
    EXPECT_EQ(Diagnostics().size(), 1u);
    EXPECT_TRUE(win::ShownBoxes().empty());
}

// Without the 1000-byte work text the box is built in a 200-byte local text and
// stays inside it, however long the message and the diagnostics.
TEST_F(ReportTest, BoxTextStaysInsideTheLocalText) {
    CRtApplication* app = Connect();
    TextBufSet(&app->currentObject, std::string(40, 'o').c_str());
    static const std::string longMessage(600, 'd');
    for (int i = 0; i < 5; ++i) Diagnostics().push_back({{'H', 'Y', '0', '0', '0', 0}, 12345, longMessage.c_str()});
    GuardedFailNextAllocations(1);
    RtReportError(app, -11090);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_LT(win::ShownBoxes()[0].text.size(), 200u);
    EXPECT_EQ(win::ShownBoxes()[0].text.rfind("Error No -11090 - Data Base Error", 0), 0u);

    win::ClearShownBoxes();
    for (int i = 0; i < 5; ++i) Diagnostics().push_back({{'H', 'Y', '0', '0', '0', 0}, 12345, longMessage.c_str()});
    RtReportError(app, -11090);
    EXPECT_LE(win::ShownBoxes().at(0).text.size(), 900u);
    EXPECT_GT(win::ShownBoxes().at(0).text.size(), 800u);
}

TEST_F(ReportTest, CommonReturnTracesCountsAndClears) {
    CRtApplication* app = Connect();
    app->traceLevel = 9;
    app->minorState = 5;
    int32_t major = app->majorState;
    TextBufSet(&app->currentObject, "X");
    EXPECT_EQ(ApiReturn(app, 0), 0);
    ASSERT_EQ(Traces().size(), 1u);
    EXPECT_EQ(Traces()[0], " ----  return = 0");
    EXPECT_EQ(app->majorState, major + 1);
    EXPECT_EQ(app->minorState, 0);
    EXPECT_STREQ(app->currentObject.c_str(), "");
    app->traceLevel = 8;
    EXPECT_EQ(ApiReturn(app, 0), 0);
    EXPECT_EQ(Traces().size(), 1u);
    app->traceLevel = 9;
    EXPECT_EQ(ApiReturn(app, -300), -300);
    EXPECT_EQ(Traces().back(), " ----  return = -300");
    EXPECT_TRUE(win::ShownBoxes().empty());
    win::QueueAnswer(IDCANCEL);
    EXPECT_EQ(ApiReturn(app, -10651), kRtCancelled);
}

}  // namespace
}  // namespace rttest
