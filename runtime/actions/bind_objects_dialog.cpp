// "Visual Object Binding" (dialog 100): the controls of the application's
// forms bound to data-stream columns and unbound again, at once in the
// run-time objects; OK writes the texts of what changed.
#include <cstring>
#include <string>
#include <vector>

#include "application.h"
#include "binding_dialog_base.h"
#include "binding_dialogs.h"
#include "binding_texts.h"
#include "column.h"
#include "cursor.h"
#include "data_stream.h"
#include "kvcommon/layout_dialog.h"
#include "kvlib/hostctl.h"
#include "lib_module.h"
#include "rt_form_base.h"
#include "visual_control.h"
#include "win/kernel.h"
#include "win/user.h"

using namespace bindui;
using namespace bindids;

namespace {

// Runs a modal dialog that connects form controls to data-stream columns and disconnects them.
// Choosing a form sorts its controls into a list of unbound fields and a list of bound ones;
// choosing a field fills the cursors that suit it, and choosing a cursor fills its free columns.
// Bind and Unbind change the live objects at once and then rebuild the lists from those objects,
// so the lists hold no state of their own. List entries carry raw pointers to the objects as item
// data, and the handlers share the current choice through the member pointers. Cancel ends the
// dialog but undoes nothing.
constexpr int kFormsLabel = 1043, kFieldsLabel = 1044, kBindListLabel = 1045, kCursorsLabel = 1046,
              kColumnsLabel = 1047, kLegend = 1048;

// Control kinds that this dialog treats specially: OnBind picks the sub-dialog by them, IsListKind
// the form of the description, and OnFormChanged leaves generic controls out.
constexpr int16_t kKindVbGrid = 17, kKindGenericControl = 19, kKindListBox = 20, kKindComboBox = 21, kKindCheckBox = 22;

// Each label stands directly before its list, because its mnemonic moves the focus to the next
// control in this order. Cursors, columns and both binding buttons start disabled until a handler
// finds something for them to act on.
const DLGITEMTEMPLATE kItems[] = {
    {"STATIC", "&Forms:", kFormsLabel, kLabel, 7, 4, 121, 8},
    {"COMBOBOX", "", kForms, kDropList, 7, 14, 121, 80},
    {"STATIC", "Fiel&ds:", kFieldsLabel, kLabel, 7, 30, 121, 8},
    {"LISTBOX", "", kFields, kList | LBS_USETABSTOPS, 7, 40, 121, 72},
    {"STATIC", "Cu&rsors:", kCursorsLabel, kLabel, 134, 4, 86, 8},
    {"COMBOBOX", "", kCursors, kDropList | WS_DISABLED, 134, 14, 86, 80},
    {"STATIC", "Co&lumns:", kColumnsLabel, kLabel, 134, 30, 86, 8},
    {"LISTBOX", "", kColumns, kList | WS_DISABLED, 134, 40, 86, 72},
    {"STATIC", "Bi&nd List:", kBindListLabel, kLabel, 7, 116, 86, 8},
    {"LISTBOX", "", kBindList, kList | LBS_EXTENDEDSEL | LBS_USETABSTOPS, 7, 126, 265, 54},
    {"BUTTON", "&Bind", kBind, kPush | WS_DISABLED, 228, 14, 44, 14},
    {"BUTTON", "&Unbind", kUnbind, kPush | WS_DISABLED, 228, 32, 44, 14},
    {"BUTTON", " OK", kOk, kDefPush, 228, 60, 44, 14},
    {"BUTTON", " Cancel", IDCANCEL, kPush, 228, 78, 44, 14},
    {"BUTTON", "&Help", kHelp, kPush, 228, 96, 44, 14},
    {"STATIC", "Field <-> Cursor.Column", kLegend, kChild | SS_RIGHT, 150, 183, 122, 8},
};
// The thick frame lets the user resize the dialog, which is why kLayout and the WM_SIZE handling
// exist.
const DLGTEMPLATE kTemplate{kDialogStyle | WS_THICKFRAME, 0,         0,           279,   196,
                            "Visual Object Binding",      kFontFace, kFontPoints, kItems};

// Each control once; the labels of the lists keep beside them: those of the
// left lists grow as their lists do, those of the middle lists move as theirs.
constexpr DlgLayoutEntry Entry(uint16_t id, uint16_t code) {
    // Fields not set here stay zero.
    DlgLayoutEntry e{};
    e.control = id;
    e.mode = code;
    return e;
}
const DlgLayoutEntry kLayout[] = {
    Entry(kForms, 19),        Entry(kFields, 19),        Entry(kCursors, 20),    Entry(kColumns, 20),
    Entry(kBindList, 24),     Entry(kBind, 8),           Entry(kUnbind, 8),      Entry(kOk, 8),
    Entry(IDCANCEL, 8),       Entry(kHelp, 8),           Entry(kLegend, 10),     Entry(kCursorsLabel, 12),
    Entry(kColumnsLabel, 12), Entry(kBindListLabel, 11), Entry(kFormsLabel, 19), Entry(kFieldsLabel, 19),
};
// One entry for each of the 16 items in kItems; a control added there needs an entry here and a
// new count.
static_assert(sizeof kLayout / sizeof kLayout[0] == 16);

constexpr const char kThunder[] = "Thunder";

bool IsListKind(int16_t kind) {
    return kind == kKindListBox || kind == kKindComboBox || kind == kControlKindGridCombo ||
           kind == kControlKindGridList;
}

// Builds the text that starts a line in both lists. A name shorter than 12 characters gets a tab
// so that the classes line up: "Text1" of class "ThunderTextBox" gives "Text1", a tab, then " -
// TextBox". A class without the prefix is shown whole.
std::string ControlLine(const CVisualControl& control) {
    std::string line = control.name;
    if (line.size() < 12) line += '\t';
    line += " - ";
    std::string cls = control.className;
    if (cls.compare(0, std::strlen(kThunder), kThunder) == 0) cls = cls.substr(std::strlen(kThunder));
    return line + cls;
}

// Gives "stream.column", or an empty text for a null column or one whose owner is not a data
// stream.
std::string StreamColumnName(const CColumn* column) {
    auto* stream = column ? dynamic_cast<CDataStream*>(column->columnOwner) : nullptr;
    return stream ? std::string(stream->name) + "." + column->name : "";
}

// Follows the control's own column for the role through its input port to the column that feeds
// it; null when the control lacks that column or nothing is connected.
CColumn* Partner(CVisualControl& control, ListRole role) {
    CColumn* own = control.GetColumn(ListRoleColumn(control, role));
    return own ? own->ports[kPortIn] : nullptr;
}

// Completes a ControlLine text with what the control is bound to. For a list control with display
// column Q.Name, main column Q.Id and data column Code the tail is "Q.Name,Q.Id-Code"; the data
// column is shown only when there is a main one, and without its stream name.
void AppendBindingDescription(std::string* line, CVisualControl& control) {
    if (line->size() < 24) *line += '\t';
    *line += "  <->            ";
    if (IsListKind(control.kindCode)) {
        CColumn* display = Partner(control, ListRole::kDisplay);
        if (display) *line += StreamColumnName(display);
        CColumn* main = Partner(control, ListRole::kMain);
        if (!main) return;
        if (display) *line += ",";
        *line += StreamColumnName(main);
        CColumn* data = Partner(control, ListRole::kData);
        if (!data) return;
        *line += std::string("-") + data->name;
        return;
    }
    CDataStream* stream = BoundStreamOf(control);
    CColumn* own = control.GetColumn(1);
    // The input port has precedence; the output port is used only when nothing feeds the column.
    CColumn* partner = own ? (own->ports[kPortIn] ? own->ports[kPortIn] : own->ports[kPortOut]) : nullptr;
    if (!stream) return;
    *line += std::string(stream->name) + "." + (partner ? partner->name : "");
    // The "-*" tells that the stream fills further columns of the control besides the one named.
    if (FeedsListControl(*stream) && control.GetColumnCount() > 1) *line += "-*";
}

// The streams, columns and controls belong to the application and its forms; the dialog only
// borrows them while it is open.
class CBindObjectsDlg : public CBindingDialog {
public:
    CBindObjectsDlg(HWND parent, CRtApplication& app)
        : CBindingDialog(MAKEINTRESOURCE(kBindObjectsDialogId), parent, "BindObjects Property"), app_(app) {}

    const DlgLayout& Layout() const { return layout_; }

protected:
    // The order matters: tab stops and layout are set before the first form is chosen, since that
    // choice already fills the lists and may close the dialog.
    bool OnInitDialog() override {
        CBindingDialog::OnInitDialog();
        DlgLayoutInit(m_hWnd, &layout_, kLayout, static_cast<int16_t>(sizeof kLayout / sizeof kLayout[0]));
        // ControlLine's tab goes to the first stop, and the one before the arrow in the bind list
        // to the next.
        const int16_t bindStops[] = {64, 120}, fieldStops[] = {64};
        Send(kBindList, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(bindStops));
        Send(kFields, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(fieldStops));
        std::string at;
        int forms = 0;
        while (CRtObject* o = app_.forms.NextAt(&at)) {
            auto* form = dynamic_cast<CRtFormBase*>(o);
            if (!form) continue;
            // The item data is set at the index the list returns, so it stays with its text
            // wherever the list puts the line.
            auto i = Send(kForms, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(form->name));
            Send(kForms, CB_SETITEMDATA, i, reinterpret_cast<LPARAM>(form));
            ++forms;
        }
        if (forms == 0) {
            Box("No Forms Open for binding.", kFieldDesignError, MB_ICONSTOP);
            CloseSelf();
            return true;
        }
        // Setting a selection from code sends no change notification, so the handler is called by
        // hand. The same holds for the fields and the cursors below.
        Send(kForms, CB_SETCURSEL, 0);
        OnFormChanged();
        return true;
    }
    // Notifications from the lists other than a changed selection are swallowed. Cancel has no
    // case here and reaches the base class.
    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        bool change = IsSelChange(lParam);
        switch (LOWORD(wParam)) {
        case kForms:
            if (change) OnFormChanged();
            return true;
        case kFields:
            if (change) OnFieldChanged();
            return true;
        case kCursors:
            if (change) OnCursorChanged();
            return true;
        case kColumns:
            if (change) OnColumnChanged();
            return true;
        case kBindList:
            if (change) OnBindListChanged();
            return true;
        case kBind:
            OnBind();
            return true;
        case kUnbind:
            OnUnbind();
            return true;
        case kOk:
            OnOK();
            return true;
        case kHelp:
            OnHelp();
            return true;
        default:
            return CBindingDialog::OnCommand(wParam, lParam);
        }
    }
    // The controls are moved first, then the base class still gets the message.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_SIZE)
            DlgLayoutOnSize(m_hWnd, &layout_, static_cast<UINT>(wParam), static_cast<int16_t>(LOWORD(lParam)),
                            static_cast<int16_t>(HIWORD(lParam)));
        return CBindingDialog::WindowProc(msg, wParam, lParam);
    }
    // The value from WriteBindLists becomes the dialog's result, though RunBindObjectsDialog does
    // not pass it on.
    void OnOK() override { EndDialog(WriteBindLists(app_, form_)); }
    void OnCancel() override { EndDialog(1); }
    // With no help path set, the bare file name is passed and finding the file is left to the help
    // system.
    void OnHelp() override {
        std::string path = app_.env.HelpPath;
        if (!path.empty()) path += "\\";
        path += kHelpFile;
        WinHelp(m_hWnd, path.c_str(), HELP_PARTIALKEY, reinterpret_cast<LPARAM>("BindObjects Property"));
    }

private:
    // Ending a modal dialog does not stop the handler that is running, so the flag tells callers
    // further up to leave the controls alone.
    void CloseSelf() {
        closing_ = true;
        OnCancel();
    }
    template <class T>
    T* Selected(int id, bool combo) const {
        // Nothing selected gives a negative index and so null. T must be exactly the pointer type
        // that was stored as item data, because the cast adjusts nothing: CRtFormBase for forms,
        // CVisualControl for fields, CDataStream for cursors, CColumn for columns.
        auto i = Send(id, combo ? CB_GETCURSEL : LB_GETCURSEL);
        if (i < 0) return nullptr;
        return reinterpret_cast<T*>(Send(id, combo ? CB_GETITEMDATA : LB_GETITEMDATA, i));
    }

    // Rebuilds all lists from the chosen form's objects. It also runs after each bind or unbind,
    // which is how a control moves from one list to the other.
    void OnFormChanged() {
        control_ = nullptr;
        port_ = nullptr;
        for (int id : {kCursors, kColumns}) Enable(id, false);
        Send(kCursors, CB_RESETCONTENT);
        Send(kColumns, LB_RESETCONTENT);
        Send(kFields, LB_RESETCONTENT);
        Send(kBindList, LB_RESETCONTENT);
        form_ = Selected<CRtFormBase>(kForms, true);
        if (!form_) return;
        std::string at;
        while (CRtObject* o = form_->controls.NextAt(&at)) {
            auto* control = dynamic_cast<CVisualControl*>(o);
            if (!control) continue;
            if (control->kindCode == kControlKindOptionButton || control->kindCode == kKindGenericControl) continue;
            // A control fed by an expression appears in neither list, so it cannot be bound here.
            if (control->expressionFlag || control->expression) continue;
            std::string line = ControlLine(*control);
            int list = kFields;
            // Whether a stream is really connected decides the list, not the bind text. Text
            // without a stream means that the named cursor is gone, and the user is asked about
            // it.
            if (BoundStreamOf(*control)) {
                AppendBindingDescription(&line, *control);
                list = kBindList;
            } else if (control->bindText.text && *control->bindText.text) {
                // On refusal the dialog is already closing, so the half-filled lists are left as
                // they are.
                if (!ConfirmMissingCursor(*control, line)) return;
            }
            auto i = Send(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
            Send(list, LB_SETITEMDATA, i, reinterpret_cast<LPARAM>(control));
        }
        Enable(kBind, false);
        Enable(kUnbind, false);
        auto count = static_cast<int>(Send(kFields, LB_GETCOUNT));
        if (count > 0) {
            // Keeping the position lets the user bind one field after another: after binding index
            // 2 of 5, the next field has moved up to 2 and is selected. After binding index 4 of 5
            // only four remain, so the selection goes back to 0.
            if (lastField_ >= count) lastField_ = 0;
            Send(kFields, LB_SETCURSEL, lastField_);
            OnFieldChanged();
        }
    }

    // True when the user gave up the stale binding, and the control can then be listed as an
    // unbound field. Any answer but Yes closes the dialog and returns false.
    bool ConfirmMissingCursor(CVisualControl& control, const std::string& line) {
        std::string text = "Visual Object " + line + " is bound \r\n" + "to Cursor Object " + control.bindText.c_str() +
                           " which doesn't exist.\r\n" + "Choose Yes to delete the binding and \r\n" +
                           "continue or No to exit ";
        if (::MessageBox(m_hWnd, text.c_str(), kFieldDesignError, MB_YESNO | MB_ICONSTOP) != IDYES) {
            CloseSelf();
            return false;
        }
        TextBufSet(&control.bindText, "");
        control.designChanged = true;
        return true;
    }

    // Makes the selected field the current control and offers the cursors that fit it. The bind
    // list loses its selection, so that only one of the two control lists shows the choice.
    void OnFieldChanged() {
        control_ = Selected<CVisualControl>(kFields, false);
        lastField_ = static_cast<int>(Send(kFields, LB_GETCURSEL));
        port_ = control_ ? control_->GetColumn(1) : nullptr;
        FillCursorList();
        // FillCursorList may have closed the dialog for want of cursors; the focus must not be
        // moved then.
        if (closing_) return;
        Enable(kUnbind, false);
        Send(kBindList, LB_SETSEL, FALSE, -1);
        ::SetFocus(::GetDlgItem(m_hWnd, kFields));
    }

    // Offers the form's own streams first, then the application's. The current stream and column
    // are dropped first, so a control without a suitable cursor leaves OnBind nothing to work
    // with.
    void FillCursorList() {
        column_ = nullptr;
        stream_ = nullptr;
        Enable(kCursors, true);
        Enable(kColumns, true);
        Send(kCursors, CB_RESETCONTENT);
        Send(kColumns, LB_RESETCONTENT);
        // Without a control the single-row rule applies.
        int16_t rowMode = control_ ? control_->GetPortRowMode(1) : kRowModeSingle;
        int streams = 0, offered = 0, lastAt = -1;
        for (RtNameMap* map : {form_ ? &form_->streams : nullptr, &app_.streams}) {
            if (!map) continue;
            std::string at;
            while (CRtObject* o = map->NextAt(&at)) {
                auto* stream = dynamic_cast<CDataStream*>(o);
                if (!stream) continue;
                // Counted before the filters, so the "No Cursors found" box appears only if there
                // is no stream at all, not when the existing ones merely do not suit.
                ++streams;
                if (ShownColumns(*stream).empty()) continue;
                // A control showing a single row may share a stream with others as long as it
                // feeds no list; a control showing several rows needs a stream that nothing is
                // bound to yet.
                bool offer = rowMode < kRowModeList ? !FeedsListControl(*stream) : !IsBoundAtAll(*stream);
                if (!offer) continue;
                auto i = static_cast<int>(Send(kCursors, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(stream->name)));
                Send(kCursors, CB_SETITEMDATA, i, reinterpret_cast<LPARAM>(stream));
                if (stream == lastStream_) lastAt = i;
                ++offered;
            }
        }
        if (streams == 0) {
            Box("No Cursors found. Drop QRY object on \r\nto the form and set CursorName property\r\nfor the Cursor to "
                "be "
                "recognized",
                kFieldDesignError, MB_ICONSTOP);
            CloseSelf();
            return;
        }
        if (offered > 0) {
            // The cursor used last is selected again if it is still on offer, so several fields
            // can be bound to it in turn.
            Send(kCursors, CB_SETCURSEL, lastAt >= 0 ? lastAt : 0);
            OnCursorChanged();
        }
    }

    // Lists the free columns of the chosen cursor and reports when there are none. Both buttons
    // are then disabled until a column or a bound control is picked.
    void OnCursorChanged() {
        column_ = nullptr;
        Send(kColumns, LB_RESETCONTENT);
        stream_ = Selected<CDataStream>(kCursors, true);
        lastStream_ = stream_;
        auto* cursor = dynamic_cast<CSqlCursor*>(stream_);
        // Streams that fail this test keep an empty column list, and the null stream makes OnBind
        // return at once.
        if (!cursor || cursor->IsCursor() != 0) {
            stream_ = nullptr;
            return;
        }
        if (!FeedsListControl(*stream_)) {
            for (CColumn* column : ShownColumns(*stream_)) {
                // Columns already taken are left out, so one cannot be bound twice from this list.
                if (!IsFreeColumn(*column)) continue;
                auto i = Send(kColumns, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(column->name));
                Send(kColumns, LB_SETITEMDATA, i, reinterpret_cast<LPARAM>(column));
                ++freeColumns_;
            }
        }
        std::string name = stream_->name;
        // No columns at all points to the cursor's settings, while columns that are all taken are
        // a normal state, hence two messages.
        if (ShownColumns(*stream_).empty()) {
            std::string text = "Cursor " + name +
                               " has no columns. Check \r\nStatement property and ConnectionName "
                               "\r\nproperty for the Cursor.";
            Box(text.c_str(), kFieldDesignInformation, MB_ICONINFORMATION);
        } else if (freeColumns_ == 0) {
            std::string text = "Cursor " + name + " has no free columns. \r\n";
            Box(text.c_str(), kFieldDesignInformation, MB_ICONINFORMATION);
        }
        Enable(kBind, false);
        Enable(kUnbind, false);
        // The count is for one cursor only; left standing, it would hide the "no free columns"
        // message for the next.
        freeColumns_ = 0;
    }

    void OnColumnChanged() {
        column_ = Selected<CColumn>(kColumns, false);
        // The one place where Bind is enabled, so a column must be picked even for controls whose
        // own sub-dialog chooses the columns.
        Enable(kBind, control_ && column_);
        Enable(kUnbind, false);
        Send(kBindList, LB_SETSEL, FALSE, -1);
    }

    // Takes the selection away from fields and columns, so Unbind is the only action on offer.
    // With exactly one line selected its control becomes the current one; with several, the
    // current control stays as it was.
    void OnBindListChanged() {
        Send(kColumns, LB_SETCURSEL, static_cast<WPARAM>(-1));
        Send(kFields, LB_SETCURSEL, static_cast<WPARAM>(-1));
        if (Send(kBindList, LB_GETSELCOUNT) == 1) {
            // Stays -1 if the list reports no item, and the control is then unchanged.
            int16_t index = -1;  // the list's indexes are 16-bit
            Send(kBindList, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&index));
            if (index >= 0) control_ = reinterpret_cast<CVisualControl*>(Send(kBindList, LB_GETITEMDATA, index));
        }
        Enable(kUnbind, true);
        Enable(kBind, false);
    }

    // Binds the current control to the current stream. Grids, check boxes, frames and list
    // controls run a dialog of their own that gets the context; the other kinds take the selected
    // column directly. The control is then told to bind at once.
    void OnBind() {
        // A selected field wins; otherwise the control picked earlier, possibly from the bind
        // list, is used.
        if (auto* selected = Selected<CVisualControl>(kFields, false)) control_ = selected;
        if (!control_ || !stream_) return;
        BindContext context{&app_, form_, m_hWnd, control_, stream_, column_, control_->GetColumn(1)};
        int16_t result = 0;
        switch (control_->kindCode) {
        case kKindVbGrid:
        case kControlKindGrid:
            result = RunGridBindingDialog(context);
            break;
        case kKindCheckBox:
            result = RunCheckBoxBindingDialog(context);
            break;
        case kControlKindFrame:
            result = RunRadioBindingDialog(context);
            break;
        case kKindListBox:
        case kKindComboBox:
        case kControlKindGridCombo:
        case kControlKindGridList:
            result = RunComboListBindingDialog(context);
            break;
        default:
            // Leaves before anything is changed.
            if (!column_) return;
            TextBufSet(&control_->bindText, ColumnBindValue(stream_->name, column_->columnNumber).c_str());
            result = 1;
            break;
        }
        CDataStream* stream = stream_;
        // A zero result skips the binding altogether; a negative answer from the control counts as
        // failure.
        if (result && control_->OnDeferredMessage(KVHM_DEFERREDBIND) >= 0) {
            control_->designChanged = true;
            // The stream now bound need not be the chosen one, so both are marked as changed.
            if (CDataStream* bound = BoundStreamOf(*control_)) bound->designChanged = true;
            stream->designChanged = true;
        } else {
            // Text left without a connected stream would make OnFormChanged below ask about a
            // missing cursor.
            TextBufSet(&control_->bindText, "");
        }
        OnFormChanged();
    }

    // Disconnects every selected control: both ports of each of its columns, then the texts that
    // describe the binding.
    void OnUnbind() {
        auto count = static_cast<int>(Send(kBindList, LB_GETSELCOUNT));
        if (count <= 0) return;
        std::vector<int16_t> selected(static_cast<size_t>(count));
        Send(kBindList, LB_GETSELITEMS, count, reinterpret_cast<LPARAM>(selected.data()));
        // The controls are collected while the list indexes are still valid, before anything is
        // changed.
        std::vector<CVisualControl*> controls;
        for (int i : selected)
            controls.push_back(reinterpret_cast<CVisualControl*>(Send(kBindList, LB_GETITEMDATA, i)));
        for (CVisualControl* control : controls) {
            if (!control) continue;
            // The stream is looked up while the ports are still connected.
            if (CDataStream* stream = BoundStreamOf(*control)) stream->designChanged = true;
            for (CColumn* column : control->columns) {
                if (!column) continue;
                for (int16_t port : {kPortIn, kPortOut})
                    if (column->ports[port]) CRecordObject::UnbindPort(column, port, control);
            }
            TextBufSet(&control->bindText, "");
            TextBufSet(&control->readPort, "");
            control->designChanged = true;
        }
        // Highest index first, since each deletion moves the later lines up: with 1 and 3
        // selected, deleting 1 first would make index 3 hit the line that was 4.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) Send(kBindList, LB_DELETESTRING, *it);
        OnFormChanged();
    }

    CRtApplication& app_;
    CRtFormBase* form_ = nullptr;
    // Null as well when the chosen stream cannot be used for binding.
    CDataStream* stream_ = nullptr;
    // Only compared with the offered streams to restore the selection, never dereferenced.
    CDataStream* lastStream_ = nullptr;
    CColumn* column_ = nullptr;
    // Set from either the field list or the bind list.
    CVisualControl* control_ = nullptr;
    CColumn* port_ = nullptr;
    int lastField_ = 0;
    bool closing_ = false;
    int freeColumns_ = 0;
    DlgLayout layout_{};
};

}  // namespace

// Must run before the dialog is opened, because the constructor names the template only by this
// id.
void RegisterBindObjectsTemplate() {
    win::RegisterResource(LibModuleInstance(), RT_DIALOG, MAKEINTRESOURCE(kBindObjectsDialogId), &kTemplate,
                          sizeof kTemplate);
}

// Returns 1 however the dialog was closed; what changed shows in the designChanged flags of the
// controls and streams.
int16_t RunBindObjectsDialog(HWND parent, CRtApplication& app) {
    CBindObjectsDlg dialog(parent, app);
    dialog.DoModal();
    return 1;
}
