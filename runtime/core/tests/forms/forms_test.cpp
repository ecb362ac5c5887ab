// Attaching forms, the scans of their windows, single controls and the
// statement, modifier and status text boxes.
#include <cstring>
#include <sstream>

#include "eval_object.h"
#include "forms_fixture.h"
#include "kv/rt_errors.h"

namespace formtest {
namespace {

// The cases attach forms through the exports and then inspect the form object, its control map and
// the application's lists directly. Attaching already scans the window, so children made
// beforehand become controls at once, while later ones need another scan or a single attach. Names
// lose their blanks and are kept in upper case, which is why lookups work in either case.
// Detaching takes the controls and streams along, so after it object pointers serve only as
// addresses to look up.
class FormAttach : public FormsTest {};

TEST_F(FormAttach, UnnamedFormsGetDistinctNames) {
    HWND w1 = MakeFormWindow(), w2 = MakeFormWindow();
    RtHandle h1 = 0, h2 = 0;
    CRtForm* f1 = Attach(nullptr, w1, &h1);
    CRtForm* f2 = Attach("", w2, &h2);
    ASSERT_NE(f1, nullptr);
    ASSERT_NE(f2, nullptr);
    EXPECT_NE(h1, h2);
    EXPECT_EQ(std::string(f1->name).rfind("FORM_", 0), 0u) << f1->name;
    EXPECT_EQ(std::string(f2->name).rfind("FORM_", 0), 0u) << f2->name;
    // "FORM_" is 5 characters, which leaves 8 for the generated part that tells the two forms
    // apart.
    EXPECT_EQ(std::strlen(f1->name), 13u);
    EXPECT_STRNE(f1->name, f2->name);
    EXPECT_EQ(app_->forms.Size(), 2u);
    // Attaching makes a form the current one, so the last attached wins.
    EXPECT_EQ(app_->currentForm, f2);
    EXPECT_EQ(f1->Window(), w1);
    // Each form queued its expression refresh.
    EXPECT_EQ(app_->pendingSteps.Size(), 2u);
}

TEST_F(FormAttach, NamesThatDoNotStartWithALetterAreRefused) {
    KVSETAPPMODE(appHandle_, nullptr, 0);
    struct Case {
        const char* name;
        int16_t expected;
    };
    // Two checks with two codes: a bad first character gives the form-name error, while "a b"
    // starts well and fails on the blank inside with the general name error. An underscore or a
    // dollar sign may come first.
    const Case cases[] = {{"9abc", kRtErrFormNameIllegal},
                          {"#x", kRtErrFormNameIllegal},
                          {"_ok", 0},
                          {"$app", 0},
                          {"a b", kRtErrNameIllegal},
                          {"frmOrders", 0}};
    for (const Case& c : cases) {
        // Starts at 77 so that a 0 after a refusal shows that the call itself cleared the output.
        RtHandle out = 77;
        EXPECT_EQ(KVATTACHFORM(appHandle_, c.name, &out, MakeFormWindow()), c.expected) << c.name;
        if (c.expected != 0) {
            EXPECT_EQ(out, 0) << c.name;
        }
    }
    // Just "_ok", "$app" and "frmOrders" were kept.
    EXPECT_EQ(app_->forms.Size(), 3u);
    EXPECT_EQ(app_->FindForm("9abc"), nullptr);
}

TEST_F(FormAttach, ADuplicateNameIsEndOfDataWithoutABox) {
    HWND w = MakeFormWindow();
    ASSERT_NE(Attach("frmOrders", w), nullptr);
    RtHandle out = 1;
    // Differs from the first name in case alone, and still counts as the same name.
    EXPECT_EQ(KVATTACHFORM(appHandle_, "FRMORDERS", &out, MakeFormWindow()), kRtEndOfData);
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(win::ShownBoxes().empty());
    // An illegal name, in contrast, is reported.
    EXPECT_EQ(KVATTACHFORM(appHandle_, "9abc", &out, w), kRtErrFormNameIllegal);
    // One box in total, so the duplicate name added none.
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_NE(win::ShownBoxes()[0].text.find("Attach Form  - Illegal characters in form name"), std::string::npos);
    EXPECT_NE(win::ShownBoxes()[0].text.find("Error Info: 9abc"), std::string::npos);
}

TEST_F(FormAttach, BadHandlesAndWindowsUndoTheForm) {
    KVSETAPPMODE(appHandle_, nullptr, 0);
    RtHandle out = 5;
    // One past the real handle is unknown. A 0 for the application, as in the next call, is
    // accepted and gets as far as the window check.
    EXPECT_EQ(KVATTACHFORM(appHandle_ + 1, "f", &out, MakeFormWindow()), kRtErrBadHandleAttachForm);
    EXPECT_EQ(out, 0);
    // No window: its class name cannot be read.
    EXPECT_EQ(KVATTACHFORM(0, "f", &out, 0), kRtErrFormClassName);
    EXPECT_EQ(out, 0);
    // The form was undone completely: it is neither in the list nor left as the current form.
    EXPECT_TRUE(app_->forms.Empty());
    EXPECT_EQ(app_->currentForm, nullptr);
    // A window already attached to another form.
    HWND w = MakeFormWindow();
    ASSERT_NE(Attach("first", w), nullptr);
    // The failing second form is taken back without harm to the first, which stays in the list.
    EXPECT_EQ(KVATTACHFORM(0, "second", &out, w), kRtErrFormNotAttached);
    EXPECT_EQ(app_->forms.Size(), 1u);
    // For a form, 0 is no valid handle. All six calls run while the list is built, before the
    // first comparison. Each export has its own code, except that the scan answers with the one of
    // the detach.
    for (auto [rc, expected] : {std::pair{KVDETACHFORM(0), kRtErrBadHandleDetachForm},
                                {KVCLEARFORM(0), kRtErrBadHandleClearForm},
                                {KVSETCURRENTFORM(0), kRtErrBadHandleSetCurrentForm},
                                {KVATTACHCONTROL(0, "x", 16, w, 0, 1), kRtErrBadHandleAttachControl},
                                {KVDETACHCONTROL(0, "x"), kRtErrBadHandleDetachControl},
                                {KVSCANFORMFORVBX(0, w), kRtErrBadHandleDetachForm}}) {
        EXPECT_EQ(rc, expected);
    }
}

TEST_F(FormAttach, DetachDestroysControlsAndStreamsAndClearsTheCurrentForm) {
    KVSETAPPMODE(appHandle_, nullptr, 0);
    app_->traceLevel = 2;
    HWND w = MakeFormWindow();
    MakeChild(w, "ThunderTextBox", "txtA");
    RtHandle h = 0;
    CRtForm* form = Attach("frmA", w, &h);
    ASSERT_NE(form, nullptr);
    CVisualControl* control = form->FindControl("txtA");
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(RtLiveControlContains(control));
    RtHandle stream = 0;
    // Created with the form's handle, so the stream belongs to the form and has to go with it.
    ASSERT_EQ(DataStreamCreate(*app_, "q1", 0, h, &stream), 0);
    ASSERT_EQ(form->streams.Size(), 1u);
    EXPECT_EQ(KVSETCURRENTFORM(h), 0);
    EXPECT_EQ(KVDETACHFORM(h), 0);
    // The control is already destroyed here; its pointer is only looked up as an address and must
    // not be dereferenced.
    EXPECT_FALSE(RtLiveControlContains(control));
    EXPECT_EQ(RtHandleLookup(stream, kKindStream), nullptr);
    EXPECT_EQ(RtHandleLookup(h, kKindForm), nullptr);
    EXPECT_EQ(app_->currentForm, nullptr);
    EXPECT_TRUE(app_->forms.Empty());
    EXPECT_TRUE(IsWindow(w));  // the window stays
    // The handle stays dead after the detach, so a second detach is refused.
    EXPECT_EQ(KVDETACHFORM(h), kRtErrBadHandleDetachForm);
}

TEST_F(FormAttach, DumpShowsTheFormIdAndItsControls) {
    HWND w = MakeFormWindow();
    MakeChild(w, "ThunderTextBox", "txtA");
    CRtForm* form = Attach("frmA", w);
    ASSERT_NE(form, nullptr);
    form->SetProperty("Caption", "Orders");
    std::ostringstream out;
    form->Dump(&out, 1);
    char id[16];
    // The "form handle" in the dump is the window handle as eight hex digits, not the run-time's
    // own form handle. The comparison below is a prefix test, so whatever the control prints after
    // its heading is left open.
    std::snprintf(id, sizeof id, "0X%08X", static_cast<unsigned>(w));
    // Then each control's own dump.
    EXPECT_EQ(out.str().rfind(std::string("------- FORM  -  FRMA  -------------  \n form handle = ") + id +
                                  "\n nameID - FM      \n PROPERTIES............. \nCaption  Orders"
                                  " ---------------- THUNDER TEXT BOX VISUAL CONTROL -- TXTA",
                              0),
              0u)
        << out.str();
}

// ---------------------------------------------------------------- scans

class FormScan : public FormsTest {};

TEST_F(FormScan, BoundWindowsBecomeControlsUnderTheirNames) {
    HWND w = MakeFormWindow();
    // The blanks around and inside the name are dropped and the rest is raised to upper case: "
    // txt Name " is found as TXTNAME. The text after the comma is kept as the binding.
    HWND text = MakeChild(w, "ThunderTextBox", " txt Name ,bind='ORDERS.1'");
    MakeChild(w, "ThunderTextBox", "");                        // no Tag: skipped
    MakeChild(w, "PlainChild", "plain", 0, 0, 10, 10, false);  // no host record: skipped
    // An unlisted class: an other maker's control, which this scan hands no
    // host record, so its attach fails (-1) and it is left out.
    HWND other = MakeChild(w, "SomeVendorCtl", "vendor;readport='Level'");
    CRtForm* form = Attach("frm", w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->controls.Size(), 1u);
    CVisualControl* c = form->FindControl("TXTNAME");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->window, text);
    EXPECT_STREQ(c->bindingText.c_str(), "bind='ORDERS.1'");
    EXPECT_EQ(c->hostType, kHostTypeHosted);
    EXPECT_EQ(c->Form(), form);
    EXPECT_EQ(c->owner, app_);
    EXPECT_EQ(form->FindControl("vendor"), nullptr);
    // Calls the factory directly to show that it does make a control for this class; the window
    // was left out because the attach failed.
    CVisualControl* v = ControlServices().createForClass(kControlKindAnyClass, other);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kindCode, kControlKindOther);
    // Never attached to a form, so nothing else would destroy it.
    v->Destroy();
}

TEST_F(FormScan, ScanAllNamesUnboundWindowsFromTheirClass) {
    HWND w = MakeFormWindow();
    MakeChild(w, "ThunderTextBox", "txtA");
    MakeChild(w, "ThunderTextBox", "");
    MakeChild(w, "ThunderListBox", "");
    CRtForm* form = Attach("frm", w);
    ASSERT_NE(form, nullptr);
    // The scan made by the attach takes the tagged window only.
    EXPECT_EQ(form->controls.Size(), 1u);
    // A second scan over every window: the bound one is there already.
    EXPECT_EQ(form->ScanControls(1), 0);
    // Mode 1 also takes the two untagged windows. Their names are the normalised class name
    // without "Thunder" plus four digits, and the number runs on across classes: TEXTBOX0001, then
    // KVLIST0002.
    EXPECT_EQ(form->controls.Size(), 3u);
    EXPECT_NE(form->FindControl("TEXTBOX0001"), nullptr);
    // From the normalised class name: "ThunderKVList".
    EXPECT_NE(form->FindControl("KVLIST0002"), nullptr);
}

TEST_F(FormScan, EveryTagIsReadThroughTheHostsStringHandles) {
    HWND w = MakeFormWindow();
    MakeChild(w, "ThunderTextBox", "txtA");
    MakeChild(w, "ThunderTextBox", "");
    HWND panel = MakeChild(w, "PlainChild", "", 0, 100, 200, 100, false);
    MakeChild(panel, "ThunderOptionButton", "optB");
    // Drops the calls recorded so far, so that only those made by the attach are compared.
    vbhost::ClearCalls();
    CRtForm* form = Attach("frm", w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->controls.Size(), 2u);
    // Each control of the host: its handle, its model, the Tag as a string
    // handle, dereferenced and freed; the plain windows are no controls.
    std::vector<uint16_t> perControl = {kVbControlFromWindow, kVbControlModel, kVbGetProperty, kVbDerefString,
                                        kVbFreeString};
    std::vector<uint16_t> expected;
    // Three rounds for two controls: the untagged text box has its Tag read too, since only the
    // read shows that it is empty. That makes 15 calls.
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), perControl.begin(), perControl.end());
    std::vector<uint16_t> seen;
    for (const vbhost::Call& c : vbhost::Calls()) {
        // The run-time also asks for the control of plain windows. Those questions are filtered
        // out here; calls of the other functions are kept in order.
        if (c.function != kVbControlFromWindow || vbhost::ControlOf(static_cast<HWND>(c.args[0]))) {
            seen.push_back(c.function);
        }
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(vbhost::LiveStrings(), 0);
    // The scan for Visual Basic controls reads them the same way.
    vbhost::ClearCalls();
    // Added after the attach, so this scan is the first to see it.
    HWND more = MakeChild(w, "PlainChild", "", 200, 0, 100, 100, false);
    MakeChild(more, "ThunderTextBox", "txtC");
    EXPECT_EQ(KVSCANFORMFORVBX(form->handle, more), 0);
    // Only txtC lies under the given root; the controls scanned earlier are not read again.
    EXPECT_EQ(vbhost::CallsOf(kVbGetProperty).size(), 1u);
    EXPECT_EQ(vbhost::CallsOf(kVbFreeString).size(), 1u);
    ASSERT_NE(form->FindControl("txtC"), nullptr);
    EXPECT_EQ(form->FindControl("txtC")->hostType, kHostTypeVisualBasic);
}

TEST_F(FormScan, KnownClassesOnlyLeavesUnlistedWindowsOut) {
    HWND w = MakeFormWindow();
    MakeChild(w, "SomeVendorCtl", "vendor");
    MakeChild(w, "ThunderTextBox", "txt");
    // Has to be set before the attach, because the scan runs inside it.
    app_->runtimeFlags |= kRtFlagKnownClassesOnly;
    CRtForm* form = Attach("frm", w);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->controls.Size(), 1u);
    EXPECT_EQ(form->FindControl("vendor"), nullptr);
}

TEST_F(FormScan, NestedChildrenAreWalkedDepthFirst) {
    HWND w = MakeFormWindow();
    HWND a = MakeChild(w, "PlainChild", "", 0, 0, 100, 100, false);
    HWND a1 = MakeChild(a, "PlainChild", "", 0, 0, 10, 10, false);
    HWND a11 = MakeChild(a1, "PlainChild", "", 0, 0, 5, 5, false);
    HWND a2 = MakeChild(a, "PlainChild", "", 20, 0, 10, 10, false);
    HWND b = MakeChild(w, "PlainChild", "", 200, 0, 10, 10, false);
    std::vector<std::pair<HWND, int16_t>> walk;
    int16_t first = 0;
    // Starts at the root and passes each window found back in to get the next, until 0.
    for (HWND x = NextWindowInTree(w, w, &first); x; x = NextWindowInTree(x, w, &first)) walk.push_back({x, first});
    // The flag is 1 for a step down to a first child and 0 for a step to a sibling. From a11,
    // which has neither, the walk climbs to a1 and takes its sibling a2, then climbs to a and
    // takes b.
    const std::vector<std::pair<HWND, int16_t>> expected = {{a, 1}, {a1, 1}, {a11, 1}, {a2, 0}, {b, 0}};
    EXPECT_EQ(walk, expected);
    // The climb stops at the given root: a2 is a sibling of a1, so it lies outside the tree.
    EXPECT_EQ(NextWindowInTree(a11, a1, &first), 0);
}

TEST_F(FormScan, FramesAdoptTheOptionButtonsInside) {
    HWND w = MakeFormWindow();
    HWND frame1 = MakeChild(w, "ThunderFrame", "fra1", 10, 10, 100, 100);
    HWND frame2 = MakeChild(w, "ThunderFrame", "fra2", 200, 10, 100, 100);
    MakeChild(w, "ThunderOptionButton", "optIn1", 20, 20, 40, 20);    // inside frame 1
    MakeChild(w, "ThunderOptionButton", "optIn2", 210, 50, 40, 20);   // inside frame 2
    // Spans x 90 to 130 while frame 1 ends at 110, so only 20 of its 40 units lie inside.
    MakeChild(w, "ThunderOptionButton", "optEdge", 90, 20, 40, 20);   // half in frame 1
    MakeChild(w, "ThunderOptionButton", "optOut", 150, 200, 40, 20);  // in none
    CRtForm* form = Attach("frm", w);
    ASSERT_NE(form, nullptr);
    // Must hold before frameOf is used, which dereferences what it finds: two frames and four
    // buttons.
    ASSERT_EQ(form->controls.Size(), 6u);
    auto frameOf = [&](const char* n) { return form->FindControl(n)->owningFrame; };
    EXPECT_EQ(frameOf("optIn1"), form->FindControl("fra1"));
    EXPECT_EQ(frameOf("optIn2"), form->FindControl("fra2"));
    // Too little overlap with the first frame ends the search: frame 2 is never asked.
    EXPECT_EQ(frameOf("optEdge"), nullptr);
    EXPECT_EQ(frameOf("optOut"), nullptr);
    EXPECT_EQ(form->FindControl("fra1")->window, frame1);
    EXPECT_EQ(form->FindControl("fra2")->window, frame2);
}

TEST_F(FormScan, ANestedFrameSupersedesItsOuterFrame) {
    HWND w = MakeFormWindow();
    HWND outer = MakeChild(w, "ThunderFrame", "fraOuter", 10, 10, 300, 200);
    HWND inner = MakeChild(outer, "ThunderFrame", "fraInner", 10, 10, 100, 100);
    MakeChild(inner, "ThunderOptionButton", "opt1", 10, 10, 40, 20);
    HWND next = MakeChild(w, "ThunderFrame", "fraNext", 320, 10, 50, 50);
    (void)next;
    CRtForm* form = Attach("frm", w);
    ASSERT_NE(form, nullptr);
    // The outer frame left the map before it went: clear, detach and destroy never reach it.
    EXPECT_EQ(form->FindControl("fraOuter"), nullptr);
    // Four windows were tagged, but only the inner frame, the button and the next frame remain.
    EXPECT_EQ(form->controls.Size(), 3u);
    ASSERT_NE(form->FindControl("fraInner"), nullptr);
    EXPECT_EQ(form->FindControl("opt1")->owningFrame, form->FindControl("fraInner"));
    EXPECT_NE(form->FindControl("fraNext"), nullptr);
    EXPECT_EQ(form->DetachControl("fraOuter"), kRtErrControlNameNotFound);
    EXPECT_EQ(form->ClearControls(), 0);
    // Collected before the detach, since afterwards there is no form to find them by name; the
    // loop then checks the addresses only.
    std::vector<CVisualControl*> left = {form->FindControl("fraInner"), form->FindControl("opt1"),
                                         form->FindControl("fraNext")};
    RtHandle h = form->handle;
    EXPECT_EQ(KVDETACHFORM(h), 0);
    for (CVisualControl* c : left) EXPECT_FALSE(RtLiveControlContains(c));
    (void)inner;
}

TEST_F(FormScan, AHostThatDetachesTheFormDuringTheScanStopsIt) {
    HWND w = MakeFormWindow();
    MakeChild(w, "ThunderTextBox", "txtA");
    MakeChild(w, "ThunderTextBox", "txtB");
    MakeChild(w, "ThunderTextBox", "txtC");
    int parsed = 0;
    // Setting this hook also makes the fixture's factory hand out doubles, so each parse of the
    // scan passes through it.
    Steer().onParse = [&](HWND) {
        if (++parsed == 2) KVDETACHFORM(app_->FindForm("frm")->handle);
    };
    RtHandle out = 9;
    // The second parse detaches the form from inside its own attach. The scan stops before txtC,
    // the attach still answers 0, and the handle it wrote no longer leads to a form.
    EXPECT_EQ(KVATTACHFORM(appHandle_, "frm", &out, w), 0);
    EXPECT_EQ(parsed, 2);
    EXPECT_EQ(app_->FindForm("frm"), nullptr);
    EXPECT_EQ(RtHandleLookup(out, kKindForm), nullptr);
    // The expression refresh queued for the form is gone as well, so no later step can reach the
    // destroyed form.
    EXPECT_TRUE(app_->pendingSteps.Empty());
}

TEST_F(FormScan, VbxScanTakesOnlyBoundControlsUnderTheRoot) {
    HWND w = MakeFormWindow();
    // Attached while the window has no children, so whatever is found later comes from the
    // explicit scan.
    CRtForm* form = Attach("frm", w);
    ASSERT_NE(form, nullptr);
    HWND panel = MakeChild(w, "PlainChild", "", 0, 0, 200, 200, false);
    MakeChild(panel, "ThunderTextBox", "txtV");
    MakeChild(panel, "ThunderTextBox", "");
    MakeChild(w, "ThunderTextBox", "txtOutside");
    EXPECT_EQ(KVSCANFORMFORVBX(form->handle, panel), 0);
    // Of the three text boxes, one is untagged and one lies outside the panel.
    EXPECT_EQ(form->controls.Size(), 1u);
    ASSERT_NE(form->FindControl("txtV"), nullptr);
    EXPECT_EQ(form->FindControl("txtV")->hostType, kHostTypeVisualBasic);
    // No such window: nothing happens.
    EXPECT_EQ(KVSCANFORMFORVBX(form->handle, 4000), 0);
}

// ---------------------------------------------------------------- single controls

class FormControls : public FormsTest {
protected:
    // A form's host that is on page 3 of 12: what the run-time asks of it and
    // sets on it ("name=value"), in order.
    static const std::vector<std::string>& ServePages() {
        // Static so that the service lambdas, which capture nothing, can reach it. The caller gets
        // a reference and sees entries added later; another call empties the list.
        static std::vector<std::string> asked;
        asked.clear();
        ControlServices().hostGetPropertyByName = [](void*, const char* n, char** text, int16_t) -> int16_t {
            asked.push_back(n);
            void* block = nullptr;
            // The text leaves through a pointer, so it is put in a block of the run-time's
            // allocator; a local array would be gone on return.
            KVALLOCMEMORY(&block, nullptr, 8, 0);
            std::strcpy(static_cast<char*>(block), std::strcmp(n, "PageNumber") == 0 ? "3" : "12");
            *text = static_cast<char*>(block);
            return 0;
        };
        // Writes go to the same list as reads, so a case can check the order between the two.
        ControlServices().hostSetPropertyByName = [](void*, const char* n, const char* v, int16_t) -> int16_t {
            asked.push_back(std::string(n) + "=" + v);
            return 0;
        };
        return asked;
    }
};

TEST_F(FormControls, BindingTextsSplitIntoNameAndBinding) {
    HWND w = MakeFormWindow();
    CRtForm* form = Attach("frm", w);
    ASSERT_NE(form, nullptr);
    const std::string longName(33, 'n');
    struct Case {
        std::string text;
        const char* name;
        const char* binding;
    };
    // The first comma or semicolon ends the name and the rest is the binding, later commas
    // included: "b;bind='Q.2',flags='1'" gives B and keeps flags='1'. The last case fills all 32
    // name characters, and the text behind the comma is then not taken over.
    const Case cases[] = {
        {"a,bind='Q.1'", "A", "bind='Q.1'"},
        {"b;bind='Q.2',flags='1'", "B", "bind='Q.2',flags='1'"},
        {" c d ,bind='Q'", "CD", "bind='Q'"},
        {"e", "E", ""},
        {longName.substr(0, 32) + ",bind='Q'", nullptr, ""},  // 32 name characters: no binding part
    };
    for (const Case& c : cases) {
        CVisualControl* control = form->AttachControl(c.text.c_str(), 16, MakeChild(w, "ThunderTextBox", ""), 0, 1);
        ASSERT_NE(control, nullptr) << c.text;
        // A null name in the table stands for 32 upper-case N's.
        EXPECT_STREQ(control->name, c.name ? c.name : std::string(32, 'N').c_str()) << c.text;
        EXPECT_STREQ(control->bindingText.c_str(), c.binding) << c.text;
    }
    // A failing parse leaves nothing behind.
    EXPECT_EQ(form->AttachControl("f,colattr='1'", 16, MakeChild(w, "ThunderTextBox", ""), 0, 1), nullptr);
    // The name is not taken after the failed parse.
    EXPECT_EQ(form->FindControl("f"), nullptr);
}

TEST_F(FormControls, AttachControlErrors) {
    HWND w = MakeFormWindow();
    RtHandle h = 0;
    CRtForm* form = Attach("frm", w, &h);
    ASSERT_NE(form, nullptr);
    KVSETAPPMODE(appHandle_, nullptr, 1);
    EXPECT_EQ(KVATTACHCONTROL(h, "", 16, MakeChild(w, "ThunderTextBox", ""), 0, 1), kRtErrAttachControlText);
    EXPECT_EQ(KVATTACHCONTROL(h, nullptr, 16, MakeChild(w, "ThunderTextBox", ""), 0, 1), kRtErrAttachControlText);
    EXPECT_EQ(KVATTACHCONTROL(h, "txtA,bind='Q'", 16, MakeChild(w, "ThunderTextBox", ""), 0, 1), 0);
    // Drops boxes from the two refusals above, so the count below covers the duplicate alone.
    win::ClearShownBoxes();
    // The same name once raised to upper case. Unlike a duplicate form, a duplicate control is
    // reported in a box.
    EXPECT_EQ(KVATTACHCONTROL(h, "TXTA,bind='Q'", 16, MakeChild(w, "ThunderTextBox", ""), 0, 1),
              kRtErrAttachControlFailed);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    // The error info is the form's stored name, a colon and the control text as it was passed.
    EXPECT_NE(win::ShownBoxes()[0].text.find("Error Info: FRM:TXTA,bind='Q'"), std::string::npos);
    // An unlisted class with kind 0 makes no control.
    EXPECT_EQ(KVATTACHCONTROL(h, "v,Q", 0, MakeChild(w, "SomeVendorCtl", ""), 0, 1), kRtErrAttachControlFailed);
    // A well-formed name that is missing and a malformed one have different codes, as the name is
    // checked before the lookup.
    EXPECT_EQ(KVDETACHCONTROL(h, "nothere"), kRtErrControlNameNotFound);
    EXPECT_EQ(KVDETACHCONTROL(h, "9x"), kRtErrNameIllegal);
    EXPECT_EQ(KVDETACHCONTROL(h, "txta"), 0);
    EXPECT_TRUE(form->controls.Empty());
}

TEST_F(FormControls, StatusTextBoxesAreKnownByTheirReservedNames) {
    HWND w = MakeFormWindow();
    HWND stmt = MakeChild(w, "ThunderTextBox", "_SQLSTMT_");
    HWND modifier = MakeChild(w, "ThunderTextBox", "_sqlModifier_");
    // The trailing comma only ends the name; with an empty binding it is still recognised.
    HWND status = MakeChild(w, "ThunderTextBox", "_sqlstatus_,");
    CRtForm* form = Attach("frm", w);
    ASSERT_NE(form, nullptr);
    // The form keeps the window handle of the text box, not a pointer to the control.
    EXPECT_EQ(form->statementControl, stmt);
    EXPECT_EQ(form->modifierControl, modifier);
    EXPECT_EQ(form->statusControl, status);
    EXPECT_EQ(KVDETACHCONTROL(form->handle, "_sqlstmt_"), 0);
    // Detaching resets the one field that pointed to this control and leaves the other two alone.
    EXPECT_EQ(form->statementControl, 0);
    EXPECT_EQ(form->modifierControl, modifier);
    EXPECT_EQ(form->statusControl, status);
    // A list box under the reserved name is no statement control.
    HWND list = MakeChild(w, "ThunderListBox", "");
    // Kind 0 lets the window's class decide. The attach succeeds under the reserved name, but the
    // field stays 0.
    ASSERT_NE(form->AttachControl("_sqlstmt_", 0, list, 0, 1), nullptr);
    EXPECT_EQ(form->statementControl, 0);
}

TEST_F(FormControls, ClearFormClearsEveryControl) {
    HWND w = MakeFormWindow();
    HWND a = MakeChild(w, "ThunderTextBox", "a");
    HWND b = MakeChild(w, "ThunderTextBox", "b");
    CRtForm* form = Attach("frm", w);
    ASSERT_NE(form, nullptr);
    // Written after the attach, so there is text for the clear to remove.
    SetWindowText(a, "one");
    SetWindowText(b, "two");
    EXPECT_EQ(KVCLEARFORM(form->handle), 0);
    EXPECT_EQ(Text(a), "");
    EXPECT_EQ(Text(b), "");
}

TEST_F(FormControls, ExpressionControlsShowTheirValueOnRefresh) {
    // The connection starts in design mode; the refresh is tested in run mode.
    RunMode();
    HWND w = MakeFormWindow();
    HWND total = MakeChild(w, "ThunderTextBox", "txtTotal");
    HWND other = MakeChild(w, "ThunderTextBox", "txtOther");
    CRtForm* form = Attach("frm", w);
    ASSERT_NE(form, nullptr);
    CVisualControl* c = form->FindControl("txtTotal");
    c->expression = new CEval();
    int16_t type = 0;
    ASSERT_EQ(c->expression->Parse("6 * 7", c, app_, &type, nullptr), 0);
    // Parsing alone does not enter the control into the refresh; it has to be registered with the
    // form as well.
    form->AddExprControl(c, "TXTTOTAL");
    // An expression of another stream is not refreshed for "no stream".
    CVisualControl* o = form->FindControl("txtOther");
    o->expression = new CEval();
    ASSERT_EQ(o->expression->Parse("1 + 1", o, app_, &type, nullptr), 0);
    // The application pointer serves as a key here: the refresh picks expressions whose dependency
    // matches its first argument, and the queued one asks for null.
    o->expression->dependency = app_;
    form->AddExprControl(o, "TXTOTHER");
    // The form's queued refresh runs with KVGO.
    EXPECT_EQ(KVGO(appHandle_, 0), 0);
    // The queued refresh, for no stream, evaluated 6 * 7 and passed over the other control, which
    // follows once its own key is given.
    EXPECT_EQ(Text(total), "42");
    EXPECT_EQ(Text(other), "");
    EXPECT_EQ(form->RefreshExprControls(app_, 0), 0);
    EXPECT_EQ(Text(other), "2");
    // Mode bit 8: only expressions with aggregates.
    SetWindowText(total, "");
    // "6 * 7" has no aggregate, so its text stays empty; the expression is only marked as old.
    EXPECT_EQ(form->RefreshExprControls(nullptr, 8), 0);
    EXPECT_EQ(Text(total), "");
    EXPECT_EQ(c->expression->evaluationFlags & kEvalFlagOld, kEvalFlagOld);
}

// In expressions the names "@PageNo" and "@TotalPages" read the current
// form's page numbers from its host; naming the total asks for two passes.
TEST_F(FormControls, PageNumberNamesInExpressionsAskTheFormsHost) {
    HWND w = MakeFormWindow();
    CRtForm* form = Attach("frm", w);
    ASSERT_NE(form, nullptr);
    // The page names are resolved against the application's current form, so it has to be this
    // one.
    app_->currentForm = form;
    const std::vector<std::string>& asked = ServePages();
    int16_t sqlType = 0;
    CEval page;
    ASSERT_EQ(page.Parse("@PageNo * 10", nullptr, app_, &sqlType, nullptr), 0);
    // Parsing "@PageNo" asks the host nothing; the page number 3 is read on evaluation and gives
    // 30.
    EXPECT_EQ(asked, std::vector<std::string>{});
    ASSERT_EQ(page.Evaluate(nullptr, 0), 0);
    EXPECT_STREQ(page.ResultText(), "30");
    CEval total;
    // The names are matched without regard to case.
    ASSERT_EQ(total.Parse("@totalpages", nullptr, app_, &sqlType, nullptr), 0);
    ASSERT_EQ(total.Evaluate(nullptr, 0), 0);
    EXPECT_STREQ(total.ResultText(), "12");
    // The two passes are requested before the total is read, and a plain page number requests
    // none.
    EXPECT_EQ(asked, (std::vector<std::string>{"PageNumber", "PassCount=2", "TotalPages"}));
    app_->currentForm = nullptr;
}

TEST_F(FormControls, PageNumbersAndPassesGoThroughTheHost) {
    HWND w = MakeFormWindow();
    CRtForm* form = Attach("frm", w);
    ASSERT_NE(form, nullptr);
    const std::vector<std::string>& asked = ServePages();
    TextBuf out;
    EXPECT_EQ(form->GetPageNumber(0, &out), 0);
    EXPECT_STREQ(out.c_str(), "3");
    EXPECT_EQ(form->GetPageNumber(1, &out), 0);
    EXPECT_STREQ(out.c_str(), "12");
    // An unknown selector is no error: it answers 0, replaces the earlier "12" with an empty text
    // and asks the host nothing, as the list below shows.
    EXPECT_EQ(form->GetPageNumber(2, &out), 0);
    EXPECT_STREQ(out.c_str(), "");
    EXPECT_EQ(form->RequestTwoPasses(), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"PageNumber", "TotalPages", "PassCount=2"}));
    EXPECT_EQ(FormCheckPointer(form), 0);
}

}  // namespace
}  // namespace formtest

namespace formtest {
namespace {

TEST_F(FormAttach, AttachAndDetachAreTracedAboveTheirLevels) {
    static std::vector<std::string> lines;
    lines.clear();
    auto saved = rttest::TraceTapHook();
    // The tap replaces a hook shared by the process, which is why the earlier one is saved and put
    // back before the comparison.
    rttest::TraceTapHook() = [](CRtApplication&, const char* text) { lines.push_back(text); };
    // Level 4 is still silent; the lines start at 5.
    app_->traceLevel = 4;
    RtHandle quiet = 0;
    ASSERT_EQ(KVATTACHFORM(appHandle_, "frmQuiet", &quiet, MakeFormWindow()), 0);
    EXPECT_TRUE(lines.empty());
    app_->traceLevel = 5;
    RtHandle h = 0;
    ASSERT_EQ(KVATTACHFORM(appHandle_, "frmLoud", &h, MakeFormWindow()), 0);
    ASSERT_EQ(KVDETACHFORM(h), 0);
    rttest::TraceTapHook() = saved;
    // The attach is traced with the name as passed, the detach with the stored upper-case one.
    EXPECT_EQ(lines, (std::vector<std::string>{"Attach Form    frmLoud", "Detach Form    FRMLOUD"}));
}

TEST_F(FormAttach, TheExportsHaveTheirOrdinals) {
    const std::pair<uint16_t, const char*> expected[] = {
        {6, "KVATTACHFORM"},       {7, "KVDETACHFORM"},     {14, "KVCLEARFORM"},
        {15, "KVDETACHCONTROL"},   {18, "KVATTACHCONTROL"}, {19, "KVSETCURRENTFORM"},
        {37, "KVADDHCTL"},         {41, "KVDELETEOBJECTS"}, {46, "KVGO"},
        {48, "KVMAPGO"},           {50, "KVREMOVEHCTL"},    {53, "KVSETHCTL"},
        {89, "KVSETEVENTHANDLER"}, {100, "KVEXECACTLIST"},  {109, "KVFIREEVENT"},
        {116, "KVSCANFORMFORVBX"}};
    for (const auto& [ordinal, name] : expected) {
        // Looked up by number and then compared by name, because a program linked by ordinal would
        // reach the wrong function if two were swapped.
        const KvOrdinal* found = win::FindOrdinal("KVLIB30", ordinal);
        ASSERT_NE(found, nullptr) << ordinal;
        EXPECT_STREQ(found->name, name);
        EXPECT_NE(found->proc, nullptr);
    }
}

TEST_F(FormAttach, AHostThatEndsTheApplicationWhenItsFormGoes) {
    RtHandle h = 0;
    ASSERT_NE(Attach("frm", MakeFormWindow(), &h), nullptr);
    std::unique_ptr<kvtest::TestHost> host = MakeHost("form");
    host->onMessage = [](uint16_t, uint16_t wParam, intptr_t) -> intptr_t {
        // Runs inside the detach of the form and ends the whole application while that call is
        // still under way.
        if (wParam == KVEVENT_OBJECTUNHOSTED) KVDISCONNECT(KVGETAPPHAND());
        return 0;
    };
    ASSERT_EQ(KVSETHCTL(h, host->Block(), kRtKindForm, kHostTypeHosted, 0), 0);
    // The detach still answers 0 although its application is gone when the host returns.
    EXPECT_EQ(KVDETACHFORM(h), 0);
    EXPECT_EQ(KVGETAPPHAND(), 0);
    // One line only: the disconnect does not send the unhosting event a second time for the form
    // already going.
    EXPECT_EQ(Log(), (std::vector<std::string>{"host form 3903 7061"}));
}

}  // namespace
}  // namespace formtest
