// Values handed to callers: the five forms with their refusals, the blocks
// the caller frees, type names, bit fields, flag fields and the hex dump.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data_types.h"
#include "kvlib/memory.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "value_formats.h"

namespace {

// Each use supplies the closing semicolon, so the macro also works for a local inside a test. Only
// the type varies, so results that differ between these definitions come from the type alone.
#define TEST_DEF(var, type) const PrsPropertyDef var = {"P", type, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr}
TEST_DEF(kShort, kPrsTypeShort);
TEST_DEF(kLong, kPrsTypeLong);
TEST_DEF(kTime, kPrsTypeTimeStamp);
TEST_DEF(kString, kPrsTypeString);
TEST_DEF(kBlob, kPrsTypeBlob);
TEST_DEF(kOddShort, kPrsTypeShort + 11);  // a group-2 id without a size

TEST(ValueFormatTest, RawAndRefusedFormsAsATable) {
    const int16_t five = 5;
    // 70000 is 0x00011170, so its little-endian bytes are 70 11 01 00, as the raw row of the table
    // expects.
    const int32_t big = 70000;
    const uint32_t stamp = 86400;
    struct Case {
        const char* name;
        const PrsPropertyDef* def;
        const void* value;
        // The low byte picks the form and the bits above it shape the text, which is why 0x20FF is
        // refused as form 255.
        uint16_t format;
        int32_t size;
        int16_t result;
        std::vector<uint8_t> bytes;
    };
    // A size of 1 is refused with its own code before the value's width counts, while 3 bytes for
    // a Long get the too-small code. The structure form needs 16 bytes, so 15 and 16 fail
    // differently.
    const Case kCases[] = {
        {"Short raw", &kShort, &five, 0, 2, 0, {5, 0}},
        {"Long raw", &kLong, &big, 0, 8, 0, {0x70, 0x11, 0x01, 0x00}},
        {"raw buffer too small", &kLong, &big, 0, 3, kPrsErrUserBufferSize, {}},
        {"buffer below two bytes", &kShort, &five, 0, 1, kPrsErrValueTypeOrSize, {}},
        {"fixed type without a size", &kOddShort, &five, 0, 8, kPrsErrValueType, {}},
        {"copy of a Short", &kShort, &five, 1, 8, kPrsErrFormatNeedsText, {}},
        {"structure of a Long", &kLong, &big, 3, 16, kPrsErrFormatNeedsTimeStamp, {}},
        {"structure into 15 bytes", &kTime, &stamp, 3, 15, kPrsErrTimeStampBuffer, {}},
        {"structure is not provided", &kTime, &stamp, 3, 16, -1, {}},
        {"form 5", &kShort, &five, 5, 8, kPrsErrFormatUnknown, {}},
        {"form 255 with shaping bits", &kShort, &five, 0x20FF, 8, kPrsErrFormatUnknown, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        uint8_t buffer[32];
        // The filler makes a byte that was not written differ from the expected ones.
        std::memset(buffer, 0xEE, sizeof buffer);
        EXPECT_EQ(PrsGetValueAs(buffer, c.size, c.value, c.def, c.format, nullptr, 0), c.result);
        // Rows without bytes check the result code only.
        if (!c.bytes.empty()) {
            EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + c.bytes.size()), c.bytes);
        }
    }
}

TEST(ValueFormatTest, OnlyRawBytesAndTextAreStored) {
    struct Case {
        uint16_t format;
        int16_t result;
    };
    // 0x2002 passes like 2 because shaping bits do not change the form. Forms 1 and 4 can be read
    // out but not stored.
    const Case kCases[] = {{0, 0},
                           {2, 0},
                           {0x2002, 0},
                           {1, kPrsErrFormatConversion},
                           {4, kPrsErrFormatConversion},
                           {3, -1},
                           {9, kPrsErrFormatUnknown}};
    for (const Case& c : kCases) EXPECT_EQ(PrsCheckStoreFormat(c.format), c.result) << c.format;
}

TEST(ValueFormatTest, AllocatedFormsHandOverBlocksTheCallerFrees) {
    const char* text = "abc";
    // The first four bytes are the little-endian length and count themselves: 6 means four length
    // bytes and two of data.
    uint8_t blob[6] = {6, 0, 0, 0, 0x0A, 0};
    const int16_t five = 5;
    struct Case {
        const char* name;
        const PrsPropertyDef* def;
        const void* value;
        uint16_t format;
        std::vector<uint8_t> bytes;
    };
    // The dump needs a name because the table row takes two pointers into it, and both must point
    // into the same living string.
    std::string dump = PrsHexDump(&five, 2);
    const Case kCases[] = {
        {"copy of a String", &kString, text, 1, {'a', 'b', 'c', 0}},
        {"copy of a Blob", &kBlob, blob, 1, {6, 0, 0, 0, 0x0A, 0}},
        {"text of a Short", &kShort, &five, 2, {'5', 0}},
        {"text of a String", &kString, text, 2, {'\'', 'a', 'b', 'c', '\'', 0}},
        {"hex of a Short", &kShort, &five, 4, std::vector<uint8_t>(dump.c_str(), dump.c_str() + dump.size() + 1)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        void* block = nullptr;
        // A block the caller already holds is replaced.
        ASSERT_EQ(KVALLOCMEMORY(&block, "old", 0, kPrsValueCopyTag), 0);
        // These forms take the address of the caller's pointer, where the raw form takes the
        // buffer itself.
        ASSERT_EQ(PrsGetValueAs(&block, 64, c.value, c.def, c.format, nullptr, 0), 0);
        ASSERT_NE(block, nullptr);
        // The expected bytes of the text rows include the closing zero, so the comparison also
        // fixes where the text ends.
        EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + c.bytes.size()),
                  c.bytes);
        // The block must be released under the tag it was allocated with; freeing also clears the
        // pointer.
        EXPECT_EQ(KVFREEMEMORY(&block, kPrsValueCopyTag), 0);
        EXPECT_EQ(block, nullptr);
    }
    // A variable that holds no block of the allocator cannot receive a copy.
    char notABlock[16] = {};
    // The pointer is not null but lies inside a local array, so the call must refuse it instead of
    // replacing a block.
    void* wrong = notABlock + 8;
    EXPECT_EQ(PrsGetValueAs(&wrong, 64, text, &kString, 1, nullptr, 0), kPrsErrGetAlloc);
}

TEST(ValueFormatTest, TypeNamesAndSizes) {
    struct Case {
        uint16_t type;
        const char* name;
        int32_t size;
    };
    // In the 51xx rows the size is the id less 5120: 5130 gives 10 and 5196 gives 76, even for ids
    // that are only named Binary. String and Blob give 0 because their length depends on a value.
    const Case kCases[] = {
        {2049, "Short", 2},   {2050, "UShort", 2},   {2051, "Boolean", 2},     {2052, "Enum", 2},
        {3073, "Long", 4},    {3074, "ULong", 4},    {3075, "TimeStamp", 4},   {3076, "BitMask", 4},
        {4097, "Double", 8},  {4098, "Currency", 8}, {5130, "DataSource", 10}, {5136, "Binary", 16},
        {5138, "Color", 18},  {5140, "Binary", 20},  {5160, "Caption", 40},    {5168, "Page", 48},
        {5176, "Font", 56},   {5180, "BitMap", 60},  {5196, "ThreeD", 76},     {5150, "Binary", 30},
        {6145, "String", 0},  {6146, "Name", 32},    {7169, "Blob", 0},        {8000, "Unknown", 0},
        {2060, "Unknown", 0},
    };
    for (const Case& c : kCases) {
        char name[32] = "";
        EXPECT_EQ(PRSGETDATATYPENAME(c.type, name), 0);
        EXPECT_STREQ(name, c.name) << c.type;
        EXPECT_EQ(PrsDataTypeSize(nullptr, c.type), c.size) << c.type;
    }
    // With a value at hand, text counts its characters and the closing zero: 4 for abc, and 1 for
    // an empty Name instead of the full 32.
    EXPECT_EQ(PrsDataTypeSize("abc", kPrsTypeString), 4);
    EXPECT_EQ(PrsDataTypeSize("", kPrsTypeName), 1);
    // A Blob's size comes from its leading length word, and one of 40000 must be answered with 0.
    const uint32_t huge = 40000;
    EXPECT_EQ(PrsDataTypeSize(&huge, kPrsTypeBlob), 0);
}

// The third argument is width times 100 plus position, so 803 means eight bits from bit 3. 1032 is
// 0x408, and shifted right by 3 it gives 0x81, or 129.
TEST(ValueFormatTest, BitFieldsReadSignedOrUnsignedAndSet) {
    TEST_DEF(kUShortField, kPrsTypeUShort);
    EXPECT_EQ(PrsBitField(1032, &kUShortField, 803, 0, false), 129);
    // The same eight bits, 0x81, read as a signed number because the definition is a Short: 129 -
    // 256 = -127.
    EXPECT_EQ(PrsBitField(1032, &kShort, 803, 0, false), -127);
    // The new value is cut to the field's width: 0x1FF loses its ninth bit and cannot spill into
    // the neighbouring bits.
    EXPECT_EQ(PrsBitField(0, &kUShortField, 803, 0x1FF, true), 0xFF << 3);
    EXPECT_EQ(PrsBitField(0xFFFFFFFF, &kUShortField, 3300, 0, false), 0) << "wider than the word";
    EXPECT_EQ(PrsBitField(0xFFFFFFFF, &kUShortField, 132, 0, false), 0) << "position past 31";
    EXPECT_EQ(PrsBitField(0xFFFFFFFF, &kString, 100, 0, false), 0) << "not a number";
}

TEST(ValueFormatTest, FlagFieldsUnpackFromTheEffectiveWord) {
    PrsThreeDValue threeD{};
    threeD.head.Flags = 1 | (2 << 3) | (5 << 7) | (1 << 15) | (9 << 16);
    // Packing carries Flags over to Effective, which starts at zero here; unpacking then reads
    // Effective only. Without this call the members would come out as zero.
    PrsPackFlagFields(kPrsTypeThreeD, &threeD);
    PrsUnpackFlagFields(kPrsTypeThreeD, &threeD);
    // The unary plus makes a temporary copy, so the macro does not bind a reference to a member
    // that may be unaligned.
    EXPECT_EQ(+threeD.head.Effective, +threeD.head.Flags);
    EXPECT_EQ(+threeD.Style3D, 2);
    EXPECT_EQ(+threeD.ShadowWidth3D, 5);
    EXPECT_EQ(+threeD.DropShadow, 1);
    EXPECT_EQ(+threeD.ShadowWidth, 9);

    PrsFontValue font{};
    // Flags stays zero, so the unpacked values can only come from Effective: bit 3 is bold, bit 6
    // italic, and the size starts at bit 7.
    font.head.Effective = (1 << 3) | (1 << 6) | (12 << 7);
    PrsUnpackFlagFields(kPrsTypeFont, &font);
    EXPECT_EQ(+font.FontBold, 1);
    EXPECT_EQ(+font.FontItalic, 1);
    EXPECT_EQ(+font.FontUnderline, 0);
    EXPECT_EQ(+font.FontSize, 12);

    PrsColorValue color{};
    // For a Color, packing takes the colour number as the effective word, not Flags.
    color.Color = 0x123456;
    PrsPackFlagFields(kPrsTypeColor, &color);
    EXPECT_EQ(+color.head.Effective, 0x123456u);
}

TEST(ValueFormatTest, TheHexDumpOfTwentyBytes) {
    uint8_t bytes[20];
    // The first 16 bytes run from A to P and the last four are 2F to 32, which print as /012.
    for (int i = 0; i < 20; ++i) bytes[i] = static_cast<uint8_t>(i < 16 ? 0x41 + i : 0x1F + i);
    bytes[5] = 0x0A;
    // A row holds 16 bytes. The line feed at index 5 keeps its hex digits but prints as an
    // underscore, and the short second row is padded so that its text column stays in line.
    EXPECT_EQ(PrsHexDump(bytes, 20),
              "(Hex)0000:  41 42 43 44   45 0A 47 48  -  49 4A 4B 4C   4D 4E 4F 50  ABCDE_GHIJKLMNOP\r\n"
              "(Hex)0010:  2F 30 31 32   __ __ __ __  -  __ __ __ __   __ __ __ __  /012\r\n");
    EXPECT_EQ(PrsHexDump(bytes, 0), "");
    EXPECT_EQ(PrsHexDump(nullptr, 4), "");
}

}  // namespace
