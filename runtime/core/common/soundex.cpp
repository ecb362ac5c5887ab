// Soundex codes.
#include "kvcommon/soundex.h"

#include "kv/le_bytes.h"

uint32_t SoundexCode(const char* word) {
    char code[4] = {'0', '0', '0', '0'};
    if (word) {
        const auto* s = reinterpret_cast<const unsigned char*>(word);
        while (*s == ' ') ++s;
        int stored = 0;
        for (; stored < 4 && *s; ++s) {
            if (*s < 'A') break;
            unsigned char c = static_cast<unsigned char>(*s & ~0x20);
            if (c < 'A' || c > 'Z') break;
            if (stored == 0) {
                code[stored++] = static_cast<char>(c);
                continue;
            }
            char digit = kSoundexDigits[c - 'A'];
            // Compared with the character stored last, which for the first letter
            // is the letter itself, not its digit.
            if (digit != '0' && digit != code[stored - 1]) code[stored++] = digit;
        }
    }
    return kv::LoadU32(code);
}
