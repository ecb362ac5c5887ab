// Running forms through the engine stand-in and recording class procedures,
// on one log: the load and attach order, the run (KVGO reaching a step that a
// Query queued on attach, then RyxGo), design mode, reports, unloading, the
// form dialog's templates and parents, PRSGO and the master query.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "class_services.h"
#include "kv/class_messages.h"
#include "kvlib/hostctl.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "kvryx/standin.h"
#include "tree_fixture.h"
#include "win/controls.h"
#include "win/user.h"

namespace {

// The step number and the handle exist so that the tests can recognise them: the step shows up in
// the log as Query1:7777 once the queue is run, and the handle comes back from the master query
// call.
constexpr uint16_t kQueuedStep = 7777;
constexpr int16_t kQueuedType = 50;
constexpr intptr_t kCursorHandle = 0x5A5A;

std::string NameOf(PrsRunBlock* block) { return block && block->object ? block->object->Name() : "?"; }

// Every class procedure: the message goes into the stand-in's log. A Query
// queues a step on attach, which KVGO later runs through the host interface.
int32_t Recording(PrsRunBlock* block, uint16_t, uint16_t message, uint16_t, intptr_t) {
    // Property messages are answered before the log is written, so the expected lists hold
    // creation, attach, run and unload messages and do not depend on how often values are read.
    if (message == KVHOSTMSG_PROPREAD || message == KVHOSTMSG_PROPWRITTEN) return 0;
    ryx::AppendLog(NameOf(block) + ":" + std::to_string(message));
    if (message == KVHOSTMSG_ATTACH && block->baseClassId == kPrsClassQuery) {
        // The handle is stored on attach and the step is queued under the block's own address, so
        // the later message reaches this procedure with the same block. Nothing is logged for the
        // step at this point; its line appears when the queue is worked off.
        block->ObjectHandle = kCursorHandle;
        KVADDHCTL(block->appHandle, reinterpret_cast<intptr_t>(block), kQueuedStep, kQueuedType, kHostTypeHosted);
    }
    return 0;
}

// The form dialog of the tests: a window of its own that loads the form on
// KVHOSTMSG_LOADFORMDIALOG and unloads it on WM_CLOSE.
struct Made {
    uint16_t parent;
    int16_t templateId;
    uint32_t flags;
};
// One entry for each dialog made, in order. SetUp empties it, so an index counts the dialogs of
// the running test alone.
std::vector<Made> gMade;

// The object and its window belong together: the window's extra bytes hold the object's address,
// and WM_CLOSE is the one place that deletes the object. Whoever holds a pointer to it must drop
// it once that message has been sent.
class TestDialog : public PrsFormDialog {
public:
    TestDialog(uint16_t parent, PrsOb* form, uint32_t flags) : form_(form), flags_(flags) {
        window_ = CreateWindow("PrsTestDialog", "dialog", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, 0, 0, 400, 300,
                               parent, 0, 0, nullptr);
        // Messages that arrive while the window is being created come before this line; the window
        // procedure then finds a null pointer and passes them to DefWindowProc.
        SetWindowLong(window_, 0, reinterpret_cast<LONG_PTR>(this));
    }
    uint16_t Window() const override { return window_; }
    int16_t LoadResult() const override { return result_; }
    int RunModal() override {
        // Both messages are sent and not posted, so the form is loaded and unloaded before this
        // returns. WM_CLOSE deletes the object, hence no member may be touched after it and the
        // result is a constant.
        SendMessage(window_, KVHOSTMSG_LOADFORMDIALOG, 0, 0);
        SendMessage(window_, WM_CLOSE, 0, 0);
        return 0;
    }
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<TestDialog*>(GetWindowLong(hwnd, 0));
        if (self && msg == KVHOSTMSG_LOADFORMDIALOG) {
            // The load comes first and its result is kept for LoadResult, since a window message
            // has no other way to hand it to the caller. The dialog is then made known to the form
            // whatever the result was.
            self->result_ = PrsExLoadForm(self->form_, hwnd, self->flags_);
            PrsSetFormDialog(self->form_, self, hwnd);
            return 0;
        }
        if (self && msg == WM_CLOSE) {
            // The form is unloaded while its host window still exists. The pointer in the window
            // is cleared before DestroyWindow, because that call sends further messages, and these
            // must not reach an object about to be deleted.
            PrsUnloadForm(self->form_, true);
            SetWindowLong(hwnd, 0, 0);
            DestroyWindow(hwnd);
            delete self;
            return 0;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }

private:
    PrsOb* form_;
    uint32_t flags_;
    HWND window_ = 0;
    int16_t result_ = 0;
};

// The parent, template and flags are noted before the dialog is made, as the dialog itself does
// not keep the template. The caller gets a plain pointer but not the duty to delete it; the
// dialog's WM_CLOSE does that.
PrsFormDialog* MakeDialog(uint16_t parent, PrsOb* form, uint32_t flags, int16_t templateId) {
    gMade.push_back({parent, templateId, flags});
    return new TestDialog(parent, form, flags);
}

// Puts the recording procedure behind all the class services and gives each test a fresh fixture
// tree, a loaded engine, a host window and an empty log. The tests then compare the log, which
// holds engine calls and class messages in one sequence.
class FormsTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        PrsClassServices services;
        services.KVSDFD = services.KVSDVISOBJ = services.KVSDOP = services.KVGRIDPROCESS = &Recording;
        services.KVSDQRY = services.KVSDFOLDER = services.KVAPPPROCESS = services.KVRESOURCEPROCESS = &Recording;
        services.createFormDialog = &MakeDialog;
        PrsSetClassServices(services);
        WNDCLASS wc{};
        wc.lpfnWndProc = &TestDialog::Proc;
        // The extra bytes must have room for a pointer, since TestDialog stores its own address
        // there at offset 0.
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.lpszClassName = "PrsTestDialog";
        RegisterClass(&wc);
        gMade.clear();
        BuildFixture();
        ASSERT_EQ(db_->LoadEngine(), 0);
        host_ = CreateWindow("STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
        // Building the fixture and loading the engine may write to the log, so it is emptied last.
        ryx::ClearCallLog();
    }
    void TearDown() override {
        // Some tests end with forms still loaded. The tree is closed while the host window and the
        // recording procedures are in place, and the services are reset after that.
        db_->CloseTree();
        if (IsWindow(host_)) DestroyWindow(host_);
        PrsSetClassServices(PrsClassServices{});
        TreeTest::TearDown();
    }
    // The log without the value messages of the engine.
    std::vector<std::string> Log() {
        std::vector<std::string> out;
        for (const std::string& line : ryx::CallLog())
            if (line.rfind("RyxSendMessage", 0) != 0) out.push_back(line);
        // Reading the log also empties it, so each call returns what happened since the one
        // before. Tests call it without using the result to drop lines they do not want to
        // compare.
        ryx::ClearCallLog();
        return out;
    }
    void RunMode() { db_->mode = kPrsModeRun; }

    HWND host_ = 0;
};

// Each object is created, told so with 4096 and attached with 3851 before its first child is made,
// so Frame1 already has its window when Text2 asks for it as parent. After the last object the
// form gets 3852, then the step queued by Query1 runs, and RyxGo comes last.
TEST_F(FormsTest, ALoadCreatesAndAttachesInPreOrderThenRuns) {
    RunMode();
    ASSERT_EQ(PRSLOADFORM(form1_, host_, kPrsLoadAttach), 0);
    std::string h = std::to_string(host_);
    const std::vector<std::string> expected = {
        "RyxCreateForm(Form1," + h + ",512)",
        "Form1:4096",
        "Form1:3851",
        "RyxCreateChildWindow(Text1,Form1)",
        "Text1:4096",
        "Text1:3851",
        "RyxCreateChildWindow(Check1,Form1)",
        "Check1:4096",
        "Check1:3851",
        "RyxCreateChildWindow(Frame1,Form1)",
        "Frame1:4096",
        "Frame1:3851",
        "RyxCreateChildWindow(Text2,Frame1)",
        "Text2:4096",
        "Text2:3851",
        "RyxCreateChildWindow(Query1,Form1)",
        "Query1:4096",
        "Query1:3851",
        "Form1:3852",
        "Query1:" + std::to_string(kQueuedStep),
        "RyxGo(Form1)",
    };
    EXPECT_EQ(Log(), expected);
    EXPECT_TRUE(form1_->flags & kPrsObFormLoaded);
    EXPECT_EQ(form1_->hostWindow, host_);
    EXPECT_EQ(text2_->runBlock.form, form1_);
    EXPECT_TRUE(IsWindow(text2_->runBlock.window));

    // Loaded already: nothing is made again.
    EXPECT_EQ(PRSLOADFORM(form1_, host_, kPrsLoadAttach), 0);
    EXPECT_TRUE(Log().empty());

    // Unloading: 3853, the engine objects top-down, 130 to the controls
    // before the form.
    ASSERT_EQ(PRSUNLOADFORM(form1_), 0);
    // Frame1 shows the nesting: its engine object goes before that of Text2, but its 130 comes
    // after that of Text2, so a container's procedure hears of the end once its children are done.
    const std::vector<std::string> unload = {
        "Form1:3853",
        "RyxDestroyObject(Form1)",
        "RyxDestroyObject(Text1)",
        "Text1:130",
        "RyxDestroyObject(Check1)",
        "Check1:130",
        "RyxDestroyObject(Frame1)",
        "RyxDestroyObject(Text2)",
        "Text2:130",
        "Frame1:130",
        "RyxDestroyObject(Query1)",
        "Query1:130",
        "Form1:130",
    };
    EXPECT_EQ(Log(), unload);
    EXPECT_FALSE(form1_->IsPrepared());
    EXPECT_FALSE(text2_->IsPrepared());
    EXPECT_EQ(form1_->hostWindow, 0);
    EXPECT_FALSE(form1_->flags & kPrsObFormLoaded);
}

TEST_F(FormsTest, ADesignModeSetIsNotRunAndWithoutAttachNothingAttaches) {
    // The fixture is left in design mode and the flags are 0, so 4096 is the last message each
    // object gets: no 3851, no 3852 and no RyxGo.
    ASSERT_EQ(PRSLOADFORM(form2_, host_, 0), 0);
    std::string h = std::to_string(host_);
    const std::vector<std::string> expected = {
        "RyxCreateForm(Form2," + h + ",0)",
        "Form2:4096",
        "RyxCreateChildWindow(Button1,Form2)",
        "Button1:4096",
    };
    EXPECT_EQ(Log(), expected);
    // A control made under a form with windows gets its window at once.
    PrsOb* made = Make(form2_, "Text9", kPrsClassTextBox);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->HasWindow());
    EXPECT_EQ(made->runBlock.form, form2_);
    // Moved to a form without windows, it has none.
    ASSERT_EQ(PRSSETPARENTOBJECT(made, form1_, nullptr, 0), 0);
    EXPECT_FALSE(made->HasWindow());
    EXPECT_TRUE(form2_->HasWindow());
}

TEST_F(FormsTest, CustomControlsAreRegisteredBeforeTheRunAndNoRunMeansNoAttach) {
    RunMode();
    ASSERT_EQ(PRSLOADFORM(form2_, host_, kPrsLoadRegisterVbx | kPrsLoadAttach), 0);
    std::vector<std::string> log = Log();
    // Only the order of the two calls matters here, so their positions in the log are compared and
    // not the whole list.
    auto vbx = std::find(log.begin(), log.end(), "RyxRegisterVBX(Form2)");
    ASSERT_NE(vbx, log.end());
    EXPECT_LT(vbx, std::find(log.begin(), log.end(), "RyxGo(Form2)"));
    EXPECT_EQ(folder_->hostWindow, host_) << "the Folder's host window";
    ASSERT_EQ(PRSUNLOADFORM(form2_), 0);
    Log();
    ASSERT_EQ(PRSLOADFORM(form2_, host_, kPrsLoadNoRun | kPrsLoadAttach), 0);
    log = Log();
    // The attach flag is given too, but kPrsLoadNoRun outweighs it: no object gets 3851, while the
    // form is still told with 3852 that loading has ended.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find(":3851") != l.npos; }), 0);
    EXPECT_NE(std::find(log.begin(), log.end(), "Form2:3852"), log.end());
    // A host that is no window: refused, and the form is not left loaded.
    EXPECT_EQ(PRSLOADFORM(form1_, 0x7777, 0), kPrsErrLoadSequence);
    EXPECT_FALSE(form1_->flags & kPrsObFormLoaded);
    // The inner call is stricter than PRSLOADFORM: a second load of the same form is an error
    // here, whereas the export answers 0 for a form that is loaded already.
    EXPECT_EQ(form1_->ExLoadForm(host_, 0), 0);
    EXPECT_EQ(form1_->ExLoadForm(host_, 0), kPrsErrLoadSequence) << "it has its host window";
    EXPECT_EQ(text1_->ExLoadForm(host_, 0), kPrsErrLoadSequence) << "not a form";
    EXPECT_EQ(PRSLOADFORM(nullptr, host_, 0), kPrsErrBadObjectLoadForm);
    EXPECT_EQ(PRSUNLOADFORM(nullptr), kPrsErrBadObjectUnloadForm);
    EXPECT_EQ(PRSGO(nullptr, host_, 0, nullptr, nullptr), kPrsErrBadObjectCommit);
}

TEST_F(FormsTest, ARollBackGivesADeletedControlItsWindowBack) {
    // The commit sets the state that the roll back returns to. The caption change and the deletion
    // both come after it, so both have to be undone.
    ASSERT_EQ(PRSCOMMIT(form1_, 0), 0);
    ASSERT_EQ(PRSLOADFORM(form1_, host_, 0), 0);
    ASSERT_TRUE(text1_->HasWindow());
    ASSERT_EQ(PRSSETPROPERTY(text1_, -1, 0, "Caption", 2, "Changed"), 0);
    ASSERT_EQ(PRSDELETEOBJECT(text1_), 0);
    EXPECT_FALSE(text1_->HasWindow());
    Log();
    ASSERT_EQ(PRSROLLBACK(form1_), 0);
    std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "RyxCreateChildWindow(Text1,Form1)"), log.end());
    EXPECT_TRUE(text1_->HasWindow());
    EXPECT_FALSE(text1_->IsDeleted());
    // The window alone would not prove the undo: the run block had held the changed caption, and
    // it must be filled from the restored value again.
    EXPECT_STREQ(text1_->runBlock.Caption, "Customer name") << "the run value is loaded again";
    EXPECT_EQ(text1_->parentOb, form1_);
}

TEST_F(FormsTest, AnotherObjectLoadsItsFoldersStartUpFormAndReportsRunOnce) {
    RunMode();
    // The text box passed to the load lies in Form1, so Form2 getting the windows shows that the
    // folder's StartUpForm decides and not the form around the object.
    ASSERT_EQ(PRSSETPROPERTY(folder_, -1, 0, "StartUpForm", 2, "Form2"), 0);
    ASSERT_EQ(PRSLOADFORM(text1_, host_, 0), 0);
    EXPECT_TRUE(form2_->HasWindow());
    EXPECT_FALSE(form1_->HasWindow());
    char name[32] = {};
    PrsOb* first = nullptr;
    EXPECT_EQ(PRSGETFIRSTFORM(text1_, &first, name), 0);
    EXPECT_EQ(first, form2_);
    EXPECT_STREQ(name, "Form2");
    EXPECT_EQ(PRSGETFIRSTREPORT(text1_, &first, name), kPrsEndOfData);

    PrsOb* report = Make(folder_, "Report1", kPrsClassReport);
    Make(Make(report, "Section1", kPrsClassSection), "Text5", kPrsClassTextBox);
    EXPECT_EQ(PRSGETFIRSTREPORT(text1_, &first, nullptr), 0);
    EXPECT_EQ(first, report);
    // Low bits 3: it stays loaded after it ran.
    ASSERT_EQ(PRSLOADFORM(report, host_, 3), 0);
    EXPECT_TRUE(report->HasWindow());
    EXPECT_TRUE(report->flags & kPrsObFormLoaded);
    // The mask is compared with the whole constant and not just tested for non-zero, so every bit
    // of kPrsLoadModal must have been kept.
    EXPECT_EQ(report->loadFlags & kPrsLoadModal, kPrsLoadModal);
    ASSERT_EQ(PRSUNLOADFORM(report), 0);
    // Any other value: unloaded before the load returns.
    Log();
    ASSERT_EQ(PRSLOADFORM(report, host_, 0), 0);
    std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "RyxGo(Report1)"), log.end());
    // The unload message is the last line, so the report was run and taken down again inside the
    // one call, and the caller is left with nothing to unload.
    EXPECT_EQ(log.back(), "Report1:130");
    EXPECT_FALSE(report->HasWindow());
    EXPECT_FALSE(report->flags & kPrsObFormLoaded);
}

TEST_F(FormsTest, TheDialogHostPicksItsTemplateAndParent) {
    RunMode();
    // The three windows are nested, frame around client around inner, so that each way of hosting
    // a dialog has a different right answer for the parent when it starts from inner.
    HWND frame = CreateWindow("STATIC", "frame", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, 0, 0, 0, nullptr);
    HWND client = CreateWindow("MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 800, 600, frame, 0, 0, nullptr);
    HWND inner = CreateWindow("STATIC", "inner", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, client, 0, 0, nullptr);
    ASSERT_NE(client, 0);
    // Modeless: template 120 under the MDI client; the form runs in the dialog.
    ASSERT_EQ(PRSLOADFORM(form1_, inner, kPrsLoadDialog), 0);
    ASSERT_EQ(gMade.size(), 1u);
    EXPECT_EQ(gMade[0].templateId, 120);
    EXPECT_EQ(gMade[0].parent, client);
    EXPECT_TRUE(form1_->HasWindow());
    ASSERT_NE(form1_->dialogWindow, nullptr);
    EXPECT_EQ(form1_->hostWindow, form1_->dialogWindow->Window());
    // Loaded already: the dialog only takes the focus.
    EXPECT_EQ(PRSLOADFORM(form1_, inner, kPrsLoadDialog), 0);
    EXPECT_EQ(gMade.size(), 1u);
    // Unloading closes the dialog, which unloads the form.
    ASSERT_EQ(PRSUNLOADFORM(form1_), 0);
    EXPECT_FALSE(form1_->HasWindow());
    EXPECT_EQ(form1_->dialogWindow, nullptr);

    // Modal: template 950 under the outermost window; loaded and closed.
    ASSERT_EQ(PRSLOADFORM(form2_, inner, kPrsLoadDialog | kPrsLoadModal), 0);
    ASSERT_EQ(gMade.size(), 2u);
    EXPECT_EQ(gMade[1].templateId, 950);
    EXPECT_EQ(gMade[1].parent, frame);
    // RunModal has sent both the load and the close by the time PRSLOADFORM returns, so a
    // successful modal load leaves no window behind.
    EXPECT_FALSE(form2_->HasWindow());

    // A modeless child dialog: template 952 under the given window, the
    // form hidden, the dialog's load result returned.
    ASSERT_EQ(PRSLOADFORM(form2_, inner, kPrsLoadDialog | kPrsLoadChildDialog), 0);
    ASSERT_EQ(gMade.size(), 3u);
    EXPECT_EQ(gMade[2].templateId, 952);
    EXPECT_EQ(gMade[2].parent, inner);
    EXPECT_EQ(form2_->runBlock.Visible, 0);
    EXPECT_FALSE(IsWindowVisible(form2_->dialogWindow->Window()));
    ASSERT_EQ(PRSUNLOADFORM(form2_), 0);
    // With false as the second argument the search from inner ends at the outermost window and not
    // at the MDI client it passes on the way.
    EXPECT_EQ(PrsFindMdiClient(inner, false), frame);
    DestroyWindow(frame);
}

TEST_F(FormsTest, GoRunsTheFolderWithItsSplashForm) {
    RunMode();
    struct Case {
        PrsOb* object;
        const char* startUp;
        const char* splash;
        const char* formName;
        int16_t expected;
    };
    // Form1 is no folder; an empty start-up name and one that leads to no form have separate
    // codes, and Query1 exists but is a query, so it counts as not found. In the last row the form
    // name passed in takes the place of the property, so the missing StartUpForm does no harm.
    const Case kCases[] = {
        {form1_, "", "", nullptr, kPrsErrFolderNotFound},
        {folder_, "", "", nullptr, kPrsErrStartUpEmpty},
        {folder_, "Query1", "", nullptr, kPrsErrStartUpNotFound},
        {folder_, "Form2", "Nowhere", nullptr, kPrsErrSplashNotFound},
        {folder_, "Missing", "", "Form2", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.startUp);
        ASSERT_EQ(PRSSETPROPERTY(folder_, -1, 0, "StartUpForm", 2, c.startUp), 0);
        ASSERT_EQ(PRSSETPROPERTY(folder_, -1, 0, "SplashForm", 2, c.splash), 0);
        PrsOb* started = nullptr;
        EXPECT_EQ(PRSGO(c.object, host_, 0, c.formName, &started), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(started, form2_);
            // PRSGO was given flags of 0, so the attach flag is its own addition.
            EXPECT_EQ(form2_->loadFlags, kPrsLoadAttach);
            PRSUNLOADFORM(form2_);
        }
    }
    Log();
    // The name is written in lower case on purpose: object names are matched without regard to
    // case.
    ASSERT_EQ(PRSSETPROPERTY(folder_, -1, 0, "StartUpForm", 2, "form2"), 0);
    ASSERT_EQ(PRSSETPROPERTY(folder_, -1, 0, "SplashForm", 2, "Form1"), 0);
    PrsOb* started = nullptr;
    ASSERT_EQ(PRSGO(folder_, host_, 0, nullptr, &started), 0);
    EXPECT_EQ(started, form2_);
    EXPECT_EQ(db_->running, 1);
    EXPECT_EQ(folder_->runBlock.window, host_);
    std::vector<std::string> log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "Folder1:3851");
    // Still a single dialog, the splash form's: the start-up form runs straight in the host
    // window, and none of the rows above, including the one with an unknown splash name, got as
    // far as making one.
    ASSERT_EQ(gMade.size(), 1u);
    EXPECT_EQ(gMade[0].flags, kPrsLoadSplash | kPrsLoadDialog | kPrsLoadAttach | kPrsLoadNoRun);
    EXPECT_TRUE(form1_->HasWindow());
    EXPECT_TRUE(form2_->HasWindow());
    // The splash form is neither attached nor run.
    EXPECT_EQ(std::find(log.begin(), log.end(), "Text1:3851"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Button1:3851"), log.end());
}

TEST_F(FormsTest, TheMasterQueryGivesTheHandleItsProcedureSet) {
    RunMode();
    RtHandle cursor = -1;
    PrsOb* query = nullptr;
    // Without a MasterQuery the call reports the end of data and also clears the cursor, which
    // started as -1, so a caller is not left with an old handle.
    EXPECT_EQ(PRSGETMASTERQRYHAND(form1_, host_, &cursor, &query), kPrsEndOfData);
    EXPECT_EQ(cursor, 0);
    ASSERT_EQ(PRSSETPROPERTY(form1_, -1, 0, "MasterQuery", 2, "query1"), 0);
    Log();
    ASSERT_EQ(PRSGETMASTERQRYHAND(form1_, host_, &cursor, &query), 0);
    // Form1 has not been loaded in this test. The call itself has to attach the query, since the
    // recording procedure sets the handle on that message, and to run the queued step, which is
    // looked for in the log below.
    EXPECT_EQ(cursor, kCursorHandle);
    EXPECT_EQ(query, query_);
    std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Query1:" + std::to_string(kQueuedStep)), log.end());
    EXPECT_EQ(PRSGETMASTERQRYHAND(nullptr, host_, &cursor, &query), kPrsErrBadObjectMasterQuery);
}

}  // namespace
