// ASCII case folding and trimming, the one set of the libraries: texts are
// bytes, and only A to Z and a to z change case (a byte above 127 never does,
// whatever the locale). Trimming takes the blanks it removes as a set, because
// the formats differ in what they count as blank.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kv {

inline constexpr char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline constexpr char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string UpperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ToUpperAscii(c);
    return out;
}

inline std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ToLowerAscii(c);
    return out;
}

// Whether `a` and `b` are the same text but for the case of A to Z.
inline constexpr bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
    return true;
}

// Whether `text` begins with all of `prefix`, but for the case of A to Z.
inline constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// The sets of blanks that trimming removes.
inline constexpr std::string_view kSpaceOnly = " ";
inline constexpr std::string_view kBlanks = " \t";
inline constexpr std::string_view kWhiteSpace = " \t\r\n";
// What the C library's isspace counts in the C locale.
inline constexpr std::string_view kCWhiteSpace = " \t\n\v\f\r";
// The blank and every control character below it.
inline constexpr std::string_view kBlankOrControl =
    "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10"
    "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F\x20";

// The part of `text` without the characters of `blanks` at its start and end
// (a view into `text`, for callers that keep no copy).
inline constexpr std::string_view TrimView(std::string_view text, std::string_view blanks = kWhiteSpace) {
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

inline constexpr std::string_view TrimRightView(std::string_view text, std::string_view blanks = kWhiteSpace) {
    size_t last = text.find_last_not_of(blanks);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

inline constexpr std::string_view TrimLeftView(std::string_view text, std::string_view blanks = kWhiteSpace) {
    size_t first = text.find_first_not_of(blanks);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// `text` without the characters of `blanks` at its start and end.
inline std::string Trim(std::string_view text, std::string_view blanks = kWhiteSpace) {
    return std::string(TrimView(text, blanks));
}

inline std::string TrimRight(std::string_view text, std::string_view blanks = kWhiteSpace) {
    return std::string(TrimRightView(text, blanks));
}

inline std::string TrimLeft(std::string_view text, std::string_view blanks = kWhiteSpace) {
    return std::string(TrimLeftView(text, blanks));
}

}  // namespace kv
