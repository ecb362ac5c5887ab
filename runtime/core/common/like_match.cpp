// LIKE matching. Backtracking goes only to the last wildcard run seen, which
// gives the same answers as trying every split at every wildcard but in time
// proportional to text x pattern, so a pattern of many "%" cannot stall a query.
#include "kvcommon/like_match.h"

#include "win/kernel.h"

namespace {

bool IsAnyRun(char c) { return c == '%' || c == '*'; }
bool IsAnyOne(char c) { return c == '_' || c == '?'; }

// Lowered as the Windows character set lowers it.
char Lower(char c) {
    char s[2] = {c, '\0'};
    AnsiLower(s);
    return s[0];
}

}  // namespace

int16_t LikeMatch(const char* text, const char* pattern) {
    if (!text || !pattern) return 1;
    const char* t = text;
    const char* p = pattern;
    const char* runPattern = nullptr;  // pattern just after the last wildcard run
    const char* runText = nullptr;     // where that run's current attempt starts
    while (*t) {
        if (IsAnyRun(*p)) {
            while (IsAnyRun(*p)) ++p;
            if (!*p) return 1;
            runPattern = p;
            runText = t;
            continue;
        }
        if (*p && (IsAnyOne(*p) || Lower(*p) == Lower(*t))) {
            ++p;
            ++t;
            continue;
        }
        if (!runPattern) return 0;
        // Let the last wildcard run swallow one more character and try again.
        p = runPattern;
        t = ++runText;
    }
    while (IsAnyRun(*p)) ++p;
    return *p ? 0 : 1;
}
