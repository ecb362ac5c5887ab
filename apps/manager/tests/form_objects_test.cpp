// The form, control and grid-control objects: sections, controls under a
// form or its section, detaching, and the events turned into handlers.
#include <gtest/gtest.h>

#include "form_objects.h"
#include "kvtest/env.h"

using namespace narvel;

namespace {

// Gives each test an application object to create forms under. It is made in SetUp, so a failure
// there stops the test before its body runs.
class FormObjectsTest : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        // The count belongs to the shared run-time context and not to app_, so it is set to zero
        // before Create to give each test the same start.
        RuntimeContext().connectCount = 0;
        ASSERT_EQ(app_.Create("Narvel", 0, 0), 0);
    }
    CAppObject app_;
};

// Follows one form from creation to deletion. The order matters: the section and control checks
// need the live object, and the calls after DeleteObject show what the same CFormObject answers
// once it is empty.
TEST_F(FormObjectsTest, SectionsAndControls) {
    CFormObject form;
    ASSERT_GE(form.CreateObject(&app_, "frmTest", nullptr, nullptr), 0);
    ASSERT_NE(form.object, nullptr);
    // Nothing has been added yet, so creating the form makes the one section with id 500 by
    // itself.
    ASSERT_EQ(form.sections.size(), 1u);
    EXPECT_EQ(form.sections[0].id, 500);
    EXPECT_NE(form.GetChildHandle(500, 0, true), nullptr);
    // The same section can be reached in two ways: 501 with row 1 and false gives the handle that
    // 500 with row 0 and true gives.
    EXPECT_EQ(form.GetChildHandle(501, 1, false), form.GetChildHandle(500, 0, true));
    EXPECT_EQ(form.GetChildHandle(1, 0, true), nullptr);
    int16_t id = 0;
    ASSERT_GE(CDataObject::GetObjectProperty(form.GetChildHandle(500, 0, true), "ChildID", &id, sizeof id), 0);
    EXPECT_EQ(id, 500);
    // The detail section exists: adding it again is refused.
    EXPECT_EQ(form.AddSection(500, 0, true, nullptr), kErrMissing);
    EXPECT_EQ(form.AddSection(2, 1, true, nullptr), 0);  // the group header of row 1
    // The section added as 2 for row 1 is found under id 3, so a lookup must use the resulting id
    // and not the number passed to AddSection.
    EXPECT_NE(form.GetChildHandle(3, 0, true), nullptr);
    // A second create on a live object is refused and leaves the form in place, as the steps below
    // still use it.
    EXPECT_EQ(form.CreateObject(&app_, "again", nullptr, nullptr), kErrAlreadyOpen);

    // A control goes into the section named, with its binding text.
    PrsObPtr text = nullptr;
    ASSERT_GE(form.CreateControlObject("txtA", 0x6050, nullptr, "col1", 500, nullptr, &text), 0);
    PrsObPtr parent = nullptr;
    // With 4 as its selector the call gives the object's parent, which must be the section and not
    // the form itself.
    ASSERT_GE(PRSGETOBJECT(text, 4, &parent), 0);
    EXPECT_EQ(parent, form.GetChildHandle(500, 0, true));
    char binding[32] = {};
    ASSERT_GE(CDataObject::GetObjectProperty(text, "BindList", binding, sizeof binding), 0);
    EXPECT_STREQ(binding, "col1");
    // Nothing was loaded: unloading leaves the form alone.
    EXPECT_EQ(form.UnloadForm(), 0);
    // Deleting clears both the handle and the section list. From here on the calls answer
    // kErrMissing, a second delete included, so deleting twice does no harm.
    EXPECT_EQ(form.DeleteObject(), 0);
    EXPECT_EQ(form.object, nullptr);
    EXPECT_EQ(form.LoadForm(0, 0), kErrMissing);
    EXPECT_EQ(form.UnloadForm(), kErrMissing);
    EXPECT_TRUE(form.sections.empty());
    EXPECT_EQ(form.DeleteObject(), kErrMissing);
}

// Here the object is made directly in the run-time and only then found by name, so the CFormObject
// has a handle but an empty section list. That is the case in which a control has to fall back to
// the form.
TEST_F(FormObjectsTest, AFormWithoutSectionsHoldsItsControls) {
    CFormObject form;
    // A form made by someone else has no section entries here.
    PrsObPtr bare = nullptr;
    ASSERT_GE(PRSCREATEOBJECT(app_.object, "frmBare", 0x3C00, nullptr, 0, nullptr, &bare), 0);
    ASSERT_GE(form.LocateObject(&app_, "frmBare"), 0);
    EXPECT_EQ(form.object, bare);
    // Locating again while a handle is held is refused with kErrMissing, whereas a second
    // CreateObject in the test above gives kErrAlreadyOpen.
    EXPECT_EQ(form.LocateObject(&app_, "frmBare"), kErrMissing);
    EXPECT_EQ(form.GetChildHandle(500, 0, true), nullptr);
    CControlObject control;
    // A null form is refused and leaves the control unused, so the same object can be created
    // properly on the next line.
    EXPECT_EQ(control.Create(nullptr, "x", 0x6050, nullptr, nullptr, 500, nullptr), kErrMissing);
    // Section 500 is asked for but this form has none, so the control is put directly under the
    // form, as the parent check below confirms.
    ASSERT_GE(control.Create(&form, "txtB", 0x6050, nullptr, "col2", 500, nullptr), 0);
    PrsObPtr parent = nullptr;
    ASSERT_GE(PRSGETOBJECT(control.object, 4, &parent), 0);
    EXPECT_EQ(parent, form.object);
    EXPECT_EQ(control.Create(&form, "txtC", 0x6050, nullptr, nullptr, 500, nullptr), kErrAlreadyOpen);
    // Its window counts as present: it stays.
    EXPECT_EQ(control.Detach(), kErrWindowPresent);
    // Clearing the flag is what lets Detach succeed; with it set, the call above gave
    // kErrWindowPresent and kept the control.
    control.flags &= ~kFlagWindow;
    EXPECT_EQ(control.Detach(), 0);
}

// The error codes on an empty form differ by method: ClearForm answers kErrMissing, while
// detaching and setting the current form answer -1. Callers should test for the value of the
// method they use.
TEST_F(FormObjectsTest, DetachingForms) {
    CFormObject none;
    EXPECT_EQ(none.DetachForm(), -1);
    EXPECT_EQ(none.ClearForm(), kErrMissing);
    EXPECT_EQ(none.SetCurrentForm(), -1);
    EXPECT_EQ(none.DetachControl("x"), -1);
    // A borrowed form is only forgotten: the handle is never handed to the
    // run-time.
    CFormObject borrowed;
    borrowed.borrowed = 1;
    // The handle is made up, which works only because a borrowed form is dropped without a
    // run-time call. Detaching then resets the name and the borrowed mark.
    borrowed.runtimeHandle = 0x7FFF0001;
    borrowed.formName = "frmX";
    EXPECT_EQ(borrowed.DetachForm(), 0);
    EXPECT_EQ(borrowed.formName, "");
    EXPECT_EQ(borrowed.borrowed, 0);
    // Constructing from a name that no loaded form has does not fail; it leaves an object that is
    // not marked as borrowed.
    CFormObject missing("NoSuchForm", 0);
    EXPECT_EQ(missing.borrowed, 0);
    CReportObject report;
    EXPECT_EQ(report.classId, 0x4000);
}

// Overrides the handlers and writes down each call as a label with its arguments, so one list
// shows which handler ran, in what order and with which values. Handlers without a name of their
// own are labelled with their event number.
class RecordingGrid : public CGridControlObject {
public:
    std::vector<std::string> calls;
    void Note(const std::string& s) { calls.push_back(s); }
    // Puts a space before each number so the result can follow a label directly: N(65, 2) gives "
    // 65 2".
    static std::string N(int32_t a, int32_t b) { return " " + std::to_string(a) + " " + std::to_string(b); }
    void OnClicked(int16_t a, int16_t b, int16_t c) override { Note("Clicked" + N(a, b) + " " + std::to_string(c)); }
    void OnDblClicked(int16_t a, int16_t b, int16_t c) override { Note("Dbl" + N(a, b) + " " + std::to_string(c)); }
    void OnEvent7005(int16_t, int16_t, int16_t) override { Note("7005"); }
    void OnEvent7006(int16_t, int16_t, int16_t) override { Note("7006"); }
    void OnEnterObject() override { Note("Enter"); }
    void OnLeaveObject() override { Note("Leave"); }
    void OnEvent7010() override { Note("7010"); }
    void OnKeyDown(int16_t k, int32_t s) override { Note("KeyDown" + N(k, s)); }
    void OnKeyUp(int16_t k, int32_t s) override { Note("KeyUp" + N(k, s)); }
    void OnChar(int16_t k, int32_t s) override { Note("Char" + N(k, s)); }
    void OnGridButtonClicked(int32_t a, int32_t f) override { Note("7024" + N(a, f)); }
    void OnGridColChange() override { Note("7025"); }
    void OnGridDataChange(int32_t a, int32_t f) override { Note("7026" + N(a, f)); }
    void OnGridEnterCell(int32_t a, int32_t f) override { Note("7027" + N(a, f)); }
    void OnGridEnterEdit(int32_t a, int32_t f) override { Note("7028" + N(a, f)); }
    void OnGridEnterRow(int32_t a, int32_t f) override { Note("7029" + N(a, f)); }
    void OnGridExitNext() override { Note("7030"); }
    void OnGridExitPrev() override { Note("7031"); }
    void OnGridLeaveCell(int32_t a, int32_t f) override { Note("7032" + N(a, f)); }
    void OnGridLeaveRow(int32_t a, int32_t f) override { Note("7033" + N(a, f)); }
    void OnGridRbDblClick(int32_t a, int32_t f) override { Note("7034" + N(a, f)); }
    void OnGridRbDown(int32_t a, int32_t f) override { Note("7035" + N(a, f)); }
    void OnGridRbUp(int32_t a, int32_t f) override { Note("7036" + N(a, f)); }
    void OnGridRowUnDo(int32_t a) override { Note("7037 " + std::to_string(a)); }
    void OnGridSelection() override { Note("7038"); }
    void OnGridViewChange() override { Note("7039"); }
    // Here f comes before a, the reverse of the grid handlers above, and the text keeps that
    // order.
    void OnListSelChange(int32_t f, int32_t a) override { Note("7040" + N(f, a)); }
    void OnComboEditChange() override { Note("7041"); }
    void OnComboDropList() override { Note("7042"); }
};

TEST(ControlEventsTest, EverySlotFromItsEvent) {
    RecordingGrid grid;
    // The halves of both values differ, so the expected texts show which part was passed on: first
    // is 196610 as a whole, with 3 in the high and 2 in the low word, and second is 589889, with 9
    // and 65.
    int32_t first = 0x00030002, second = 0x00090041, result = 0;
    KVGENEVENT record{};
    record.result = &result;
    record.argument1 = &first;
    record.argument2 = &second;
    // The auxiliary pointer and argument2 share one value, so the expected texts do not tell which
    // of the two a handler's number was read from.
    record.auxiliary = &second;
    // The loop covers 42 event numbers but 29 calls are expected: 7011 to 7023 reach none of the
    // recorded handlers.
    for (int16_t e = 7001; e <= 7042; ++e) CDataObject::EventProc(e, &grid, 0, &record);
    // Clicks get the low word of second and then both words of first (65, 2, 3), keys get that low
    // word and first whole, and grid events get both values whole with second in front. Event 7040
    // passes them the other way round.
    const std::vector<std::string> expected = {"Enter",
                                               "Leave",
                                               "Clicked 65 2 3",
                                               "Dbl 65 2 3",
                                               "7005",
                                               "7006",
                                               "KeyDown 65 196610",
                                               "KeyUp 65 196610",
                                               "Char 65 196610",
                                               "7010",
                                               "7024 589889 196610",
                                               "7025",
                                               "7026 589889 196610",
                                               "7027 589889 196610",
                                               "7028 589889 196610",
                                               "7029 589889 196610",
                                               "7030",
                                               "7031",
                                               "7032 589889 196610",
                                               "7033 589889 196610",
                                               "7034 589889 196610",
                                               "7035 589889 196610",
                                               "7036 589889 196610",
                                               "7037 589889",
                                               "7038",
                                               "7039",
                                               "7040 196610 589889",
                                               "7041",
                                               "7042"};
    EXPECT_EQ(grid.calls, expected);
    EXPECT_EQ(result, 0);  // no answer for these events
}

}  // namespace
