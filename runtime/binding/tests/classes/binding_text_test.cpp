// Binding texts of controls: each keyword with its value and its error, the
// deferred steps they queue, and text boxes attached through the form exports
// on a form of the Visual Basic host stand-in and through the test host.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "application.h"
#include "column.h"
#include "entry_layer.h"
#include "host_steps.h"
#include "kvlib/app.h"
#include "kvlib/controls.h"
#include "kvlib/forms.h"
#include "kvlib/hostctl.h"
#include "kvrttest/test_host.h"
#include "kvtest/env.h"
#include "lex_scanner.h"
#include "rt_form.h"
#include "rt_registry.h"
#include "text_box_control.h"
#include "vbhost/vbhost.h"
#include "win/user.h"

namespace {

// Every test starts with a connected application and a form attached to a real window, then makes
// controls either directly with CreateVisualControl or through the KV exports. What parsing a
// binding text defers lands in the application's pendingSteps, which StepsOf reads back, so a test
// can check the queue without running it.
class BindingTexts : public kvtest::SandboxTest {
protected:
    // The order matters: attaching the form needs the application handle, and form_ is looked up
    // from the handle that the attach fills in. A failed ASSERT here makes the test framework skip
    // the test body.
    void SetUp() override {
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&appHandle_, &version), 0);
        app_ = RtAppFromHandle(appHandle_);
        KVSETAPPMODE(appHandle_, nullptr, 0);
        window_ = vbhost::MakeForm("Orders", 0, 0, 400, 300);
        ASSERT_EQ(KVATTACHFORM(appHandle_, "frmOrders", &formHandle_, window_), 0);
        form_ = dynamic_cast<CRtForm*>(RtHandleLookup(formHandle_, kKindForm));
        ASSERT_NE(form_, nullptr);
    }
    // This also runs when SetUp stopped halfway, so the application and the window are each
    // checked before they are released. The application goes first, while the window its form is
    // attached to still exists.
    void TearDown() override {
        if (RtHandle app = KVGETAPPHAND()) KVDISCONNECT(app);
        if (IsWindow(window_)) DestroyWindow(window_);
    }

    // Steps queued for `control`, as "type message".
    std::vector<std::string> StepsOf(const CRtObject* control) {
        std::vector<std::string> steps;
        size_t at = 0;
        while (CRtObject* o = app_->pendingSteps.NextAt(&at)) {
            auto* step = static_cast<CRtHctl*>(o);
            // The target is compared as a plain number and never followed, so a test may also ask
            // about a control that has been destroyed.
            if (step->target == reinterpret_cast<intptr_t>(control)) {
                steps.push_back(std::to_string(step->type) + " " + std::to_string(step->message));
            }
        }
        return steps;
    }

    HWND TextBox(const char* tag = "") {
        // The boxes are 24 high and 30 apart (y = 10, 40, 70), so they don't overlap.
        return vbhost::WindowOf(vbhost::AddControl(window_, "ThunderTextBox", tag, 10, 10 + 30 * count_++, 100, 24));
    }

    RtHandle appHandle_ = 0;
    CRtApplication* app_ = nullptr;
    HWND window_ = 0;
    RtHandle formHandle_ = 0;
    CRtForm* form_ = nullptr;
    int count_ = 0;
};

TEST_F(BindingTexts, KeywordsTheirValuesAndTheirErrors) {
    struct Case {
        const char* text;
        int16_t result;
        std::vector<std::string> steps;
    };
    // A failing text leaves no step behind. Of the accepted ones only bind and the expression
    // forms queue anything, and a text that starts with "=" counts as expr. The form of the value
    // matters as well: oper takes the bare word next but refuses the quoted 'x'.
    const Case cases[] = {
        {"bind='Orders'", 0, {"60 3893"}},
        {"bind = Orders , cursor='qOrders'", 0, {"60 3893"}},
        {"='1 + 2'", 0, {"60 3909"}},
        {"expr='Total * 2'", 0, {"60 3909"}},
        {"", 0, {}},
        {"inexp=a;outexp=b", kRtErrBindSeparator, {}},
        // The scanner lets only blanks, "," and the like follow a quoted text.
        {"inexp='a';outexp='b'", kLexErrBadGroup, {}},
        {"colattr='x'", kRtErrBindUnimplemented, {}},
        {"oper='x'", kRtErrBindOper, {}},
        {"oper=next", 0, {}},
        {"trigger=open", kRtErrBindTrigger, {}},
        {"trigger=appload", 0, {}},
        {"frame='fraOne'", kRtErrBindFrame, {}},
        {"cursor='9bad'", kRtErrBindCursorName, {}},
        {"cursor=,", kRtErrBindCursorLiteral, {}},
        {"nokey='x'", kRtErrBindKeyword, {}},
        {"bind=", kRtErrBindCursor, {}},
        {"inexp=,", kRtErrBindInExpression, {}},
        {"flags=,", kRtErrBindStatement, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case gets its own window and control, so no field or queued step carries over from
        // the case before.
        HWND window = TextBox();
        CVisualControl* control = CreateVisualControl(0, window);
        ASSERT_NE(control, nullptr);
        control->owner = app_;
        control->SetForm(form_);
        control->SetName("TXT");
        TextBufSet(&control->bindingText, c.text);
        EXPECT_EQ(control->ParseBinding("TXT", window, 0), c.result);
        EXPECT_EQ(StepsOf(control), c.steps);
        // The base pointer is taken while the control lives. After Destroy it serves only as a
        // number to compare.
        const CRtObject* address = control;
        control->Destroy();
        // Destroy has to take the control's steps out of the queue, or a later run of the queue
        // would reach a deleted object.
        EXPECT_TRUE(StepsOf(address).empty());
    }
}

TEST_F(BindingTexts, ValuesLandInTheirFields) {
    HWND window = TextBox();
    CVisualControl* control = CreateVisualControl(0, window);
    ASSERT_NE(control, nullptr);
    control->owner = app_;
    control->SetForm(form_);
    // Because stmt comes first, the nine keywords behind it are read after bindingText has already
    // been overwritten. A scanner reading straight from that buffer would lose them.
    TextBufSet(&control->bindingText,
               "stmt='select 1',inexp='upper(x)',outexp=\"lower(x)\",cursor=qOrders,oper=upd,trigger=fmload,"
               "readport='Text',writeport='Caption',flags='12',bind='Orders'");
    ASSERT_EQ(control->ParseBinding("TXT", window, 0), 0);
    // The statement replaced the binding text while the scan went on.
    EXPECT_STREQ(control->bindingText.c_str(), "select 1");
    // The two expressions belong to column 1, not to the control, and either kind of quote is
    // stripped.
    EXPECT_STREQ(control->GetColumn(1)->inExpression.c_str(), "upper(x)");
    EXPECT_STREQ(control->GetColumn(1)->outExpression.c_str(), "lower(x)");
    // Cursor names are stored in upper case, while the ports and the bind text keep their case.
    EXPECT_STREQ(control->cursorName, "QORDERS");
    // Words for oper and trigger are stored as numbers: upd as 411, fmload as 414.
    EXPECT_EQ(control->operation, 411);
    EXPECT_EQ(control->trigger, 414);
    EXPECT_STREQ(control->readPort.c_str(), "Text");
    EXPECT_STREQ(control->writePort.c_str(), "Caption");
    EXPECT_EQ(control->flags, 12);
    EXPECT_STREQ(control->bindText.c_str(), "Orders");
    EXPECT_EQ(control->expressionFlag, 0);
    std::ostringstream dump;
    control->Dump(&dump, 1);
    char id[16];
    std::snprintf(id, sizeof id, "0X%08X", static_cast<unsigned>(window));
    // Finding the heading at position 0 means the dump starts with it.
    EXPECT_EQ(dump.str().rfind(" ---------------- THUNDER TEXT BOX VISUAL CONTROL -- ", 0), 0u) << dump.str();
    EXPECT_NE(dump.str().find(std::string(" ctrl handle = ") + id +
                              " \n classname =  ThunderTextBox"
                              "operation = 411trigger = 414cursor = QORDERS"),
              std::string::npos)
        << dump.str();
    control->Destroy();
}

TEST_F(BindingTexts, TextBoxesAttachThroughTheExportsOnBothRoads) {
    // In a tag the name runs to the first comma and the rest is the binding text. The third box
    // has an empty tag and is passed over, which is why the form ends up with two controls.
    TextBox("txtName,bind='Orders'");
    TextBox("txtNote,='1 + 2'");
    TextBox("");
    EXPECT_EQ(KVSCANFORMFORVBX(formHandle_, window_), 0);
    CVisualControl* name = form_->FindControl("txtName");
    ASSERT_NE(name, nullptr);
    // The type text is the four-letter tag padded with blanks to eight characters.
    EXPECT_STREQ(name->typeText, "OCtx    ");
    EXPECT_EQ(name->kindCode, 16);
    EXPECT_STREQ(name->className.c_str(), "ThunderTextBox");
    EXPECT_EQ(name->hostObject, reinterpret_cast<void*>(vbhost::ControlOf(name->window)));
    EXPECT_NE(CWnd::FromHandlePermanent(name->window), nullptr);
    EXPECT_EQ(StepsOf(name), std::vector<std::string>{"60 3893"});
    ASSERT_NE(form_->FindControl("txtNote"), nullptr);
    EXPECT_EQ(form_->controls.Size(), 2u);
    // The expression step makes the control an expression control, whose
    // value the form's refresh shows.
    EXPECT_EQ(form_->FindControl("txtNote")->OnDeferredMessage(KVHM_EVALUATE), 0);
    EXPECT_EQ(form_->RefreshExprControls(nullptr, 0), 0);
    char text[16] = "";
    GetWindowText(form_->FindControl("txtNote")->window, text, sizeof text);
    EXPECT_STREQ(text, "3");

    // Hosted: no window of its own, the text through the host record.
    kvtest::TestHost host("txt");
    EXPECT_EQ(KVATTACHCONTROL(formHandle_, "txtHosted,bind='Orders'", 0, 0, reinterpret_cast<intptr_t>(host.Block()),
                              kHostTypeHosted),
              kRtErrAttachControlFailed);  // no window, no class: no control
    HWND zub = 0;
    {
        // The class must be registered before the window is made. Its name lets the attach pick a
        // kind, and the default procedure is enough for the window itself.
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ZUBCTRLTextBox";
        RegisterClass(&wc);
        zub = CreateWindow("ZUBCTRLTextBox", "", WS_CHILD, 0, 200, 100, 20, window_, 0, 0, nullptr);
    }
    // The name is the one that was refused above, so a failed attach must not leave it taken.
    EXPECT_EQ(KVATTACHCONTROL(formHandle_, "txtHosted,bind='Orders'", 0, zub, reinterpret_cast<intptr_t>(host.Block()),
                              kHostTypeHosted),
              0);
    CVisualControl* hosted = form_->FindControl("txtHosted");
    ASSERT_NE(hosted, nullptr);
    EXPECT_EQ(hosted->hostObject, host.Block());
    // The link goes both ways: the control keeps the host's block, and the block keeps the address
    // of the control's CRtObject part. The cast matters because a base part may lie at another
    // address than the whole object.
    EXPECT_EQ(host.Block()->ObjectHandle, reinterpret_cast<intptr_t>(static_cast<CRtObject*>(hosted)));
    // Detaching removes its steps from the queue.
    EXPECT_EQ(StepsOf(hosted).size(), 1u);
    CRtObject* address = hosted;
    EXPECT_EQ(KVDETACHCONTROL(formHandle_, "txtHosted"), 0);
    EXPECT_TRUE(StepsOf(address).empty());
}

}  // namespace
