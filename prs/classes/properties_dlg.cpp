// The properties window and its modal variant (properties_dlg.h).
#include "properties_dlg.h"

#include <array>
#include <cstring>
#include <vector>

#include "bitmap_editor.h"
#include "class_procs.h"
#include "kv/ascii.h"
#include "kv/grid.h"
#include "kvlib/app.h"
#include "kvlib/memory.h"
#include "kvprs/prs.h"
#include "kvwrap/wrappers.h"
#include "object_combo.h"
#include "prop_editors.h"
#include "prs_db.h"
#include "prs_module.h"
#include "prs_ob.h"
#include "value_formats.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

using namespace prsdlg;

// Split by SplitItems into the two entries of a Boolean's list. ShowRow picks the entry by
// matching it against the value's own text, so the words matter and not just their order.
constexpr char kBooleanItems[] = "True,False";
constexpr char kFolderCaptionSuffix[] = " Folder Properties";
constexpr uint16_t kEditPropertyFormat = kPrsFormatText | 0x1000;
// Added to the format by OnEditProperty for a property without sub-properties.
constexpr uint16_t kValueAlone = 0x0400;
// The grid: no headers, no new row, no moving or sizing, fixed row height.
constexpr uint32_t kGridStyle = 0x300947D8;
constexpr int16_t kValueColumnWidth = 1000;
// In pixels. DefineGrid gives the name column width 0 when its computed width falls below this.
constexpr int16_t kMinNameColumnWidth = 22;
// The grid counts rows and columns from 1, while rows_ counts rows from 0. Code that crosses
// between the two adds or subtracts 1.
constexpr int32_t kNameColumn = 1, kValueColumn = 2;

// ---------------------------------------------------------------- templates
std::vector<DLGITEMTEMPLATE> WindowItems(bool modal) {
    std::vector<DLGITEMTEMPLATE> v;
    v.push_back({"COMBOBOX", "", kPrsPropObjects, kDropList, 2, 2, 110, 90});
    v.push_back({"BUTTON", "Expand", kPrsPropExpand, kPush, 114, 2, 44, 13});
    v.push_back({"EDIT", "", kPrsPropEdit, kEdit, 2, 17, 140, 12});
    // Takes the same rectangle as the edit above and starts hidden. ShowRow shows one of the two,
    // depending on the type of the property.
    v.push_back({"COMBOBOX", "", kPrsPropList, kDropList & ~WS_VISIBLE, 2, 17, 140, 90});
    v.push_back({"BUTTON", "...", kPrsPropDots, kPush, 144, 17, 14, 12});
    // The modal grid is shorter, ending at 32 + 150 = 182, to leave room for the buttons at 186.
    // The other variant ends at 198 of 200.
    v.push_back({kGridClassName, "", kPrsPropGrid, kChild | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 2, 32, 156,
                 static_cast<int16_t>(modal ? 150 : 166)});
    // The default button, placed outside the visible area so that Enter presses it. OnCommand
    // answers by moving the focus to the grid, and the edit, on losing the focus, applies its
    // text.
    v.push_back({"BUTTON", "", kPrsPropToGrid, kDefPush, -200, -200, 10, 10});
    if (modal) {
        v.push_back({"BUTTON", "OK", kPrsPropOk, kPush, 2, 186, 36, 14});
        v.push_back({"BUTTON", "Cancel", kPrsPropCancel, kPush, 42, 186, 36, 14});
        v.push_back({"BUTTON", "&Apply", kPrsPropApply, kPush, 82, 186, 36, 14});
        v.push_back({"BUTTON", "&Help", kPrsPropHelp, kPush, 122, 186, 36, 14});
    }
    return v;
}

const DLGTEMPLATE& WindowTemplate() {
    // Built on the first call and kept until the program ends, so the returned reference and the
    // item list stay valid for any number of windows.
    static const std::vector<DLGITEMTEMPLATE> items = WindowItems(false);
    static const DLGTEMPLATE t{WS_CHILD | WS_VISIBLE, 0, 0, 160, 200, "", kFontFace, kFontPoints, items};
    return t;
}

const DLGTEMPLATE& FolderTemplate() {
    static const std::vector<DLGITEMTEMPLATE> items = WindowItems(true);
    static const DLGTEMPLATE t{kModalStyle, 0, 0, 160, 204, "Folder Properties", kFontFace, kFontPoints, items};
    return t;
}

const DLGITEMTEMPLATE kEditPropertyItems[] = {
    {"EDIT", "", kPrsEditPropertyText, kChild | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, 7,
     7, 226, 90},
    {"BUTTON", "OK", IDOK, kDefPush, 127, 102, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, kPush, 183, 102, 50, 14},
};
const DLGTEMPLATE kEditPropertyTemplate{kModalStyle,       0, 0, 240, 122, "Edit Property", kFontFace, kFontPoints,
                                        kEditPropertyItems};

// The name may fill its whole array without a terminating zero, so the length is bounded by the
// array size.
std::string NameOf(const PrsPropertyDef& def) { return std::string(def.name, strnlen(def.name, sizeof def.name)); }

// Cuts at commas and keeps empty pieces: "a,,b" gives "a", "" and "b", and an empty string gives
// one empty item. A null pointer gives no items at all. Blanks are not trimmed.
std::vector<std::string> SplitItems(const char* text) {
    std::vector<std::string> items;
    if (!text) return items;
    std::string item;
    for (const char* p = text;; ++p) {
        if (*p == ',' || *p == '\0') {
            items.push_back(item);
            item.clear();
            if (!*p) break;
        } else {
            item += *p;
        }
    }
    return items;
}

// Read through the store's worker rather than the export: the grid asks for
// its cells at every paint, and a value that cannot be read shows as such in
// its cell instead of raising the error box each time.
bool ReadValue(PrsOb* ob, int16_t id, uint16_t format, std::string* text) {
    // Receives a block that this function has to free. Both the failing and the successful path
    // below release it with the same tag, and *text is left untouched on failure.
    void* block = nullptr;
    if (!PrsObFromPointer(ob)) return false;
    int16_t rc;
    // An exception counts as a failed read, so it cannot escape into the grid's painting code.
    try {
        rc = ob->GetProperty(id, 0, &block, sizeof block, format);
    } catch (...) {
        rc = -1;
    }
    if (rc < 0) {
        // A failed call may still have left a block behind, so it is freed here too.
        if (block) KVFREEMEMORY(&block, kPrsValueCopyTag);
        return false;
    }
    *text = block ? static_cast<const char*>(block) : "";
    if (block) KVFREEMEMORY(&block, kPrsValueCopyTag);
    return true;
}

// The object shown, as the rows read it.
class ObjectSource : public PrsPropertySource {
public:
    // Borrows the object. ShowObject makes a new source for each object it shows and drops the old
    // one first.
    explicit ObjectSource(PrsOb* ob) : ob_(ob) {}
    // A negative result from the export means there is no such property. The full dotted name is
    // optional, and callers that do not need it pass null.
    bool Find(int16_t* id, const char* name, PrsPropertyDef* def, std::string* fullName) override {
        char full[kPrsMaxDottedName + 1] = {};
        if (PRSENUMPROPERTYDEF(ob_, id, name, def, full, sizeof full) < 0) return false;
        if (fullName) *fullName = full;
        return true;
    }
    // The same format as ShowRow uses, so the text in the grid and the text in the edit agree.
    bool ReadText(int16_t id, std::string* text) override { return ReadValue(ob_, id, kPrsRowTextFormat, text); }

private:
    PrsOb* ob_;
};

// The screen's logical pixels per inch, read once.
POINT PixelsPerInch() {
    // The static initialiser runs once, on the first call. The device context of window 0 is the
    // whole screen's, and it has to be released again.
    static const POINT ppi = [] {
        HDC dc = GetDC(0);
        POINT p{static_cast<int16_t>(GetDeviceCaps(dc, LOGPIXELSX)),
                static_cast<int16_t>(GetDeviceCaps(dc, LOGPIXELSY))};
        ReleaseDC(0, dc);
        return p;
    }();
    return ppi;
}

}  // namespace

// ---------------------------------------------------------------- the grid
class CPrsPropertyGrid : public KVGRID {
public:
    // The owner holds this grid in grid_ and so outlives it, which makes the plain back pointer
    // sufficient.
    explicit CPrsPropertyGrid(CPrsPropertiesDlg* owner) : owner_(owner) {}

    int16_t OnGetRow(KVGRIDINFO*, KVGRIDROW* row) override {
        // Rows count from 1, so the row equal to Count() is still valid. With 12 rows a request
        // for row 13 is set back to 12 and answered with -1; with no rows it is set back to 0.
        if (row && row->row > owner_->Rows().Count()) {
            row->row = owner_->Rows().Count();
            return -1;
        }
        return 0;
    }
    int16_t OnGetCell(KVGRIDINFO*, KVGRIDCELL* cell) override {
        if (!cell) return -1;
        // The grid keeps the pointer until it has drawn the cell; a ring of
        // texts outlives the cells of any screenful.
        std::string& text = texts_[next_++ % texts_.size()];
        // Grid row 1 is row 0 of the list. Writing to a slot invalidates the text handed out from
        // it 512 calls earlier.
        text = owner_->CellText(cell->row - 1, cell->col);
        cell->text = text.data();
        return 0;
    }
    // Values are edited in the window's own controls, never in the cells.
    int16_t OnBeginEdit(int32_t, int32_t) override { return -1; }
    void OnSelChanged(KVGRIDINFO* info) override {
        // From the grid's count to the list's. A grid row of 0 becomes -1, which ShowRow takes as
        // no row at all.
        if (info) owner_->OnRowSelected(info->row1 - 1);
    }
    // A row is picked as a whole: a click on a value keeps the current cell
    // in the name column, or the grid would scroll the names away to bring
    // the value column, wider than any window, into view.
    int16_t OnCellChanging(KVGRIDINFO* info) override {
        if (info) info->col2 = kNameColumn;
        return 0;
    }
    int16_t OnGridKeyDown(uint16_t key, uint16_t, uint16_t) override {
        // The key codes of the letters equal their capital ASCII codes, so OnGridKey can pass them
        // on as characters to search for.
        if (key == VK_F2 || (key >= 'A' && key <= 'Z')) {
            owner_->OnGridKey(key);
            return -1;
        }
        // Any other key that types something means the developer wants to
        // write a value: it goes to the value's control. Letters stay in the
        // grid for the jump to a row.
        if (TypesAValue(key)) {
            owner_->OnGridKey(VK_F2);
            return -1;
        }
        return 0;
    }
    // Accepts the digits of the main row, the numeric keypad from 0 to the divide key with its
    // operators, and the two code ranges of punctuation keys. Arrows, Tab, Enter and the function
    // keys fall outside and stay with the grid.
    static bool TypesAValue(uint16_t key) {
        return (key >= '0' && key <= '9') || (key >= VK_NUMPAD0 && key <= VK_DIVIDE) || (key >= 0xBA && key <= 0xC0) ||
               (key >= 0xDB && key <= 0xDF);
    }
    void OnGridLButtonDblClk(uint16_t, POINT pt) override {
        KVGRIDCELL cell{};
        // The structure carries the point into the query in its row and column fields, and the
        // same fields bring back the cell found there.
        cell.row = static_cast<uint16_t>(pt.y);
        cell.col = static_cast<uint16_t>(pt.x);
        ::SendMessage(m_hWnd, KVGRIDMSG_GET, KVGRIDGET_CELLATPOINT, reinterpret_cast<LPARAM>(&cell));
        // Anything below row 1 is not a data row. The column is passed on unchanged, because it
        // decides between expanding and editing.
        if (cell.row >= 1) owner_->OnGridDoubleClick(cell.row - 1, cell.col);
    }

private:
    CPrsPropertiesDlg* owner_;
    std::array<std::string, 512> texts_;
    size_t next_ = 0;
};

// ---------------------------------------------------------------- the window
std::string PrsHelpFileOf(PrsOb* object) {
    // Gives the help path, a backslash and the file name. When the object is not valid, the
    // environment cannot be read or the path is empty, the result is the bare file name.
    std::string file;
    if (PrsObFromPointer(object)) {
        AppEnvBlock env{};
        if (KVGETAPPENV(object->set->AppHandle(), &env) >= 0)
            file = std::string(env.HelpPath, strnlen(env.HelpPath, sizeof env.HelpPath));
    }
    if (!file.empty()) file += "\\";
    return file + kPrsHelpFile;
}

// The value edit: Escape restores the shown value when the key is released.
LRESULT PrsValueEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A plain window procedure has no object of its own, so the dialog is looked up from the
    // parent window. Without one there is no saved procedure to call either, and the default
    // handling applies.
    auto* dialog = dynamic_cast<CPrsPropertiesDlg*>(CWnd::FromHandlePermanent(::GetParent(hwnd)));
    if (!dialog) return DefWindowProc(hwnd, msg, wParam, lParam);
    if (msg == WM_KEYUP && wParam == VK_ESCAPE) dialog->RestoreEdit();
    // The key goes on to the edit's own procedure as well, which OnInitDialog saved when it put
    // this one in its place.
    return CallWindowProc(dialog->editProc_, hwnd, msg, wParam, lParam);
}

// The grid merely stores the pointer here, so passing it before the dialog is fully constructed
// does no harm.
CPrsPropertiesDlg::CPrsPropertiesDlg() : grid_(std::make_unique<CPrsPropertyGrid>(this)) {}

CPrsPropertiesDlg::~CPrsPropertiesDlg() {
    // The control belongs to the dialog window and the grid object is just attached to it. The tie
    // is cut before grid_ is destroyed along with the other members.
    if (grid_ && grid_->m_hWnd) {
        grid_->Detach();
        grid_->m_attached = 0;
    }
}

HWND CPrsPropertiesDlg::OwnerWindow() const {
    // The modal variant, or one with a window to repaint, owns its sub-dialogs itself. The
    // modeless one is a child window, so the climb through its parents finds the top window that a
    // dialog needs as owner.
    if (repaintWindow || !modeless_) return m_hWnd;
    HWND top = m_hWnd;
    while (HWND parent = ::GetParent(top)) top = parent;
    return top;
}

bool CPrsPropertiesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The base class call comes first so that the edit exists. The replaced procedure is kept in
    // editProc_, since PrsValueEditProc hands every message of this dialog's edit on to it.
    if (HWND edit = ::GetDlgItem(m_hWnd, kPrsPropEdit))
        editProc_ = reinterpret_cast<WNDPROC>(
            ::SetWindowLong(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&PrsValueEditProc)));
    DefineGrid();
    // The modal variant has a fixed size and keeps the positions of its template.
    if (modeless_) Layout();
    return true;
}

void CPrsPropertiesDlg::DefineGrid() {
    HWND grid = ::GetDlgItem(m_hWnd, kPrsPropGrid);
    if (!grid) return;
    grid_->Attach(grid);
    grid_->m_attached = 1;
    POINT ppi = PixelsPerInch();
    KVGRIDDEF def = KvGridDefInitial();
    // Ties the control to this grid object, whose overrides then supply rows and cells on request.
    // No cell text is stored here, which is why the definition starts with no rows.
    def.userData = grid_.get();
    def.callback = grid_->m_callback;
    def.style = kGridStyle;
    // Sizes follow the screen's resolution. At 96 pixels per inch a row is 96 * 15 / 100 = 14
    // pixels high and the name column 96 * 12 / 10 = 115 wide.
    def.rowHeight = static_cast<int16_t>(ppi.y * 15 / 100);
    auto nameWidth = static_cast<int16_t>(ppi.x * 12 / 10);
    def.formatsOn = 1;
    def.ctrlISwitch = 1;
    def.rowCount = 0;
    def.colCount = 2;
    ::SendMessage(grid, KVGRIDMSG_DEFINE, 0, reinterpret_cast<LPARAM>(&def));
    // The order of the widths is the order of the columns, name first and value second. Both have
    // to be added between the define and the end-define message.
    for (int16_t width : {nameWidth < kMinNameColumnWidth ? int16_t{0} : nameWidth, kValueColumnWidth}) {
        KVGRIDCOLUMN column = KvGridColumnInitial();
        column.width = width;
        ::SendMessage(grid, KVGRIDMSG_ADDCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    }
    ::SendMessage(grid, KVGRIDMSG_ENDDEFINE, 0, 0);
}

// The object list and "Expand" on the first line, the edit (or list) and
// "..." on the second, the grid below.
void CPrsPropertiesDlg::Layout() {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    RECT list{}, expand{}, builder{}, edit{};
    // Gives a control's rectangle in client coordinates, converting its two corners separately,
    // because MoveWindow expects positions relative to the parent.
    auto place = [&](UINT id, RECT* rc) {
        ::GetWindowRect(::GetDlgItem(m_hWnd, static_cast<int>(id)), rc);
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rc->left));
        ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&rc->right));
    };
    place(kPrsPropObjects, &list);
    place(kPrsPropExpand, &expand);
    place(kPrsPropDots, &builder);
    place(kPrsPropEdit, &edit);
    // The margin is taken once, from where the template put the object list, and a negative value
    // means it is not yet known. Later calls reuse it, so it does not drift as the window changes
    // size.
    if (layoutOffset_ < 0) layoutOffset_ = list.left;
    int gap = layoutOffset_;
    int width = client.right - 2 * gap;
    int expandW = expand.right - expand.left, builderW = builder.right - builder.left;
    // A very small window would give negative sizes, so width and height are kept at 1 or more.
    auto move = [&](UINT id, int x, int y, int w, int h) {
        ::MoveWindow(::GetDlgItem(m_hWnd, static_cast<int>(id)), x, y, std::max(w, 1), std::max(h, 1), TRUE);
    };
    // The list takes what Expand leaves. With a client width of 300, a gap of 3 and a button of
    // 66, the inner width is 294, the list runs from 3 to 228 and the button starts at 231.
    move(kPrsPropObjects, gap, list.top, width - expandW - gap, list.bottom - list.top);
    move(kPrsPropExpand, client.right - gap - expandW, expand.top, expandW, expand.bottom - expand.top);
    move(kPrsPropEdit, gap, edit.top, width - builderW - gap, edit.bottom - edit.top);
    // Placed at the edit's position and width, so that switching between the two in ShowRow does
    // not shift the line.
    move(kPrsPropList, gap, edit.top, width - builderW - gap, list.bottom - list.top);
    move(kPrsPropDots, client.right - gap - builderW, builder.top, builderW, builder.bottom - builder.top);
    int gridTop = edit.bottom + gap;
    move(kPrsPropGrid, gap, gridTop, width, client.bottom - gridTop - gap);
}

LRESULT CPrsPropertiesDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The sender supplies a buffer of at least kPrsHelpKeywordSize bytes in lParam. A longer
    // keyword is cut, and the last byte is set because strncpy does not terminate a text that
    // fills its limit.
    if (msg == kPrsPropHelpKeyword) {
        if (auto* buffer = reinterpret_cast<char*>(lParam)) {
            std::string key = rows_.HelpKeyword(current_);
            std::strncpy(buffer, key.c_str(), kPrsHelpKeywordSize - 1);
            buffer[kPrsHelpKeywordSize - 1] = '\0';
        }
        return 1;
    }
    // Escape does not end the modal variant (its Cancel is a button of its
    // own), but closing it does.
    if (msg == WM_CLOSE && !modeless_) {
        EndDialog(0);
        return 0;
    }
    if (msg == WM_SIZE && modeless_) {
        // The base class handles the new size first, then the controls are arranged for it.
        LRESULT r = CDialog::WindowProc(msg, wParam, lParam);
        Layout();
        return r;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

bool CPrsPropertiesDlg::ShowObject(PrsOb* object) {
    HWND objects = ::GetDlgItem(m_hWnd, kPrsPropObjects);
    // Everything belonging to the previous object is dropped before the new one is examined, so a
    // failure below leaves an empty window and not a mixture of two objects.
    object_ = PrsObFromPointer(object);
    source_.reset();
    rows_.Clear();
    current_ = -1;
    PrsClassInfo info{};
    // The checks run in this order because each needs the one before: a valid pointer, then its
    // header, then its class.
    if (!object_ || PRSDEREFHDR(object_, &header_, nullptr) < 0 || PRSGETCLASSDEF(object_, &info) < 0) {
        object_ = nullptr;
        ResetGrid(-1);
        ::SendMessage(objects, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        ShowRow(-1);
        return false;
    }
    source_ = std::make_unique<ObjectSource>(object_);
    rows_.Load(source_.get());
    // Looks for the property that was selected last, so moving from one object to another keeps
    // the same property in view where both have it. Otherwise the first row is taken, or -1 when
    // there are no rows.
    int32_t row = rows_.Find(lastSelected_);
    if (row < 0 && rows_.Count() > 0) row = 0;
    ResetGrid(row);
    ShowRow(row);
    PrsSelectObjectInCombo(objects, object_, nullptr);
    SetCurrentCell(row);
    return true;
}

void CPrsPropertiesDlg::ResetGrid(int32_t current) {
    HWND grid = ::GetDlgItem(m_hWnd, kPrsPropGrid);
    ::SendMessage(grid, KVGRIDMSG_RESETROWS, 0, 1);
    if (current >= 0) SetCurrentCell(current);
}

void CPrsPropertiesDlg::SetCurrentCell(int32_t row) {
    if (row < 0) return;
    KVGRIDCELL cell{};
    cell.row = row + 1;
    // The name column: a value cell as current would scroll the names away.
    cell.col = kNameColumn;
    ::SendMessage(::GetDlgItem(m_hWnd, kPrsPropGrid), KVGRIDMSG_SET, KVGRIDSET_CURRENTCELL,
                  reinterpret_cast<LPARAM>(&cell));
}

void CPrsPropertiesDlg::RedrawRow(int32_t row) {
    // Makes the grid ask for the row's cells again, which reads the present value from the object.
    if (row >= 0) ::SendMessage(::GetDlgItem(m_hWnd, kPrsPropGrid), KVGRIDMSG_REDRAWROW, 0, row + 1);
}

std::string CPrsPropertiesDlg::CellText(int32_t row, int32_t column) {
    // A row outside the list gives an empty cell.
    if (!rows_.Valid(row)) return {};
    return column == kNameColumn ? rows_.NameCell(row) : rows_.ValueCell(row);
}

// Judges the row stored by ShowRow, not the grid's current cell, so it is meaningful once ShowRow
// has run.
bool CPrsPropertiesDlg::IsListRow() const {
    return currentRow_.def.type == kPrsTypeEnum || currentRow_.def.type == kPrsTypeBoolean;
}

void CPrsPropertiesDlg::ShowRow(int32_t row) {
    HWND edit = ::GetDlgItem(m_hWnd, kPrsPropEdit), list = ::GetDlgItem(m_hWnd, kPrsPropList);
    HWND builder = ::GetDlgItem(m_hWnd, kPrsPropDots), expand = ::GetDlgItem(m_hWnd, kPrsPropExpand);
    // An invalid row becomes -1, the mark the other methods test before they touch a property. The
    // controls then start from their most restricted state, with a read-only edit and both buttons
    // disabled, and the branches below open just what the row permits.
    current_ = rows_.Valid(row) ? row : -1;
    currentText_.clear();
    ::ShowWindow(list, SW_HIDE);
    ::ShowWindow(edit, SW_SHOW);
    ::ShowWindow(builder, SW_SHOW);
    ::SendMessage(edit, EM_SETREADONLY, 1, 0);
    ::EnableWindow(expand, FALSE);
    ::EnableWindow(builder, FALSE);
    if (current_ < 0) {
        currentRow_ = PrsPropertyRow{};
        ::SetWindowText(edit, "");
        ::SendMessage(edit, EM_SETMODIFY, 0, 0);
        return;
    }
    // A copy, so the methods that apply a value can keep using it without going back to the list.
    currentRow_ = rows_.Row(current_);
    // Remembered by name because row numbers differ between objects. ShowObject searches for it in
    // the next one.
    lastSelected_ = NameOf(currentRow_.def);
    rows_.Remember(currentRow_.def.name[0]);
    // The events row and a property with sub-properties have no text of their own to edit. The
    // edit stays empty and read-only, and at most the builder is enabled.
    if (currentRow_.id == kPrsEventsRowId || PrsRowHasSubProperties(currentRow_.def)) {
        ::SetWindowText(edit, "");
        ::EnableWindow(builder, PrsRowOffersBuilder(currentRow_));
    } else if (!ReadValue(object_, currentRow_.id, kPrsRowTextFormat, &currentText_)) {
        // Unreadable: only the builder may still change it.
        currentText_.clear();
        ::SetWindowText(edit, kPrsReadErrorText);
        ::EnableWindow(builder, PrsRowOffersBuilder(currentRow_));
    } else if (IsListRow()) {
        ::ShowWindow(edit, SW_HIDE);
        ::ShowWindow(builder, SW_HIDE);
        ::ShowWindow(list, SW_SHOW);
        ::SendMessage(list, CB_RESETCONTENT, 0, 0);
        // For an enumeration the definition carries its items as one comma-separated text. Without
        // that text the list stays empty and nothing is selected.
        const char* text =
            currentRow_.def.type == kPrsTypeBoolean ? kBooleanItems : static_cast<const char*>(currentRow_.def.list);
        std::vector<std::string> items = SplitItems(text);
        for (const std::string& item : items)
            ::SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        // The first item that begins with the value text, else the first.
        int chosen = 0;
        // The value may be just the start of an item: "1" picks the second of "0 - None,1 -
        // Single". Case is ignored, and an empty value matches the first item.
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].size() >= currentText_.size() &&
                kv::EqualNoCase(std::string_view(items[i]).substr(0, currentText_.size()), currentText_)) {
                chosen = static_cast<int>(i);
                break;
            }
        }
        ::SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    } else {
        ::SetWindowText(edit, currentText_.c_str());
        uint16_t flags = currentRow_.def.flags;
        ::EnableWindow(expand, !(flags & kPrsPropReadOnly));
        ::EnableWindow(builder, PrsRowOffersBuilder(currentRow_));
        // With a mirror set, a property that is not mirrored is locked in the edit too, since a
        // change would reach one of the two objects and not the other.
        bool readOnly = (flags & kPrsPropReadOnly) || (mirror && (flags & kPrsPropNotMirrored));
        ::SendMessage(edit, EM_SETREADONLY, readOnly ? 1 : 0, 0);
    }
    ::SendMessage(edit, EM_SETMODIFY, 0, 0);
}

int16_t CPrsPropertiesDlg::ApplyValue(PrsOb* object, int16_t id, const PrsPropertyDef* def, uint16_t format,
                                      const void* value) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return -1;
    PrsOb* twin = PrsObFromPointer(mirror);
    // Property 0 is the name, and the counterpart is found by a path of names. Renaming one side
    // would break that link, so it is refused while there is a mirror.
    if (twin && id == 0) return -1;
    int16_t rc = PRSSETPROPERTY(ob, id, 0, nullptr, format, value);
    // The value stays with this object alone when there is no mirror, when the object is the
    // project, or when the definition excludes mirroring.
    if (!twin || ob->BaseClass() == kPrsClassProject || (def && (def->flags & kPrsPropNotMirrored))) return rc;
    // The counterpart: the mirror itself for a Folder, else the object of the
    // same path below the mirror (the ancestors below the folder, outermost
    // first, joined with ".").
    PrsOb* counterpart = nullptr;
    if (ob->BaseClass() == kPrsClassFolder) {
        counterpart = twin;
    } else {
        std::string path;
        // Walks upward and puts each name in front. For a button inside a panel of the folder the
        // path is first "Button1" and then "Panel1.Button1"; the folder's own name is left out
        // because the search starts at the mirror.
        for (PrsOb* at = ob; at && at->BaseClass() != kPrsClassFolder; at = at->parentOb)
            path = path.empty() ? at->Name() : at->Name() + "." + path;
        PrsOb* found = nullptr;
        if (PRSEXLOCATEOBJECT(twin, path.c_str(), &found) >= 0) counterpart = PrsObFromPointer(found);
    }
    // The comparison avoids writing twice when the path leads back to the same object. The caller
    // gets the result of the first write, not of this one.
    if (counterpart && counterpart != ob) PRSSETPROPERTY(counterpart, id, 0, nullptr, format, value);
    return rc;
}

void CPrsPropertiesDlg::RefreshObjectEntry() {
    // Needs a shown object. Rebuilds the entry as name and class, such as "Button1 (Button)", or
    // the name alone when the class cannot be read.
    std::string text = object_->Name();
    PrsClassInfo info{};
    if (PRSGETCLASSDEF(object_, &info) >= 0)
        text += " (" + std::string(info.name, strnlen(info.name, sizeof info.name)) + ")";
    PrsSelectObjectInCombo(::GetDlgItem(m_hWnd, kPrsPropObjects), object_, text.c_str());
}

void CPrsPropertiesDlg::ApplyText(const std::string& text) {
    // A negative id is no property that could be written.
    if (!object_ || current_ < 0 || currentRow_.id < 0) return;
    // Row and id are kept in locals because setting a property can run other code, and ShowRow
    // replaces the current row's data.
    int32_t row = current_;
    int16_t id = currentRow_.id;
    ApplyValue(object_, id, &currentRow_.def, kPrsFormatText, text.c_str());
    if (id == 0) RefreshObjectEntry();
    RedrawRow(row);
    // Reads the value back from the object. The user sees what was really stored, including the
    // old value when the new text was refused.
    ShowRow(row);
}

void CPrsPropertiesDlg::ApplyFromEdit() {
    HWND edit = ::GetDlgItem(m_hWnd, kPrsPropEdit);
    // Leaving an untouched edit writes nothing. This also covers the rows whose value is chosen
    // from the list, where the edit is hidden.
    if (IsListRow() || !::IsWindowVisible(edit) || !::SendMessage(edit, EM_GETMODIFY, 0, 0)) return;
    // The text is fetched before applying, and the modified mark is cleared as well, so losing the
    // focus a second time while the value is being set does not apply it again.
    std::string text = CWnd::FromHandle(edit)->GetWindowText();
    ::SendMessage(edit, EM_SETMODIFY, 0, 0);
    ApplyText(text);
}

// currentText_ is the value as ShowRow last read it. Clearing the modified mark keeps the later
// loss of focus from writing the restored text back.
void CPrsPropertiesDlg::RestoreEdit() {
    HWND edit = ::GetDlgItem(m_hWnd, kPrsPropEdit);
    ::SetWindowText(edit, currentText_.c_str());
    ::SendMessage(edit, EM_SETMODIFY, 0, 0);
}

void CPrsPropertiesDlg::OnListChosen() {
    HWND list = ::GetDlgItem(m_hWnd, kPrsPropList);
    int at = static_cast<int>(::SendMessage(list, CB_GETCURSEL, 0, 0));
    if (at < 0) return;
    char text[256] = {};
    ::SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    ApplyText(text);
}

void CPrsPropertiesDlg::SelectRow(int32_t row) {
    if (!rows_.Valid(row)) return;
    SetCurrentCell(row);
    ShowRow(row);
}

void CPrsPropertiesDlg::OnRowSelected(int32_t row) {
    // A notice for the row already shown is ignored, so the controls are not refilled and text
    // being typed there survives.
    if (row == current_) return;
    ShowRow(row);
}

void CPrsPropertiesDlg::OnGridKey(UINT key) {
    if (key == VK_F2) {
        // Goes to whichever of the two value controls ShowRow left visible for this row.
        HWND edit = ::GetDlgItem(m_hWnd, kPrsPropEdit);
        ::SetFocus(::IsWindowVisible(edit) ? edit : ::GetDlgItem(m_hWnd, kPrsPropList));
        return;
    }
    // The search is given the current row as its starting point. A negative answer means no match,
    // and the selection stays.
    int32_t row = rows_.Jump(static_cast<char>(key), current_);
    if (row < 0) return;
    SetCurrentCell(row);
    ShowRow(row);
}

void CPrsPropertiesDlg::ExpandOrCollapse(int32_t row) {
    if (!rows_.Valid(row)) return;
    // Has to be read before Toggle, which changes the state.
    bool expanding = rows_.Row(row).state == kPrsRowCollapsed;
    int32_t before = rows_.Count();
    if (!rows_.Toggle(row)) return;
    HWND grid = ::GetDlgItem(m_hWnd, kPrsPropGrid);
    ::SendMessage(grid, KVGRIDMSG_RESETROWS, 0, row + 1);
    // After expanding, the first sub-property becomes current. If row 3 opens and the count grows
    // from 10 to 14, row 4 is chosen; after collapsing, or when no rows were added, the row itself
    // stays current.
    int32_t current = expanding && rows_.Count() > before ? row + 1 : row;
    SetCurrentCell(current);
    ShowRow(current);
}

void CPrsPropertiesDlg::OnGridDoubleClick(int32_t row, int32_t column) {
    if (!rows_.Valid(row)) return;
    if (column == kNameColumn) {
        ExpandOrCollapse(row);
        return;
    }
    // The tests below look at the visible controls, so these must first belong to the row that was
    // clicked.
    if (row != current_) ShowRow(row);
    HWND builder = ::GetDlgItem(m_hWnd, kPrsPropDots), list = ::GetDlgItem(m_hWnd, kPrsPropList);
    if (::IsWindowVisible(builder) && ::IsWindowEnabled(builder)) {
        OnBuilder(true);
    } else if (::IsWindowVisible(list)) {
        int count = static_cast<int>(::SendMessage(list, CB_GETCOUNT, 0, 0));
        int at = static_cast<int>(::SendMessage(list, CB_GETCURSEL, 0, 0));
        // An empty list would mean dividing by zero in the next step. That step moves on by one
        // and wraps round: with 3 items, index 2 goes to 0, and no selection (-1) also goes to 0.
        if (count <= 0) return;
        ::SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>((at + 1) % count), 0);
        // Setting the selection from code sends no CBN_SELCHANGE, so the choice is applied by
        // hand.
        OnListChosen();
    }
}

void CPrsPropertiesDlg::OnBuilder(bool fromDoubleClick) {
    if (!object_ || current_ < 0 || currentRow_.id < 0) return;
    // Kept because an editor may run for a long time, and this is the row to be refreshed
    // afterwards.
    int32_t row = current_;
    HWND owner = OwnerWindow();
    ::EnableWindow(m_hWnd, FALSE);
    // The control itself is asked first. Any answer other than 0 means it has dealt with the
    // request, and the built-in editors are passed over.
    int32_t answer =
        PRSSENDCONTROLMESSAGE(object_, KVHOSTMSG_BUILDER, static_cast<uint16_t>(currentRow_.id), MAKELONG(owner, 0), 0);
    bool edited = false;
    if (answer == 0 && PrsTypeHasEditor(currentRow_.def.type)) {
        // Sub-properties are addressed by their full dotted name, ordinary ones by the name in
        // their definition.
        std::string name = currentRow_.id >= kPrsFirstSubPropertyId ? rows_.FullName(row) : NameOf(currentRow_.def);
        if (name.size() > static_cast<size_t>(kPrsMaxDottedName)) name.resize(kPrsMaxDottedName);
        CWnd* ownerWnd = CWnd::FromHandle(owner);
        switch (currentRow_.def.type) {
        case kPrsTypeColor:
            PrsEditColorProperty(name.c_str(), object_, ownerWnd, this, 1);
            edited = true;
            break;
        case kPrsTypeThreeD:
            PrsEditThreeDProperty(name.c_str(), object_, ownerWnd, this, 1);
            edited = true;
            break;
        case kPrsTypeBitMap:
            PrsEditBitmapProperty(name.c_str(), object_, ownerWnd, this, 1);
            edited = true;
            break;
        case kPrsTypeCaption:
            PrsEditCaptionAttributes(name.c_str(), object_, ownerWnd, this, 1);
            edited = true;
            break;
        case kPrsTypeFont:
            PrsEditFontProperty(name.c_str(), object_, ownerWnd, this, 1);
            edited = true;
            break;
        default:
            break;
        }
    }
    ::EnableWindow(m_hWnd, TRUE);
    // Refreshed whether or not the editor was cancelled, since nothing here tells the two cases
    // apart.
    if (answer != 0 || edited) {
        ShowRow(row);
        RedrawRow(row);
        return;
    }
    HWND edit = ::GetDlgItem(m_hWnd, kPrsPropEdit);
    // With no special editor, a double click moves to the edit in the window, while the "..."
    // button opens the larger Edit Property dialog.
    if (fromDoubleClick && ::IsWindowVisible(edit))
        ::SetFocus(edit);
    else
        OnEditProperty();
}

void CPrsPropertiesDlg::OnEditProperty() {
    if (!object_ || current_ < 0 || currentRow_.id < 0) return;
    // ShowRow enables this button for text rows that are not read-only. Its state serves as the
    // permission here, as OnBuilder also calls this method for rows where the button is disabled.
    if (!::IsWindowEnabled(::GetDlgItem(m_hWnd, kPrsPropExpand))) return;
    int32_t row = current_;
    uint16_t format = kEditPropertyFormat | (PrsRowHasSubProperties(currentRow_.def) ? 0 : kValueAlone);
    std::string text;
    // If the read fails, the text stays empty and the dialog opens without content.
    ReadValue(object_, currentRow_.id, format, &text);
    if (PrsRunEditPropertyDialog(OwnerWindow(), &text)) ApplyText(text);
    ShowRow(row);
    RedrawRow(row);
}

bool CPrsPropertiesDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam);
    // The notification code is in the high word of lParam and the control's id in the low word of
    // wParam.
    WORD code = HIWORD(static_cast<DWORD>(lParam));
    switch (id) {
    case kPrsPropObjects:
        if (code == CBN_SELCHANGE) {
            HWND objects = ::GetDlgItem(m_hWnd, kPrsPropObjects);
            int at = static_cast<int>(::SendMessage(objects, CB_GETCURSEL, 0, 0));
            // Each entry carries its object's pointer as item data. ShowObject checks the pointer
            // before using it.
            if (at >= 0)
                ShowObject(
                    reinterpret_cast<PrsOb*>(::SendMessage(objects, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
        }
        return true;
    case kPrsPropList:
        if (code == CBN_SELCHANGE) OnListChosen();
        return true;
    case kPrsPropEdit:
        // Leaving the edit is what applies a typed value; there is no separate confirmation.
        if (code == EN_KILLFOCUS) ApplyFromEdit();
        return true;
    case kPrsPropDots:
        if (code == BN_CLICKED) OnBuilder(false);
        return true;
    case kPrsPropExpand:
        if (code == BN_CLICKED) OnEditProperty();
        return true;
    case kPrsPropToGrid:
        ::SetFocus(::GetDlgItem(m_hWnd, kPrsPropGrid));
        return true;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

// ---------------------------------------------------------------- the modal variant
CPrsFolderPropertiesDlg::CPrsFolderPropertiesDlg(HWND parent, PrsOb* object) : initial_(object) {
    m_pTemplate = &FolderTemplate();
    m_pParentWnd = parent ? CWnd::FromHandle(parent) : nullptr;
    modeless_ = false;
}

bool CPrsFolderPropertiesDlg::OnInitDialog() {
    CPrsPropertiesDlg::OnInitDialog();
    // The list is filled first, since ShowObject selects the object's entry in it. The name for
    // the caption is read after ShowObject has succeeded, which shows that the pointer is valid.
    PrsFillObjectCombo(::GetDlgItem(m_hWnd, kPrsPropObjects), 0, initial_);
    if (ShowObject(initial_)) SetWindowText(initial_->Name() + kFolderCaptionSuffix);
    return true;
}

int16_t CPrsFolderPropertiesDlg::SaveChanges() {
    // Uses the object now shown, or the one the dialog was opened with when none is shown.
    if (PrsOb* ob = Object() ? Object() : PrsObFromPointer(initial_)) {
        HPRS handle = ob->set ? static_cast<HPRS>(ob->set->handle) : 0;
        PRSCLOSE(handle, kPrsCloseSave, 0);
    }
    // UpdateWindow has the window painted at once, without waiting for its next turn in the
    // message queue.
    if (repaintWindow) {
        ::InvalidateRect(repaintWindow, nullptr, TRUE);
        ::UpdateWindow(repaintWindow);
    }
    return 0;
}

bool CPrsFolderPropertiesDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    WORD code = HIWORD(static_cast<DWORD>(lParam));
    switch (LOWORD(wParam)) {
    case kPrsPropOk:
        // Values are written to the objects as they are entered, so OK and Cancel differ here just
        // in the answer 1 or 0.
        if (code == BN_CLICKED) EndDialog(1);
        return true;
    case kPrsPropCancel:
        if (code == BN_CLICKED) EndDialog(0);
        return true;
    case kPrsPropApply:
        if (code == BN_CLICKED) SaveChanges();
        return true;
    case kPrsPropHelp:
        if (code == BN_CLICKED) {
            std::string file = PrsHelpFileOf(Object() ? Object() : initial_);
            std::string key = Rows().HelpKeyword(CurrentRow(), true);
            WinHelp(m_hWnd, file.c_str(), HELP_PARTIALKEY, reinterpret_cast<LPARAM>(key.c_str()));
        }
        return true;
    default:
        // The four buttons of this variant are handled above, and the shared controls go to the
        // base class.
        return CPrsPropertiesDlg::OnCommand(wParam, lParam);
    }
}

// ---------------------------------------------------------------- Edit Property
namespace {
class CPrsEditPropertyDlg : public CDialog {
public:
    // The parameter hides the member of the same name, so the moved text is the parameter's.
    CPrsEditPropertyDlg(HWND owner, std::string text)
        : CDialog(&kEditPropertyTemplate, owner ? CWnd::FromHandle(owner) : nullptr), text(std::move(text)) {}
    std::string text;

protected:
    // Runs in both directions: it fills the control when the dialog opens and brings the text back
    // into the member on OK.
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kPrsEditPropertyText, text); }
    bool OnInitDialog() override {
        bool focus = CDialog::OnInitDialog();
        // Over the middle of its owner, not over the owner's menu bar.
        CenterWindow();
        return focus;
    }
};
}  // namespace

bool PrsRunEditPropertyDialog(HWND owner, std::string* text) {
    // The dialog works on a copy, so the caller's text changes only when OK is pressed. The
    // pointer must not be null.
    CPrsEditPropertyDlg dialog(owner, *text);
    if (dialog.DoModal() != IDOK) return false;
    *text = dialog.text;
    return true;
}

// ---------------------------------------------------------------- exports
extern "C" KV_EXPORT CPrsPropertiesDlg* PRSCREATEPROPERTIESDLG(uint16_t parent, uint16_t* window) try {
    // Owned here until the window exists, so a failed creation or an exception frees it. On
    // success the ownership passes to the caller, who returns the pointer to
    // PRSDESTROYPROPERTIESDLG.
    auto dialog = std::make_unique<CPrsPropertiesDlg>();
    if (!dialog->Create(&WindowTemplate(), parent ? CWnd::FromHandle(parent) : nullptr)) return nullptr;
    ::SetWindowPos(dialog->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    if (window) *window = dialog->m_hWnd;
    return dialog.release();
} catch (...) {
    return nullptr;
}

extern "C" KV_EXPORT int16_t PRSDESTROYPROPERTIESDLG(CPrsPropertiesDlg* dialog) {
    if (!dialog) return 0;
    // The window goes first, while the object can still receive the messages that destroying it
    // sends.
    if (dialog->m_hWnd) dialog->DestroyWindow();
    delete dialog;
    return 0;
}

extern "C" KV_EXPORT int16_t PRSDOPROPERTIESDLG(CPrsPropertiesDlg* dialog, PrsOb* object) {
    if (!dialog || !dialog->m_hWnd) return 0;
    PrsOb* ob = PrsObFromPointer(object);
    HWND objects = ::GetDlgItem(dialog->m_hWnd, kPrsPropObjects);
    // Without a valid object the list keeps its entries; ShowObject then clears the rows and the
    // selection.
    if (ob) PrsFillObjectCombo(objects, 0, ob);
    if (!dialog->ShowObject(ob)) ::SendMessage(objects, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return 0;
}

extern "C" KV_EXPORT int16_t PRSDOPROPERTIESMODALDLG(uint16_t parent, PrsOb* object, PrsOb* mirror,
                                                     uint16_t repaint) try {
    CPrsFolderPropertiesDlg dialog(parent, object);
    // Set before the dialog runs, because filling the controls on opening already depends on
    // whether there is a mirror.
    dialog.mirror = PrsObFromPointer(mirror);
    dialog.repaintWindow = repaint;
    int result = dialog.DoModal();
    // Any other result, including a dialog that could not be created, is reported as 0.
    return static_cast<int16_t>(result == 1 ? 1 : 0);
} catch (...) {
    return 0;
}
