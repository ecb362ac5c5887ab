// Forms through KVSDFD with the real run-time and the engine stand-in:
// attaching registers the form with the run-time and raises 7060, OnOpen and
// OnClose run, load flag 0x40000 keeps the close event back, paint and size
// need a window, a splash dialog closes itself on its sixth tick, and the form
// builder's procedure imports the generated form.
#include <cstring>
#include <string>
#include <vector>

#include "class_procs.h"
#include "class_services.h"
#include "kv/class_messages.h"
#include "kvlib/bindings.h"
#include "kvlib/database.h"
#include "kvlib/events.h"
#include "kvlib/hostctl.h"
#include "kvprs/prs.h"
#include "kvryx/standin.h"
#include "tree_fixture.h"
#include "win/user.h"

namespace {

constexpr int16_t kVarText = 1;
constexpr int16_t kKindForm = 100;

// Event numbers in order of arrival, from all objects whose events reach the folder's handler.
// Global because the handler is a plain function.
std::vector<int16_t> gEvents;

int32_t Recording(int16_t event, void*, int32_t, KVGENEVENT*) {
    gEvents.push_back(event);
    return 0;
}

template <typename F>
F BuilderEntry(const char* name) {
    // GetModuleHandle finds a module only if it is already loaded, so the builder must be in
    // memory before the first call. F has to match the entry's real signature, as the cast checks
    // nothing.
    return reinterpret_cast<F>(GetProcAddress(GetModuleHandle("KVBLD30"), name));
}

class FormProcTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        PrsInstallClassProcedures();
        BuildFixture();
        ASSERT_EQ(db_->LoadEngine(), 0);
        host_ = CreateWindow("STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
        gEvents.clear();
        KVCREATEMEMVAR(app_, 0, "$log", kVarText);
        KVSETMEMVAR(app_, 0, "$log", "", kVarText, 0);
        // The handler sits on the folder, yet it also hears the events of the forms in it; the
        // tests rely on this for Form1.
        folder_->eventHandler = &Recording;
    }
    void TearDown() override {
        db_->CloseTree();
        if (IsWindow(host_)) DestroyWindow(host_);
        PrsSetClassServices(PrsClassServices{});
        TreeTest::TearDown();
    }
    void Run() {
        db_->mode = kPrsModeRun;
        db_->running = 1;
    }
    std::string Log() {
        char text[64] = {};
        KVGETMEMVAR(app_, 0, "$log", text, kVarText, sizeof text);
        return text;
    }
    // Tells whether an event came at all, not how often or in what order.
    bool Saw(int16_t event) {
        for (int16_t e : gEvents)
            if (e == event) return true;
        return false;
    }
    // PeekMessage does not wait, so the loop ends with an empty queue and the test can move its
    // own clock between two calls.
    void Pump() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    HWND host_ = 0;
};

TEST_F(FormProcTest, AttachingRegistersTheFormRaisesAttachedAndRunsOnOpenAndOnClose) {
    Run();
    // Both texts are stored before the load, because OnOpen runs during it.
    ASSERT_GE(PRSSETPROPERTY(form1_, 0, 0, "OnOpen", 0, "Set(@$log = 'open')"), 0);
    ASSERT_GE(PRSSETPROPERTY(form1_, 0, 0, "OnClose", 0, "Set(@$log = 'closed')"), 0);
    ASSERT_EQ(PRSLOADFORM(form1_, host_, 0x200), 0);
    intptr_t handle = 0;
    ASSERT_EQ(KVGETHANDLE(app_, "Form1", &handle, kKindForm), 0);
    EXPECT_NE(handle, 0);
    EXPECT_EQ(handle, form1_->runBlock.ObjectHandle);
    EXPECT_EQ(form1_->state, 100);
    EXPECT_TRUE(Saw(KVEVENT_OBJECTATTACHED));
    EXPECT_TRUE(Saw(KVEVENT_FORMOPEN));
    EXPECT_EQ(Log(), "open");
    ASSERT_EQ(PRSUNLOADFORM(form1_), 0);
    EXPECT_TRUE(Saw(KVEVENT_FORMCLOSE));
    // The same variable held "open" before the unload, so the new value proves that OnClose ran.
    EXPECT_EQ(Log(), "closed");
    EXPECT_EQ(form1_->runBlock.ObjectHandle, 0);
    handle = 0;
    EXPECT_NE(KVGETHANDLE(app_, "Form1", &handle, kKindForm), 0) << "detached with its window";
}

TEST_F(FormProcTest, LoadFlag0x40000KeepsTheCloseEventBack) {
    Run();
    // 0x40200 is the 0x200 of the other run loads together with 0x40000. The open event is still
    // raised; only the close event stays away.
    ASSERT_EQ(PRSLOADFORM(form1_, host_, 0x40200), 0);
    ASSERT_EQ(PRSUNLOADFORM(form1_), 0);
    EXPECT_TRUE(Saw(KVEVENT_FORMOPEN));
    EXPECT_FALSE(Saw(KVEVENT_FORMCLOSE));
}

TEST_F(FormProcTest, PaintAndSizeWithoutAWindowDoNothing) {
    // Gives the form a run block without loading it, so the procedure can be called while no
    // window exists.
    ASSERT_EQ(form2_->PrepareRunBlock(), 0);
    PrsRunBlock* rtb = &form2_->runBlock;
    EXPECT_EQ(KVSDFD(rtb, 0, KVHOSTMSG_PAINT, 0, 0), 0);
    EXPECT_EQ(KVSDFD(rtb, 0, KVHOSTMSG_SIZE, 0, 0x00640064), 0);
    rtb->window = 0x7FFF;  // a window that does not exist
    EXPECT_EQ(KVSDFD(rtb, 0, KVHOSTMSG_PAINT, 0, 0), 0);
    // Taken out again so that the teardown does not meet a handle of no window.
    rtb->window = 0;
}

TEST_F(FormProcTest, ASplashDialogClosesItselfOnItsSixthTick) {
    Run();
    ASSERT_EQ(PRSLOADFORM(form2_, host_, 0x100B00), 0);
    ASSERT_NE(form2_->dialogWindow, nullptr);
    // Kept apart, because dialogWindow is null once the dialog has closed and the handle is still
    // needed to check that.
    HWND dialog = form2_->dialogWindow->Window();
    ASSERT_TRUE(IsWindow(dialog));
    for (int tick = 1; tick <= 5; ++tick) {
        // Advancing the clock makes the tick due and pumping delivers it. Five rounds reach 2500,
        // with the dialog still open; the sixth reaches 3000 and closes it.
        clock_->Advance(500);
        Pump();
        ASSERT_TRUE(IsWindow(dialog)) << "tick " << tick;
    }
    clock_->Advance(500);
    Pump();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(form2_->dialogWindow, nullptr);
    EXPECT_FALSE(form2_->HasWindow());
}

TEST_F(FormProcTest, TheFormBuilderImportsTheGeneratedFormAndAnswersMinusOne) {
    ASSERT_EQ(form2_->PrepareRunBlock(), 0);
    PrsRunBlock* rtb = &form2_->runBlock;
    EXPECT_EQ(KVFORMBUILDERPROCESS(rtb, 0, KVHOSTMSG_ATTACH, 0, 0), -1) << "only 4096";
    // Has to come before the first BuilderEntry call, which looks the module up without loading
    // it.
    ASSERT_EQ(KVMAPGO(app_, 0, 0, nullptr, kMapGoNothing), 0) << "loads the builder";
    const std::string file = (tmp() / "frmOrders.frm").string();
    BuilderEntry<void (*)(const char*)>("KVBLD_SETOUTPUT")(file.c_str());
    // The answer is -1 whether or not anything was imported, so the proof is the object found in
    // the folder below.
    EXPECT_EQ(KVFORMBUILDERPROCESS(rtb, 0, KVHOSTMSG_CREATED, 0, 0), -1);
    PrsOb* made = nullptr;
    ASSERT_EQ(PRSLOCATEOBJECT(folder_, "frmOrders", &made), 0);
    EXPECT_EQ(made->BaseClass(), kPrsClassForm);

    db_->mode = kPrsModeRun;
    // For the same reason the run-mode case compares the builder's call count instead of the
    // answer.
    int32_t before = BuilderEntry<int32_t (*)()>("KVBLD_CALLCOUNT")();
    EXPECT_EQ(KVFORMBUILDERPROCESS(rtb, 0, KVHOSTMSG_CREATED, 0, 0), -1);
    EXPECT_EQ(BuilderEntry<int32_t (*)()>("KVBLD_CALLCOUNT")(), before) << "nothing outside design mode";
}

}  // namespace
