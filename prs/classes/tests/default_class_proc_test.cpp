// The default class procedure over a property set with the real run-time:
// events by 3856 and 3903 in design and run mode (the action list runs, the
// handler up the owner chain is called), the hot key, references through
// "App.", help texts from a module's string table, loading by path and the
// query builder's refusal.
#include <cstring>
#include <string>

#include "class_procs.h"
#include "class_services.h"
#include "kv/host_messages.h"
#include "kvlib/bindings.h"
#include "kvlib/events.h"
#include "kvlib/memory.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "kvryx/standin.h"
#include "tree_fixture.h"
#include "win/user.h"

namespace {

// The type passed in each call that creates, writes or reads $ran. The calls must agree on it.
constexpr int16_t kVarText = 1;

// The handler is a plain function without a fixture pointer, so it reports through these globals.
// SetUp clears them.
int gHandlerCalls = 0;
int16_t gHandlerEvent = 0;

// Its answer of 0 shows in the procedure's result, where a run-mode event that finds no handler
// gives -1.
int32_t RecordingHandler(int16_t event, void*, int32_t, KVGENEVENT*) {
    ++gHandlerCalls;
    gHandlerEvent = event;
    return 0;
}

// Sends messages straight to PrsDefaultClassProc with Text1's run block, without needing a loaded
// form. Two traces show what happened: $ran tells whether an action list ran, and the handler
// globals tell whether a handler was called and with which event.
class ClassProcTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        PrsInstallClassProcedures();
        BuildFixture();
        ASSERT_EQ(db_->LoadEngine(), 0);
        // The procedure works on run blocks, so the object and the owners above it are prepared
        // before any message is sent.
        for (PrsOb* ob : {folder_, form1_, text1_}) ASSERT_EQ(ob->PrepareRunBlock(), 0);
        text1_->runBlock.form = form1_;
        gHandlerCalls = 0;
        gHandlerEvent = 0;
        KVCREATEMEMVAR(app_, 0, "$ran", kVarText);
        KVSETMEMVAR(app_, 0, "$ran", "no", kVarText, 0);
    }
    void TearDown() override {
        // The tree is closed before the class services are blanked, so the objects go while their
        // services are still in place.
        db_->CloseTree();
        PrsSetClassServices(PrsClassServices{});
        TreeTest::TearDown();
    }
    // Design mode and started are separate fields, so all four combinations can be set, including
    // a started application in design mode.
    void SetMode(bool design, bool started) {
        db_->mode = design ? kPrsModeDesign : kPrsModeRun;
        db_->running = started ? 1 : 0;
    }
    std::string Ran() {
        char text[32] = {};
        if (KVGETMEMVAR(app_, 0, "$ran", text, kVarText, sizeof text) != 0) return "<none>";
        return text;
    }
    // Sends an event to Text1 through the default procedure.
    int32_t Send(uint16_t message, int16_t event, const char* action, int32_t second = 0) {
        int32_t result = 5, first = 0, auxiliary = 0;
        // The record passes addresses of locals, so it is valid only during the call. For key
        // events the second word carries the key code, which is how the hot-key test hands over
        // its key. The action text, which may be null, goes in the handle slot.
        KVGENEVENT record{&result, &first,  &second, &auxiliary, reinterpret_cast<RtHandle*>(const_cast<char*>(action)),
                          nullptr, nullptr, nullptr};
        return PrsDefaultClassProc(&text1_->runBlock, 0, message, static_cast<uint16_t>(event),
                                   reinterpret_cast<intptr_t>(&record));
    }
};

TEST_F(ClassProcTest, EventsRunTheActionListAndCallTheHandlerUpTheOwnerChain) {
    // Where the recording handler sits: nowhere, on Text1 itself, or on the folder, which is
    // reached only by climbing past the form.
    enum Holder { kNone, kOnObject, kOnFolder };
    struct Case {
        bool design, started;
        uint16_t message;
        const char* action;
        Holder holder;
        bool ran, handled;
        int32_t result;
    };
    const char* kSet = "Set(@$ran = 'yes')";
    // With EVENTWITHACTION the list runs only in run mode and started, while the handler is called
    // in any mode; without a handler the answer is -1. DISPATCHEVENT never runs the passed list,
    // and in design mode it does nothing and answers 0. Row 1, for example, has no handler on
    // Text1, so the folder's is called: $ran is "yes", one call, result 0.
    const Case cases[] = {
        {false, true, KVHOSTMSG_EVENTWITHACTION, kSet, kOnObject, true, true, 0},
        {false, true, KVHOSTMSG_EVENTWITHACTION, kSet, kOnFolder, true, true, 0},
        {false, true, KVHOSTMSG_EVENTWITHACTION, kSet, kNone, true, false, -1},
        {false, true, KVHOSTMSG_EVENTWITHACTION, "", kOnFolder, false, true, 0},
        {false, true, KVHOSTMSG_EVENTWITHACTION, nullptr, kNone, false, false, -1},
        {false, false, KVHOSTMSG_EVENTWITHACTION, kSet, kOnObject, false, true, 0},
        {true, true, KVHOSTMSG_EVENTWITHACTION, kSet, kOnObject, false, true, 0},
        {true, false, KVHOSTMSG_EVENTWITHACTION, kSet, kNone, false, false, -1},
        {false, true, KVHOSTMSG_DISPATCHEVENT, kSet, kOnObject, false, true, 0},
        {false, true, KVHOSTMSG_DISPATCHEVENT, nullptr, kNone, false, false, -1},
        {false, false, KVHOSTMSG_DISPATCHEVENT, nullptr, kOnFolder, false, true, 0},
        {true, true, KVHOSTMSG_DISPATCHEVENT, kSet, kOnObject, false, false, 0},
        {true, false, KVHOSTMSG_DISPATCHEVENT, nullptr, kNone, false, false, 0},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(row++));
        SetMode(c.design, c.started);
        // Both traces are cleared for each row, so neither can carry over from the row before.
        KVSETMEMVAR(app_, 0, "$ran", "no", kVarText, 0);
        gHandlerCalls = 0;
        // Both holders are written each time, a null included, which removes the handler the
        // previous row may have left.
        text1_->eventHandler = c.holder == kOnObject ? &RecordingHandler : nullptr;
        folder_->eventHandler = c.holder == kOnFolder ? &RecordingHandler : nullptr;
        EXPECT_EQ(Send(c.message, KVEVENT_CLICKED, c.action), c.result);
        EXPECT_EQ(Ran(), c.ran ? "yes" : "no");
        EXPECT_EQ(gHandlerCalls, c.handled ? 1 : 0);
    }
    // A null record answers 0 rather than the -1 of an event without a handler, so it is turned
    // away before the search for one.
    EXPECT_EQ(PrsDefaultClassProc(&text1_->runBlock, 0, KVHOSTMSG_EVENTWITHACTION, KVEVENT_CLICKED, 0), 0)
        << "no record: nothing";
}

TEST_F(ClassProcTest, TheFoldersHotKeyRunsOnHotKeyOnKeyUpAndSwallowsTheKeyDown) {
    SetMode(false, true);
    int32_t hotKey = 0x71;
    ASSERT_GE(PRSSETPROPERTY(folder_, 0, 0, "HotKey", 0, &hotKey), 0);
    // The hot key is the folder's property but the list is Text1's: the key is looked up above the
    // object, and the action belongs to the object that received it.
    ASSERT_GE(PRSSETPROPERTY(text1_, 0, 0, "OnHotKey", 0, "Set(@$ran = 'hot')"), 0);
    text1_->eventHandler = &RecordingHandler;

    // No call reaches the handler on key down, so the key acts once, on its release.
    EXPECT_EQ(Send(KVHOSTMSG_DISPATCHEVENT, KVEVENT_KEYDOWN, nullptr, hotKey), 0);
    EXPECT_EQ(gHandlerCalls, 0) << "swallowed";
    // The record has no action text, so the list that runs is the one stored in OnHotKey. The
    // handler is called as well, with the hot-key event in place of the key up.
    EXPECT_EQ(Send(KVHOSTMSG_DISPATCHEVENT, KVEVENT_KEYUP, nullptr, hotKey), 0);
    EXPECT_EQ(Ran(), "hot");
    EXPECT_EQ(gHandlerCalls, 1);
    EXPECT_EQ(gHandlerEvent, kPrsEventHotKey);

    KVSETMEMVAR(app_, 0, "$ran", "no", kVarText, 0);
    // One above the hot key, so the comparison fails and the handler receives the plain KEYUP
    // event. Its 0 is the answer here.
    EXPECT_EQ(Send(KVHOSTMSG_DISPATCHEVENT, KVEVENT_KEYUP, nullptr, hotKey + 1), 0);
    EXPECT_EQ(Ran(), "no") << "another key is an ordinary key up";
    EXPECT_EQ(gHandlerEvent, KVEVENT_KEYUP);
}

TEST_F(ClassProcTest, AppReferencesReachTheFolderAndEmptyNamesAreRefused) {
    SetMode(false, true);
    // The action list's Set resolves the name through 3913 and writes the
    // text through 3907, both answered here.
    PrsRunBlock* rtb = &text1_->runBlock;
    // The call returns the property's id and fills in the run block of the object that owns it.
    // The two belong together: the id is meant for that run block.
    PrsResolveRecord request{"App.Caption", 0, -1, nullptr};
    int32_t id = PrsDefaultClassProc(rtb, 0, KVHOSTMSG_RESOLVE, 0, reinterpret_cast<intptr_t>(&request));
    ASSERT_GE(id, 0);
    EXPECT_EQ(request.runBlock, &folder_->runBlock);
    // Sent to the run block from the record, not to Text1's, because the id names a property of
    // the folder.
    EXPECT_EQ(PrsDefaultClassProc(static_cast<PrsRunBlock*>(request.runBlock), 0, KVHOSTMSG_SETPROPERTYTEXT,
                                  static_cast<uint16_t>(id), reinterpret_cast<intptr_t>("X")),
              0);
    void* caption = nullptr;
    ASSERT_GE(PRSGETPROPERTY(folder_, 0, 0, "Caption", 0x402, &caption, sizeof caption), 0);
    ASSERT_NE(caption, nullptr);
    EXPECT_STREQ(static_cast<const char*>(caption), "X");
    // The 0x402 read handed over a block of its own, which the test has to free.
    KVFREEMEMORY(&caption, 0);

    PrsResolveRecord empty{"", 0, -1, nullptr};
    EXPECT_EQ(PrsDefaultClassProc(rtb, 0, KVHOSTMSG_RESOLVE, 0, reinterpret_cast<intptr_t>(&empty)), -1);
    EXPECT_EQ(PrsDefaultClassProc(rtb, 0, KVHOSTMSG_RESOLVE, 0, 0), -1);
    // A name without a prefix resolves on the object itself, so the record comes back with Text1's
    // own run block.
    PrsResolveRecord own{"Text", 0, -1, nullptr};
    EXPECT_GE(PrsDefaultClassProc(rtb, 0, KVHOSTMSG_RESOLVE, 0, reinterpret_cast<intptr_t>(&own)), 0);
    EXPECT_EQ(own.runBlock, rtb);
}

TEST_F(ClassProcTest, HelpTextsFromTheHelpModuleGoToTheStatusWindowOrTheHelpControl) {
    // The id is the folder's HelpBase plus the number after "$$": 1000 + 12 = 1012.
    static const StringEntry kStrings[] = {{1012, "Enter the customer's name"}};
    HINSTANCE module = win::RegisterModule("CUSTHELP");
    win::RegisterStringTable(module, kStrings);
    // The module is named on the project and the base on the folder, so the lookup for Text1 has
    // to gather them from different owners.
    ASSERT_GE(PRSSETPROPERTY(project_, 0, 0, "HelpModule", 2, "CUSTHELP"), 0);
    int32_t base = 1000;
    ASSERT_GE(PRSSETPROPERTY(folder_, 0, 0, "HelpBase", 0, &base), 0);
    HWND status = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 200, 20, 0, 0, 0, nullptr);
    int32_t statusWord = status;
    ASSERT_GE(PRSSETPROPERTY(folder_, 0, 0, "StatusWnd", 0, &statusWord), 0);

    PrsShowStatusText(form1_, &text1_->runBlock, "$$12");
    char shown[128] = {};
    GetWindowText(status, shown, sizeof shown);
    EXPECT_STREQ(shown, "Enter the customer's name");

    // Without a status window the text goes into the help control's cell.
    statusWord = 0;
    ASSERT_GE(PRSSETPROPERTY(folder_, 0, 0, "StatusWnd", 0, &statusWord), 0);
    // Both the folder's StatusWnd and the database's own status window must be 0 before the text
    // falls back to the help control.
    db_->statusWindow = 0;
    // Made before the form is loaded, so that loading gives it a cell to write into.
    PrsOb* help = Make(form1_, "_HelpWindow_", kPrsClassStaticText);
    HWND host = CreateWindow("STATIC", "host", WS_POPUP, 0, 0, 400, 300, 0, 0, 0, nullptr);
    ASSERT_EQ(PRSLOADFORM(form1_, host, 0x100), 0);
    // Cleared after the load, so that writes made while loading do not count.
    ryx::ClearCallLog();
    PrsShowStatusText(form1_, &text1_->runBlock, "$$12");
    // The same object and text again: the second call must add no write, which keeps the count at
    // 1.
    PrsShowStatusText(form1_, &text1_->runBlock, "$$12");
    int writes = 0;
    for (const std::string& line : ryx::CallLog())
        if (line == "RyxWriteCell(_HelpWindow_,Enter the customer's name)") ++writes;
    EXPECT_EQ(writes, 1) << "the same object's text is shown once";
    (void)help;
    // The form is unloaded while its host window still exists; the host goes afterwards.
    PRSUNLOADFORM(form1_);
    DestroyWindow(host);
    DestroyWindow(status);
    win::UnregisterModule(module);
}

TEST_F(ClassProcTest, LoadingByPathChecksTheClass) {
    SetMode(false, true);
    Make(folder_, "Report1", kPrsClassReport);
    PrsRunBlock* rtb = &text1_->runBlock;
    // The command in wParam decides which class is wanted and so which error comes back: a report
    // is refused for LoadForm, and Form2 for RunReport. A name that finds no object only has to
    // give some negative answer.
    EXPECT_EQ(PrsDefaultClassProc(rtb, 0, KVHOSTMSG_LOADFORM, kPrsLoadFormCmd, reinterpret_cast<intptr_t>("Report1")),
              kPrsErrNotAForm);
    EXPECT_EQ(PrsDefaultClassProc(rtb, 0, KVHOSTMSG_LOADFORM, kPrsRunReportCmd, reinterpret_cast<intptr_t>("Form2")),
              kPrsErrNotAReport);
    EXPECT_LT(PrsDefaultClassProc(rtb, 0, KVHOSTMSG_LOADFORM, kPrsLoadFormCmd, reinterpret_cast<intptr_t>("Nothing")),
              0);
}

TEST_F(ClassProcTest, TheQueryBuilderIsRefusedForCursorAndCrosstabViews) {
    for (int16_t type : {1, 3}) {
        ASSERT_GE(PRSSETPROPERTY(query_, 0, 0, "QueryType", 0, &type), 0);
        // Prepared again after the property changes, so that the run block the command reads
        // matches the new type.
        ASSERT_EQ(query_->PrepareRunBlock(), 0);
        EXPECT_EQ(PrsRunBuilderCommand(&query_->runBlock, 0, 1007, 0, nullptr), 0) << type;
    }
}

TEST_F(ClassProcTest, TheControlBindingsRequestsAnswerInItsForms) {
    PrsRunBlock* rtb = &text1_->runBlock;
    // Captures rtb by reference, so a later assignment to rtb also changes where the messages go.
    auto send = [&](uint16_t message, uint16_t wParam, intptr_t lParam) {
        return PrsDefaultClassProc(rtb, 0, message, wParam, lParam);
    };
    // Asked for in lower case while the name reads back as "Text", so the lookup ignores case.
    int32_t textId = send(KVHOSTMSG_PROPERTYID, 0, reinterpret_cast<intptr_t>("text"));
    ASSERT_GE(textId, 0);
    EXPECT_LT(send(KVHOSTMSG_PROPERTYID, 0, reinterpret_cast<intptr_t>("NoSuchProperty")), 0);
    char name[40] = {};
    EXPECT_EQ(send(KVHOSTMSG_PROPERTYNAME, static_cast<uint16_t>(textId), reinterpret_cast<intptr_t>(name)), 0);
    EXPECT_STREQ(name, "Text");
    // 3900: the value itself, a text as the object's own pointer.
    intptr_t raw = 0;
    // The pointer belongs to the object and must not be freed, unlike the block that
    // GETPROPERTYTEXT hands out below.
    EXPECT_EQ(send(KVHOSTMSG_GETPROPERTY, static_cast<uint16_t>(textId), reinterpret_cast<intptr_t>(&raw)), 0);
    ASSERT_NE(raw, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(raw), "Ann O'Neil");
    int32_t alignId = send(KVHOSTMSG_PROPERTYID, 0, reinterpret_cast<intptr_t>("TextAlign"));
    // raw still holds the text pointer from the call above, so comparing it with 2 also shows that
    // the whole word was overwritten.
    EXPECT_EQ(send(KVHOSTMSG_GETPROPERTY, static_cast<uint16_t>(alignId), reinterpret_cast<intptr_t>(&raw)), 0);
    EXPECT_EQ(raw, 2);
    // 3907 and 3914: as text.
    EXPECT_GE(send(KVHOSTMSG_SETPROPERTYTEXT, static_cast<uint16_t>(textId), reinterpret_cast<intptr_t>("Bo")), 0);
    char* text = nullptr;
    EXPECT_GE(send(KVHOSTMSG_GETPROPERTYTEXT, static_cast<uint16_t>(textId), reinterpret_cast<intptr_t>(&text)), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Bo");
    KVFREEMEMORY(reinterpret_cast<void**>(&text), 0);
    EXPECT_EQ(send(KVHOSTMSG_GETMODE, 0, 0), 1);
    // 3850: an event property opens the action-list editor; others nothing.
    int32_t clickedId = send(KVHOSTMSG_PROPERTYID, 0, reinterpret_cast<intptr_t>("OnClicked"));
    EXPECT_TRUE(PrsIsEventProperty(rtb, static_cast<int16_t>(clickedId)));
    EXPECT_EQ(send(KVHOSTMSG_BUILDER, static_cast<uint16_t>(clickedId), 0), 1);
    EXPECT_EQ(send(KVHOSTMSG_BUILDER, static_cast<uint16_t>(textId), 0), 0);
    // 3855: the run slot's value goes into the stored data (design mode).
    int32_t tabId = send(KVHOSTMSG_PROPERTYID, 0, reinterpret_cast<intptr_t>("TabIndex"));
    // Written straight into the run slot, past the property calls, so the stored data can only
    // become 7 through the STOREVALUE message.
    rtb->TabIndex = 7;
    EXPECT_EQ(send(KVHOSTMSG_STOREVALUE, static_cast<uint16_t>(tabId), 0), 0);
    uint8_t scratch[64];
    const void* stored = text1_->LocateValue("TabIndex", scratch);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*static_cast<const int16_t*>(stored), 7);

    // 3905: a Resource's bitmap by path, counted by use.
    PrsOb* yes = Make(project_, "YESBitMap", kPrsClassResource);
    // A wParam of 1 takes a use and 0 gives one back, with the count kept in the Resource's
    // runFlags. Two takes make 2, the first release leaves 1 and the second ends the last use. The
    // name matches without regard to case.
    int32_t bitmap = send(KVHOSTMSG_RESOURCEBITMAP, 1, reinterpret_cast<intptr_t>("yesbitmap"));
    EXPECT_NE(bitmap, 0);
    EXPECT_EQ(send(KVHOSTMSG_RESOURCEBITMAP, 1, reinterpret_cast<intptr_t>("YESBitMap")), bitmap);
    EXPECT_EQ(yes->runBlock.runFlags, 2u) << "two uses";
    send(KVHOSTMSG_RESOURCEBITMAP, 0, reinterpret_cast<intptr_t>("YESBitMap"));
    EXPECT_EQ(yes->runBlock.runFlags, 1u);
    send(KVHOSTMSG_RESOURCEBITMAP, 0, reinterpret_cast<intptr_t>("YESBitMap"));
    // A path that finds no Resource answers 0, which is why a real bitmap must be nonzero.
    EXPECT_EQ(send(KVHOSTMSG_RESOURCEBITMAP, 1, reinterpret_cast<intptr_t>("Missing")), 0);

    // 12 and 13: the cell of the object's window; 13 hands a block the
    // caller frees.
    HWND host = CreateWindow("STATIC", "host", WS_POPUP, 0, 0, 400, 300, 0, 0, 0, nullptr);
    // The two text messages work on a cell, so the form has to be loaded into a window first.
    ASSERT_EQ(PRSLOADFORM(form1_, host, 0x100), 0);
    rtb = &text1_->runBlock;
    EXPECT_EQ(send(KVHOSTMSG_SETTEXT, 0, reinterpret_cast<intptr_t>("typed")), 0);
    char* cell = nullptr;
    EXPECT_EQ(send(KVHOSTMSG_GETTEXT, 0, reinterpret_cast<intptr_t>(&cell)), 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_STREQ(cell, "typed");
    // cell still points at the first block. The call frees it before storing the new one, so the
    // variable must hold null or a valid block on entry, and a single free afterwards is enough.
    EXPECT_EQ(send(KVHOSTMSG_GETTEXT, 0, reinterpret_cast<intptr_t>(&cell)), 0) << "the held block is freed first";
    KVFREEMEMORY(reinterpret_cast<void**>(&cell), 0);
    PRSUNLOADFORM(form1_);
    DestroyWindow(host);
}

}  // namespace
