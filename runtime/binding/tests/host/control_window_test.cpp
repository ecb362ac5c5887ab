// The window operations of a visual control: on real windows of the window
// system, and through the test host for a control without a window.
#include "control_window.h"
#include "host_fixture.h"
#include "kvlib/memory.h"

namespace hosttest {
namespace {

class ControlWindows : public HostTest {};

// Reads the text the way a control does and frees it.
std::string ReadText(ControlWindow& cw) {
    char* text = nullptr;
    EXPECT_EQ(ControlWindowGetText(cw, &text), 0);
    std::string copy = text ? text : "";
    void* block = text;
    KVFREEMEMORY(&block, 0);
    return copy;
}

TEST_F(ControlWindows, TextAndMessagesReachARealWindow) {
    void* control = Vb("ThunderTextBox", "", "first");
    HWND window = vbhost::WindowOf(reinterpret_cast<intptr_t>(control));
    ControlWindow cw{control, window, nullptr};
    ASSERT_EQ(ControlWindowAttach(cw), 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(window), cw.object.get());
    EXPECT_EQ(ReadText(cw), "first");
    ControlWindowSetText(cw, "second value");
    EXPECT_EQ(ReadText(cw), "second value");
    // The text variable grows to the text's length plus 2, under tag 220.
    char* text = nullptr;
    ASSERT_EQ(ControlWindowGetText(cw, &text), 0);
    EXPECT_GE(KVMEMORYSIZE(text, kMemTagWindowText), std::strlen("second value") + 2);
    ControlWindowSetText(cw, "x");
    ASSERT_EQ(ControlWindowGetText(cw, &text), 0);
    EXPECT_STREQ(text, "x");
    void* block = text;
    KVFREEMEMORY(&block, kMemTagWindowText);
    EXPECT_EQ(ControlWindowSendMessage(cw, WM_GETTEXTLENGTH, 0, 0), 1);
    ControlWindowUpdate(cw);
    // A window takes one window object.
    ControlWindow second{control, window, nullptr};
    EXPECT_EQ(ControlWindowAttach(second), 0);
    EXPECT_EQ(ControlWindowDetach(cw), window);
    EXPECT_EQ(CWnd::FromHandlePermanent(window), nullptr);
    EXPECT_EQ(cw.object, nullptr);
}

TEST_F(ControlWindows, ACheckMessageGoesThroughFunctionFiftySix) {
    void* control = Vb("ThunderCheckBox", "", "Paid");
    HWND window = vbhost::WindowOf(reinterpret_cast<intptr_t>(control));
    vbhost::ClearCalls();
    EXPECT_EQ(HostSendControlMessage(0, control, BM_SETCHECK, 1, 0), 0);
    EXPECT_EQ(SendMessage(window, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(HostSendControlMessage(0, control, BM_GETCHECK, 0, 0), 1);
    std::vector<vbhost::Call> sent = vbhost::CallsOf(kVbSendMessage);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].args[1], BM_SETCHECK);
    EXPECT_EQ(sent[0].args[2], 1);
    // A click on the check box itself is seen the same way.
    SendMessage(window, WM_LBUTTONDOWN, 0, (5 | (5 << 16)));
    SendMessage(window, WM_LBUTTONUP, 0, (5 | (5 << 16)));
    EXPECT_EQ(HostSendControlMessage(0, control, BM_GETCHECK, 0, 0), 2);
}

TEST_F(ControlWindows, OptionButtonsOfOneContainerExcludeEachOther) {
    void* a = Vb("ThunderOptionButton", "", "A", 10, 10);
    void* b = Vb("ThunderOptionButton", "", "B", 10, 40);
    HostSendControlMessage(0, a, BM_SETCHECK, 1, 0);
    HostSendControlMessage(0, b, BM_SETCHECK, 1, 0);
    EXPECT_EQ(HostSendControlMessage(0, a, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(HostSendControlMessage(0, b, BM_GETCHECK, 0, 0), 1);
}

TEST_F(ControlWindows, WithoutAWindowTheHostRecordAnswers) {
    kvtest::TestHost host("check");
    host.windowText = "from host";
    ControlWindow cw{host.Block(), 0, nullptr};
    EXPECT_EQ(ControlWindowAttach(cw), 1);
    EXPECT_EQ(cw.object, nullptr);
    EXPECT_EQ(ReadText(cw), "from host");
    ControlWindowSetText(cw, "to host");
    EXPECT_EQ(host.windowText, "to host");
    // A variable that holds a block already gets the host's new one.
    char* text = nullptr;
    KVALLOCMEMORY(reinterpret_cast<void**>(&text), "old", 0, kMemTagWindowText);
    ASSERT_EQ(ControlWindowGetText(cw, &text), 0);
    EXPECT_STREQ(text, "to host");
    void* block = text;
    KVFREEMEMORY(&block, 0);
    // The check of a check box without a window.
    EXPECT_EQ(ControlWindowSendMessage(cw, KVHOSTMSG_SETCHECK, 1, 0), 0);
    EXPECT_EQ(ControlWindowSendMessage(cw, KVHOSTMSG_GETCHECK, 0, 0), 1);
    ControlWindowUpdate(cw);
    EXPECT_EQ(ControlWindowDetach(cw), 0);
    EXPECT_EQ(host.Messages(), (std::vector<uint16_t>{KVHOSTMSG_GETTEXT, KVHOSTMSG_SETTEXT, KVHOSTMSG_GETTEXT,
                                                      KVHOSTMSG_SETCHECK, KVHOSTMSG_GETCHECK}));
    EXPECT_EQ(host.Calls()[1].text, "to host");
    // Nothing answers for a control with neither window nor host.
    ControlWindow none{};
    char* nothing = nullptr;
    EXPECT_EQ(ControlWindowGetText(none, &nothing), -1);
    EXPECT_EQ(ControlWindowSendMessage(none, WM_GETTEXTLENGTH, 0, 0), -1);
}

}  // namespace
}  // namespace hosttest
