// The property texts written at design time, as golden texts from small
// fixtures, and each text read back by the run-time's own reader: "BindList"
// through the binding text of a control, "COLATTR" through KVSETCOLATTR,
// "TriggerList" through KVBINDTRIGGER and the cursor's trigger parser, and the
// grid's "ColAttr" through the item tokenizer the grid layout reads it with.
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "binding_texts.h"
#include "cursor.h"
#include "cursor_changes.h"
#include "kvcommon/scanners.h"
#include "kvlib/bindings.h"
#include "kvlib/forms.h"
#include "kvlib/streams.h"
#include "kvrttest/cursor_fixture.h"
#include "kvrttest/test_host.h"
#include "rt_form.h"
#include "vbhost/vbhost.h"
#include "visual_control.h"
#include "win/kernel.h"

namespace actiontest {
namespace {

using namespace cursortest;

// Checks design-time property texts in both directions: tests fill live controls and streams, call
// the writers, compare the stored text with literals, and in several cases hand that text to the
// run-time's reader. The base fixture supplies a Visual Basic form, recording hosts and helpers
// that attach controls or assemble stubs; the derived one adds four streams whose column positions
// the trigger records refer to. For controls and column attributes, designChanged links the steps:
// a test sets it after editing, and the writers clear it once the text is stored. Hosts belong to
// the fixture and must stay put while controls and streams hold their blocks.
constexpr int16_t kHosted = 1;

// A control of a kind the class factory does not make yet (grids, grid-based
// combo and list boxes): its texts are all the writers read.
class StubControl : public CVisualControl {
public:
    // Column 1 is added at once because SetExpressions fetches GetColumn(1) without a null check;
    // the kind is what lets one stub class play grid, combo, list, frame and option button.
    explicit StubControl(int16_t kind) {
        kindCode = kind;
        AddColumn(new CVisualColumn(this, 1));
    }
    int16_t Clear() override { return 0; }
    // The object deletes itself here, after giving up its window, so a stub must come from new and
    // must not be touched after Destroy.
    void Destroy() override {
        ReleaseWindow();
        delete this;
    }
    void Dump(std::ostream*, int16_t) override {}
};

// Keeps the form, its window and the hosts for one test. Helpers return raw pointers to controls
// which the fixture does not delete itself.
class BindingTextTest : public CursorTest {
protected:
    // The base set-up runs first because attaching the form needs appHandle_. The handle is then
    // resolved to the form object, through which tests find controls by name.
    void SetUp() override {
        CursorTest::SetUp();
        window_ = vbhost::MakeForm("Orders", 0, 0, 400, 300);
        ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &formHandle_, window_), 0);
        form_ = dynamic_cast<CRtForm*>(RtHandleLookup(formHandle_, kKindForm));
        ASSERT_NE(form_, nullptr);
        // HostedTextBox creates windows of this class, so it has to exist beforehand. The result
        // of RegisterClass is not checked, so a class still registered from an earlier test does
        // not stop the set-up.
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ZUBCTRLTextBox";
        RegisterClass(&wc);
    }
    // The base tears down first, while the form's window still exists. That may already take the
    // window away, hence the IsWindow test before destroying it.
    void TearDown() override {
        CursorTest::TearDown();
        if (IsWindow(window_)) DestroyWindow(window_);
    }

    // A text box on the Visual Basic form, bound by `tag`.
    CVisualControl* VbTextBox(const char* name, const char* rest = "") {
        // The comma is added only when something follows the name: "Text1" alone stays "Text1",
        // while a rest of "flags=3" gives "Text1,flags=3".
        std::string tag = std::string(name) + (rest[0] ? "," : "") + rest;
        // Each box sits 30 units below the one before: the first at 10, the second at 40.
        intptr_t record = vbhost::AddControl(window_, "ThunderTextBox", tag.c_str(), 10, 10 + 30 * count_++, 100, 24);
        EXPECT_EQ(KVATTACHCONTROL(formHandle_, tag.c_str(), 0, vbhost::WindowOf(record), 0, 0), 0) << tag;
        // Records are kept in order of creation, so records_[0] belongs to the first box a test
        // makes and gives access to its tag later.
        records_.push_back(record);
        return form_->FindControl(name);
    }
    // A text box of a hosted form whose host record is `host`, attached with `text`.
    CVisualControl* HostedTextBox(const char* name, kvtest::TestHost& host, const std::string& text = "") {
        // The property is put on the host before the control is attached, so that the host has a
        // "BindList" for the writer to store into.
        host.AddText("BindList");
        HWND w = CreateWindow("ZUBCTRLTextBox", "", WS_CHILD, 0, 200, 100, 20, window_, 0, 0, nullptr);
        // The comma is added even for an empty text, so "txtOut" is attached as "txtOut,". A text
        // that itself begins with a comma produces two in a row.
        std::string full = std::string(name) + "," + text;
        EXPECT_EQ(KVATTACHCONTROL(formHandle_, full.c_str(), 0, w, reinterpret_cast<intptr_t>(host.Block()), kHosted),
                  0)
            << full;
        return form_->FindControl(name);
    }
    // Does by hand what KVATTACHCONTROL does for the text boxes: sets owner, form and host, then
    // names the control. Both properties are added for all kinds, though only the grid test reads
    // "ColAttr".
    StubControl* Stub(const char* name, int16_t kind, kvtest::TestHost& host) {
        host.AddText("BindList");
        host.AddText("ColAttr");
        auto* control = new StubControl(kind);
        control->owner = app_;
        control->SetForm(form_);
        control->hostObject = host.Block();
        control->hostType = kHosted;
        char key[kObjectKeySize];
        EXPECT_EQ(MakeObjectName(key, name, "V"), 0);
        control->SetName(key);
        // Adding the stub to the form's collection under its key is what lets WriteBindLists reach
        // it from the form.
        form_->controls.Add(key, control);
        return control;
    }
    static void Set(TextBuf* buf, const char* text) { TextBufSet(buf, text); }
    // A null leaves the expression as it was, whereas an empty string would set it to an empty
    // text.
    static void SetExpressions(CVisualControl* c, const char* in, const char* out) {
        if (in) Set(&c->GetColumn(1)->inExpression, in);
        if (out) Set(&c->GetColumn(1)->outExpression, out);
    }

    // Hosts outlive the controls, which the application's end destroys.
    kvtest::TestHost& Host(const char* label) { return hosts_.emplace_back(label); }

    // A list, not a vector: adding a host leaves earlier ones at their address, so references from
    // Host and blocks already given to controls stay valid.
    std::list<kvtest::TestHost> hosts_;
    HWND window_ = 0;
    RtHandle formHandle_ = 0;
    CRtForm* form_ = nullptr;
    int count_ = 0;
    std::vector<intptr_t> records_;
};

// Neighbouring ascending columns collapse into a range and the stream name appears once: {1, 2, 3,
// 5} becomes "Orders.1-3,.5". The given order is kept, so {3, 1, 2} gives "3,.1-2" and not "1-3".
// With no columns the bare stream name remains.
TEST_F(BindingTextTest, BindValuesOfTheEditors) {
    EXPECT_EQ(ColumnBindValue("Orders", 3), "Orders.3");
    EXPECT_EQ(GridBindValue("Orders", {1, 2, 3, 5}), "Orders.1-3,.5");
    EXPECT_EQ(GridBindValue("Orders", {3, 1, 2}), "Orders.3,.1-2");
    EXPECT_EQ(GridBindValue("Orders", {4}), "Orders.4");
    EXPECT_EQ(GridBindValue("Orders", {}), "Orders");
}

TEST_F(BindingTextTest, BindListTextsOfControls) {
    kvtest::TestHost &hostA = Host("a"), &hostB = Host("b"), &hostC = Host("c"), &hostD = Host("d"), &hostE = Host("e");
    CVisualControl* hosted = HostedTextBox("txtHosted", hostA);
    CVisualControl* vb = VbTextBox("Text1");
    CVisualControl* outOnly = HostedTextBox("txtOut", hostB);
    StubControl* combo = Stub("cboCust", kControlKindGridCombo, hostC);
    StubControl* list = Stub("lstCust", kControlKindGridList, hostD);
    StubControl* grid = Stub("grdLines", kControlKindGrid, hostE);
    ASSERT_TRUE(hosted && vb && outOnly);
    Set(&hosted->bindText, "Orders.3");
    Set(&vb->bindText, "Orders.3");
    SetExpressions(outOnly, nullptr, "Upper(this)");
    Set(&combo->bindText, "Cust.1,Cust.2,_null");
    Set(&list->bindText, "Cust.1,_null,Cust.2");
    Set(&grid->bindText, GridBindValue("Orders", {1, 2, 3, 5}).c_str());
    // The column attributes are parked in the grid's read port, from where the writer moves them
    // to the other property.
    Set(&grid->readPort, GridColAttrText({{"Name", 20}, {"City", 15}}).c_str());
    SetExpressions(vb, "this = 'A\"B'", "Trim(this)");
    vb->flags = 3;
    Set(&vb->writePort, "Text");
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    // Without the flag a control would be passed over by WriteBindLists.
    for (CVisualControl* c : {hosted, vb, outOnly, static_cast<CVisualControl*>(combo),
                              static_cast<CVisualControl*>(list), static_cast<CVisualControl*>(grid)})
        c->designChanged = true;

    // The result is 1 here with six changed controls and again below with just one, so it is not a
    // count of the texts written.
    EXPECT_EQ(WriteBindLists(*app_, form_), 1);
    EXPECT_EQ(hostA.Text("BindList"), "bind=\"Orders.3\"");
    // The Visual Basic control stores its text in the tag, led by its name in capitals, while
    // hosted texts leave the name out. The quotation mark in 'A"B' is doubled because the whole
    // expression stands in double quotes; port and flags go unquoted.
    EXPECT_EQ(vbhost::TagOf(records_[0]),
              "TEXT1,bind=\"Orders.3\",inexp=\"this = 'A\"\"B'\",outexp=\"Trim(this)\",writeport=Text,flags=3");
    // With neither binding nor IN expression the text starts with the comma that comes before
    // outexp.
    EXPECT_EQ(hostB.Text("BindList"), ",outexp=\"Upper(this)\"");
    // The combo box states the setting even when it is off; the list box below, also off, omits
    // it.
    EXPECT_EQ(hostC.Text("BindList"), "ShowCodeCol=FALSE,bind=\"Cust.1,Cust.2,_null\"");
    EXPECT_EQ(hostD.Text("BindList"), "bind=\"Cust.1,_null,Cust.2\"");
    // The grid's column attributes go to "ColAttr" first and leave the read port.
    EXPECT_EQ(hostE.Text("ColAttr"), "{Name,-20},{City,-15}");
    EXPECT_EQ(hostE.Text("BindList"), "bind=\"Orders.1-3,.5\"");
    EXPECT_EQ(grid->readPort.c_str(), std::string());
    for (CVisualControl* c : {hosted, vb, outOnly}) EXPECT_FALSE(c->designChanged);

    // The show-code column of a grid-based list only when set; an unchanged
    // control keeps what it had.
    list->showCodeColumn = 1;
    // Only the list is marked for the second pass. The combo and hosted box are edited too, but
    // their flags were cleared by the first pass, so their old texts must survive.
    list->designChanged = true;
    combo->showCodeColumn = 1;
    Set(&hosted->bindText, "Orders.4");
    EXPECT_EQ(WriteBindLists(*app_, form_), 1);
    EXPECT_EQ(hostD.Text("BindList"), "ShowCodeCol=TRUE,bind=\"Cust.1,_null,Cust.2\"");
    EXPECT_EQ(hostC.Text("BindList"), "ShowCodeCol=FALSE,bind=\"Cust.1,Cust.2,_null\"");
    EXPECT_EQ(hostA.Text("BindList"), "bind=\"Orders.3\"");
}

// Every text a control gets reads back through the binding text reader to
// the same fields, a quotation mark inside an expression included.
TEST_F(BindingTextTest, BindListTextsReadBackToTheSameFields) {
    // A null expression or port means the field is not set and must read back as empty. The cases
    // include commas inside quotes, as in "= 'a,b'", which must not split the text.
    struct Case {
        const char* label;
        const char* bind;
        const char* in;
        const char* out;
        const char* readPort;
        int16_t flags;
    } cases[] = {
        {"bind only", "Orders.3", nullptr, nullptr, nullptr, 0},
        {"quotes in the IN expression", "Orders.2", "this = \"x\" + 'y'", "\"q\"", nullptr, 0},
        {"out only", "", nullptr, "Left(this, 3)", nullptr, 0},
        {"ports and flags", "Orders.1", "= 'a,b'", nullptr, "Caption", 7},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Writer and reader get separate hosts, so the copy can take its fields only from the text
        // passed when attaching, not from what the source stored.
        kvtest::TestHost &writer = Host("w"), &reader = Host("r");
        std::string name = "txtW" + std::to_string(n);
        CVisualControl* source = HostedTextBox(name.c_str(), writer);
        ASSERT_NE(source, nullptr);
        Set(&source->bindText, c.bind);
        SetExpressions(source, c.in, c.out);
        if (c.readPort) Set(&source->readPort, c.readPort);
        source->flags = c.flags;
        source->designChanged = true;
        ASSERT_EQ(WriteControlBindList(*source), 0);
        std::string text = writer.Text("BindList");
        // The number advances only here, so a pair shares it, as in txtW0 and txtR0, and names
        // stay distinct on the one form that collects all these controls.
        std::string copyName = "txtR" + std::to_string(n++);
        // The out-only case attaches as "txtR2,,outexp=...", so the reader must also accept the
        // empty item after the name.
        CVisualControl* copy = HostedTextBox(copyName.c_str(), reader, text);
        ASSERT_NE(copy, nullptr) << text;
        EXPECT_EQ(copy->bindText.c_str(), std::string(c.bind)) << text;
        EXPECT_EQ(copy->GetColumn(1)->inExpression.c_str(), std::string(c.in ? c.in : "")) << text;
        EXPECT_EQ(copy->GetColumn(1)->outExpression.c_str(), std::string(c.out ? c.out : "")) << text;
        EXPECT_EQ(copy->readPort.c_str(), std::string(c.readPort ? c.readPort : "")) << text;
        EXPECT_EQ(copy->flags, c.flags) << text;
    }
}

// The frame keeps just its binding in its own text, although it has both expressions; each
// button's text carries that button's own expressions.
TEST_F(BindingTextTest, AFrameHandsThePortExpressionsToItsOptionButtons) {
    kvtest::TestHost &frameHost = Host("f"), &firstHost = Host("1"), &secondHost = Host("2");
    StubControl* frame = Stub("fraStatus", kControlKindFrame, frameHost);
    StubControl* first = Stub("optOpen", kControlKindOptionButton, firstHost);
    StubControl* second = Stub("optShut", kControlKindOptionButton, secondHost);
    Set(&frame->bindText, "Orders.4");
    SetExpressions(frame, "this", "this");
    first->owningFrame = frame;
    second->owningFrame = frame;
    SetExpressions(first, nullptr, "O");
    SetExpressions(second, "this = 'S'", "S");
    // The first button is deliberately left unmarked. Its text is still expected below, because a
    // changed frame causes its buttons to be written as well.
    frame->designChanged = true;
    second->designChanged = true;
    EXPECT_EQ(WriteBindLists(*app_, form_), 1);
    EXPECT_EQ(frameHost.Text("BindList"), "bind=\"Orders.4\"");
    EXPECT_EQ(firstHost.Text("BindList"), ",outexp=\"O\"");
    EXPECT_EQ(secondHost.Text("BindList"), "inexp=\"this = 'S'\",outexp=\"S\"");
    EXPECT_FALSE(second->designChanged);
}

TEST_F(BindingTextTest, GridColumnAttributesAndHeadersThatNeedQuotes) {
    EXPECT_EQ(GridColAttrText({{"Name", 20}, {"City", 15}}), "{Name,-20},{City,-15}");
    const std::vector<GridColumnAttr> columns = {{"Last, First", 20}, {"Say \"hi\"", 8}, {"{x}", 5}, {"Plain", 0}};
    std::string text = GridColAttrText(columns);
    // Commas, quotation marks and braces in a header force quotes, with inner marks doubled;
    // "Plain" stays bare. The minus sign is put before the width even when it is zero, giving
    // "-0".
    EXPECT_EQ(text, "{\"Last, First\",-20},{\"Say \"\"hi\"\"\",-8},{\"{x}\",-5},{Plain,-0}");
    // Read as the grid layout reads it: items by ",", then each item's fields.
    Tokenizer items;
    // Two levels of splitting are needed, since a comma separates both the items and the fields
    // within an item. The braces keep the inner commas from ending an item at this level.
    TokenizerInit(&items, text.c_str(), ',', nullptr);
    char delimiter = 0;
    for (const GridColumnAttr& c : columns) {
        SCOPED_TRACE(c.header);
        ASSERT_GE(TokenizerNextItem(&items, &delimiter, 1, 1), 0);
        // The token is copied out so that the inner tokenizer reads from a string of its own,
        // independent of the outer tokenizer's state.
        std::string item = items.token.c_str();
        Tokenizer fields;
        TokenizerInit(&fields, item.c_str(), ',', nullptr);
        ASSERT_GE(TokenizerNextItem(&fields, &delimiter, 1, 0), 0);
        EXPECT_EQ(std::string(fields.token.c_str()), c.header) << item;
        ASSERT_GE(TokenizerNextItem(&fields, &delimiter, 1, 0), 0);
        EXPECT_EQ(std::string(fields.token.c_str()), "-" + std::to_string(c.width)) << item;
    }
}

TEST_F(BindingTextTest, ColAttrTextsOfStreams) {
    CDataStream* stream = NewStream("qEmp");
    ASSERT_NE(stream, nullptr);
    AddTextColumns(stream, {"NAME", "CITY", "CODE"});
    kvtest::TestHost& host = Host("q");
    host.AddText("COLATTR");
    // The EMP column of the Column Attributes dialog.
    CColumn* name = stream->GetColumn(1);
    Set(&name->header, "Name");
    // Setting an empty text differs from not setting it: this field is written as '' while the
    // same field of the third column, left alone, is written as nothing between its commas.
    Set(&name->defaultValue, "");
    name->displayWidth = 20;
    name->columnFlags = kColAllowUpdate | kColAllowQuery;
    name->alignment = kAlignLeft;
    name->attributes = kAttrUpdatable | 0x04;
    Set(&name->tableName, "EMP");
    Set(&name->tableAlias, "");
    Set(&name->baseColumnName, "NAME");
    Set(&name->inputMask, "");
    Set(&name->validationText, "");
    // The two columns that do not set this also write 16, so here the value equals what a new
    // column already has.
    name->validateWhen = 16;
    Set(&name->valueExpression, "");
    // Absent table name with a default; all bits clear: "L".
    CColumn* city = stream->GetColumn(2);
    Set(&city->defaultValue, "Paris");
    city->alignment = 0;
    // Centred and applied to bound objects: "CA"; texts with quotes.
    CColumn* code = stream->GetColumn(3);
    code->alignment = kAlignCentre;
    code->attributes = kAttrApply;
    Set(&code->header, "It's");
    // Quotes work on two levels: each column's record stands in double quotes and each text inside
    // it in single ones. So "It's" becomes 'It''s', and the marks around x are doubled for the
    // outer level.
    Set(&code->inExpression, "this = \"x\"");
    code->columnFlags = kColAllowI;

    // Without a host there is nowhere to store the text, so the writer reports failure; the same
    // call succeeds once the host is set.
    EXPECT_EQ(WriteColAttrProperty(*stream), -1);  // no host object
    stream->hostObject = host.Block();
    stream->hostType = kHosted;
    stream->designChanged = true;
    EXPECT_EQ(WriteColAttrProperty(*stream), 0);
    EXPECT_FALSE(stream->designChanged);
    std::string text = host.Text("COLATTR");
    EXPECT_EQ(text,
              "\"'Name','',20,UQL,'EMP','','NAME','','',16,,,,,''\","
              "\",'Paris',0,L,,,,,,16,,,,,\","
              "\"'It''s',,0,ICA,,,,,,16,,'this = \"\"x\"\"',,,\"");

    // Read back by the run-time into a stream with the same columns.
    CDataStream* copy = NewStream("qCopy");
    AddTextColumns(copy, {"NAME", "CITY", "CODE"});
    // The attributes are made equal before reading, so the later comparison of kAttrApply starts
    // from matching bits.
    for (int16_t n = 1; n <= 3; ++n) copy->GetColumn(n)->attributes = stream->GetColumn(n)->attributes;
    ASSERT_EQ(KVSETCOLATTR(copy->handle, 1, text.c_str()), 0);
    for (int16_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        CColumn* a = stream->GetColumn(n);
        CColumn* b = copy->GetColumn(n);
        EXPECT_STREQ(b->header.c_str(), a->header.c_str());
        EXPECT_STREQ(b->defaultValue.c_str(), a->defaultValue.c_str());
        EXPECT_EQ(b->displayWidth, a->displayWidth);
        // The mask limits the comparison to the three permissions; other flag bits may differ
        // between the streams.
        EXPECT_EQ(b->columnFlags & (kColAllowI | kColAllowUpdate | kColAllowQuery),
                  a->columnFlags & (kColAllowI | kColAllowUpdate | kColAllowQuery));
        // Zero and kAlignLeft are both written as L, so the reader cannot tell them apart. City
        // starts at 0 and may come back as left; the comparison treats the two as equal.
        EXPECT_EQ(b->alignment == kAlignLeft || b->alignment == 0, a->alignment == kAlignLeft || a->alignment == 0);
        EXPECT_EQ(b->attributes & kAttrApply, a->attributes & kAttrApply);
        EXPECT_STREQ(b->tableName.c_str(), a->tableName.c_str());
        EXPECT_EQ(b->validateWhen, a->validateWhen);
        EXPECT_STREQ(b->inExpression.c_str(), a->inExpression.c_str());
    }
}

// Adds a source stream with a host for "TriggerList" and three target streams, so that records can
// name real handles and columns.
class TriggerListTest : public BindingTextTest {
protected:
    void SetUp() override {
        BindingTextTest::SetUp();
        source_ = NewStream("Source");
        orders_ = NewStream("Orders");
        lines_ = NewStream("Lines");
        totals_ = NewStream("Totals");
        // Records use these positions, counted from 1: OrderNo is column 2 of the source but 1 of
        // Lines, and Branch is 3 against 2. Fetch(lines_, 2, 1) therefore pairs OrderNo with
        // OrderNo.
        AddTextColumns(source_, {"CustNo", "OrderNo", "Branch"});
        AddTextColumns(orders_, {"CustNo"});
        AddTextColumns(lines_, {"OrderNo", "Branch"});
        AddTextColumns(totals_, {"Total"});
        kvtest::TestHost& host = Host("src");
        host_ = &host;
        host.AddText("TriggerList");
        source_->hostObject = host.Block();
        source_->hostType = kHosted;
    }
    TriggerRecord Fetch(CDataStream* target, int16_t from, int16_t to) {
        return {target->handle, from, to, kTriggerKindFetchEquality, 0};
    }
    std::string Format(const std::vector<TriggerRecord>& records, int16_t* rc = nullptr) {
        // The starting text is a marker: a failed call must leave it in place, while a successful
        // call with no triggers replaces it with an empty string.
        std::string text = "untouched";
        int16_t result = FormatTriggerList(0, *source_, records.data(), records.size(), &text);
        if (rc) *rc = result;
        return text;
    }

    CDataStream* source_ = nullptr;
    CDataStream* orders_ = nullptr;
    CDataStream* lines_ = nullptr;
    CDataStream* totals_ = nullptr;
    kvtest::TestHost* host_ = nullptr;
};

// A record with a zero handle marks the end of the list.
constexpr TriggerRecord kEnd{0, 0, 0, 0, 0};

// Target names come from the stream objects, while column names are literal. Insert and Update
// name the source column first and then the target's stream and column.
TEST_F(TriggerListTest, TheTriggerTextsOfTheRecords) {
    std::string three = Format({Fetch(orders_, 1, 1),
                                {lines_->handle, 2, 1, kTriggerKindInsert, 0},
                                {totals_->handle, 0, 0, kTriggerKindExecute, kTriggerFlagExecute},
                                kEnd});
    EXPECT_EQ(three, std::string("{") + orders_->name + " [CustNo] = [:CustNo]},{Insert OrderNo " + lines_->name +
                         ".OrderNo},{" + totals_->name + " Execute}");
    // Consecutive equalities on the same stream join with AND into one trigger instead of making
    // two.
    std::string two = Format({Fetch(lines_, 2, 1), Fetch(lines_, 3, 2), kEnd});
    EXPECT_EQ(two, std::string("{") + lines_->name + " [OrderNo] = [:OrderNo] AND [Branch] = [:Branch]}");
    EXPECT_EQ(Format({{lines_->handle, 3, 2, kTriggerKindUpdate, 0}, kEnd}),
              std::string("{Update Branch ") + lines_->name + ".Branch}");
    // Equalities on two streams are two triggers; no record, no text.
    EXPECT_EQ(
        Format({Fetch(lines_, 2, 1), Fetch(orders_, 1, 1), kEnd}),
        std::string("{") + lines_->name + " [OrderNo] = [:OrderNo]},{" + orders_->name + " [CustNo] = [:CustNo]}");
    EXPECT_EQ(Format({kEnd}), "");
    // A block without its ending record is read to its size, not past it.
    EXPECT_EQ(Format({Fetch(orders_, 1, 1)}), std::string("{") + orders_->name + " [CustNo] = [:CustNo]}");
}

TEST_F(TriggerListTest, NineTriggersStoreEightWithOneBox) {
    // Boxes shown earlier are forgotten first, so the count of one below covers this test's call
    // alone.
    win::ClearShownBoxes();
    std::vector<TriggerRecord> nine;
    for (int i = 0; i < 9; ++i) nine.push_back({totals_->handle, 0, 0, kTriggerKindExecute, kTriggerFlagExecute});
    nine.push_back(kEnd);
    // The preset is neither success nor the failure code, so the zero checked below must come from
    // the call.
    int16_t rc = -9;
    std::string text = Format(nine, &rc);
    EXPECT_EQ(rc, 0);
    std::string one = std::string("{") + totals_->name + " Execute}";
    std::string eight = one;
    for (int i = 1; i < 8; ++i) eight += "," + one;
    EXPECT_EQ(text, eight);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].text, kTriggerLimitText);
    EXPECT_EQ(win::ShownBoxes()[0].caption, kTriggerListCaption);
    // The mask picks out the one style bit of interest and leaves the box free to carry others.
    EXPECT_EQ(win::ShownBoxes()[0].style & MB_TASKMODAL, static_cast<UINT>(MB_TASKMODAL));
}

TEST_F(TriggerListTest, AVanishedStreamOrColumnWritesNothing) {
    host_->AddText("TriggerList");
    // The handle is saved before the deletion, since totals_ must not be followed afterwards.
    RtHandle gone = totals_->handle;
    ASSERT_EQ(KVDELETEDATASTREAM(gone), 0);
    int16_t rc = 0;
    // The first record is valid, yet one bad record fails the whole list and no partial text
    // appears. The next call fails in the same way for column 9 of a stream with one column.
    EXPECT_EQ(Format({Fetch(orders_, 1, 1), {gone, 0, 0, kTriggerKindExecute, kTriggerFlagExecute}, kEnd}, &rc),
              "untouched");
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(Format({Fetch(orders_, 1, 9), kEnd}, &rc), "untouched");
    EXPECT_EQ(rc, -1);
    // Through the builder's block: nothing is stored.
    std::vector<TriggerRecord> records = {{gone, 0, 0, kTriggerKindExecute, kTriggerFlagExecute}, kEnd};
    // The block is movable, so its address is good only between lock and unlock. Its size covers
    // the ending record as well.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(records.size() * sizeof(TriggerRecord)));
    std::memcpy(GlobalLock(block), records.data(), records.size() * sizeof(TriggerRecord));
    GlobalUnlock(block);
    EXPECT_EQ(WriteTriggerList(0, *source_, block), -1);
    EXPECT_EQ(host_->Text("TriggerList"), "");
}

// The stored text binds through KVBINDTRIGGER, and each trigger parses back
// to its target stream and columns.
TEST_F(TriggerListTest, TheStoredTextBindsAndParsesBack) {
    // Four records before the end make three triggers, because the two fetch equalities on Lines
    // merge. That is the count expected after binding.
    std::vector<TriggerRecord> records = {Fetch(lines_, 2, 1),
                                          Fetch(lines_, 3, 2),
                                          {lines_->handle, 2, 1, kTriggerKindInsert, 0},
                                          {totals_->handle, 0, 0, kTriggerKindExecute, kTriggerFlagExecute},
                                          kEnd};
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(records.size() * sizeof(TriggerRecord)));
    std::memcpy(GlobalLock(block), records.data(), records.size() * sizeof(TriggerRecord));
    GlobalUnlock(block);
    ASSERT_EQ(WriteTriggerList(0, *source_, block), 0);
    std::string text = host_->Text("TriggerList");
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(KVBINDTRIGGER(source_->handle, text.c_str(), 0, 0, 0), 0) << text;
    ASSERT_EQ(source_->triggerCount, 3) << text;
    // ParseTrigger works on SQL cursors, so the stream is narrowed first and a null result stops
    // the test.
    auto* cursor = dynamic_cast<CSqlCursor*>(source_);
    ASSERT_NE(cursor, nullptr);
    // Fetch triggers give their target and condition, inserts their columns.
    struct Expect {
        CDataStream* target;
        const char* local;  // null: a fetch trigger
        std::vector<std::string> inCondition;
    } expected[] = {
        {lines_, nullptr, {"OrderNo", "AND", "Branch"}}, {lines_, "OrderNo", {}}, {totals_, nullptr, {"Execute"}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(source_->triggerTexts[i].c_str());
        CSqlCursor* target = nullptr;
        CColumn* local = nullptr;
        CColumn* other = nullptr;
        std::string condition;
        EXPECT_GT(ParseTrigger(*cursor, source_->triggerTexts[i].c_str(), &target, &local, &other, &condition, true),
                  0);
        EXPECT_EQ(static_cast<CDataStream*>(target), expected[i].target);
        if (expected[i].local) {
            ASSERT_TRUE(local && other);
            // Source and target columns share the name OrderNo, so one expected name serves for
            // both sides.
            EXPECT_STREQ(local->name, expected[i].local);
            EXPECT_STREQ(other->name, expected[i].local);
        }
        // Looks for pieces instead of the whole condition, leaving spacing and brackets open. For
        // the insert the list is empty and nothing is checked here.
        for (const std::string& piece : expected[i].inCondition)
            EXPECT_NE(condition.find(piece), std::string::npos) << condition;
    }
}

}  // namespace
}  // namespace actiontest
