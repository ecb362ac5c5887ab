// Property values as text, both ways: the writer with its shaping flags (line
// width, names and type names of members, wrapping, omitted defaults) and the
// reader with its property prefix, lists in braces and quoted pieces. Pure
// functions of a definition and bytes.
#pragma once

#include <cstdint>
#include <string>

#include "kv/prs_records.h"
#include "kvcommon/textbuf.h"

// Shaping flags (the high bits of a value format word).
inline constexpr uint16_t kPrsTextWidthMask = 0x03FF;
inline constexpr uint16_t kPrsTextMinWidth = 70;
inline constexpr uint16_t kPrsTextRaw = 0x0400;          // strings as they are, structures on one line
inline constexpr uint16_t kPrsTextTypeNames = 0x0800;    // "(Type)" before each member
inline constexpr uint16_t kPrsTextMemberNames = 0x1000;  // "Name=" before each member
inline constexpr uint16_t kPrsTextWrap = 0x2000;         // wrap at the width, structures on one line
inline constexpr uint16_t kPrsTextOmitDefault = 0x4000;  // a default value gives an empty text
inline constexpr uint16_t kPrsTextValueTag = 10;
inline constexpr int32_t kPrsBooleanTrue = 32767;

// Writes the value as text into `out` (emptied first). `column` (may be
// null) is the running column for wrapping; `indent` the indent level.
int16_t PrsValueToText(const PrsPropertyDef* def, const void* value, TextBuf* out, int16_t* column, int16_t indent,
                       uint16_t flags);
// Reads a text into a new block of the run-time's allocator (tag 10) stored
// in *var; the caller frees it. On failure *var is left as it was.
int16_t PrsTextToValue(const PrsPropertyDef* def, void** var, const char* text, uint16_t flags);
// Reads a text into `value`, a buffer of the type's size (a member of a
// structure or bit mask); on failure the buffer is left as it was.
int16_t PrsTextToValueInto(const PrsPropertyDef* def, void* value, const char* text, uint16_t flags);

// A number: blanks, a sign, "0X"/"&H" hex (at most 8 digits, "L" or "&"
// after them) or decimal, fitting 32 bits. 0 or -1.
int16_t PrsParseNumber(const char* text, int32_t length, int32_t* out, bool isUnsigned);
// Pairs of hex digits into at most `room` bytes (CR and LF skipped). The
// number of bytes, or -1.
int32_t PrsHexToBytes(const char* text, uint8_t* out, int32_t room);
// Splits "number - name"; a first part without a leading digit gives -1 and
// the whole text as the name. 0, or -1 for an empty text.
int16_t PrsParseEnumItem(const char* item, int32_t* number, std::string* name);
// Removes "PropertyName=" and "(TypeName)" in front of a value.
int16_t PrsStripPropertyPrefix(const PrsPropertyDef* def, std::string* text);
