// The fixture of the export tests: the cursor fixture on SQLite, and a
// recording data stream that the factory can make instead of SQL cursors, so
// that an export's call of Build and Act can be seen word for word.
#pragma once

#include <string>
#include <vector>

#include "bound_grid.h"
#include "kv/grid.h"
#include "kvlib/bindings.h"
#include "kvlib/forms.h"
#include "kvlib/streams.h"
#include "kvrttest/cursor_db.h"
#include "object_reference.h"
#include "rt_form.h"
#include "vbhost/vbhost.h"
#include "win/kernel.h"
#include "win/user.h"

namespace exporttest {

using namespace cursortest;

struct ActCall {
    int16_t code;
    const char* text;
    int32_t* result;
    int32_t resultOnEntry;
    int32_t lParam;
    int16_t wParam;
    int32_t row;  // the record the stream stood on
};

struct BuildCall {
    std::string statement;
    int16_t kind;
    std::string connection;
    uint32_t access;
    std::string stream;
};

// Every Build of every recording stream, in call order.
inline std::vector<BuildCall>& BuildLog() {
    static std::vector<BuildCall> log;
    return log;
}
// The Build at this position of the log fails with kBuildFailure.
inline int& FailingBuild() {
    static int at = -1;
    return at;
}
inline constexpr int16_t kBuildFailure = -11065;

// A stream that records its Build and Act calls. With `physical` set its
// physical records are `rows` (their state flags); a join-table write clears
// the record's flags, or fails with `writeFailure` on record `failingRow`.
class RecordingStream : public CCursor {
public:
    int16_t Build(const char* statement, int16_t kind, const char* connection, uint32_t access, const char*,
                  const char*) override {
        BuildLog().push_back({statement ? statement : "", kind, connection ? connection : "", access, name});
        ownerFlagsAtBuild = owner ? owner->runtimeFlags : 0;
        return static_cast<int>(BuildLog().size()) - 1 == FailingBuild() ? kBuildFailure : 0;
    }
    int16_t Act(int16_t code, const char* text, int32_t* result, int32_t lParam, int16_t wParam) override {
        calls.push_back({code, text, result, *result, lParam, wParam, current});
        if (code == 23 && physical) {
            if (lParam < 1 || lParam > static_cast<int32_t>(rows.size())) return kEndOfData;
            current = lParam;
            *result = rows[static_cast<size_t>(lParam - 1)];
            return 0;
        }
        if (code >= 29 && code <= 31 && current > 0) {
            if (current == failingRow) return writeFailure;
            rows[static_cast<size_t>(current - 1)] = 0;
            return 0;
        }
        return actResult;
    }

    std::vector<ActCall> calls;
    uint32_t ownerFlagsAtBuild = 0;
    bool physical = false;  // operation 23 walks `rows`
    std::vector<int32_t> rows;
    int32_t current = 0;
    int32_t failingRow = 0;
    int16_t writeFailure = 0;
    int16_t actResult = 0;
};

// A real grid: a "KVGrid50" window of the grid library under the stand-in
// host's "ThunderKVGrid", scanned into a form of its own as control `name`,
// its kind-18 control the factory's.
class RealGrid {
public:
    RealGrid(RtHandle app, const char* name) {
        library_ = LoadLibrary("kvgrd30.DLL");
        EXPECT_GT(library_, static_cast<HINSTANCE>(32));
        CRtApplication* a = RtAppFromHandle(app);
        a->env.DesignMode = 0;
        a->designMode = 0;
        formWindow = vbhost::MakeForm("frm", 0, 0, 400, 300);
        EXPECT_EQ(KVATTACHFORM(app, "frm", &form, formWindow), 0);
        window = vbhost::WindowOf(vbhost::AddControl(formWindow, "ThunderKVGrid", name, 5, 5, 380, 280));
        EXPECT_NE(window, 0);
        EXPECT_EQ(KVSCANFORMFORVBX(form, formWindow), 0);
        auto* f = dynamic_cast<CRtForm*>(RtHandleLookup(form, kKindForm));
        control = f ? dynamic_cast<CKvGridControl*>(f->FindControl(name)) : nullptr;
        EXPECT_NE(control, nullptr);
    }
    ~RealGrid() {
        if (RtHandleLookup(form, kKindForm)) KVDETACHFORM(form);
        if (IsWindow(formWindow)) DestroyWindow(formWindow);
        if (library_ > static_cast<HINSTANCE>(32)) FreeLibrary(library_);
    }
    RealGrid(const RealGrid&) = delete;
    RealGrid& operator=(const RealGrid&) = delete;
    KVGRIDDEF Definition() const {
        KVGRIDDEF def{};
        SendMessage(window, KVGRIDMSG_GET, KVGRIDGET_DEFINITION, reinterpret_cast<LPARAM>(&def));
        return def;
    }

    // The text of a cell as the grid asks its host for it when it paints.
    std::string CellText(int32_t row, int32_t col) const {
        KVGRIDDEF def = Definition();
        if (!def.callback) return "(no callback)";
        KVGRIDCELL cell{};
        cell.row = row;
        cell.col = col;
        KVGRIDINFO info{};
        info.value = reinterpret_cast<intptr_t>(&cell);
        def.callback(window, def.userData, KVGN_GETCELL, row, col, &info);
        return cell.text ? cell.text : "";
    }

    HWND formWindow = 0;
    HWND window = 0;
    RtHandle form = 0;
    CKvGridControl* control = nullptr;

private:
    HINSTANCE library_ = 0;
};

class ExportTest : public CursorDbTest {
protected:
    void SetUp() override {
        CursorDbTest::SetUp();
        BuildLog().clear();
        FailingBuild() = -1;
    }
    void TearDown() override { CursorDbTest::TearDown(); }
    // From here on the factory makes recording streams.
    static void UseRecordingStreams() {
        rttest::StreamMakerHook() = [](CRtApplication&, int16_t type) -> CRtObject* {
            auto* s = new RecordingStream();
            s->kindCode = type;
            return s;
        };
    }
    template <typename T = CDataStream>
    static T* Stream(RtHandle handle) {
        return dynamic_cast<T*>(RtHandleLookup(handle, kKindStream));
    }
    RtHandle Create(const char* name, TestForm* form = nullptr, int16_t type = kStreamCursor) {
        RtHandle h = 0;
        EXPECT_EQ(KVCREATEDATASTREAM(appHandle_, name, type, form ? form->handle : 0, &h), 0);
        return h;
    }
};

}  // namespace exporttest
