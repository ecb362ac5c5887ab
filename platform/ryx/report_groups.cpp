/*
 * Turns a grouping text into rules, and a row's value into the text that stands for its group.
 * ParseGroups splits the text into items and hands the second part of each to ReadInterval, which
 * leaves the rule at one group per value or switches it to an interval or a date part. GroupKey
 * then applies one rule to one value, with ReadDate and DateKey doing the work for date parts.
 * Nothing is kept between calls, so the caller finds a change of group by comparing the keys of
 * successive rows.
 */
#include "report_groups.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace ryx::report {
namespace {

// ParseGroups stops once it has this many named groups; later ones in the text are dropped.
constexpr size_t kGroupLevels = 8;

// Cuts blanks and tabs only. An all-blank text is caught first, since substr from npos would
// throw.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Splits at the commas outside brackets and quotes.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    int depth = 0;
    char quote = 0;
    for (char c : text) {
        // Inside quotes only the same quote character ends the state; commas and brackets there
        // are plain text.
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(' || c == '{') {
            ++depth;
        } else if ((c == ')' || c == '}') && depth > 0) {
            // The depth stops at zero: a stray closing bracket would otherwise make it negative
            // and keep later commas from splitting.
            --depth;
        } else if (c == ',' && depth == 0) {
            items.push_back(item);
            item.clear();
            continue;
        }
        item += c;
    }
    // The last item is added even when empty, so the result has at least one item and callers may
    // read index 0 unchecked.
    items.push_back(item);
    return items;
}

// The text inside the outer brackets of "word(inner)"; false when there are none.
bool Inner(const std::string& s, std::string* word, std::string* inner) {
    // The first opening and the last closing bracket are paired, so nested ones stay inside:
    // "Interval(Month(STAMP),3)" gives "Interval" and "Month(STAMP),3".
    size_t open = s.find('('), close = s.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    *word = Trim(s.substr(0, open));
    *inner = s.substr(open + 1, close - open - 1);
    return true;
}

// Reduces a date part's word to its letter by the first character, with the second telling "Month"
// (m) from "Minute" (n). An unknown word gives 0.
char DatePart(const std::string& word) {
    if (word.empty()) return 0;
    char a = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
    char b = word.size() > 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(word[1]))) : 0;
    switch (a) {
    case 'y':
    case 'q':
    case 'w':
    case 'd':
    case 'h':
        return a;
    case 'm':
        return b == 'o' ? 'm' : b == 'i' ? 'n' : 0;
    default:
        return 0;
    }
}

// Text that does not start with a number gives 0, which the callers treat as no size given.
long Size(const std::string& text) { return std::strtol(Trim(text).c_str(), nullptr, 10); }

// The interval part "Interval(AMOUNT,100)" or "Interval(Month(STAMP),3)".
void ReadInterval(const std::string& part, GroupRule* group) {
    // Every early return leaves the rule as it was, so a part that is not understood means one
    // group per value.
    std::string word, inner;
    if (!Inner(Trim(part), &word, &inner) || strcasecmp(word.c_str(), "Interval") != 0) return;
    std::vector<std::string> items = Split(inner);
    std::string first = Trim(items[0]), partWord, name;
    if (Inner(first, &partWord, &name)) {
        char letter = DatePart(partWord);
        if (!letter) return;
        group->filter = GroupFilter::kDatePart;
        group->part = letter;
        // The size stays 1 unless the date part names the group's own column and a nonzero size
        // follows.
        group->size = 1;
        if (strcasecmp(Trim(name).c_str(), group->column.c_str()) == 0 && items.size() > 1) {
            long size = Size(items[1]);
            if (size != 0) group->size = size;
        }
        return;
    }
    if (strcasecmp(first.c_str(), group->column.c_str()) != 0 || items.size() < 2) return;
    long size = Size(items[1]);
    // An interval of 0 makes no buckets: each value stays its own group.
    if (size == 0) return;
    group->filter = GroupFilter::kInterval;
    group->size = size;
}

// The bucket of a whole number, as the expression language's Interval gives it.
long Bucket(long value, long size) { return size >= 0 ? (value - 1) / size + 1 : (value - 1) / size - 1; }

// Days from 1970-01-01 to a Gregorian date, negative before it. For 1970-01-01 itself: era 4, year
// 369 of the era, day 306, so 584388 + 135080 - 719468 = 0.
long DaysFromCivil(long y, long m, long d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2;
    // An era is 400 years, or 146097 days; the adjustment rounds negative years down instead of
    // towards zero.
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Parts the text does not give stay 0, so a time alone has year, month and day 0.
struct DateTime {
    long year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// A date, time or timestamp as text: "2024-03-15 10:20:00", "03/15/2024", "10:20".
bool ReadDate(const std::string& text, DateTime* out) {
    std::vector<long> numbers;
    std::vector<size_t> digits;
    char firstSeparator = 0;
    // Each run of digits becomes a number and everything between is a separator: "2024-03-15
    // 10:20:00" gives 2024, 3, 15, 10, 20, 0.
    for (size_t i = 0; i < text.size();) {
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            size_t start = i;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
            numbers.push_back(std::strtol(text.substr(start, i - start).c_str(), nullptr, 10));
            digits.push_back(i - start);
            if (numbers.size() == 1 && i < text.size()) firstSeparator = text[i];
        } else {
            ++i;
        }
    }
    if (numbers.empty()) return false;
    DateTime t;
    // The hour normally follows the three numbers of the date; a colon after the first number
    // means a time alone, with the hour at index 0.
    size_t timeAt = 3;
    if (firstSeparator == ':') {
        timeAt = 0;
    } else if (numbers.size() < 3) {
        // GroupKey falls back to the text itself when this says no.
        return false;
    } else if (digits[0] == 4) {
        t.year = numbers[0];
        t.month = numbers[1];
        t.day = numbers[2];
    } else {
        t.month = numbers[0];
        t.day = numbers[1];
        t.year = numbers[2];
        // Two-digit years below 50 fall in the 2000s, the others in the 1900s: 24 is 2024, 75 is
        // 1975.
        if (digits[2] <= 2) t.year += t.year < 50 ? 2000 : 1900;
    }
    if (numbers.size() > timeAt) t.hour = numbers[timeAt];
    if (numbers.size() > timeAt + 1) t.minute = numbers[timeAt + 1];
    *out = t;
    return true;
}

// Weeks start on Sunday; week 1 holds the first of January.
long WeekOfYear(const DateTime& t) {
    long jan1 = DaysFromCivil(t.year, 1, 1);
    // The remainder can be as low as -6 before 1970; adding 11 keeps the sum positive.
    long weekday = ((jan1 % 7) + 11) % 7;  // 1970-01-01 was a Thursday; 0 is Sunday
    // 2024 began on a Monday (weekday 1): January 6 gives (5 + 1) / 7 + 1 = 1, and January 7, a
    // Sunday, gives week 2.
    return (DaysFromCivil(t.year, t.month, t.day) - jan1 + weekday) / 7 + 1;
}

// Puts the enclosing period before the bucket, so equal buckets of different periods differ: with
// months by 3, March 2024 is "2024#1" and March 2025 is "2025#1".
std::string DateKey(const GroupRule& group, const DateTime& t) {
    auto n = [](long v) { return std::to_string(v); };
    switch (group.part) {
    case 'y':
        return n(Bucket(t.year, group.size));
    case 'q':
        return n(t.year) + "#" + n(Bucket((t.month - 1) / 3 + 1, group.size));
    case 'm':
        return n(t.year) + "#" + n(Bucket(t.month, group.size));
    case 'w':
        return n(t.year) + "#" + n(Bucket(WeekOfYear(t), group.size));
    case 'd':
        return n(t.year) + "-" + n(t.month) + "#" + n(Bucket(t.day, group.size));
    case 'h':
        return n(t.year) + "-" + n(t.month) + "-" + n(t.day) + "#" + n(Bucket(t.hour, group.size));
    default:
        return n(t.year) + "-" + n(t.month) + "-" + n(t.day) + " " + n(t.hour) + "#" + n(Bucket(t.minute, group.size));
    }
}

}  // namespace

std::vector<GroupRule> ParseGroups(const char* text) {
    std::vector<GroupRule> groups;
    if (!text) return groups;
    for (const std::string& raw : Split(text)) {
        std::string item = Trim(raw);
        // The outer braces must go before the second Split, which would otherwise see the commas
        // as nested and not cut there.
        if (item.size() >= 2 && item.front() == '{' && item.back() == '}') item = item.substr(1, item.size() - 2);
        std::vector<std::string> parts = Split(item);
        GroupRule group;
        group.column = Trim(parts[0]);
        // An unnamed group is skipped before it counts towards the limit.
        if (group.column.empty()) continue;
        if (parts.size() > 1) ReadInterval(parts[1], &group);
        groups.push_back(group);
        if (groups.size() == kGroupLevels) break;
    }
    return groups;
}

std::string GroupKey(const GroupRule& group, ColumnKind kind, const std::string& value, bool null) {
    // No value is a group of its own, apart from every text.
    if (null) return std::string(1, '\0');
    switch (group.filter) {
    case GroupFilter::kEachValue:
        break;
    case GroupFilter::kDatePart: {
        DateTime t;
        // Text that cannot be read as a date groups by the text itself.
        if (ReadDate(value, &t)) return DateKey(group, t);
        break;
    }
    case GroupFilter::kInterval:
        // With size 2, "Baker" and "Bacon" share the key "Ba"; a negative size keeps the whole
        // text.
        if (kind == ColumnKind::kText) return group.size > 0 ? value.substr(0, static_cast<size_t>(group.size)) : value;
        // Reading stops at a decimal point, so with size 100 both "1" and "100.75" fall in bucket
        // 1 and "101" in bucket 2.
        return std::to_string(Bucket(std::strtol(value.c_str(), nullptr, 10), group.size));
    }
    return value;
}

}  // namespace ryx::report
