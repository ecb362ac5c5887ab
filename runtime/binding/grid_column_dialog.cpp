// "Grid Column Attributes" (dialog 112): the data-stream columns a grid's
// "BindList" binds, in binding order, to reorder, remove and give a header
// and a width; Apply and OK write "BindList" and "ColAttr" back and show the
// layout again.
#include <string>

#include "application.h"
#include "column.h"
#include "entry_layer.h"
#include "grid_column_text.h"
#include "grid_layout.h"
#include "host_interface.h"
#include "kvlib/app.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "lex_scanner.h"
#include "lib_module.h"
#include "object_reference.h"
#include "record_object.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr int kListId = 1073, kMoveUpId = 1013, kMoveDownId = 1009, kRemoveId = 1010, kWidthId = 1015, kHeaderId = 1074,
              kHelpId = 1012, kApplyId = 3;
constexpr int16_t kNewItemWidthFactor = 5;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP;
constexpr WORD kStatic = 0xFFFF;

const DLGITEMTEMPLATE kItems[] = {
    {"STATIC", "&Grid columns are bound left to right in the order shown below :", kStatic, kChild | SS_LEFT, 7, 4, 180,
     16},
    {"LISTBOX", "", kListId, kChild | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 22, 122, 56},
    {"BUTTON", "M&oveUp", kMoveUpId, kPush, 136, 22, 52, 14},
    {"BUTTON", "Move&Dn", kMoveDownId, kPush, 136, 40, 52, 14},
    {"BUTTON", "&Remove", kRemoveId, kPush, 136, 58, 52, 14},
    {"BUTTON", "&Column Attributes", kStatic, kChild | BS_GROUPBOX, 7, 80, 181, 38},
    {"STATIC", "Column &Width:", kStatic, kChild | SS_LEFT, 13, 92, 52, 8},
    {"EDIT", "", kWidthId, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 68, 90, 32, 12},
    {"STATIC", "Colum&n Header:", kStatic, kChild | SS_LEFT, 13, 105, 54, 8},
    {"EDIT", "", kHeaderId, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 68, 103, 114, 12},
    {"BUTTON", "&Help", kHelpId, WS_CHILD | BS_PUSHBUTTON | WS_DISABLED, 7, 122, 40, 14},
    {"BUTTON", "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 58, 122, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, kPush, 103, 122, 40, 14},
    {"BUTTON", "&Apply", kApplyId, kPush, 148, 122, 40, 14},
};
const DLGTEMPLATE kTemplate{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                            0,
                            0,
                            194,
                            141,
                            "Grid Column Attributes",
                            "MS Sans Serif",
                            8,
                            kItems};

// The separators and keywords the "BindList" text is scanned with.
constexpr char kSeparators[] = ",\0=\0;\0";
constexpr char kKeywords[] = "bind\0";
constexpr int16_t kSepEquals = kLexDelimiterBase + 2;
constexpr int16_t kKwBind = kLexKeywordBase + 1;

// A reference without a stream name (".1") names a column of the stream
// before it, as the dialog writes them; the reference parser wants each named.
std::string NameEveryReference(const std::string& list) {
    std::string out, last;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t first = item.find_first_not_of(' ');
        item = first == std::string::npos ? "" : item.substr(first);
        size_t dot = item.find('.');
        if (dot == 0 && !last.empty()) {
            item = last + item;
        } else if (dot != std::string::npos) {
            last = item.substr(0, dot);
        }
        if (!out.empty()) out += ",";
        out += item;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

std::string TextOf(intptr_t value) {
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    if (value) {
        void* block = reinterpret_cast<void*>(value);
        KVFREEMEMORY(&block, 0);
    }
    return text;
}

}  // namespace

void RegisterGridColumnDialog() {
    static bool registered = false;
    if (registered) return;
    win::RegisterResource(LibModuleInstance(), RT_DIALOG, MAKEINTRESOURCE(kGridColumnDialogId), &kTemplate,
                          sizeof kTemplate);
    registered = true;
}

int CGridLayout::RunColumnDialog(HWND grid, HWND parent) {
    if (grid) window = grid;
    RegisterGridColumnDialog();
    CGridColumnDialog dlg(this, parent);
    dialog = &dlg;
    int answer = dlg.DoModal();
    dialog = nullptr;
    return answer;
}

// ---------------------------------------------------------------- the dialog

CGridColumnDialog::CGridColumnDialog(CGridLayout* o, HWND parent)
    : CDialog(kGridColumnDialogId, parent ? CWnd::FromHandle(parent) : nullptr), owner(o) {
    m_hInstance = LibModuleInstance();
}

CGridLayout::Column* CGridColumnDialog::GetItem(int i) {
    if (!list.m_hWnd || i < 0 || i >= list.GetCount()) return nullptr;
    return reinterpret_cast<CGridLayout::Column*>(list.GetItemData(i));
}

std::vector<CGridLayout::Column*> CGridColumnDialog::ListedItems() {
    std::vector<CGridLayout::Column*> items;
    for (int i = 0; CGridLayout::Column* item = GetItem(i); ++i) items.push_back(item);
    return items;
}

void CGridColumnDialog::DoDataExchange(CDataExchange* dx) {
    DDX_Control(dx, kListId, list);
    DDX_Text(dx, kWidthId, width);
    DDX_Text(dx, kHeaderId, header);
}

bool CGridColumnDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    CRtApplication* app = RtAppFromHandle(KVGETAPPHAND());
    if (!app || !owner) {
        EndDialog(IDCANCEL);
        return true;
    }
    intptr_t value = 0;
    HostGetPropertyByName(reinterpret_cast<void*>(owner->host), "BindList", &value, kHostTypeHosted, false);
    const std::string bindList = TextOf(value);
    LexScanner scanner;
    LexInit(app, bindList.c_str(), kSeparators, kKeywords, nullptr, &scanner);
    TextBuf token;
    int16_t keyword = LexNext(&scanner, &token);
    int16_t equals = keyword == kKwBind ? LexNext(&scanner, &token) : 0;
    int16_t literal = equals == kSepEquals ? LexNext(&scanner, &token) : 0;
    if (keyword != kKwBind || equals != kSepEquals || (literal != kLexString && literal != kLexWord)) {
        EndDialog(IDCANCEL);
        return true;
    }
    const std::string references = NameEveryReference(token.c_str());
    list.ResetContent();
    LexScanner refs;
    LexInit(app, references.c_str(), nullptr, nullptr, nullptr, &refs);
    size_t i = 0;
    for (;; ++i) {
        if (ObjRefResolveNext(&refs, kRefKindStream, nullptr) < 0) break;
        auto* column = static_cast<CColumn*>(refs.column);
        auto* owningStream = dynamic_cast<CRecordObject*>(refs.object);
        if (!column || !owningStream) break;
        if (!stream) {
            stream = owningStream;
            streamName_ = refs.objectName;
        }
        if (i >= owner->columnsShown.size()) {
            CGridLayout::Column item;
            item.title = column->header.length ? column->header.c_str() : column->name;
            item.width = static_cast<int16_t>(kNewItemWidthFactor * column->displayWidth);
            owner->columnsShown.push_back(item);
        }
        CGridLayout::Column* item = &owner->columnsShown[i];
        item->column = column;
        int at = list.AddString(column->name);
        list.SetItemData(at, reinterpret_cast<LPARAM>(item));
    }
    if (list.GetCount() > 0) Select(0);
    SetButtons();
    return true;
}

void CGridColumnDialog::Select(int index) {
    list.SetCurSel(index);
    current = GetItem(index);
    if (current) {
        header = current->title;
        width = current->width;
    } else {
        header.clear();
        width = -1;
    }
    UpdateData(false);
}

void CGridColumnDialog::SetButtons() {
    const int selected = list.GetCurSel();
    const int count = list.GetCount();
    ::EnableWindow(::GetDlgItem(m_hWnd, kMoveUpId), selected > 0);
    ::EnableWindow(::GetDlgItem(m_hWnd, kMoveDownId), selected >= 0 && selected < count - 1);
    ::EnableWindow(::GetDlgItem(m_hWnd, kRemoveId), selected >= 0);
}

void CGridColumnDialog::SelectionChanged() {
    UpdateData(true);
    if (current) {
        current->title = header;
        current->width = static_cast<int16_t>(width);
    }
    Select(list.GetCurSel());
    SetButtons();
}

void CGridColumnDialog::Move(int by) {
    UpdateData(true);
    if (current) {
        current->title = header;
        current->width = static_cast<int16_t>(width);
    }
    const int selected = list.GetCurSel();
    const int target = selected + by;
    if (selected < 0 || target < 0 || target >= list.GetCount()) return;
    CGridLayout::Column* item = GetItem(selected);
    std::string text = list.GetText(selected);
    list.DeleteString(selected);
    int at = list.InsertString(target, text.c_str());
    list.SetItemData(at, reinterpret_cast<LPARAM>(item));
    Select(at);
    SetButtons();
}

void CGridColumnDialog::Remove() {
    UpdateData(true);
    const int selected = list.GetCurSel();
    if (selected >= 0) {
        if (CGridLayout::Column* item = GetItem(selected)) item->hidden = 1;
        list.DeleteString(selected);
    }
    const int count = list.GetCount();
    int next = selected < 0 ? 0 : selected;
    if (next >= count) next = count - 1;
    current = nullptr;
    Select(next);
    SetButtons();
}

void CGridColumnDialog::WriteBack() {
    UpdateData(true);
    if (current) {
        current->title = header;
        current->width = static_cast<int16_t>(width);
    }
    std::string bindList;
    std::vector<GridColumnItem> columns;
    for (CGridLayout::Column* item : ListedItems()) {
        bindList += bindList.empty() ? streamName_ : ",";
        bindList += "." + std::to_string(item->column ? item->column->columnNumber : 0);
        GridColumnItem c;
        c.header = item->title;
        c.hasWidth = true;
        c.width = item->width;
        columns.push_back(c);
    }
    if (!bindList.empty()) bindList = "bind=\"" + bindList + "\"";
    const std::string colAttr = WriteGridColumnText(columns);
    void* host = reinterpret_cast<void*>(owner->host);
    owner->busy = 1;
    HostSetPropertyByName(host, "BindList", reinterpret_cast<intptr_t>(bindList.c_str()), kHostTypeHosted, true);
    HostSetPropertyByName(host, "ColAttr", reinterpret_cast<intptr_t>(colAttr.c_str()), kHostTypeHosted, true);
    owner->busy = 0;
    owner->Apply(owner->window, false);
}

bool CGridColumnDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(static_cast<DWORD>(lParam));
    switch (id) {
    case kListId:
        if (code == LBN_SELCHANGE) SelectionChanged();
        return true;
    case kMoveUpId:
        Move(-1);
        return true;
    case kMoveDownId:
        Move(1);
        return true;
    case kRemoveId:
        Remove();
        return true;
    case kApplyId:
        WriteBack();
        return true;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

void CGridColumnDialog::OnOK() {
    WriteBack();
    EndDialog(IDOK);
}
