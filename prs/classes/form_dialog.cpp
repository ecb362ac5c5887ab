// CPrsFormDialog: the dialog in which a form is shown when it is loaded as a
// dialog (modal, modeless, or a start-up splash that closes itself after
// three seconds). The form's content is loaded once the dialog exists, into
// its group box 1016 when the template has one.
#include "class_procs.h"
#include "class_services.h"
#include "kv/class_messages.h"
#include "prs_module.h"
#include "prs_ob.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/user.h"

namespace {

// Shows a form inside a dialog window and ties their lifetimes together. The factory's object
// creates its window at once or, when modal, in RunModal; either way the window procedure keeps
// the object in the DWL_USER slot. KVHOSTMSG_LOADFORMDIALOG then loads the form, WM_CLOSE unloads
// it, and WM_NCDESTROY frees the object. The last function installs the factory and the class
// procedures as shared services.
constexpr uint32_t kFlagSplash = 0x100;
constexpr uint32_t kFlagModal = 0x1000;
constexpr int16_t kTemplateSplash = 130;
constexpr int kContentControl = 1016;
constexpr UINT kSplashTimer = 100;
constexpr UINT kSplashTickMs = 500;
constexpr int16_t kSplashTicks = 6;

const DLGITEMTEMPLATE kContentItems[] = {
    {"BUTTON", "", kContentControl, BS_GROUPBOX | WS_VISIBLE, 0, 0, 200, 150},
};

struct NumberedTemplate {
    int16_t id;
    DLGTEMPLATE tmpl;
};

const NumberedTemplate kTemplates[] = {
    {120, {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 200, 150, "Template Form"}},
    {130, {WS_POPUP | WS_BORDER, 0, 0, 200, 150, ""}},
    {950,
     {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 200, 150, "Template Form", nullptr, 0, kContentItems}},
    {952, {WS_CHILD, 0, 0, 200, 150, ""}},
};

const DLGTEMPLATE* TemplateOf(int16_t id) {
    for (const NumberedTemplate& t : kTemplates)
        if (t.id == id) return &t.tmpl;
    // An unknown id gets template 120, so the result is never null.
    return &kTemplates[0].tmpl;
}

class CPrsFormDialog : public PrsFormDialog {
public:
    CPrsFormDialog(uint16_t parent, PrsOb* form, uint32_t flags, int16_t templateId)
        : parent_(parent), form_(form), flags_(flags), templateId_(templateId) {
        // A modal dialog waits for RunModal to get its window. Otherwise WM_INITDIALOG arrives
        // before the create call returns, so the members must already hold their initial values
        // here.
        if (!(flags_ & kFlagModal)) {
            int16_t id = (flags_ & kFlagSplash) ? kTemplateSplash : templateId_;
            CreateDialogIndirectParam(PrsModuleInstance(), TemplateOf(id), parent_, &Proc,
                                      reinterpret_cast<LPARAM>(this));
        }
    }
    uint16_t Window() const override { return window_; }
    int16_t LoadResult() const override { return result_; }
    int RunModal() override {
        return DialogBoxIndirectParam(PrsModuleInstance(), TemplateOf(templateId_), parent_, &Proc,
                                      reinterpret_cast<LPARAM>(this));
    }

private:
    static BOOL Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<CPrsFormDialog*>(GetWindowLong(hwnd, DWL_USER));
        if (msg == WM_INITDIALOG) {
            self = reinterpret_cast<CPrsFormDialog*>(lParam);
            SetWindowLong(hwnd, DWL_USER, lParam);
            self->window_ = hwnd;
            return self->OnInitDialog();
        }
        // Messages can arrive before WM_INITDIALOG has stored the object.
        if (!self) return FALSE;
        switch (msg) {
        case KVHOSTMSG_LOADFORMDIALOG:
            self->LoadContent();
            return TRUE;
        case WM_SIZE:
            if (HWND content = GetDlgItem(hwnd, kContentControl))
                MoveWindow(content, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return TRUE;
        case WM_TIMER:
            // Six ticks of 500 ms make 3000 ms: ticks_ falls from 6 to 0 and the sixth tick posts
            // the close. The test for a positive count stops later ticks from posting it again.
            if (wParam == kSplashTimer && self->ticks_ > 0 && --self->ticks_ == 0) PostMessage(hwnd, WM_CLOSE, 0, 0);
            return TRUE;
        case WM_CLOSE:
            self->OnClose();
            return TRUE;
        case WM_NCDESTROY:
            // The slot is cleared before the delete so that no later message finds a freed object.
            // The form drops its dialog only if it is still live and still names this one.
            SetWindowLong(hwnd, DWL_USER, 0);
            if (PrsObIsLive(self->form_) && self->form_->dialogWindow == self)
                PrsSetFormDialog(self->form_, nullptr, 0);
            delete self;
            return FALSE;
        default:
            return FALSE;
        }
    }

    BOOL OnInitDialog() {
        RECT rc;
        GetWindowRect(window_, &rc);
        int width = rc.right - rc.left, height = rc.bottom - rc.top;
        POINT centre{static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN) / 2),
                     static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN) / 2)};
        // SetWindowPos places a child within its parent's client area, so the centre is converted
        // first. On a 640 by 480 screen, a popup 200 wide and 150 high lands at 220, 165.
        if (GetWindowLong(window_, GWL_STYLE) & WS_CHILD) ScreenToClient(GetParent(window_), &centre);
        SetWindowPos(window_, 0, centre.x - width / 2, centre.y - height / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (flags_ & kFlagSplash) timer_ = SetTimer(window_, kSplashTimer, kSplashTickMs, nullptr) != 0;
        // Posted, not sent, so that the load runs in the modal loop once initialisation is over.
        // Other dialogs load when this message reaches them from outside the class.
        if (flags_ & kFlagModal) PostMessage(window_, KVHOSTMSG_LOADFORMDIALOG, 0, 0);
        return TRUE;
    }

    void LoadContent() {
        HWND content = GetDlgItem(window_, kContentControl);
        result_ = PrsExLoadForm(form_, content ? content : window_, flags_);
        // A report that ran at once (printed) was unloaded by its load: the
        // dialog has nothing left to show.
        if (result_ >= 0 && !form_->HasWindow()) {
            ranAtOnce_ = true;
            PostMessage(window_, WM_CLOSE, 0, 0);
            return;
        }
        PrsSetFormDialog(form_, this, window_);
        if (form_->IsPrepared() && form_->runBlock.Caption && *form_->runBlock.Caption)
            SetWindowText(window_, form_->runBlock.Caption);
    }

    void OnClose() {
        if (timer_) {
            KillTimer(window_, kSplashTimer);
            timer_ = false;
        }
        // Locals are taken because DestroyWindow sends WM_NCDESTROY before it returns, which
        // deletes this object; no member may be read afterwards. EndDialog only ends the modal
        // loop, which then destroys the window.
        HWND window = window_;
        bool modal = flags_ & kFlagModal;
        if (PrsObIsLive(form_) && !ranAtOnce_) PrsUnloadForm(form_, true);
        if (modal)
            EndDialog(window, 0);
        else
            DestroyWindow(window);
    }

    uint16_t parent_;
    PrsOb* form_;
    uint32_t flags_;
    int16_t templateId_;
    HWND window_ = 0;
    int16_t result_ = 0;
    int16_t ticks_ = kSplashTicks;
    bool timer_ = false;
    bool ranAtOnce_ = false;
};

// The caller must not delete the result, which deletes itself with its window. Once RunModal has
// shown and closed a dialog, the pointer is no longer valid.
PrsFormDialog* MakeFormDialog(uint16_t parent, PrsOb* form, uint32_t flags, int16_t templateId) {
    return new CPrsFormDialog(parent, form, flags, templateId);
}

}  // namespace

void PrsInstallClassProcedures() {
    // Starting from the current table keeps the services that are not set here.
    PrsClassServices services = PrsGetClassServices();
    services.KVSDFD = &KVSDFD;
    services.KVSDQRY = &KVSDQRY;
    services.KVSDOP = &KVSDOP;
    services.KVSDVISOBJ = &KVSDVISOBJ;
    services.KVSDPICTUREOBJ = &KVSDPICTUREOBJ;
    services.KVSDFOLDER = &KVSDFOLDER;
    services.KVGRIDPROCESS = &KVGRIDPROCESS;
    services.KVAPPPROCESS = &KVAPPPROCESS;
    services.KVRESOURCEPROCESS = &KVRESOURCEPROCESS;
    services.createFormDialog = &MakeFormDialog;
    PrsSetClassServices(services);
}
