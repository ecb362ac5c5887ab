// The date and time engine of the formatted edits: a date, time or timestamp
// pattern read into its fields, keystrokes typed over them (overwrite mode,
// each field checked and completed as it is typed), the stored forms turned
// into the shown form and back by the conversions of KVUTL30.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "grid_format.h"
#include "kvutl/dates.h"

namespace kvgrid {

namespace {

struct Month {
    const char* name;
    int length;
    int days;  // February with its leap day
};
// A month is identified by its first letters as soon as no other name starts
// with them: 2 for January, 1 for February, 3 for March, and so on.
constexpr Month kMonths[12] = {{"January", 7, 31},   {"February", 8, 29}, {"March", 5, 31},    {"April", 5, 30},
                               {"May", 3, 31},       {"June", 4, 30},     {"July", 4, 31},     {"August", 6, 31},
                               {"September", 9, 30}, {"October", 7, 31},  {"November", 8, 30}, {"December", 8, 31}};
constexpr int kNameWidth = 9;       // %B while its month is not known yet
constexpr int kShortNameWidth = 3;  // %b
constexpr int kYearWidth = 4;       // %Y
constexpr int kFieldWidth = 2;      // every other field
constexpr int kFebruary = 2, kFebruaryDays = 28;
// Two-digit years: 00-29 are in the 2000s, 30-99 in the 1900s.
constexpr int kCenturyPivot = 30;
constexpr char kBlank = ' ';
constexpr char kDeleteCode = 4;
constexpr int kAm = 1, kPm = 2;

// The stored forms, and the patterns they are read with (each literal of a
// reading pattern passes over one character, so colons read as well).
constexpr const char* kStoredDate = "%Y-%m-%d";
constexpr const char* kStoredTime = "%H:%M:%S";
constexpr const char* kStoredStamp = "%Y-%m-%d %H:%M:%S";
constexpr const char* kReadDate = "%Y-%m-%d";
constexpr const char* kReadTime = "%H-%M-%S";
constexpr const char* kReadStamp = "%Y-%m-%d %H-%M-%S";
constexpr int kDateType = 9, kTimeType = 10;

// One item of a pattern: a literal character or a field and what it holds.
struct Item {
    char letter = 0;  // d m b B y Y H I M S p; 0 for a literal
    char literal = 0;
    std::string digits;   // numeric fields: typed digits, then blanks
    std::string letters;  // name fields: the letters typed while the month is not known
    int month = 0;        // name fields: the month once known; %p: kAm or kPm
};
using Items = std::vector<Item>;

bool IsNumeric(char letter) { return letter && std::strchr("dmyYHIMS", letter) != nullptr; }
bool IsName(char letter) { return letter == 'b' || letter == 'B'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

void Copy(char* to, size_t size, const std::string& from) {
    const size_t n = std::min(from.size(), size - 1);
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

int BlankWidth(char letter) {
    switch (letter) {
    case 'Y':
        return kYearWidth;
    case 'b':
        return kShortNameWidth;
    case 'B':
        return kNameWidth;
    default:
        return kFieldWidth;
    }
}

void Clear(Item* it) {
    it->digits.assign(static_cast<size_t>(BlankWidth(it->letter)), kBlank);
    it->letters.clear();
    it->month = 0;
}

Items Compile(const char* pattern) {
    Items out;
    for (const char* p = pattern; *p; ++p) {
        Item it;
        if (*p == '%') {
            if (!p[1]) break;
            ++p;
            if (IsNumeric(*p) || IsName(*p) || *p == 'p')
                it.letter = *p;
            else
                it.literal = *p;
        } else {
            it.literal = *p;
        }
        if (it.letter) Clear(&it);
        out.push_back(it);
    }
    return out;
}

bool HasAmPm(const Items& items) {
    return std::any_of(items.begin(), items.end(), [](const Item& i) { return i.letter == 'p'; });
}

bool StartsWith(const Month& mo, const std::string& letters) {
    if (static_cast<int>(letters.size()) > mo.length) return false;
    for (size_t i = 0; i < letters.size(); ++i)
        if (Lower(letters[i]) != Lower(mo.name[i])) return false;
    return true;
}

// The month whose name alone starts with `letters` (1..12), 0 while several
// still do, -1 when none does.
int Identify(const std::string& letters, int most) {
    int found = 0, count = 0;
    for (int m = 0; m < 12; ++m) {
        const Month& mo = kMonths[m];
        if (static_cast<int>(letters.size()) <= most && StartsWith(mo, letters)) {
            ++count;
            found = m + 1;
        }
    }
    if (count == 0) return -1;
    return count == 1 ? found : 0;
}

// The text a field shows.
std::string Shown(const Item& it, bool lowerAmPm) {
    if (!it.letter) return std::string(1, it.literal);
    if (IsNumeric(it.letter)) return it.digits;
    if (it.letter == 'p') {
        if (!it.month) return std::string(kFieldWidth, kBlank);
        const char* t = it.month == kAm ? "am" : "pm";
        return lowerAmPm ? t : std::string{Upper(t[0]), Upper(t[1])};
    }
    const int width = BlankWidth(it.letter);
    std::string s;
    if (it.month) {
        const Month& mo = kMonths[it.month - 1];
        if (it.letter == 'B') return mo.name;
        for (int i = 0; i < kShortNameWidth; ++i) s += Upper(mo.name[i]);
        return s;
    }
    // Letters typed so far, in the case of the names they begin.
    int first = 0;
    while (first < 11 && !StartsWith(kMonths[first], it.letters)) ++first;
    for (size_t i = 0; i < it.letters.size(); ++i)
        s += it.letter == 'b' ? Upper(it.letters[i]) : kMonths[first].name[i];
    s.resize(static_cast<size_t>(width), kBlank);
    return s;
}

std::string Render(const Items& items, bool lowerAmPm) {
    std::string s;
    for (const Item& it : items) s += Shown(it, lowerAmPm);
    return s;
}

std::vector<int> Starts(const Items& items) {
    std::vector<int> at;
    int pos = 0;
    for (const Item& it : items) {
        at.push_back(pos);
        pos += static_cast<int>(Shown(it, true).size());
    }
    at.push_back(pos);
    return at;
}

// Reads `text` into the fields of `pattern`: literals pass over one character,
// numeric fields are their typed digits followed by blanks, names their
// letters (followed by blanks while the month is not known), %p am, pm or
// blank. What follows the pattern is not read. False for a text that does not
// read.
bool Read(const std::string& text, const Items& pattern, Items* out) {
    Items items = pattern;
    size_t pos = 0;
    auto at = [&](size_t i) { return i < text.size() ? text[i] : '\0'; };
    for (Item& it : items) {
        if (!it.letter) {
            if (pos >= text.size()) return false;
            ++pos;
        } else if (IsNumeric(it.letter)) {
            const size_t w = static_cast<size_t>(BlankWidth(it.letter));
            bool blankSeen = false;
            for (size_t i = 0; i < w; ++i) {
                const char c = at(pos + i);
                if (IsDigit(c) && !blankSeen) continue;
                if (c == kBlank) {
                    blankSeen = true;
                    continue;
                }
                return false;
            }
            it.digits = text.substr(pos, w);
            pos += w;
        } else if (IsName(it.letter)) {
            const int width = BlankWidth(it.letter);
            std::string letters;
            while (static_cast<int>(letters.size()) < width && IsLetter(at(pos + letters.size()))) {
                letters += at(pos + letters.size());
                if (Identify(letters, width) < 0) return false;
            }
            it.month = letters.empty() ? 0 : Identify(letters, width);
            it.letters = it.month ? std::string() : letters;
            size_t used = letters.size();
            if (!it.month) {
                for (; static_cast<int>(used) < width; ++used)
                    if (at(pos + used) != kBlank) return false;
            }
            pos += used;
        } else {
            const char a = at(pos), b = at(pos + 1);
            if (a == kBlank && b == kBlank) {
                it.month = 0;
            } else if (std::strchr("aApP", a) && a && (b == 'm' || b == 'M' || b == kBlank)) {
                it.month = Lower(a) == 'a' ? kAm : kPm;
            } else {
                return false;
            }
            pos += kFieldWidth;
        }
    }
    *out = std::move(items);
    return true;
}

bool Complete(const Item& it) {
    if (IsNumeric(it.letter)) return it.digits.find(kBlank) == std::string::npos;
    return it.month != 0;
}
bool Empty(const Item& it) {
    if (IsNumeric(it.letter)) return it.digits.find_first_not_of(kBlank) == std::string::npos;
    return it.month == 0 && it.letters.empty();
}
// A field being typed counts as its digits followed by zeros.
int Value(const Item& it) {
    int v = 0;
    for (char c : it.digits) v = v * 10 + (IsDigit(c) ? c - '0' : 0);
    return v;
}
std::string TwoDigits(int v) {
    return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

// The largest value a field takes while it is typed; 0 for no limit.
int Largest(char letter, bool twelveHour) {
    switch (letter) {
    case 'm':
        return 12;
    case 'd':
        return 39;  // above the month's days it becomes the month's last day
    case 'H':
        return twelveHour ? 12 : 23;
    case 'I':
        return 12;
    case 'M':
    case 'S':
        return 59;
    default:
        return 0;
    }
}

// The month and year the fields hold, 0 while not known.
int MonthOf(const Items& items) {
    for (const Item& it : items) {
        if (it.letter == 'm' && Complete(it)) return Value(it);
        if (IsName(it.letter) && it.month) return it.month;
    }
    return 0;
}
int YearOf(const Items& items, bool* known) {
    *known = false;
    for (const Item& it : items) {
        if ((it.letter == 'Y' || it.letter == 'y') && Complete(it)) {
            *known = true;
            const int v = Value(it);
            return it.letter == 'Y' ? v : v + (v < kCenturyPivot ? 2000 : 1900);
        }
    }
    return 0;
}
int DaysOf(const Items& items) {
    const int month = MonthOf(items);
    if (month < 1 || month > 12) return 31;
    bool known = false;
    const int year = YearOf(items, &known);
    if (month == kFebruary && known && !((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return kFebruaryDays;
    return kMonths[month - 1].days;
}

// The rules that hold whatever was typed: a day beyond its month is the
// month's last day, and the hour 0 with pm is 1.
void Settle(Items* items) {
    const int days = DaysOf(*items);
    const bool twelveHour = HasAmPm(*items);
    bool pm = false;
    for (const Item& it : *items) pm |= it.letter == 'p' && it.month == kPm;
    for (Item& it : *items) {
        if (it.letter == 'd' && Complete(it) && Value(it) > days) it.digits = TwoDigits(days);
        if ((it.letter == 'I' || (it.letter == 'H' && twelveHour)) && pm && Complete(it) && Value(it) == 0)
            it.digits = TwoDigits(1);
    }
}

int NextFieldStart(const Items& items, size_t after) {
    const std::vector<int> at = Starts(items);
    for (size_t j = after + 1; j < items.size(); ++j)
        if (items[j].letter) return at[j];
    return at.back();
}

size_t ItemAt(const std::vector<int>& starts, int pos) {
    size_t i = 0;
    while (i + 2 < starts.size() && starts[i + 1] <= pos) ++i;
    return i;
}

// Blanks the field characters of [from, to); the digits after a blank in a
// field go with it (fields fill from the left), a name or am/pm goes whole.
// False when the range holds no field character.
bool Erase(Items* items, int from, int to) {
    const std::vector<int> at = Starts(*items);
    bool any = false;
    for (size_t i = 0; i < items->size(); ++i) {
        Item& it = (*items)[i];
        const int a = std::max(from, at[i]), b = std::min(to, at[i + 1]);
        if (!it.letter || a >= b) continue;
        any = true;
        if (IsNumeric(it.letter)) {
            for (size_t k = static_cast<size_t>(a - at[i]); k < it.digits.size(); ++k) it.digits[k] = kBlank;
        } else {
            Clear(&it);
        }
    }
    return any;
}

// One character typed at `caret` (overwrite mode); the new caret, or -1.
int Type(Items* items, int caret, char ch) {
    const std::vector<int> at = Starts(*items);
    if (caret >= at.back()) return -1;
    size_t i = ItemAt(at, caret);
    if (!(*items)[i].letter) {
        if (ch == (*items)[i].literal) return caret + 1;
        // A character for the field after the literals.
        while (i < items->size() && !(*items)[i].letter) ++i;
        if (i == items->size()) return -1;
        caret = at[i];
    }
    Item& it = (*items)[i];
    const size_t o = static_cast<size_t>(caret - at[i]);
    bool moved = false;
    if (IsNumeric(it.letter)) {
        if (!IsDigit(ch) || o >= it.digits.size()) return -1;
        if (it.digits.find(kBlank) < o) return -1;  // fields fill from the left
        // The field is typed anew from the caret: a 1 at the start of a
        // two-digit field counts as 10 until the second digit follows.
        it.digits.replace(o, std::string::npos, it.digits.size() - o, kBlank);
        it.digits[o] = ch;
        const int most = Largest(it.letter, HasAmPm(*items));
        if (most && Value(it) > most) {
            // The digit typed is the whole field.
            it.digits = TwoDigits(ch - '0');
            moved = true;
        } else if ((it.letter == 'm' || it.letter == 'd') && Complete(it) && Value(it) == 0) {
            return -1;
        }
    } else if (IsName(it.letter)) {
        const int width = BlankWidth(it.letter);
        std::string typed = it.month ? std::string(kMonths[it.month - 1].name) : it.letters;
        if (it.month && it.letter == 'b') typed.resize(kShortNameWidth);
        if (!IsLetter(ch) || o > typed.size()) return -1;
        typed = typed.substr(0, o) + ch;
        const int m = Identify(typed, width);
        if (m < 0) return -1;
        it.month = m;
        it.letters = m ? std::string() : typed;
        moved = m != 0;
    } else {
        if (o == 0 && std::strchr("aApP", ch) && ch) {
            it.month = Lower(ch) == 'a' ? kAm : kPm;
            moved = true;
        } else if (o == 1 && it.month && (ch == 'm' || ch == 'M')) {
            moved = true;
        } else {
            return -1;
        }
    }
    Settle(items);
    return moved ? NextFieldStart(*items, i) : caret + 1;
}

int ApplyFields(GridEditFormat* f) {
    const Items pattern = Compile(f->format);
    const bool lower = f->separator == 'a';
    Items items = pattern;
    int caret = 0;
    if (f->wholeValue) {
        if (f->input[0] && !Read(f->input, pattern, &items)) return -1;
        Settle(&items);
    } else {
        const std::string input = f->input;
        if (f->content[0] && !Read(f->content, pattern, &items)) {
            // A content that does not read starts again from the empty template.
            items = pattern;
        } else {
            const int shownLength = Starts(items).back();
            int a = std::min<int>(f->inputSel & 0xFFFF, shownLength);
            int b = std::min<int>(f->inputSel >> 16, shownLength);
            if (b < a) std::swap(a, b);
            caret = a;
            if (input == "\b") {
                caret = std::max(a - 1, 0);  // Backspace only moves the caret
            } else if (input == std::string(1, kDeleteCode)) {
                if (!Erase(&items, a, a == b ? a + 1 : b)) return -1;
            } else {
                if (input.empty()) return -1;
                if (b > a) Erase(&items, a, b);
                for (char ch : input) {
                    caret = Type(&items, caret, ch);
                    if (caret < 0) return -1;
                }
            }
        }
    }
    const std::string shown = Render(items, lower);
    Copy(f->output, sizeof f->output, shown);
    Copy(f->content, sizeof f->content, shown);
    const uint32_t at = static_cast<uint32_t>(std::min<size_t>(static_cast<size_t>(caret), shown.size()));
    f->outputSel = at | (at << 16);
    return 0;
}

// True when `text` is wholly a value of the reading pattern: every field with
// its digits and nothing left over but a fraction of a second. (The
// conversions themselves stop at the end of the text or of the pattern, and
// would fill what is missing with the present date and time.)
bool StoredReads(const char* text, const char* pattern, bool fraction) {
    const char* t = text;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') {
            if (!*t++) return false;
            continue;
        }
        const int most = *++p == 'Y' ? kYearWidth : kFieldWidth;
        int n = 0;
        while (n < most && IsDigit(*t)) ++n, ++t;
        if (n == 0) return false;
    }
    if (fraction && *t == '.' && IsDigit(t[1])) {
        ++t;
        while (IsDigit(*t)) ++t;
    }
    return *t == '\0';
}

// The stored value in the display pattern, through the conversions; false for
// a value that does not read.
bool StoredToShown(int16_t type, const char* stored, const char* pattern, char* out) {
    if (type == kDateType) {
        EvlDateStruct d{};
        return StoredReads(stored, kReadDate, false) &&
               KV_CONVERTDATE(stored, DTCNV_TEXT, &d, DTCNV_STRUCT, kReadDate) == 0 &&
               KV_CONVERTDATE(&d, DTCNV_STRUCT, out, DTCNV_TEXT, pattern) == 0;
    }
    if (type == kTimeType) {
        EvlTimeStruct t{};
        return StoredReads(stored, kReadTime, true) &&
               KV_CONVERTTIME(stored, DTCNV_TEXT, &t, DTCNV_STRUCT, kReadTime) == 0 &&
               KV_CONVERTTIME(&t, DTCNV_STRUCT, out, DTCNV_TEXT, pattern) == 0;
    }
    EvlTimestampStruct s{};
    return StoredReads(stored, kReadStamp, true) &&
           KV_CONVERTDATETIME(stored, DTCNV_TEXT, &s, DTCNV_STRUCT, kReadStamp) == 0 &&
           KV_CONVERTDATETIME(&s, DTCNV_STRUCT, out, DTCNV_TEXT, pattern) == 0;
}

}  // namespace

int FormatApplyDateTime(GridEditFormat* f) {
    if (f->wholeValue && f->input[0]) {
        char shown[kDtMaxFormatted] = {};
        if (!StoredToShown(f->dataType, f->input, f->format, shown)) return -1;
        Copy(f->input, sizeof f->input, shown);
    }
    return ApplyFields(f);
}

std::string FormatDateTimeValue(const GridEditFormat& f) {
    if (!f.content[0] || f.content[0] == kBlank) return std::string();
    Items items;
    if (!Read(f.content, Compile(f.format), &items)) return std::string();
    // Fields still being typed count as their digits followed by zeros; a
    // time's fields not typed at all are 0 (am without am or pm).
    const bool time = f.dataType == kTimeType;
    for (Item& it : items) {
        if (IsNumeric(it.letter) && (!Empty(it) || time))
            for (char& c : it.digits)
                if (c == kBlank) c = '0';
        if (it.letter == 'p' && !it.month && time) it.month = kAm;
    }
    const std::string text = Render(items, true);
    const char* pattern = f.format;
    // The parts of the time the pattern does not show are 0, not the present time.
    auto has = [&](char letter) {
        return std::any_of(items.begin(), items.end(), [&](const Item& it) { return it.letter == letter; });
    };
    const bool hours = has('H') || has('I'), minutes = has('M'), seconds = has('S');
    auto unshown = [&](auto* t) {
        if (!hours) t->hour = 0;
        if (!minutes) t->minute = 0;
        if (!seconds) t->second = 0;
    };
    char out[kDtMaxFormatted] = {};
    // A date or timestamp read only in part takes the present date and time in
    // the fields not read, as the conversions do.
    if (f.dataType == kDateType) {
        EvlDateStruct d{};
        KV_CONVERTDATE(text.c_str(), DTCNV_TEXT, &d, DTCNV_STRUCT, pattern);
        if (KV_CONVERTDATE(&d, DTCNV_STRUCT, out, DTCNV_TEXT, kStoredDate) != 0) return std::string();
    } else if (time) {
        EvlTimeStruct t{};
        KV_CONVERTTIME(text.c_str(), DTCNV_TEXT, &t, DTCNV_STRUCT, pattern);
        unshown(&t);
        if (KV_CONVERTTIME(&t, DTCNV_STRUCT, out, DTCNV_TEXT, kStoredTime) != 0) return std::string();
    } else {
        EvlTimestampStruct s{};
        KV_CONVERTDATETIME(text.c_str(), DTCNV_TEXT, &s, DTCNV_STRUCT, pattern);
        unshown(&s);
        if (KV_CONVERTDATETIME(&s, DTCNV_STRUCT, out, DTCNV_TEXT, kStoredStamp) != 0) return std::string();
    }
    return out;
}

}  // namespace kvgrid
