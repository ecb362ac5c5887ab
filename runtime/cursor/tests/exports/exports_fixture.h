// The fixture of the export tests: the cursor fixture on SQLite, and a
// recording data stream that the factory can make instead of SQL cursors, so
// that an export's call of Build and Act can be seen word for word.
#pragma once

#include <string>
#include <vector>

#include "kvlib/bindings.h"
#include "kvlib/streams.h"
#include "kvrttest/cursor_db.h"
#include "object_reference.h"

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
