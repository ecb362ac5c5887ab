// The kernel's own text helpers: the ordering of Windows names without their
// case, module base names, and the bounded copy into callers' buffers.
#include <algorithm>
#include <cstring>

#include "kernel_internal.h"
#include "kv/ascii.h"

namespace win::detail {

int CompareNoCase(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(kv::ToUpperAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(kv::ToUpperAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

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
    return kv::UpperAscii(name);
}

int CopyTruncated(std::string_view text, char* buf, int size) {
    if (!buf || size <= 0) return 0;
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    // An empty view may have no data at all.
    if (n) std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace win::detail
