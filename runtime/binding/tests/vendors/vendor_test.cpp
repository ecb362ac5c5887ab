// Other makers' controls on a stand-in form bound to a table with a DATE
// column: the calendar's day numbers from either base, the meter that only
// shows, the mask edit's modes, a class of no table with ports of its own or
// none, the failures of attach; and a command button that gets a name only.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "application.h"
#include "column.h"
#include "cursor.h"
#include "entry_layer.h"
#include "generic_controls.h"
#include "host_interface.h"
#include "kvlib/app.h"
#include "kvlib/bindings.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvrttest/run_app.h"
#include "kvrttest/test_host.h"
#include "kvtest/env.h"
#include "kvtest/odbc.h"
#include "rt_form.h"
#include "rt_registry.h"
#include "text_box_control.h"
#include "vbhost/vbhost.h"
#include "win/controls.h"
#include "win/user.h"

namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

// Days from `base` to `date`, counted as the controls count them.
int32_t DaysFrom(year_month_day base, year_month_day date) {
    return static_cast<int32_t>((sys_days(date) - sys_days(base)).count());
}

class VendorControls : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        direct_ = std::make_unique<kvtest::OdbcConnection>(db_.ConnectString());
        ASSERT_TRUE(direct_->Exec("CREATE TABLE d (id INTEGER PRIMARY KEY, due DATE, level INTEGER, code VARCHAR(8))"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO d VALUES (1, '1995-03-01', 5, 'AB-12')"));
        app_ = rttest::ConnectRunApp(db_.ConnectString(), &appHandle_);
        ASSERT_NE(app_, nullptr);
        window_ = vbhost::MakeForm("Vendors", 0, 0, 400, 300);
        ASSERT_EQ(KVATTACHFORM(appHandle_, "frmVendors", &form_, window_), 0);
        vbhost::ClearCalls();
    }
    void TearDown() override {
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        if (IsWindow(window_)) DestroyWindow(window_);
        direct_.reset();
        EXPECT_EQ(vbhost::LiveStrings(), 0);
    }
    intptr_t Add(const char* cls, const char* tag, int y = 10) {
        return vbhost::AddControl(window_, cls, tag, 10, y, 120, 24);
    }
    // Scans the form, makes the stream q1 over the table and binds.
    CSqlCursor* Bind() {
        EXPECT_EQ(KVSCANFORMFORVBX(form_, window_), 0);
        RtHandle stream = 0;
        EXPECT_EQ(DataStreamCreate(*app_, "q1", 0, form_, &stream), 0);
        auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
        EXPECT_NE(cursor, nullptr);
        if (!cursor) return nullptr;
        EXPECT_EQ(cursor->BuildCursor("select id, due, level, code from d order by id", kCursorSelect, "main",
                                      kAccUpdate | kAccBrowse, nullptr, nullptr),
                  0);
        EXPECT_EQ(KVGO(appHandle_, 0), 0);
        return cursor;
    }
    template <typename T = CVisualControl>
    T* Control(const char* name) {
        CRtForm* form = dynamic_cast<CRtForm*>(RtHandleLookup(form_, kKindForm));
        return form ? dynamic_cast<T*>(form->FindControl(name)) : nullptr;
    }
    // A property of a stand-in control, by name.
    static intptr_t Property(intptr_t control, const char* name) {
        auto index = FindIndex(control, name);
        intptr_t value = 0;
        EXPECT_EQ(VbControlCall(kVbGetProperty, control, index, reinterpret_cast<intptr_t>(&value), 0), 0) << name;
        return value;
    }
    static void SetProperty(intptr_t control, const char* name, intptr_t value) {
        EXPECT_EQ(VbControlCall(kVbSetProperty, control, FindIndex(control, name), value, 0), 0) << name;
    }
    static intptr_t FindIndex(intptr_t control, const char* name) {
        int16_t index = HostFindProperty(reinterpret_cast<void*>(control), name, nullptr, 0);
        EXPECT_GE(index, 0) << name;
        return index;
    }
    std::string Due() {
        kvtest::OdbcConnection second(db_.ConnectString());
        auto rows = second.Query("SELECT due FROM d WHERE id = 1");
        return rows.empty() || !rows[0][0] ? "" : *rows[0][0];
    }

    kvtest::OdbcSetup setup_;
    kvtest::SqliteDb db_;
    std::unique_ptr<kvtest::OdbcConnection> direct_;
    RtHandle appHandle_ = 0;
    RtHandle form_ = 0;
    CRtApplication* app_ = nullptr;
    HWND window_ = 0;
};

TEST_F(VendorControls, ACalendarPassesDatesAsDayNumbersFromItsBase) {
    struct Case {
        const char* flags;
        year_month_day base;
    };
    using namespace std::chrono;
    // Counted from two days before 1900-01-01, or before 1980-01-02.
    for (const Case& c : {Case{"", 1899y / December / 30}, Case{",flags='2'", 1979y / December / 31}}) {
        SCOPED_TRACE(c.flags);
        ASSERT_TRUE(direct_->Exec("UPDATE d SET due = '1995-03-01'"));
        intptr_t calendar = Add("ThunderCSCalendar", (std::string("calDue,bind='q1.2'") + c.flags).c_str());
        CSqlCursor* q1 = Bind();
        ASSERT_NE(q1, nullptr);
        int16_t result = 0;
        ASSERT_EQ(q1->Open(nullptr, &result), 0);
        EXPECT_EQ(Property(calendar, "Date"), DaysFrom(c.base, 1995y / March / 1));
        // The user moves on a day; the update stores the new date.
        SetProperty(calendar, "Date", DaysFrom(c.base, 1995y / March / 2));
        ASSERT_EQ(KVUPDATE(q1->handle), 0);
        EXPECT_EQ(Due(), "1995-03-02");
        ASSERT_EQ(KVDETACHFORM(form_), 0);
        DestroyWindow(vbhost::WindowOf(calendar));
        ASSERT_EQ(KVATTACHFORM(appHandle_, "frmVendors", &form_, window_), 0);
    }
}

TEST_F(VendorControls, AMeterOnlyShowsItsValue) {
    intptr_t meter = Add("ThunderCSMeter", "mtrLevel,bind='q1.3'");
    CSqlCursor* q1 = Bind();
    ASSERT_NE(q1, nullptr);
    int16_t result = 0;
    ASSERT_EQ(q1->Open(nullptr, &result), 0);
    EXPECT_EQ(Property(meter, "Value"), 5);
    auto* control = Control<CThirdPartyControl>("mtrLevel");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->readIndex, -1);
    CColumn* column = control->GetColumn(1);
    column->SetValue("9", 0);
    EXPECT_EQ(control->ReadColumn(column), 0);
    EXPECT_STREQ(column->GetValue(false), "");
}

TEST_F(VendorControls, AMaskEditFollowsItsStreamsMaskModes) {
    intptr_t mask = Add("ThunderKVMaskEdit", "mskCode,bind='q1.4'");
    SetProperty(mask, "DisableMask", -1);
    CSqlCursor* q1 = Bind();
    ASSERT_NE(q1, nullptr);
    int16_t result = 0;
    ASSERT_EQ(q1->Open(nullptr, &result), 0);
    // The open turns the mask on; the value goes in as raw text.
    EXPECT_EQ(Property(mask, "DisableMask"), 0);
    intptr_t raw = Property(mask, "RawText");
    EXPECT_STREQ(reinterpret_cast<const char*>(VbControlCall(kVbDerefString, raw, 0, 0, 0)), "AB-12");
    VbControlCall(kVbFreeString, raw, 0, 0, 0);
    struct Case {
        int16_t select;
        int16_t state;
        intptr_t displayOnly;
        intptr_t disableMask;
    };
    for (const Case& c : {Case{11, 1, -1, 0}, Case{10, 1, -1, -1}, Case{11, 0, 0, -1}, Case{10, 0, 0, 0}}) {
        EXPECT_EQ(KVSETMASKEDITMODE(q1->handle, c.select, c.state), 0);
        EXPECT_EQ(Property(mask, "DisplayOnly"), c.displayOnly) << c.select << " " << c.state;
        EXPECT_EQ(Property(mask, "DisableMask"), c.disableMask) << c.select << " " << c.state;
    }
    // The raw text typed comes back through its string handle.
    SetProperty(mask, "RawText", reinterpret_cast<intptr_t>("CD-34"));
    ASSERT_EQ(KVUPDATE(q1->handle), 0);
    kvtest::OdbcConnection second(db_.ConnectString());
    EXPECT_EQ(second.Query("SELECT code FROM d")[0][0], "CD-34");
    // The host was reached by its functions: the control of the window, its
    // model, properties set and got, the raw text's handle locked, unlocked
    // and freed; a mode set with the property's index and the value itself.
    std::set<uint16_t> functions;
    for (const vbhost::Call& c : vbhost::Calls()) functions.insert(c.function);
    for (uint16_t f : {kVbControlFromWindow, kVbControlModel, kVbSetProperty, kVbGetProperty, kVbLockString,
                       kVbUnlockString, kVbFreeString}) {
        EXPECT_TRUE(functions.count(f)) << f;
    }
    intptr_t displayOnly = FindIndex(mask, "DisplayOnly");
    bool seen = false;
    for (const vbhost::Call& c : vbhost::CallsOf(kVbSetProperty)) {
        seen = seen || (c.args[0] == mask && c.args[1] == displayOnly && c.args[2] == -1);
    }
    EXPECT_TRUE(seen);
}

TEST_F(VendorControls, TheStandInIsReachedThroughItsTenFunctionsAndKeepsNoString) {
    // A mask edit and a calendar on one stream, a grid on another of more rows
    // than its design-time two, so that rows are added as whole texts.
    for (int n = 2; n <= 5; ++n) {
        ASSERT_TRUE(direct_->Exec("INSERT INTO d VALUES (" + std::to_string(n) + ", '1995-03-0" + std::to_string(n) +
                                  "', " + std::to_string(n) + ", 'C" + std::to_string(n) + "')"));
    }
    intptr_t mask = Add("ThunderKVMaskEdit", "mskCode,bind='q1.4'");
    intptr_t calendar = Add("ThunderCSCalendar", "calDue,bind='q1.2'", 40);
    intptr_t grid = vbhost::AddControl(window_, "ThunderGrid", "grdRows,bind='q2.1-*'", 10, 80, 300, 150);
    const std::set<intptr_t> controls{mask, calendar, grid};
    ASSERT_EQ(KVSCANFORMFORVBX(form_, window_), 0);
    auto stream = [&](const char* name, const char* sql) {
        RtHandle h = 0;
        EXPECT_EQ(DataStreamCreate(*app_, name, 0, form_, &h), 0);
        auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(h, kKindStream));
        EXPECT_NE(cursor, nullptr);
        if (cursor) {
            EXPECT_EQ(cursor->BuildCursor(sql, kCursorSelect, "main", kAccUpdate | kAccBrowse, nullptr, nullptr), 0);
        }
        return cursor;
    };
    CSqlCursor* q1 = stream("q1", "select id, due, level, code from d order by id");
    CSqlCursor* q2 = stream("q2", "select code, level from d order by id");
    ASSERT_TRUE(q1 && q2);
    ASSERT_EQ(KVGO(appHandle_, 0), 0);
    int16_t result = 0;
    ASSERT_EQ(q1->Open(nullptr, &result), 0);
    ASSERT_EQ(q2->Open(nullptr, &result), 0);
    SetProperty(mask, "RawText", reinterpret_cast<intptr_t>("CD-34"));
    using namespace std::chrono;
    SetProperty(calendar, "Date", DaysFrom(1899y / December / 30, 1995y / March / 2));
    ASSERT_EQ(KVUPDATE(q1->handle), 0);
    EXPECT_EQ(Due(), "1995-03-02");

    // Each function with the arguments its table gives.
    std::set<intptr_t> made;
    std::map<uint16_t, int> seen;
    for (const vbhost::Call& c : vbhost::Calls()) {
        ++seen[c.function];
        SCOPED_TRACE(c.function);
        switch (c.function) {
        case kVbControlFromWindow:  // window -> its control
            EXPECT_TRUE(IsWindow(static_cast<HWND>(c.args[0])));
            EXPECT_EQ(c.result, vbhost::ControlOf(static_cast<HWND>(c.args[0])));
            break;
        case kVbControlModel:  // control -> model
        case kVbSetProperty:   // control, index, value
        case kVbGetProperty:   // control, index, pointer to the result
        case kVbSendMessage:   // control, message, wParam, lParam
            EXPECT_TRUE(controls.count(c.args[0])) << c.args[0];
            if (c.function == kVbControlModel) {
                EXPECT_NE(c.result, 0);
            }
            if (c.function == kVbSetProperty || c.function == kVbGetProperty) {
                EXPECT_GE(c.args[1], 0);
            }
            if (c.function == kVbGetProperty) {
                EXPECT_NE(c.args[2], 0);
            }
            break;
        case kVbCreateString:  // the grid's row text, for the grid
            EXPECT_EQ(c.args[0], grid);
            EXPECT_NE(c.args[1], 0);
            EXPECT_NE(c.result, 0);
            made.insert(c.result);
            break;
        case kVbFreeString:  // a handle made or handed out before
        case kVbUnlockString:
            EXPECT_NE(c.args[0], 0);
            break;
        case kVbLockString:  // handle -> its text
            EXPECT_NE(c.args[0], 0);
            EXPECT_NE(c.result, 0);
            break;
        case kVbPixelsToColWidth:  // pixels -> twips
            EXPECT_GT(c.args[0], 0);
            EXPECT_EQ(c.result, c.args[0] * kVbTwipsPerPixel);
            break;
        default:
            break;
        }
    }
    for (uint16_t f : {kVbSetProperty, kVbGetProperty, kVbCreateString, kVbFreeString, kVbLockString, kVbUnlockString,
                       kVbControlModel, kVbSendMessage, kVbControlFromWindow, kVbPixelsToColWidth}) {
        EXPECT_GT(seen[f], 0) << f;
    }
    // The grid's rows came through its add-item method.
    bool method = false;
    for (const vbhost::Call& c : vbhost::CallsOf(kVbSendMessage)) method = method || c.args[1] == kVbGridMethod;
    EXPECT_TRUE(method);
    // Every string handle made for a row is freed again.
    for (const vbhost::Call& c : vbhost::CallsOf(kVbFreeString)) made.erase(c.args[0]);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(vbhost::LiveStrings(), 0);
}

TEST_F(VendorControls, AClassOfNoTableNeedsPortsOfUsableTypes) {
    // Without ports the binding fails (-1) and no control is attached.
    Add("ThunderOddGauge", "gauge1,bind='q1.3'");
    // A read port naming the picture is left unused; the write port works.
    intptr_t gauge = Add("ThunderOddGauge", "gauge2,bind='q1.3',readport='Picture',writeport='Level'", 40);
    CSqlCursor* q1 = Bind();
    ASSERT_NE(q1, nullptr);
    EXPECT_EQ(Control("gauge1"), nullptr);
    auto* control = Control<CThirdPartyControl>("gauge2");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->readIndex, -1);
    EXPECT_GE(control->writeIndex, 0);
    int16_t result = 0;
    ASSERT_EQ(q1->Open(nullptr, &result), 0);
    EXPECT_EQ(Property(gauge, "Level"), 5);
}

TEST_F(VendorControls, AttachFailsWithoutAHostControl) {
    // A window of a "Thunder" class that is no control of the host.
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "ThunderStray";
    RegisterClass(&wc);
    HWND stray = CreateWindow("ThunderStray", "", WS_CHILD, 0, 0, 10, 10, window_, 0, 0, nullptr);
    CVisualControl* control = CreateVisualControl(-1, stray);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->kindCode, 25);
    control->owner = app_;
    control->SetName("stray");
    EXPECT_EQ(control->ParseBinding(control->name, stray, 0), -10930);
    control->Destroy();
    // A hosted control of another maker without its host record.
    HWND calendar = vbhost::WindowOf(Add("ThunderCSCalendar", ""));
    control = CreateVisualControl(-1, calendar);
    ASSERT_NE(control, nullptr);
    control->owner = app_;
    control->hostType = 1;
    control->SetName("hosted");
    EXPECT_EQ(control->ParseBinding(control->name, calendar, 0), -1);
    control->Destroy();
}

TEST_F(VendorControls, ACommandButtonGetsItsNameAndRefusesToBeBound) {
    WNDCLASS wc{};
    if (!GetClassInfo(0, "ZUBCTRLCommandButton", &wc)) {
        GetClassInfo(0, "BUTTON", &wc);
        wc.lpszClassName = "ZUBCTRLCommandButton";
        RegisterClass(&wc);
    }
    HWND button =
        CreateWindow("ZUBCTRLCommandButton", "OK", WS_CHILD | BS_PUSHBUTTON, 10, 200, 60, 24, window_, 0, 0, nullptr);
    kvtest::TestHost host("btn");
    ASSERT_EQ(KVATTACHCONTROL(form_, "cmdOk", 0, button, reinterpret_cast<intptr_t>(host.Block()), 1), 0);
    CVisualControl* control = Control("cmdOk");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->kindCode, 19);
    EXPECT_STREQ(control->className.c_str(), "ZUBCTRLCommandButton");
    // Its binding to a stream's column is refused.
    CSqlCursor* q1 = Bind();
    ASSERT_NE(q1, nullptr);
    EXPECT_LT(KVBINDINOUT(appHandle_, "frmVendors!cmdOk.1", "q1.2"), 0);
    EXPECT_EQ(KVDETACHCONTROL(form_, "cmdOk"), 0);
}

}  // namespace
