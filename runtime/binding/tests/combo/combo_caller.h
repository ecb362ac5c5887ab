// The caller of KVCOMBOACTION for the run-time's own tests, which cannot use
// the property-set library's class procedure (it sits above the run-time): a
// property record and a run block (the test host) around one combo window; it
// calls KVCOMBOACTION with 4096 (then gives the combo its colours), 4101 and
// 4099 as the class procedure does, and keeps what the control binding sets
// with 3899 (properties 24, 39 and 40) in Col2, Row2 and CallBack (and the
// window field), passing CallBack on as a property write.
#pragma once

#include <cstdint>
#include <string>

#include "kv/combo.h"
#include "kv/prs_records.h"
#include "kvlib/combo_action.h"
#include "kvrttest/test_host.h"
#include "win/gdi.h"
#include "win/user.h"

namespace combotest {

class ComboCaller {
public:
    static constexpr uint16_t kSetPropertyRaw = 3899;
    static constexpr int kLastProperty = 58;

    explicit ComboCaller(HWND combo, uint32_t back = 0x00FFFFFF, uint32_t fore = 0) : window_(combo) {
        for (int i = 0; i <= kLastProperty; ++i) {
            std::string name = i == 24   ? "Col2"
                               : i == 39 ? "Row2"
                               : i == 40 ? "CallBack"
                               : i == 57 ? "Text"
                                         : "P" + std::to_string(i);
            if (i == 57)
                host.AddText(name.c_str(), "");
            else
                host.AddNumber(name.c_str(), 0);
        }
        host.onMessage = [this](uint16_t message, uint16_t wParam, intptr_t lParam) -> intptr_t {
            if (message != kSetPropertyRaw) return kvtest::TestHost::kPassOn;
            if (wParam == kComboPropertyCol2) record.Col2 = static_cast<int16_t>(lParam);
            if (wParam == kComboPropertyRow2) record.Row2 = static_cast<int32_t>(lParam);
            if (wParam == kComboPropertyCallBack) {
                record.CallBack = lParam;
                record.window = reinterpret_cast<void*>(lParam);
                Written(kComboPropertyCallBack, lParam);
            }
            return kvtest::TestHost::kPassOn;
        };
        record.backColor = back;
        record.foreColor = fore;
        record.ColHeaders = 1;
        record.DisplayRows = 5;
    }
    ~ComboCaller() {
        if (brush_) DeleteObject(brush_);
    }
    ComboCaller(const ComboCaller&) = delete;
    ComboCaller& operator=(const ComboCaller&) = delete;

    // The window is made: 4096, then the combo's colours.
    int32_t Created() {
        int32_t answer = Send(4096, 0, 0);
        KVCOMBODEF def{};
        SendMessage(window_, KVCOMBOMSG_GETDEF, 0, reinterpret_cast<LPARAM>(&def));
        def.backColor = record.backColor;
        def.textColor = record.foreColor;
        if (!brush_) brush_ = CreateSolidBrush(record.backColor);
        def.editBrush = brush_;
        SendMessage(window_, KVCOMBOMSG_SETCOLORS, 0, reinterpret_cast<LPARAM>(&def));
        return answer;
    }
    // A property was stored: 4101.
    int32_t Written(int16_t property, intptr_t value = 0) { return Send(4101, property, value); }
    int32_t Send(uint16_t message, int16_t property, intptr_t value) {
        return KVCOMBOACTION(&record, reinterpret_cast<intptr_t>(host.Block()), window_, message, property, value, 1);
    }

    PrsGridExtra record{};
    kvtest::TestHost host{"combo"};

private:
    HWND window_ = 0;
    HBRUSH brush_ = 0;
};

}  // namespace combotest
