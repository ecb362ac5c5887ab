// The recording host: logs each notification, serves rows and cells from the
// row number and answers from its script.
#include "kvgridtest/recording_host.h"

namespace kvgridtest {

// Both static callbacks recover the host from the user data that the definitions plant and pass
// the notification to Handle. Handle logs it, picks an answer, fills in the row or cell record and
// gives onCall the last word; the query methods then filter the log. An answer starts at 0 and is
// replaced in turn by the default, a scripted answer, the report of the end of the rows and
// onCall. The definitions hold the host's plain address, so it must stay in place while a control
// uses it.
RecordingHost::RecordingHost() {
    // The answers a host that accepts everything gives.
    defaults_[KVGN_ENTERNEWROW] = -1;
}

KVGRIDDEF RecordingHost::Definition(uint32_t style) const {
    KVGRIDDEF d = KvGridDefInitial();
    d.style = style;
    d.callback = &RecordingHost::GridCallback;
    d.userData = const_cast<RecordingHost*>(this);
    return d;
}

KVCOMBODEF RecordingHost::ComboDefinition() const {
    KVCOMBODEF d = KvComboDefInitial();
    d.callback = &RecordingHost::ComboCallback;
    d.userData = const_cast<RecordingHost*>(this);
    return d;
}

int16_t RecordingHost::GridCallback(HWND grid, void* userData, uint16_t code, int32_t row, int32_t col,
                                    KVGRIDINFO* info) {
    return static_cast<RecordingHost*>(userData)->Handle(grid, code, row, col, info);
}

int16_t RecordingHost::ComboCallback(HWND combo, void* userData, uint16_t code, KVGRIDINFO* info) {
    // A combo notification carries no row or column, so both are logged as 0.
    return static_cast<RecordingHost*>(userData)->Handle(combo, code, 0, 0, info);
}

std::string RecordingHost::CellText(int32_t row, int32_t col) {
    return "R" + std::to_string(row) + "C" + std::to_string(col);
}

std::string RecordingHost::RowText(int32_t row) { return "Row " + std::to_string(row); }

int16_t RecordingHost::Handle(HWND window, uint16_t code, int32_t row, int32_t col, KVGRIDINFO* info) {
    Call call;
    call.window = window;
    call.code = code;
    call.row = row;
    call.col = col;
    call.hadRecord = info != nullptr;
    // Copies the record's fields but not what `value` points to, so the row or cell asked for is
    // stored separately below.
    if (info) call.info = *info;
    KVGRIDROW* rowRecord = nullptr;
    KVGRIDCELL* cell = nullptr;
    if (info && code == KVGN_GETROW) {
        rowRecord = reinterpret_cast<KVGRIDROW*>(info->value);
        // Read before the end report can overwrite the record: with 6 rows, a request for row 7 is
        // logged as 7 although the record then says 6.
        call.askedRow = rowRecord ? rowRecord->row : 0;
    } else if (info && code == KVGN_GETCELL) {
        cell = reinterpret_cast<KVGRIDCELL*>(info->value);
        if (cell) {
            call.askedRow = cell->row;
            call.askedCol = cell->col;
        }
    }
    calls.push_back(call);

    int16_t result = 0;
    if (auto d = defaults_.find(code); d != defaults_.end()) result = d->second;
    // Each scripted answer is used once, in order, and the default applies again when the queue is
    // empty. It is used up even if a later step overrides it.
    if (auto s = script_.find(code); s != script_.end() && !s->second.empty()) {
        result = s->second.front();
        s->second.pop_front();
    }
    // Rows and cells come from the row number.
    if (rowRecord) {
        // With rows = 6, row 7 sets the record to 6 and answers -1, whatever was scripted. A
        // negative `rows` skips this test, and a height is given just for rows that exist.
        if (rows >= 0 && rowRecord->row > rows) {
            rowRecord->row = rows;
            result = -1;
        } else if (rowHeight) {
            rowRecord->height = rowHeight;
        }
    }
    if (cell) {
        // The deque keeps earlier texts in place as it grows, so cell pointers already handed out
        // remain valid.
        texts_.push_back(CellText(cell->row, cell->col));
        cell->text = texts_.back().data();
    }
    if (onCall)
        if (std::optional<int16_t> r = onCall(calls.back(), info)) result = *r;
    return result;
}

std::vector<uint16_t> RecordingHost::Codes() const {
    std::vector<uint16_t> out;
    for (const Call& c : calls) out.push_back(c.code);
    return out;
}

int RecordingHost::Count(uint16_t code) const {
    int n = 0;
    for (const Call& c : calls) n += c.code == code;
    return n;
}

std::vector<int32_t> RecordingHost::RowsAsked() const {
    std::vector<int32_t> out;
    // Uses the row from the request's record, not the row argument of the notification, which is
    // logged separately.
    for (const Call& c : calls)
        if (c.code == KVGN_GETROW) out.push_back(c.askedRow);
    return out;
}

std::vector<std::pair<int32_t, int32_t>> RecordingHost::CellsAsked() const {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const Call& c : calls)
        if (c.code == KVGN_GETCELL) out.emplace_back(c.askedRow, c.askedCol);
    return out;
}

}  // namespace kvgridtest
