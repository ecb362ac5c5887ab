// Resources: stock bitmaps counted by use, a BMP file loaded into Extents and
// made into a bitmap of its pixels and saved back unchanged, Extents and BMP
// data that do not fit, and BitMap values that use a Resource's bitmap or the
// Folder's blank bitmap while their object is prepared.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "class_services.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "kvryx/standin.h"
#include "kvtest/bmp.h"
#include "tree_fixture.h"
#include "win/gdi.h"

namespace {

// A row takes 120 * 3 = 360 bytes, a multiple of 4 and so without padding. 80 rows are 28800
// bytes, and the 54 header bytes make 28854.
constexpr int kWidth = 120, kHeight = 80;

// Red tells the column and green the row, so a shifted or flipped picture shows at once. The
// largest values, 238 and 237, still fit into a byte.
COLORREF PixelColour(int x, int y) { return RGB(x * 2, y * 3, 128); }

// A 24-bit BMP file of kWidth x kHeight, bottom-up, 28854 bytes.
std::vector<uint8_t> BmpFile() { return kvtest::BmpFile(kWidth, kHeight, PixelColour); }

// Counts the lines that contain the text, which leaves the arguments behind it open.
int32_t CountOf(const std::vector<std::string>& log, const std::string& part) {
    return static_cast<int32_t>(
        std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// Runs each test on the fixture tree with the engine loaded, because bitmaps are made and released
// by messages to it.
class ResourceTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        BuildFixture();
        // A fatal failure here keeps the test body from running.
        ASSERT_EQ(db_->LoadEngine(), 0);
    }
    void TearDown() override {
        // The tree is closed while what the base class set up still exists.
        db_->CloseTree();
        TreeTest::TearDown();
    }
    // A BMP Resource loaded from `bytes`.
    PrsOb* BmpResource(const std::vector<uint8_t>& bytes) {
        // The file has to exist before the load, which finds its path in StrVal. The object is the
        // fixture's one Resource, so a second call loads into it again. The checks are EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        WriteFileBytes(Path("in.bmp"), bytes);
        int16_t type = 1;
        EXPECT_EQ(PRSSETPROPERTY(resource_, -1, 0, "ResourceType", 0, &type), 0);
        EXPECT_EQ(PRSSETPROPERTY(resource_, -1, 0, "StrVal", 2, Path("in.bmp").c_str()), 0);
        EXPECT_EQ(PrsLoadResourceFile(resource_), 0);
        return resource_;
    }
};

TEST_F(ResourceTest, AStockBitmapIsCountedByUse) {
    PrsOb* yes = Make(project_, "YESBitMap", kPrsClassResource);
    ryx::ClearCallLog();
    int32_t first = 0, second = 0;
    ASSERT_EQ(PRSGETBITMAPHANDLE(yes, &first), 0);
    ASSERT_NE(first, 0);
    // The second request only adds a user: the handle is the same, and the log below shows a
    // single message 3845.
    ASSERT_EQ(PRSGETBITMAPHANDLE(yes, &second), 0);
    EXPECT_EQ(second, first);
    BITMAP bm{};
    ASSERT_EQ(GetObject(static_cast<HGDIOBJ>(first), sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 16);
    EXPECT_EQ(+yes->runBlock.WallPaper->Handle, first);
    EXPECT_EQ(CountOf(ryx::CallLog(), "RyxSendMessage(null,3845,5180"), 1);
    ASSERT_EQ(PRSRELEASEBITMAPHANDLE(yes), 0);
    EXPECT_EQ(GetObjectType(static_cast<HGDIOBJ>(first)), OBJ_BITMAP) << "one user is left";
    ASSERT_EQ(PRSRELEASEBITMAPHANDLE(yes), 0);
    EXPECT_EQ(GetObjectType(static_cast<HGDIOBJ>(first)), 0) << "the last release deletes it";
    EXPECT_EQ(+yes->runBlock.WallPaper->Handle, 0);
    EXPECT_EQ(CountOf(ryx::CallLog(), "RyxSendMessage(null,3846,5180"), 1);
    EXPECT_EQ(PRSRELEASEBITMAPHANDLE(yes), 0) << "nothing to release";

    int16_t binary = 0;
    // Bitmaps exist only for suitable types. After the change both calls are refused, each with
    // its own code, as is a request for an object that is no Resource.
    ASSERT_EQ(PRSSETPROPERTY(yes, -1, 0, "ResourceType", 0, &binary), 0);
    EXPECT_EQ(PRSGETBITMAPHANDLE(yes, &first), kPrsErrCreateBitmapType);
    EXPECT_EQ(PRSRELEASEBITMAPHANDLE(yes), kPrsErrReleaseBitmapType);
    EXPECT_EQ(PRSGETBITMAPHANDLE(text1_, &first), kPrsErrCreateBitmapType);
}

TEST_F(ResourceTest, ABmpFileBecomesExtentsABitmapOfItsPixelsAndTheSameFileAgain) {
    std::vector<uint8_t> bytes = BmpFile();
    PrsOb* res = BmpResource(bytes);
    int32_t size = 0;
    ASSERT_EQ(PRSGETPROPERTY(res, -1, 0, "ResourceSize", 0, &size, sizeof size), 0);
    EXPECT_EQ(size, static_cast<int32_t>(bytes.size()));
    // An Extent holds up to 8188 bytes. Three full ones take 24564 of the 28854 bytes, and the
    // fourth holds the remaining 4290.
    ASSERT_EQ(res->children.size(), 4u);
    int32_t expectedOffset = 0;
    for (PrsOb* extent : res->children) {
        EXPECT_EQ(extent->BaseClass(), kPrsClassExtent);
        int32_t offset = -1;
        ASSERT_EQ(PRSGETPROPERTY(extent, -1, 0, "Offset", 0, &offset, sizeof offset), 0);
        EXPECT_EQ(offset, expectedOffset);
        // Expected offsets are 0, 8188, 16376 and 24564; the pieces must follow each other without
        // a gap.
        expectedOffset += std::min<int32_t>(8188, size - expectedOffset);
    }
    int32_t handle = 0;
    ASSERT_EQ(PRSGETBITMAPHANDLE(res, &handle), 0);
    BITMAP bm{};
    ASSERT_NE(GetObject(static_cast<HGDIOBJ>(handle), sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, kWidth);
    EXPECT_EQ(bm.bmHeight, kHeight);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(handle));
    // The four corners and one inner point catch a picture that is upside down, mirrored or
    // shifted by a row.
    for (auto [x, y] : {std::pair{0, 0}, {119, 0}, {0, 79}, {57, 33}, {119, 79}})
        EXPECT_EQ(GetPixel(dc, x, y), PixelColour(x, y)) << x << "," << y;
    // The bitmap is taken out of the device context before it is released, since GDI does not
    // delete a bitmap that is still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    ASSERT_EQ(PRSRELEASEBITMAPHANDLE(res), 0);

    // A new path makes the save write a second file, so the comparison is not with the input
    // itself.
    ASSERT_EQ(PRSSETPROPERTY(res, -1, 0, "StrVal", 2, Path("out.bmp").c_str()), 0);
    ASSERT_EQ(PrsSaveResourceFile(res), 0);
    EXPECT_EQ(ReadFileBytes(Path("out.bmp")), bytes);
}

// Every case starts from a fresh load, damages one thing, and expects a particular code from
// creating and, where given, from saving.
TEST_F(ResourceTest, DataThatDoesNotFitIsRefused) {
    std::vector<uint8_t> bytes = BmpFile();
    struct Case {
        const char* what;
        int32_t firstLength;  // the first Extent's length word (-1: as loaded)
        int32_t firstOffset;  // (-1: as loaded)
        int32_t sizeChange;
        uint32_t bitsOffset;  // the file header's bits offset (0: as made)
        int16_t create;
        int16_t save;
    };
    // The data has 28854 bytes. Offset 30000 lies beyond it, a size raised by 10 asks for 28864,
    // and bits that start at 28800 leave 54 bytes for a picture of 28800. A save code of 0 means
    // that saving is not tried, not that it succeeds.
    const Case kCases[] = {
        {"negative piece", 2, -1, 0, 0, kPrsErrExtentNegative, kPrsErrExtentNegativeSave},
        {"piece beyond the size", -1, 30000, 0, 0, kPrsErrExtentBeyond, 0},
        {"pieces short of the size", -1, -1, 10, 0, kPrsErrExtentTotal, kPrsErrExtentTotalSave},
        {"bits outside the data", -1, -1, 0, 28800, kPrsErrExtentTotal, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> data = bytes;
        if (c.bitsOffset) std::memcpy(data.data() + 10, &c.bitsOffset, sizeof c.bitsOffset);
        PrsOb* res = BmpResource(data);
        PrsOb* first = res->children.front();
        if (c.firstLength >= 0) {
            // A damaged length word as a file may hold it: no store makes one.
            uint8_t scratch[kPrsInlineLimit];
            // The word is changed in place in the stored value, which is why the const is cast
            // away.
            auto* blob = const_cast<void*>(first->CurrentValue("BlobData", scratch));
            ASSERT_NE(blob, nullptr);
            std::memcpy(blob, &c.firstLength, sizeof c.firstLength);
        }
        if (c.firstOffset >= 0) {
            ASSERT_EQ(PRSSETPROPERTY(first, -1, 0, "Offset", 0, &c.firstOffset), 0);
        }
        int32_t size = static_cast<int32_t>(data.size()) + c.sizeChange;
        ASSERT_EQ(PRSSETPROPERTY(res, -1, 0, "ResourceSize", 0, &size), 0);
        // Starts as -1, so the 0 expected below must have been written by the failing call.
        int32_t handle = -1;
        EXPECT_EQ(PRSGETBITMAPHANDLE(res, &handle), c.create);
        EXPECT_EQ(handle, 0);
        ASSERT_EQ(PRSSETPROPERTY(res, -1, 0, "StrVal", 2, Path("out.bmp").c_str()), 0);
        if (c.save) {
            EXPECT_EQ(PrsSaveResourceFile(res), c.save);
        }
    }
}

TEST_F(ResourceTest, BitMapValuesUseTheirResourceOrTheFoldersBlankBitmap) {
    PrsOb* yes = Make(project_, "YESBitMap", kPrsClassResource);
    PrsBitMapValue wall{};
    // The name differs from the Resource's in case, and the Resource is found all the same.
    std::strcpy(wall.BitmapName, "yesbitmap");
    ASSERT_EQ(PRSSETPROPERTY(form1_, -1, 0, "WallPaper", 0, &wall), 0);
    PrsBitMapValue plain{};
    plain.head.Flags = 2u << 3;  // Mode 2 - Tile, no picture of its own
    ASSERT_EQ(PRSSETPROPERTY(form2_, -1, 0, "WallPaper", 0, &plain), 0);
    int32_t blank = 0;
    // The blank bitmap is the Resource's own, so both forms will show the same handle. What tells
    // them apart is the Resolved value of Form1 and the message sent for Form2.
    ASSERT_EQ(yes->CreateBitmap(reinterpret_cast<uint16_t*>(&blank)), 0);
    ASSERT_EQ(PRSSETPROPERTY(folder_, -1, 0, "BlankBMP", 0, &blank), 0);
    // Cleared after the bitmap was made, so the counts below cover only the two forms.
    ryx::ClearCallLog();

    int32_t live = db_->liveValues;
    ASSERT_EQ(form1_->PrepareRunBlock(), 0);
    EXPECT_EQ(+form1_->runBlock.WallPaper->Handle, blank) << "the Resource's bitmap";
    EXPECT_EQ(+form1_->runBlock.WallPaper->head.Resolved, +yes->runBlock.WallPaper->head.Resolved);
    // The count is 2: one use from CreateBitmap above and one from Form1. Form2 adds none, and
    // freeing Form1 brings it back to 1.
    EXPECT_EQ(yes->runBlock.runFlags, 2u);
    ASSERT_EQ(form2_->PrepareRunBlock(), 0);
    EXPECT_EQ(+form2_->runBlock.WallPaper->Handle, blank) << "the Folder's blank bitmap";
    EXPECT_EQ(CountOf(ryx::CallLog(), "RyxSendMessage(Form2,3845,5180"), 1);
    EXPECT_GT(db_->liveValues, live);

    form1_->FreeRunBlock();
    form2_->FreeRunBlock();
    EXPECT_EQ(yes->runBlock.runFlags, 1u);
    // The message 3846 on freeing answers the one 3845 on preparing.
    EXPECT_EQ(CountOf(ryx::CallLog(), "RyxSendMessage(Form2,3846,5180"), 1);
    EXPECT_EQ(db_->liveValues, live);
    ASSERT_EQ(yes->ReleaseBitmap(), 0);
    EXPECT_EQ(yes->runBlock.window, 0);
}

// The animation's stores as the Folder's event handler sees them.
struct Step {
    int32_t property;
    uint32_t colour;
    uint32_t flags;
    std::time_t at;
};
// Like the folder pointer below, a global because the handler is a plain function. Both must be
// set before the animation starts.
std::vector<Step> gSteps;
PrsOb* gFolder = nullptr;

// Looks at the Folder's run block while the event is being raised and so records the state of that
// step. A value that does not exist yet counts as 0.
int32_t RecordStep(int16_t, void*, int32_t, KVGENEVENT* record) {
    auto property = *static_cast<int32_t*>(record->argument1);
    uint32_t colour = gFolder->runBlock.BackColor ? gFolder->runBlock.BackColor->Color : 0;
    uint32_t flags = gFolder->runBlock.ThreeD ? gFolder->runBlock.ThreeD->head.Flags : 0;
    gSteps.push_back({property, colour, flags, win::CalendarTime()});
    return 0;
}

TEST_F(ResourceTest, TheAnimationStepsThroughColoursAndLooksOnTheCalendarClock) {
    gSteps.clear();
    gFolder = folder_;
    ASSERT_EQ(PRSSETEVENTHANDLER(folder_, reinterpret_cast<void*>(&RecordStep), nullptr, 0), 0);
    clock_->SetYieldStep(250);
    std::time_t start = win::CalendarTime();
    ASSERT_EQ(PRSANIMATEFOLDER(text1_, 0, 0, 0x0001), 0);
    // Three colour parts with three levels each give 3 * 3 * 3 = 27 steps. Red is the lowest byte
    // of a COLORREF, so a change of red shows in the last two digits.
    ASSERT_EQ(gSteps.size(), 27u);
    std::vector<uint32_t> colours;
    for (const Step& s : gSteps) colours.push_back(s.colour);
    EXPECT_EQ(colours.front(), 0xFFFFFFu);
    EXPECT_EQ(colours[1], 0xFFFF80u) << "red moves first";
    EXPECT_EQ(colours[3], 0xFF80FFu) << "then a carry into green";
    EXPECT_EQ(colours.back(), 0x000000u);
    std::vector<uint32_t> sorted = colours;
    // Sorting puts equal colours side by side, where unique finds them. It is done on a copy,
    // which leaves the recorded order alone.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "27 different colours";
    for (size_t i = 0; i < gSteps.size(); ++i) EXPECT_GT(gSteps[i].at, i ? gSteps[i - 1].at : start) << i;

    gSteps.clear();
    ASSERT_EQ(PRSANIMATEFOLDER(text1_, 2000, 0, 0x0002), 0);
    ASSERT_EQ(gSteps.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        // The look sits in the bits from 3 up and counts down: 0x198, 0x190, 0x188, 0x180.
        EXPECT_EQ(gSteps[k].flags, 0x180u + 8u * static_cast<uint32_t>(3 - k));
        // The first step has no step before it to measure from.
        if (k > 0) {
            EXPECT_EQ(gSteps[k].at - gSteps[k - 1].at, 2) << "a delay over 1000 counts as 1000";
        }
    }
    EXPECT_EQ(+folder_->runBlock.ThreeD->HLColor.Color, 0xFFFFFFu);
    EXPECT_EQ(+folder_->runBlock.ThreeD->ShadowColor3D.Color, 0x808080u);
    EXPECT_EQ(PRSANIMATEFOLDER(nullptr, 0, 0, 1), kPrsErrBadObjectAnimate);
}

}  // namespace
