// Value formats, bit fields, packed flag fields and the hex dump.
#include "value_formats.h"

#include <cstring>

#include "data_types.h"
#include "dictionary.h"
#include "kvcommon/textbuf.h"
#include "kvlib/memory.h"
#include "kvprs/errors.h"
#include "value_text.h"

namespace {

// Turns stored property values into the form a caller asks for and moves small fields in and out
// of 32-bit words. PrsGetValueAs settles which value to use, has PrsCheckValueFormat judge the
// format, and then copies into the caller's buffer or hands over an allocated block holding the
// value, its text or a hex dump. For the block forms the target is a pointer variable whose old
// block is released or reused, so it must be null or hold a block of the same allocator. The
// remaining functions read packed flag words and walk the null-terminated lists of sub-properties
// and bit fields.
constexpr int32_t kHexLineBytes = 16;
constexpr int32_t kBitPositionLimit = 31;
constexpr int32_t kWordBits = 32;

// A width of 32 is handled apart because shifting a 32-bit value by 32 is undefined. Width 3 gives
// 7.
uint32_t Mask(int32_t width) { return width >= kWordBits ? 0xFFFFFFFFu : ((1u << width) - 1); }

uint32_t Field(uint32_t word, int32_t position, int32_t width) { return (word >> position) & Mask(width); }

uint16_t Field16(uint32_t word, int32_t position, int32_t width) {
    return static_cast<uint16_t>(Field(word, position, width));
}

// Replaces the caller's block with a copy of `bytes`.
int16_t HandOver(void* target, const void* bytes, int32_t size) {
    auto** var = static_cast<void**>(target);
    // Freed before the new block is made, so an uninitialised pointer variable must not be passed
    // in.
    if (*var) KVFREEMEMORY(var, 0);
    if (KVALLOCMEMORY(var, bytes, static_cast<uint16_t>(size), kPrsValueCopyTag) < 0) return kPrsErrGetAlloc;
    return 0;
}

const char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string* s, uint32_t value, int32_t digits) {
    // Takes the highest digit first and always writes `digits` of them: 0x1F with 4 digits gives
    // "001F".
    for (int32_t i = digits - 1; i >= 0; --i) *s += kHexDigits[(value >> (i * 4)) & 0xF];
}

}  // namespace

int16_t PrsCheckValueFormat(uint16_t format, uint16_t type) {
    uint16_t form = format & kPrsFormatFormMask;
    if (form == kPrsFormatCopy && PrsTypeGroup(type) != 6 && PrsTypeGroup(type) != 7) return kPrsErrFormatNeedsText;
    if (form == kPrsFormatStructure && type != kPrsTypeTimeStamp) return kPrsErrFormatNeedsTimeStamp;
    // Rests on kPrsFormatHex being the highest form. PrsGetValueAs relies on this refusal when its
    // default branch treats what is left as hex.
    if (form > kPrsFormatHex) return kPrsErrFormatUnknown;
    return 0;
}

// Storing accepts less than reading: the copy and hex forms are for output only and are refused
// here.
int16_t PrsCheckStoreFormat(uint16_t format) {
    switch (format & kPrsFormatFormMask) {
    case kPrsFormatRaw:
    case kPrsFormatText:
        return 0;
    case kPrsFormatCopy:
    case kPrsFormatHex:
        return kPrsErrFormatConversion;
    case kPrsFormatStructure:
        return -1;
    default:
        return kPrsErrFormatUnknown;
    }
}

int16_t PrsGetValueAs(void* target, int32_t size, const void* value, const PrsPropertyDef* def, uint16_t format,
                      int16_t* column, int16_t indent) {
    int32_t valueSize = PrsDataTypeSize(value, def->type);
    // A value without a size is replaced by the property's default, except in type groups 2 to 5,
    // where it is an error. This has to come before the formats, since they all use the size.
    if (valueSize <= 0) {
        uint16_t group = PrsTypeGroup(def->type);
        if (group >= 2 && group <= 5) return kPrsErrValueType;
        value = PrsDefaultValue(def);
        valueSize = PrsDataTypeSize(value, def->type);
    }
    if (valueSize <= 0 || size < 2) return kPrsErrValueTypeOrSize;
    if (int16_t rc = PrsCheckValueFormat(format, def->type); rc < 0) return rc;
    switch (format & kPrsFormatFormMask) {
    case kPrsFormatRaw:
        // The value is copied whole or not at all; a short buffer is left untouched.
        if (size < valueSize) return kPrsErrUserBufferSize;
        std::memcpy(target, value, static_cast<size_t>(valueSize));
        return 0;
    case kPrsFormatCopy: {
        auto** var = static_cast<void**>(target);
        if (KVREALLOCMEMORY(var, value, static_cast<uint16_t>(valueSize), kPrsValueCopyTag) < 0) return kPrsErrGetAlloc;
        return 0;
    }
    case kPrsFormatText: {
        TextBuf text;
        // The bits outside the form mask are passed on as options of the text conversion.
        int16_t rc = PrsValueToText(def, value, &text, column, indent, format & ~kPrsFormatFormMask);
        // The text is handed over even when the conversion failed, so the caller may have a block
        // to free along with an error code. The added 1 covers the terminating zero.
        int16_t handed = HandOver(target, text.c_str(), text.length + 1);
        TextBufFree(&text);
        return rc < 0 ? rc : handed;
    }
    case kPrsFormatStructure:
        // The structure form of a TimeStamp is not provided.
        if (size < kPrsTimeStampStructSize) return kPrsErrTimeStampBuffer;
        return -1;
    default: {
        std::string dump = PrsHexDump(value, valueSize);
        return HandOver(target, dump.c_str(), static_cast<int32_t>(dump.size()) + 1);
    }
    }
}

int32_t PrsBitField(uint32_t word, const PrsPropertyDef* sub, int16_t bits, int32_t newValue, bool set) {
    if (!sub) return 0;
    uint16_t group = PrsTypeGroup(sub->type);
    if (group != 2 && group != 3) return 0;
    // The number holds the width in its hundreds and the position below: 403 is a field 4 bits
    // wide starting at bit 3. Setting 5 there in an empty word gives 0x28, and reading 0x28 gives
    // 5 again.
    int32_t position = bits % 100, width = bits / 100;
    // A refused field gives 0 when setting too, so a caller must not store the result without
    // knowing that the description is valid.
    if (position > kBitPositionLimit || position + width > kWordBits || width <= 0) return 0;
    uint32_t mask = Mask(width);
    if (set)
        return static_cast<int32_t>((word & ~(mask << position)) |
                                    ((static_cast<uint32_t>(newValue) & mask) << position));
    uint32_t field = Field(word, position, width);
    bool isSigned = sub->type == kPrsTypeShort || sub->type == kPrsTypeLong;
    // Extends the sign of a negative field: in 4 bits, 0xE becomes 0xFFFFFFFE, which is -2.
    if (isSigned && width < kWordBits && (field >> (width - 1)) & 1) return static_cast<int32_t>(field | ~mask);
    return static_cast<int32_t>(field);
}

void PrsPackFlagFields(uint16_t type, void* value) {
    if (!PrsTypeHasFlags(type) || !value) return;
    auto* head = static_cast<PrsFlagsHead*>(value);
    // A colour's effective word is the colour itself; the other types with flags repeat their
    // flags.
    head->Effective = type == kPrsTypeColor ? static_cast<PrsColorValue*>(value)->Color : head->Flags;
}

void PrsUnpackFlagFields(uint16_t type, void* value) {
    if (!value) return;
    // Read before the type is looked at, so the value must begin with a PrsFlagsHead whatever its
    // type. The fields of each type below start at bit 3.
    uint32_t w = static_cast<PrsFlagsHead*>(value)->Effective;
    switch (type) {
    case kPrsTypePrintMask: {
        auto* v = static_cast<PrsPrintMaskValue*>(value);
        v->PrintBorder = Field16(w, 3, 1);
        v->PrintSpecialFX = Field16(w, 4, 1);
        v->PrintBackground = Field16(w, 5, 1);
        break;
    }
    case kPrsTypeCaption: {
        auto* v = static_cast<PrsCaptionValue*>(value);
        // For example 0x948 has bits 3, 6, 8 and 11 set, which gives vertical 1, horizontal 2,
        // style 2 and offset 1.
        v->VerticalAlign = Field16(w, 3, 2);
        v->HorizontalAlign = Field16(w, 5, 2);
        v->Style3D = Field16(w, 7, 4);
        v->Offset3D = Field16(w, 11, 8);
        break;
    }
    case kPrsTypeFont: {
        auto* v = static_cast<PrsFontValue*>(value);
        v->FontBold = Field16(w, 3, 1);
        v->FontUnderline = Field16(w, 4, 1);
        v->FontStrike = Field16(w, 5, 1);
        v->FontItalic = Field16(w, 6, 1);
        v->FontSize = Field16(w, 7, 8);
        break;
    }
    case kPrsTypeBitMap:
        static_cast<PrsBitMapValue*>(value)->Mode = Field16(w, 3, 4);
        break;
    case kPrsTypeThreeD: {
        auto* v = static_cast<PrsThreeDValue*>(value);
        v->Style3D = Field16(w, 3, 4);
        v->ShadowWidth3D = Field16(w, 7, 8);
        v->DropShadow = Field16(w, 15, 1);
        v->ShadowWidth = Field16(w, 16, 8);
        break;
    }
    default:
        break;
    }
}

int16_t PrsPropHasValueList(const PrsPropertyDef* def) {
    // A bit field list takes precedence: if there is one but it is empty, the answer is 0 and the
    // sub-properties are not consulted.
    if (const PrsBitFieldDef* const* fields = PrsDefBitFields(def)) return *fields ? 1 : 0;
    if (const PrsPropertyDef* const* subs = PrsDefSubProperties(def)) return *subs ? 1 : 0;
    return 0;
}

const PrsPropertyDef* PrsPropValueListItem(const PrsPropertyDef* def, int32_t n) {
    if (n < 0) return nullptr;
    if (const PrsBitFieldDef* const* fields = PrsDefBitFields(def)) {
        // Counted from the start because the list has only a null at its end; a number past the
        // end gives null instead of reading beyond it.
        for (int32_t i = 0; fields[i]; ++i)
            if (i == n) return fields[i]->definition;
        return nullptr;
    }
    if (const PrsPropertyDef* const* subs = PrsDefSubProperties(def)) {
        for (int32_t i = 0; subs[i]; ++i)
            if (i == n) return subs[i];
    }
    return nullptr;
}

// Start with *index at 0 and call until null comes back. A hit at position 2 leaves 3, where the
// next call goes on. The pointer returned lies inside `value` and must not be freed. After the
// last hit the index is -1, which would begin again from the first entry if passed in once more.
void* PrsNextNestedFlagged(void* value, const PrsPropertyDef* def, int32_t* index, const PrsPropertyDef** sub) {
    const PrsPropertyDef* const* subs = PrsDefSubProperties(def);
    if (!subs || !value) return nullptr;
    for (int32_t i = 0; subs[i]; ++i) {
        if (i < *index) continue;
        if (PrsTypeHasFlags(subs[i]->type)) {
            *index = i + 1;
            if (sub) *sub = subs[i];
            return static_cast<uint8_t*>(value) + subs[i]->offset;
        }
    }
    *index = -1;
    return nullptr;
}

std::string PrsHexDump(const void* bytes, int32_t length) {
    std::string s;
    if (!bytes || length <= 0) return s;
    auto* p = static_cast<const uint8_t*>(bytes);
    for (int32_t line = 0; line < length; line += kHexLineBytes) {
        s += "(Hex)";
        AppendHex(&s, static_cast<uint32_t>(line), 4);
        s += ": ";
        int32_t n = length - line < kHexLineBytes ? length - line : kHexLineBytes;
        for (int32_t i = 0; i < kHexLineBytes; ++i) {
            if (i == 4 || i == 12) s += "  ";
            if (i == 8) s += "  - ";
            if (i < n) {
                s += ' ';
                AppendHex(&s, p[line + i], 2);
            } else {
                // Fills up a short last line so that the character column stays aligned: 20 bytes
                // give a second line with 4 values and 12 fillers.
                s += " __";
            }
        }
        s += "  ";
        for (int32_t i = 0; i < n; ++i) {
            uint8_t c = p[line + i];
            // Control characters and bytes from 127 up become "_", which keeps the dump plain
            // ASCII with one character for each byte.
            s += (c < 32 || c >= 127) ? '_' : static_cast<char>(c);
        }
        s += "\r\n";
    }
    return s;
}
