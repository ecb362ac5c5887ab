// Null-tolerant string routines of the common object framework. A null pointer
// makes a routine do nothing and return the value its contract gives. Casing is
// ASCII only; bytes 128..255 are text.
#pragma once

#include <cstdint>

int32_t MemZero(void* buffer, int32_t count);
int32_t StrLength(const char* s);
void MemMoveFar(void* destination, const void* source, int32_t count);
int32_t StrAppend(char* destination, const char* source);
int32_t StrTrimRight(char* s);
int32_t StrTrimLeft(char* s);
int32_t StrTrim(char* s);
int32_t StrCopy(char* destination, const char* source);
int32_t StrCopyN(char* destination, const char* source, int32_t size);
int32_t StrCompare(const char* a, const char* b);
int32_t StrCompareNoCase(const char* a, const char* b);
int32_t StrPrefixCompare(const char* prefix, const char* text);
int32_t StrPrefixCompareNoCase(const char* prefix, const char* text);
