// The binding dialog of request 1000 over a form of a text project opened for
// design under the engine stand-in on SQLite: a text box, a check box, a frame
// of two option buttons, a grid and a KV combo bound by scripted input, OK
// writing their texts into the property set;
// the project saved and run again with PRSGO binds each control to the same
// columns.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "binding_dialogs.h"
#include "class_procs.h"
#include "class_services.h"
#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvlib/hostctl.h"
#include "kvprs/prs.h"
#include "kvryx/standin.h"
#include "kvtest/dialog_player.h"
#include "kvtest/odbc.h"
#include "store_fixture.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/user.h"

namespace projectbinding {
namespace {

using namespace bindids;

// Selects the entry of a list or combo of the dialog that begins with `prefix`
// and tells the dialog, as a click would.
void ChooseByPrefix(HWND dialog, int id, const std::string& prefix, bool combo = false) {
    HWND list = GetDlgItem(dialog, id);
    auto count = static_cast<int>(SendMessage(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        SendMessage(list, combo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        if (std::string(text).compare(0, prefix.size(), prefix) != 0) continue;
        SendMessage(list, combo ? CB_SETCURSEL : LB_SETCURSEL, i, 0);
        SendMessage(dialog, WM_COMMAND, id, MAKELONG(list, LBN_SELCHANGE));
        return;
    }
    ADD_FAILURE() << "no entry " << prefix << " in " << id;
}

class BindingProject : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(tmp());
        PrsInstallClassProcedures();
        PrsClassServices services = PrsGetClassServices();
        services.KVSDFOLDER = &KVSDFOLDER;
        PrsSetClassServices(services);
        odbc_.AddDataSource("kv_bind", kvtest::kSqliteDriver, {{"Database", sqlite_.path().string()}});
        kvtest::OdbcConnection setup(sqlite_.ConnectString());
        setup.Exec(
            "create table orders (id integer primary key, customer varchar(20), qty integer, paid char(1), status "
            "integer, code char(1))");
        setup.Exec("insert into orders values (1, 'Ann', 5, 'Y', 2, 'R'), (2, 'Bob', 7, 'N', 1, 'A')");
        setup.Exec("create table codes (code char(1) primary key, label varchar(12))");
        setup.Exec("insert into codes values ('A', 'Air'), ('R', 'Rail')");
        std::filesystem::copy_file(KV_PROJECT_DIR "/binding_project.txt", "binding.txt");
    }
    void TearDown() override {
        if (runSet_) PRSFREEHANDLE(runSet_);
        PrsSetClassServices(PrsClassServices{});
        for (HWND w : frames_)
            if (IsWindow(w)) DestroyWindow(w);
        if (!previous_.empty()) std::filesystem::current_path(previous_);
        StoreTest::TearDown();
    }
    // Runs the folder of the project `file` on `set` in a frame; the running form.
    PrsObPtr Go(HPRS set, const char* file, uint16_t flags) {
        PrsObPtr project = nullptr;
        EXPECT_EQ(PRSBUILD(set, file, 0, 0, flags, 0, 0, &project), 0);
        if (!project) return nullptr;
        PrsObPtr folder = nullptr;
        EXPECT_EQ(PRSLOCATEOBJECT(project, "Orders", &folder), 0);
        HWND frame =
            CreateWindow("STATIC", "Orders", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 560, 420, 0, 0, 0, nullptr);
        frames_.push_back(frame);
        PrsObPtr running = nullptr;
        EXPECT_EQ(PRSGO(folder, frame, 0, nullptr, &running), 0);
        win::test::PumpUntilIdle();
        return running;
    }
    static std::string Read(const char* file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    kvtest::OdbcSetup odbc_;
    kvtest::SqliteDb sqlite_;
    std::filesystem::path previous_;
    std::vector<HWND> frames_;
    HPRS runSet_ = 0;
};

TEST_F(BindingProject, TheDialogsTextsAreSavedAndTheProjectRunsBoundToTheSameColumns) {
    // Opened for editing, as the designer opens a project.
    PrsObPtr form = Go(set_, "binding.txt", 0x01);
    ASSERT_NE(form, nullptr);
    // The steps queued for the design-mode objects (the queries' build), as
    // the designer runs them before it binds.
    KVGO(app_, 0);
    win::test::PumpUntilIdle();

    kvtest::DialogPlayer player;
    player.Do([](HWND d) { ChooseByPrefix(d, kFields, "CUSTTEXT"); })
        .Do([](HWND d) { ChooseByPrefix(d, kCursors, "ORDERS", true); })
        .Choose(kColumns, "customer")
        .Click(kBind)
        .Do([](HWND d) { ChooseByPrefix(d, kFields, "PAIDCHECK"); })
        .Do([](HWND d) { ChooseByPrefix(d, kCursors, "ORDERS", true); })
        .Choose(kColumns, "paid")
        .Click(kBind)
        .Type(kExpression, "'Y'")
        .Type(kCheckedValue, "'Y'")
        .Type(kUncheckedValue, "'N'")
        .Click(kOk)
        .Do([](HWND d) { ChooseByPrefix(d, kFields, "LINEGRID"); })
        .Do([](HWND d) { ChooseByPrefix(d, kCursors, "LINES", true); })
        .Choose(kColumns, "id")
        .Click(kBind)
        .Click(kRemove)
        .Type(kWidth, "90")
        .Click(kOk)
        .Do([](HWND d) { ChooseByPrefix(d, kFields, "STATUSFRAME"); })
        .Do([](HWND d) { ChooseByPrefix(d, kCursors, "ORDERS", true); })
        .Choose(kColumns, "status")
        .Click(kBind)
        .Type(kExpression, "1")
        .Type(kCheckedValue, "1")
        .Choose(kButtonList, "SHIPPEDOPTION")
        .Type(kExpression, "this = 2")
        .Type(kCheckedValue, "2")
        .Click(kOk)
        .Do([](HWND d) { ChooseByPrefix(d, kFields, "CODECOMBO"); })
        .Do([](HWND d) { ChooseByPrefix(d, kCursors, "ORDERS", true); })
        .Choose(kColumns, "code")
        .Click(kBind)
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
        .Click(kOk)
        .Do([](HWND d) { EXPECT_EQ(SendDlgItemMessage(d, kBindList, LB_GETCOUNT, 0, 0), 5); })
        .Click(kOk);
    player.Start();
    EXPECT_EQ(KVMAPGO(app_, 0, 0, nullptr, kMapGoBinding), 0);
    EXPECT_TRUE(player.Finish());
    for (const auto& b : win::ShownBoxes()) ADD_FAILURE() << b.caption << ": " << b.text;

    ASSERT_EQ(PRSCLOSE(set_, 8825, reinterpret_cast<intptr_t>("saved.txt")), 0);
    // The text form continues a long quoted value on the next line: ' at the
    // end, ' again after the indentation.
    std::string saved = Read("saved.txt");
    for (size_t at = 0; (at = saved.find('\'', at)) != std::string::npos;) {
        size_t next = saved.find_first_not_of(" \r\n", at + 1);
        bool lineEnd = at + 1 < saved.size() && (saved[at + 1] == '\r' || saved[at + 1] == '\n');
        if (lineEnd && next != std::string::npos && saved[next] == '\'')
            saved.erase(at, next + 1 - at);
        else
            ++at;
    }
    EXPECT_NE(saved.find("BindList='bind=\"ORDERS.2\"'"), std::string::npos);
    EXPECT_NE(saved.find("BindList='bind=\"ORDERS.4\",inexp=\"this = ''Y''\",outexp=\"if (checked) then ''Y'' "
                         "else ''N'' endif\"'"),
              std::string::npos);
    EXPECT_NE(saved.find("BindList='bind=\"LINES.2-3\"'"), std::string::npos);
    EXPECT_NE(saved.find("BindList='bind=\"ORDERS.5\"'"), std::string::npos);
    EXPECT_NE(saved.find("BindList='inexp=\"this = 1\",outexp=\"1\"'"), std::string::npos);
    EXPECT_NE(saved.find("BindList='inexp=\"this = 2\",outexp=\"2\"'"), std::string::npos);
    EXPECT_NE(saved.find("BindList='ShowCodeCol=FALSE,bind=\"ORDERS.6,CODES.1,CODES.2\"'"), std::string::npos);
    // The grid's widths in characters, which its layout writes back in pixels.
    EXPECT_NE(saved.find("ColAttr='{Customer,"), std::string::npos);
    EXPECT_NE(saved.find("},{Qty,"), std::string::npos);
    // Both queries' column attributes.
    size_t first = saved.find("ColAttr='\"''Id'',");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(saved.find("ColAttr='\"''Id'',", first + 1), std::string::npos);

    // The saved project run: every control bound to the columns chosen.
    PRSFREEHANDLE(set_);
    set_ = 0;
    ASSERT_EQ(PRSALLOCHANDLE(app_, "Run", &runSet_), 0);
    PrsObPtr running = Go(runSet_, "saved.txt", 0x02);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(Shown(running, "CustText"), "Ann");
    PrsRunBlock* paid = Block(running, "PaidCheck");
    ASSERT_TRUE(paid && paid->window);
    EXPECT_EQ(SendMessage(paid->window, BM_GETCHECK, 0, 0), 1);
    PrsRunBlock* shipped = Block(running, "StatusFrame/ShippedOption");
    ASSERT_TRUE(shipped && shipped->window);
    EXPECT_EQ(SendMessage(shipped->window, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(Shown(running, "CodeCombo"), "Rail");
    // The grid window holds the chosen columns in their order, the first as
    // wide as entered (90 characters).
    PrsRunBlock* grid = Block(running, "LineGrid");
    ASSERT_TRUE(grid && grid->window);
    std::vector<std::pair<std::string, int>> columns;
    for (int32_t n = 1; n < 10; ++n) {
        KVGRIDCOLUMN c = KvGridColumnInitial();
        c.number = n;
        if (SendMessage(grid->window, KVGRIDMSG_GET, KVGRIDGET_COLUMN, reinterpret_cast<LPARAM>(&c)) <= 0) break;
        columns.emplace_back(c.title ? c.title : "", c.width);
    }
    // 90 characters of the grid's 8-pixel cell font; Qty keeps its default.
    std::vector<std::pair<std::string, int>> chosen{{"Customer", 720}, {"Qty", 80}};
    EXPECT_EQ(columns, chosen);
    // Opened for editing again, the combo attaches with its saved binding.
    PRSFREEHANDLE(runSet_);
    runSet_ = 0;
    HPRS again = 0;
    ASSERT_EQ(PRSALLOCHANDLE(app_, "Again", &again), 0);
    PrsObPtr design = Go(again, "saved.txt", 0x01);
    EXPECT_NE(design, nullptr);
    KVGO(app_, 0);
    win::test::PumpUntilIdle();
    PRSFREEHANDLE(again);
    for (const auto& b : win::ShownBoxes()) ADD_FAILURE() << b.caption << ": " << b.text;
}

}  // namespace
}  // namespace projectbinding
