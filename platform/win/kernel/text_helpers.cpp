// The kernel's own ASCII text helpers: case folding and comparisons of Windows
// names, and the bounded copy into callers' buffers.
#include <algorithm>
#include <cstring>

#include "kernel_internal.h"

namespace win::detail {

char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperChar(c);
    return out;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerChar(c);
    return out;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(UpperChar(a[i]));
        unsigned char y = static_cast<unsigned char>(UpperChar(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

std::string ModuleBaseName(std::string_view name) {
    size_t slash = name.find_last_of("/\\:");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    bool sharedObject = false;
    size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        sharedObject = name.substr(dot) == ".so";
        name = name.substr(0, dot);
    }
    // "libkvgrd30.so" names the same module as "KVGRD30.DLL".
    if (sharedObject && name.size() > 3 && name.substr(0, 3) == "lib") name.remove_prefix(3);
    return Upper(name);
}

int CopyTruncated(std::string_view text, char* buf, int size) {
    if (!buf || size <= 0) return 0;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace win::detail
