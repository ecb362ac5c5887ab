// The grid view's Find, Copy and selection tracking over the grid's
// reports ("Action" 4, 5, 6 and 8).
#include <cstring>
#include <string>

#include "kvlib/streams.h"
#include "narvel_app.h"
#include "record_clipboard.h"
#include "result_window.h"
#include "win/commdlg.h"

namespace narvel {

namespace {

// Requests to the grid go through its "Action" property: a code is written there, and the answer
// is then read from properties such as "Row", "Col" or "LongVal", so the write has to come before
// the reads. Copy walks the selected blocks this way and hands each to the clipboard routine. Find
// reads the active cell to seed a modeless dialog, whose messages come back through OnWndMsg into
// FindNext, which turns the text into a condition for the document's stream.
constexpr int16_t kActionActiveCell = 4, kActionSelectionCount = 5, kActionNextRange = 6, kActionReadNewValue = 8;

void SetAction(PrsObPtr grid, int16_t code) { CDataObject::SetObjectProperty(grid, "Action", &code, true); }

void SetActionText(PrsObPtr grid, const char* code) { CDataObject::SetObjectProperty(grid, "Action", code, false); }

// The value starts at 0, so a property read that writes nothing gives 0, which callers take as no
// selection.
int32_t Long(PrsObPtr grid, const char* name) {
    int32_t value = 0;
    CDataObject::GetObjectProperty(grid, name, &value, sizeof value);
    return value;
}

int16_t Short(PrsObPtr grid, const char* name) {
    int16_t value = 0;
    CDataObject::GetObjectProperty(grid, name, &value, sizeof value);
    return value;
}

bool IsTextType(int16_t sqlType) { return sqlType == 1 || sqlType == 12; }

// Types 9 to 11 are quoted like text but are not text types, so FindCondition compares them with
// "=" and never with "like".
bool IsQuotedType(int16_t sqlType) { return IsTextType(sqlType) || (sqlType >= 9 && sqlType <= 11); }

UINT FindMessage() {
    static UINT message = RegisterWindowMessage(FINDMSGSTRING);
    return message;
}

// The dialog's record and its buffer live as long as the view's dialog.
struct FindState {
    FINDREPLACE fr{};
    char text[256] = {};
};

}  // namespace

// With column NAME, type 12 and text O'Br, a partial search gives NAME like 'O''Br%' and a
// whole-word search NAME = 'O''Br'. A type that is not quoted, such as 4, gives NAME = 42 for the
// text 42.
std::string FindCondition(const char* column, int16_t sqlType, const std::string& text, bool wholeWord) {
    std::string condition = column ? column : "";
    std::string value = text;
    if (wholeWord || !IsTextType(sqlType)) {
        condition += " = ";
    } else {
        condition += " like ";
        // Text that already holds % or * is taken as the user's own pattern and gets no trailing
        // %.
        if (value.find_first_of("%*") == std::string::npos) value += "%";
    }
    if (!IsQuotedType(sqlType)) return condition + value;
    // The condition's reader takes two apostrophes inside quotes as one.
    condition += "'";
    for (char c : value) {
        condition += c;
        if (c == '\'') condition += '\'';
    }
    return condition + "'";
}

// Keeps m_selected, which OnUpdateCopy reads to enable the command, in step with the grid. When no
// block is left, the selection in the document's cursor info is emptied too.
void CTableView::CGridObject::OnGridSelection() {
    if (!document || !document->GetGridView()) return;
    PrsObPtr grid = document->GetGridView()->m_gridObject;
    if (!grid) return;
    SetActionText(grid, "5");
    if (Long(grid, "LongVal") != 0) {
        document->m_selected = 1;
    } else {
        document->m_selected = 0;
        SetSelection(document->m_cursorInfo, SelectionBlock{});
    }
}

void CTableView::OnUpdateCopy(CCmdUI* ui) {
    CSplitDoc* doc = GetSplitDoc();
    ui->Enable(doc && doc->m_selected != 0);
}

void CTableView::OnEditCopy() {
    CSplitDoc* doc = GetSplitDoc();
    if (!doc || !m_gridObject) return;
    RtHandle stream = doc->GetStreamHandle();
    KVCURSORINFO info{};
    KVGETCURSORINFO(stream, &info);
    SetActionText(m_gridObject, "5");
    int32_t blocks = Long(m_gridObject, "LongVal");
    // Code 5 gave the number of blocks; each code 6 then reports one block. A -1 in "Row" or
    // "LongVal" ends the walk before the count is reached.
    for (int32_t n = 1; n <= blocks; ++n) {
        SetActionText(m_gridObject, "6");
        SelectionBlock block;
        block.firstRow = Long(m_gridObject, "Row");
        if (block.firstRow == -1 || Long(m_gridObject, "LongVal") == -1) break;
        block.firstColumn = Short(m_gridObject, "Col");
        block.lastRow = Long(m_gridObject, "Row2");
        block.lastColumn = Short(m_gridObject, "Col2");
        // A block starting at row or column 0 is moved to start at 1, so rows 0 to 5 are copied as
        // 1 to 5.
        if (block.firstRow == 0) block.firstRow = 1;
        if (block.firstColumn == 0) block.firstColumn = 1;
        SetSelection(info, block);
        CopyRowsToClipboard(m_hWnd, stream, static_cast<int16_t>(ID_EDIT_COPY), info);
    }
}

void CTableView::OnFind() {
    CSplitDoc* doc = GetSplitDoc();
    if (!doc || !doc->HasResult() || !m_gridObject) return;
    SetAction(m_gridObject, kActionActiveCell);
    SetAction(m_gridObject, kActionReadNewValue);
    Short(m_gridObject, "Action");
    char cell[256] = {};
    CDataObject::GetObjectProperty(m_gridObject, "StrVal", cell, sizeof cell - 1);
    m_findColumn = Short(m_gridObject, "Col");
    m_lastFoundRow = 0;
    // A dialog already open is brought forward with its text untouched. IsWindow guards against a
    // handle whose window has gone.
    if (m_findDialog && IsWindow(m_findDialog)) {
        SetActiveWindow(m_findDialog);
        return;
    }
    // FindText returns while the dialog is still open and keeps using this record and buffer, so
    // they cannot be locals of this call.
    static FindState state;
    state = FindState{};
    // Copies 255 bytes, so the last byte keeps the zero from the reset and the text stays
    // terminated.
    std::memcpy(state.text, cell, sizeof state.text - 1);
    state.fr.lStructSize = sizeof state.fr;
    state.fr.hwndOwner = m_hWnd;
    state.fr.Flags = FR_DOWN;
    state.fr.lpstrFindWhat = state.text;
    state.fr.wFindWhatLen = sizeof state.text;
    m_findDialog = FindText(&state.fr);
}

// Returns the row found, after fetching it, or 0 when there is no match in the asked direction.
int32_t CTableView::FindNext(const std::string& text, bool down, bool wholeWord) {
    CSplitDoc* doc = GetSplitDoc();
    CNarvelApp* app = NarvelApp();
    if (!doc || !m_gridObject) return 0;
    SetAction(m_gridObject, kActionActiveCell);
    int32_t current = Long(m_gridObject, "Row");
    int16_t column = Short(m_gridObject, "Col");
    KVCOLINFO info{};
    doc->m_stream.GetColumnInfo(column, &info);
    std::string condition = FindCondition(info.name, info.sqlType, text, wholeWord);
    if (app) app->SetStatusText("Searching....");
    int32_t found = 0;
    bool none = false;
    if (down) {
        found = doc->m_stream.FindRecord(condition.c_str(), -1, 0);
        m_lastFoundRow = found;
        // A match on the current row itself counts as found; only one above it is refused.
        none = found <= 0 || found < current;
    } else {
        int32_t from = 0;
        // Going up, matches are walked from the top and the last one before the current row is
        // kept. With matches at 3, 7 and 12 and the current row 10, the walk stops at 12 and finds
        // 7.
        for (;;) {
            int32_t result = doc->m_stream.FindRecord(condition.c_str(), from, 0);
            if (result <= 0 || result >= current) break;
            found = result;
            from = result;
        }
        m_lastFoundRow = found;
        none = found <= 0;
    }
    if (app) app->SetStatusText("");
    if (none) {
        if (app) app->SetStatusText("No match found");
        return 0;
    }
    doc->m_stream.Fetch(4, found);
    return found;
}

bool CTableView::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (msg == FindMessage() && m_findDialog) {
        auto* fr = reinterpret_cast<FINDREPLACE*>(lParam);
        // Termination is tested first; clearing the handle lets the next OnFind open a new dialog.
        if (fr && (fr->Flags & FR_DIALOGTERM)) {
            m_findDialog = 0;
        } else if (fr && (fr->Flags & FR_FINDNEXT)) {
            FindNext(fr->lpstrFindWhat ? fr->lpstrFindWhat : "", (fr->Flags & FR_DOWN) != 0,
                     (fr->Flags & FR_WHOLEWORD) != 0);
        }
        if (result) *result = 0;
        return true;
    }
    return CView::OnWndMsg(msg, wParam, lParam, result);
}

}  // namespace narvel
