// Message boxes answered from the queue, or by a display driver, and recorded.
#include <gtest/gtest.h>

#include "win/kernel.h"

namespace {

// The tests feed answers to message boxes and then read back what was recorded about each box. An
// answer comes from the driver if one is set, otherwise from the front of the queue, and falls
// back to the box's first button. Queue, record and driver are shared by the whole process, so the
// fixture clears all three before and after each test.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::ClearAnswers();
        win::ClearShownBoxes();
        win::SetMessageBoxDriver(nullptr);
    }
    // Running the same reset afterwards keeps leftover answers or a driver from reaching later
    // tests in this program.
    void TearDown() override { SetUp(); }
};

TEST_F(MessageBoxTest, QueuedCancelIsAnsweredAndRecorded) {
    win::QueueAnswer(IDCANCEL);
    EXPECT_EQ(MessageBox(0x0042, "Save changes?", "Narvel", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    const win::ShownBox& box = win::ShownBoxes()[0];
    EXPECT_EQ(box.owner, 0x0042);
    EXPECT_EQ(box.text, "Save changes?");
    EXPECT_EQ(box.caption, "Narvel");
    // The style packs the icon and the button set into one number, so each part is masked out
    // before it is compared.
    EXPECT_EQ(box.style & MB_ICONMASK, MB_ICONQUESTION);
    EXPECT_EQ(box.style & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_EQ(box.kind, "MessageBox");
    EXPECT_EQ(box.answer, IDCANCEL);
}

TEST_F(MessageBoxTest, WithoutAUsableAnswerTheFirstButtonIsPressed) {
    struct Row {
        UINT style;
        int first;
    } rows[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_YESNOCANCEL, IDYES},
        {MB_YESNO, IDYES},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_YESNO | MB_DEFBUTTON2 | MB_ICONSTOP, IDYES},
    };
    // Each style is shown three times: with an empty queue, with an answer of 0, and with a button
    // that the box does not have.
    for (const Row& r : rows) {
        // The default-button and icon bits do not matter here: MB_DEFBUTTON2 still gives IDYES.
        EXPECT_EQ(win::FirstButton(r.style), r.first);
        EXPECT_EQ(MessageBox(0, "empty queue", "t", r.style), r.first) << r.style;
        win::QueueAnswer(0);
        EXPECT_EQ(MessageBox(0, "button 0", "t", r.style), r.first) << r.style;
        // IDIGNORE is 5 and is foreign to all the boxes but Abort/Retry/Ignore; there 5 + 2 = 7
        // gives IDNO instead.
        win::QueueAnswer(IDIGNORE + (r.first == IDABORT ? 2 : 0));  // a button the box lacks
        EXPECT_EQ(MessageBox(0, "foreign button", "t", r.style), r.first) << r.style;
    }
    // Boxes with unusable answers are recorded too: 3 for each of the 7 rows, 21 in all.
    EXPECT_EQ(win::ShownBoxes().size(), 3 * std::size(rows));
}

TEST_F(MessageBoxTest, AnswersAreTakenInOrder) {
    win::QueueAnswer(IDNO);
    win::QueueAnswer(win::DialogAnswer{IDOK, "/tmp/file.dbf"});
    EXPECT_EQ(MessageBox(0, "first", "c", MB_YESNOCANCEL), IDNO);
    win::DialogAnswer next;
    // The message box took only the first entry, so the second is still there, with its text, for
    // a direct take.
    ASSERT_TRUE(win::TakeAnswer(&next));
    EXPECT_EQ(next.button, IDOK);
    EXPECT_EQ(next.text, "/tmp/file.dbf");
    EXPECT_FALSE(win::TakeAnswer(&next));
}

TEST_F(MessageBoxTest, NullCaptionReadsError) {
    MessageBox(0, nullptr, nullptr, MB_OK);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].caption, "Error");
    // Null text is recorded as an empty string, without the replacement that the caption gets.
    EXPECT_EQ(win::ShownBoxes()[0].text, "");
}

// The driver is a plain function pointer and can't capture a counter, so the count is global and
// the test resets it.
int g_driverCalls = 0;
int RetryDriver(HWND, LPCSTR text, LPCSTR caption, UINT) {
    ++g_driverCalls;
    EXPECT_STREQ(text, "Disk not ready");
    EXPECT_STREQ(caption, "Import");
    return IDRETRY;
}

TEST_F(MessageBoxTest, ADriverAnswersAndTheBoxIsStillRecorded) {
    g_driverCalls = 0;
    // A decoy: if the queue were asked before the driver, the box would return IDCANCEL instead of
    // IDRETRY.
    win::QueueAnswer(IDCANCEL);
    win::SetMessageBoxDriver(&RetryDriver);
    EXPECT_EQ(MessageBox(7, "Disk not ready", "Import", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(g_driverCalls, 1);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].answer, IDRETRY);
    win::DialogAnswer left;
    EXPECT_TRUE(win::TakeAnswer(&left));  // the queue was not used
}

TEST_F(MessageBoxTest, OtherDialogsShareTheRecord) {
    // The record is not tied to MessageBox; the kind tells which call an entry came from.
    win::RecordShownBox({0, "", "Open", 0, "GetOpenFileName", IDOK});
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].kind, "GetOpenFileName");
    win::ClearShownBoxes();
    EXPECT_TRUE(win::ShownBoxes().empty());
}

}  // namespace
