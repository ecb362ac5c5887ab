// The interactive side of a transfer: the save dialog of an export file, the
// Export Definition dialog (which source columns go where; for a file the
// delimiters and dBASE names), and the transfer itself with its modeless
// status window and the error file of refused rows.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "data_objects.h"
#include "kvlib/bindings.h"
#include "kvlib/database.h"
#include "kvlib/streams.h"
#include "narvel_app.h"
#include "resources.h"
#include "transfer.h"
#include "win/commdlg.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/kernel.h"

namespace narvel {

namespace {

// KVBUILD takes these kinds, and KVGETCURSORINFO reports them back: OnInitDialog tells a file
// source from a query by comparing with kKindImportFile.
constexpr int16_t kKindSelect = 3, kKindImportFile = 7, kKindExportFile = 8;
// OnOK builds the target a second time with insert access; the builds that only look up tables and
// columns use browse access.
constexpr int32_t kAccessInsert = 2, kAccessBrowse = 8;
constexpr int16_t kSqlBit = -7, kSqlChar = 1, kSqlFloat = 6, kSqlReal = 7, kSqlDouble = 8, kSqlType13 = 13;
constexpr int kNameBlock = 30, kPathSize = 256, kFileBufferSize = 128, kTableNameSize = 128;
// Compared after the last two digits are dropped, so a whole hundred of results counts: -13825 /
// 100 gives -138, times 100 gives -13800.
constexpr int16_t kValueTooLong = -13800;
// One bit of a positive indicator. A negative indicator must be ruled out before this bit is
// tested, because -1 has that bit set as well.
constexpr int32_t kIndicatorTruncated = 0x10;

// The delimiter and New Name controls carry no WS_VISIBLE: they start hidden, and OnInitDialog
// shows only those that the chosen format needs. Neither list box has LBS_SORT, so a row's index
// is the order of adding, which the code relies on when it uses a row number as an index into
// m_map.
const DLGITEMTEMPLATE kExportFileItems[] = {
    {"STATIC", "&Input Columns:", 0xFFFF, WS_VISIBLE | SS_LEFT, 6, 6, 90, 9},
    {"LISTBOX", "", static_cast<WORD>(kIdExpInput), WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, 6,
     16, 90, 100},
    {"BUTTON", "&Add ", static_cast<WORD>(kIdExpAdd), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 102, 16, 50, 14},
    {"BUTTON", "&Remove ", static_cast<WORD>(kIdExpRemove), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 102, 34, 50, 14},
    {"BUTTON", "Add A&ll", static_cast<WORD>(kIdExpAddAll), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 102, 52, 50, 14},
    {"BUTTON", "Move &Up", static_cast<WORD>(kIdExpMoveUp), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 102, 80, 50, 14},
    {"BUTTON", "Move &Dn", static_cast<WORD>(kIdExpMoveDown), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 102, 98, 50, 14},
    {"STATIC", "Selected &Columns:", static_cast<WORD>(kIdExpSelectedLabel), WS_VISIBLE | SS_LEFT, 158, 6, 100, 9},
    {"LISTBOX", "", static_cast<WORD>(kIdExpSelected),
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS, 158, 16, 100, 100},
    {"STATIC", "&Field Delimiter:", static_cast<WORD>(kIdFieldDelimiterLabel), SS_LEFT, 6, 124, 62, 9},
    {"EDIT", "", static_cast<WORD>(kIdFieldDelimiter), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 70, 122, 16, 12},
    {"STATIC", "&String Delimiter:", static_cast<WORD>(kIdStringDelimiterLabel), SS_LEFT, 6, 140, 62, 9},
    {"EDIT", "", static_cast<WORD>(kIdStringDelimiter), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 70, 138, 16, 12},
    {"STATIC", "&New Name :", static_cast<WORD>(kIdExpNewNameLabel), SS_LEFT, 158, 124, 44, 9},
    {"EDIT", "", static_cast<WORD>(kIdExpNewName), WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 204, 122, 54, 12},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 266, 16, 46, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 266, 34, 46, 14},
};
const DLGTEMPLATE kExportFileDialog{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                    0,
                                    0,
                                    320,
                                    158,
                                    "Export Definition",
                                    "MS Sans Serif",
                                    8,
                                    kExportFileItems};

// Here the two list ids trade sides against the file template: kIdExpSelected is the list of
// source columns on the left, and kIdExpInput holds the columns of the target table. The pairs
// made so far go to the third list, kIdExpBound. Code shared by both templates has to ask
// IsTableTarget before it reads either list.
const DLGITEMTEMPLATE kExportTableItems[] = {
    {"STATIC", "&Input Columns:", 0xFFFF, WS_VISIBLE | SS_LEFT, 6, 6, 90, 9},
    {"LISTBOX", "", static_cast<WORD>(kIdExpSelected), WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, 6,
     16, 90, 100},
    {"BUTTON", "&Bind", static_cast<WORD>(kIdExpAdd), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 102, 16, 50, 14},
    {"BUTTON", "&UnBind", static_cast<WORD>(kIdExpRemove), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 102, 34, 50, 14},
    {"BUTTON", "Bind &All", static_cast<WORD>(kIdExpAddAll), WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 102, 52, 50, 14},
    {"STATIC", "&Tables:", static_cast<WORD>(kIdExpTablesLabel), WS_VISIBLE | SS_LEFT, 158, 6, 100, 9},
    {"COMBOBOX", "", static_cast<WORD>(kIdExpTableCombo),
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 158, 16, 100, 80},
    {"STATIC", "&Columns:", static_cast<WORD>(kIdExpColumnsLabel), WS_VISIBLE | SS_LEFT, 158, 34, 100, 9},
    {"LISTBOX", "", static_cast<WORD>(kIdExpInput), WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, 158,
     44, 100, 72},
    {"STATIC", "&Bound List:", static_cast<WORD>(kIdExpBoundLabel), WS_VISIBLE | SS_LEFT, 6, 122, 100, 9},
    {"LISTBOX", "", static_cast<WORD>(kIdExpBound),
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS, 6, 132, 252, 52},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 266, 16, 46, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 266, 34, 46, 14},
};
const DLGTEMPLATE kExportTableDialog{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                     0,
                                     0,
                                     320,
                                     190,
                                     "Export Definition",
                                     "MS Sans Serif",
                                     8,
                                     kExportTableItems};

// RunTransferWithStatus finds the record label by comparing its text with kRecordsExported, since
// the label has no id of its own. The template and that search must therefore use the same
// constant.
const char kRecordsExported[] = "Number of records Exported :", kRecordsImported[] = "Number of records Imported :";
const DLGITEMTEMPLATE kStatusItems[] = {
    {"STATIC", "Exporting to table 'Table_Name'", static_cast<WORD>(kIdStatusWhat), WS_VISIBLE | SS_CENTER, 6, 8, 208,
     9},
    {"STATIC", kRecordsExported, 0xFFFF, WS_VISIBLE | SS_LEFT, 24, 26, 110, 9},
    {"STATIC", "", static_cast<WORD>(kIdStatusRecords), WS_VISIBLE | SS_RIGHT, 136, 26, 50, 9},
    {"STATIC", "Number of Errors :", 0xFFFF, WS_VISIBLE | SS_LEFT, 24, 40, 110, 9},
    {"STATIC", "0", static_cast<WORD>(kIdStatusErrors), WS_VISIBLE | SS_RIGHT, 136, 40, 50, 9},
    {"STATIC", "", static_cast<WORD>(kIdStatusErrorFile), WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 6, 56, 208, 9},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 85, 72, 50, 14},
};
const DLGTEMPLATE kStatusDialog{DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                0,
                                0,
                                220,
                                92,
                                "Export Status",
                                "MS Sans Serif",
                                8,
                                kStatusItems};

// Shows the hourglass for the length of a scope and puts the previous cursor back on leaving it,
// early returns included. Copying is ruled out because a second destructor would restore the
// cursor twice.
class WaitCursor {
public:
    WaitCursor() : old_(SetCursor(LoadCursor(0, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(old_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR old_;
};

// Half of the difference in size is added to the owner's corner: an owner from 100 to 500 and a
// dialog 200 wide give 100 + (400 - 200) / 2 = 200. A dialog larger than its owner gets a negative
// offset and sticks out equally on both sides. The size stays as it was.
void CenterOnParent(HWND dialog) {
    HWND owner = GetParent(dialog);
    RECT o{}, d{};
    if (owner)
        GetWindowRect(owner, &o);
    else
        SetRect(&o, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    GetWindowRect(dialog, &d);
    int w = d.right - d.left, h = d.bottom - d.top;
    MoveWindow(dialog, o.left + (o.right - o.left - w) / 2, o.top + (o.bottom - o.top - h) / 2, w, h, TRUE);
}

// An index out of range makes LB_GETTEXTLEN return LB_ERR, which is negative, and the result is an
// empty text. The buffer has one byte more for the zero, and the text is cut at that zero because
// the reported length may exceed the real one.
std::string ListText(HWND list, int index) {
    auto n = static_cast<int>(::SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
    if (n < 0) return "";
    std::string text(static_cast<size_t>(n) + 1, '\0');
    ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    return text;
}
int ListCount(HWND list) { return static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0)); }
int ListSel(HWND list) { return static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0)); }
void ListSelect(HWND list, int index) { ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0); }
// Returns the row of the new entry. Callers need it to select the entry or to attach item data to
// it.
int ListAdd(HWND list, const std::string& text) {
    return static_cast<int>(::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}
int ListInsert(HWND list, int index, const std::string& text) {
    return static_cast<int>(
        ::SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str())));
}
void ListDelete(HWND list, int index) { ::SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0); }

// The same as ListText for a combo box: an index out of range gives an empty text.
std::string ComboText(HWND combo, int index) {
    auto n = static_cast<int>(::SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0));
    if (n < 0) return "";
    std::string text(static_cast<size_t>(n) + 1, '\0');
    ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Returns at most size characters. GetDlgItemText counts the closing zero in its limit, hence the
// size + 1 in both places.
std::string ItemText(HWND dialog, int id, int size) {
    std::string text(static_cast<size_t>(size) + 1, '\0');
    GetDlgItemText(dialog, id, text.data(), size + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The sizes are compared first, because std::equal walks b for as long as a lasts and would run
// past a shorter b. The casts keep characters above 127 from reaching tolower as negative numbers,
// for which its behaviour is undefined.
bool SameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}
bool StartsNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && SameNoCase(text.substr(0, prefix.size()), prefix);
}

// A source name in the bound and selected lists: cut at its first tab and
// to 12 characters.
std::string ShortName(const std::string& name) { return name.substr(0, std::min(name.find('\t'), size_t{12})); }

// Ends a stretch that began with SetAppMode(1). The application object works out the mode to
// return to; without one, mode 5 is set.
void RestoreAppMode() {
    if (CNarvelApp* app = NarvelApp())
        app->UpdateAppMode();
    else
        SetAppMode(5);
}

// KVREADRECORD takes the row number as two 16-bit halves, the high one first. Row 70000 is 0x11170
// and goes out as 1 and 0x1170 (4464). A low half above 32767 turns negative in the cast but keeps
// its bits.
int16_t ReadRow(RtHandle stream, int32_t row) {
    return KVREADRECORD(stream, static_cast<int16_t>(static_cast<uint32_t>(row) >> 16),
                        static_cast<int16_t>(row & 0xFFFF));
}

}  // namespace

// Returns 0 for a name that can be a dBASE field: at most 10 letters, digits or underscores. An
// empty name passes too, so callers deal with that case themselves: OnKillFocusNewName reads it as
// no new name, and ValidateNewNames puts the source name in its place.
int16_t IsValidExportName(const std::string& name) {
    if (name.size() > 10) return -1;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return -1;
    return 0;
}

// Returns 1 with the path filled in, or 0 with an empty path when the user cancels. The format
// goes in as the file type to show first and comes out as the type last shown. Both format and
// nameOffset may be null.
int ExportFileDialog(HWND owner, std::string* path, int16_t* format, UINT* nameOffset) {
    path->clear();
    char file[kFileBufferSize + 1] = {};
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // Pairs of label and pattern, each ended by a zero. The literal's own closing zero follows the
    // last written one and makes the double zero that ends the list.
    ofn.lpstrFilter =
        "ASCII Delimited (*.TXT)\0*.TXT\0ASCII SDF Files (*.SDF)\0*.SDF\0DBase-3 Files (*.DBF)\0*.DBF\0Lotus Files "
        "(*.WK1)\0*.WK1\0";
    // The file types stand in the order of the format numbers, so the filter index is the format
    // itself: 1 delimited, 2 SDF, 3 dBASE, 4 Lotus. OnOK indexes kFormatWords with the same
    // number, so a new type has to take the same place in both lists. A null or out-of-range
    // format opens on the first type.
    ofn.nFilterIndex = format && *format >= 1 && *format <= 4 ? static_cast<DWORD>(*format) : 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = kFileBufferSize;
    ofn.lpstrTitle = "Export";
    ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
    BOOL chosen = GetSaveFileName(&ofn);
    // The file type left in the dialog decides the format, chosen or not.
    if (format) *format = static_cast<int16_t>(ofn.nFilterIndex);
    if (!chosen) return 0;
    *path = file;
    // Where the file name begins within the path: for C:\DATA\OUT.TXT it is 8. The status window
    // uses it to show OUT.TXT alone.
    if (nameOffset) *nameOffset = ofn.nFileOffset;
    return 1;
}

// ---------------------------------------------------------------- Export Definition

CExportDefDlg::CExportDefDlg(UINT templateId, RtHandle source, const std::string& targetTable, int16_t format,
                             std::string* path, const std::string& targetDatabase, CWnd* parent)
    : CDialog(templateId, parent),
      m_source(source),
      m_format(format),
      m_path(path),
      m_targetDatabase(targetDatabase),
      m_targetTable(targetTable) {
    // RegisterExportDialogs files the templates under this same instance.
    m_hInstance = kInstance;
}

CExportDefDlg::~CExportDefDlg() {
    // A dialog that did not get as far as the transfer leaves nothing behind.
    if (m_bindBlock) GlobalFree(m_bindBlock);
}

// Takes the new name out of a dBASE row, the text between the first opening bracket and the last
// character. In "AB\t (X)" the bracket is at 4 and the size is 7, so 7 - 4 - 2 = 1 character is
// taken, "X". A row without a bracket has no new name and gives an empty text; the size test keeps
// the subtraction from going below zero.
std::string CExportDefDlg::NewNameOf(const std::string& entry) {
    size_t open = entry.find('(');
    if (open == std::string::npos || entry.size() < open + 2) return "";
    return entry.substr(open + 1, entry.size() - open - 2);
}

// Sets up the target stream, reads the source's columns, then fills the lists for a file or for a
// table. The state from an earlier run is dropped first, so the dialog can be initialised again
// without leaking its block.
bool CExportDefDlg::OnInitDialog() {
    CenterOnParent(m_hWnd);
    if (m_bindBlock) GlobalFree(m_bindBlock);
    m_bindBlock = 0;
    m_slices.clear();
    if (ImportSettings().importing) SetWindowText("Import Definition");
    // Created under the name kExportTarget. When the dialog ends without OK, RunTransferWithStatus
    // finds the stream by that name and deletes it; the dialog itself does not.
    KVCREATEDATASTREAM(GetRuntimeAppHandle(), kExportTarget, 0, 0, &m_target);
    m_quote = IdentifierQuote(m_targetDatabase);

    KVCURSORINFO info{};
    if (KVGETCURSORINFO(m_source, &info) >= 0) {
        m_columnCount = info.s_ncols;
        std::string statement = info.statement;
        // The statement of a file source has the form that OnOK writes for a target: path, comma,
        // format word. For "IN.TXT,CDF" the text after the first comma starts with CDF, and
        // m_cdfSource makes Bind All pair columns by position.
        size_t comma = statement.find(',');
        if (info.kind == kKindImportFile && comma != std::string::npos &&
            StartsNoCase(statement.substr(comma + 1), "CDF"))
            m_cdfSource = 1;
    }
    m_names.clear();
    // The streams number their columns from 1, while m_names, m_map and the list rows count from
    // 0; the conversions by + 1 in OnOK come from this.
    for (int16_t c = 1; c <= m_columnCount; ++c) {
        KVCOLINFO column{};
        KVGETCOLINFO(m_source, &column, c);
        m_names.push_back(std::string(column.name).substr(0, kNameBlock));
    }
    // One slot for each source column, -1 when unused, read in two ways. For a file, slot p is the
    // p-th selected column and holds its source column, with the used slots packed at the front.
    // For a table, slot s is source column s and holds the target column bound to it, so gaps are
    // normal. m_selectedCount is the number of used slots in both.
    m_map.assign(static_cast<size_t>(m_columnCount), -1);
    m_selectedCount = 0;

    // Tab stops are given in dialog units. The one for the selected list separates a source name
    // from its new name; the 110 set later does the same for the two halves of a bound pair.
    int tab = 15;
    ::SendDlgItemMessage(m_hWnd, kIdExpSelected, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    if (!IsTableTarget()) {
        HWND input = Item(kIdExpInput);
        for (const std::string& name : m_names) ListAdd(input, name);
        ListSelect(input, 0);
        // Only a delimited file asks for delimiters, limited to one character each, with comma and
        // double quote as the starting values. dBASE instead gets the New Name edit with its limit
        // of 10 characters, the same limit as in IsValidExportName.
        if (m_format == kFormatCdf) {
            for (int id : {kIdFieldDelimiterLabel, kIdFieldDelimiter, kIdStringDelimiterLabel, kIdStringDelimiter})
                ::ShowWindow(Item(id), SW_SHOW);
            ::SetDlgItemText(m_hWnd, kIdFieldDelimiter, ",");
            ::SetDlgItemText(m_hWnd, kIdStringDelimiter, "\"");
            ::SendDlgItemMessage(m_hWnd, kIdFieldDelimiter, EM_LIMITTEXT, 1, 0);
            ::SendDlgItemMessage(m_hWnd, kIdStringDelimiter, EM_LIMITTEXT, 1, 0);
        } else if (m_format == kFormatDbase) {
            ::SetDlgItemText(m_hWnd, kIdExpSelectedLabel, "&Selected Column  (New Name)");
            ::ShowWindow(Item(kIdExpNewNameLabel), SW_SHOW);
            ::ShowWindow(Item(kIdExpNewName), SW_SHOW);
            ::SendDlgItemMessage(m_hWnd, kIdExpNewName, EM_LIMITTEXT, 10, 0);
        }
    } else {
        // The order matters: the first call selects a table in the combo, the second reads that
        // selection and lists the table's columns, and the third takes the texts for the bound
        // pairs from that column list.
        FillTableList();
        FillTargetColumns();
        FillBindLists();
        tab = 110;
        ::SendDlgItemMessage(m_hWnd, kIdExpBound, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
    }
    UpdateButtons();
    // Set last, so that OnCommand ignores focus messages sent while the controls are still being
    // filled.
    m_initialized = 1;
    return true;
}

// Fills the combo from the catalog and selects the table named by m_targetTable, or the first
// entry when no table was named. It reads through a stream of its own, which leaves m_target free
// for the column lookup that follows. If that stream can't be created, the combo stays empty.
void CExportDefDlg::FillTableList() {
    HWND combo = Item(kIdExpTableCombo);
    ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
    RtHandle stream = 0;
    if (KVCREATEDATASTREAM(GetRuntimeAppHandle(), "QXExportNew", 0, 0, &stream) < 0) return;
    // The catalog's reads are no statements of the user's: error boxes only.
    SetAppMode(1);
    std::vector<std::pair<std::string, std::string>> rows;
    // Owner and table names as long as the catalog gives them: a name cut
    // short would name another table or none.
    char owner[129] = {}, name[129] = {};
    int32_t ownerIndicator = 0, nameIndicator = 0;
    if (KVBUILD(stream, ",,,", 1, m_targetDatabase.c_str(), kAccessBrowse, nullptr, nullptr) >= 0 &&
        KVOPEN(stream, nullptr) >= 0 && KVBINDCOLUMN(stream, 2, kBindChar, owner, sizeof owner, &ownerIndicator) >= 0 &&
        KVBINDCOLUMN(stream, 3, kBindChar, name, sizeof name, &nameIndicator) >= 0) {
        KVFETCH(stream, nullptr, 0, 0, 2);
        KVCURSORINFO info{};
        int32_t count = KVGETCURSORINFO(stream, &info) >= 0 ? info.recordCount : 0;
        for (int32_t row = 1; row <= count; ++row) {
            // The same two buffers serve for each row, so they are emptied first; a column that
            // delivers nothing would otherwise show the previous row's name. A negative owner
            // indicator means no owner, and the first read that fails ends the list with the rows
            // gathered so far.
            owner[0] = name[0] = '\0';
            if (ReadRow(stream, row) < 0) break;
            std::string o = ownerIndicator < 0 ? std::string() : owner, n = name;
            TrimTrailingBlanks(&o);
            TrimTrailingBlanks(&n);
            rows.emplace_back(o, n);
        }
        // The bindings point at local variables, so they are released while those still exist.
        KVUNBINDCOLUMNS(stream);
    }
    KVDELETEDATASTREAM(stream);
    RestoreAppMode();
    // True only if there is at least one row and each row has the same owner, which isn't blank.
    // SALES.ORDERS and SALES.ITEMS are then listed as ORDERS and ITEMS; one table of another owner
    // brings the full names back. A row without an owner is listed by its bare name in either
    // case.
    bool oneOwner = !rows.empty() && !rows.front().first.empty();
    for (const auto& r : rows) oneOwner = oneOwner && SameNoCase(r.first, rows.front().first);
    for (const auto& [o, n] : rows) {
        std::string entry = o.empty() || oneOwner ? n : o + "." + n;
        ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    auto count = static_cast<int>(::SendMessage(combo, CB_GETCOUNT, 0, 0));
    // The table chosen before this dialog comes with its owner; where the
    // combo shows bare names, that owner's part is not in any entry.
    std::string wanted = m_targetTable;
    // With bare names on show, "SALES.ORDERS" becomes "ORDERS" before the search. The comparison
    // is strict, so a name made of the prefix alone isn't cut down to nothing and then mistaken
    // for no table at all.
    if (oneOwner) {
        std::string prefix = rows.front().first + ".";
        if (wanted.size() > prefix.size() && StartsNoCase(wanted, prefix)) wanted.erase(0, prefix.size());
    }
    // The combo sorts its entries, so positions in rows are of no use here and the search goes by
    // the combo's own texts. When no entry matches, -1 leaves the combo without a selection, and
    // FillTargetColumns then beeps and returns.
    int chosen = -1;
    if (wanted.empty()) {
        chosen = count > 0 ? 0 : -1;
    } else {
        // An entry equal to the name comes first; else the first that
        // begins with it, from the second entry on and round to the first.
        for (int i = 0; i < count && chosen < 0; ++i)
            if (SameNoCase(ComboText(combo, i), wanted)) chosen = i;
        for (int k = 0; k < count && chosen < 0; ++k) {
            int i = (k + 1) % count;
            if (StartsNoCase(ComboText(combo, i), wanted)) chosen = i;
        }
    }
    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

// Lists the columns of the table selected in the combo by building a SELECT * on m_target and
// reading the description of the result; the statement isn't opened here. OnOK later builds the
// same stream again with the bound columns alone. List row t stands for target column t + 1.
void CExportDefDlg::FillTargetColumns() {
    if (!IsTableTarget()) return;
    HWND combo = Item(kIdExpTableCombo);
    auto selected = static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0));
    if (selected < 0) {
        MessageBeep(0);
        return;
    }
    m_selectedTable = selected;
    std::string table = ComboText(combo, selected).substr(0, 99);
    WaitCursor wait;
    std::string statement = "SELECT * FROM " + QuoteQualifiedName(table, m_quote);
    SetAppMode(1);
    int16_t built =
        KVBUILD(m_target, statement.c_str(), kKindSelect, m_targetDatabase.c_str(), kAccessBrowse, nullptr, nullptr);
    RestoreAppMode();
    if (built < 0) return;
    HWND columns = Item(kIdExpInput);
    ::SendMessage(columns, LB_RESETCONTENT, 0, 0);
    KVCURSORINFO info{};
    int16_t count = KVGETCURSORINFO(m_target, &info) >= 0 ? info.s_ncols : 0;
    for (int16_t c = 1; c <= count; ++c) {
        KVCOLINFO column{};
        KVGETCOLINFO(m_target, &column, c);
        ListAdd(columns, column.name);
    }
    ListSelect(columns, 0);
}

// Rebuilds the source list and the bound list from m_names and m_map. The item data of a bound row
// holds the source column, because rows are in the order of binding once the user adds pairs and
// their position says nothing about the column.
void CExportDefDlg::FillBindLists() {
    HWND input = Item(kIdExpSelected), bound = Item(kIdExpBound), columns = Item(kIdExpInput);
    ::SendMessage(input, LB_RESETCONTENT, 0, 0);
    ::SendMessage(bound, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : m_names) ListAdd(input, name);
    // m_map belongs to the table in m_boundTable. While another table is on show its numbers would
    // point at the wrong columns, so the bound list stays empty; Bind clears the old map at the
    // first pair made for the new table.
    if (m_boundTable == m_selectedTable) {
        for (size_t s = 0; s < m_map.size(); ++s) {
            if (m_map[s] < 0) continue;
            int at = ListAdd(bound, ShortName(m_names[s]) + "\t - " + ListText(columns, m_map[s]));
            ::SendMessage(bound, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(s));
        }
    }
    ListSelect(input, 0);
    ListSelect(bound, 0);
}

// Asks before leaving a table that has bindings. Choosing the same table again, or leaving one
// without bindings, brings no question.
void CExportDefDlg::OnSelChangeTable() {
    HWND combo = Item(kIdExpTableCombo);
    auto selected = static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0));
    if (selected < 0) {
        MessageBeep(0);
        return;
    }
    bool anyBound = std::any_of(m_map.begin(), m_map.end(), [](int16_t v) { return v >= 0; });
    if (m_boundTable == m_selectedTable && selected != m_boundTable && anyBound) {
        // On Cancel the combo has already moved to the new entry, so it is set back; the column
        // and bound lists haven't been touched yet and still fit the old table.
        if (::MessageBox(m_hWnd, "All the Current Bindings will be lost", "Export", MB_OKCANCEL | MB_ICONEXCLAMATION) ==
            IDCANCEL) {
            ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(m_boundTable), 0);
            return;
        }
    }
    FillTargetColumns();
    FillBindLists();
}

// Copies the new name of the highlighted row into the edit, or empties the edit when no row is
// highlighted. Only dBASE rows carry such a name.
void CExportDefDlg::OnSelChangeSelected() {
    if (m_format != kFormatDbase) return;
    HWND selected = Item(kIdExpSelected);
    int at = ListSel(selected);
    ::SetDlgItemText(m_hWnd, kIdExpNewName, at < 0 ? "" : NewNameOf(ListText(selected, at)).c_str());
}

void CExportDefDlg::SelectBoth(int source, int target) {
    ListSelect(Item(kIdExpSelected), source);
    ListSelect(Item(kIdExpInput), target);
}

// Binds a source column to a target column, both counted from 0, and keeps m_map, the bound list
// and m_selectedCount in step. A target column has at most one source and a source at most one
// target. The caller refreshes the buttons.
void CExportDefDlg::Bind(int source, int target) {
    HWND bound = Item(kIdExpBound);
    if (m_boundTable != m_selectedTable) {
        std::fill(m_map.begin(), m_map.end(), int16_t{-1});
        m_selectedCount = 0;
        m_boundTable = m_selectedTable;
    }
    for (size_t s = 0; s < m_map.size(); ++s) {
        if (m_map[s] != target) continue;
        // That target column has its source already: show it.
        MessageBeep(0);
        ListSelect(Item(kIdExpSelected), static_cast<int>(s));
        for (int i = 0; i < ListCount(bound); ++i)
            if (static_cast<size_t>(::SendMessage(bound, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == s)
                ListSelect(bound, i);
        return;
    }
    auto s = static_cast<size_t>(source);
    std::string entry = ShortName(m_names[s]) + "\t - " + ListText(Item(kIdExpInput), target);
    int at = -1;
    // A source that is bound already moves to the new target: its row is looked up for replacement
    // and the count stays the same. Only a source without a target raises the count.
    if (m_map[s] >= 0) {
        for (int i = 0; i < ListCount(bound) && at < 0; ++i)
            if (static_cast<size_t>(::SendMessage(bound, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == s) at = i;
    } else {
        ++m_selectedCount;
    }
    // A list box can't change the text of a row, so the row is deleted and inserted again at the
    // same place. Its item data is lost in the process, which is why it is set afterwards on both
    // paths.
    if (at >= 0) {
        ListDelete(bound, at);
        at = ListInsert(bound, at, entry);
    } else {
        at = ListAdd(bound, entry);
    }
    ::SendMessage(bound, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(s));
    ListSelect(bound, at);
    m_map[s] = static_cast<int16_t>(target);
}

// For a table this binds the highlighted pair; for a file it appends the highlighted source column
// to the selected list. Without the needed highlights it only beeps.
void CExportDefDlg::OnAdd() {
    HWND input = Item(kIdExpInput), selected = Item(kIdExpSelected);
    if (IsTableTarget()) {
        int target = ListSel(input), source = ListSel(selected);
        if (target < 0 || source < 0) {
            MessageBeep(0);
            return;
        }
        Bind(source, target);
        UpdateButtons();
        return;
    }
    int column = ListSel(input);
    if (column < 0) {
        MessageBeep(0);
        return;
    }
    // A column can be exported only once: a second attempt beeps and highlights the existing row.
    // This also keeps m_selectedCount within m_map, which has one slot per source column.
    for (int p = 0; p < m_selectedCount; ++p) {
        if (m_map[static_cast<size_t>(p)] != column) continue;
        MessageBeep(0);
        ListSelect(selected, p);
        OnSelChangeSelected();
        return;
    }
    const std::string& name = m_names[static_cast<size_t>(column)];
    int at = ListAdd(selected, m_format == kFormatDbase ? ShortName(name) : name);
    ListSelect(selected, at);
    m_map[static_cast<size_t>(m_selectedCount)] = static_cast<int16_t>(column);
    ++m_selectedCount;
    // The new name starts as the first 10 characters and is written into the row by the routine
    // that handles a typed one, which is why the row had to be selected before. CUSTOMER_NUMBER
    // becomes "CUSTOMER_NUM\t (CUSTOMER_N)". If the short name has a character that isn't allowed,
    // the row stays without a new name and the focus goes to the edit.
    if (m_format == kFormatDbase) {
        ::SetDlgItemText(m_hWnd, kIdExpNewName, name.substr(0, 10).c_str());
        OnKillFocusNewName();
    }
    UpdateButtons();
}

// Takes out a bound pair or a selected column. The highlight then stays at the same position, or
// moves to the last row when the end was removed; with an empty list the index becomes -1, which
// clears it.
void CExportDefDlg::OnRemove() {
    if (IsTableTarget()) {
        HWND bound = Item(kIdExpBound);
        int at = ListSel(bound);
        if (at < 0) return;
        auto s = static_cast<size_t>(::SendMessage(bound, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        if (s < m_map.size()) m_map[s] = -1;
        --m_selectedCount;
        ListDelete(bound, at);
        int left = ListCount(bound);
        ListSelect(bound, at < left ? at : left - 1);
        UpdateButtons();
        return;
    }
    HWND selected = Item(kIdExpSelected);
    int at = ListSel(selected);
    if (at < 0 || at >= m_selectedCount) return;
    ListDelete(selected, at);
    // Closes the gap so that the slots stay packed and match the list rows. Removing row 0 from
    // {2, 0, 3, -1} gives {0, 3, -1, -1}.
    for (size_t p = static_cast<size_t>(at); p + 1 < m_map.size(); ++p) m_map[p] = m_map[p + 1];
    m_map.back() = -1;
    --m_selectedCount;
    ListSelect(selected, at < m_selectedCount ? at : m_selectedCount - 1);
    OnSelChangeSelected();
    UpdateButtons();
}

// The row's text and its m_map slot change places together, since the transfer order comes from
// m_map while a dBASE name is read from the row. The first row can't go further up and beeps.
void CExportDefDlg::OnMoveUp() {
    HWND selected = Item(kIdExpSelected);
    int at = ListSel(selected);
    if (at <= 0 || at >= m_selectedCount) {
        MessageBeep(0);
        return;
    }
    std::string entry = ListText(selected, at);
    ListDelete(selected, at);
    ListInsert(selected, at - 1, entry);
    std::swap(m_map[static_cast<size_t>(at)], m_map[static_cast<size_t>(at - 1)]);
    ListSelect(selected, at - 1);
}

// The mirror image of OnMoveUp; here the last selected row beeps.
void CExportDefDlg::OnMoveDown() {
    HWND selected = Item(kIdExpSelected);
    int at = ListSel(selected);
    if (at < 0 || at + 1 >= m_selectedCount) {
        MessageBeep(0);
        return;
    }
    std::string entry = ListText(selected, at);
    ListDelete(selected, at);
    ListInsert(selected, at + 1, entry);
    std::swap(m_map[static_cast<size_t>(at)], m_map[static_cast<size_t>(at + 1)]);
    ListSelect(selected, at + 1);
}

void CExportDefDlg::OnAddAll() {
    if (!IsTableTarget()) {
        HWND input = Item(kIdExpInput);
        // Each row is highlighted and passed through OnAdd, because that routine works on the
        // highlight. Columns selected before are met again there and keep their place.
        for (int i = 0; i < ListCount(input); ++i) {
            ListSelect(input, i);
            OnAdd();
        }
        return;
    }
    HWND columns = Item(kIdExpInput);
    int targets = ListCount(columns);
    for (int s = 0; s < ListCount(Item(kIdExpSelected)); ++s) {
        int target = -1;
        if (m_cdfSource) {
            // A delimited file's columns have no names of their own: by place.
            target = s < targets ? s : -1;
        } else {
            // Otherwise the first target column with the same name is taken, upper and lower case
            // alike; a source column without such a partner stays as it was. Bind refuses a target
            // that already has a source, so pairs made by hand survive.
            for (int t = 0; t < targets && target < 0; ++t)
                if (SameNoCase(ListText(columns, t), m_names[static_cast<size_t>(s)])) target = t;
        }
        if (target < 0) continue;
        SelectBoth(s, target);
        Bind(s, target);
    }
    UpdateButtons();
}

// OK needs at least one used column. For dBASE the New Name edit follows the same rule, and its
// text is refreshed for the row now highlighted.
void CExportDefDlg::UpdateButtons() {
    bool any = m_selectedCount >= 1;
    ::EnableWindow(Item(IDOK), any ? TRUE : FALSE);
    if (m_format == kFormatDbase) {
        ::EnableWindow(Item(kIdExpNewName), any ? TRUE : FALSE);
        OnSelChangeSelected();
    }
}

// Moves the typed name into the highlighted row. An invalid name beeps, gets the focus back and
// leaves the row alone; an empty one is accepted and removes the row's new name.
void CExportDefDlg::OnKillFocusNewName() {
    HWND selected = Item(kIdExpSelected);
    std::string text = ItemText(m_hWnd, kIdExpNewName, 30);
    if (!text.empty() && IsValidExportName(text) < 0) {
        MessageBeep(0);
        ::SetFocus(Item(kIdExpNewName));
        ::SendDlgItemMessage(m_hWnd, kIdExpNewName, EM_SETSEL, 0, MAKELONG(0, -1));
        return;
    }
    int at = ListSel(selected);
    if (at < 0) return;
    // ShortName cuts at the tab, which drops the former new name before the current one is added.
    std::string entry = ShortName(ListText(selected, at));
    if (!text.empty()) entry += "\t (" + text + ")";
    ListDelete(selected, at);
    ListInsert(selected, at, entry);
    ListSelect(selected, at);
}

// A field delimiter that is empty or blank is replaced by a comma, so a space can't be used as
// one. The string delimiter has no such check and may be left empty.
void CExportDefDlg::OnKillFocusFieldDelimiter() {
    std::string text = ItemText(m_hWnd, kIdFieldDelimiter, 8);
    if (text.find_first_not_of(' ') != std::string::npos) return;
    ::SetDlgItemText(m_hWnd, kIdFieldDelimiter, ",");
    ::SetFocus(Item(kIdFieldDelimiter));
    ::SendDlgItemMessage(m_hWnd, kIdFieldDelimiter, EM_SETSEL, 0, MAKELONG(0, -1));
    MessageBeep(0);
}

// Checks the names that the dBASE file would get: valid, and different from each other regardless
// of case. Highlighting each row on the way means that a failure leaves the row in question
// selected with its name in the edit.
bool CExportDefDlg::ValidateNewNames() {
    HWND selected = Item(kIdExpSelected);
    std::vector<std::string> names;
    for (int p = 0; p < m_selectedCount; ++p) {
        ListSelect(selected, p);
        OnSelChangeSelected();
        std::string entry = ListText(selected, p);
        std::string name = NewNameOf(entry);
        // Without a new name the source name is what counts, as in OnOK, and it has to meet the
        // same rules: CUSTOMER_NUMBER has 15 characters and fails here until it gets a shorter
        // one.
        if (name.empty()) name = m_names[static_cast<size_t>(m_map[static_cast<size_t>(p)])];
        bool clash = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameNoCase(n, name); });
        if (IsValidExportName(name) < 0 || clash) {
            MessageBeep(0);
            ::SetFocus(Item(kIdExpNewName));
            ::SendDlgItemMessage(m_hWnd, kIdExpNewName, EM_SETSEL, 0, MAKELONG(0, -1));
            return false;
        }
        names.push_back(name);
    }
    return true;
}

// Checks the input, builds the target, lays out one slice of memory per column, binds source and
// target to the same slices and opens the target. RunTransferWithStatus then only has to read a
// row and insert it. Returns that come before EndDialog keep the dialog open for a correction.
void CExportDefDlg::OnOK() {
    // A new name typed and confirmed with Enter has not left its edit yet.
    if (m_format == kFormatDbase && ::GetFocus() == Item(kIdExpNewName)) {
        OnKillFocusNewName();
        // After Enter the focus is still in the edit for a good name as well, so the focus alone
        // doesn't show a refusal and the text is checked once more.
        if (::GetFocus() == Item(kIdExpNewName) && IsValidExportName(ItemText(m_hWnd, kIdExpNewName, 30)) < 0) return;
    }
    if (m_format == kFormatDbase && !ValidateNewNames()) return;
    if (m_format == kFormatCdf) {
        m_fieldDelimiter = ItemText(m_hWnd, kIdFieldDelimiter, 1);
        m_stringDelimiter = ItemText(m_hWnd, kIdStringDelimiter, 1);
    }
    // The used entries in order: source column and, for a table, target column.
    std::vector<std::pair<int, int>> used;
    if (IsTableTarget()) {
        if (m_boundTable == m_selectedTable)
            for (size_t s = 0; s < m_map.size(); ++s)
                if (m_map[s] >= 0) used.emplace_back(static_cast<int>(s), m_map[s]);
    } else {
        // For a file the second number is the position in the selected list, which is also the
        // column's place in the file.
        for (int p = 0; p < m_selectedCount; ++p) used.emplace_back(m_map[static_cast<size_t>(p)], p);
    }
    std::string columnList;
    size_t blockSize = 0;
    for (size_t k = 0; k < used.size(); ++k) {
        KVCOLINFO info{};
        KVGETCOLINFO(m_source, &info, static_cast<int16_t>(used[k].first + 1));
        // The check runs before anything is built, so the user can remove the column and try
        // again. A delimited file takes such columns as text instead, and a table takes them
        // unchanged.
        if (m_format != kFormatCdf && m_format != kFormatTable && info.sqlType == kSqlBit && info.precision > 1) {
            ListSelect(Item(kIdExpSelected), static_cast<int>(k));
            ListSelect(Item(kIdExpInput), used[k].first);
            ::MessageBox(m_hWnd, "'Bit' DataType can't be exported", "Orvanta - ZUB Export", MB_OK);
            return;
        }
        // The 3 extra bytes are the two of the width and the one that shows an overlong value.
        // Columns of length 10 and 20 need 13 + 23, and the allocation adds one more for the end:
        // 37 bytes, with slices starting at 2 and 15.
        blockSize += static_cast<size_t>(TransferSliceLength(info)) + 3;
        if (IsTableTarget()) {
            if (k > 0) columnList += ",";
            std::string name = ListText(Item(kIdExpInput), used[k].second);
            columnList += QuoteQualifiedName(name, m_quote);
        }
    }
    // The target's build and open are the dialog's own work, not statements
    // of the user's to show in the status window: error boxes only.
    SetAppMode(1);
    // Its destructor restores the mode on each way out from here on, the failure return included.
    struct ModeBack {
        ~ModeBack() { RestoreAppMode(); }
    } modeBack;
    int16_t rc = -1;
    if (!IsTableTarget()) {
        static const char* const kFormatWords[] = {"", "CDF", "SDF", "DBASE3", "WK1"};
        // Gives for instance OUT.TXT,CDF,3,',"' for three columns: path, format word, number of
        // columns and, for a delimited file alone, the two delimiters within single quotes.
        std::string fileText = *m_path + "," + kFormatWords[m_format] + "," + std::to_string(m_selectedCount);
        if (m_format == kFormatCdf) fileText += ",'" + m_fieldDelimiter + m_stringDelimiter + "'";
        rc = KVBUILD(m_target, fileText.c_str(), kKindExportFile, m_targetDatabase.c_str(), kAccessInsert, nullptr,
                     nullptr);
    } else {
        // The caller's path string is used here to hand back the table name, which
        // RunTransferWithStatus shows in the status window.
        HWND combo = Item(kIdExpTableCombo);
        auto at = static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0));
        *m_path = at < 0 ? std::string() : ComboText(combo, at).substr(0, kTableNameSize);
        // The column list follows the order of used, so target column k + 1 in the loop below is
        // the one bound to source column used[k].first.
        std::string statement = "SELECT " + columnList + " FROM " + QuoteQualifiedName(*m_path, m_quote);
        rc = KVBUILD(m_target, statement.c_str(), kKindSelect, m_targetDatabase.c_str(), kAccessInsert, nullptr,
                     nullptr);
    }
    if (rc >= 0 && !used.empty()) m_bindBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, blockSize + 1);
    // A failed build, no usable column or no memory ends the dialog with 0, like Cancel, and the
    // caller deletes the target stream.
    if (rc < 0 || used.empty() || !m_bindBlock) {
        m_names.clear();
        m_map.clear();
        EndDialog(0);
        return;
    }
    auto* block = static_cast<char*>(GlobalLock(m_bindBlock));
    size_t offset = 0;
    m_slices.clear();
    // Both vectors get their full size before the loop, because the addresses of their elements
    // are bound below. Resizing either one while the bindings last would leave the streams with
    // pointers to freed memory.
    m_indicators.assign(used.size(), 0);
    m_dates.assign(used.size(), TransferDateSlot{});
    for (size_t k = 0; k < used.size(); ++k) {
        auto c = static_cast<int16_t>(k + 1);
        int16_t sourceColumn = static_cast<int16_t>(used[k].first + 1);
        KVCOLINFO info{};
        KVGETCOLINFO(m_source, &info, sourceColumn);
        int32_t length = TransferSliceLength(info);
        // A column of unknown or long size is described by its slice.
        if (static_cast<int32_t>(info.length) <= 0 || static_cast<int32_t>(info.precision) > length)
            info.precision = static_cast<uint32_t>(length);
        info.length = static_cast<uint32_t>(length);
        // The slice's width, then the slice: the value, one byte that shows
        // a value too long for it, and the zero.
        auto width = static_cast<int16_t>(std::min<int32_t>(length + 1, 0x7FFF));
        std::memcpy(block + offset, &width, sizeof width);
        offset += 2;
        // The transfer loop uses these offsets and lengths to clear each value before a read and
        // to test it for overflow afterwards.
        m_slices.push_back({static_cast<int32_t>(offset), length});
        if (!IsTableTarget()) {
            // A copy describes the column to the target file, so the adjustments below don't
            // affect info, from which the bind kind is derived.
            KVCOLINFO out = info;
            if (m_format == kFormatDbase) {
                std::string name = NewNameOf(ListText(Item(kIdExpSelected), static_cast<int>(k)));
                if (name.empty()) name = m_names[static_cast<size_t>(used[k].first)];
                // Clearing the name and copying one byte less than its size guarantees a closing
                // zero.
                std::memset(out.name, 0, sizeof out.name);
                std::strncpy(out.name, name.c_str(), sizeof out.name - 1);
            }
            if (m_format != kFormatCdf &&
                (out.sqlType == kSqlFloat || out.sqlType == kSqlReal || out.sqlType == kSqlDouble)) {
                out.precision = 15;
                out.scale = 8;
            }
            if (m_format == kFormatCdf && out.sqlType == kSqlBit && out.precision > 1) out.sqlType = kSqlChar;
            if (out.sqlType == kSqlType13) {
                out.sqlType = kSqlBit;
                out.length = 1;
                out.precision = 1;
            }
            KVSETCOLINFO(m_target, &out, c);
        }
        int16_t kind = TransferBindKind(info);
        void* slice = block + offset;
        int32_t size = length + 2;
        // Values that aren't bound as characters go to a slot in m_dates. Their slice in the block
        // stays zero, so the length test of the transfer passes them.
        if (kind != kBindChar) {
            slice = m_dates[k].bytes;
            size = static_cast<int32_t>(sizeof m_dates[k].bytes);
        }
        // Source and target share the same memory and indicator: reading a source row puts the
        // values where the insert picks them up, with no copying in between.
        KVBINDCOLUMN(m_source, sourceColumn, kind, slice, size, &m_indicators[k]);
        KVBINDCOLUMN(m_target, c, kind, slice, size, &m_indicators[k]);
        offset += static_cast<size_t>(length) + 1;
    }
    GlobalUnlock(m_bindBlock);
    rc = KVOPEN(m_target, nullptr);
    m_names.clear();
    m_map.clear();
    // A result of -300 from the open counts as success too, although it is negative.
    EndDialog(rc >= 0 || rc == -300 ? 1 : 0);
}

// The target stream is left to the caller, which deletes it whenever DoModal returns something
// other than 1.
void CExportDefDlg::OnCancel() {
    m_names.clear();
    m_map.clear();
    EndDialog(0);
}

// The control id comes in wParam and the notification code in the high word of lParam. The ids in
// the switch count as handled whatever the code is; the rest, OK and Cancel among them, goes to
// CDialog.
bool CExportDefDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    auto id = static_cast<int>(wParam);
    WORD code = HIWORD(static_cast<DWORD>(lParam));
    switch (id) {
    case kIdExpTableCombo:
        if (code == CBN_SELCHANGE) OnSelChangeTable();
        return true;
    case kIdExpSelected:
        if (code == LBN_SELCHANGE) OnSelChangeSelected();
        if (code == LBN_DBLCLK) OnRemove();
        return true;
    case kIdExpInput:
        if (code == LBN_DBLCLK) OnAdd();
        return true;
    case kIdExpAdd:
        if (code == BN_CLICKED) OnAdd();
        return true;
    case kIdExpRemove:
        if (code == BN_CLICKED) OnRemove();
        return true;
    case kIdExpMoveUp:
        if (code == BN_CLICKED && !IsTableTarget()) OnMoveUp();
        return true;
    case kIdExpMoveDown:
        if (code == BN_CLICKED) OnMoveDown();
        return true;
    case kIdExpAddAll:
        if (code == BN_CLICKED) OnAddAll();
        return true;
    case kIdExpNewName:
        // OnKillFocusNewName may beep and take the focus back, which must not happen while
        // OnInitDialog is still at work.
        if (code == EN_KILLFOCUS && m_initialized) OnKillFocusNewName();
        return true;
    case kIdFieldDelimiter:
        if (code == EN_KILLFOCUS && m_initialized) OnKillFocusFieldDelimiter();
        return true;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

// ---------------------------------------------------------------- status window

CExportStatusDlg::CExportStatusDlg(CWnd* parent) {
    // Set before Create, since the template is registered under this instance.
    m_hInstance = kInstance;
    Create(MAKEINTRESOURCE(kExportStatusTemplate), parent);
}

CExportStatusDlg::~CExportStatusDlg() {
    // RunTransferWithStatus destroys the window itself when it is done, hence the test.
    if (m_hWnd) DestroyWindow();
}

bool CExportStatusDlg::OnInitDialog() {
    CenterOnParent(m_hWnd);
    SetWindowText(ImportSettings().importing ? "Import Status" : "Export Status");
    return true;
}

// Doesn't close the window: after a Yes it disables the Cancel button, and that state is the abort
// flag read by Aborted. The transfer loop sees it before the next row.
void CExportStatusDlg::OnCancel() {
    if (::MessageBox(m_hWnd, "Are you sure you want to Abort ?", "Export", MB_YESNO | MB_ICONQUESTION) == IDYES)
        ::EnableWindow(::GetDlgItem(m_hWnd, IDCANCEL), FALSE);
}

bool CExportStatusDlg::Aborted() const { return !::IsWindowEnabled(::GetDlgItem(m_hWnd, IDCANCEL)); }

// ---------------------------------------------------------------- the transfer

int16_t CNarvelApp::RunTransferWithStatus(HWND owner, RtHandle stream, const std::string& target,
                                          const std::string& targetDatabase, int16_t format, int32_t* records,
                                          int32_t* errors, int16_t import) {
    ImportFileSettings& settings = ImportSettings();
    *records = 0;
    *errors = 0;
    // Set before either dialog is created, because both choose their titles by it.
    settings.importing = import;
    std::string path;
    UINT nameOffset = 0;
    if (format > 0) {
        int16_t chosen = format;
        int ok = ExportFileDialog(owner, &path, &chosen, &nameOffset);
        format = chosen;
        // The import file dialog opens on the type last left here.
        settings.filterIndex = format;
        if (!ok) return 0;
    }
    CWnd* parent = CWnd::FromHandle(owner);
    CExportDefDlg definition(format > 0 ? kExportFileTemplate : kExportTableTemplate, stream, target, format, &path,
                             targetDatabase, parent);
    if (definition.DoModal() != 1) {
        // The dialog created the target stream under a fixed name but didn't complete it, so it is
        // looked up by that name and deleted.
        intptr_t h = 0;
        if (KVGETHANDLE(GetRuntimeAppHandle(), kExportTarget, &h, 102) >= 0)
            KVDELETEDATASTREAM(static_cast<RtHandle>(h));
        return 0;
    }
    RtHandle export_ = definition.m_target;

    CExportStatusDlg status(parent);
    HWND window = status.m_hWnd;
    std::string what = format == kFormatTable && import ? "Importing to " : "Exporting to ";
    if (format == kFormatTable && import) {
        // The label shares the id 0xFFFF with another static text, so the child windows are
        // searched for its wording.
        for (HWND c = ::GetWindow(window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            char text[64] = {};
            ::GetWindowText(c, text, sizeof text);
            if (std::strcmp(text, kRecordsExported) == 0) ::SetWindowText(c, kRecordsImported);
        }
    }
    if (format > 0)
        what += "File  '" + path.substr(std::min<size_t>(nameOffset, path.size())) + "'";
    else
        what += "Table  '" + path + "'";
    ::SetDlgItemText(window, kIdStatusWhat, what.c_str());
    const std::string& errorName = settings.errorFile;
    // Limited to the length of the name, since substr throws for a start beyond the end.
    size_t errorOffset = std::min<size_t>(settings.nameOffset, errorName.size());
    ::SetDlgItemText(window, kIdStatusErrorFile, ("Errors in file  '" + errorName.substr(errorOffset) + "'").c_str());
    ::UpdateWindow(window);

    auto* block = static_cast<char*>(GlobalLock(definition.m_bindBlock));
    const std::vector<BoundSlice>& slices = definition.m_slices;
    HFILE errorFile = HFILE_ERROR;
    bool errorFileTried = false;
    // A refused row goes to the error file, opened (emptied) at the first.
    auto refuse = [&](RtHandle logged) {
        // The file is tried once, at the first refused row. If it can't be opened, the message
        // appears that one time, and later rows are counted but not logged.
        if (!errorFileTried) {
            errorFileTried = true;
            OFSTRUCT of{};
            errorFile = OpenFile(errorName.c_str(), &of, OF_CREATE | OF_WRITE);
            if (errorFile == HFILE_ERROR) ::MessageBox(window, "Unable to open Error File", "Export", MB_OK);
        }
        ++*errors;
        SetDlgItemInt(window, kIdStatusErrors, static_cast<UINT>(*errors), FALSE);
        if (errorFile != HFILE_ERROR) KVLOGRECORD(logged, 0, static_cast<int16_t>(errorFile));
    };
    int16_t result = 0;
    // There is no row count to go by: rows are read from 1 upwards until a read fails for a reason
    // other than an overlong value, and the end of the data shows up in that way too.
    for (int32_t row = 1; result >= 0; ++row) {
        if (status.Aborted()) break;
        // Clears the value and its overflow byte, so that a short value isn't followed by
        // leftovers of the previous row and the length test below measures the new value alone.
        for (const BoundSlice& s : slices) std::memset(block + s.offset, 0, static_cast<size_t>(s.length) + 1);
        std::fill(definition.m_indicators.begin(), definition.m_indicators.end(), 0);
        result = ReadRow(stream, row);
        bool tooLong = result < 0 && (result / 100) * 100 == kValueTooLong;
        if (result < 0 && !tooLong) break;
        for (size_t i = 0; i < slices.size(); ++i) {
            const BoundSlice& s = slices[i];
            // With a length of 10, a value of 10 characters leaves the eleventh byte zero and
            // gives 10; a longer one fills it and gives 11, which is too long. The indicator
            // covers cuts that the text doesn't show, and is tested only when positive because a
            // negative one can have the same bit set.
            if (static_cast<int32_t>(strnlen(block + s.offset, static_cast<size_t>(s.length) + 1)) > s.length ||
                (definition.m_indicators[i] > 0 && (definition.m_indicators[i] & kIndicatorTruncated)))
                tooLong = true;
        }
        if (tooLong) {
            // A value that does not fit its slice would be stored cut: the
            // row is refused, and logged whole as the source holds it.
            refuse(stream);
            // Without this the negative result would end the loop; a refused row is only counted.
            result = 0;
        } else {
            // Inserts what the read has just put into the shared slices.
            result = KVINSERTRECORD(export_, nullptr);
            if (result < 0) {
                refuse(export_);
                // Other insert errors cost only their row, while -500 is kept and ends the
                // transfer once the row has been counted and logged.
                if (result != -500) result = 0;
            } else {
                ++*records;
            }
        }
        SetDlgItemInt(window, kIdStatusRecords, static_cast<UINT>(*records), FALSE);
        MSG msg;
        // The loop holds the program's only flow of control here, so waiting messages are handled
        // after each row; without this the window wouldn't repaint and Cancel couldn't be clicked.
        while (::PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The program is ending: the transfer stops here and the
                // main loop gets its quit.
                PostQuitMessage(static_cast<int>(msg.wParam));
                // The break leaves only the message loop; the negative result is what ends the row
                // loop.
                result = -1;
                break;
            }
            if (::IsWindow(window) && ::IsDialogMessage(window, &msg)) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    // The source stream belongs to the caller and lives on, so its pointers into the block, the
    // indicators and the date slots have to go before that memory does.
    KVUNBINDCOLUMNS(stream);
    GlobalUnlock(definition.m_bindBlock);
    GlobalFree(definition.m_bindBlock);
    // Keeps the dialog's destructor from freeing the block a second time.
    definition.m_bindBlock = 0;
    if (errorFile != HFILE_ERROR) _lclose(errorFile);
    KVDELETEDATASTREAM(export_);
    settings.importing = 0;
    status.DestroyWindow();
    // Negative after a normal end as well, since it is then the result of the read that found no
    // further row. A quit gives -1, an insert that stopped the transfer -500, and an abort the
    // result of the last row handled; the counts tell how many rows went through.
    return result;
}

// Has to run before the first of these dialogs is created, because their constructors name the
// templates by id only. The registered templates are constants with static lifetime, so the
// pointers stay valid.
void RegisterExportDialogs() {
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kExportTableTemplate), &kExportTableDialog,
                          sizeof kExportTableDialog);
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kExportStatusTemplate), &kStatusDialog,
                          sizeof kStatusDialog);
    win::RegisterResource(kInstance, RT_DIALOG, MAKEINTRESOURCE(kExportFileTemplate), &kExportFileDialog,
                          sizeof kExportFileDialog);
}

}  // namespace narvel
