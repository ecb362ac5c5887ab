// The builder commands and the action lists' requests through the default
// class procedure, with the real run-time and the builder stand-in: the
// query builder's statement and path stored, a start-up step answering -500
// opening nothing, the mode editors' word stored; Set through "App.", and
// LoadForm, LoadModalForm and UnloadForm run from an object's event.
#include <string>

#include "class_procs.h"
#include "class_services.h"
#include "kv/class_messages.h"
#include "kvlib/app.h"
#include "kvlib/bindings.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "kvlib/streams.h"
#include "kvprs/prs.h"
#include "kvtest/dialog_player.h"
#include "tree_fixture.h"
#include "win/user.h"

namespace {

// Query uses this number twice: as the message of the step it queues and as the message it answers
// with -500. The two uses must stay equal, or the step would reach the default procedure instead.
constexpr uint16_t kCancellingStep = 7300;
constexpr int16_t kStepType = 50;
// Read by Query when the attach message arrives, so a test has to set it before it runs the
// builder command. SetUp puts it back to false, which keeps one test's cancelling out of the next.
bool gCancelStartUp = false;

// Queries queue a start-up step on attach that answers -500 when the test
// asks for it, as a cancelled error box would.
int32_t Query(PrsRunBlock* rtb, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam) {
    // The queued step carries the query's own run block, so it comes back to this same procedure.
    // The attach message itself is not consumed: it goes on to the default procedure below.
    if (message == KVHOSTMSG_ATTACH && gCancelStartUp)
        KVADDHCTL(rtb->appHandle, reinterpret_cast<intptr_t>(rtb), kCancellingStep, kStepType, kHostTypeHosted);
    if (message == kCancellingStep) return -500;
    return PrsDefaultClassProc(rtb, window, message, wParam, lParam);
}

// Finds an export of the builder module by name. The module must already be loaded, which SetUp
// does through KVMAPGO, and F must match the export's real signature because the cast checks
// nothing.
template <typename F>
F BuilderEntry(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(GetModuleHandle("KVBLD30"), name));
}

class BuilderTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        PrsInstallClassProcedures();
        PrsClassServices services = PrsGetClassServices();
        // The three services share Query, so the cancelling step works whichever of them the
        // object's class uses. The set is read first and changed in a copy, which leaves the other
        // services as they were installed.
        services.KVSDQRY = services.KVSDVISOBJ = services.KVSDFOLDER = &Query;
        PrsSetClassServices(services);
        gCancelStartUp = false;
        BuildFixture();
        ASSERT_EQ(db_->LoadEngine(), 0);
        // Must come before the first BuilderEntry call, since GetModuleHandle only finds a module
        // that is already loaded.
        ASSERT_EQ(KVMAPGO(app_, 0, 0, nullptr, kMapGoNothing), 0) << "loads the builder";
        BuilderEntry<void (*)()>("KVBLD_RESET")();
        // With both types at 0 the command answers 1. A QueryType of 1 or 3 would make it answer 0
        // without opening the builder.
        int16_t zero = 0;
        ASSERT_GE(PRSSETPROPERTY(query_, 0, 0, "StatementType", 0, &zero), 0);
        ASSERT_GE(PRSSETPROPERTY(query_, 0, 0, "QueryType", 0, &zero), 0);
        ASSERT_EQ(query_->PrepareRunBlock(), 0);
        // No form is loaded in this fixture, so the link from the query's run block to its form is
        // set by hand.
        query_->runBlock.form = form1_;
    }
    void TearDown() override {
        // The tree closes while Query is still installed. The blank service set then replaces it,
        // so nothing of this fixture stays behind for later tests.
        db_->CloseTree();
        PrsSetClassServices(PrsClassServices{});
        TreeTest::TearDown();
    }
    std::string Text(PrsOb* ob, const char* name) {
        void* block = nullptr;
        if (PRSGETPROPERTY(ob, 0, 0, name, 0x402, &block, sizeof block) < 0 || !block) return "<none>";
        std::string text(static_cast<const char*>(block));
        KVFREEMEMORY(&block, 0);
        return text;
    }
    int32_t BuilderCalls() { return BuilderEntry<int32_t (*)()>("KVBLD_CALLCOUNT")(); }
};

TEST_F(BuilderTest, TheQueryBuildersStatementAndPathBecomeTheQuerys) {
    BuilderEntry<void (*)(const char*, const char*)>("KVBLD_SETQUERY")("select name from customers",
                                                                       "/queries/customers.qry");
    EXPECT_EQ(PrsRunBuilderCommand(&query_->runBlock, 0, kMapGoNothing, 0, nullptr), 1);
    EXPECT_EQ(Text(query_, "Statement"), "select name from customers");
    EXPECT_EQ(Text(query_, "QueryPath"), "/queries/customers.qry");
    EXPECT_NE(std::string(BuilderEntry<const char* (*)()>("KVBLD_LASTCALL")()).find("QBE_Run"), std::string::npos);
}

TEST_F(BuilderTest, AStartUpStepAnsweringMinus500OpensNothingAndClearsTheRunTimeObjects) {
    // Set before the command, because the step is queued during the attach that the command
    // causes.
    gCancelStartUp = true;
    // The folder answers for the application, in design mode: the run-time
    // then clears its objects.
    ASSERT_EQ(folder_->PrepareRunBlock(), 0);
    // The folder's run block is registered as the application's host, so it has to be prepared
    // first.
    ASSERT_EQ(KVSETHCTL(app_, &folder_->runBlock, kRtKindApplication, 107, 1), 0);
    RtHandle stream = 0;
    // This stream is only a witness: KVVERIFYHANDLE answers nonzero for its handle once the
    // objects have been cleared.
    ASSERT_EQ(KVCREATEDATASTREAM(app_, "$left", 0, 0, &stream), 0);
    int32_t before = BuilderCalls();
    // The answer is 1 here too, although nothing opened. The unchanged call count and statement
    // are what show the cancelling.
    EXPECT_EQ(PrsRunBuilderCommand(&query_->runBlock, 0, kMapGoNothing, 0, nullptr), 1);
    EXPECT_EQ(BuilderCalls(), before) << "no query builder";
    EXPECT_EQ(Text(query_, "Statement"), "select * from customers");
    EXPECT_NE(KVVERIFYHANDLE(stream), 0) << "the run-time objects are gone";
    // Takes folder_'s run block out of the application's entry before TearDown closes the tree
    // that owns it.
    KVSETHCTL(app_, nullptr, kRtKindApplication, 0, 0);
}

TEST_F(BuilderTest, TheModeEditorsWordIsStoredInTheProperty) {
    ASSERT_EQ(folder_->PrepareRunBlock(), 0);
    PrsPropertyDef def{};
    int16_t id = -1;
    // Looks the property up by name and leaves its id in id, which the builder command needs.
    ASSERT_EQ(PRSENUMPROPERTYDEF(folder_, &id, "DBMode", &def, nullptr, 0), 0);
    kvtest::DialogPlayer player;
    player.Click(IDOK);
    // The player has to be running before the command, because the mode editor's dialog holds the
    // call until it is closed.
    player.Start();
    int32_t word = 0;
    EXPECT_EQ(PrsRunBuilderCommand(&folder_->runBlock, 0, kMapGoDbMode, id, &word), 1);
    EXPECT_TRUE(player.Finish());
    // Without this check, the comparison with the stored word would also pass if both had stayed
    // 0.
    EXPECT_NE(word, 0) << "the dialog's word";
    int32_t stored = 0;
    ASSERT_GE(PRSGETPROPERTY(folder_, 0, 0, "DBMode", 0, &stored, sizeof stored), 0);
    EXPECT_EQ(stored, word);
}

class ActionRequestTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        // An action list runs only in run mode with the application started, so both fields are
        // set after the base SetUp has loaded the engine.
        db_->mode = kPrsModeRun;
        db_->running = 1;
        ASSERT_EQ(text1_->PrepareRunBlock(), 0);
        text1_->runBlock.form = form1_;
    }
    // Text1's click with `action` as its action text.
    void Click(const char* action) {
        int32_t result = 0, first = 0, second = 0, auxiliary = 0;
        // The action text travels in a slot typed as a handle pointer, hence the casts. The record
        // and its four result words live on this stack frame, and the procedure's answer is
        // dropped, so tests look at the effects.
        KVGENEVENT record{&result, &first,  &second, &auxiliary, reinterpret_cast<RtHandle*>(const_cast<char*>(action)),
                          nullptr, nullptr, nullptr};
        PrsDefaultClassProc(&text1_->runBlock, 0, KVHOSTMSG_EVENTWITHACTION, KVEVENT_CLICKED,
                            reinterpret_cast<intptr_t>(&record));
    }
};

TEST_F(ActionRequestTest, SetThroughAppChangesTheFoldersCaption) {
    Click("Set(App.Caption = 'X')");
    EXPECT_EQ(Text(folder_, "Caption"), "X");
}

TEST_F(ActionRequestTest, LoadFormLoadModalFormAndUnloadForm) {
    Click("LoadForm(Form2)");
    ASSERT_TRUE(form2_->HasWindow());
    ASSERT_NE(form2_->dialogWindow, nullptr);
    // The window handle is kept now, since the form gives up its window when it unloads and could
    // not be asked for it later.
    HWND dialog = form2_->dialogWindow->Window();
    Click("UnloadForm(Form2)");
    EXPECT_TRUE(IsWindow(dialog)) << "posted, not sent";
    // Carries out the posted unload. Before this call the window still exists; after it both the
    // window and the form's hold on it are gone.
    win::test::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(form2_->HasWindow());

    // Modal: the form's windows exist while the dialog runs; the script
    // closes it.
    bool shown = false;
    kvtest::DialogPlayer player;
    player.Do([&](HWND active) {
        // Noted while the dialog is up, because the form has no window any more by the time Click
        // returns.
        shown = form2_->HasWindow();
        PostMessage(active, WM_CLOSE, 0, 0);
    });
    // Started before the click: LoadModalForm does not return until the script's WM_CLOSE has
    // ended the dialog.
    player.Start();
    Click("LoadModalForm(Form2)");
    EXPECT_TRUE(player.Finish());
    EXPECT_TRUE(shown);
    EXPECT_FALSE(form2_->HasWindow());
}

TEST_F(ActionRequestTest, AWrongClassStopsTheList) {
    Make(folder_, "Report1", kPrsClassReport);
    KVCREATEMEMVAR(app_, 0, "$after", 1);
    struct Case {
        const char* list;
        const char* after;
    };
    // In the first two rows the object exists but has the wrong class, so the second action is
    // never reached and $after stays "no". Unloading a form that is not loaded is no error, so the
    // third row goes on and sets "ran".
    const Case cases[] = {
        {"LoadForm(Report1), Set(@$after = 'ran')", "no"},
        {"RunReport(Form2), Set(@$after = 'ran')", "no"},
        {"UnloadForm(Form2), Set(@$after = 'ran')", "ran"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Reset for each row, so a "ran" can only come from the list under test.
        KVSETMEMVAR(app_, 0, "$after", "no", 1, 0);
        Click(c.list);
        char text[16] = {};
        KVGETMEMVAR(app_, 0, "$after", text, 1, sizeof text);
        EXPECT_STREQ(text, c.after);
        EXPECT_FALSE(form2_->HasWindow());
    }
}

}  // namespace
