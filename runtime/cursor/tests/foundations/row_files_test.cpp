// Temporary row files: rows with mixed nulls through the "dat" and "idx"
// files, in-place and moved rewrites with their flags, single columns and
// headers, the deleted-range table, the view file and its "VwD" delta file.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kvrttest/cursor_fixture.h"
#include "kvtest/env.h"
#include "row_files.h"

namespace cursortest {
namespace {

// Drives a cursor's temporary row store through the stream's record buffer: a test fills the
// buffer with values computed from a row number, writes it, usually wipes the buffer, and reads
// the row back. Since the values follow from the number, a check can work out what to expect
// without keeping the rows. Each row has a fixed-size index entry with offset, length, flags and
// parent, and that entry leads to a blob with the columns, so several tests look at entries as
// well as records. The view tests put a second file object over the cursor's data file. Rows are
// stored only once a file object is open on a stream whose record is laid out, and closing or
// destroying the object removes the files it made.
std::string Value(CRecordObject* o, int16_t n) { return o->GetColumn(n)->GetValue(false); }
// Hands back a reference type, so the same call can be assigned to when a row is built and masked
// with kValueNull when it is checked.
StatusRef Status(CRecordObject* o, int16_t n) { return o->GetColumn(n)->StatusWord(); }

// Copies straight into the record buffer without a length check: the text and its terminator must
// fit the column's bufferSize. The longest note used here, 199 characters plus the terminator,
// fills the 200 bytes exactly.
void SetText(CRecordObject* o, int16_t n, const std::string& text) {
    std::strcpy(o->GetColumn(n)->GetValue(false), text.c_str());
}

// Builds the four-column cursor and its predictable rows. Columns are numbered from 1: id, small,
// name, note.
class RowFileTest : public CursorTest {
protected:
    // A cursor with an INTEGER, a SMALLINT and two text columns.
    CDataStream* Cursor(const char* name = "q") {
        // Tests that need two streams at once pass their own name, as the view test does with
        // "src".
        CDataStream* s = NewStream(name);
        // The sizes count text with its terminator, also for the numeric columns: "-2147483648"
        // needs 11 characters and one more byte, which gives the 12 of id.
        const struct {
            const char* name;
            int16_t type;
            uint16_t size;
        } cols[] = {
            {"id", SQL_INTEGER, 12}, {"small", SQL_SMALLINT, 8}, {"name", SQL_VARCHAR, 41}, {"note", SQL_CHAR, 200}};
        for (const auto& col : cols) {
            auto* c = new CResultColumn();
            c->SetName(col.name);
            c->sqlType = col.type;
            c->bufferSize = col.size;
            s->AddColumn(c);
        }
        // Runs after the last AddColumn because the layout depends on all columns; the tests use
        // recordBuffer, recordSize and valueOffset only after it. It is an EXPECT because an
        // ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(s->LayoutRecord(), 0);
        return s;
    }
    // Puts the row with this number into the record buffer. Row 6 gets the reread flag, id
    // -494000, small "-6", name "row 6" and six n's. Row 17 has both nulls, since 17 % 4 is 1 and
    // 17 % 5 is 2.
    void Fill(CRecordObject* s, int32_t row) {
        // Clears the header only. The column areas behind it keep what the last row left, so the
        // status words are reset one by one below.
        std::memset(s->recordBuffer, 0, kRecordHeaderSize);
        StoreU32(s->recordBuffer + kHdrRowFlags, static_cast<uint32_t>(row % 3 == 0 ? kRowFlagReread : 0));
        StoreU16(s->recordBuffer + kHdrColumnCount, 4);
        StoreU32(s->recordBuffer + kHdrGroupState, static_cast<uint32_t>(row * 7));
        for (int16_t i = 1; i <= 4; ++i) Status(s, i) = 0;
        SetText(s, 1, std::to_string(row * 1000 - 500000));
        SetText(s, 2, std::to_string(-(row % 300)));
        SetText(s, 3, "row " + std::to_string(row));
        SetText(s, 4, std::string(static_cast<size_t>(row % 150), 'n'));
        // The two null rules use coprime divisors, so within 20 rows there are rows with no null,
        // with either one and with both. The text is emptied along with the flag, because the
        // checks expect a null to read back as "".
        if (row % 4 == 1) {
            Status(s, 3) = kValueNull;
            SetText(s, 3, "");
        }
        if (row % 5 == 2) {
            Status(s, 1) = kValueNull;
            SetText(s, 1, "");
        }
    }
};

// Reads out of order and across the whole range, so neither a sequential position nor the last row
// written can make a read succeed by chance.
TEST_F(RowFileTest, AThousandRowsWithMixedNullsRoundTrip) {
    CDataStream* s = Cursor();
    {
        // Lives in its own block: there is no Close here, so the empty directory checked after the
        // block is the work of the destructor.
        CTempCursorFile file;
        ASSERT_EQ(file.Open(s, -1, -1), 0);
        for (int32_t row = 1; row <= 1000; ++row) {
            Fill(s, row);
            // An open cursor file answers 1 for a stored row; a closed one answers 0, which
            // ClosedFilesDoNothing checks.
            ASSERT_EQ(file.WriteRecord(row, s->recordBuffer), 1) << row;
        }
        EXPECT_EQ(file.rowCount, 1000);
        // Forces both files onto disk. Without it, rows still held in memory might leave no file
        // to count.
        ASSERT_EQ(file.FlushFiles(), 0);
        EXPECT_EQ(TempFiles("dat").size(), 1u);
        EXPECT_EQ(TempFiles("idx").size(), 1u);
        for (int32_t row : {1000, 1, 2, 17, 500, 999}) {
            // Fills the buffer with a pattern that no row contains, so whatever ReadRecord fails
            // to set shows up as a wrong value instead of a leftover right one.
            std::memset(s->recordBuffer, 0xAB, s->recordSize);
            ASSERT_EQ(file.ReadRecord(row, s->recordBuffer), 0);
            // Fill never sets the record number and leaves it zero, so this value must come from
            // the file object.
            EXPECT_EQ(LoadI32(s->recordBuffer + kHdrRecordNumber), row);
            EXPECT_EQ(LoadU32(s->recordBuffer + kHdrRowFlags), row % 3 == 0 ? kRowFlagReread : 0u);
            EXPECT_EQ(LoadU32(s->recordBuffer + kHdrGroupState), static_cast<uint32_t>(row * 7));
            EXPECT_EQ(Status(s, 1) & kValueNull, row % 5 == 2 ? kValueNull : 0u) << row;
            EXPECT_EQ(Value(s, 1), row % 5 == 2 ? "" : std::to_string(row * 1000 - 500000)) << row;
            EXPECT_EQ(Value(s, 2), std::to_string(-(row % 300)));
            EXPECT_EQ(Value(s, 3), row % 4 == 1 ? "" : "row " + std::to_string(row));
            EXPECT_EQ(Value(s, 4), std::string(static_cast<size_t>(row % 150), 'n'));
        }
        // Rows run from 1 to rowCount. Zero, a negative number and the first row past the end give
        // the same end-of-data code.
        for (int32_t row : {0, -1, 1001}) EXPECT_EQ(file.ReadRecord(row, s->recordBuffer), kRtEndOfData) << row;
    }
    EXPECT_TRUE(TempFiles("dat").empty());
    EXPECT_TRUE(TempFiles("idx").empty());
}

// Follows the files from reserved names to real ones: Open only chooses the names, the rows stay
// in memory while they fit, and a file appears when memory runs over or FlushFiles asks for it.
TEST_F(RowFileTest, TheFilesAreMadeWhenTheirFirstBytesHaveToReachThem) {
    CDataStream* s = Cursor();
    CTempCursorFile file;
    ASSERT_EQ(file.Open(s, -1, -1), 0);
    const std::string dat = file.dataName, idx = file.indexName;
    EXPECT_NE(dat, idx);
    EXPECT_TRUE(TempFiles().empty()) << "nothing on disk at the open";
    EXPECT_FALSE(file.FilesMade());
    int32_t row = 0;
    // Leaves row at 21, the next number to write, and the later loop goes on from there.
    while (++row <= 20) {
        Fill(s, row);
        ASSERT_EQ(file.WriteRecord(row, s->recordBuffer), 1) << row;
    }
    ASSERT_EQ(file.ReadRecord(7, s->recordBuffer), 0);
    EXPECT_EQ(Value(s, 3), "row 7");
    EXPECT_TRUE(TempFiles().empty()) << "twenty rows stay in memory";
    // Unlike FlushFiles, this call creates nothing: with no file on disk it succeeds and leaves
    // the rows in memory.
    EXPECT_EQ(file.FlushFilesOnDisk(), 0);
    EXPECT_TRUE(TempFiles().empty()) << "nothing on disk yet, nothing to complete there";
    // Rows past what is held in memory: the data file is made under its
    // handle and its name, and the rows read back from it.
    for (; !std::filesystem::exists(dat); ++row) {
        // Ends the test if the data file never appears, as the loop would otherwise run on for
        // good.
        ASSERT_LT(row, 5000);
        Fill(s, row);
        ASSERT_EQ(file.WriteRecord(row, s->recordBuffer), 1) << row;
    }
    EXPECT_GT(std::filesystem::file_size(dat), 0u);
    // The loop above steps row after its last write, so row - 1 is the newest row. Rows 1 and 7
    // are among the oldest.
    for (int32_t back : {1, 7, row - 1}) {
        ASSERT_EQ(file.ReadRecord(back, s->recordBuffer), 0) << back;
        EXPECT_EQ(Value(s, 3), back % 4 == 1 ? "" : "row " + std::to_string(back)) << back;
    }
    // Once one file is on disk, the cursor's rows are completed there: both.
    ASSERT_EQ(file.FlushFilesOnDisk(), 0);
    EXPECT_TRUE(file.FilesMade());
    // The index holds one entry of fixed size for each row and nothing else, so its size gives the
    // row count.
    EXPECT_EQ(std::filesystem::file_size(idx), static_cast<uintmax_t>(row - 1) * kIndexEntrySize);
    EXPECT_EQ(file.Close(kRowFileBoth), 1);
    EXPECT_TRUE(TempFiles().empty());

    // A reserved name another program took meanwhile is theirs: the file is
    // made under a new name, and neither a close before nor after it deletes
    // their file.
    CTempCursorFile early, late;
    ASSERT_EQ(early.Open(s, -1, -1), 0);
    ASSERT_EQ(late.Open(s, -1, -1), 0);
    const std::string theirs = early.dataName, alsoTheirs = late.indexName;
    // Takes one reserved name from each object before either has made a file: the data name of
    // early and the index name of late.
    kvtest::WriteFile(theirs, "theirs");
    kvtest::WriteFile(alsoTheirs, "theirs too");
    // Since early never made its files, its close has nothing of its own to remove and must not
    // delete by name alone.
    EXPECT_EQ(early.Close(kRowFileBoth), 1);
    ASSERT_EQ(late.FlushFiles(), 0);
    // The name changes during the flush, so a copy of indexName taken before it may be out of
    // date. Read the name again after the files are made.
    EXPECT_NE(std::string(late.indexName), alsoTheirs);
    EXPECT_TRUE(std::filesystem::exists(late.indexName));
    EXPECT_EQ(late.Close(kRowFileBoth), 1);
    EXPECT_EQ(kvtest::ReadFile(theirs), "theirs");
    EXPECT_EQ(kvtest::ReadFile(alsoTheirs), "theirs too");
    // The two foreign files are all that is left; late removed both files it made, including the
    // one under the new name.
    EXPECT_EQ(TempFiles().size(), 2u);
}

// Checks the packed form byte by byte. After the blob header come five 16-bit offsets, one for
// each of the four columns and a closing one that equals the blob's length.
TEST_F(RowFileTest, IntegersAreStoredInBinary) {
    CDataStream* s = Cursor();
    CTempCursorFile file;
    ASSERT_EQ(file.Open(s, -1, -1), 0);
    Fill(s, 1);
    // Leading blanks do not survive the conversion to a number, so the column reads back as "-12".
    SetText(s, 1, "  -12");
    Status(s, 1) = 0;
    uint8_t blob[2048];
    uint16_t length = file.PackRecord(s->recordBuffer, blob);
    uint16_t at = LoadU16(blob + kBlobHeaderSize);
    // The first column starts right behind the offset table: five entries of two bytes make 10
    // bytes after the header.
    EXPECT_EQ(at, kBlobHeaderSize + 2 * 5);
    EXPECT_EQ(LoadI32(blob + at + 4), -12);
    // An integer takes eight bytes here: four ahead of the value and four for the value itself.
    // The second column therefore starts at at + 8.
    EXPECT_EQ(LoadU16(blob + kBlobHeaderSize + 2), at + 8);
    EXPECT_EQ(LoadU16(blob + kBlobHeaderSize + 2 * 4), length);
    ASSERT_EQ(file.WriteRecord(1, s->recordBuffer), 1);
    ASSERT_EQ(file.ReadRecord(1, s->recordBuffer), 0);
    EXPECT_EQ(Value(s, 1), "-12");
}

// A rewrite keeps its place if the new blob fits the old slot and otherwise moves to the end. In
// both cases the index entry must carry the new flags, and the row's neighbours must stay
// readable.
TEST_F(RowFileTest, RewritesInPlaceAndMovedKeepTheirFlagsInTheIndex) {
    CDataStream* s = Cursor();
    CTempCursorFile file;
    ASSERT_EQ(file.Open(s, -1, -1), 0);
    for (int32_t row = 1; row <= 3; ++row) {
        Fill(s, row);
        // Gives every row a note of 100 characters, so that the 5 and 190 characters used later
        // are clearly shorter and longer than the slot.
        SetText(s, 4, std::string(100, 'x'));
        ASSERT_EQ(file.WriteRecord(row, s->recordBuffer), 1);
    }
    uint8_t entry[kIndexEntrySize];
    ASSERT_EQ(file.ReadEntry(2, entry, kRowFileIndex), 0);
    int32_t offset = LoadI32(entry + kEntryBlobOffset);
    uint16_t slot = LoadU16(entry + kEntryBlobLength);

    // Shorter: same place, old slot length, new flags in the index.
    Fill(s, 2);
    SetText(s, 4, "short");
    StoreU32(s->recordBuffer + kHdrRowFlags, kRowFlagFrozen);
    ASSERT_EQ(file.WriteRecord(2, s->recordBuffer), 1);
    ASSERT_EQ(file.ReadEntry(2, entry, kRowFileIndex), 0);
    EXPECT_EQ(LoadI32(entry + kEntryBlobOffset), offset);
    // The entry keeps the length of the slot, not of the shorter blob, so the room stays available
    // to a later rewrite. Code that reads the length gets the slot size.
    EXPECT_EQ(LoadU16(entry + kEntryBlobLength), slot);
    EXPECT_EQ(LoadU32(entry + kEntryFlags), kRowFlagFrozen);
    ASSERT_EQ(file.ReadRecord(2, s->recordBuffer), 0);
    EXPECT_EQ(Value(s, 4), "short");
    EXPECT_EQ(LoadU32(s->recordBuffer + kHdrRowFlags), kRowFlagFrozen);

    // Longer: moves to the end of the data file with its new length and flags.
    Fill(s, 2);
    SetText(s, 4, std::string(190, 'y'));
    StoreU32(s->recordBuffer + kHdrRowFlags, kRowFlagReread);
    ASSERT_EQ(file.WriteRecord(2, s->recordBuffer), 1);
    ASSERT_EQ(file.ReadEntry(2, entry, kRowFileIndex), 0);
    EXPECT_GT(LoadI32(entry + kEntryBlobOffset), offset);
    EXPECT_GT(LoadU16(entry + kEntryBlobLength), slot);
    EXPECT_EQ(LoadU32(entry + kEntryFlags), kRowFlagReread);
    ASSERT_EQ(file.ReadRecord(2, s->recordBuffer), 0);
    EXPECT_EQ(Value(s, 4), std::string(190, 'y'));
    // Row 3 was written right behind row 2, so it would be damaged if the longer blob were written
    // over the old place.
    ASSERT_EQ(file.ReadRecord(3, s->recordBuffer), 0);
    EXPECT_EQ(Value(s, 3), "row 3");

    // A header rewrite reaches the index too.
    StoreU32(s->recordBuffer + kHdrRowFlags, kRowFlagFrozen | kRowFlagReread);
    StoreI32(s->recordBuffer + kHdrParentRecord, 77);
    // The last argument chooses the direction: 1 writes the header from the buffer and 0 reads it
    // back. The columns are not passed through this call.
    ASSERT_EQ(file.RowHeaderIO(3, s->recordBuffer, 1), 0);
    ASSERT_EQ(file.ReadEntry(3, entry, kRowFileIndex), 0);
    EXPECT_EQ(LoadU32(entry + kEntryFlags), kRowFlagFrozen | kRowFlagReread);
    EXPECT_EQ(LoadI32(entry + kEntryParent), 77);
    // Wipes the header first, so that the 77 can only come from the stored row.
    std::memset(s->recordBuffer, 0, kRecordHeaderSize);
    ASSERT_EQ(file.RowHeaderIO(3, s->recordBuffer, 0), 0);
    EXPECT_EQ(LoadI32(s->recordBuffer + kHdrParentRecord), 77);
    EXPECT_EQ(file.RowHeaderIO(4, s->recordBuffer, 0), kRtEndOfData);
}

TEST_F(RowFileTest, ASingleColumnIsRewrittenWithOrWithoutItsValue) {
    CDataStream* s = Cursor();
    CTempCursorFile file;
    ASSERT_EQ(file.Open(s, -1, -1), 0);
    // Uses the values of row 2 but stores them as row 1. The id is null there, the name is "row 2"
    // and the note is "nn".
    Fill(s, 2);
    ASSERT_EQ(file.WriteRecord(1, s->recordBuffer), 1);

    uint8_t area[kColumnAreaSize] = {};
    char value[64] = "";
    // Arguments are row, column, attribute area, value, direction and size of the value buffer.
    // The size is given for the read and is 0 in the writes below.
    ASSERT_EQ(file.ColumnIO(1, 3, area, value, 0, sizeof value), 1);
    EXPECT_STREQ(value, "row 2");

    // A longer value moves the columns behind it.
    ASSERT_EQ(file.ColumnIO(1, 3, area, const_cast<char*>("a much longer name"), 1, 0), 1);
    // Attributes only, with a field-8 block: the stored value stays.
    std::memset(area, 0, sizeof area);
    StoreU32(area, kAreaField8 | kAreaField9);
    std::memcpy(area + 28, "0123456789abcdef", 16);
    StoreU16(area + 44, 0x1234);
    // A null value pointer means that only the area is written, and the longer name stored before
    // must survive.
    ASSERT_EQ(file.ColumnIO(1, 3, area, nullptr, 1, 0), 1);
    std::memset(s->recordBuffer, 0, s->recordSize);
    ASSERT_EQ(file.ReadRecord(1, s->recordBuffer), 0);
    EXPECT_EQ(Value(s, 3), "a much longer name");
    EXPECT_EQ(Value(s, 4), std::string(2, 'n'));
    EXPECT_EQ(Value(s, 2), "-2");
    // In the record buffer a column's area ends where its value begins, so going back
    // kColumnAreaSize from valueOffset finds it.
    const uint8_t* stored = s->recordBuffer + s->GetColumn(3)->valueOffset - kColumnAreaSize;
    EXPECT_EQ(std::memcmp(stored + 28, "0123456789abcdef", 16), 0);
    EXPECT_EQ(LoadU16(stored + 44), 0x1234);
}

// Works on objects that were never opened, because the range table lives in memory. Ranges are
// pairs of first row and count, kept in ascending order.
TEST_F(RowFileTest, DeletedRangesMapLogicalToPhysicalRows) {
    CTempCursorFile file;
    ASSERT_EQ(file.MarkRecordDeleted(3), 0);
    ASSERT_EQ(file.MarkRecordDeleted(4), 0);
    // With rows 3 and 4 gone, logical row 3 is physical row 5, and every later row is shifted by
    // two.
    const int32_t physical[] = {1, 2, 5, 6, 7, 8, 9, 10};
    for (int32_t logical = 1; logical <= 8; ++logical) {
        EXPECT_EQ(file.MapRecordNumber(logical), physical[logical - 1]) << logical;
        EXPECT_EQ(file.UnmapRecordNumber(physical[logical - 1]), logical);
    }
    // A deleted row has no logical number, and 0 can stand for that because rows count from 1.
    EXPECT_EQ(file.UnmapRecordNumber(4), 0);
    EXPECT_EQ(file.UnmapRecordNumber(3), 0);

    struct Case {
        std::vector<int32_t> deletes;
        std::vector<std::pair<int32_t, int32_t>> pairs;
    };
    // A row next to a range extends it downwards or upwards, and deleting a row twice changes
    // nothing. In the last case 5 joins the range at 4, giving {4, 2}, and the range at 6 stays
    // separate although the two now touch.
    const Case cases[] = {{{5, 4}, {{4, 2}}},
                          {{5, 6}, {{5, 2}}},
                          {{5, 5}, {{5, 1}}},
                          {{9, 2}, {{2, 1}, {9, 1}}},
                          {{2, 9, 5}, {{2, 1}, {5, 1}, {9, 1}}},
                          {{4, 6, 5}, {{4, 2}, {6, 1}}}};
    for (const Case& c : cases) {
        CTempCursorFile f;
        for (int32_t p : c.deletes) ASSERT_EQ(f.MarkRecordDeleted(p), 0);
        ASSERT_EQ(f.ranges, static_cast<int16_t>(c.pairs.size()));
        for (size_t i = 0; i < c.pairs.size(); ++i) {
            EXPECT_EQ(f.rangeStart[i], c.pairs[i].first);
            EXPECT_EQ(f.rangeCount[i], c.pairs[i].second);
        }
    }

    CTempCursorFile full;
    // Deletes 1, 4, 7 and so on. The gaps of two rows keep neighbours from joining, so each call
    // uses up one range.
    for (int32_t pair = 0; pair < kMaxDeletedRanges; ++pair) ASSERT_EQ(full.MarkRecordDeleted(pair * 3 + 1), 0);
    EXPECT_EQ(full.MarkRecordDeleted(5000), kErrRowRangesFull);
    EXPECT_EQ(full.MarkRecordDeleted(-10), kErrRowRangesFull);
    EXPECT_EQ(full.ranges, kMaxDeletedRanges);
    // Row 2 extends the range that starts at 1, so it succeeds even though the table is full.
    EXPECT_EQ(full.MarkRecordDeleted(2), 0) << "growing a pair needs no new one";
    EXPECT_EQ(full.UnmapRecordNumber(2), 0);
}

// An object that was never opened has a rowCount of -1. Reads and writes return 0 without storing
// anything, and closing still answers 1.
TEST_F(RowFileTest, ClosedFilesDoNothing) {
    CDataStream* s = Cursor();
    CTempCursorFile file;
    EXPECT_EQ(file.rowCount, -1);
    EXPECT_EQ(file.WriteRecord(1, s->recordBuffer), 0);
    EXPECT_EQ(file.ReadRecord(1, s->recordBuffer), 0);
    EXPECT_EQ(file.Close(kRowFileBoth), 1);
}

// A view over a cursor with one own column.
class FakeView : public RowFileView {
public:
    CRecordObject* SourceCursor() override { return source; }
    CRecordObject* ViewRecord() override { return view; }
    int16_t OwnColumnCount() override { return own; }
    // View columns count from 1, the vector from 0. A result of 0 marks a column that belongs to
    // the view and has no source.
    int16_t SourceColumnOf(int16_t viewColumn) override { return map[static_cast<size_t>(viewColumn - 1)]; }
    // The index entry of the source row, which the test fills with ReadEntry before the view
    // writes a row.
    const uint8_t* SourceEntry() override { return entry; }
    CRecordObject* source = nullptr;
    CRecordObject* view = nullptr;
    int16_t own = 0;
    std::vector<int16_t> map;
    uint8_t entry[kIndexEntrySize] = {};
};

// View column 1 comes from source column 3 through the shared data file, while column 2 is the
// view's own and lives in the delta file.
TEST_F(RowFileTest, AViewKeepsItsOwnColumnsInADeltaFile) {
    CDataStream* source = Cursor("src");
    CDataStream* view = NewStream("v", kStreamCursorView);
    AddTextColumns(view, {"name", "mine"}, 41);
    CTempCursorFile base;
    ASSERT_EQ(base.Open(source, -1, -1), 0);
    Fill(source, 6);
    ASSERT_EQ(base.WriteRecord(1, source->recordBuffer), 1);

    FakeView fake;
    fake.source = source;
    fake.view = view;
    fake.own = 1;
    fake.map = {3, 0};
    ASSERT_EQ(base.ReadEntry(1, fake.entry, kRowFileIndex), 0);
    uint8_t delta[512] = {};
    {
        CTempViewFile file;
        ASSERT_EQ(file.OpenView(&fake, base.dataFile, -1), 0);
        EXPECT_GE(file.deltaFile, 0);
        EXPECT_EQ(TempFiles("dat").size(), 1u) << "the view shares the cursor's data file, on disk from now on";
        // The delta buffer belongs to the test and is set before the first write. It is declared
        // outside the block and so outlives the file object.
        file.deltaBuffer = delta;
        SetText(view, 2, "own value");
        ASSERT_EQ(file.WriteRecord(1, view->recordBuffer), 0);  // a new row gets an empty delta
        // The second write of the same row is the one that stores "own value", since the first
        // only creates the row. A view write answers 0, unlike the 1 of a cursor file.
        ASSERT_EQ(file.WriteRecord(1, view->recordBuffer), 0);
        // Clears the buffer so that both values have to come from the files.
        std::memset(view->recordBuffer, 0, view->recordSize);
        ASSERT_EQ(file.ReadRecord(1, view->recordBuffer), 0);
        EXPECT_EQ(Value(view, 1), "row 6");
        EXPECT_EQ(Value(view, 2), "own value");
        ASSERT_EQ(file.FlushFiles(), 0);
        EXPECT_EQ(TempFiles("VwD").size(), 1u);
        EXPECT_EQ(file.Close(kRowFileBoth), 1);
        EXPECT_TRUE(TempFiles("VwD").empty());
        // A second close is harmless and gives the same answer.
        EXPECT_EQ(file.Close(kRowFileBoth), 1);
    }
    // Closing the view leaves the data file alone, because it belongs to base.
    EXPECT_EQ(TempFiles("dat").size(), 1u);

    // Without own columns there is no delta file; entries carry zeros.
    fake.own = 0;
    fake.map = {3, 4};
    CTempViewFile plain;
    ASSERT_EQ(plain.OpenView(&fake, base.dataFile, -1), 0);
    EXPECT_TRUE(TempFiles("VwD").empty());
    ASSERT_EQ(plain.WriteRecord(1, view->recordBuffer), 0);
    uint8_t entry[kIndexEntrySize];
    ASSERT_EQ(plain.ReadEntry(1, entry, kRowFileIndex), 0);
    EXPECT_EQ(LoadU16(entry + kEntryDeltaLength), 0);
    EXPECT_EQ(LoadI32(entry + kEntryDeltaOffset), 0);
    ASSERT_EQ(plain.ReadRecord(1, view->recordBuffer), 0);
    // With the new mapping, view column 2 is source column 4, the note with six n's for row 6.
    EXPECT_EQ(Value(view, 2), std::string(6, 'n'));
}

// Two objects on the same handles must see the same rows while part of them is still in memory,
// and a flush must bring exactly those bytes to disk.
TEST_F(RowFileTest, RowsHeldInMemoryAreSeenAtOnceAndReachTheFilesWhole) {
    CDataStream* s = Cursor();
    CTempCursorFile file;
    ASSERT_EQ(file.Open(s, -1, -1), 0);
    // Another object on the same handles, as a view or a second index has.
    CTempCursorFile other;
    ASSERT_EQ(other.Open(s, file.dataFile, file.indexFile), 0);
    const int32_t rows = 3000;  // well past what is held in memory at once
    // A failed ASSERT leaves only this lambda, not the test, so later rows are still checked.
    auto check = [&](CTempCursorFile& f, int32_t row) {
        std::memset(s->recordBuffer, 0xAB, s->recordSize);
        ASSERT_EQ(f.ReadRecord(row, s->recordBuffer), 0) << row;
        EXPECT_EQ(LoadI32(s->recordBuffer + kHdrRecordNumber), row);
        EXPECT_EQ(Value(s, 3), row % 4 == 1 ? "" : "row " + std::to_string(row)) << row;
        EXPECT_EQ(Value(s, 4), std::string(static_cast<size_t>(row % 150), 'n')) << row;
    };
    for (int32_t row = 1; row <= rows; ++row) {
        Fill(s, row);
        ASSERT_EQ(file.WriteRecord(row, s->recordBuffer), 1) << row;
        // The row count belongs to each object and is not shared through the handles. Without this
        // copy, other would treat the new row as past its end.
        other.rowCount = file.rowCount;
        // Runs every 97 rows to keep the test short. At row 97 it reads rows 97, 1, 49 and 57,
        // then rewrites row 33 longer and row 92 shorter.
        if (row % 97 == 0) {
            // The newest row, one long written, one in between: through both objects.
            for (int32_t back : {row, 1, row / 2 + 1, row - 40 > 0 ? row - 40 : 1}) {
                check(file, back);
                check(other, back);
            }
            // A row rewritten longer moves to the end; one rewritten shorter stays.
            int32_t longer = row / 3 + 1, shorter = row - 5;
            Fill(s, longer);
            SetText(s, 4, std::string(199, 'L'));
            ASSERT_EQ(file.WriteRecord(longer, s->recordBuffer), 1);
            ASSERT_EQ(other.ReadRecord(longer, s->recordBuffer), 0);
            EXPECT_EQ(Value(s, 4), std::string(199, 'L'));
            // Puts the normal content back after each trial, because the pass over all rows at the
            // end expects every row as Fill makes it.
            Fill(s, longer);
            ASSERT_EQ(file.WriteRecord(longer, s->recordBuffer), 1);
            Fill(s, shorter);
            SetText(s, 4, "");
            ASSERT_EQ(file.WriteRecord(shorter, s->recordBuffer), 1);
            ASSERT_EQ(other.ReadRecord(shorter, s->recordBuffer), 0);
            EXPECT_EQ(Value(s, 4), "");
            Fill(s, shorter);
            ASSERT_EQ(file.WriteRecord(shorter, s->recordBuffer), 1);
        }
    }
    for (int32_t row = 1; row <= rows; ++row) check(other, row);

    // Once flushed, the files on disk hold every entry and blob as read.
    ASSERT_EQ(file.FlushFiles(), 0);
    std::string index = kvtest::ReadFile(file.indexName), data = kvtest::ReadFile(file.dataName);
    ASSERT_EQ(index.size(), static_cast<size_t>(rows) * kIndexEntrySize);
    size_t dataEnd = 0;
    for (int32_t row = 1; row <= rows; ++row) {
        uint8_t entry[kIndexEntrySize];
        ASSERT_EQ(file.ReadEntry(row, entry, kRowFileIndex), 0);
        // Entries lie in row order, so row 1 is at byte 0 and row n at (n - 1) * kIndexEntrySize.
        ASSERT_EQ(std::memcmp(index.data() + (row - 1) * kIndexEntrySize, entry, kIndexEntrySize), 0) << row;
        EXPECT_EQ(LoadI32(entry + kEntryRow), row);
        auto at = static_cast<size_t>(LoadI32(entry + kEntryBlobOffset));
        uint16_t length = LoadU16(entry + kEntryBlobLength);
        dataEnd = std::max(dataEnd, at + length);
        ASSERT_LE(at + length, data.size()) << row;
        // The blob buffer is sized from the entry, so the entry has to be read first; kRowFileBoth
        // then fetches the blob itself.
        std::vector<uint8_t> blob(length);
        ASSERT_EQ(file.ReadEntry(row, blob.data(), kRowFileBoth), 0);
        EXPECT_EQ(std::memcmp(data.data() + at, blob.data(), length), 0) << row;
    }
    // Moved rows leave unused room inside the file, but nothing may follow the blob that ends
    // last.
    EXPECT_EQ(data.size(), dataEnd);
    // Lets go of the shared handles before file closes them, so that only their owner closes and
    // deletes the files.
    other.ForgetFiles(kRowFileBoth);
    EXPECT_EQ(file.Close(kRowFileBoth), 1);
    EXPECT_TRUE(TempFiles("dat").empty());
    EXPECT_TRUE(TempFiles("idx").empty());
}

// Destroys the view, the file and then the connection with its streams, without any explicit
// Close.
TEST_F(RowFileTest, NoRowFileRemainsAfterTheStreamIsDestroyed) {
    {
        CDataStream* s = Cursor();
        auto* file = new CTempCursorFile();
        ASSERT_EQ(file->Open(s, -1, -1), 0);
        FakeView fake;
        fake.source = s;
        fake.view = s;
        fake.own = 1;
        // The first column is the view's own and the others map to source columns 1 to 3. One own
        // column is enough to require a delta file.
        fake.map = {0, 1, 2, 3};
        auto* view = new CTempViewFile();
        ASSERT_EQ(view->OpenView(&fake, file->dataFile, -1), 0);
        ASSERT_EQ(file->FlushFiles(), 0);
        ASSERT_EQ(view->FlushFiles(), 0);
        // Four files: the cursor's data and index, and the view's own index and delta. The view
        // adds no data file because it shares the cursor's.
        EXPECT_EQ(TempFiles().size(), 4u);
        // The view goes first because it uses the data handle that file owns.
        delete view;
        delete file;
        KVDISCONNECT(appHandle_);
    }
    EXPECT_TRUE(TempFiles("dat").empty());
    EXPECT_TRUE(TempFiles("idx").empty());
    EXPECT_TRUE(TempFiles("VwD").empty());
}

}  // namespace
}  // namespace cursortest
