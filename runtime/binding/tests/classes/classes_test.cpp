// Window classes to kinds, the names and tags of the kinds, the hooked-window
// table with its limits, BVN_CALLBACK and the ordinals of the two exports.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control_classes.h"
#include "hooked_windows.h"
#include "kv/rt_errors.h"
#include "kvlib/controls.h"
#include "lib_module.h"
#include "visual_control.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// An asked kind of 0 or -1 leaves the choice to the class name, compared without regard to case.
// The two differ for a class that is not known: 0 gives no kind, -1 gives kVcOtherVendor. The
// prefix counts too, as ZUBCTRLKVCombo is a kVcKvCombo but ThunderKVCombo a plain kVcComboBox.
TEST(ControlClasses, WindowClassesGiveTheirKinds) {
    struct Case {
        int16_t asked;
        const char* className;
        int16_t kind;
    };
    const Case cases[] = {
        {0, "thundertextbox", kVcTextBox},
        {-1, "THUNDERFRAME", kVcFrame},
        {0, "ZUBCTRLKVCombo", kVcKvCombo},
        {0, "ThunderKVCombo", kVcComboBox},
        {0, "ZUBCTRLKVList", kVcKvList},
        {0, "ThunderKVList", kVcListBox},
        {0, "ThunderSSPanel", kVcTextBox},
        {0, "ThunderGrid", kVcMsGrid},
        {0, "ZUBCTRLCommandButton", kVcGeneric},
        {0, "SomeVendorCtl", 0},
        {-1, "SomeVendorCtl", kVcOtherVendor},
        // A positive kind is taken as it stands, whatever the class.
        {22, "ThunderTextBox", kVcCheckBox},
        {17, "SomeVendorCtl", kVcMsGrid},
    };
    for (const Case& c : cases) EXPECT_EQ(VisualControlKindFor(c.asked, c.className), c.kind) << c.className;
    EXPECT_EQ(VisualControlKindFor(0, ""), 0);
}

TEST(ControlClasses, KindsHaveTheirNormalisedNamesAndTags) {
    EXPECT_STREQ(VisualControlClassName(kVcTextBox), "ThunderTextBox");
    EXPECT_STREQ(VisualControlClassName(kVcCheckBox), "ThunderKVCheckBox");
    EXPECT_STREQ(VisualControlClassName(kVcOtherVendor), "Thunder3rdParty");
    // A kind can be valid and still have no class name, so callers have to expect null here.
    EXPECT_EQ(VisualControlClassName(kVcGeneric), nullptr);
    EXPECT_STREQ(VisualControlKindTag(kVcFrame), "OCfr");
    EXPECT_STREQ(VisualControlKindTag(kVcKvList), "OCcg");
    // 15 and 29 lie just outside the range of kinds, so an off-by-one in the bounds check shows
    // up. The braces give the list one element type, int16_t.
    for (int16_t outside : {int16_t{15}, int16_t{29}, int16_t{0}, int16_t{-1}}) {
        EXPECT_EQ(VisualControlClassName(outside), nullptr);
        EXPECT_EQ(VisualControlKindTag(outside), nullptr);
    }
}

// A control that notes the messages its window hands on.
class NotingControl : public CVisualControl {
public:
    // Only a control made with new may be destroyed this way. The table test keeps its control on
    // the stack and so never calls Destroy.
    void Destroy() override { delete this; }
    void Dump(std::ostream*, int16_t) override {}
    int16_t ParseBinding(const char*, HWND, intptr_t) override { return 0; }
    int16_t OnDeferredMessage(uint16_t) override { return 0; }
    int16_t Clear() override { return 0; }
    int16_t OnWindowMessage(HWND, uint16_t message, uint16_t, intptr_t) override {
        seen.push_back(message);
        return 0;
    }
    std::vector<uint16_t> seen;
};

// 42 is an answer the default procedure would not give for WM_USER, so it shows who answered.
LRESULT SavedProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_USER ? 42 : 0; }

// The table is shared by the whole process, so the test must leave it empty for the tests that
// follow.
TEST(HookedWindows, TheTableKeepsWindowsSortedAndRefusesDuplicatesAndOverflow) {
    NotingControl control;
    // Handles inserted out of order, some above 0x7FFF: the order is unsigned.
    const HWND windows[] = {300, 0x9000, 5, 0x8001, 70};
    for (HWND w : windows) EXPECT_EQ(VisualControlTableInsert(w, &control), 0);
    for (HWND w : windows) EXPECT_EQ(VisualControlTableFind(w), &control) << w;
    // 6 falls between 5 and 70, and a miss must give null, not a neighbour.
    EXPECT_EQ(VisualControlTableFind(6), nullptr);
    // A second entry is refused even for the same control, and one removal per window then empties
    // the table.
    EXPECT_EQ(VisualControlTableInsert(70, &control), kRtErrWindowHooked);
    for (HWND w : windows) VisualControlTableRemove(w);
    EXPECT_EQ(VisualControlTableCount(), 0);
    VisualControlTableRemove(5);  // not in: nothing happens

    for (int i = 0; i < kMaxHookedWindows; ++i) {
        ASSERT_EQ(VisualControlTableInsert(static_cast<HWND>(1000 + 2 * i), &control), 0) << i;
    }
    // 999 is not in the table, so it is refused for lack of room and not as a duplicate.
    EXPECT_EQ(VisualControlTableInsert(999, &control), kRtErrNoCallbackHandles);
    // Handle 1200 is still found, so the refused insert did not disturb the entries.
    EXPECT_EQ(VisualControlTableFind(1000 + 2 * 100), &control);
    for (int i = 0; i < kMaxHookedWindows; ++i) VisualControlTableRemove(static_cast<HWND>(1000 + 2 * i));
    EXPECT_EQ(VisualControlTableCount(), 0);
}

// The control sees the message first, but the answer the caller gets is that of the procedure
// called after it.
TEST(HookedWindows, TheCallbackHandsTheMessageToTheControlThenToTheSavedProcedure) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "HookedPlain";
    RegisterClass(&wc);
    HWND window = CreateWindow("HookedPlain", "text", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, 0, nullptr);
    ASSERT_NE(window, 0);
    auto* control = new NotingControl();
    control->savedWindowProc = &SavedProc;
    ASSERT_EQ(VisualControlTableInsert(window, control), 0);
    EXPECT_EQ(BVN_CALLBACK(window, WM_USER, 0, 0), 42);
    EXPECT_EQ(control->seen, std::vector<uint16_t>{WM_USER});
    // Without a saved procedure the window system's default answers.
    control->savedWindowProc = nullptr;
    // The window's text is "text", so its length is 4.
    EXPECT_EQ(BVN_CALLBACK(window, WM_GETTEXTLENGTH, 0, 0), 4);
    // The entry goes before the control does, or the table would keep a pointer to a deleted
    // object.
    VisualControlTableRemove(window);
    // A window not in the table: the default procedure, no control.
    EXPECT_EQ(BVN_CALLBACK(window, WM_GETTEXTLENGTH, 0, 0), 4);
    // The two are WM_USER and the first WM_GETTEXTLENGTH. The call after the removal did not reach
    // the control.
    EXPECT_EQ(control->seen.size(), 2u);
    control->Destroy();
    DestroyWindow(window);
    EXPECT_EQ(KVCREATEOBJECT(1, 2, 3, 4, 5, 6), 0);
}

// A program may import these by number alone, so a changed ordinal would break it even though the
// names stay.
TEST(HookedWindows, TheExportsHaveTheirOrdinals) {
    LibModuleInstance();
    const KvOrdinal* callback = win::FindOrdinal("KVLIB30", 56);
    ASSERT_NE(callback, nullptr);
    EXPECT_STREQ(callback->name, "BVN_CALLBACK");
    const KvOrdinal* create = win::FindOrdinal("KVLIB30", 90);
    ASSERT_NE(create, nullptr);
    EXPECT_STREQ(create->name, "KVCREATEOBJECT");
}

}  // namespace
