// The structured property values of the property-set store, as they lie in a
// project file and in memory: pointer-free, little-endian, byte for byte. Bytes
// 4-13 of every value with a Flags word are the working fields of the value
// resolution (effective flags, state word, the engine's id or a bitmap handle);
// they are stored with the value but mean nothing in the file.
#pragma once

#include <cstddef>
#include <cstdint>

// Data types of properties; the group is the type / 1024.
enum PrsDataType : uint16_t {
    kPrsTypeShort = 2049,
    kPrsTypeUShort = 2050,
    kPrsTypeBoolean = 2051,
    kPrsTypeEnum = 2052,
    kPrsTypeLong = 3073,
    kPrsTypeULong = 3074,
    kPrsTypeTimeStamp = 3075,
    kPrsTypeBitMask = 3076,
    kPrsTypeDouble = 4097,
    kPrsTypeCurrency = 4098,
    kPrsTypeDataSource = 5130,
    kPrsTypeLayout = 5136,
    kPrsTypeColor = 5138,
    kPrsTypePrintMask = 5140,
    kPrsTypeCaption = 5160,
    kPrsTypePage = 5168,
    kPrsTypeFont = 5176,
    kPrsTypeBitMap = 5180,
    kPrsTypeThreeD = 5196,
    kPrsTypeString = 6145,
    kPrsTypeName = 6146,
    kPrsTypeBlob = 7169,
};

inline constexpr uint16_t kPrsTypeGroupDivisor = 1024;
inline constexpr uint16_t PrsTypeGroup(uint16_t type) { return type / kPrsTypeGroupDivisor; }

// The state word of a value that the resolution made live.
inline constexpr uint16_t kPrsValueLive = 2345;
inline constexpr int32_t kPrsNameSize = 32;

#pragma pack(push, 1)

struct PrsLayoutValue {
    int32_t Left;
    int32_t Top;
    int32_t Width;
    int32_t Height;
};

struct PrsDataSourceValue {
    uint32_t Flags;
    int32_t RowNum;
    int16_t ColNum;
};

// The working fields shared by every value with a Flags word.
struct PrsFlagsHead {
    uint32_t Flags;      // From in bits 0-2, the type's fields above
    uint32_t Effective;  // the effective flags word (Color: the effective colour)
    uint16_t State;      // kPrsValueLive once live
    uint32_t Resolved;   // the engine's id, or a bitmap handle
};

struct PrsColorValue {
    PrsFlagsHead head;
    uint32_t Color;  // RGB
};

struct PrsPrintMaskValue {
    PrsFlagsHead head;
    uint16_t PrintBorder;
    uint16_t PrintSpecialFX;
    uint16_t PrintBackground;
};

struct PrsCaptionValue {
    PrsFlagsHead head;
    uint16_t VerticalAlign;
    uint16_t HorizontalAlign;
    uint16_t Style3D;
    PrsColorValue HighLight;  // "3DHighLight"
    uint16_t Offset3D;
};

struct PrsPageValue {
    uint8_t bytes[48];
};

struct PrsFontValue {
    PrsFlagsHead head;
    char FontName[kPrsNameSize];
    uint16_t FontSize;
    uint16_t FontBold;
    uint16_t FontItalic;
    uint16_t FontUnderline;
    uint16_t FontStrike;
};

struct PrsBitMapValue {
    PrsFlagsHead head;
    char BitmapName[kPrsNameSize];
    uint8_t reserved[8];
    int32_t Handle;  // run-time only
    uint16_t Mode;
};

struct PrsThreeDValue {
    PrsFlagsHead head;
    PrsColorValue HLColor;        // "3DHLColor"
    PrsColorValue ShadowColor3D;  // "3DShadowColor"
    uint16_t Style3D;
    uint16_t ShadowWidth3D;
    uint16_t DropShadow;
    uint16_t ShadowWidth;
    PrsColorValue ShadowColor;
};

#pragma pack(pop)

static_assert(sizeof(PrsFlagsHead) == 14);
static_assert(offsetof(PrsFlagsHead, Effective) == 4 && offsetof(PrsFlagsHead, State) == 8 &&
              offsetof(PrsFlagsHead, Resolved) == 10);
static_assert(sizeof(PrsLayoutValue) == kPrsTypeLayout % kPrsTypeGroupDivisor);
static_assert(sizeof(PrsDataSourceValue) == kPrsTypeDataSource % kPrsTypeGroupDivisor);
static_assert(offsetof(PrsDataSourceValue, RowNum) == 4 && offsetof(PrsDataSourceValue, ColNum) == 8);
static_assert(sizeof(PrsColorValue) == kPrsTypeColor % kPrsTypeGroupDivisor);
static_assert(offsetof(PrsColorValue, Color) == 14);
static_assert(sizeof(PrsPrintMaskValue) == kPrsTypePrintMask % kPrsTypeGroupDivisor);
static_assert(offsetof(PrsPrintMaskValue, PrintBorder) == 14 && offsetof(PrsPrintMaskValue, PrintSpecialFX) == 16 &&
              offsetof(PrsPrintMaskValue, PrintBackground) == 18);
static_assert(sizeof(PrsCaptionValue) == kPrsTypeCaption % kPrsTypeGroupDivisor);
static_assert(offsetof(PrsCaptionValue, VerticalAlign) == 14 && offsetof(PrsCaptionValue, HorizontalAlign) == 16 &&
              offsetof(PrsCaptionValue, Style3D) == 18 && offsetof(PrsCaptionValue, HighLight) == 20 &&
              offsetof(PrsCaptionValue, Offset3D) == 38);
static_assert(sizeof(PrsPageValue) == kPrsTypePage % kPrsTypeGroupDivisor);
static_assert(sizeof(PrsFontValue) == kPrsTypeFont % kPrsTypeGroupDivisor);
static_assert(offsetof(PrsFontValue, FontName) == 14 && offsetof(PrsFontValue, FontSize) == 46 &&
              offsetof(PrsFontValue, FontBold) == 48 && offsetof(PrsFontValue, FontItalic) == 50 &&
              offsetof(PrsFontValue, FontUnderline) == 52 && offsetof(PrsFontValue, FontStrike) == 54);
static_assert(sizeof(PrsBitMapValue) == kPrsTypeBitMap % kPrsTypeGroupDivisor);
static_assert(offsetof(PrsBitMapValue, BitmapName) == 14 && offsetof(PrsBitMapValue, Handle) == 54 &&
              offsetof(PrsBitMapValue, Mode) == 58);
static_assert(sizeof(PrsThreeDValue) == kPrsTypeThreeD % kPrsTypeGroupDivisor);
static_assert(offsetof(PrsThreeDValue, HLColor) == 14 && offsetof(PrsThreeDValue, ShadowColor3D) == 32 &&
              offsetof(PrsThreeDValue, Style3D) == 50 && offsetof(PrsThreeDValue, ShadowWidth3D) == 52 &&
              offsetof(PrsThreeDValue, DropShadow) == 54 && offsetof(PrsThreeDValue, ShadowWidth) == 56 &&
              offsetof(PrsThreeDValue, ShadowColor) == 58);
