// The project file: the new 210-byte file, header checks, the archive
// signature, the buffered file's window, small writes and work-file slots.
#include <cstring>
#include <string>
#include <vector>

#include "kvprs/errors.h"
#include "tree_fixture.h"

namespace {

using FileTest = TreeTest;

// The bytes are copied out instead of read through a cast pointer, so a record may begin at an
// offset that does not suit the alignment of PrsRecordHeader. There is no bounds check: the caller
// must know that offset plus the header's size lies inside the vector, as the 210-byte assertion
// does below for 140 + 70.
PrsRecordHeader HeaderAt(const std::vector<uint8_t>& bytes, size_t offset) {
    PrsRecordHeader h;
    std::memcpy(&h, bytes.data() + offset, sizeof h);
    return h;
}

// The root's block length covers itself and its child, 70 + 70 = 140, and EndofFile starts right
// there, outside the root's block and not counted as a child. That is why ChildCount is 1 although
// two records follow the root.
TEST_F(FileTest, ANewProjectIsThreeRecordsOf70Bytes) {
    ASSERT_EQ(db_->CreateNewFile(kPrsModeDesign), 0);
    std::vector<uint8_t> bytes = ReadFileBytes(db_->workFile->Name());
    ASSERT_EQ(bytes.size(), 210u);
    struct Row {
        int32_t offset;
        int16_t classId;
        const char* name;
        int32_t blockLength;
        uint16_t childCount;
    };
    const Row kRows[] = {
        {0, 7169, "MasterBlock", 140, 1}, {70, 8193, "Project", 70, 0}, {140, 4097, "EndofFile", 70, 0}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        PrsRecordHeader h = HeaderAt(bytes, static_cast<size_t>(row.offset));
        // Four bytes are compared for a three-letter literal, so the NUL after BJX must match too.
        EXPECT_EQ(std::memcmp(h.Signature, "BJX", 4), 0);
        // The unary plus hands the macro a promoted copy of the field, so its reference parameters
        // do not bind to the member inside the record structure.
        EXPECT_EQ(+h.RecordLength, 70);
        EXPECT_EQ(+h.BlockLength, row.blockLength);
        EXPECT_EQ(+h.ChildCount, row.childCount);
        EXPECT_EQ(+h.FileOffset, row.offset);
        EXPECT_EQ(+h.ValidityMark, 1);
        EXPECT_EQ(+h.UserId, kUid);
        EXPECT_EQ(+h.Created, static_cast<int32_t>(kCreated));
        EXPECT_EQ(+h.ValueCount, 0);
        EXPECT_EQ(+h.ClassId, row.classId);
        EXPECT_STREQ(h.Name, row.name);
        EXPECT_EQ(std::memcmp(h.Trailer, "PD1", 4), 0);
        // Nothing but the name and its NUL in the name field.
        for (size_t i = std::strlen(row.name); i < sizeof h.Name; ++i) EXPECT_EQ(h.Name[i], 0);
    }
    EXPECT_EQ(db_->root->Name(), "MasterBlock");
    ASSERT_EQ(db_->root->children.size(), 1u);
    EXPECT_EQ(db_->root->children.front()->Name(), "Project");
    EXPECT_EQ(std::filesystem::path(db_->workFile->Name()).filename(), "prstmp.001");
}

// Each case changes one thing in a copy of a header that passes, and the last three break two
// fields at once to pin the order of the checks: class, then name, then signature, with the
// trailer ahead of the record length. Reordering the checks changes which code a doubly damaged
// record reports.
TEST_F(FileTest, HeaderChecksComeInOrder) {
    PrsRecordHeader good;
    ASSERT_EQ(PrsMakeRecordHeader(&good, "Text1", kPrsClassTextBox, db_), 0);
    // Two children need at least three headers, (2 + 1) * 70 = 210, so this block length is the
    // smallest that passes and the case with 209 fails by one byte.
    good.ChildCount = 2;
    good.BlockLength = 210;
    struct Case {
        const char* name;
        void (*change)(PrsRecordHeader*);
        int16_t code;
    };
    const Case kCases[] = {
        {"good", [](PrsRecordHeader*) {}, 0},
        {"unknown class", [](PrsRecordHeader* h) { h->ClassId = 0x7001; }, kPrsErrCheckClass},
        {"base id instead of exact", [](PrsRecordHeader* h) { h->ClassId = kPrsClassTextBox; }, kPrsErrCheckClass},
        {"32-character name", [](PrsRecordHeader* h) { std::memset(h->Name, 'a', 32); }, kPrsErrCheckName},
        {"empty name", [](PrsRecordHeader* h) { h->Name[0] = 0; }, kPrsErrCheckName},
        {"name with a dash", [](PrsRecordHeader* h) { std::strcpy(h->Name, "a-b"); }, kPrsErrCheckName},
        {"archive signature", [](PrsRecordHeader* h) { h->Signature[2] = 'A'; }, 0},
        {"byte 3 of the signature", [](PrsRecordHeader* h) { h->Signature[3] = 'Q'; }, 0},
        {"Y third", [](PrsRecordHeader* h) { h->Signature[2] = 'Y'; }, kPrsErrCheckSignature},
        {"trailer", [](PrsRecordHeader* h) { h->Trailer[3] = '!'; }, kPrsErrCheckTrailer},
        {"record length 69", [](PrsRecordHeader* h) { h->RecordLength = 69; }, kPrsErrCheckRecordLength},
        {"block length below the children", [](PrsRecordHeader* h) { h->BlockLength = 209; }, kPrsErrCheckBlockLength},
        {"validity 0", [](PrsRecordHeader* h) { h->ValidityMark = 0; }, kPrsErrCheckValidity},
        {"class before name",
         [](PrsRecordHeader* h) {
             // Both the class and the name are bad here; the class code is expected, so the name
             // must not be looked at first.
             h->ClassId = 1;
             h->Name[0] = 0;
         },
         kPrsErrCheckClass},
        {"name before signature",
         [](PrsRecordHeader* h) {
             h->Name[0] = 0;
             h->Signature[0] = 0;
         },
         kPrsErrCheckName},
        {"trailer before lengths",
         [](PrsRecordHeader* h) {
             h->Trailer[0] = 0;
             h->RecordLength = 0;
         },
         kPrsErrCheckTrailer},
    };
    for (const Case& c : kCases) {
        PrsRecordHeader h = good;
        c.change(&h);
        EXPECT_EQ(PrsCheckRecordHeader(&h, db_), c.code) << c.name;
    }
    PrsRecordHeader h;
    // The first name has 26 + 6 = 32 characters and is refused, the next has 31 and is accepted,
    // which leaves room for the NUL in 32 bytes. Making a header reports its own codes, different
    // constants from those of checking one.
    EXPECT_EQ(PrsMakeRecordHeader(&h, "abcdefghijklmnopqrstuvwxyz012345", kPrsClassTextBox, db_), kPrsErrHeaderName);
    EXPECT_EQ(PrsMakeRecordHeader(&h, "abcdefghijklmnopqrstuvwxyz01234", kPrsClassTextBox, db_), 0);
    EXPECT_EQ(PrsMakeRecordHeader(&h, "Text1", 0x7000, db_), kPrsErrHeaderClass);
}

TEST_F(FileTest, EnableArchiveTurnsTheSignatureAndWritesNothingOnAFailedCheck) {
    BuildFixture();
    std::vector<uint8_t> bytes = WriteTo("a.vtp");
    ASSERT_EQ(PRSENABLEARCHIVE(set_, Path("a.vtp").c_str()), 0);
    std::vector<uint8_t> archived = ReadFileBytes(Path("a.vtp"));
    EXPECT_EQ(archived[2], 'A');
    // Turning the one byte back and comparing the whole file shows that no other byte, such as a
    // date or a length, was touched.
    archived[2] = 'X';
    EXPECT_EQ(archived, bytes) << "only the third byte changes";

    // Byte 66 is where the trailer begins in the first record, whose 70 bytes end with the
    // four-byte trailer. The check has to come before the write, or the file on disk would already
    // carry the turned signature when the error is returned.
    bytes[66] = 'Q';
    WriteFileBytes(Path("b.vtp"), bytes);
    EXPECT_EQ(PRSENABLEARCHIVE(set_, Path("b.vtp").c_str()), kPrsErrCheckTrailer);
    EXPECT_EQ(ReadFileBytes(Path("b.vtp")), bytes);
    EXPECT_EQ(PRSENABLEARCHIVE(set_, Path("missing.vtp").c_str()), kPrsErrOpenFailed);
    EXPECT_EQ(PRSENABLEARCHIVE(0, Path("a.vtp").c_str()), kPrsErrBadHandleBuild);
}

// The steps share one PrsFile, and the counters are running totals, so their order matters. A read
// counts as a hit when its end lies below the window's end: 8121 + 70 = 8191 is below 8192 and
// hits, while 8122 + 70 = 8192 reaches it and loads again.
TEST_F(FileTest, AReadEndingAtTheWindowsEndIsAMiss) {
    std::vector<uint8_t> bytes(20000);
    // Neighbouring bytes differ and the pattern repeats after 256, so data taken from a slightly
    // wrong offset fails the comparison.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    WriteFileBytes(Path("data.bin"), bytes);
    PrsFile file(db_);
    ASSERT_EQ(file.Open(Path("data.bin").c_str(), nullptr, OF_READ, 0), 0);
    uint8_t buffer[200];
    struct Step {
        int32_t offset;
        uint16_t count;
        int32_t hits, misses;
    };
    const Step kSteps[] = {
        {0, 70, 0, 1},      // loads the window 0..8191
        {100, 70, 1, 1},    // inside
        {8121, 70, 2, 1},   // ends one byte before the window's end
        {8122, 70, 2, 2},   // ends exactly at the end: reloads
        {8122, 70, 3, 2},   // inside the new window
        {19990, 70, 3, 3},  // past the end of the file
    };
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.offset);
        int32_t read = 0;
        int16_t rc = file.ReadAt(buffer, s.count, s.offset, &read);
        EXPECT_EQ(file.Hits(), s.hits);
        EXPECT_EQ(file.Misses(), s.misses);
        if (s.offset + s.count <= static_cast<int32_t>(bytes.size())) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(std::memcmp(buffer, bytes.data() + s.offset, s.count), 0);
        } else {
            // 19990 + 70 passes the end at 20000, so 10 bytes are delivered together with the
            // error. Callers have to look at the code as well as at the count.
            EXPECT_EQ(rc, kPrsErrShortWindow);
            EXPECT_EQ(read, 10);
        }
    }
    // A zero count and a negative offset are refused as bad arguments, whereas an offset past the
    // end of the file has a code of its own, distinct from that of a partly filled read.
    EXPECT_EQ(file.ReadAt(buffer, 0, 0, nullptr), kPrsErrBadRead);
    EXPECT_EQ(file.ReadAt(buffer, 10, -1, nullptr), kPrsErrBadRead);
    EXPECT_EQ(file.ReadAt(buffer, 10, 30000, nullptr), kPrsErrNothingRead);
    // A read longer than the window goes on past it.
    std::vector<uint8_t> large(kPrsFileBufferSize + 100);
    int32_t read = 0;
    // With a window of 8192 the request is 8292 bytes from offset 5, so it has to be put together
    // from more than one load, and the count must still cover the whole of it.
    ASSERT_EQ(file.ReadAt(large.data(), static_cast<uint16_t>(large.size()), 5, &read), 0);
    EXPECT_EQ(read, static_cast<int32_t>(large.size()));
    EXPECT_EQ(std::memcmp(large.data(), bytes.data() + 5, large.size()), 0);
}

TEST_F(FileTest, SmallWritesGiveTheSameBytes) {
    BuildFixture();
    // 300 more records of at least 70 bytes come to 21000 bytes, enough to carry the output past
    // the end of the buffer. The size check below keeps the test from passing on a file that would
    // fit in it.
    for (int i = 0; i < 300; ++i) Make(form2_, nullptr, kPrsClassStaticText);
    std::vector<uint8_t> whole = WriteTo("whole.vtp", 0);
    std::vector<uint8_t> small = WriteTo("small.vtp", 1);
    EXPECT_GT(whole.size(), static_cast<size_t>(kPrsFileBufferSize));
    EXPECT_EQ(whole, small);
}

TEST_F(FileTest, WorkFileSlotsAreHandedOutFromOneAndReused) {
    struct Slot {
        std::unique_ptr<PrsFile> file;
    };
    // Opens a work file and checks the slot it got. The caller owns the file and closes it, which
    // gives the slot back for a later open.
    auto open = [&](int16_t expect) {
        auto f = std::make_unique<PrsFile>(db_);
        EXPECT_EQ(f->OpenTemp(kPrsTempPrefix, 0), 0);
        EXPECT_EQ(f->TempSlot(), expect);
        EXPECT_EQ(f->Flags(), kPrsFileOpen | kPrsFileWrite | kPrsFileDeleteOnClose);
        return f;
    };
    auto a = open(1);
    auto b = open(2);
    std::string nameA = a->Name();
    EXPECT_EQ(std::filesystem::path(nameA).filename(), "prstmp.001");
    EXPECT_TRUE(std::filesystem::exists(nameA));
    a->Close();
    EXPECT_FALSE(std::filesystem::exists(nameA)) << "a work file goes with its close";
    // Slot 2 is still held by b, so getting 1 here shows that the lowest free slot is taken and
    // not the one after the last.
    auto c = open(1);
    c->Close();
    b->Close();

    // Another program's file of the first name is passed over and left alone.
    std::string other = PrsWorkDirectory() + "/prstmp.001";
    WriteFileBytes(other, {1, 2, 3});
    // Slot 1 is free again by now, but its name exists on disk, so the search goes on to 2 instead
    // of overwriting the file.
    auto d = open(2);
    EXPECT_EQ(std::filesystem::path(d->Name()).filename(), "prstmp.002");
    EXPECT_EQ(ReadFileBytes(other), (std::vector<uint8_t>{1, 2, 3}));
    d->Close();
    std::filesystem::remove(other);

    // With every usable slot taken there is no name.
    std::vector<int16_t> taken;
    // Takes slots directly, without files, until the allocator answers with a negative number. All
    // earlier files are closed, so the count must equal the last slot number: slots run from 1 to
    // kPrsTempSlotLast.
    for (int16_t s; (s = PrsTempSlotAlloc()) >= 0;) taken.push_back(s);
    EXPECT_EQ(static_cast<int32_t>(taken.size()) + 0, kPrsTempSlotLast);
    PrsFile none(db_);
    EXPECT_EQ(none.OpenTemp(kPrsTempPrefix, 0), kPrsErrNoTempName);
    // The slots are shared beyond a single PrsFile, so they are handed back here; otherwise a
    // later test in the same process would find no name for its work file.
    for (int16_t& s : taken) PrsTempSlotFree(&s);
    EXPECT_EQ(PrsTempSlotsInUse(), 0);
    // The prefix is cut to six characters and the number padded to three digits, which gives a
    // name in 8.3 form.
    EXPECT_EQ(PrsMakeTempName("prstmpxyz", 7), "prstmp.007");
}

TEST_F(FileTest, AnExtensionReplacesTheFileNamesOwn) {
    std::filesystem::create_directory(tmp() / "my.dir");
    struct Case {
        const char* name;
        const char* expect;
    };
    const Case kCases[] = {{"my.dir/proj", "my.dir/proj.vtp"},
                           {"my.dir/proj.txt", "my.dir/proj.vtp"},
                           {"plain", "plain.vtp"},
                           {"my.dir/.hidden", "my.dir/.hidden.vtp"}};
    for (const Case& c : kCases) {
        PrsFile f(db_);
        ASSERT_EQ(f.Open(c.name, kPrsProjectExtension, OF_CREATE | OF_READWRITE, 0), 0) << c.name;
        EXPECT_EQ(f.Name(), Path(c.expect)) << c.name;
        f.Close();
    }
    PrsFile missing(db_);
    EXPECT_EQ(missing.Open("no/such/dir/file", nullptr, OF_READ, 0), kPrsErrOpenFailed);
    EXPECT_NE(std::string(db_->ErrorInfoText()->c_str()).find("Open for Read failed"), std::string::npos);
}

}  // namespace
