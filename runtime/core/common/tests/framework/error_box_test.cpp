// Error texts from KVPRS30's string table and the framework's error boxes:
// caption "Orvanta Error", stop icon, OK and Cancel, Cancel -> -500.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "framework_fixtures.h"
#include "kvcommon/error_box.h"
#include "kvlib/app.h"
#include "kvtest/env.h"
#include "win/kernel.h"

namespace {

// Checks error texts and error boxes against a small string table registered for the module
// KVPRS30. The text tests load the group and detail lines straight into a buffer. The box tests
// add a connected application and an object and go through ShowError: the answer is queued first,
// and the recorded boxes are read afterwards. Answers and boxes outlive a single test, so the box
// fixture clears both before it starts.
const std::string kGroup28 = "Group two hundred, 28 chars.";
const std::string kDetail28 = "Detail two-o-one, 28 chars..";

// Two entries borrow the characters of the strings above, which therefore must be defined first
// and stay unchanged.
const StringEntry kStrings[] = {
    {0, "General error"},    {50, "Detail fifty"},     {100, "Group one hundred"}, {150, "Detail one fifty"},
    {200, kGroup28.c_str()}, {201, kDetail28.c_str()}, {1700, "Last group"},
};

class ErrorTextTest : public kvtest::SandboxTest {
protected:
    // ErrorBoxTest inherits this function, so the table is registered once for each of the two
    // suites.
    static void SetUpTestSuite() {
        HINSTANCE module = win::RegisterModule("KVPRS30");
        win::RegisterStringTable(module, kStrings);
    }
};

std::string Text(int32_t code, int32_t size = 198) {
    char buffer[400];
    // The fill makes a missing terminator or an untouched buffer visible, since the result would
    // then begin with or run on into z's. The size passed in must not exceed 400.
    std::memset(buffer, 'z', sizeof buffer);
    LoadErrorText(code, buffer, size);
    return buffer;
}

TEST_F(ErrorTextTest, GroupAndDetailLines) {
    // For -16157 the part above 16000 is 157: entry 100 gives the group line and entry 150 the
    // detail line. Where both are the same entry, as for -16100, its text appears twice.
    const struct {
        int32_t code;
        const char* text;
    } cases[] = {
        {-16157, "Group one hundred\n\rDetail one fifty\n\r"},  // x50..x99 share texts by tens
        {-16150, "Group one hundred\n\rDetail one fifty\n\r"},
        {-16100, "Group one hundred\n\rGroup one hundred\n\r"},
        {-16123, "Group one hundred\n\r\n\r"},  // a missing detail adds nothing
        {-16057, "General error\n\rDetail fifty\n\r"},
        {-16000, "General error\n\rGeneral error\n\r"},
        {-15999, "General error\n\rGeneral error\n\r"},  // outside the range: its first code
        {-17701, "General error\n\rGeneral error\n\r"},
        {-17700, "Last group\n\rLast group\n\r"},
        {-100, "General error\n\rGeneral error\n\r"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.code), c.text) << c.code;
}

TEST_F(ErrorTextTest, SmallBuffers) {
    EXPECT_EQ(Text(-16157, 20), "");
    EXPECT_EQ(Text(-16157, 21), "Group one h\n\r");        // 11 characters of the group, no room for more
    EXPECT_EQ(Text(-16157, 29), "Group one hundred\n\r");  // 10 bytes left: no detail
    // The group line takes 19 characters, so 30 leaves 11 bytes: 5 go to the detail and 2 to its
    // line end. Size 32 leaves 13 and lets 7 through.
    EXPECT_EQ(Text(-16157, 30), "Group one hundred\n\rDetai\n\r");
    EXPECT_EQ(Text(-16157, 32), "Group one hundred\n\rDetail \n\r");
    LoadErrorText(-16157, nullptr, 100);  // nothing happens
    // The length has to stay below the size, not equal it, to leave room for the terminator.
    for (int32_t size = 21; size < 60; ++size) EXPECT_LT(static_cast<int32_t>(Text(-16157, size).size()), size);
}

class ErrorBoxTest : public ErrorTextTest {
protected:
    void SetUp() override {
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&app_, &version), 0);
        object_ = std::make_unique<PrsObject>(app_);
        win::ClearShownBoxes();
        win::ClearAnswers();
    }
    void TearDown() override {
        // The object goes before the disconnect, while its application still exists.
        object_.reset();
        KVDISCONNECT(app_);
        win::ClearAnswers();
    }
    RtHandle app_ = 0;
    std::unique_ptr<PrsObject> object_;
};

TEST_F(ErrorBoxTest, CancelTurnsTheResultIntoMinus500) {
    ASSERT_TRUE(object_->AppEnv()->Flags & kAppFlagErrorBoxes);  // a new application shows error boxes
    win::QueueAnswer(IDCANCEL);
    EXPECT_EQ(object_->ShowError(-16157, nullptr), kErrUserCancelled);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    const win::ShownBox& box = win::ShownBoxes()[0];
    EXPECT_EQ(box.caption, "Orvanta Error");
    EXPECT_EQ(box.style, MB_ICONSTOP | MB_OKCANCEL);
    EXPECT_EQ(box.text, "Error No -16157 - Group one hundred\n\rDetail one fifty\n\r ");
}

TEST_F(ErrorBoxTest, OkKeepsTheCodeAndInformationIsShown) {
    win::QueueAnswer(IDOK);
    EXPECT_EQ(object_->ShowError(-16157, "  table ORDERS \t"), -16157);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    // The blanks and the tab around the information are trimmed before it is shown and stored.
    EXPECT_EQ(win::ShownBoxes()[0].text,
              "Error No -16157 - Group one hundred\n\rDetail one fifty\n\r \n\r Error Info: table ORDERS");
    EXPECT_STREQ(object_->ErrorInfoText()->c_str(), "table ORDERS");
    // Without a new text the owner's information stays and is shown again.
    EXPECT_EQ(object_->ShowError(-16157, nullptr), -16157);
    EXPECT_NE(win::ShownBoxes().back().text.find("Error Info: table ORDERS"), std::string::npos);
}

TEST_F(ErrorBoxTest, LongInformationKeepsItsEndWithinTheLimit) {
    std::string info;
    for (int i = 0; i < 300; ++i) info += static_cast<char>('a' + i % 26);
    std::string message = kGroup28 + "\n\r" + kDetail28 + "\n\r";
    // Two texts of 28 characters and two line ends of 2 make 60; the cut expected below depends on
    // this length.
    ASSERT_EQ(message.size(), 60u);
    EXPECT_EQ(object_->ShowError(-16201, info.c_str()), -16201);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    // Of the 300 characters the last 100 remain. The repeating alphabet makes a wrong cut show:
    // index 200 holds an 's', as 200 % 26 is 18.
    EXPECT_EQ(win::ShownBoxes()[0].text, "Error No -16201 - " + message + " \n\r Error Info: " + info.substr(200));
}

TEST_F(ErrorBoxTest, CodesThatAreNotReported) {
    for (int16_t code : {0, 5, -300, -500, -517, -599}) {
        // Cancel is queued so that a box shown by mistake would change the result to -500. For the
        // code -500 itself only the empty box list below can tell.
        win::QueueAnswer(IDCANCEL);
        EXPECT_EQ(object_->ShowError(code, "info"), code) << code;
        // The answer was not used up and would otherwise be taken by the box for -600.
        win::ClearAnswers();
    }
    EXPECT_TRUE(win::ShownBoxes().empty());
    EXPECT_EQ(object_->ShowError(-600, nullptr), -600);  // just outside -5xx: reported
    EXPECT_EQ(win::ShownBoxes().size(), 1u);
}

TEST_F(ErrorBoxTest, NoBoxWhenTheApplicationShowsNone) {
    object_->AppEnv()->Flags &= ~kAppFlagErrorBoxes;
    win::QueueAnswer(IDCANCEL);
    EXPECT_EQ(object_->ShowError(-16157, nullptr), -16157);
    EXPECT_TRUE(win::ShownBoxes().empty());
}

HWND OwnerWindow() { return 77; }

TEST_F(ErrorBoxTest, TheProgramNamesTheOwnerWindow) {
    SetErrorBoxOwnerProc(OwnerWindow);
    object_->ShowError(-16157, nullptr);
    // The owner function is global state. It is reset before the assertions, because a failing
    // ASSERT leaves the test at once and would carry it into later tests.
    SetErrorBoxOwnerProc(nullptr);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].owner, 77);
}

}  // namespace
