// The record object and the data-stream factory: column addressing, port
// binding with list partners and row modes, the attribute list, and signals.
#include <typeinfo>

#include "crosstab.h"
#include "cursor.h"
#include "kvrttest/cursor_fixture.h"
#include "signals.h"
#include "view_stream.h"

namespace cursortest {
namespace {

// The base cursor with its reactions to the signals counted.
class CountingCursor : public CCursor {
public:
    void ResetCursor() override { ++resetCount; }
    void RunAgain() override { ++rerunCount; }
    void Unprepare() override {
        ++unprepareCount;
        CCursor::Unprepare();
    }

    int resetCount = 0;
    int rerunCount = 0;
    int unprepareCount = 0;
};

class RecordObjectTest : public CursorTest {
protected:
    // A stream of the base cursor class, registered like the factory's.
    CDataStream* NewBaseCursor(const char* name) {
        auto saved = rttest::StreamMakerHook();
        rttest::StreamMakerHook() = [](CRtApplication&, int16_t type) -> CRtObject* {
            auto* cursor = new CountingCursor();
            cursor->kindCode = type;
            return cursor;
        };
        CDataStream* stream = NewStream(name);
        rttest::StreamMakerHook() = saved;
        return stream;
    }
};

TEST_F(RecordObjectTest, TheFactoryMakesTheClassOfEachType) {
    struct Row {
        int16_t type;
        const std::type_info* cls;
        uint32_t inMask;
    };
    // A cursor, a view and the crosstabs (memory cursors) take controls on
    // their ports (text boxes, grids, ...).
    const Row rows[] = {{kStreamCursor, &typeid(CSqlCursor), 0x1F750000},
                        {kStreamCursorView, &typeid(CCursorView), 0x1F750000},
                        {kStreamCrosstabQuery, &typeid(CCrosstabView), 0x1F750000},
                        {kStreamCrosstabView, &typeid(CCrosstabView), 0x1F750000}};
    for (const Row& row : rows) {
        int16_t error = 0;
        CDataStream* stream = DataStreamNew(&error, row.type);
        ASSERT_NE(stream, nullptr) << row.type;
        EXPECT_EQ(typeid(*stream), *row.cls) << row.type;
        EXPECT_TRUE(stream->IsKind(kKindStream));
        EXPECT_EQ(stream->columnAreaSize, kColumnAreaBare);
        EXPECT_EQ(stream->portMasks[kPortIn], row.inMask);
        if (auto* x = dynamic_cast<CCrosstabView*>(stream)) {
            EXPECT_EQ(x->crosstabType, row.type);
        }
        stream->Destroy();
    }
    int16_t error = 0;
    EXPECT_EQ(DataStreamNew(&error, 4), nullptr);
    EXPECT_EQ(error, kErrIllegalStreamType);
    EXPECT_EQ(DataStreamNew(&error, -1), nullptr);
    EXPECT_EQ(error, -10217);
}

TEST_F(RecordObjectTest, CreateDataStreamGoesThroughTheFactory) {
    CDataStream* stream = NewStream("qry1", kStreamCursorView);
    ASSERT_NE(stream, nullptr);
    EXPECT_NE(dynamic_cast<CCursorView*>(stream), nullptr);
    EXPECT_EQ(stream->kindCode, kStreamCursorView);
    EXPECT_TRUE(app_->signalLists[kSignalListConnection].Contains(stream));
    EXPECT_TRUE(app_->signalLists[kSignalListData].Contains(stream));
    RtHandle handle = 0;
    EXPECT_EQ(DataStreamCreate(*app_, "bad", 4, 0, &handle), kErrIllegalStreamType);
    EXPECT_EQ(handle, 0);
}

TEST_F(RecordObjectTest, ColumnNumberFromNameOrNumber) {
    CDataStream* stream = NewStream("q");
    AddTextColumns(stream, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "first_name"});
    struct Row {
        const char* text;
        int16_t number;
    };
    const Row rows[] = {{"*", 10},  {"0", 0},           {"", 0},  {"12", -1}, {"10", 10}, {"3", 3},
                        {"2x", -1}, {"FIRST_NAME", 10}, {"b", 2}, {"zz", -1}};
    for (const Row& row : rows) EXPECT_EQ(stream->ColumnNumberFromName(row.text), row.number) << row.text;
}

// The stream's ports admit the fake controls' kinds (text box, grid; the
// read-only grid only on OUT), as a cursor's build sets them.
void AdmitControls(CRecordObject* stream) {
    stream->portMasks[kPortIn] |= (1u << kKindTextBox) | (1u << kKindGrid);
    stream->portMasks[kPortOut] |= (1u << kKindTextBox) | (1u << kKindGrid) | (1u << kKindReadOnlyGrid);
}

TEST_F(RecordObjectTest, BindInOutLinksPortsAndPicksListPartners) {
    // The record object's own binding rules, on a base cursor (the SQL cursor
    // admits controls from the start and answers its own row modes).
    CDataStream* stream = NewBaseCursor("q");
    AddTextColumns(stream, {"a", "b", "c"});
    FakeControl text(kKindTextBox);
    text.owner = app_;
    FakeControl grid(kKindGrid, 2);
    grid.owner = app_;

    CColumn* s1 = stream->GetColumn(1);
    // Without the control's kind in its masks the stream refuses.
    EXPECT_EQ(CRecordObject::BindInOut(text.GetColumn(1), s1, kPortIn, kPortOut, &text), kErrCannotBind);
    AdmitControls(stream);
    ASSERT_EQ(CRecordObject::BindInOut(text.GetColumn(1), s1, kPortIn, kPortOut, &text), 0);
    ASSERT_EQ(CRecordObject::BindInOut(text.GetColumn(1), s1, kPortOut, kPortIn, &text), 0);
    EXPECT_EQ(text.GetColumn(1)->ports[kPortIn], s1);
    EXPECT_EQ(s1->ports[kPortOut], text.GetColumn(1));
    EXPECT_EQ(text.listPartner, stream);
    EXPECT_EQ(stream->listPartner, &text);
    EXPECT_EQ(text.bindCount, 2);
    EXPECT_EQ(stream->bindCount, 2);
    ASSERT_EQ(text.binds.size(), 2u);

    // Either port occupied.
    EXPECT_EQ(CRecordObject::BindInOut(grid.GetColumn(1), s1, kPortIn, kPortOut, &grid), kErrPortBound);

    // A second list object keeps the first as partner but gives its row mode.
    CColumn* s2 = stream->GetColumn(2);
    ASSERT_EQ(CRecordObject::BindInOut(s2, grid.GetColumn(2), kPortOut, kPortIn, stream), 0);
    EXPECT_EQ(stream->listPartner, &text);
    EXPECT_EQ(stream->rowMode, kRowModeList);
    EXPECT_EQ(grid.listPartner, stream);

    // A read-only grid: refused on the stream's IN port, accepted on its OUT port.
    FakeControl readOnly(kKindReadOnlyGrid);
    readOnly.owner = app_;
    CColumn* s3 = stream->GetColumn(3);
    EXPECT_EQ(CRecordObject::BindInOut(readOnly.GetColumn(1), s3, kPortOut, kPortIn, &readOnly), kErrCannotBind);
    EXPECT_EQ(CRecordObject::BindInOut(readOnly.GetColumn(1), s3, kPortIn, kPortOut, &readOnly), 0);

    // Unbinding the last binding of an object clears its partner and row mode.
    for (int16_t p = 0; p < kPortCount; ++p) CRecordObject::UnbindPort(text.GetColumn(1), p, &text);
    EXPECT_EQ(text.bindCount, 0);
    EXPECT_EQ(text.listPartner, nullptr);
    EXPECT_EQ(text.rowMode, kRowModeNone);
    EXPECT_EQ(s1->ports[kPortIn], nullptr);
    EXPECT_EQ(s1->ports[kPortOut], nullptr);
    EXPECT_EQ(text.unbinds.size(), 2u);
    CRecordObject::UnbindPort(readOnly.GetColumn(1), kPortIn, &readOnly);
    CRecordObject::UnbindPort(s2, kPortOut, stream);
    EXPECT_EQ(stream->bindCount, 0);
    EXPECT_EQ(stream->listPartner, nullptr);
}

TEST_F(RecordObjectTest, ARefusingOnBindIsReturnedWithTheLinksKept) {
    CDataStream* stream = NewStream("q");
    AddTextColumns(stream, {"a"});
    AdmitControls(stream);
    FakeControl text(kKindTextBox);
    text.owner = app_;
    text.bindResult = -12222;
    EXPECT_EQ(CRecordObject::BindInOut(text.GetColumn(1), stream->GetColumn(1), kPortIn, kPortOut, &text), -12222);
    EXPECT_EQ(text.GetColumn(1)->ports[kPortIn], stream->GetColumn(1));
    CRecordObject::UnbindPort(text.GetColumn(1), kPortIn, &text);
    EXPECT_EQ(stream->GetColumn(1)->ports[kPortOut], nullptr);
}

TEST_F(RecordObjectTest, ReleasingAColumnLeavesNoDanglingPartner) {
    CDataStream* stream = NewStream("q");
    AddTextColumns(stream, {"a"});
    AdmitControls(stream);
    auto* text = new FakeControl(kKindTextBox);
    text->owner = app_;
    ASSERT_EQ(CRecordObject::BindInOut(text->GetColumn(1), stream->GetColumn(1), kPortIn, kPortOut, text), 0);
    ASSERT_EQ(CRecordObject::BindInOut(text->GetColumn(1), stream->GetColumn(1), kPortOut, kPortIn, text), 0);
    text->Destroy();
    for (int16_t p = 0; p < kPortCount; ++p) EXPECT_EQ(stream->GetColumn(1)->ports[p], nullptr);
    EXPECT_EQ(stream->bindCount, 0);
    EXPECT_EQ(stream->listPartner, nullptr);
}

TEST_F(RecordObjectTest, SetColumnAttributesAppliesOneTextPerColumn) {
    CDataStream* stream = NewStream("q");
    AddTextColumns(stream, {"a", "b"});
    EXPECT_EQ(stream->SetColumnAttributes(nullptr, 1), 0);
    EXPECT_EQ(stream->SetColumnAttributes("", 1), 0);
    EXPECT_EQ(stream->SetColumnAttributes("'First,,10', 'Second,,20', 'Third'", 1), 0);
    EXPECT_STREQ(stream->GetColumn(1)->header.c_str(), "First");
    EXPECT_EQ(stream->GetColumn(1)->displayWidth, 10);
    EXPECT_STREQ(stream->GetColumn(2)->header.c_str(), "Second");
    EXPECT_EQ(stream->SetColumnAttributes("'Only'", 2), 0);
    EXPECT_STREQ(stream->GetColumn(2)->header.c_str(), "Only");
    struct Row {
        const char* list;
        int16_t rc;
    };
    const Row rows[] = {{"'a' 'b'", kErrAttrSeparator},
                        {"'a',,", kErrAttrSeparator},
                        {"'a', 'b',", 0},
                        {"'open", kErrAttrSeparator},
                        {",'a'", kErrAttrSeparator}};
    for (const Row& row : rows) EXPECT_EQ(stream->SetColumnAttributes(row.list, 1), row.rc) << row.list;
}

// A listener that answers a signal by sending another on the same list.
class Echo : public CRtObject {
public:
    int16_t Notify(CRtObject* source, int16_t list, void*, int32_t, int16_t code) override {
        received.push_back({source, code});
        if (echo) SignalSend(this, list, nullptr, 0, static_cast<int16_t>(code + 1));
        return 0;
    }
    void Destroy() override {}
    void Dump(std::ostream*, int16_t) override {}
    std::vector<std::pair<CRtObject*, int16_t>> received;
    bool echo = false;
};

TEST_F(RecordObjectTest, ASignalNeverReachesItsSenderAndNestedSendsDoNotLoop) {
    Echo a, b, c;
    a.owner = b.owner = c.owner = app_;
    SignalListAdd(&a, kSignalSelectList2, app_);
    SignalListAdd(&b, kSignalSelectList2 | kSignalSelectList0, app_);
    SignalListAdd(&c, kSignalSelectList2, app_);
    SignalListAdd(&c, kSignalSelectList2, app_);  // held once
    EXPECT_EQ(app_->signalLists[kSignalListData].Size(), 3u);
    b.echo = true;
    EXPECT_EQ(SignalSend(&a, kSignalListData, nullptr, 7, KVSIG_STATEMENT_CLOSED), 0);
    // a sent 111; b got it and sent 112, which reached c only (a and b are mid-broadcast).
    ASSERT_EQ(a.received.size(), 0u);
    ASSERT_EQ(b.received.size(), 1u);
    EXPECT_EQ(b.received[0].second, KVSIG_STATEMENT_CLOSED);
    ASSERT_EQ(c.received.size(), 2u);
    EXPECT_EQ(c.received[0].second, KVSIG_MASK_EDIT_MODE);
    EXPECT_EQ(c.received[0].first, &b);
    EXPECT_EQ(c.received[1].second, KVSIG_STATEMENT_CLOSED);
    EXPECT_EQ(a.observerCounts[2], 0);
    EXPECT_EQ(b.observerCounts[2], 0);

    // List 3 is traced but delivered to nobody.
    app_->traceLevel = 9;
    EXPECT_EQ(SignalSend(&a, 3, nullptr, 0, KVSIG_OPENED), 0);
    EXPECT_EQ(b.received.size(), 1u);
    app_->traceLevel = 0;
    SignalListRemove(&a, kSignalSelectList2, app_);
    SignalListRemove(&b, kSignalSelectList2 | kSignalSelectList0, app_);
    SignalListRemove(&c, kSignalSelectList2, app_);
    EXPECT_TRUE(app_->signalLists[kSignalListData].Empty());
}

TEST_F(RecordObjectTest, ClosingAConnectionResetsOnlyTheCursorsOnIt) {
    // The base cursor's reactions to the signals, with the hooks it counts:
    // the factory's SQL cursor does the real work in those hooks instead.
    auto* one = dynamic_cast<CountingCursor*>(NewBaseCursor("one"));
    auto* two = dynamic_cast<CountingCursor*>(NewBaseCursor("two"));
    ASSERT_TRUE(one && two);
    int first = 0, second = 0;
    one->mainConnection = &first;
    two->mainConnection = &second;
    SignalSend(app_, kSignalListConnection, &first, 0, KVSIG_CONNECTION_CLOSING);
    EXPECT_EQ(one->resetCount, 1);
    EXPECT_EQ(two->resetCount, 0);

    // Statement closed on a one-statement connection: an open cursor runs
    // again, a prepared one is unprepared, the sender itself is left alone.
    one->oneActiveStatement = two->oneActiveStatement = true;
    two->mainConnection = &first;
    one->open = true;
    two->prepared = true;
    SignalSend(one, kSignalListData, &first, 0, KVSIG_STATEMENT_CLOSED);
    EXPECT_EQ(one->rerunCount, 0);
    EXPECT_EQ(two->unprepareCount, 1);
    EXPECT_FALSE(two->prepared);
    SignalSend(two, kSignalListData, &first, 0, KVSIG_STATEMENT_CLOSED);
    EXPECT_EQ(one->rerunCount, 1);
}

}  // namespace
}  // namespace cursortest
