// The binding dialogs of request 1000 on a Visual Basic form over SQLite, every
// dialog played by scripted input: what Visual Object Binding offers and binds,
// the grid, check box, bitmap, option button and combo/list dialogs' texts and
// expressions, what OK writes and Cancel keeps, and the resizable layout.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application.h"
#include "binding_dialogs.h"
#include "binding_texts.h"
#include "column.h"
#include "column_attr_dialog.h"
#include "cursor.h"
#include "data_stream.h"
#include "entry_layer.h"
#include "kvlib/app.h"
#include "kvlib/bindings.h"
#include "kvlib/database.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvlib/streams.h"
#include "kvrttest/test_host.h"
#include "kvtest/dialog_player.h"
#include "kvtest/odbc.h"
#include "port_links.h"
#include "rt_form.h"
#include "rt_registry.h"
#include "vbhost/vbhost.h"
#include "visual_control.h"
#include "win/kernel.h"
#include "win/user.h"

namespace actiontest {
namespace {

using namespace bindids;

// The lines of a list box or combo box of the active dialog.
std::vector<std::string> Lines(HWND dialog, int id) {
    // The window class decides the message family, as list boxes and combo boxes count and fetch
    // their lines with different messages. Both spellings of the combo class are accepted, and a
    // control of another class is read as a list box.
    HWND w = GetDlgItem(dialog, id);
    char cls[32] = "";
    GetClassName(w, cls, sizeof cls);
    bool combo = std::strcmp(cls, "ComboBox") == 0 || std::strcmp(cls, "COMBOBOX") == 0;
    auto count = static_cast<int>(SendMessage(w, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        SendMessage(w, combo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        lines.push_back(text);
    }
    return lines;
}

// Matches part of a line, so "qty" is also found in "ORDERS.qty". Tests that must pin a whole line
// or the order of lines compare the vector itself instead.
bool Has(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// For a combo box this gives the text of its edit or selection field, not its list; Lines reads
// the list.
std::string ItemText(HWND dialog, int id) {
    char text[256] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

// The line Visual Object Binding lists a control under.
std::string Line(const char* name, const char* cls) {
    // A name shorter than 12 characters is followed by a tab before the dash, so "TXTQTY" with
    // "TextBox" gives "TXTQTY", a tab and " - TextBox". A name of 12 or more goes straight to the
    // dash. The callers pass names in capitals, as the dialogs show them.
    std::string line = name;
    if (line.size() < 12) line += '\t';
    return line + " - " + cls;
}

// Gives each test a new SQLite database with the run-time attached to it, scripts a modal dialog
// and then checks the run-time's objects and the control tags it leaves. SetUp stops short of a
// form so that a test can open the dialogs with none; the others call MakeForm first, then mostly
// Bind or Context to prepare a dialog. A script is built on a DialogPlayer and started before the
// dialog call, which returns once the dialog has closed, and Finish afterwards tells whether the
// script was played.
class BindingDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The grid window's library is loaded by name, as every host loads it.
        gridLibrary_ = LoadLibrary("kvgrd30.DLL");
        // Shown boxes and queued answers outlive a test, so both are emptied here; otherwise a
        // check on the last shown box could meet one from an earlier test.
        win::ClearShownBoxes();
        win::ClearAnswers();
        // A connection of the test's own, beside the run-time's. The tables are made through it
        // before the run-time attaches, so every cursor built later finds them.
        direct_ = std::make_unique<kvtest::OdbcConnection>(db_.ConnectString());
        ASSERT_TRUE(direct_->Exec(
            "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(20), qty INTEGER, code CHAR(1), "
            "status INTEGER, paid CHAR(1))"));
        // The single order row; the dialogs work on the columns of the cursors, so one row is
        // enough.
        ASSERT_TRUE(direct_->Exec("INSERT INTO orders VALUES (1, 'Ann', 7, 'A', 2, 'Y')"));
        ASSERT_TRUE(direct_->Exec("CREATE TABLE codes (code CHAR(1) PRIMARY KEY, label VARCHAR(12))"));
        ASSERT_TRUE(direct_->Exec("INSERT INTO codes VALUES ('A', 'Air'), ('R', 'Rail')"));
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&appHandle_, &version), 0);
        // The run-time hands out a handle; the tests need the object behind it to reach its flags
        // and to pass it to the dialogs.
        app_ = RtAppFromHandle(appHandle_);
        ASSERT_NE(app_, nullptr);
        ASSERT_EQ(KVSETAPPMODE(appHandle_, nullptr, 0), 0);
        // Design mode is held both in the environment and in the application object, and both are
        // turned off so that the two agree.
        app_->env.DesignMode = 0;
        app_->designMode = 0;
        char completed[400] = "";
        DbOdbcHandle hdbc = nullptr;
        // "main" is the name under which Stream and the other cursor builders later ask for this
        // database.
        ASSERT_EQ(KVATTACHDATABASE(appHandle_, "main", db_.ConnectString().c_str(), nullptr, nullptr, 0, completed,
                                   sizeof completed, &hdbc, 0),
                  0);
    }
    void TearDown() override {
        // The run-time is disconnected while the form window still exists, and the window is
        // destroyed after it. The handle is asked for again rather than taken from appHandle_, so
        // a test whose connection failed skips this step.
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        if (IsWindow(window_)) DestroyWindow(window_);
        direct_.reset();
        // Drops answers a failed test left queued, which would otherwise answer a box of the next
        // test.
        win::ClearAnswers();
        // LoadLibrary reports failure by a value of 32 or less, so just a real library handle is
        // freed.
        if (gridLibrary_ > static_cast<HINSTANCE>(32)) FreeLibrary(gridLibrary_);
    }

    // The form with a text box, a second text box, a check box, a frame of two
    // option buttons, a grid and a combo box; the cursors Orders and Codes
    // (and Lines, which nothing uses) built on it.
    void MakeForm() {
        // The order matters: the form is attached to its window, the controls are put on the
        // window, and the scan then turns them into run-time controls. Control finds none of them
        // before the scan.
        window_ = vbhost::MakeForm("Orders", 0, 0, 420, 300);
        ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &formHandle_, window_), 0);
        form_ = dynamic_cast<CRtForm*>(RtHandleLookup(formHandle_, kKindForm));
        ASSERT_NE(form_, nullptr);
        auto add = [&](const char* cls, const char* tag, int x, int y, int cx, int cy) {
            // Keeps the record of each control under its tag, so that Tag can later read back what
            // a dialog wrote there.
            records_[tag] = vbhost::AddControl(window_, cls, tag, x, y, cx, cy);
        };
        add("ThunderTextBox", "txtCustomer", 10, 10, 120, 24);
        add("ThunderTextBox", "txtQty", 10, 40, 120, 24);
        add("ThunderCheckBox", "chkPaid", 10, 70, 100, 24);
        // The frame spans 10 to 140 across and 100 to 180 down, and both option buttons lie inside
        // it, at 120 to 140 and 145 to 165 down. The option button test relies on the frame owning
        // them.
        add("ThunderFrame", "fraStatus", 10, 100, 130, 80);
        add("ThunderOptionButton", "optOpen", 20, 120, 100, 20);
        add("ThunderOptionButton", "optShipped", 20, 145, 100, 20);
        add("ThunderKVGrid", "grdOrders", 150, 10, 250, 120);
        add("ThunderComboBox", "cboCode", 150, 150, 120, 24);
        ASSERT_EQ(KVSCANFORMFORVBX(formHandle_, window_), 0);
        // The grid stands for the rest here: if the scan did not make a control of it, later steps
        // would work on a null pointer.
        ASSERT_NE(Control("grdOrders"), nullptr);
        // Bind texts name columns by their place in this select, counted from 1: id 1, customer 2,
        // qty 3, code 4, status 5, paid 6. Reordering the select changes the meaning of every
        // "ORDERS.n" in the tests.
        orders_ = Stream("Orders", "select id, customer, qty, code, status, paid from orders order by id");
        codes_ = Stream("Codes", "select code, label from codes order by code");
        lines_ = Stream("Lines", "select id, qty from orders order by id");
        ASSERT_TRUE(orders_ && codes_ && lines_);
    }
    // Returns null if the handle does not lead to a cursor, which MakeForm checks. EXPECT is used
    // since a fatal assertion cannot stand in a function that returns a value.
    CSqlCursor* Stream(const char* name, const char* sql) {
        RtHandle stream = 0;
        EXPECT_EQ(DataStreamCreate(*app_, name, 0, formHandle_, &stream), 0);
        auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
        if (cursor) {
            // The 0 after "main" asks for no update access, so columns of these cursors are not
            // updatable; ColumnAttrTest::Updatable passes kAccUpdate there.
            EXPECT_EQ(cursor->BuildCursor(sql, kCursorSelect, "main", 0, nullptr, nullptr), 0) << sql;
        }
        return cursor;
    }
    CVisualControl* Control(const char* name) { return form_->FindControl(name); }
    // The name must be spelled as it was given to AddControl, as it is the key of the map; the tag
    // read back may be in capitals by then.
    std::string Tag(const char* name) { return vbhost::TagOf(records_[name]); }
    // Binds a control in the run-time as the dialog does, with `text`.
    void Bind(const char* name, const char* text) {
        // Sets the text first and then sends the deferred bind message, which reads it and links
        // the ports. Setting bindText alone leaves the control without a partner, which the
        // missing cursor test makes use of.
        CVisualControl* c = Control(name);
        ASSERT_NE(c, nullptr) << name;
        TextBufSet(&c->bindText, text);
        ASSERT_GE(c->OnDeferredMessage(KVHM_DEFERREDBIND), 0) << name << " " << text;
    }
    // The partner column of the control's column n (IN port), by name.
    std::string PartnerName(const char* control, int16_t n = 1) {
        // Follows the link from the control's column to the column at its IN port and on to the
        // stream that owns it, giving for example "ORDERS.3". The result is empty when the control
        // has no such column, when nothing is linked, or when the partner's owner is not a data
        // stream.
        CColumn* own = Control(control)->GetColumn(n);
        CColumn* partner = own ? own->ports[kPortIn] : nullptr;
        auto* stream = partner ? dynamic_cast<CDataStream*>(partner->columnOwner) : nullptr;
        return partner && stream ? std::string(stream->name) + "." + std::to_string(partner->columnNumber) : "";
    }
    // Puts together what the sub-dialogs work on: the control, the stream with the chosen column,
    // and the control's own first column, where expressions are stored. A null stream gives a null
    // column, as in the combo and list tests, where the cursors are chosen inside the dialog.
    BindContext Context(const char* control, CDataStream* stream, int16_t column) {
        CVisualControl* c = Control(control);
        return {app_, form_, 0, c, stream, stream ? stream->GetColumn(column) : nullptr, c ? c->GetColumn(1) : nullptr};
    }
    int16_t OpenBinding() { return RunBindObjectsDialog(0, *app_); }

    HINSTANCE gridLibrary_ = 0;
    // Declared before the database and the connection, so it is built before them and destroyed
    // after them.
    kvtest::OdbcSetup setup_;
    kvtest::SqliteDb db_;
    std::unique_ptr<kvtest::OdbcConnection> direct_;
    RtHandle appHandle_ = 0;
    CRtApplication* app_ = nullptr;
    HWND window_ = 0;
    RtHandle formHandle_ = 0;
    // Found through its handle and not deleted here; the same holds for the three cursors below.
    CRtForm* form_ = nullptr;
    std::map<std::string, intptr_t> records_;
    CSqlCursor *orders_ = nullptr, *codes_ = nullptr, *lines_ = nullptr;
};

// ---------------------------------------------------------------- expressions

TEST(BindingExpressions, TheRulesOfTheEntries) {
    // Each row gives one entry and what the two dialogs make of it. An entry that begins with an
    // operator gets "this " in front, any other gets "this = ". The rules part over an entry that
    // already begins with "this", in either case: the option button keeps it, while the check box
    // prefixes it too, so "this = 2" becomes "this = this = 2".
    struct Case {
        const char* entry;
        const char* check;   // the check box's IN expression
        const char* option;  // the option button's
    } cases[] = {
        {"> 5", "this > 5", "this > 5"},
        {"'Y'", "this = 'Y'", "this = 'Y'"},
        {"2", "this = 2", "this = 2"},
        {"this = 2", "this = this = 2", "this = 2"},
        {"THIS <> 3", "this = THIS <> 3", "THIS <> 3"},
        {"<= 4", "this <= 4", "this <= 4"},
        {"!= 'x'", "this != 'x'", "this != 'x'"},
        {"\"Q\"", "this = \"Q\"", "this = \"Q\""},
        {"Upper(x)", "this = Upper(x)", "this = Upper(x)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckInExpression(c.entry), c.check) << c.entry;
        EXPECT_EQ(OptionInExpression(c.entry), c.option) << c.entry;
    }
    // Just the start of the entry counts: a leading minus is an operator, one after an operand is
    // not, and an empty entry has none.
    EXPECT_TRUE(BeginsWithOperator("-1"));
    EXPECT_FALSE(BeginsWithOperator("x - 1"));
    EXPECT_FALSE(BeginsWithOperator(""));
    // The way back, from stored expression to entry field, takes off the leading "this". It need
    // not return what was typed: "'Y'" is stored as "this = 'Y'" and comes back as "= 'Y'", which
    // stands for the same expression. Text without "this" and a null pointer both give an empty
    // entry.
    EXPECT_EQ(InExpressionEntry("this > 5"), "> 5");
    EXPECT_EQ(InExpressionEntry("this = 'Y'"), "= 'Y'");
    EXPECT_EQ(InExpressionEntry("'Y'"), "");
    EXPECT_EQ(InExpressionEntry(nullptr), "");

    std::string out = CheckOutExpression("'Y'", "'N'");
    EXPECT_EQ(out, "if (checked) then 'Y' else 'N' endif");
    std::string on, off;
    // Reading the expression just written must give back both values, as the check box dialog
    // fills its fields this way when it is opened again.
    EXPECT_TRUE(ReadCheckOutExpression(out.c_str(), &on, &off));
    EXPECT_EQ(on, "'Y'");
    EXPECT_EQ(off, "'N'");
    // The keywords are recognised in capitals as well.
    EXPECT_TRUE(ReadCheckOutExpression("IF (checked) THEN 1 ELSE 0 ENDIF", &on, &off));
    EXPECT_EQ(on + "/" + off, "1/0");
    EXPECT_FALSE(ReadCheckOutExpression("Upper(this)", &on, &off));
    // A failed read must also clear its results: on and off still held "1" and "0" from the call
    // before, so leftovers would show here.
    EXPECT_EQ(on + off, "");
    // Without an else part there is no unchecked value, and the whole expression is refused.
    EXPECT_FALSE(ReadCheckOutExpression("if (checked) then 1 endif", &on, &off));
    // Blanks alone count as no entry; this is why a single space is refused as a value in the
    // check box test below.
    EXPECT_FALSE(BindingEntryHasToken("   "));
    EXPECT_TRUE(BindingEntryHasToken(" x "));
}

// ---------------------------------------------------------------- Visual Object Binding

TEST_F(BindingDialogTest, WithoutFormsTheDialogSaysSoAndCloses) {
    // The box comes while the dialog opens, before any step: its answer is queued.
    win::QueueAnswer(IDOK);
    // The result is 1 here too, so it does not tell a caller whether anything was bound.
    EXPECT_EQ(OpenBinding(), 1);
    ASSERT_FALSE(win::ShownBoxes().empty());
    EXPECT_EQ(win::ShownBoxes().back().text, "No Forms Open for binding.");
    EXPECT_EQ(win::ShownBoxes().back().caption, "Field Design Error");
}

TEST_F(BindingDialogTest, ATextBoxBindsToColumnThreeAndOkWritesItsBindList) {
    MakeForm();
    const std::string customer = Line("TXTCUSTOMER", "TextBox");
    kvtest::DialogPlayer player;
    // The script follows the order the dialog needs: the field decides which cursors are offered,
    // the cursor which columns, and Bind then joins the chosen pair.
    player.Choose(kFields, customer)
        .Choose(kCursors, "ORDERS")
        .Choose(kColumns, "qty")
        .Click(kBind)
        .Do([&](HWND d) {
            // The bound line begins with the very text the control had in the field list, followed
            // by the arrow and the column by name. The control itself has left the field list.
            std::vector<std::string> bound = Lines(d, kBindList);
            ASSERT_EQ(bound.size(), 1u);
            EXPECT_EQ(bound[0].substr(0, customer.size()), customer);
            EXPECT_NE(bound[0].find("  <->            ORDERS.qty"), std::string::npos) << bound[0];
            EXPECT_FALSE(Has(Lines(d, kFields), "TXTCUSTOMER"));
        })
        .Choose(kFields, Line("TXTQTY", "TextBox"))
        .Choose(kCursors, "ORDERS")
        .Do([&](HWND d) {
            // ORDERS has six columns; qty was taken by the first text box, so five are left for
            // the second.
            std::vector<std::string> columns = Lines(d, kColumns);
            EXPECT_FALSE(Has(columns, "qty"));
            EXPECT_TRUE(Has(columns, "customer"));
            EXPECT_EQ(columns.size(), 5u);
        })
        .Click(kOk);
    // The script must be running before the dialog opens, since the call below does not return
    // until the dialog has closed.
    player.Start();
    EXPECT_EQ(OpenBinding(), 1);
    EXPECT_TRUE(player.Finish());
    // The list shows the column by name, but the bind text stores its number: qty is the third
    // column, hence "ORDERS.3".
    EXPECT_STREQ(Control("txtCustomer")->bindText.c_str(), "ORDERS.3");
    EXPECT_EQ(PartnerName("txtCustomer"), "ORDERS.3");
    EXPECT_EQ(Tag("txtCustomer"), "TXTCUSTOMER,bind=\"ORDERS.3\"");
    // A control without a binding keeps its tag as it was, down to its small letters, while the
    // bound one was rewritten in capitals.
    EXPECT_EQ(Tag("txtQty"), "txtQty");
}

TEST_F(BindingDialogTest, CursorsAndColumnsOfferedByWhatIsBoundAlready) {
    MakeForm();
    Bind("txtQty", "ORDERS.3");
    // The three parts are the display column, the data column and the main column. CODES thus
    // feeds the list, and ORDERS.4 takes the chosen value.
    Bind("cboCode", "CODES.2,CODES.1,ORDERS.4");
    kvtest::DialogPlayer player;
    player.Choose(kFields, Line("GRDORDERS", "KVGrid"))
        .Do([&](HWND d) {
            // Orders feeds text boxes and Codes a list: only Lines is free for a grid.
            EXPECT_EQ(Lines(d, kCursors), std::vector<std::string>{"LINES"});
        })
        .Choose(kFields, Line("TXTCUSTOMER", "TextBox"))
        .Do([&](HWND d) {
            // A text box may share ORDERS with other single-value controls, but not CODES, whose
            // rows fill the combo's list.
            std::vector<std::string> cursors = Lines(d, kCursors);
            EXPECT_TRUE(Has(cursors, "ORDERS"));
            EXPECT_TRUE(Has(cursors, "LINES"));
            EXPECT_FALSE(Has(cursors, "CODES"));
        })
        .Choose(kCursors, "ORDERS")
        .Do([&](HWND d) {
            // Of the six columns, qty is taken by the text box and code by the main port of the
            // combo box, so four are left.
            std::vector<std::string> columns = Lines(d, kColumns);
            EXPECT_FALSE(Has(columns, "qty"));
            EXPECT_FALSE(Has(columns, "code"));
            EXPECT_EQ(columns.size(), 4u);
            std::vector<std::string> bound = Lines(d, kBindList);
            ASSERT_EQ(bound.size(), 2u);
            // The combo comes first although it was bound second, so the list does not follow the
            // order of binding. Its line joins the display column and the main column, with the
            // data column's name after the dash.
            EXPECT_NE(bound[0].find("CODES.label,ORDERS.code-code"), std::string::npos) << bound[0];
            EXPECT_NE(bound[1].find("ORDERS.qty"), std::string::npos) << bound[1];
        });
    player.Start();
    OpenBinding();
    EXPECT_TRUE(player.Finish());
}

TEST_F(BindingDialogTest, AControlNamingAMissingCursor) {
    MakeForm();
    // The text is set without Bind, so no link is ever tried and the dialog is the first to meet
    // the missing cursor.
    TextBufSet(&Control("txtQty")->bindText, "NOSUCH.1");
    {
        // No script is played in this round: the box comes up during opening, and No ends the
        // dialog with the text untouched, still with the result 1.
        win::QueueAnswer(IDNO);
        EXPECT_EQ(OpenBinding(), 1);
        ASSERT_FALSE(win::ShownBoxes().empty());
        EXPECT_EQ(win::ShownBoxes().back().text,
                  "Visual Object " + Line("TXTQTY", "TextBox") +
                      " is bound \r\nto Cursor Object NOSUCH.1 which doesn't exist.\r\nChoose Yes to delete the "
                      "binding and \r\ncontinue or No to exit ");
        EXPECT_STREQ(Control("txtQty")->bindText.c_str(), "NOSUCH.1");
    }
    {
        // Yes drops the binding and lets the dialog go on, so the control is offered again as an
        // unbound field.
        win::QueueAnswer(IDYES);
        kvtest::DialogPlayer player;
        player.Do([&](HWND d) { EXPECT_TRUE(Has(Lines(d, kFields), "TXTQTY")); }).Click(kOk);
        player.Start();
        OpenBinding();
        EXPECT_TRUE(player.Finish());
        EXPECT_STREQ(Control("txtQty")->bindText.c_str(), "");
        // OK writes the tag without a bind part. The capitals show that it was rewritten, unlike a
        // tag nobody touched.
        EXPECT_EQ(Tag("txtQty"), "TXTQTY");
    }
}

TEST_F(BindingDialogTest, UnbindOfThreeEntriesFreesTheirColumns) {
    MakeForm();
    Bind("txtCustomer", "ORDERS.2");
    Bind("txtQty", "ORDERS.3");
    Bind("chkPaid", "ORDERS.6");
    kvtest::DialogPlayer player;
    player
        .Do([&](HWND d) {
            HWND list = GetDlgItem(d, kBindList);
            ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 3);
            // LB_SETSEL selects an entry without notifying the dialog, so the selection change is
            // sent by hand below. It is packed in the 16-bit manner, with the control id in wParam
            // and the window and code in lParam.
            for (int i = 0; i < 3; ++i) SendMessage(list, LB_SETSEL, TRUE, i);
            SendMessage(d, WM_COMMAND, kBindList, MAKELONG(list, LBN_SELCHANGE));
        })
        .Click(kUnbind)
        .Do([&](HWND d) {
            EXPECT_TRUE(Lines(d, kBindList).empty());
            EXPECT_TRUE(Has(Lines(d, kFields), "CHKPAID"));
        })
        .Choose(kFields, Line("TXTCUSTOMER", "TextBox"))
        .Choose(kCursors, "ORDERS")
        .Do([&](HWND d) { EXPECT_EQ(Lines(d, kColumns).size(), 6u); })
        .Click(IDCANCEL);
    player.Start();
    OpenBinding();
    EXPECT_TRUE(player.Finish());
    // Unbinding takes effect in the run-time at once, and Cancel does not bring the links or the
    // bind texts back.
    for (const char* name : {"txtCustomer", "txtQty", "chkPaid"}) {
        EXPECT_EQ(PartnerName(name), "") << name;
        EXPECT_STREQ(Control(name)->bindText.c_str(), "") << name;
    }
    // Cancel wrote nothing.
    EXPECT_EQ(Tag("txtQty"), "txtQty");
}

TEST_F(BindingDialogTest, CancelKeepsTheBindingsInMemoryAndWritesNothing) {
    MakeForm();
    kvtest::DialogPlayer player;
    player.Choose(kFields, Line("TXTQTY", "TextBox"))
        .Choose(kCursors, "ORDERS")
        .Choose(kColumns, "qty")
        .Click(kBind)
        .Click(IDCANCEL);
    player.Start();
    EXPECT_EQ(OpenBinding(), 1);
    EXPECT_TRUE(player.Finish());
    // The link made by Bind stays after Cancel; it is just the tag that was not written.
    EXPECT_EQ(PartnerName("txtQty"), "ORDERS.3");
    EXPECT_EQ(Tag("txtQty"), "txtQty");
    // The mark of an unwritten change stays set, since the binding in memory now differs from the
    // tag.
    EXPECT_TRUE(Control("txtQty")->designChanged);
}

// ---------------------------------------------------------------- grid

TEST_F(BindingDialogTest, GridBinding) {
    MakeForm();
    // The grid starts with all six columns of ORDERS. Five removals from the top leave column 6,
    // hence "ORDERS.6"; a sixth leaves nothing to bind.
    struct Case {
        const char* name;
        int removals;  // Remove clicks on the selected entry (the first)
        int16_t result;
        const char* bind;
    } cases[] = {
        {"all but one removed", 5, 1, "ORDERS.6"},
        {"the last removed", 6, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same grid, so the text left by the first is cleared to make the
        // second start from all columns again.
        TextBufSet(&Control("grdOrders")->bindText, "");
        kvtest::DialogPlayer player;
        player.Do([&](HWND d) {
            // The first entry is selected on opening, so it can move down but not up.
            EXPECT_FALSE(Enabled(d, kMoveUp));
            EXPECT_TRUE(Enabled(d, kMoveDown));
            EXPECT_EQ(Lines(d, kGridList).size(), 6u);
        });
        for (int i = 0; i < c.removals; ++i) player.Click(kRemove);
        // When the last column has been removed no OK follows: the result is 0 and the bind text
        // stays empty.
        if (c.result) player.Click(kOk);
        player.Start();
        EXPECT_EQ(RunGridBindingDialog(Context("grdOrders", orders_, 1)), c.result);
        EXPECT_TRUE(player.Finish());
        EXPECT_STREQ(Control("grdOrders")->bindText.c_str(), c.bind);
    }
}

TEST_F(BindingDialogTest, GridColumnsReorderedWithTheirWidthAlignmentAndUpdate) {
    MakeForm();
    CColumn* qty = orders_->GetColumn(3);
    // Orders was built without update access, so the attribute is set by hand; without it the
    // update box would stay disabled for qty.
    qty->attributes |= kAttrUpdatable;
    kvtest::DialogPlayer player;
    player.Choose(kGridList, "qty")
        .Do([&](HWND d) {
            EXPECT_TRUE(Enabled(d, kMoveUp));
            EXPECT_TRUE(Enabled(d, kUpdate));
        })
        .Type(kWidth, "12")
        .Click(kRightAlign)
        .Click(kUpdate)
        .Type(kHeader, "Quantity")
        .Click(kMoveUp)
        .Click(kMoveUp)
        .Do([&](HWND d) {
            // The column qty started third, so two moves bring it to the top, where moving up
            // ends. Its width must have travelled with it.
            EXPECT_EQ(Lines(d, kGridList)[0], "qty");
            EXPECT_FALSE(Enabled(d, kMoveUp));
            EXPECT_EQ(ItemText(d, kWidth), "12");
        })
        .Choose(kGridList, "status")
        .Click(kRemove)
        .Click(kOk);
    player.Start();
    EXPECT_EQ(RunGridBindingDialog(Context("grdOrders", orders_, 1)), 1);
    EXPECT_TRUE(player.Finish());
    // The order after the moves is 3, 1, 2, 4, 5, 6, and status, column 5, is removed. The stream
    // is named once, neighbours in rising order are joined, so 1 and 2 become ".1-2", and 4 and 6
    // stay apart because 5 is gone.
    EXPECT_STREQ(Control("grdOrders")->bindText.c_str(), "ORDERS.3,.1-2,.4,.6");
    // The settings are kept in the column of the cursor, not in the grid, so the same column shows
    // them wherever else it is used.
    EXPECT_EQ(qty->displayWidth, 12);
    EXPECT_EQ(qty->alignment, kAlignRight);
    EXPECT_TRUE(qty->columnFlags & kColAllowUpdate);
    EXPECT_STREQ(qty->header.c_str(), "Quantity");
    std::string readPort = Control("grdOrders")->readPort.c_str();
    // The text begins with the column now shown first, with its new header and width; the compared
    // part is exactly 14 characters long.
    EXPECT_EQ(readPort.substr(0, 14), "{Quantity,-12}") << readPort;
    std::string colAttr = ColAttrText(*orders_);
    EXPECT_NE(colAttr.find("'Quantity'"), std::string::npos) << colAttr;
}

// ---------------------------------------------------------------- check box and bitmap

TEST_F(BindingDialogTest, CheckBoxExpressionsWrittenAndReadBack) {
    MakeForm();
    // The check box's own column holds the expressions, while the context names the cursor column;
    // the two must not be confused.
    CColumn* port = Control("chkPaid")->GetColumn(1);
    {
        kvtest::DialogPlayer player;
        player
            .Do([&](HWND d) {
                char title[128] = "";
                GetWindowText(d, title, sizeof title);
                // The title names the column from the context, here column 3.
                EXPECT_STREQ(title, "Check Box Binding - qty");
                EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, kResourceChecked)));
            })
            .Type(kExpression, "> 5")
            .Type(kCheckedValue, "'Y'")
            .Type(kUncheckedValue, "'N'")
            .Click(kOk);
        player.Start();
        EXPECT_EQ(RunCheckBoxBindingDialog(Context("chkPaid", orders_, 3)), 1);
        EXPECT_TRUE(player.Finish());
    }
    EXPECT_STREQ(port->inExpression.c_str(), "this > 5");
    EXPECT_STREQ(port->outExpression.c_str(), "if (checked) then 'Y' else 'N' endif");
    // A check box has no pictures to name, so both halves are empty and just the comma remains;
    // the bitmap dialog below fills them as "Yes,No".
    EXPECT_STREQ(port->twoStateValues.c_str(), ",");
    EXPECT_STREQ(Control("chkPaid")->bindText.c_str(), "ORDERS.3");
    {
        kvtest::DialogPlayer player;
        player
            .Do([&](HWND d) {
                // The fields are filled from the expressions stored at the control, even though
                // this time the context names another column, 6 instead of 3.
                EXPECT_EQ(ItemText(d, kExpression), "> 5");
                EXPECT_EQ(ItemText(d, kCheckedValue), "'Y'");
                EXPECT_EQ(ItemText(d, kUncheckedValue), "'N'");
            })
            .Type(kExpression, "'Y'")
            .Click(kAllowInput)
            .Do([&](HWND d) { EXPECT_FALSE(Enabled(d, kCheckedValue)); })
            .Click(kOk);
        player.Start();
        EXPECT_EQ(RunCheckBoxBindingDialog(Context("chkPaid", orders_, 6)), 1);
        EXPECT_TRUE(player.Finish());
    }
    EXPECT_STREQ(port->inExpression.c_str(), "this = 'Y'");
    // The output expression is as before although its fields were disabled, so turning input off
    // does not erase it.
    EXPECT_STREQ(port->outExpression.c_str(), "if (checked) then 'Y' else 'N' endif");
    EXPECT_STREQ(Control("chkPaid")->bindText.c_str(), "ORDERS.6");
}

TEST_F(BindingDialogTest, CheckBoxAndBitmapRefuseMissingEntries) {
    MakeForm();
    CColumn* port = Control("chkPaid")->GetColumn(1);
    // Each row leaves out one of the three entries, and the message names that one. The last uses
    // a blank to show that spaces do not count as a value.
    struct Case {
        const char* expression;
        const char* on;
        const char* off;
        const char* message;
    } cases[] = {
        {"", "1", "0", "Display expression must be entered"},
        {"= 1", "", "0", "Value when checked must be entered"},
        {"= 1", "1", " ", "Value when unchecked must be entered"},
    };
    for (bool bitmap : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(bitmap ? "bitmap: " : "check box: ") + c.message);
            win::ClearShownBoxes();
            kvtest::DialogPlayer player;
            // All three fields are typed in each round, the missing one included, so no round
            // depends on what the dialog put there at first.
            player.Type(kExpression, c.expression).Type(kCheckedValue, c.on).Type(kUncheckedValue, c.off);
            // The two dialogs have different ids for their OK button. After the box is answered
            // the dialog is still open with its entries, so the script has to cancel it.
            player.Click(bitmap ? IDOK : kOk).AnswerBox(IDOK).Click(IDCANCEL);
            player.Start();
            BindContext context = Context("chkPaid", orders_, 6);
            EXPECT_EQ(bitmap ? RunBitmapBindingDialog(context) : RunCheckBoxBindingDialog(context), 0);
            EXPECT_TRUE(player.Finish());
            ASSERT_FALSE(win::ShownBoxes().empty());
            EXPECT_EQ(win::ShownBoxes().back().text, c.message);
            EXPECT_EQ(win::ShownBoxes().back().caption, "Binding Error");
            // Refused entries must not reach the control, not even the valid ones typed beside the
            // missing one.
            EXPECT_STREQ(port->inExpression.c_str(), "");
        }
    }
    // A complete set for the bitmap dialog, run after all the refusals on the same control.
    kvtest::DialogPlayer player;
    player.Type(kExpression, "'Y'")
        .Type(kCheckedValue, "'Y'")
        .Type(kUncheckedValue, "'N'")
        .Type(kBitmapChecked, "Yes")
        .Type(kBitmapUnchecked, "No")
        .Click(IDOK);
    player.Start();
    EXPECT_EQ(RunBitmapBindingDialog(Context("chkPaid", orders_, 6)), 1);
    EXPECT_TRUE(player.Finish());
    EXPECT_STREQ(port->inExpression.c_str(), "this = 'Y'");
    // The two picture names are stored as one text, checked first and unchecked second.
    EXPECT_STREQ(port->twoStateValues.c_str(), "Yes,No");
}

// ---------------------------------------------------------------- option buttons

TEST_F(BindingDialogTest, OptionButtonExpressions) {
    MakeForm();
    // Each button has a column of its own for its expressions, while the frame carries the bind
    // text for the group. The dialog is therefore opened on the frame.
    CColumn* open = Control("optOpen")->GetColumn(1);
    CColumn* shipped = Control("optShipped")->GetColumn(1);
    // The scan must have given the button to its frame, as the dialog finds the group's buttons
    // that way.
    ASSERT_EQ(Control("optOpen")->owningFrame, Control("fraStatus"));
    {
        kvtest::DialogPlayer player;
        player
            .Do([&](HWND d) {
                // The buttons of the frame are listed in the order in which they were placed on
                // the form.
                EXPECT_EQ(Lines(d, kButtonList), (std::vector<std::string>{"OPTOPEN", "OPTSHIPPED"}));
                EXPECT_EQ(ItemText(d, kFrame), "FRASTATUS");
            })
            .Type(kExpression, "this = 2")
            .Type(kCheckedValue, "2")
            .Choose(kButtonList, "OPTSHIPPED")
            .Type(kExpression, "3")
            .Type(kCheckedValue, "3")
            .Choose(kButtonList, "OPTOPEN")
            .Do([&](HWND d) { EXPECT_EQ(ItemText(d, kExpression), "= 2"); })
            .Click(kOk);
        player.Start();
        EXPECT_EQ(RunRadioBindingDialog(Context("fraStatus", orders_, 5)), 1);
        EXPECT_TRUE(player.Finish());
    }
    EXPECT_STREQ(open->inExpression.c_str(), "this = 2");
    // A bare "3" was completed to a comparison, while the first button's entry already began with
    // "this" and was stored as typed.
    EXPECT_STREQ(shipped->inExpression.c_str(), "this = 3");
    EXPECT_STREQ(shipped->outExpression.c_str(), "3");
    EXPECT_STREQ(Control("fraStatus")->bindText.c_str(), "ORDERS.5");

    TextBufSet(&Control("fraStatus")->bindText, "");
    // One button without an expression is enough for OK to be refused; the other still has its own
    // from the first round.
    TextBufSet(&shipped->inExpression, "");
    kvtest::DialogPlayer player;
    player.Click(kOk).AnswerBox(IDOK);
    player.Start();
    EXPECT_EQ(RunRadioBindingDialog(Context("fraStatus", orders_, 5)), 0);
    EXPECT_TRUE(player.Finish());
    ASSERT_FALSE(win::ShownBoxes().empty());
    // The blank at the start belongs to the message.
    EXPECT_EQ(win::ShownBoxes().back().text, " Display expression must be set");
    EXPECT_EQ(win::ShownBoxes().back().caption, "Field Design Error");
    EXPECT_STREQ(Control("fraStatus")->bindText.c_str(), "");
}

// ---------------------------------------------------------------- combo and list

TEST_F(BindingDialogTest, ComboAndListOkTexts) {
    MakeForm();
    // The cases share one combo box and its bind text is not cleared between them, so each dialog
    // opens on what the case before left. A case added or moved has to allow for that.
    struct Case {
        const char* name;
        bool displayOnly;
        std::function<void(kvtest::DialogPlayer&)> steps;
        const char* text;
    } cases[] = {
        {"display column only", false,
         [](kvtest::DialogPlayer& p) {
             // Ports left unbound are written as "_null", so the text keeps its three places:
             // display, data, main.
             p.Click(kDisplayPort).Choose(kQueries, "CODES").Choose(kColumns, "label").Click(kBind);
         },
         "CODES.2,_null,_null"},
        {"main, data and display", false,
         [](kvtest::DialogPlayer& p) {
             // No port is clicked before the first choice: the main port is the current one when
             // the dialog opens.
             p.Choose(kQueries, "ORDERS")
                 .Choose(kColumns, "code")
                 .Click(kBind)
                 .Click(kDisplayPort)
                 .Choose(kQueries, "CODES")
                 .Choose(kColumns, "label")
                 .Click(kBind)
                 .Click(kDataPort)
                 .Do([](HWND d) { EXPECT_EQ(Lines(d, kQueries), std::vector<std::string>{"CODES"}); })
                 .Choose(kColumns, "code")
                 .Click(kBind);
         },
         "CODES.2,CODES.1,ORDERS.4"},
        {"display only, drop-down list", true,
         [](kvtest::DialogPlayer& p) {
             // Without a main port the text has another form: the letter of the combo style, then
             // the data column, then the display column. "L" is the letter for DropDownList.
             p.Do([](HWND d) { EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, kMainPort))); })
                 .Choose(kComboStyle, "DropDownList")
                 .Choose(kQueries, "CODES")
                 .Choose(kColumns, "label")
                 .Click(kBind);
         },
         "L,CODES.1,CODES.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::DialogPlayer player;
        // The steps of the case go into the script first, and the common OK is added after them.
        c.steps(player);
        player.Click(kOk);
        player.Start();
        EXPECT_EQ(RunComboListBindingDialog(Context("cboCode", nullptr, 0), c.displayOnly), 1);
        EXPECT_TRUE(player.Finish());
        EXPECT_STREQ(Control("cboCode")->bindText.c_str(), c.text);
    }
}

TEST_F(BindingDialogTest, UnbindingTheDisplayPortClearsTheDataPort) {
    MakeForm();
    kvtest::DialogPlayer player;
    // There is no data port until a display column is bound, as the display port decides which
    // cursor it may use.
    player.Do([](HWND d) { EXPECT_FALSE(Enabled(d, kDataPort)); })
        .Choose(kQueries, "ORDERS")
        .Choose(kColumns, "code")
        .Click(kBind)
        .Click(kDisplayPort)
        .Choose(kQueries, "CODES")
        .Choose(kColumns, "label")
        .Click(kBind)
        .Click(kDataPort)
        .Choose(kColumns, "code")
        .Click(kBind)
        .Click(kDisplayPort)
        .Do([](HWND d) {
            // Back at the display port, with all three ports bound: the dialog shows the binding
            // of the port that is current, by column name.
            EXPECT_TRUE(Enabled(d, kDataPort));
            EXPECT_EQ(ItemText(d, kBoundTo), "CODES.label");
        })
        .Click(kUnbind)
        .Do([](HWND d) {
            // Unbinding the display port also shuts the data port, since the cursor it depended on
            // is no longer chosen.
            EXPECT_FALSE(Enabled(d, kDataPort));
            EXPECT_EQ(ItemText(d, kBoundTo), "");
        })
        .Click(kOk);
    player.Start();
    EXPECT_EQ(RunComboListBindingDialog(Context("cboCode", nullptr, 0)), 1);
    EXPECT_TRUE(player.Finish());
    // The data column CODES.1 has gone along with the display column, although just the latter was
    // unbound. The main port depends on neither and stays.
    EXPECT_STREQ(Control("cboCode")->bindText.c_str(), "_null,_null,ORDERS.4");
}

TEST_F(BindingDialogTest, ACursorFeedingAListIsNotOfferedToAnotherList) {
    MakeForm();
    Bind("cboCode", "CODES.2,CODES.1,_null");
    // A second list control on the form, not yet bound.
    records_["lstWay"] = vbhost::AddControl(window_, "ThunderListBox", "lstWay", 280, 150, 100, 60);
    // The form is scanned a second time, as the new list box has no run-time control until then.
    ASSERT_EQ(KVSCANFORMFORVBX(formHandle_, window_), 0);
    kvtest::DialogPlayer player;
    // The offer is checked at the display port, the one that would make CODES fill a second list.
    player.Click(kDisplayPort).Do([](HWND d) { EXPECT_FALSE(Has(Lines(d, kQueries), "CODES")); }).Click(IDCANCEL);
    player.Start();
    EXPECT_EQ(RunComboListBindingDialog(Context("lstWay", nullptr, 0)), 0);
    EXPECT_TRUE(player.Finish());
}

}  // namespace
}  // namespace actiontest

namespace actiontest {
namespace {

// The rectangle is in screen coordinates. The test below can subtract two of them because it
// leaves the dialog's upper left corner in place.
RECT RectOf(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    return r;
}

TEST_F(BindingDialogTest, AResizeMovesEachControlOnceAndKeepsTheLabelsBesideTheirLists) {
    MakeForm();
    // Control ids of the fixed texts, which the test needs to follow along with the lists.
    constexpr int kFormsLabel = 1043, kFieldsLabel = 1044, kBindListLabel = 1045, kCursorsLabel = 1046,
                  kColumnsLabel = 1047, kLegend = 1048;
    kvtest::DialogPlayer player;
    player.Do([&](HWND d) {
        const int ids[] = {kForms,      kFields,     kCursors, kColumns, kBindList,     kBind,         kUnbind,
                           kOk,         IDCANCEL,    kHelp,    kLegend,  kCursorsLabel, kColumnsLabel, kBindListLabel,
                           kFormsLabel, kFieldsLabel};
        std::map<int, RECT> before;
        // All positions are taken before the resize, since each later check compares a control
        // with its own former place.
        for (int id : ids) before[id] = RectOf(d, id);
        RECT window{};
        GetWindowRect(d, &window);
        // The dialog grows by 200 across and 120 down from a fixed corner, so a control's change
        // on the screen is also its change within the dialog.
        MoveWindow(d, window.left, window.top, window.right - window.left + 200, window.bottom - window.top + 120,
                   TRUE);
        std::map<int, RECT> after;
        for (int id : ids) after[id] = RectOf(d, id);
        auto dx = [&](int id) { return after[id].left - before[id].left; };
        auto dy = [&](int id) { return after[id].top - before[id].top; };
        // The buttons and the legend follow the right edge by the same amount:
        // a control registered twice would go twice as far.
        EXPECT_GT(dx(kOk), 100);
        // These are held to the distance of the OK button rather than to a fixed number, so the
        // check does not depend on how the frame width enters the layout.
        for (int id : {kBind, kUnbind, IDCANCEL, kHelp, kLegend}) EXPECT_EQ(dx(id), dx(kOk)) << id;
        // The legend follows the lower edge as well, while the buttons keep their height.
        EXPECT_GT(dy(kLegend), 50);
        EXPECT_EQ(dy(kOk), 0);
        // Each label stays beside the list it names.
        for (auto [label, list] :
             {std::pair{kFormsLabel, kForms}, std::pair{kFieldsLabel, kFields}, std::pair{kBindListLabel, kBindList}}) {
            // The label has the same left edge as its list and stands above it, by 20 pixels at
            // most.
            EXPECT_EQ(after[label].left, after[list].left) << label;
            EXPECT_LE(after[label].top, after[list].top) << label;
            EXPECT_GE(after[label].top, after[list].top - 20) << label;
        }
        for (auto [label, list] : {std::pair{kCursorsLabel, kCursors}, std::pair{kColumnsLabel, kColumns}}) {
            // These two may be off by up to 4 pixels, and being at the top they must not move down
            // at all.
            EXPECT_NEAR(after[label].left, after[list].left, 4) << label;
            EXPECT_EQ(dy(label), 0) << label;
        }
        // The lists grow with the dialog.
        EXPECT_GT(after[kBindList].right - after[kBindList].left, before[kBindList].right - before[kBindList].left);
        EXPECT_GT(after[kFields].bottom, before[kFields].bottom);
        // The Bind List moves down no further than its label.
        EXPECT_EQ(dy(kBindList), dy(kBindListLabel));
    });
    player.Start();
    OpenBinding();
    EXPECT_TRUE(player.Finish());
}

// A sub-dialog over a column takes its port links off both sides and, cancelled
// or confirmed, leaves them as they were on both sides.
TEST_F(BindingDialogTest, SuspendedPortLinksComeBackOnBothSides) {
    MakeForm();
    Bind("txtQty", "ORDERS.3");
    CColumn* column = orders_->GetColumn(3);
    CColumn* own = Control("txtQty")->GetColumn(1);
    ASSERT_TRUE(column && own);
    CColumn* before[kPortCount];
    CColumn* partnerBefore[kPortCount];
    // Every port on both sides is recorded, including empty ones, so a link put back at the wrong
    // port would show too.
    for (int p = 0; p < kPortCount; ++p) before[p] = column->ports[p], partnerBefore[p] = own->ports[p];
    // Without a link between the two columns at the start, the checks below would pass without
    // testing anything.
    ASSERT_TRUE(column->ports[kPortIn] == own || column->ports[kPortOut] == own);
    // The first round leaves the links alone while they are suspended; the second binds the text
    // box to another column in the meantime.
    for (bool rebound : {false, true}) {
        SCOPED_TRACE(rebound);
        {
            // The constructor takes the links off and the destructor puts them back, so the inner
            // block has to end before the restored links can be checked.
            PortLinksSuspension suspended(column);
            EXPECT_EQ(column->ports[kPortIn], nullptr);
            EXPECT_EQ(column->ports[kPortOut], nullptr);
            // The partner must not point at the suspended column either; a link cut on one side
            // alone would leave the two columns disagreeing.
            for (int p = 0; p < kPortCount; ++p) EXPECT_NE(own->ports[p], column) << p;
            // What a sub-dialog may bind meanwhile gives way.
            if (rebound) Bind("txtQty", "ORDERS.4");
        }
        for (int p = 0; p < kPortCount; ++p) {
            EXPECT_EQ(column->ports[p], before[p]) << p;
            EXPECT_EQ(own->ports[p], partnerBefore[p]) << p;
        }
        EXPECT_EQ(PartnerName("txtQty"), "ORDERS.3");
        // The link to column 4 made during the suspension must be gone at its far end too, or that
        // column would still point at a control that has moved back to column 3.
        for (int p = 0; p < kPortCount; ++p) EXPECT_EQ(orders_->GetColumn(4)->ports[p], nullptr) << p;
    }
}

}  // namespace
}  // namespace actiontest

// ---------------------------------------------------------------- Column Attributes

namespace actiontest {
namespace {

namespace ca = colattrids;

// Extends the binding fixture with a host object that stores the attribute text of a stream. Run
// plays a script against the Column Attributes dialog, which edits the columns of the named stream
// and writes them to the host as "COLATTR". ReadBack gives that text to a new stream, so a test
// can compare what was written with what the run-time understands.
class ColumnAttrTest : public BindingDialogTest {
protected:
    void SetUp() override {
        BindingDialogTest::SetUp();
        MakeForm();
        // The text starts empty, so a test can tell from an empty text that nothing was written.
        host_.AddText("COLATTR", "");
        // The dialog stores its result through the stream's host object, so the stream must be
        // marked as hosted as well as given the block.
        orders_->hostObject = host_.Block();
        orders_->hostType = kHostTypeHosted;
    }
    // A stream of the form whose columns may be updated.
    CSqlCursor* Updatable(const char* name, const char* sql) {
        RtHandle stream = 0;
        EXPECT_EQ(DataStreamCreate(*app_, name, 0, formHandle_, &stream), 0);
        auto* cursor = dynamic_cast<CSqlCursor*>(RtHandleLookup(stream, kKindStream));
        if (cursor) {
            EXPECT_EQ(cursor->BuildCursor(sql, kCursorSelect, "main", kAccUpdate, nullptr, nullptr), 0);
            // Uses the same host block as ORDERS, so both streams write to the one "COLATTR" text.
            cursor->hostObject = host_.Block();
            cursor->hostType = kHostTypeHosted;
        }
        return cursor;
    }
    int16_t Run(kvtest::DialogPlayer& player, const char* stream) {
        // The fixed order of every dialog test: start the script, open the dialog, then ask
        // whether the script was played to its end.
        player.Start();
        int16_t rc = RunColumnAttributesDialog(*app_, stream, 0);
        EXPECT_TRUE(player.Finish());
        return rc;
    }
    // The "COLATTR" text read back by the run-time into a stream of `count`
    // text columns.
    CDataStream* ReadBack(int16_t count) {
        // The copy belongs to no form and is built with update access, so that the update flags in
        // the text can be taken over.
        RtHandle handle = 0;
        EXPECT_EQ(DataStreamCreate(*app_, "qCopy", 0, 0, &handle), 0);
        auto* copy = dynamic_cast<CSqlCursor*>(RtHandleLookup(handle, kKindStream));
        EXPECT_EQ(copy->BuildCursor("select id, customer, qty from orders", kCursorSelect, "main", kAccUpdate, nullptr,
                                    nullptr),
                  0);
        // The select here has three columns, so the caller's count must be 3; the text describes
        // the columns one by one.
        EXPECT_EQ(copy->GetColumnCount(), count);
        EXPECT_EQ(KVSETCOLATTR(copy->handle, 1, host_.Text("COLATTR").c_str()), 0);
        return copy;
    }
    // Static, so that the script steps can call it from lambdas that capture nothing.
    static bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

    // TearDown runs before any member is destroyed, so the streams that point to this host are
    // disconnected while it still exists.
    kvtest::TestHost host_{"stream"};
};

TEST_F(ColumnAttrTest, SwitchingColumnsKeepsTheEditsAndOkWritesWhatTheRunTimeReadsBack) {
    // A stream of its own, since ORDERS has no updatable columns and the update box could not be
    // tried on it.
    CSqlCursor* stream = Updatable("Sales", "select id, customer, qty from orders");
    ASSERT_NE(stream, nullptr);
    kvtest::DialogPlayer player;
    // Checks the dialog as it opens, with the first column shown, before any edit.
    player.Do([](HWND d) {
        EXPECT_EQ(Lines(d, ca::kColumns), (std::vector<std::string>{"id", "customer", "qty"}));
        EXPECT_EQ(Lines(d, ca::kObjectType),
                  (std::vector<std::string>{"BitMap", "CheckBox", "ComboBox", "TextBox", "TwoStateBitMap"}));
        EXPECT_EQ(Lines(d, ca::kDefault).size(), 5u);
        EXPECT_EQ(ItemText(d, ca::kDefault), "");
        EXPECT_EQ(ItemText(d, ca::kWhen), "OnLostFocus");
        EXPECT_TRUE(Enabled(d, ca::kAllowUpdate)) << "the stream updates";
        EXPECT_FALSE(Enabled(d, ca::kType));
    });
    // The update box starts checked, so the click turns it off for customer. Moving to qty and
    // back is what the test is about: each change of column has to save the fields of the one left
    // and load those of the one entered.
    player.Choose(ca::kColumns, "customer")
        .Type(ca::kHeader, "Customer")
        .Type(ca::kWidth, "30")
        .Do([](HWND d) { EXPECT_TRUE(Checked(d, ca::kAllowUpdate)) << "an updatable column updates at first"; })
        .Click(ca::kAllowUpdate)
        .Click(ca::kRight)
        .Type(ca::kDefault, "CURRENT_USER")
        .Type(ca::kTableName, "orders")
        .Choose(ca::kColumns, "qty")
        .Do([](HWND d) { EXPECT_NE(ItemText(d, ca::kHeader), "Customer"); })
        .Type(ca::kHeader, "Quantity")
        .Do([](HWND d) { CheckDlgButton(d, ca::kApply, BST_UNCHECKED); })
        .Click(ca::kApply)
        .Choose(ca::kColumns, "customer")
        .Do([](HWND d) {
            // These values were typed before qty was edited, so they can come just from what the
            // dialog kept for customer.
            EXPECT_EQ(ItemText(d, ca::kHeader), "Customer");
            EXPECT_EQ(ItemText(d, ca::kWidth), "30");
            EXPECT_TRUE(Checked(d, ca::kRight));
            EXPECT_EQ(ItemText(d, ca::kDefault), "CURRENT_USER");
        })
        .Click(ca::kOk);
    // The stream was created as "Sales" and is asked for in capitals.
    EXPECT_EQ(Run(player, "SALES"), 1);
    CDataStream* copy = ReadBack(3);
    // The loop includes id, which was not edited, so attributes left at their defaults have to
    // survive the way through the text as well.
    for (int16_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        CColumn* a = stream->GetColumn(n);
        CColumn* b = copy->GetColumn(n);
        EXPECT_STREQ(b->header.c_str(), a->header.c_str());
        EXPECT_STREQ(b->defaultValue.c_str(), a->defaultValue.c_str());
        EXPECT_EQ(b->displayWidth, a->displayWidth);
        EXPECT_EQ(b->alignment, a->alignment);
        EXPECT_EQ(b->attributes & kAttrApply, a->attributes & kAttrApply);
        // Limited to the two flags compared here; other bits of the two columns may differ.
        EXPECT_EQ(b->columnFlags & (kColAllowUpdate | kColAllowQuery),
                  a->columnFlags & (kColAllowUpdate | kColAllowQuery));
        EXPECT_STREQ(b->tableName.c_str(), a->tableName.c_str());
    }
    // Fixed values as well, since the comparison above would also pass if both streams had lost
    // the edits.
    EXPECT_STREQ(copy->GetColumn(2)->header.c_str(), "Customer");
    EXPECT_EQ(copy->GetColumn(2)->displayWidth, 30);
    EXPECT_EQ(copy->GetColumn(2)->alignment, kAlignRight);
    EXPECT_STREQ(copy->GetColumn(3)->header.c_str(), "Quantity");
    EXPECT_NE(copy->GetColumn(3)->attributes & kAttrApply, 0);
    EXPECT_EQ(stream->GetColumn(2)->columnFlags & kColAllowUpdate, 0u) << "the box was clicked off";
    EXPECT_NE(stream->GetColumn(3)->columnFlags & kColAllowUpdate, 0u);
}

// ORDERS was built for browsing: none of its columns updates, and the box
// checked by hand still writes no "U".
TEST_F(ColumnAttrTest, AColumnThatIsNotUpdatableNeverGetsU) {
    // The test rests on this: had the column been updatable, a "U" in the text would be right.
    ASSERT_EQ(orders_->GetColumn(2)->attributes & kAttrUpdatable, 0);
    kvtest::DialogPlayer player;
    player.Choose(ca::kColumns, "customer")
        .Do([](HWND d) {
            EXPECT_FALSE(Enabled(d, ca::kAllowUpdate));
            // The box is disabled, so a click would do nothing; setting the check directly brings
            // about the state the dialog must ignore. The change of column that follows makes the
            // dialog read it.
            CheckDlgButton(d, ca::kAllowUpdate, BST_CHECKED);
        })
        .Choose(ca::kColumns, "qty")
        .Click(ca::kOk);
    EXPECT_EQ(Run(player, "ORDERS"), 1);
    const std::string text = host_.Text("COLATTR");
    ASSERT_FALSE(text.empty());
    for (int16_t n = 1; n <= orders_->GetColumnCount(); ++n)
        EXPECT_EQ(orders_->GetColumn(n)->columnFlags & kColAllowUpdate, 0u) << n;
    // The search covers the whole text, so a header or value with a capital U in it would fail
    // this check too.
    EXPECT_EQ(text.find("U"), std::string::npos) << text;
}

TEST_F(ColumnAttrTest, TheTypeDecidesExtendedPropertiesAndCancelWritesNothing) {
    kvtest::DialogPlayer player;
    // Text boxes and bitmaps have no further settings, while check boxes and combo boxes each have
    // a dialog of their own behind the button. The header is typed last so that Cancel has an edit
    // to throw away.
    player.Choose(ca::kObjectType, "TextBox")
        .Do([](HWND d) { EXPECT_FALSE(Enabled(d, ca::kExtended)); })
        .Choose(ca::kObjectType, "BitMap")
        .Do([](HWND d) { EXPECT_FALSE(Enabled(d, ca::kExtended)); })
        .Choose(ca::kObjectType, "CheckBox")
        .Do([](HWND d) { EXPECT_TRUE(Enabled(d, ca::kExtended)); })
        .Choose(ca::kObjectType, "ComboBox")
        .Do([](HWND d) { EXPECT_TRUE(Enabled(d, ca::kExtended)); })
        .Type(ca::kHeader, "Changed")
        .Click(IDCANCEL);
    EXPECT_EQ(Run(player, "ORDERS"), 0);
    EXPECT_EQ(host_.Text("COLATTR"), "");
    // A name that belongs to no stream gives 0, the same result as Cancel.
    EXPECT_EQ(RunColumnAttributesDialog(*app_, "NOWHERE", 0), 0);
}

TEST_F(ColumnAttrTest, AStreamWithoutColumnsIsToldSo) {
    // The stream is created but no cursor is built on it, so it has no columns to edit.
    RtHandle handle = 0;
    ASSERT_EQ(DataStreamCreate(*app_, "Empty", 0, formHandle_, &handle), 0);
    // The script is empty because there are no fields to work on; the box is what the test looks
    // at.
    kvtest::DialogPlayer player;
    EXPECT_EQ(Run(player, "EMPTY"), 0);
    ASSERT_FALSE(win::ShownBoxes().empty());
    EXPECT_EQ(win::ShownBoxes().back().text, kNoColumnsFound);
    EXPECT_EQ(win::ShownBoxes().back().caption, kColumnAttrCaption);
}

// The combo's display-only binding over the embedded combo box: opened on
// the column's two-state values, cancelled and confirmed; the column's port
// links are as before on both sides, and only the two-state values change.
TEST_F(ColumnAttrTest, ComboBoxExtendedPropertiesLeaveThePortLinksAsTheyWere) {
    // Gives the column a real partner, so that there are links which the sub-dialog could damage.
    Bind("txtQty", "ORDERS.4");
    CColumn* code = orders_->GetColumn(4);
    CColumn* own = Control("txtQty")->GetColumn(1);
    CColumn* before[kPortCount];
    CColumn* partnerBefore[kPortCount];
    for (int p = 0; p < kPortCount; ++p) before[p] = code->ports[p], partnerBefore[p] = own->ports[p];
    ASSERT_TRUE(code->ports[kPortIn] == own || code->ports[kPortOut] == own);
    // This display kind makes the dialog show the column as a ComboBox, which the script checks
    // first.
    code->displayKind = 26;
    // Style letter, data column, display column: the same form as in the display-only case of the
    // combo test. CODES.2 is therefore what the sub-dialog shows as "CODES.label".
    TextBufSet(&code->twoStateValues, "E,CODES.1,CODES.2");
    kvtest::DialogPlayer player;
    // The sub-dialog is opened twice, first cancelled and then confirmed with another style, so
    // both ways out have to restore the links. Both dialogs have an OK of their own: bindids::kOk
    // closes the inner one and ca::kOk the outer one.
    player.Choose(ca::kColumns, "code")
        .Do([](HWND d) {
            EXPECT_EQ(ItemText(d, ca::kObjectType), "ComboBox");
            EXPECT_TRUE(Enabled(d, ca::kExtended));
        })
        .Click(ca::kExtended)
        .Do([](HWND d) { EXPECT_EQ(ItemText(d, kBoundTo), "CODES.label"); })
        .Click(IDCANCEL)
        .Click(ca::kExtended)
        .Choose(kComboStyle, "DropDownList")
        .Click(bindids::kOk)
        .Click(ca::kOk);
    EXPECT_EQ(Run(player, "ORDERS"), 1);
    // Just the style letter has changed, from "E" to "L"; the two columns were not touched.
    EXPECT_STREQ(code->twoStateValues.c_str(), "L,CODES.1,CODES.2");
    for (int p = 0; p < kPortCount; ++p) {
        EXPECT_EQ(code->ports[p], before[p]) << p;
        EXPECT_EQ(own->ports[p], partnerBefore[p]) << p;
    }
    EXPECT_EQ(PartnerName("txtQty"), "ORDERS.4");
    // The new values must also have reached the stored text, not just the column in memory.
    EXPECT_NE(host_.Text("COLATTR").find("L,CODES.1,CODES.2"), std::string::npos) << host_.Text("COLATTR");
}

// The check box dialog stores the column's own expressions.
TEST_F(ColumnAttrTest, CheckBoxExtendedPropertiesStoreTheColumnsExpressions) {
    kvtest::DialogPlayer player;
    // The type is chosen first, because the button for the extended properties is enabled by it.
    // The entries are the same as for a check box on the form, and the inner OK comes before the
    // outer one.
    player.Choose(ca::kColumns, "paid")
        .Choose(ca::kObjectType, "CheckBox")
        .Click(ca::kExtended)
        .Do([](HWND d) { EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, kResourceChecked))); })
        .Type(kExpression, "'Y'")
        .Type(kCheckedValue, "'Y'")
        .Type(kUncheckedValue, "'N'")
        .Click(bindids::kOk)
        .Click(ca::kOk);
    EXPECT_EQ(Run(player, "ORDERS"), 1);
    CColumn* paid = orders_->GetColumn(6);
    // Here the expressions are stored at the column of the cursor itself, whereas the check box on
    // a form keeps them at its own column.
    EXPECT_STREQ(paid->inExpression.c_str(), "this = 'Y'");
    EXPECT_STREQ(paid->outExpression.c_str(), "if (checked) then 'Y' else 'N' endif");
    // Choosing the type CheckBox also set the display kind of the column.
    EXPECT_EQ(paid->displayKind, 22);
}

}  // namespace
}  // namespace actiontest
