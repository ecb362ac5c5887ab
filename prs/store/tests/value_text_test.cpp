// Values as text: every type with a text form goes to text and back under
// every shaping of the writer; golden texts fix the writer's form; the
// reader's refusals come as one table of bad texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "data_types.h"
#include "kvlib/memory.h"
#include "kvprs/errors.h"
#include "kvtest/clock.h"
#include "store_fixture.h"
#include "value_text.h"

namespace {

// The test's own definitions, for forms no dictionary property has.
#define TEST_DEF(var, name, type, flags, list) \
    const PrsPropertyDef var = {name, type, flags, 0, 0, 0, 0, nullptr, nullptr, list}
// The flag makes the writer use hex for a number that would otherwise be decimal.
TEST_DEF(kUShortHex, "Code", kPrsTypeUShort, kPrsPropHexText, nullptr);
TEST_DEF(kULongPlain, "Count", kPrsTypeULong, 0, nullptr);
// The first item stands for zero and the second for any other value. The next two lists are too
// short for that, so the reader must refuse them with separate codes.
TEST_DEF(kBoolEnum, "Switch", kPrsTypeBoolean, 0, "No,Yes");
TEST_DEF(kBoolOneItem, "Switch", kPrsTypeBoolean, 0, "Off");
TEST_DEF(kBoolNoItems, "Switch", kPrsTypeBoolean, 0, "");
TEST_DEF(kTimeStamp, "Stamp", kPrsTypeTimeStamp, 0, nullptr);
TEST_DEF(kEnumPlain, "Level", kPrsTypeEnum, 0, nullptr);
TEST_DEF(kDouble, "Ratio", kPrsTypeDouble, 0, nullptr);
// 6147 lies in the same group as String (6145) and Name (6146) but is neither, so it gets that
// group's error; 8000 gets the general one.
TEST_DEF(kOddText, "Odd", 6147, 0, nullptr);
TEST_DEF(kOddType, "Odd", 8000, 0, nullptr);
TEST_DEF(kBitA, "A", kPrsTypeBoolean, 0, nullptr);
TEST_DEF(kBitB, "B", kPrsTypeBoolean, 0, nullptr);
TEST_DEF(kBitC, "C", kPrsTypeBoolean, 0, nullptr);
// The first number is the bit position: A is bit 0, B bit 1 and C bit 2.
const PrsBitFieldDef kFieldA = {0, 1, &kBitA}, kFieldB = {1, 1, &kBitB}, kFieldC = {2, 1, &kBitC};
// The null pointer ends the list, so a new field goes before it.
const PrsBitFieldDef* const kThreeFields[] = {&kFieldA, &kFieldB, &kFieldC, nullptr};
// The definition's last member holds a field list for a BitMask and item text for a Boolean or
// Enum, so it must match the type.
TEST_DEF(kThreeBits, "Bits", kPrsTypeBitMask, 0, kThreeFields);

// TimeStamp text is in local time, so every test here runs in one fixed zone, and the process gets
// its old zone back afterwards.
class ValueTextTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The value is copied because setenv may invalidate the pointer that getenv returned.
        tz_ = std::getenv("TZ") ? std::getenv("TZ") : "";
        // Kept apart from the text, since an unset TZ and an empty one are different settings and
        // must be restored differently.
        hadTz_ = std::getenv("TZ") != nullptr;
        // A zone without daylight-saving changes.
        setenv("TZ", "Asia/Tokyo", 1);
        // The C library takes over a changed TZ only here; without the call, conversions could go
        // on using the old zone.
        tzset();
    }
    void TearDown() override {
        if (hadTz_)
            setenv("TZ", tz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        StoreTest::TearDown();
    }
    // A dotted name such as CaptionFont.Flags reaches a member of a structure property. A failed
    // lookup is reported but does not stop the test, so look for this message first when a later
    // step breaks.
    const PrsPropertyDef* Def(uint16_t cls, const char* name) {
        PrsPropertyFound found;
        EXPECT_TRUE(Dictionary()->FindProperty(cls, -1, name, &found)) << name;
        return found.definition;
    }
    std::string hexFor(const PrsPropertyDef* def, const void* value, uint16_t flags) {
        TextBuf text;
        EXPECT_EQ(PrsValueToText(def, value, &text, nullptr, 0, flags), 0);
        std::string s = text.c_str();
        TextBufFree(&text);
        return s;
    }

    std::string tz_;
    bool hadTz_ = false;
};

// A failure comes back as text, "error " and the code, so a test can compare success and failure
// with one kind of check. The result is copied out before the buffer is freed, which happens on
// both paths.
std::string Text(const PrsPropertyDef* def, const void* value, uint16_t flags, int16_t* column = nullptr,
                 int16_t indent = 0) {
    TextBuf text;
    int16_t rc = PrsValueToText(def, value, &text, column, indent, flags);
    std::string s = rc < 0 ? "error " + std::to_string(rc) : text.c_str();
    TextBufFree(&text);
    return s;
}

// What survives the text: the members; the working bytes, the unpacked
// copies and run-time-only members come back as zero.
std::vector<uint8_t> Surviving(uint16_t type, std::vector<uint8_t> v) {
    // The upper bound is clamped to the vector, so a range may reach past a short value.
    auto zero = [&](size_t from, size_t to) {
        for (size_t i = from; i < to && i < v.size(); ++i) v[i] = 0;
    };
    // A structure's head takes 14 bytes: the four of Flags survive and the ten after them do not.
    auto head = [&](size_t at) { zero(at + 4, at + 14); };
    switch (type) {
    case kPrsTypeColor:
        head(0);
        break;
    case kPrsTypePrintMask:
        head(0);
        zero(14, 20);
        break;
    // A Caption is 40 bytes: its own head, six unpacked bytes, the 18-byte highlight colour with a
    // head of its own at 20, and two bytes at the end.
    case kPrsTypeCaption:
        head(0);
        zero(14, 20);
        head(20);
        zero(38, 40);
        break;
    // Bytes 14 to 45 hold the name and survive; the ten after them are working data.
    case kPrsTypeFont:
        head(0);
        zero(46, 56);
        break;
    case kPrsTypeBitMap:
        head(0);
        zero(46, 60);
        break;
    // The three colours start at 14, 32 and 58, each with its own head. The gap from 50 to 57
    // holds unpacked copies, so the last colour does not follow the second directly.
    case kPrsTypeThreeD:
        head(0);
        head(14);
        head(32);
        zero(50, 58);
        head(58);
        break;
    // Any true value reads back as 32767, bytes FF 7F, so the 1 used by the test does not return
    // as 1.
    case kPrsTypeBoolean:
        if (v[0] || v[1]) v = {0xFF, 0x7F};
        break;
    default:
        break;
    }
    return v;
}

template <typename T>
std::vector<uint8_t> Of(const T& value) {
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&value),
                                reinterpret_cast<const uint8_t*>(&value) + sizeof value);
}
// The closing zero is part of the value, because PrsDataTypeSize counts it for text.
std::vector<uint8_t> OfText(const std::string& s) { return std::vector<uint8_t>(s.c_str(), s.c_str() + s.size() + 1); }

// Sets every byte of a structure to a pattern, so that dropped bytes show.
template <typename T>
T Filled() {
    T v;
    std::memset(&v, 0x5A, sizeof v);
    return v;
}

// Each value is written, read into a new block and compared byte by byte with what Surviving
// leaves of it. A new type needs a row here, and a case in Surviving if some of its bytes are not
// carried by the text.
TEST_F(ValueTextTest, EveryValueComesBackFromItsText) {
    struct Case {
        const char* name;
        const PrsPropertyDef* def;
        std::vector<uint8_t> value;
    };
    PrsColorValue color = Filled<PrsColorValue>();
    color.head.Flags = 1;
    color.Color = 0x00C08040;
    PrsCaptionValue caption = Filled<PrsCaptionValue>();
    // Flags must be set by hand after Filled, since the pattern would put arbitrary numbers into
    // the enum fields. Here From is 1 and the other fields start at bits 3, 5, 7 and 11.
    caption.head.Flags = 1 | (2 << 3) | (1 << 5) | (3 << 7) | (7 << 11);
    caption.HighLight.head.Flags = 0;
    caption.HighLight.Color = 0xFFFFFF;
    PrsFontValue font = Filled<PrsFontValue>();
    font.head.Flags = 1 | (1 << 3) | (10 << 7);
    // The whole name field is compared, so the bytes behind the terminator must be zero as they
    // are after reading.
    std::memset(font.FontName, 0, sizeof font.FontName);
    std::strcpy(font.FontName, "Arial Narrow");
    PrsBitMapValue bitmap = Filled<PrsBitMapValue>();
    bitmap.head.Flags = 3 << 3;
    std::memset(bitmap.BitmapName, 0, sizeof bitmap.BitmapName);
    std::strcpy(bitmap.BitmapName, "Logo");
    PrsThreeDValue threeD = Filled<PrsThreeDValue>();
    threeD.head.Flags = 1 | (2 << 3) | (4 << 7) | (1 << 15) | (3 << 16);
    threeD.HLColor.head.Flags = 0;
    threeD.HLColor.Color = 0xFFFFFF;
    threeD.ShadowColor3D.head.Flags = 2;
    threeD.ShadowColor3D.Color = 0x808080;
    threeD.ShadowColor.head.Flags = 0;
    threeD.ShadowColor.Color = 0x000001;
    PrsPrintMaskValue printMask = Filled<PrsPrintMaskValue>();
    printMask.head.Flags = 2 | (1 << 4);
    PrsLayoutValue layout = {-120, 0, 8000, 4400};
    PrsDataSourceValue source = {0x40000001, 12, -3};
    PrsPageValue page{};
    page.bytes[0] = 0x10;
    page.bytes[7] = 0xAB;
    // The data holds a zero in the middle, a quote, a backslash and a zero at the end, none of
    // which may end or shorten the value.
    uint8_t blob[9] = {9, 0, 0, 0, 0x0A, 0x00, 0x27, 0x5C, 0x00};
    std::string longText(300, 'x');
    // Stepping by 37 moves the remainder by one each time, so positions 0, 37, 74 and 111 get a
    // quote, a backslash, a carriage return and a line feed, and then the cycle repeats.
    for (size_t i = 0; i < longText.size(); i += 37) longText[i] = "'\\\r\n"[i % 4];
    uint32_t stamp = static_cast<uint32_t>(kvtest::LocalTime(2026, 3, 4, 9, 5, 7));

    const Case kCases[] = {
        {"Short", Def(kPrsClassTextBox, "TabIndex"), Of(int16_t{-32768})},
        {"UShort", Def(kPrsClassPanel, "Inner3DWidth"), Of(uint16_t{65535})},
        {"UShort in hex", &kUShortHex, Of(uint16_t{0x1234})},
        {"Boolean true", Def(kPrsClassTextBox, "Enabled"), Of(int16_t{1})},
        {"Boolean false", Def(kPrsClassTextBox, "ReadOnly"), Of(int16_t{0})},
        {"Boolean with enum text", &kBoolEnum, Of(int16_t{1})},
        {"Enum by number", Def(kPrsClassTextBox, "DataType"), Of(int16_t{4})},
        {"Enum without text", &kEnumPlain, Of(int16_t{7})},
        {"Long", Def(kPrsClassFolder, "HotKey"), Of(int32_t{-70000})},
        {"ULong", &kULongPlain, Of(uint32_t{4000000000u})},
        {"TimeStamp", &kTimeStamp, Of(stamp)},
        {"BitMask with members", Def(kPrsClassForm, "CaptionFont.Flags"), Of(uint32_t{1 | (1 << 5) | (12 << 7)})},
        {"BitMask without members", Def(kPrsClassQuery, "AccessMode"), Of(uint32_t{0x80000007u})},
        {"DataSource", Def(kPrsClassKVCombo, "DataSource"), Of(source)},
        {"Layout", Def(kPrsClassForm, "Layout"), Of(layout)},
        {"Color", Def(kPrsClassForm, "BackColor"), Of(color)},
        {"PrintMask", Def(kPrsClassForm, "PrintMask"), Of(printMask)},
        {"Caption", Def(kPrsClassForm, "CaptionAttr"), Of(caption)},
        {"Page", Def(kPrsClassForm, "Page"), Of(page)},
        {"Font", Def(kPrsClassForm, "CaptionFont"), Of(font)},
        {"BitMap", Def(kPrsClassForm, "WallPaper"), Of(bitmap)},
        {"ThreeD", Def(kPrsClassForm, "ThreeD"), Of(threeD)},
        {"String", Def(kPrsClassForm, "Caption"), OfText("it's a \\ path\r\nand a line")},
        {"long String", Def(kPrsClassForm, "Caption"), OfText(longText)},
        {"empty String", Def(kPrsClassForm, "Caption"), OfText("")},
        {"Name", Def(kPrsClassFolder, "StartUpForm"), OfText("Customers Form")},
        {"Blob", Def(kPrsClassExtent, "BlobData"), std::vector<uint8_t>(blob, blob + sizeof blob)},
    };
    // The bit 0x4000 has no place here: it writes a default as empty text, from which the value
    // cannot be read back.
    const uint16_t kShapings[] = {0, 0x0800, 0x1000, 0x2000, 0x3000};
    for (const Case& c : kCases) {
        for (uint16_t flags : kShapings) {
            SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(flags));
            int16_t column = 0;
            std::string text = Text(c.def, c.value.data(), flags, &column, 1);
            // Starting from null lets the reader allocate the block, which is freed below under
            // the reader's own tag.
            void* back = nullptr;
            // The reader is told only whether member names were written; it has to cope with type
            // names and line breaks unaided.
            ASSERT_EQ(PrsTextToValue(c.def, &back, text.c_str(), flags & kPrsTextMemberNames), 0) << text;
            std::vector<uint8_t> expected = Surviving(c.def->type, c.value);
            // The size is taken from the value read back, so a String or Blob that returns too
            // short or too long fails the comparison.
            int32_t size = PrsDataTypeSize(back, c.def->type);
            EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(back), static_cast<uint8_t*>(back) + size), expected)
                << text;
            KVFREEMEMORY(&back, kPrsTextValueTag);
            if (flags & kPrsTextWrap) {
                // Adding 2 steps over the line break. The last line has none and ends at the
                // text's size, which also ends the loop.
                for (size_t at = 0, end; at < text.size(); at = end + 2) {
                    end = text.find("\r\n", at);
                    if (end == std::string::npos) end = text.size();
                    EXPECT_LE(end - at, 70u) << "a line passes the width";
                }
            }
        }
    }
}

TEST_F(ValueTextTest, EnumsReadByNumberAndByName) {
    const PrsPropertyDef* dataType = Def(kPrsClassTextBox, "DataType");
    struct Case {
        const char* text;
        int16_t value;
    };
    // A number, the writer's own form, a bare item name in any case and a leading property name
    // are all taken. A number outside the list, 9, is read as 0 without an error.
    const Case kCases[] = {{"4", 4}, {"4 - Time", 4}, {"Time", 4}, {"datetime", 5}, {"DataType=Text", 2}, {"9", 0}};
    for (const Case& c : kCases) {
        // Starting at -1 shows that the 0 for "9" was really stored.
        int16_t v = -1;
        EXPECT_EQ(PrsTextToValueInto(dataType, &v, c.text, 0), 0) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST_F(ValueTextTest, NumbersAndBooleansAsTheReaderTakesThem) {
    const PrsPropertyDef* shortDef = Def(kPrsClassTextBox, "TabIndex");
    const PrsPropertyDef* ushortDef = Def(kPrsClassPanel, "Inner3DWidth");
    const PrsPropertyDef* boolDef = Def(kPrsClassTextBox, "Enabled");
    struct Case {
        const PrsPropertyDef* def;
        const char* text;
        int16_t result;
        int32_t value;
    };
    // Without a list the Boolean words depend on case, so "Yes" is taken and "yes" refused; items
    // from a list match in any case. Both 0x and &H mark hex.
    const Case kCases[] = {
        {shortDef, "-32768", 0, -32768},
        {shortDef, "32767", 0, 32767},
        {shortDef, "0x7fff", 0, 32767},
        {shortDef, "&H10", 0, 16},
        {shortDef, "  007", 0, 7},
        {shortDef, "32768", -1, 0},
        {ushortDef, "65535", 0, 65535},
        {ushortDef, "-1", kPrsErrReadUShort, 0},
        {boolDef, "Yes", 0, 32767},
        {boolDef, "True", 0, 32767},
        {boolDef, "t", 0, 32767},
        {boolDef, "1", 0, 32767},
        {boolDef, "F", 0, 0},
        {boolDef, "false", 0, 0},
        {boolDef, "0", 0, 0},
        {boolDef, "N", 0, 0},
        {boolDef, "yes", kPrsErrReadBoolean, 0},
        {&kBoolEnum, "yes", 0, 32767},
        {&kBoolEnum, "No", 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        int16_t v = 0;
        EXPECT_EQ(PrsTextToValueInto(c.def, &v, c.text, 0), c.result);
        if (c.result == 0) {
            // 65535 sits in the signed variable as -1, so it is turned back to unsigned before
            // comparing.
            EXPECT_EQ(c.def->type == kPrsTypeUShort ? static_cast<uint16_t>(v) : v, c.value);
        }
    }
}

TEST_F(ValueTextTest, GoldenTextsOfTheWriter) {
    uint8_t blob[6] = {6, 0, 0, 0, 0x0A, 0};
    // The length 6 counts its own four bytes. The closing zero byte is left out of the digits,
    // since the length already tells the reader how much to fill.
    EXPECT_EQ(Text(Def(kPrsClassExtent, "BlobData"), blob, 0), "{6,0X0A}");

    uint32_t stamp = static_cast<uint32_t>(kvtest::LocalTime(2026, 3, 4, 9, 5, 7));
    // The date is padded to two digits but the time is not.
    EXPECT_EQ(Text(&kTimeStamp, &stamp, 0), "2026-03-04 9:5:7");

    PrsThreeDValue threeD{};
    // This is 1 + 16 + 256 = 273: From 1, style 2 and shadow width 2. DropShadow and ShadowWidth
    // are zero and still written.
    threeD.head.Flags = 1 | (2 << 3) | (2 << 7);
    threeD.HLColor.Color = 0xFFFFFF;
    EXPECT_EQ(Text(Def(kPrsClassForm, "ThreeD"), &threeD, kPrsTextMemberNames),
              "{\r\n"
              " \tFlags={\r\n"
              " \t\tFrom=1 - Folder,\r\n"
              " \t\t3DStyle=2 - Inset,\r\n"
              " \t\t3DShadowWidth=2,\r\n"
              " \t\tDropShadow=False,\r\n"
              " \t\tShadowWidth=0\r\n"
              " \t},\r\n"
              " \t3DHLColor={\r\n"
              " \t\tFlags={\r\n"
              " \t\t\tFrom=0 - Self\r\n"
              " \t\t},\r\n"
              " \t\tColor=0X00FFFFFF\r\n"
              "\t},\r\n"
              " \t3DShadowColor={\r\n"
              " \t\tFlags={\r\n"
              " \t\t\tFrom=0 - Self\r\n"
              " \t\t},\r\n"
              " \t\tColor=0X00000000\r\n"
              "\t},\r\n"
              " \tShadowColor={\r\n"
              " \t\tFlags={\r\n"
              " \t\t\tFrom=0 - Self\r\n"
              " \t\t},\r\n"
              " \t\tColor=0X00000000\r\n"
              "\t}\r\n"
              "}");
    uint32_t fontFlags = 1 | (1 << 3) | (8 << 7);
    // The last argument is the indent: at 1 the inner lines start with three blanks before the
    // tab, where the text above, at 0, has one. Under 0x0800 each value carries its type name, and
    // members go by position.
    EXPECT_EQ(Text(Def(kPrsClassForm, "CaptionFont.Flags"), &fontFlags, 0x0800, nullptr, 1),
              "{\r\n"
              "   \t(Enum)1 - Folder,\r\n"
              "   \t(Boolean)True,\r\n"
              "   \t(Boolean)False,\r\n"
              "   \t(Boolean)False,\r\n"
              "   \t(Boolean)False,\r\n"
              "   \t(UShort)8\r\n"
              "   }");
    // Under 0x0400 strings stay as they are and structures keep to one line.
    PrsColorValue color{};
    color.head.Flags = 1;
    color.Color = 0xC0C0C0;
    EXPECT_EQ(Text(Def(kPrsClassForm, "Caption"), "it's", kPrsTextRaw), "it's");
    // A quote inside the text is doubled, so the reader can tell it from the closing one.
    EXPECT_EQ(Text(Def(kPrsClassForm, "Caption"), "it's", 0), "'it''s'");
    EXPECT_EQ(Text(Def(kPrsClassForm, "BackColor"), &color, kPrsTextRaw), "{{1 - Folder},0X00C0C0C0}");
    EXPECT_EQ(Text(Def(kPrsClassForm, "BackColor"), &color, kPrsTextRaw | kPrsTextMemberNames | kPrsTextTypeNames),
              "{Flags=(BitMask){From=(Enum)1 - Folder},Color=(ULong)0X00C0C0C0}");
    // A Page has no length word of its own, so the 48 comes from its type. The leading zero byte
    // is written and the 46 trailing ones are dropped.
    EXPECT_EQ(Text(Def(kPrsClassForm, "Page"), PrsPageValue{{0, 0x1F}}.bytes, 0), "{48,0X001F}");
    // A default under 0x4000 is written as nothing.
    int16_t one = 1;
    // Empty text therefore means that the value equals its default, not that writing failed.
    EXPECT_EQ(Text(Def(kPrsClassTextBox, "Enabled"), &one, kPrsTextOmitDefault), "");
    EXPECT_EQ(Text(Def(kPrsClassTextBox, "Enabled"), &one, 0), "True");
    EXPECT_EQ(Text(Def(kPrsClassFolder, "ConnectionName"), "database", kPrsTextOmitDefault), "");
}

TEST_F(ValueTextTest, ReadingNamedStructuresAndPositionalMasks) {
    const PrsPropertyDef* back = Def(kPrsClassForm, "BackColor");
    void* value = nullptr;
    // The property name and the type in brackets are optional, but when present they must fit the
    // definition. Flags may be a plain number instead of a braced list.
    ASSERT_EQ(PrsTextToValue(back, &value, "BackColor=(Color){1,0X00FF8040}", 0), 0);
    auto* color = static_cast<PrsColorValue*>(value);
    EXPECT_EQ(+color->head.Flags, 1u);
    EXPECT_EQ(+color->Color, 0x00FF8040u);
    KVFREEMEMORY(&value, kPrsTextValueTag);

    uint32_t word = 0;
    // Without names the order of the fields counts: A and C set give 1 + 4 = 5.
    ASSERT_EQ(PrsTextToValueInto(&kThreeBits, &word, "{1,0,1}", 0), 0);
    EXPECT_EQ(word, 5u);
    // The word still holds 5 from the step before, and setting B adds 2. Clearing it in between
    // would change the expected 7.
    ASSERT_EQ(PrsTextToValueInto(&kThreeBits, &word, "{B=1}", 0), 0);
    EXPECT_EQ(word, 7u) << "named members change only themselves";

    // Named members may come in any order; here the colour precedes the flags.
    ASSERT_EQ(PrsTextToValue(back, &value, "{Color=0X10,Flags={From=2}}", 0), 0);
    EXPECT_EQ(+static_cast<PrsColorValue*>(value)->head.Flags, 2u);
    EXPECT_EQ(+static_cast<PrsColorValue*>(value)->Color, 0x10u);
    KVFREEMEMORY(&value, kPrsTextValueTag);

    // The String reader joins quoted pieces and undoes the quoting.
    const PrsPropertyDef* caption = Def(kPrsClassForm, "Caption");
    // A doubled quote gives one quote, a doubled backslash one backslash, and a backslash before a
    // carriage return keeps that character. The line break and blanks between the two pieces are
    // dropped.
    ASSERT_EQ(PrsTextToValue(caption, &value, "'it''s '\r\n  'a \\\\ b\\\r'", 0), 0);
    EXPECT_STREQ(static_cast<char*>(value), "it's a \\ b\r");
    KVFREEMEMORY(&value, kPrsTextValueTag);
    // Text that does not begin with a quote is taken whole, so the equals sign is not read as the
    // end of a property name.
    ASSERT_EQ(PrsTextToValue(caption, &value, "plain = text", 0), 0);
    EXPECT_STREQ(static_cast<char*>(value), "plain = text");
    KVFREEMEMORY(&value, kPrsTextValueTag);
}

TEST_F(ValueTextTest, BadTextsFailAndLeaveTheTargetAlone) {
    const PrsPropertyDef* shortDef = Def(kPrsClassTextBox, "TabIndex");
    struct Case {
        const PrsPropertyDef* def;
        const char* text;
        int16_t code;
    };
    // A Blob's length counts its own four bytes, so 3 is impossible and 4 leaves no room for data.
    // The long name has 33 characters, one above the limit, and 1e999 is beyond the range of a
    // double. "{1,0}" is too short because a list without names must fill all three fields.
    const Case kCases[] = {
        {&kOddText, "x", kPrsErrTextGroup6},
        {&kOddType, "x", kPrsErrTextType},
        {&kTimeStamp, "2026-13-01 0:0:0", kPrsErrReadTimeStamp},
        {&kTimeStamp, "2026-01-01 24:0:0", kPrsErrReadTimeStamp},
        {&kTimeStamp, "2026/01/01 1:0:0", kPrsErrReadTimeStamp},
        {Def(kPrsClassQuery, "AccessMode"), "xyz", kPrsErrReadBitMaskNumber},
        {&kThreeBits, "{A=1,Q=1}", kPrsErrReadMemberName},
        {&kThreeBits, "{1,0}", kPrsErrReadTooFewItems},
        {&kDouble, "1e999", kPrsErrReadDoubleRange},
        {&kDouble, "1.5x", kPrsErrReadDoubleTrailing},
        {shortDef, "TabIndex=(Long)5", kPrsErrReadTypeName},
        {shortDef, "=5", kPrsErrReadEquals},
        {Def(kPrsClassForm, "BackColor"), "(Long){1,0}", kPrsErrReadTypeGroup},
        {shortDef, "*5", kPrsErrReadToken},
        {Def(kPrsClassExtent, "BlobData"), "{,0X0A}", kPrsErrReadBlobNoSize},
        {Def(kPrsClassExtent, "BlobData"), "{3}", kPrsErrReadBlobSize},
        {Def(kPrsClassExtent, "BlobData"), "{4,0X0A}", kPrsErrReadBlobEmpty},
        {Def(kPrsClassExtent, "BlobData"), "{6,X0A}", kPrsErrReadBlobZero},
        {Def(kPrsClassExtent, "BlobData"), "{6,0A}", kPrsErrReadBlobX},
        {Def(kPrsClassFolder, "StartUpForm"), "abcdefghijklmnopqrstuvwxyz0123456", kPrsErrReadNameLength},
        {Def(kPrsClassForm, "BackColor"), "{Flags=1,Bogus=2}", kPrsErrReadStructMember},
        {shortDef, "abc", kPrsErrReadShort},
        {Def(kPrsClassPanel, "Inner3DWidth"), "-1", kPrsErrReadUShort},
        {Def(kPrsClassPanel, "Inner3DWidth"), "65536", kPrsErrReadUShortRange},
        {Def(kPrsClassTextBox, "Enabled"), "yes", kPrsErrReadBoolean},
        {&kBoolEnum, "Maybe", kPrsErrReadBoolItem},
        {&kBoolOneItem, "Off", kPrsErrReadBoolOneItem},
        {&kBoolNoItems, "Off", kPrsErrReadBoolNoItems},
        {Def(kPrsClassTextBox, "DataType"), "Purple", kPrsErrReadEnumNoItem},
        {&kEnumPlain, "abc", kPrsErrReadEnumName},
        {Def(kPrsClassFolder, "HotKey"), "x1", kPrsErrReadLong},
        {&kULongPlain, "-5", kPrsErrReadULong},
    };
    int sentinelStore = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // A known address stands in the variable, so the check below notices a reader that stores
        // or clears the pointer before the text has proved good.
        void* var = &sentinelStore;
        EXPECT_EQ(PrsTextToValue(c.def, &var, c.text, 0), c.code);
        EXPECT_EQ(var, &sentinelStore);
    }
    EXPECT_EQ(PrsTextToValue(shortDef, nullptr, "5", 0), kPrsErrReadNoTarget);
    // Into a member: the buffer stays as it was.
    uint32_t word = 0x12345678;
    // Two items are good before the missing third is noticed, so the word may change only once the
    // whole list has been read.
    EXPECT_EQ(PrsTextToValueInto(&kThreeBits, &word, "{1,0}", 0), kPrsErrReadTooFewItems);
    EXPECT_EQ(word, 0x12345678u);
    PrsColorValue color{};
    color.Color = 0xABCDEF;
    // The 1 for Flags is valid and comes before the bad colour, yet Flags must still be 0
    // afterwards: a structure is taken over whole or not at all.
    EXPECT_EQ(PrsTextToValueInto(Def(kPrsClassForm, "BackColor"), &color, "{1,zz}", 0), kPrsErrReadULong);
    EXPECT_EQ(+color.Color, 0xABCDEFu);
    EXPECT_EQ(+color.head.Flags, 0u);
}

TEST_F(ValueTextTest, WriterFailures) {
    // An empty first item fails only when a zero is written, and a missing second item only when a
    // true value is, so each list is tried with the value that needs the absent item.
    TEST_DEF(kBoolNoFirst, "B", kPrsTypeBoolean, 0, ",On");
    TEST_DEF(kBoolNoSecond, "B", kPrsTypeBoolean, 0, "Off");
    int16_t zero = 0, one = 1, nine = 9;
    EXPECT_EQ(Text(&kBoolNoFirst, &zero, 0), "error " + std::to_string(kPrsErrTextBoolFirst));
    EXPECT_EQ(Text(&kBoolNoSecond, &one, 0), "error " + std::to_string(kPrsErrTextBoolSecond));
    // The writer refuses a number outside the list, although the reader takes the text "9" and
    // stores 0.
    EXPECT_EQ(Text(Def(kPrsClassTextBox, "DataType"), &nine, 0), "error " + std::to_string(kPrsErrTextEnumValue));
    EXPECT_EQ(Text(&kOddText, "x", 0), "error " + std::to_string(kPrsErrTextGroup6));
    EXPECT_EQ(Text(&kOddType, "x", 0), "error " + std::to_string(kPrsErrTextType));
    double d = 12345678.0;
    // Seven significant digits are written, so 12345678 is rounded and would read back as
    // 12345680; not every Double survives its text.
    EXPECT_EQ(Text(&kDouble, &d, 0), "1.234568e+07");
    d = 0.5;
    EXPECT_EQ(Text(&kDouble, &d, 0), "0.5");
}

}  // namespace
