// "Edit Bitmap Properties" (dialog 604): which Resource a BitMap property
// draws, how, and where it comes from; new resources made from ".bmp" files
// and resources deleted. Also the bitmap preview and the bitmap file dialog
// (605) that the picture box uses too.
#include "bitmap_editor.h"

#include <strings.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kvlib/memory.h"
#include "kvlib/trace.h"
#include "kvprs/prs.h"
#include "object_combo.h"
#include "prop_editors.h"
#include "properties_dlg.h"
#include "prs_ob.h"
#include "value_formats.h"
#include "win/commdlg.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

using namespace prsdlg;

// Runs three modal dialogs for choosing bitmaps, each showing the current choice in a small
// preview window. The preview only borrows its bitmap: the file dialog owns and deletes what it
// loads, while the two resource dialogs take a handle from the chosen resource and give it back.
// In each case the preview lets go of a bitmap before that bitmap is deleted or released, and this
// order must be kept. Static maps lead from a window handle back to its object for the preview's
// window procedure and the file dialog's hook. The editor dialog fills its lists and reads or
// writes the property through overrides of its base class.
constexpr char kPreviewClass[] = "KVPrsBmpPreview";
constexpr char kBitmapNameSuffix[] = ".BitmapName";
constexpr char kModeSuffix[] = ".Flags.Mode";
constexpr char kFromSuffix[] = ".Flags.From";
// The row that stands for no resource. In the property itself this is an empty name, so LoadValues
// and WriteValues translate between the two.
constexpr char kNone[] = "None";
constexpr char kCaption[] = "Orvanta";
// Limits typing in the name box and sizes the buffer that OnCommand reads it into, so the two
// cannot drift apart.
constexpr size_t kMaxNewName = 31;
constexpr int16_t kResourceTypeBmp = 1;
constexpr int16_t kActionLoadFile = 100;

// Holds an entry only while the preview's window exists. Being a local static, the map is built on
// first use.
std::map<HWND, CPrsBitmapPreview*>& Previews() {
    static std::map<HWND, CPrsBitmapPreview*> previews;
    return previews;
}

// Asks first, because registering a class name twice fails. That makes it fine to call for each
// preview.
bool RegisterPreviewClass() {
    WNDCLASS existing{};
    if (GetClassInfo(0, kPreviewClass, &existing)) return true;
    WNDCLASS wc{};
    wc.lpfnWndProc = &CPrsBitmapPreview::Proc;
    wc.lpszClassName = kPreviewClass;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    return RegisterClass(&wc) != 0;
}

}  // namespace

// ---------------------------------------------------------------- preview

bool CPrsBitmapPreview::Create(HWND frame) {
    // One object serves one window; Destroy, or the end of the window, makes it ready for another
    // Create.
    if (!frame || hwnd_) return false;
    RegisterPreviewClass();
    RECT r{};
    ::GetClientRect(frame, &r);
    // The preview is a child of the frame control and fills its client area, so it is destroyed
    // along with the dialog.
    hwnd_ = CreateWindow(kPreviewClass, "", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, frame,
                         static_cast<HMENU>(kPrsBmpPreview), 0, nullptr);
    if (!hwnd_) return false;
    // Entered only once the handle is known. Messages sent during creation find no entry and get
    // default handling.
    Previews()[hwnd_] = this;
    return true;
}

void CPrsBitmapPreview::Destroy() {
    if (!hwnd_) return;
    // The entry goes first, so Proc no longer reaches this object while the window is being
    // destroyed; the fields are therefore cleared here.
    Previews().erase(hwnd_);
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
    hwnd_ = 0;
    bitmap_ = 0;
}

// Borrows the bitmap, and the caller must keep it alive until another or 0 is set. UpdateWindow
// repaints before this returns, so the old bitmap is out of use by then and may be deleted.
void CPrsBitmapPreview::SetBitmap(HBITMAP bitmap) {
    bitmap_ = bitmap;
    if (hwnd_) {
        InvalidateRect(hwnd_, nullptr, TRUE);
        UpdateWindow(hwnd_);
    }
}

LRESULT CPrsBitmapPreview::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = Previews().find(hwnd);
    if (msg == WM_PAINT && it != Previews().end()) {
        it->second->Paint();
        return 0;
    }
    // Covers a window destroyed along with its dialog rather than through Destroy. With hwnd_ at
    // 0, later SetBitmap and Destroy calls touch no window.
    if (msg == WM_NCDESTROY && it != Previews().end()) {
        it->second->hwnd_ = 0;
        Previews().erase(it);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void CPrsBitmapPreview::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT r{};
    ::GetClientRect(hwnd_, &r);
    // With the null brush, Rectangle draws just the border and leaves the inside alone.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
    BITMAP bm{};
    // Asking for the size also checks the handle: one that is no longer a bitmap falls through to
    // the crossed box.
    if (bitmap_ && GetObject(static_cast<HGDIOBJ>(bitmap_), sizeof bm, &bm) == static_cast<int>(sizeof bm)) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, static_cast<HGDIOBJ>(bitmap_));
        // Stretched to fill the box less 2 pixels on each side, without keeping proportions: a box
        // 100 wide gives a picture 96 wide starting at 2.
        StretchBlt(dc, r.left + 2, r.top + 2, r.right - r.left - 4, r.bottom - r.top - 4, mem, 0, 0, bm.bmWidth,
                   bm.bmHeight, SRCCOPY);
        // The bitmap must be out of the memory DC before the DC goes, since a bitmap still
        // selected into a DC cannot be deleted by its owner.
        SelectObject(mem, old);
        DeleteDC(mem);
    } else {
        // No bitmap is shown as two crossing diagonals. LineTo leaves out its end point, which is
        // why the ends lie just past the corners.
        MoveTo(dc, r.left, r.top);
        LineTo(dc, r.right, r.bottom);
        MoveTo(dc, r.right - 1, r.top);
        LineTo(dc, r.left - 1, r.bottom - 1);
    }
    EndPaint(hwnd_, &ps);
}

// ---------------------------------------------------------------- file dialog

namespace {

// The standard ids, such as edt1, lst1 and cmb1, let the common file dialog run those controls by
// itself. The Clear button and the preview frame are extras that only FileHook knows.
const std::vector<DLGITEMTEMPLATE>& FileItems() {
    static const std::vector<DLGITEMTEMPLATE> items = {
        {"STATIC", "File &Name:", stc3, kLabel, 6, 6, 76, 9},
        {"EDIT", "", edt1, kEdit, 6, 16, 90, 12},
        {"LISTBOX", "", lst1, kChild | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 6, 32, 90, 68},
        {"STATIC", "&Directories:", kStatic, kLabel, 110, 6, 92, 9},
        {"STATIC", "", stc1, kLabel | SS_NOPREFIX, 110, 18, 92, 9},
        {"LISTBOX", "", lst2, kChild | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 110, 32, 92, 68},
        {"STATIC", "List Files of &Type:", stc2, kLabel, 6, 104, 90, 9},
        {"COMBOBOX", "", cmb1, kDropList, 6, 114, 90, 36},
        {"BUTTON", "OK", IDOK, kDefPush, 208, 6, 50, 14},
        {"BUTTON", "Cancel", IDCANCEL, kPush, 208, 24, 50, 14},
        {"BUTTON", "C&lear", kPrsBmpClear, kPush, 208, 42, 50, 14},
        {"BUTTON", "&Help", pshHelp, kPush, 208, 60, 50, 14},
        {"BUTTON", "&Read Only", chx1, kCheck, 208, 78, 50, 12},
        {"STATIC", "", kPrsBmpPreviewFrame, kChild | SS_BLACKFRAME, 110, 104, 148, 40},
    };
    return items;
}

// Static because its address is registered as a resource once and used again by later runs.
const DLGTEMPLATE& FileTemplate() {
    static const DLGTEMPLATE t{kModalStyle, 36, 24, 264, 150, "Open", kFontFace, kFontPoints, FileItems()};
    return t;
}

// What one run of the file dialog shares with its hook.
struct BitmapFileRun {
    CPrsBitmapPreview preview;
    // Show is the only place that changes this, which keeps one deletion to each loaded bitmap.
    HBITMAP loaded = 0;  // the dialog's own; deleted when the next loads and at the end
    // The caller's word, written while the dialog runs: 1 after Clear, 0 at the start and again
    // after a file is picked.
    uint16_t* flags = nullptr;
    // Taken from the incoming flag before the hook sets that to 0.
    bool offerClear = false;

    // Takes ownership of the bitmap; 0 just empties the preview. The preview is switched over
    // before the old bitmap is deleted, so it never paints a deleted one.
    void Show(HBITMAP bitmap) {
        HBITMAP before = loaded;
        loaded = bitmap;
        preview.SetBitmap(bitmap);
        if (before) DeleteObject(before);
    }
};

// Only WM_INITDIALOG brings the run along. For later messages the hook finds it here by the
// dialog's handle, until WM_DESTROY removes it.
std::map<HWND, BitmapFileRun*>& FileRuns() {
    static std::map<HWND, BitmapFileRun*> runs;
    return runs;
}

// Only the part after the last dot counts, in either case: "a.b.BMP" passes, "a.bmp.txt" and plain
// "bmp" do not.
bool IsBmpName(const std::string& name) {
    size_t dot = name.find_last_of('.');
    return dot != std::string::npos && strcasecmp(name.c_str() + dot + 1, "bmp") == 0;
}

std::string DialogText(HWND dlg, int id) {
    char text[1024] = {};
    GetDlgItemText(dlg, id, text, sizeof text);
    return text;
}

// Returning 1 means the message is dealt with and the common dialog must not act on it; 0 lets it
// carry on as usual.
UINT FileHook(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<OPENFILENAME*>(lParam);
        // The run comes through lCustData, which PrsRunBitmapFileDialog set to a local variable of
        // its own.
        auto* run = reinterpret_cast<BitmapFileRun*>(ofn->lCustData);
        FileRuns()[dlg] = run;
        run->preview.Create(GetDlgItem(dlg, kPrsBmpPreviewFrame));
        RECT area{}, own{};
        HWND owner = GetWindow(dlg, GW_OWNER);
        if (owner)
            GetWindowRect(owner, &area);
        else
            SetRect(&area, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        GetWindowRect(dlg, &own);
        int w = own.right - own.left, h = own.bottom - own.top;
        // Centres the dialog on its owner, or on the screen without one. An owner from 100 to 500
        // and a dialog 200 wide give x = 100 + (400 - 200) / 2 = 200. Negative results become 0,
        // so the top left corner stays on the screen.
        MoveWindow(dlg, std::max(0, area.left + (area.right - area.left - w) / 2),
                   std::max(0, area.top + (area.bottom - area.top - h) / 2), w, h, TRUE);
        if (!run->offerClear) ShowWindow(GetDlgItem(dlg, kPrsBmpClear), SW_HIDE);
        *run->flags = 0;
        return 1;
    }
    auto it = FileRuns().find(dlg);
    // Messages that arrive before WM_INITDIALOG or after WM_DESTROY have no run and are left to
    // the common dialog.
    if (it == FileRuns().end()) return 0;
    BitmapFileRun* run = it->second;
    if (msg == WM_DESTROY) {
        // The window goes first, then the bitmap it was showing, and the map entry last. The run
        // itself belongs to the caller and outlives this.
        run->preview.Destroy();
        run->Show(0);
        FileRuns().erase(it);
        return 0;
    }
    // RegisterWindowMessage gives the same number for the same string each time, so it can be
    // asked again for each message.
    if (msg == RegisterWindowMessage(FILEOKSTRING)) {
        auto* ofn = reinterpret_cast<OPENFILENAME*>(lParam);
        if (ofn && (ofn->Flags & OFN_EXTENSIONDIFFERENT)) {
            MessageBox(dlg, "Specify only Bmp files...", kCaption, MB_OK);
            // Returning 1 here refuses the file and keeps the dialog open.
            return 1;
        }
        return 0;
    }
    if (msg != WM_COMMAND) return 0;
    UINT id = LOWORD(wParam);
    // Uses the 16-bit layout of WM_COMMAND, with the notification code in the high word of lParam
    // and only the id in wParam.
    UINT code = HIWORD(static_cast<DWORD>(lParam));
    if (id == kPrsBmpClear && code == BN_CLICKED) {
        // Clearing drops the preview's bitmap and raises the flag, which the IDOK test below and
        // the caller both look at.
        run->Show(0);
        *run->flags = 1;
        return 1;
    }
    // After "C&lear", OK ends with no file whatever the name box holds.
    if (id == IDOK && *run->flags == 1) {
        EndDialog(dlg, IDOK);
        return 1;
    }
    if (id == lst1 && code == LBN_SELCHANGE) {
        LRESULT at = SendDlgItemMessage(dlg, lst1, LB_GETCURSEL, 0, 0);
        char name[260] = {};
        if (at < 0 ||
            SendDlgItemMessage(dlg, lst1, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(name)) < 0)
            return 0;
        // A typed pattern can bring other files into the list. Returning 1 keeps the common dialog
        // from taking up such a name.
        if (!IsBmpName(name)) {
            MessageBox(dlg, "Specify only Bmp files...", kCaption, MB_OK);
            return 1;
        }
        // The list's directory is the one the dialog shows above its
        // directory list; the name box follows the selection as usual.
        std::string path = DialogText(dlg, stc1) + "/" + name;
        // The run owns the new bitmap from here on. Picking a file also takes back an earlier
        // Clear, so OK means the file again.
        run->Show(KVMAKEBITMAPHANDLE(-1, path.c_str(), nullptr));
        *run->flags = 0;
        return 0;
    }
    return 0;
}

}  // namespace

// On entry a flag of 1 offers the Clear button, and on return 1 says that it was used. The path
// comes back empty after Cancel and after Clear, so the flag and the result tell the two apart.
// Both pointers may be null.
int PrsRunBitmapFileDialog(HWND parent, uint16_t* flags, std::string* path) {
    static bool registered = false;
    if (!registered) {
        win::RegisterResource(0, RT_DIALOG, MAKEINTRESOURCE(605), &FileTemplate(), sizeof(DLGTEMPLATE));
        registered = true;
    }
    // The hook writes through the pointer without a test, so it must point somewhere even when the
    // caller passes none.
    uint16_t ignored = 0;
    if (!flags) flags = &ignored;
    BitmapFileRun run;
    run.flags = flags;
    // Must be read before the dialog starts, as WM_INITDIALOG sets the flag to 0.
    run.offerClear = *flags == 1;
    char file[260] = {};
    char title[512] = {};
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = parent;
    ofn.hInstance = 0;
    ofn.lpstrFilter = "Bitmap Files (*.bmp)\0*.bmp\0\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrDefExt = "bmp";
    // The hook and template flags are what make GetOpenFileName use lpfnHook and lpTemplateName
    // below.
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    ofn.lCustData = reinterpret_cast<LPARAM>(&run);
    ofn.lpfnHook = &FileHook;
    ofn.lpTemplateName = MAKEINTRESOURCE(605);
    BOOL ok = GetOpenFileName(&ofn);
    // Normally the hook has emptied the run on WM_DESTROY and this does nothing; a bitmap still
    // loaded would be deleted here.
    run.Show(0);
    if (path) *path = ok && *flags != 1 ? file : "";
    return ok ? IDOK : IDCANCEL;
}

// Offers Clear. Returns 1 for OK and 2 for anything else, so a result of 1 with an empty path
// means the bitmap was cleared.
extern "C" KV_EXPORT int16_t PrsChooseBitmapFile(CWnd* parent, std::string* path) {
    uint16_t flags = 1;
    std::string chosen;
    int r = PrsRunBitmapFileDialog(parent ? parent->m_hWnd : 0, &flags, &chosen);
    if (path) *path = r == IDOK ? chosen : "";
    return r == IDOK ? 1 : 2;
}

// ---------------------------------------------------------------- editor

namespace {

const std::vector<DLGITEMTEMPLATE>& EditorItems() {
    static const std::vector<DLGITEMTEMPLATE> items = [] {
        std::vector<DLGITEMTEMPLATE> v;
        // The controls shared by the property editors come first; this dialog's own follow below
        // them.
        AddFrameItems(&v);
        v.push_back({"STATIC", "&Resource:", kStatic, kLabel, 7, 68, 50, 10});
        v.push_back({"COMBOBOX", "", kPrsBmpResource, kDropList | CBS_SORT, 60, 66, 100, 90});
        v.push_back({"STATIC", "&Mode:", kStatic, kLabel, 7, 84, 50, 10});
        v.push_back({"COMBOBOX", "", kPrsBmpMode, kDropList | CBS_SORT, 60, 82, 100, 90});
        v.push_back({"STATIC", "N&ew Resource Name:", kStatic, kLabel, 7, 100, 80, 10});
        v.push_back({"EDIT", "", kPrsBmpNewName, kEdit, 90, 98, 70, 12});
        v.push_back({"BUTTON", "&New...", kPrsBmpNew, kPush, 7, 116, 50, 14});
        v.push_back({"BUTTON", "&Delete", kPrsBmpDelete, kPush, 62, 116, 50, 14});
        v.push_back({"STATIC", "", kPrsBmpPreviewFrame, kChild | SS_BLACKFRAME, 168, 66, 75, 64});
        v.push_back({"BUTTON", "OK", IDOK, kDefPush, 83, 138, 50, 14});
        v.push_back({"BUTTON", "Cancel", IDCANCEL, kPush, 138, 138, 50, 14});
        v.push_back({"BUTTON", "&Apply", kPrsEdApply, kPush, 193, 138, 50, 14});
        return v;
    }();
    return items;
}

const DLGTEMPLATE& EditorTemplate() {
    static const DLGTEMPLATE t{kModalStyle,  0, 0, kFrameWidth, 158, "Edit Bitmap Properties", kFontFace, kFontPoints,
                               EditorItems()};
    return t;
}

// False means the property could not be read; a property without a value gives true and an empty
// text. The call hands back an allocated block, which is copied and then freed with its tag.
bool ReadText(PrsOb* ob, const std::string& name, std::string* text) {
    void* block = nullptr;
    if (PRSGETPROPERTY(ob, 0, 0, name.c_str(), kPrsFormatText | 0x400, &block, sizeof block) < 0) return false;
    *text = block ? static_cast<const char*>(block) : "";
    if (block) KVFREEMEMORY(&block, kPrsValueCopyTag);
    return true;
}

// Gives an empty string for a negative row, which is what CB_GETCURSEL returns with nothing
// selected, so callers can pass its result straight in.
std::string ComboText(HWND combo, int at) {
    char text[kPrsMaxDottedName + 1] = {};
    if (at < 0 || ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text)) == CB_ERR)
        return {};
    return text;
}

// Edits the BitmapName, Flags.Mode and Flags.From parts of one bitmap property. Rows of the
// resource list carry their PrsOb pointer as item data, and a pointer is passed through
// PrsObFromPointer before use because the object may have been deleted since. New and Delete act
// on the project at once, without waiting for OK.
class CPrsBitmapDlg : public CPrsEditorDlg {
public:
    CPrsBitmapDlg(const char* property, PrsOb* ob, HWND parent, CPrsPropertiesDlg* window, int16_t tx)
        : CPrsEditorDlg(&EditorTemplate(), parent, property, ob, window, tx, kPrsTypeBitMap, "Bitmap Dialog") {}

protected:
    bool OnInitDialog() override {
        // Reset before the base class starts, so that the first FillResources of this run fills
        // the new, empty list.
        resources_ = 0;
        CPrsEditorDlg::OnInitDialog();
        // With a mirror object, resources can be neither made nor deleted here. Otherwise New
        // waits until a name has been typed.
        if (selector.propertiesWindow && selector.propertiesWindow->mirror) {
            ::ShowWindow(Item(kPrsBmpNew), SW_HIDE);
            ::ShowWindow(Item(kPrsBmpDelete), SW_HIDE);
        } else {
            ::EnableWindow(Item(kPrsBmpNew), FALSE);
        }
        ::SendMessage(Item(kPrsBmpNewName), EM_LIMITTEXT, kMaxNewName, 0);
        return true;
    }

    void LoadValues(PrsOb* ob, const std::string& property) override {
        // Values can be loaded more than once, but the preview needs only one window.
        if (!preview_.Window()) preview_.Create(Item(kPrsBmpPreviewFrame));
        // Both lists must be filled before a row can be selected in them.
        FillResources();
        FillModes(ob, property);
        std::string name;
        if (ReadText(ob, property + kBitmapNameSuffix, &name)) {
            if (name.empty()) name = kNone;
            int at = static_cast<int>(::SendMessage(Item(kPrsBmpResource), CB_FINDSTRING, static_cast<WPARAM>(-1),
                                                    reinterpret_cast<LPARAM>(name.c_str())));
            ::SendMessage(Item(kPrsBmpResource), CB_SETCURSEL, static_cast<WPARAM>(at), 0);
            int32_t mode = 0;
            if (PRSGETPROPERTY(ob, 0, 0, (property + kModeSuffix).c_str(), kPrsFormatRaw, &mode, sizeof mode) >= 0)
                ::SendMessage(Item(kPrsBmpMode), CB_SETCURSEL, static_cast<WPARAM>(mode), 0);
        }
        // Selecting a row with CB_SETCURSEL sends no CBN_SELCHANGE, so preview and Delete button
        // are brought up to date by hand.
        ShowChosenResource();
    }

    // Written to the property set alone: a mirror object of the properties
    // window never receives them.
    void WriteValues(PrsOb* ob, const std::string& property) override {
        HWND list = Item(kPrsBmpResource);
        std::string name = ComboText(list, static_cast<int>(::SendMessage(list, CB_GETCURSEL, 0, 0)));
        // The visible word is turned back into the empty name that the property uses.
        if (strcasecmp(name.c_str(), kNone) == 0) name.clear();
        PRSSETPROPERTY(ob, 0, 0, (property + kBitmapNameSuffix).c_str(), kPrsFormatText, name.c_str());
        int16_t mode = static_cast<int16_t>(::SendMessage(Item(kPrsBmpMode), CB_GETCURSEL, 0, 0));
        // With no row selected the index is -1, and the stored mode is left alone.
        if (mode >= 0) PRSSETPROPERTY(ob, 0, 0, (property + kModeSuffix).c_str(), kPrsFormatRaw, &mode);
        int16_t from = From();
        PRSSETPROPERTY(ob, 0, 0, (property + kFromSuffix).c_str(), kPrsFormatRaw, &from);
    }

    // Only the controls that change the property follow self. New and Delete have their own
    // conditions, set by typing and by the selection.
    void EnableOwn(bool self) override {
        for (UINT id :
             {static_cast<UINT>(kPrsEdApply), static_cast<UINT>(kPrsBmpResource), static_cast<UINT>(kPrsBmpMode)})
            ::EnableWindow(Item(id), self);
    }

    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        UINT id = LOWORD(wParam);
        UINT code = HIWORD(static_cast<DWORD>(lParam));
        if (id == kPrsBmpResource && code == CBN_SELCHANGE) {
            ShowChosenResource();
            return true;
        }
        if (id == kPrsBmpNewName && code == EN_CHANGE) {
            // The text is kept in newName_ for OnNew, and New can be pressed only while it is not
            // empty.
            char text[kMaxNewName + 1] = {};
            ::GetWindowText(Item(kPrsBmpNewName), text, sizeof text);
            newName_ = text;
            ::EnableWindow(Item(kPrsBmpNew), !newName_.empty());
            return true;
        }
        if (id == kPrsBmpNew && code == BN_CLICKED) {
            OnNew();
            return true;
        }
        if (id == kPrsBmpDelete && code == BN_CLICKED) {
            OnDelete();
            return true;
        }
        return CPrsEditorDlg::OnCommand(wParam, lParam);
    }

    void OnOK() override {
        CPrsEditorDlg::OnOK();
        Release();
    }
    void OnCancel() override {
        Release();
        CPrsEditorDlg::OnCancel();
    }

private:
    HWND Item(UINT id) const { return ::GetDlgItem(m_hWnd, static_cast<int>(id)); }

    // Null without an object, and callers test for that.
    PrsOb* Project() const { return object ? object->FindProject() : nullptr; }

    void FillResources() {
        if (resources_++) return;  // filled once; New and Delete keep it current
        HWND list = Item(kPrsBmpResource);
        ::SendMessage(list, CB_RESETCONTENT, 0, 0);
        if (PrsOb* project = Project())
            for (PrsOb* child : project->children) {
                // Objects marked deleted stay among the project's children, so they are skipped
                // here.
                if (child->IsDeleted() || child->BaseClass() != kPrsClassResource) continue;
                std::string name = child->Name();
                auto at =
                    static_cast<int>(::SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
                // The list is sorted, so a new row may land anywhere; only the index returned
                // tells where its data belongs.
                if (at >= 0)
                    ::SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(child));
            }
        auto at = static_cast<int>(::SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kNone)));
        // The value -1 cannot be mistaken for an object pointer, and ChosenResource tests for it.
        if (at >= 0) ::SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(-1));
    }

    // The names come from the property's definition as one string separated by commas. "Fit,Tile,"
    // gives two rows: after the last comma the rest is empty and is passed over.
    void FillModes(PrsOb* ob, const std::string& property) {
        HWND list = Item(kPrsBmpMode);
        ::SendMessage(list, CB_RESETCONTENT, 0, 0);
        int16_t id = -1;
        PrsPropertyDef def{};
        if (PRSENUMPROPERTYDEF(ob, &id, (property + kModeSuffix).c_str(), &def, nullptr, 0) < 0 || !def.list) return;
        std::string items = static_cast<const char*>(def.list);
        size_t from = 0;
        while (from <= items.size()) {
            size_t comma = items.find(',', from);
            std::string item = items.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            if (!item.empty()) ::SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }

    // Null stands for no selection, for the None row and for an object that no longer exists.
    PrsOb* ChosenResource() const {
        HWND list = Item(kPrsBmpResource);
        int at = static_cast<int>(::SendMessage(list, CB_GETCURSEL, 0, 0));
        if (at < 0) return nullptr;
        LRESULT data = ::SendMessage(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
        if (data == -1) return nullptr;
        return PrsObFromPointer(reinterpret_cast<void*>(data));
    }

    // Goes by the text and not the item data, so a row whose object has gone still counts as
    // chosen. No selection counts as None.
    bool NoneChosen() const {
        HWND list = Item(kPrsBmpResource);
        std::string text = ComboText(list, static_cast<int>(::SendMessage(list, CB_GETCURSEL, 0, 0)));
        return text.empty() || strcasecmp(text.c_str(), kNone) == 0;
    }

    void Release() {
        preview_.SetBitmap(0);
        // A resource deleted in the meantime must not be touched, so the pointer is checked first.
        // With held_ cleared, a second call does nothing.
        if (held_ && PrsObFromPointer(held_)) PRSRELEASEBITMAPHANDLE(held_);
        held_ = nullptr;
    }

    void ShowChosenResource() {
        ::EnableWindow(Item(kPrsBmpDelete), !NoneChosen());
        // The old handle is given back before a new one is taken, so at most one is held at a
        // time.
        Release();
        if (PrsOb* resource = ChosenResource()) {
            int32_t handle = 0;
            if (PRSGETBITMAPHANDLE(resource, &handle) >= 0) {
                // Remembered only when the call succeeded, so that Release gives back just what
                // was taken. The bitmap handle is the low word of the result.
                held_ = resource;
                preview_.SetBitmap(static_cast<HBITMAP>(LOWORD(handle)));
            }
        }
        if (preview_.Window()) ::InvalidateRect(preview_.Window(), nullptr, TRUE);
    }

    // Puts the cursor back in the name box after the message, so the name can be corrected at
    // once.
    void Refuse(const char* message) {
        ::MessageBox(m_hWnd, message, kCaption, MB_ICONSTOP);
        ::SetFocus(Item(kPrsBmpNewName));
    }

    // Checks the name, asks for a file, then creates the resource in the project and selects it.
    // Nothing is created if the file dialog is cancelled.
    void OnNew() {
        PrsOb* project = Project();
        if (newName_.empty()) return Refuse("Must enter a resource name...");
        PrsOb* existing = nullptr;
        std::string missing;
        // Any object found under this name blocks it, not just another resource.
        if (project && project->LocatePath(newName_.c_str(), &existing, &missing) >= 0 && existing)
            return Refuse("Resource name already exists...");
        // A flag of 0 hides the Clear button, as a new resource needs a file.
        uint16_t flags = 0;
        std::string path;
        if (PrsRunBitmapFileDialog(m_hWnd, &flags, &path) != IDOK) return;
        ::EnableWindow(Item(kPrsBmpNew), FALSE);
        PrsOb* resource = nullptr;
        if (!project ||
            PRSCREATEOBJECT(project, newName_.c_str(), kPrsClassResource, nullptr, 0, nullptr, &resource) < 0 ||
            !resource)
            return;
        PRSSETPROPERTY(resource, 0, 0, "StrVal", kPrsFormatText, path.c_str());
        // The raw format is given an address and not a value, so these have to be variables of the
        // right width.
        int16_t type = kResourceTypeBmp, action = kActionLoadFile;
        PRSSETPROPERTY(resource, 0, 0, "ResourceType", kPrsFormatRaw, &type);
        PRSSETPROPERTY(resource, 0, 0, "ActionCode", kPrsFormatRaw, &action);
        HWND list = Item(kPrsBmpResource);
        // Must come before the name box is emptied: that sends EN_CHANGE, and OnCommand then sets
        // newName_ to the empty text.
        auto at = static_cast<int>(::SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(newName_.c_str())));
        if (at >= 0) {
            ::SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(resource));
            ::SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        }
        ::SetWindowText(Item(kPrsBmpNewName), "");
        ShowChosenResource();
    }

    // Every bitmap property of every listed object that names the resource
    // loses the name before the resource goes.
    void OnDelete() {
        if (NoneChosen()) return;
        PrsOb* resource = ChosenResource();
        HWND list = Item(kPrsBmpResource);
        // Row and name are noted now; the name is compared in the loop and the row is removed at
        // the end.
        int chosen = static_cast<int>(::SendMessage(list, CB_GETCURSEL, 0, 0));
        std::string name = ComboText(list, chosen);
        int count = static_cast<int>(::SendMessage(selector.objectCombo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            PrsOb* ob = PrsObFromPointer(reinterpret_cast<void*>(
                ::SendMessage(selector.objectCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
            if (!ob) continue;
            // Property ids lie in two ranges, one from 0 and one from kPrsFirstSubId. Each is
            // walked until the call finds no further definition.
            for (int16_t first : {int16_t{0}, kPrsFirstSubId})
                for (int16_t id = first;; ++id) {
                    // The call takes the id by address and may change it, so it gets a copy and
                    // the loop counter stays in step.
                    int16_t at = id;
                    PrsPropertyDef def{};
                    char full[kPrsMaxDottedName + 1] = {};
                    if (PRSENUMPROPERTYDEF(ob, &at, nullptr, &def, full, sizeof full) < 0) break;
                    if (def.type != kPrsTypeBitMap) continue;
                    std::string named;
                    std::string property = std::string(full) + kBitmapNameSuffix;
                    // Names are compared without regard to case, and properties naming another
                    // resource keep their value.
                    if (ReadText(ob, property, &named) && strcasecmp(named.c_str(), name.c_str()) == 0)
                        PRSSETPROPERTY(ob, 0, 0, property.c_str(), kPrsFormatText, "");
                }
        }
        // The bitmap handle goes back while the resource still exists; after the deletion Release
        // could no longer do it.
        Release();
        if (resource) PRSDELETEOBJECT(resource);
        ::SendMessage(list, CB_DELETESTRING, static_cast<WPARAM>(chosen), 0);
        // Looked up again, since its place in the sorted list may have moved when the row was
        // removed.
        int none = static_cast<int>(
            ::SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(kNone)));
        ::SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(none), 0);
        ShowChosenResource();
    }

    CPrsBitmapPreview preview_;
    // The resource whose bitmap handle is out on loan to the preview, or null. It is not owned.
    PrsOb* held_ = nullptr;
    std::string newName_;
    // Counts the calls of FillResources; anything but 0 means the list is already filled.
    int resources_ = 0;
};

}  // namespace

// Returns 1 only for OK. A dead object and a cancelled dialog both give 0.
extern "C" KV_EXPORT int16_t PrsEditBitmapProperty(const char* property, PrsOb* object, CWnd* parent,
                                                   CPrsPropertiesDlg* window, int16_t transaction) {
    if (!PrsObFromPointer(object)) return 0;
    auto dialog = std::make_unique<CPrsBitmapDlg>(property, object, parent ? parent->m_hWnd : 0, window, transaction);
    return dialog->DoModal() == IDOK ? 1 : 0;
}

// ---------------------------------------------------------------- Select Resource

namespace {

const std::vector<DLGITEMTEMPLATE>& SelectItems() {
    static const std::vector<DLGITEMTEMPLATE> items = {
        {"STATIC", "Resource / FileName:", kStatic, kLabel, 7, 8, 90, 10},
        {"COMBOBOX", "", kPrsSelResourceCombo, kChild | CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 7,
         20, 110, 80},
        {"STATIC", "", kPrsBmpPreviewFrame, kChild | SS_BLACKFRAME, 7, 38, 110, 60},
        {"BUTTON", "OK", IDOK, kDefPush, 124, 20, 50, 14},
        {"BUTTON", "Cancel", IDCANCEL, kPush, 124, 38, 50, 14},
    };
    return items;
}

const DLGTEMPLATE& SelectTemplate() {
    static const DLGTEMPLATE t{kModalStyle, 0, 0, 182, 106, "Select Resource", kFontFace, kFontPoints, SelectItems()};
    return t;
}

// Lets the user pick one of the project's resources and hands back only its name; it changes
// nothing in the project. The preview borrows bitmap handles just as in the editor, but there is
// no None row.
class CPrsSelectResourceDlg : public CDialog {
public:
    CPrsSelectResourceDlg(HWND parent, PrsOb* project)
        : CDialog(&SelectTemplate(), CWnd::FromHandle(parent)), project_(project) {}

    // Set by OnOK alone, so it stays empty after Cancel, and also when OK finds no row selected.
    std::string chosen;

protected:
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        HWND list = Item();
        // Without a project the list stays empty and the dialog still opens.
        if (project_)
            for (PrsOb* child : project_->children) {
                if (child->IsDeleted() || child->BaseClass() != kPrsClassResource) continue;
                std::string name = child->Name();
                auto at =
                    static_cast<int>(::SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
                if (at >= 0)
                    ::SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(child));
            }
        ::SendMessage(list, CB_SETCURSEL, 0, 0);
        // The preview needs its window before the first bitmap is shown. The selection made just
        // above sends no notification, so ShowChosen is called directly.
        preview_.Create(::GetDlgItem(m_hWnd, kPrsBmpPreviewFrame));
        ShowChosen();
        return true;
    }
    bool OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == kPrsSelResourceCombo && HIWORD(static_cast<DWORD>(lParam)) == CBN_SELCHANGE) {
            ShowChosen();
            return true;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
    void OnOK() override {
        // The borrowed bitmap goes back before the dialog ends, on OK as on Cancel.
        Release();
        HWND list = Item();
        chosen = ComboText(list, static_cast<int>(::SendMessage(list, CB_GETCURSEL, 0, 0)));
        EndDialog(IDOK);
    }
    void OnCancel() override {
        Release();
        EndDialog(IDCANCEL);
    }

private:
    HWND Item() const { return ::GetDlgItem(m_hWnd, kPrsSelResourceCombo); }
    void Release() {
        preview_.SetBitmap(0);
        if (held_ && PrsObFromPointer(held_)) PRSRELEASEBITMAPHANDLE(held_);
        held_ = nullptr;
    }
    void ShowChosen() {
        // Comes before the test for a selection, so that with no row, or with a resource that
        // yields no bitmap, the preview is empty and nothing is held.
        Release();
        HWND list = Item();
        int at = static_cast<int>(::SendMessage(list, CB_GETCURSEL, 0, 0));
        if (at < 0) return;
        PrsOb* resource =
            PrsObFromPointer(reinterpret_cast<void*>(::SendMessage(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
        int32_t handle = 0;
        if (resource && PRSGETBITMAPHANDLE(resource, &handle) >= 0) {
            // Set only when a handle was really handed out, so Release has something to give back.
            held_ = resource;
            preview_.SetBitmap(static_cast<HBITMAP>(LOWORD(handle)));
        }
    }

    PrsOb* project_;
    PrsOb* held_ = nullptr;
    CPrsBitmapPreview preview_;
};

}  // namespace

// Returns the dialog's result. The caller's name is written only on OK and otherwise keeps its old
// text; it may be null, and so may the object, which gives an empty list.
int PrsRunSelectResourceDlg(HWND parent, PrsOb* object, std::string* name) {
    CPrsSelectResourceDlg dialog(parent, object ? object->FindProject() : nullptr);
    int r = static_cast<int>(dialog.DoModal());
    if (r == IDOK && name) *name = dialog.chosen;
    return r;
}
