// The engine stand-in as the class procedures meet it: a real click on an
// object's window reaches its action list as 3856 with OnClicked, keys carry
// the key, a run load tells every object of its window before it attaches,
// and the engine's messages: the caption alignment table, layouts, refresh
// counts, Sections found by id and renumbered, the section word of the
// designer's metrics.
#include <string>
#include <vector>

#include "class_procs.h"
#include "class_services.h"
#include "kv/class_messages.h"
#include "kv/design_metrics.h"
#include "kv/host_messages.h"
#include "kvlib/app.h"
#include "kvlib/bindings.h"
#include "kvlib/memory.h"
#include "kvprs/prs.h"
#include "kvryx/standin.h"
#include "kvtest/dialog_player.h"
#include "tree_fixture.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Given as the type when $clicked is created, set and read alike, so the test writes and reads the
// variable in one form.
constexpr int16_t kVarText = 1;

// One message as Visual met it. Only a 3856 with a record fills action and second; for the rest
// they stay "" and 0. The texts are copies, so they can be compared after the message has
// returned.
struct Seen {
    std::string name;
    uint16_t message;
    uint16_t wParam;
    std::string action;
    int32_t second;
};
// Global because Visual is handed over as a plain function pointer and has no fixture to write to.
// The entries of all objects stand in one list in order of arrival, which the
// created-before-attached test relies on.
std::vector<Seen> gSeen;

// The plain visual classes: every message is noted (with the action text
// and second argument of 3856), then the default procedure answers.
int32_t Visual(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    // Notices that a property was read or written go on to the default procedure unnoted, so
    // searching gSeen for either of them finds nothing.
    if (message != KVHOSTMSG_PROPREAD && message != KVHOSTMSG_PROPWRITTEN) {
        Seen seen{rtb->object ? rtb->object->Name() : "?", message, wParam, "", 0};
        if (message == KVHOSTMSG_EVENTWITHACTION && lParam) {
            auto* record = reinterpret_cast<KVGENEVENT*>(lParam);
            // In this event the record's handle carries a pointer to the action text; a null
            // handle leaves the action empty.
            if (record->handle) seen.action = reinterpret_cast<const char*>(record->handle);
            // For the key events argument2 points at the key code, so pressing A leaves 0x41 here.
            seen.second = *static_cast<int32_t*>(record->argument2);
        }
        // Noted before the default procedure runs, so a message that procedure sends in turn
        // stands after the one that caused it.
        gSeen.push_back(seen);
    }
    // The default result is returned unchanged, so the noting does not alter how the engine sees
    // the object.
    return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
}

// Runs the engine with Visual in place of four class services. gSeen, the alignment table, the
// class services and the Metrics pointer outlive a single test, so SetUp and TearDown reset them.
class EngineTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        PrsInstallClassProcedures();
        // The services are read after the installation and written back whole, so those not
        // replaced by Visual keep their installed procedures.
        PrsClassServices services = PrsGetClassServices();
        services.KVSDVISOBJ = services.KVSDOP = services.KVGRIDPROCESS = services.KVSDQRY = &Visual;
        PrsSetClassServices(services);
        BuildFixture();
        ASSERT_EQ(db_->LoadEngine(), 0);
        host_ = CreateWindow("STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
        // Drops whatever was noted while the fixture tree and the engine were set up.
        gSeen.clear();
        ryx::ClearAlignable();
        KVCREATEMEMVAR(app_, 0, "$clicked", kVarText);
        // Starts at "no", so a later "yes" can only have come from the action text.
        KVSETMEMVAR(app_, 0, "$clicked", "no", kVarText, 0);
    }
    void TearDown() override {
        db_->CloseTree();
        // Closing the tree comes first, while the host of the loaded forms still exists. The
        // IsWindow test also covers a SetUp that stopped before the host was made, since TearDown
        // runs then too.
        if (IsWindow(host_)) DestroyWindow(host_);
        PrsSetClassServices(PrsClassServices{});
        // The Sections test points Metrics at a variable on its own stack, which is gone by now;
        // the pointer must be cleared while the application still exists.
        KVGETAPPENVPTR(app_)->Metrics = nullptr;
        TreeTest::TearDown();
    }
    void Run() {
        db_->mode = kPrsModeRun;
        db_->running = 1;
    }
    std::string Var(const char* name) {
        // Zeroed beforehand, so a read that writes nothing gives an empty text.
        char text[64] = {};
        KVGETMEMVAR(app_, 0, name, text, kVarText, sizeof text);
        return text;
    }
    // Returns copies in order of arrival, which stay valid when gSeen is cleared for the next
    // step.
    std::vector<Seen> SeenOf(const std::string& name, uint16_t message) {
        std::vector<Seen> out;
        for (const Seen& s : gSeen)
            if (s.name == name && s.message == message) out.push_back(s);
        return out;
    }
    HWND host_ = 0;
};

TEST_F(EngineTest, AClickOnAnObjectsWindowRunsItsOnClickedText) {
    Run();
    ASSERT_GE(PRSSETPROPERTY(text1_, 0, 0, "OnClicked", 0, "Set(@$clicked = 'yes')"), 0);
    ASSERT_EQ(PRSLOADFORM(form1_, host_, 0x200), 0);
    HWND window = text1_->runBlock.window;
    ASSERT_TRUE(IsWindow(window));
    // Forgets the messages of the load, so the counts below belong to this click alone.
    gSeen.clear();
    win::test::Click(win::test::ClientPoint(window, 3, 3));
    // The click waits as input in the queue; gSeen tells nothing about it until the queue has been
    // pumped.
    win::test::PumpUntilIdle();
    std::vector<Seen> clicks;
    // The event number is in wParam. One click brings several events under the same message,
    // entering the object among them, so the message alone would count too many.
    for (const Seen& s : SeenOf("Text1", KVHOSTMSG_EVENTWITHACTION))
        if (s.wParam == KVEVENT_CLICKED) clicks.push_back(s);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].action, "Set(@$clicked = 'yes')");
    EXPECT_EQ(Var("$clicked"), "yes");
    EXPECT_FALSE(SeenOf("Text1", KVHOSTMSG_EVENTWITHACTION).empty());
    bool entered = false;
    for (const Seen& s : SeenOf("Text1", KVHOSTMSG_EVENTWITHACTION)) entered |= s.wParam == KVEVENT_ENTEROBJECT;
    EXPECT_TRUE(entered) << "the click gave the window the focus";

    gSeen.clear();
    // The key goes to the window with the focus, which is Text1's because of the click above.
    win::test::PressKey(0x41);
    win::test::PumpUntilIdle();
    std::vector<Seen> keys = SeenOf("Text1", KVHOSTMSG_EVENTWITHACTION);
    // More events may follow, but the first two must be key down and key up, in that order.
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[0].wParam, KVEVENT_KEYDOWN);
    EXPECT_EQ(keys[0].second, 0x41);
    EXPECT_EQ(keys[1].wParam, KVEVENT_KEYUP);
    EXPECT_EQ(keys[1].second, 0x41);
    PRSUNLOADFORM(form1_);
}

// The builder button of OnClicked opens the action-list editor (1009); the
// action typed into its list and the arguments written on OK are the object's
// OnClicked, which a click then runs.
TEST_F(EngineTest, TheListWrittenByTheActionListEditorRunsOnTheNextClick) {
    HINSTANCE grid = LoadLibrary("kvgrd30.DLL");
    // By the convention of 16-bit Windows a value of 32 or less is an error code, not a module
    // handle.
    ASSERT_GT(grid, static_cast<HINSTANCE>(32));
    // In design, as the properties window has them.
    for (PrsOb* ob : {folder_, form1_, text1_}) ASSERT_EQ(ob->PrepareRunBlock(), 0);
    // The form has not been loaded yet, so the link from the object's run block to its form is set
    // by hand.
    text1_->runBlock.form = form1_;
    PrsRunBlock* rtb = &text1_->runBlock;
    auto clicked = static_cast<uint16_t>(
        PrsDefaultClassProc(rtb, 0, KVHOSTMSG_PROPERTYID, 0, reinterpret_cast<intptr_t>("OnClicked")));
    // The steps are queued and started before the builder is called, because that call does not
    // return until the dialog has closed. Finish then tells whether the steps were played.
    kvtest::DialogPlayer player;
    player.Do([](HWND d) {
        char caption[64] = "";
        GetWindowText(d, caption, sizeof caption);
        EXPECT_STREQ(caption, "Text1:OnClicked");
    });
    player.ClickCell(1065, 1, 1).Do([](HWND) {
        char cls[40] = "";
        GetClassName(GetFocus(), cls, sizeof cls);
        // F4 is pressed here only if the focus is still on the grid window itself; the F4 of the
        // next step follows in either case.
        if (std::string(cls) == "KVGrid50") win::test::PressKey(VK_F4);
    });
    player.Key(VK_F4).Key('S').Key('E').Key('T').Key(VK_RETURN);
    player.ClickCell(1065, 1, 2).Do([](HWND) { win::test::Type("@$clicked = 'yes'"); }).Key(VK_RETURN);
    player.Click(IDOK);
    player.Start();
    EXPECT_EQ(PrsDefaultClassProc(rtb, 0, KVHOSTMSG_BUILDER, clicked, static_cast<intptr_t>(host_)), 1);
    EXPECT_TRUE(player.Finish());
    char* text = nullptr;
    // The procedure hands back a text that now belongs to the caller, hence the KVFREEMEMORY
    // below.
    ASSERT_GE(PrsDefaultClassProc(rtb, 0, KVHOSTMSG_GETPROPERTYTEXT, clicked, reinterpret_cast<intptr_t>(&text)), 0);
    ASSERT_NE(text, nullptr);
    // The editor stores the action within braces, while the test above sets it without them; a
    // click runs both forms.
    EXPECT_STREQ(text, "{Set(@$clicked = 'yes')}");
    KVFREEMEMORY(reinterpret_cast<void**>(&text), 0);

    // Run mode begins only here, since the editor had to work on the object in design.
    Run();
    ASSERT_EQ(PRSLOADFORM(form1_, host_, 0x200), 0);
    HWND window = text1_->runBlock.window;
    ASSERT_TRUE(IsWindow(window));
    win::test::Click(win::test::ClientPoint(window, 3, 3));
    win::test::PumpUntilIdle();
    EXPECT_EQ(Var("$clicked"), "yes");
    PRSUNLOADFORM(form1_);
    FreeLibrary(grid);
}

TEST_F(EngineTest, ARunLoadSendsCreatedToEveryObjectThenAttach) {
    Run();
    ASSERT_EQ(PRSLOADFORM(form1_, host_, 0x200), 0);
    for (const char* name : {"Text1", "Check1", "Frame1", "Text2", "Query1"}) {
        SCOPED_TRACE(name);
        // Positions in gSeen of the first Created and the first Attach, with -1 for not seen.
        // Created at 2 and Attach at 9 passes; a missing Attach stays -1 and fails the comparison
        // below.
        int created = -1, attached = -1, at = 0;
        for (const Seen& s : gSeen) {
            if (s.name == name && s.message == KVHOSTMSG_CREATED && created < 0) created = at;
            if (s.name == name && s.message == KVHOSTMSG_ATTACH && attached < 0) attached = at;
            ++at;
        }
        EXPECT_GE(created, 0);
        EXPECT_GT(attached, created);
    }
    PRSUNLOADFORM(form1_);
}

TEST_F(EngineTest, MessagesOfTheEngine) {
    ASSERT_EQ(PRSLOADFORM(form1_, host_, 0x100), 0);
    // Alignment: a table the test sets, everything else alignable.
    ryx::SetAlignable("Text1", true, false);
    EXPECT_EQ(PRSSENDCONTROLMESSAGE(text1_, kRyxMsgAlignHorizontal, 0, 0, 1), 0);
    EXPECT_LT(PRSSENDCONTROLMESSAGE(text1_, kRyxMsgAlignVertical, 0, 0, 1), 0);
    EXPECT_EQ(PRSSENDCONTROLMESSAGE(text2_, kRyxMsgAlignVertical, 0, 0, 1), 0);
    // Layout.
    PrsLayoutValue layout{};
    EXPECT_EQ(PRSSENDCONTROLMESSAGE(text1_, kRyxMsgGetLayout, 0, reinterpret_cast<intptr_t>(&layout), 1), 0);
    PrsLayoutValue own = text1_->Layout();
    EXPECT_EQ(layout.Left, own.Left);
    EXPECT_EQ(layout.Width, own.Width);
    // 7001 after the run-time ran the action list asks for a redraw.
    db_->mode = kPrsModeRun;
    int32_t result = 0, first = 0, second = 0, auxiliary = 0;
    RtHandle handle = 0;
    // The record holds only pointers, so the variables above must live until the message has
    // returned.
    KVGENEVENT record{&result, &first, &second, &auxiliary, &handle, nullptr, nullptr, nullptr};
    // Empties the log, so the redraw line found below was caused by this dispatch.
    ryx::ClearCallLog();
    PRSSENDCONTROLMESSAGE(text1_, KVHOSTMSG_DISPATCHEVENT, KVEVENT_ENTEROBJECT, reinterpret_cast<intptr_t>(&record), 0);
    bool redraw = false;
    for (const std::string& line : ryx::CallLog()) redraw |= line == "RyxSendMessage(Text1,3843,0,8038)";
    EXPECT_TRUE(redraw);
    db_->mode = kPrsModeDesign;
    // Refreshes are counted.
    int32_t before = ryx::RefreshCount();
    PRSSENDCONTROLMESSAGE(text1_, kRyxMsgPropertyChanged, 0, 8038, 1);
    EXPECT_EQ(ryx::RefreshCount(), before + 1);
    PRSUNLOADFORM(form1_);
}

TEST_F(EngineTest, SectionsTakeTheDesignersSectionWordAndAreFoundAndRenumbered) {
    DesignMetrics metrics{};
    KVGETAPPENVPTR(app_)->Metrics = &metrics;
    PrsOb* report = Make(folder_, "Report1", kPrsClassReport);
    ASSERT_EQ(PRSLOADFORM(report, host_, 0x100 | 0x3), 0);
    // Sections made while the designer creates a group header of rows 1 to 3.
    std::vector<PrsOb*> sections;
    // Header and footer of one group row lie three places apart in the list: row 1 is 3 and 998,
    // row 2 is 4 and 997, row 3 is 5 and 996. So row n has the ids 2 + n and 999 - n.
    for (int16_t id : {3, 4, 5, 998, 997, 996}) {
        // Must be set before Make, because the Section takes its id from this word while it is
        // being made.
        metrics.SectionCreating = id;
        sections.push_back(Make(report, nullptr, kPrsClassSection));
        ASSERT_NE(sections.back(), nullptr);
        ASSERT_TRUE(sections.back()->HasWindow());
        EXPECT_EQ(sections.back()->runBlock.ChildId, id);
    }
    metrics.SectionCreating = 0;
    auto find = [&](uint16_t id) {
        // Starts as null and stays so when no Section has the id, as with 9 below.
        PrsRunBlock* found = nullptr;
        PRSSENDCONTROLMESSAGE(report, kRyxMsgFindSection, id, reinterpret_cast<intptr_t>(&found), 1);
        return found;
    };
    EXPECT_EQ(find(4), &sections[1]->runBlock);
    EXPECT_EQ(find(9), nullptr);

    // Row 1 moves to row 3: rows 2 and 3 move up one.
    PRSSENDCONTROLMESSAGE(report, kRyxMsgMoveGroupRow, 0, 1 | (3 << 16), 1);
    // Headers 3, 4, 5 become 5, 3, 4, and footers 998, 997, 996 become 996, 998, 997, so each
    // header keeps its own footer.
    EXPECT_EQ(sections[0]->runBlock.ChildId, 5);
    EXPECT_EQ(sections[1]->runBlock.ChildId, 3);
    EXPECT_EQ(sections[2]->runBlock.ChildId, 4);
    EXPECT_EQ(sections[3]->runBlock.ChildId, 996);
    EXPECT_EQ(sections[4]->runBlock.ChildId, 998);
    EXPECT_EQ(sections[5]->runBlock.ChildId, 997);
    // Row 1 (now Sections 1 and 4) is deleted: rows above it move down.
    PRSSENDCONTROLMESSAGE(report, kRyxMsgDeleteGroupRow, 1, 0, 1);
    // Old row 3 becomes row 2: its header goes from 5 to 4 and its footer from 996 to 997. Old row
    // 2 becomes row 1, with 3 and 998. The deleted pair is not looked at again.
    EXPECT_EQ(sections[0]->runBlock.ChildId, 4);
    EXPECT_EQ(sections[2]->runBlock.ChildId, 3);
    EXPECT_EQ(sections[3]->runBlock.ChildId, 997);
    EXPECT_EQ(sections[5]->runBlock.ChildId, 998);
    PRSUNLOADFORM(report);
}

}  // namespace
