// Error texts and the error report: every text of the string table, the
// two-line messages with their group and ten rules, the buffer bounds, and the
// error box with its caption, diagnostics, exemptions and Cancel.
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "error_texts.h"
#include "guarded_memory.h"
#include "kv/rt_errors.h"
#include "kvlib/errors.h"
#include "lib_module.h"

namespace rttest {
namespace {

// These tests check the message function KVGETERRORMSG and the reporting calls RtReportError and
// ApiReturn against a golden list and literal texts. Expected parses the golden file and TextOf
// looks up single rows, while Message runs the export on a prefilled buffer. The ReportTest cases
// connect an application, set its current object, trace level, flags and queued diagnostics, and
// then make the report. Afterwards they read back the recorded boxes, the traces and what is left
// in the diagnostics queue. A box answer has to be queued before the call that shows the box.
struct ExpectedText {
    int number;
    std::string text;
};

// The texts of the string table as they must read, from the golden list.
const std::vector<ExpectedText>& Expected() {
    // The lambda runs on the first call only, so the file is parsed once. A file that cannot be
    // opened gives an empty list, which TableHoldsEveryTextExactly turns into a failure that
    // prints the path.
    static const std::vector<ExpectedText> rows = [] {
        std::vector<ExpectedText> out;
        std::ifstream in(KV_ERROR_TEXTS_GOLDEN);
        std::string line;
        while (std::getline(in, line)) {
            // A row is a number, a tab and the text; blank lines, lines starting with # and,
            // below, lines without a tab are skipped.
            if (line.empty() || line[0] == '#') continue;
            size_t tab = line.find('\t');
            if (tab == std::string::npos) continue;
            std::string text;
            for (size_t i = tab + 1; i < line.size(); ++i) {
                // Only a backslash followed by n becomes a line break; any other backslash stays
                // as it stands. The length check keeps a backslash at the very end of a line from
                // looking past it.
                if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
                    text += '\n';
                    ++i;
                } else {
                    text += line[i];
                }
            }
            // std::stoi throws when no number stands before the tab, so a malformed row stops the
            // test instead of being dropped.
            out.push_back({std::stoi(line.substr(0, tab)), text});
        }
        return out;
    }();
    return rows;
}

// A number without a row gives an empty text. EveryNumberRoundTrips relies on this, as a group
// without a text of its own must still produce an empty first line.
std::string TextOf(int number) {
    for (const ExpectedText& e : Expected()) {
        if (e.number == number) return e.text;
    }
    return "";
}

// The size must not exceed 400, the length of the local buffer. The # fill makes sure that an
// empty result was really written by the call and is not a zero left on the stack.
std::string Message(int16_t code, int16_t size = 400) {
    char buf[400];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(KVGETERRORMSG(code, buf, size), 0);
    return buf;
}

TEST(ErrorTexts, TableHoldsEveryTextExactly) {
    std::map<int, std::string> table;
    for (const StringEntry& e : ErrorTexts()) table[e.id] = e.text;
    ASSERT_FALSE(Expected().empty()) << KV_ERROR_TEXTS_GOLDEN;
    // The counts are compared before the loop because table[e.number] inserts an empty entry for a
    // missing number. Equal counts plus a match on every golden row leave no room for an extra
    // text in the table.
    EXPECT_EQ(table.size(), Expected().size());
    for (const ExpectedText& e : Expected()) {
        char buf[300];
        // The same text is read a second time as a string resource of the library module. A text
        // must stay under 300 characters to be compared whole.
        LoadString(LibModuleInstance(), static_cast<UINT>(e.number), buf, sizeof buf);
        EXPECT_EQ(std::string(buf), e.text) << e.number;
        EXPECT_EQ(table[e.number], e.text) << e.number;
    }
}

// Every number of the table round-trips: its message is its group's text and
// its own (or, from 50 on within its hundred, its ten's).
TEST(ErrorTexts, EveryNumberRoundTrips) {
    for (const ExpectedText& e : Expected()) {
        // For 10651 the group is 10651 - 51 = 10600 and, as 51 is at least 50, the detail is 10651
        // - 1 = 10650. For 10211 the group is 10200 and the detail stays 10211. The message
        // function takes the number negated.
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
    // A missing text leaves its line empty, so -10110 gives two bare line ends and -12801 an empty
    // first line. The small sizes pin the cutting: 20 bytes give nothing and 21 give ten
    // characters of the group text. The detail gets 8 characters at 26 bytes and 6 at 24, but at
    // 23 it is left out altogether.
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
    // The loop starts at 21 because 20 bytes give an empty message, for which length - 2 below
    // would wrap around and substr would throw.
    for (int16_t size = 21; size < 120; ++size) {
        char buf[140];
        std::memset(buf, '#', sizeof buf);
        KVGETERRORMSG(-12213, buf, size);
        size_t length = std::strlen(buf);
        EXPECT_LT(length, static_cast<size_t>(size)) << size;
        // The buffer is longer than the largest size tried, 119, so the byte just behind the
        // stated size can be checked for a stray write.
        EXPECT_EQ(buf[size], '#') << size;
        EXPECT_EQ(std::string(buf).substr(length - 2), "\n\r");
    }
}

using ReportTest = CoreTest;

TEST_F(ReportTest, BoxTextCaptionAndStyle) {
    CRtApplication* app = Connect();
    // The blanks around the name must be gone in the box, which shows QRYORDERS alone.
    TextBufSet(&app->currentObject, "  QRYORDERS ");
    win::QueueAnswer(IDOK);
    EXPECT_EQ(RtReportError(app, -10651), -10651);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    const win::ShownBox& box = win::ShownBoxes()[0];
    std::string expected =
        "Error No -10651 - Bad  Handle\n\rApplication handle is invalid \n\r \n\r Error Info: QRYORDERS";
    // This tail depends on the allocator's current error count, so it is built at run time instead
    // of being part of the literal.
    expected += AllocatorErrorLine();
    EXPECT_EQ(box.text, expected);
    EXPECT_EQ(box.caption, "BVN Error");
    // Without a current form the box has no owner window and is made task modal instead;
    // OwnerIsTheCurrentFormsWindow shows the style without that flag.
    EXPECT_EQ(box.style, MB_OKCANCEL | MB_ICONSTOP | MB_TASKMODAL);
    EXPECT_EQ(box.owner, 0);
    EXPECT_EQ(app->lastError, -10651);
    EXPECT_TRUE(Traces().empty());  // trace level 0

    app->traceLevel = 1;
    win::QueueAnswer(IDCANCEL);
    // Cancel replaces the error code by kRtCancelled, while OK above returned the code itself. The
    // trace is written either way and carries the box text.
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
    // The samples cover the single code -300 and both ends of the ranges -500 to -599 and -13800
    // to -13899. These codes are still stored in lastError, and even trace level 100 writes
    // nothing for them.
    for (int16_t code : {-300, -500, -550, -599, -13800, -13850, -13899}) {
        EXPECT_EQ(RtReportError(app, code), code);
        EXPECT_EQ(app->lastError, code);
    }
    EXPECT_TRUE(win::ShownBoxes().empty());
    EXPECT_TRUE(Traces().empty());
    // These are the direct neighbours of the exempt codes, so a limit that is off by one changes
    // the count of five boxes.
    for (int16_t code : {-301, -600, -499, -13900, -13799}) RtReportError(app, code);
    EXPECT_EQ(win::ShownBoxes().size(), 5u);
}

TEST_F(ReportTest, BoxesOffOnlyTrace) {
    CRtApplication* app = Connect();
    // Flags of 0 switch the boxes off; the code is still returned and the text still traced.
    app->env.Flags = 0;
    app->traceLevel = 1;
    TextBufSet(&app->currentObject, "");
    EXPECT_EQ(RtReportError(app, -10211), -10211);
    EXPECT_TRUE(win::ShownBoxes().empty());
    ASSERT_EQ(Traces().size(), 1u);
    // A result of 0 from rfind with start position 0 means that the trace begins with this text.
    // What follows it is left open, as the allocator line may come there.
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
    // An a directly before the z run would mean that more than 30 characters were kept.
    EXPECT_EQ(text.find("azzz"), std::string::npos);
}

TEST_F(ReportTest, AllocatorErrorsAreShown) {
    CRtApplication* app = Connect();
    void* p = GuardedAlloc(8, 5);
    // The block was allocated with tag 5, so freeing it with tag 6 raises the error count that the
    // report must show as its last line.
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
    // The blank and the tab in the second state are shown as dots, giving 01..X. Each record
    // prints as state, native number, two dashes and message, after the allocator line.
    Diagnostics().push_back({{'0', '1', ' ', '\t', 'X', 0}, -7, "second"});
    RtReportError(app, -11090);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].caption, "SQL DATABASE Error");
    std::string expected = "Error No -11090 - Data Base Error\n\rODBC access resulted in error\n\r ";
    expected += AllocatorErrorLine();
    expected += "\n\r42S02 1--no such table: t\n\r01..X -7--second";
    EXPECT_EQ(win::ShownBoxes()[0].text, expected);
    // Showing the box uses the records up, so they cannot turn up again in the next report.
    EXPECT_TRUE(Diagnostics().empty());
}

TEST_F(ReportTest, DiagnosticsBeyondNineteenAreDropped) {
    CRtApplication* app = Connect();
    static std::vector<std::string> messages;
    messages.clear();
    // All 25 strings are made before the first c_str() is taken, because a growing vector moves
    // its strings and would leave earlier pointers dangling.
    for (int i = 0; i < 25; ++i) messages.push_back("m" + std::to_string(i));
    for (const std::string& m : messages) Diagnostics().push_back({{'H', 'Y', '0', '0', '0', 0}, 0, m.c_str()});
    RtReportError(app, -11000);
    EXPECT_TRUE(Diagnostics().empty());
    const std::string& text = win::ShownBoxes().at(0).text;
    // m0 to m18 are the 19 records shown. The rest are missing from the text, yet the queue is
    // emptied all the same.
    EXPECT_NE(text.find("--m18"), std::string::npos);
    EXPECT_EQ(text.find("--m19"), std::string::npos);
}

TEST_F(ReportTest, DatabaseErrorWithBoxesOffLeavesTheQueue) {
    CRtApplication* app = Connect();
    app->env.Flags = 0;
    Diagnostics().push_back({{'H', 'Y', '0', '0', '0', 0}, 0, "kept"});
    RtReportError(app, -11090);
    // With no box to show them the records stay queued, unlike in
    // DatabaseErrorsCarryTheirDiagnostics.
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
    // This comes after TextBufSet so that the one failure hits the work text of the report and not
    // the setting of the current object.
    GuardedFailNextAllocations(1);
    RtReportError(app, -11090);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_LT(win::ShownBoxes()[0].text.size(), 200u);
    EXPECT_EQ(win::ShownBoxes()[0].text.rfind("Error No -11090 - Data Base Error", 0), 0u);

    // The single failure is spent, so the same input now gets the work text and fills 801 to 900
    // characters. Clearing the boxes makes at(0) the new one.
    win::ClearShownBoxes();
    for (int i = 0; i < 5; ++i) Diagnostics().push_back({{'H', 'Y', '0', '0', '0', 0}, 12345, longMessage.c_str()});
    RtReportError(app, -11090);
    EXPECT_LE(win::ShownBoxes().at(0).text.size(), 900u);
    EXPECT_GT(win::ShownBoxes().at(0).text.size(), 800u);
}

TEST_F(ReportTest, CommonReturnTracesCountsAndClears) {
    CRtApplication* app = Connect();
    // Level 9 is the lowest that traces the return value; the same call at level 8 below adds no
    // trace.
    app->traceLevel = 9;
    app->minorState = 5;
    int32_t major = app->majorState;
    TextBufSet(&app->currentObject, "X");
    EXPECT_EQ(ApiReturn(app, 0), 0);
    ASSERT_EQ(Traces().size(), 1u);
    EXPECT_EQ(Traces()[0], " ----  return = 0");
    // Each return moves majorState on by one, resets minorState and clears the current object, so
    // the next call starts without the old name.
    EXPECT_EQ(app->majorState, major + 1);
    EXPECT_EQ(app->minorState, 0);
    EXPECT_STREQ(app->currentObject.c_str(), "");
    app->traceLevel = 8;
    EXPECT_EQ(ApiReturn(app, 0), 0);
    EXPECT_EQ(Traces().size(), 1u);
    app->traceLevel = 9;
    // -300 is an exempt code, so it passes through without a box, whereas -10651 below goes
    // through the report and takes on its Cancel answer.
    EXPECT_EQ(ApiReturn(app, -300), -300);
    EXPECT_EQ(Traces().back(), " ----  return = -300");
    EXPECT_TRUE(win::ShownBoxes().empty());
    win::QueueAnswer(IDCANCEL);
    EXPECT_EQ(ApiReturn(app, -10651), kRtCancelled);
}

}  // namespace
}  // namespace rttest
