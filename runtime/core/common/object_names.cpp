// Object names.
#include "kvcommon/object_names.h"
#include "kv/ascii.h"

#include <cstring>

#include "kvcommon/farstr.h"

namespace {

// Checks object names and turns them into fixed-size lookup keys. NormalizeObjectName trims a
// copy, validates it with blanks allowed, then writes the key. The byte is unsigned so that
// characters above 127 pass as letters.
bool IsNameChar(unsigned char c, bool first, bool blanks) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c == '#' || c == '$' || c == '_' || c > 127) return true;
    if (c >= '0' && c <= '9') return !first;
    if (c == ' ') return blanks && !first;
    return false;
}

}  // namespace

int16_t IsValidObjectIdentifier(const char* name, int16_t noBlanks) {
    int32_t n = StrLength(name);
    if (n < 1 || n > kMaxObjectName) return -1;
    for (int32_t i = 0; i < n; ++i)
        if (!IsNameChar(static_cast<unsigned char>(name[i]), i == 0, !noBlanks)) return -1;
    return 0;
}

// The length limit applies before trimming. On failure the key is untouched.
int16_t NormalizeObjectName(char* key, const char* name, int16_t upper) {
    int32_t n = StrLength(name);
    if (!key || !name || n > kMaxObjectName) return -1;
    char trimmed[kObjectKeySize];
    StrCopyN(trimmed, name, kObjectKeySize);
    StrTrim(trimmed);
    if (IsValidObjectIdentifier(trimmed, 0) < 0) return -1;
    // Zeroes the whole key, so no old bytes remain after a shorter name.
    std::memset(key, 0, kObjectKeySize);
    int32_t k = 0;
    for (int32_t i = 0; trimmed[i]; ++i) {
        char c = trimmed[i];
        // Runs of blanks shrink to one: "Order  Item" becomes "ORDER ITEM" with `upper` set.
        if (c == ' ' && k > 0 && key[k - 1] == ' ') continue;
        key[k++] = upper ? kv::ToUpperAscii(c) : c;
    }
    return 0;
}
