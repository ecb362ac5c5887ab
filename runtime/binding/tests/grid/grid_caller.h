// The caller of KVGRIDACTION for the run-time's own tests, which cannot use
// the property-set library's class procedure (it sits above the run-time): a
// property record and a run block (the test host) around one grid window; it
// fills the record, calls KVGRIDACTION with the messages 4096, 4101, 4099, 130
// and 3850 as the class procedure does, and keeps what the control binding
// sets with 3899 (properties 24, 39 and 40) in Col2, Row2 and CallBack (and
// the window field).
#pragma once

#include <cstdint>
#include <string>

#include "kv/prs_records.h"
#include "kvlib/grid_action.h"
#include "kvrttest/test_host.h"
#include "win/user.h"

namespace gridtest {

class GridCaller {
public:
    static constexpr uint16_t kSetPropertyRaw = 3899;

    explicit GridCaller(HWND grid, bool listClass = false) : window_(grid) {
        for (int i = 0; i <= 87; ++i) {
            std::string name = i == 22   ? "StrVal"
                               : i == 24 ? "Col2"
                               : i == 39 ? "Row2"
                               : i == 40 ? "CallBack"
                                         : "P" + std::to_string(i);
            if (i == 5) name = "BindList";
            if (i == 87) name = "ColAttr";
            if (i == 5 || i == 22 || i == 87)
                host.AddText(name.c_str(), "");
            else
                host.AddNumber(name.c_str(), 0);
        }
        host.onMessage = [this](uint16_t message, uint16_t wParam, intptr_t lParam) -> intptr_t {
            if (message == kSetPropertyRaw) {
                if (wParam == kGridPropertyCol2) record.Col2 = static_cast<int16_t>(lParam);
                if (wParam == kGridPropertyRow2) record.Row2 = static_cast<int32_t>(lParam);
                if (wParam == kGridPropertyCallBack) {
                    record.CallBack = lParam;
                    record.window = reinterpret_cast<void*>(lParam);
                }
            }
            return kvtest::TestHost::kPassOn;
        };
        record.ColHeaders = 1;
        record.ColResize = 1;
        record.RowSel = 1;
        record.BlockSel = 1;
        record.ColHdrHeight = -1;
        record.RowHeight = 20;
        record.RowHdrWidth = 60;
        record.backColor = 0x00FFFFFF;
        if (listClass) {
            record.listFlag = 1;
            record.ListBoxMode = 1;
            record.AccessMode = 7;
        }
    }

    // The window is made: message 4096.
    int32_t Created() { return Send(4096, 0, 0); }
    // The design-time column dialog over `parent`: message 3850 of property 87.
    int32_t ColumnDialog(HWND parent) { return Send(3850, kGridPropertyColAttr, parent); }
    // A property was stored: message 4101.
    int32_t Written(int16_t property, intptr_t value = 0) { return Send(4101, property, value); }
    int32_t Send(uint16_t message, int16_t property, intptr_t value) {
        return KVGRIDACTION(&record, reinterpret_cast<intptr_t>(host.Block()), window_, message, property, value, 1);
    }

    PrsGridExtra record{};
    kvtest::TestHost host{"grid"};

private:
    HWND window_ = 0;
};

}  // namespace gridtest
