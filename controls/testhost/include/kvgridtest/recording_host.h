// A grid and combo host for tests: it records every notification (code, row,
// column and the record's fields as they arrived), answers from a script,
// and serves rows and cells computed from the row number, so that a host of
// any length costs nothing to keep.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kv/combo.h"
#include "kv/grid.h"

namespace kvgridtest {

// One notification as the host saw it.
struct Call {
    HWND window = 0;
    uint16_t code = 0;
    int32_t row = 0;
    int32_t col = 0;
    bool hadRecord = false;
    KVGRIDINFO info{};  // the record on arrival
    // For a row request, the row asked; for a cell request, the cell's.
    int32_t askedRow = 0;
    int32_t askedCol = 0;
};

class RecordingHost {
public:
    RecordingHost();

    // Rows the host has; the end is reported negatively with this count at
    // the row record's +4. A negative value: the host never ends.
    int32_t rows = -1;
    // The height the host answers for each row (0: leaves the grid's preset).
    int16_t rowHeight = 0;

    // Scripted answers: the next answer for a code, then the default answer.
    void Answer(uint16_t code, int16_t result) { script_[code].push_back(result); }
    void DefaultAnswer(uint16_t code, int16_t result) { defaults_[code] = result; }
    // Runs before the answer is taken; may change the record or the call's
    // cell or row record. Returning a value overrides the scripted answer.
    std::function<std::optional<int16_t>(const Call& call, KVGRIDINFO* info)> onCall;

    // A definition that reports to this host.
    KVGRIDDEF Definition(uint32_t style = KVGS_EXTENDSEL | KVGS_NOROWMOVE | KVGS_ROWNUMBERS | KVGS_CURROWMARKER |
                                          KVGS_FIXEDROWHEIGHT) const;
    KVCOMBODEF ComboDefinition() const;

    static int16_t GridCallback(HWND grid, void* userData, uint16_t code, int32_t row, int32_t col, KVGRIDINFO* info);
    static int16_t ComboCallback(HWND combo, void* userData, uint16_t code, KVGRIDINFO* info);

    // What was recorded.
    std::vector<Call> calls;
    void Clear() { calls.clear(); }
    std::vector<uint16_t> Codes() const;
    int Count(uint16_t code) const;
    // The rows asked with KVGN_GETROW, in order.
    std::vector<int32_t> RowsAsked() const;
    // The cells asked with KVGN_GETCELL, in order.
    std::vector<std::pair<int32_t, int32_t>> CellsAsked() const;

    // The text served for a cell and for a row header.
    static std::string CellText(int32_t row, int32_t col);
    static std::string RowText(int32_t row);

private:
    int16_t Handle(HWND window, uint16_t code, int32_t row, int32_t col, KVGRIDINFO* info);
    std::map<uint16_t, std::deque<int16_t>> script_;
    std::map<uint16_t, int16_t> defaults_;
    // Texts handed out stay valid until the host goes.
    std::deque<std::string> texts_;
};

}  // namespace kvgridtest
