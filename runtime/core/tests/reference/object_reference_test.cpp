// Object references resolved on real objects: forms, data streams made by the
// factory, fake controls, memory variables, the null device, and the "<---"
// marker that errors leave in the application's current-object text.
#include <map>

#include "kv/ascii.h"
#include "kvrttest/cursor_fixture.h"
#include "object_reference.h"

namespace cursortest {
namespace {

// The map outlives each test, so SetUp clears it before it registers the column of the new test.
// Without that, a lookup could hand out a pointer from an earlier test.
std::map<std::string, CRtObject*>& Vars() {
    static std::map<std::string, CRtObject*> vars;
    return vars;
}

// The references in the tests name the objects built here: form frmMain with streams qry1 and qry2
// and controls ctlName and txt. The control behind $TOTAL stands outside the form and is reached
// through the findVar hook.
class ReferenceTest : public CursorTest {
protected:
    void SetUp() override {
        CursorTest::SetUp();
        form_ = AddForm("frmMain");
        qry1_ = NewStream("qry1", kStreamCursor, form_);
        // Columns count from 1 in the order given, so "qry1.c" is column 3 and "qry1.9" lies past
        // the end.
        AddTextColumns(qry1_, {"a", "b", "c", "d", "e"});
        qry2_ = NewStream("qry2", kStreamCursor, form_);
        AddTextColumns(qry2_, {"x"});
        // Two columns are needed because the wildcard test later makes column 2 the default one.
        ctl_ = AddControl(form_, "ctlName", kKindTextBox, 2);
        AddControl(form_, "txt", kKindTextBox);
        Vars().clear();
        variables_ = new FakeControl(0, 0);
        auto* total = new CVisualColumn(variables_, 1);
        // The name is in capitals because the hook below folds the name it is asked for before it
        // searches the map.
        total->SetName("$TOTAL");
        variables_->AddColumn(total);
        Vars()["$TOTAL"] = total;
        // The result goes out twice, as the return value and through `table` when the caller
        // passes one; a miss gives null in both. The folding works on a copy, so the caller's text
        // stays as it was.
        ActionServices().findVar = [](CRtApplication&, CRtFormBase* form, const char* name, CRtObject** table) {
            std::string key = name;
            for (char& c : key) c = kv::ToUpperAscii(c);
            // Nothing is registered under a "FORM:" key, so $TOTAL is found only by a lookup that
            // passes no form.
            if (form) key = "FORM:" + key;
            auto it = Vars().find(key);
            if (table) *table = it == Vars().end() ? nullptr : it->second;
            return it == Vars().end() ? nullptr : it->second;
        };
    }
    void TearDown() override {
        // The control was made with new and added to no form, so the fixture destroys it itself,
        // before the base class takes the application down.
        variables_->Destroy();
        CursorTest::TearDown();
    }

    // Gives each case a scanner of its own, since resolving moves the scanner along its text. The
    // callers pass string literals, which outlive it.
    LexScanner Start(const char* text) {
        LexScanner s;
        LexInit(app_, text, nullptr, nullptr, nullptr, &s);
        return s;
    }

    TestForm* form_ = nullptr;
    CDataStream* qry1_ = nullptr;
    CDataStream* qry2_ = nullptr;
    FakeControl* ctl_ = nullptr;
    FakeControl* variables_ = nullptr;
};

// The range gives one column a call: 2, 3 and 4 of qry1. The fourth call moves on to qry2.x, which
// is column 1 there, and the fifth finds the end.
TEST_F(ReferenceTest, AColumnRangeYieldsEachColumnThenTheNextReference) {
    LexScanner s = Start("frmMain!qry1.2-4, qry2.x");
    std::vector<CColumn*> got;
    int16_t rc;
    while ((rc = ObjRefResolveNext(&s, kRefKindStream, nullptr)) == 0) got.push_back(static_cast<CColumn*>(s.column));
    // The loop stops on every non-zero code, so this check tells the normal end of the text from
    // an error.
    EXPECT_EQ(rc, kLexEnd);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], qry1_->GetColumn(2));
    EXPECT_EQ(got[1], qry1_->GetColumn(3));
    EXPECT_EQ(got[2], qry1_->GetColumn(4));
    EXPECT_EQ(got[3], qry2_->GetColumn(1));
}

TEST_F(ReferenceTest, AReferenceWithoutColumnsStandsForColumnOne) {
    LexScanner s = Start("ThisForm!qry1");
    // "ThisForm" names no form by itself; it takes the scanner's own, which must be set after
    // LexInit and before the first resolve.
    s.form = form_;
    ASSERT_EQ(ObjRefResolveNext(&s, kRefKindStream, nullptr), 0);
    EXPECT_EQ(s.object, qry1_);
    EXPECT_EQ(s.column, qry1_->GetColumn(1));
    // Only the default column was given out: the second call ends the scan although qry1 has five
    // columns.
    EXPECT_EQ(ObjRefResolveNext(&s, kRefKindStream, nullptr), kLexEnd);
}

// The null device has no columns to look up, so a reference to it leaves the object null and
// carries only numbers. The end is one past the last column: "_null.5" gives 5 and 6, "_null.2-7"
// gives 2 and 8.
TEST_F(ReferenceTest, TheNullDeviceTakesPlainNumbers) {
    LexScanner s = Start("_null.5");
    ASSERT_EQ(ObjRefResolve(&s, kRefKindStream), 0);
    EXPECT_EQ(s.nextColumn, 5);
    EXPECT_EQ(s.endColumn, 6);
    EXPECT_EQ(s.object, nullptr);
    struct Row {
        const char* text;
        int16_t rc;
    };
    // Columns run from 1 to 29999, with 0 and 30000 refused as a start. A range may not run
    // backwards, and a name in place of a number has its own code for each end. "_NULL" in
    // capitals is the same device.
    const Row rows[] = {{"_null.0", kErrNullStartRange},
                        {"_NULL.3-2", kErrNullEndRange},
                        {"_null.30000", kErrNullStartRange},
                        {"_null.x", kErrNullStartNotNumber},
                        {"_null.1-y", kErrNullEndNotNumber},
                        {"_null.29999", 0},
                        {"_null.2-7", 0}};
    for (const Row& row : rows) {
        LexScanner n = Start(row.text);
        EXPECT_EQ(ObjRefResolve(&n, kRefKindStream), row.rc) << row.text;
    }
    LexScanner range = Start("_null.2-7");
    ASSERT_EQ(ObjRefResolve(&range, kRefKindStream), 0);
    EXPECT_EQ(range.nextColumn, 2);
    EXPECT_EQ(range.endColumn, 8);
}

TEST_F(ReferenceTest, MemoryVariablesAndWildcardControls) {
    LexScanner s = Start("@$total");
    ASSERT_EQ(ObjRefResolveNext(&s, kRefKindMemVar, nullptr), 0);
    EXPECT_EQ(s.column, variables_->GetColumn(1));
    // Without the "@" the same variable is not found, although its name is in the map.
    LexScanner missing = Start("$total");
    EXPECT_EQ(ObjRefResolveNext(&missing, kRefKindMemVar, nullptr), kErrNoSuchColumn);

    // The star is filled with the name passed to the resolver: "ctl*" and "Name" make ctlName.
    // Case does not matter, as the lookup with "name" below shows.
    LexScanner w = Start("frmMain!ctl*");
    ASSERT_EQ(ObjRefResolveNext(&w, kRefKindControl, "Name"), 0);
    EXPECT_EQ(w.object, ctl_);
    EXPECT_EQ(w.column, ctl_->GetColumn(1));
    // A control named without a column stands for column 1 until this hook says otherwise; from
    // here it is column 2.
    ControlServices().defaultBindColumn = [](CRtObject&) -> int16_t { return 2; };
    LexScanner w2 = Start("frmMain!ctl*");
    ASSERT_EQ(ObjRefResolveNext(&w2, kRefKindControl, "name"), 0);
    EXPECT_EQ(w2.column, ctl_->GetColumn(2));
    // A pattern that fits no control is not an error: the call returns 0 and leaves the column
    // null, so a caller has to look at the column as well as at the code.
    LexScanner none = Start("frmMain!ctl*");
    EXPECT_EQ(ObjRefResolveNext(&none, kRefKindControl, "Other"), 0);
    EXPECT_EQ(none.column, nullptr);
    // The star in the middle of the name is not taken as a pattern here, and the reference fails
    // as an unknown control.
    LexScanner bad = Start("frmMain!c*l");
    EXPECT_EQ(ObjRefResolveNext(&bad, kRefKindControl, nullptr), kErrControlNotFound);
}

// A hyphen after the object name starts a port, while one after a column starts a range. "-OUT"
// leaves the reference writable only and "-in" takes writing away, in either case of letters.
TEST_F(ReferenceTest, PortsAndColumnErrors) {
    LexScanner out = Start("frmMain!txt-OUT.1");
    ASSERT_EQ(ObjRefResolve(&out, kRefKindControl), 0);
    EXPECT_EQ(out.readable, 0);
    EXPECT_EQ(out.writable, 1);
    LexScanner in = Start("frmMain!txt-in");
    ASSERT_EQ(ObjRefResolve(&in, kRefKindControl), 0);
    EXPECT_EQ(in.writable, 0);
    struct Row {
        const char* text;
        int32_t kind;
        int16_t rc;
    };
    // The "Illegal" codes for a port or column mean that nothing follows the separator, as in
    // "qry1." or "qry1.1-"; the "NotFound" codes mean a readable name or number that does not
    // exist. The last row's name of 31 characters gives the code of an empty item, not
    // kErrStreamNotFound.
    const Row rows[] = {{"frmMain!txt-XX", kRefKindControl, kErrPortUnsupported},
                        {"frmMain!qry1.zz", kRefKindStream, kErrStartColumnNotFound},
                        {"frmMain!qry1.2-zz", kRefKindStream, kErrEndColumnNotFound},
                        {"frmMain!qry1.3-2", kRefKindStream, kErrEndBeforeStart},
                        {"frmMain!qry1.9", kRefKindStream, kErrStartColumnNotFound},
                        {"nosuch!qry1", kRefKindStream, kErrFormNameIllegal},
                        {"frmMain!nosuch", kRefKindStream, kErrStreamNotFound},
                        {"frmMain!nosuch", kRefKindControl, kErrControlNotFound},
                        {"frmMain!qry1", 105, kErrUnknownObjectType},
                        {"frmMain!qry1-", kRefKindStream, kErrPortIllegal},
                        {"frmMain!qry1.", kRefKindStream, kErrStartColumnIllegal},
                        {"frmMain!qry1.1-", kRefKindStream, kErrEndColumnIllegal},
                        {" , x", kRefKindStream, kErrNoObjectOrColumn},
                        {"frmMain!abcdefghijklmnopqrstuvwxyz12345", kRefKindStream, kErrNoObjectOrColumn}};
    for (const Row& row : rows) {
        LexScanner s = Start(row.text);
        EXPECT_EQ(ObjRefResolve(&s, row.kind), row.rc) << row.text;
    }
}

// The first reference succeeds and the second fails. The text left behind reaches through the
// comma after the failing reference, then ends in the marker.
TEST_F(ReferenceTest, ErrorsMarkWhereTheScanStopped) {
    LexScanner s = Start("frmMain!qry1.1, frmMain!nosuch.2, qry2");
    ASSERT_EQ(ObjRefResolveNext(&s, kRefKindStream, nullptr), 0);
    EXPECT_EQ(ObjRefResolveNext(&s, kRefKindStream, nullptr), kErrStreamNotFound);
    std::string info = app_->currentObject.c_str();
    // rfind with position 0 can match only at the start, so this is a test for a prefix.
    EXPECT_EQ(info.rfind("frmMain!qry1.1, frmMain!nosuch.2,", 0), 0u) << info;
    EXPECT_EQ(info.substr(info.size() - 4), "<---") << info;
}

TEST_F(ReferenceTest, TheCoreResolvesNamesThroughTheParser) {
    // A bare "qry1" has no form in front, so the core needs a current form to look it up in.
    app_->currentForm = form_;
    EXPECT_EQ(ObjRefResolveName(*app_, "qry1", kRtKindStream), qry1_);
    EXPECT_EQ(ObjRefResolveName(*app_, "frmMain!qry1.c", kRtKindStream), qry1_->GetColumn(3));
    EXPECT_EQ(ObjRefResolveName(*app_, "frmMain!txt", kRtKindControl), form_->controls.Lookup("TXT"));
    EXPECT_EQ(ObjRefResolveName(*app_, "@$TOTAL", kRtKindMemVar), variables_->GetColumn(1));
    // A column has an owner only once a control is bound to it: null here, and ctl_ after the
    // binding below.
    EXPECT_EQ(ObjRefResolveName(*app_, "frmMain!qry1.2", kRtKindColumnOwner), nullptr);
    // The stream's out port accepts a kind of control by one bit in its mask, and text boxes must
    // be let in before the bind.
    qry1_->portMasks[kPortOut] |= 1u << kKindTextBox;
    ASSERT_EQ(CRecordObject::BindInOut(ctl_->GetColumn(1), qry1_->GetColumn(2), kPortIn, kPortOut, ctl_), 0);
    EXPECT_EQ(ObjRefResolveName(*app_, "frmMain!qry1.2", kRtKindColumnOwner), ctl_);
    EXPECT_EQ(ObjRefResolveName(*app_, "frmMain!gone", kRtKindStream), nullptr);
    // Here the name that failed is left as it was given, without the "<---" marker.
    EXPECT_STREQ(app_->currentObject.c_str(), "frmMain!gone");
    // The binding and the current form are undone before TearDown, so neither points into objects
    // that are being destroyed.
    CRecordObject::UnbindPort(ctl_->GetColumn(1), kPortIn, ctl_);
    app_->currentForm = nullptr;
}

}  // namespace
}  // namespace cursortest
