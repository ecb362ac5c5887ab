// The forms in which a value is handed to a caller (raw bytes, an allocated
// copy, text, structure, hex text), the bit fields of BitMask words, the
// packed flag fields of structured values, and the hex dump.
#pragma once

#include <cstdint>
#include <string>

#include "kv/prs_records.h"

// PrsValueFormat: the low byte chooses the form, the high byte shapes text.
inline constexpr uint16_t kPrsFormatRaw = 0;
inline constexpr uint16_t kPrsFormatCopy = 1;
inline constexpr uint16_t kPrsFormatText = 2;
inline constexpr uint16_t kPrsFormatStructure = 3;
inline constexpr uint16_t kPrsFormatHex = 4;
inline constexpr uint16_t kPrsFormatFormMask = 0x00FF;
inline constexpr uint16_t kPrsValueCopyTag = 2410;
inline constexpr int32_t kPrsTimeStampStructSize = 16;

// 0, or -16510 (form 1 needs a String, Name or Blob), -16511 (form 3 needs a
// TimeStamp), -16512 (forms 5..255).
int16_t PrsCheckValueFormat(uint16_t format, uint16_t type);

// Whether a value may be stored from `format`: 0 for raw bytes and text,
// -16430 for an allocated copy or hex text, -1 for the structure form (not
// provided), -16512 for forms 5..255.
int16_t PrsCheckStoreFormat(uint16_t format);

// Hands the value at `value` to a caller in `format`. Form 0 copies into
// `target` (`size` bytes); forms 1, 2 and 4 store a block of the run-time's
// allocator (tag 2410) into the pointer variable `target` (void**), freeing
// the block it held; the caller frees it with KVFREEMEMORY. `column` and
// `indent` go to the text writer. 0 or a negative code.
int16_t PrsGetValueAs(void* target, int32_t size, const void* value, const PrsPropertyDef* def, uint16_t format,
                      int16_t* column, int16_t indent);

// The bit field `bits` (width x 100 + position) of `word` as `sub` reads it
// (Short and Long fields are signed), or, with `set`, the word with the field
// replaced by `newValue`. 0 for fields outside 32 bits and for sub-properties
// outside groups 2 and 3.
int32_t PrsBitField(uint32_t word, const PrsPropertyDef* sub, int16_t bits, int32_t newValue, bool set);

// The effective flags word from the value's own (Color: from its colour);
// the 16-bit copies of the type's fields from the effective word.
void PrsPackFlagFields(uint16_t type, void* value);
void PrsUnpackFlagFields(uint16_t type, void* value);

// 1 for a BitMask with fields or a group-5 type with sub-properties.
int16_t PrsPropHasValueList(const PrsPropertyDef* def);
// The n-th sub-property (for a BitMask, the definition of its n-th field), or
// null past the end.
const PrsPropertyDef* PrsPropValueListItem(const PrsPropertyDef* def, int32_t n);
// From *index on, the next sub-property of a structure whose type has flags:
// its value inside `value` and its definition in *sub; null at the end.
void* PrsNextNestedFlagged(void* value, const PrsPropertyDef* def, int32_t* index, const PrsPropertyDef** sub);

// The hex form: 16 bytes a line, "(Hex)OOOO: " then the bytes, padding and
// the bytes as characters.
std::string PrsHexDump(const void* bytes, int32_t length);
