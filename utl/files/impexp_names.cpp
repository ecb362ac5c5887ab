// File names of the import/export formats on a case-sensitive file system:
// the extension a format forces, the memo file that goes with a table, and
// the existing file whose extension differs only in case.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "impexp_format.h"
#include "kv/ascii.h"

namespace kvutl::impexp {

namespace {

using kv::ToLowerAscii;
using kv::ToUpperAscii;
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// Where the extension of the last path component starts (after its last
// "."), or npos: a "." in a directory name must not send the file elsewhere.
size_t ExtensionStart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t componentStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < componentStart) return std::string::npos;
    return dot + 1;
}

int16_t Store(const std::string& path, char (&out)[kImpMaxFileName + 1]) {
    if (path.empty() || path.size() > kImpMaxFileName) return IMPEXP_BAD_ARGUMENT;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return IMPEXP_OK;
}

}  // namespace

std::string ForcedName(const char* name, const char* ext) {
    std::string path(name);
    if (!ext) return path;
    size_t start = ExtensionStart(path);
    if (start != std::string::npos && kv::EqualNoCase(path.substr(start), ext)) return path;
    if (start != std::string::npos)
        path.resize(start);
    else
        path += '.';
    return path + ext;
}

int16_t MakeFileName(const char* name, const char* ext, char (&out)[kImpMaxFileName + 1]) {
    if (!name) return IMPEXP_BAD_ARGUMENT;
    return Store(ForcedName(name, ext), out);
}

int16_t CompanionFileName(const char* table, const char* ext, char (&out)[kImpMaxFileName + 1]) {
    std::string path(table);
    size_t start = ExtensionStart(path);
    std::string own = start == std::string::npos ? std::string() : path.substr(start);
    if (start == std::string::npos) {
        path += '.';
        start = path.size();
    }
    path.resize(start);
    // Each letter follows the case of the table's extension at its place;
    // beyond its end, the case of its last letter.
    bool lower = false;
    for (size_t i = 0; ext[i]; ++i) {
        if (i < own.size()) lower = IsLower(own[i]);
        path += lower ? ToLowerAscii(ext[i]) : ToUpperAscii(ext[i]);
    }
    return Store(path, out);
}

void FindExistingCase(char (&path)[kImpMaxFileName + 1]) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string wanted(path);
    if (fs::exists(wanted, ec)) return;
    size_t start = ExtensionStart(wanted);
    if (start == std::string::npos) return;
    size_t slash = wanted.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : wanted.substr(0, slash));
    std::string file = slash == std::string::npos ? wanted : wanted.substr(slash + 1);
    size_t stemLength = file.size() - (wanted.size() - start);  // up to and including the "."
    std::vector<std::string> found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (entry.size() == file.size() && entry.compare(0, stemLength, file, 0, stemLength) == 0 &&
            kv::EqualNoCase(entry.substr(stemLength), file.substr(stemLength)))
            found.push_back(entry);
    }
    if (found.empty()) return;
    std::sort(found.begin(), found.end());
    Store(wanted.substr(0, wanted.size() - file.size()) + found.front(), path);
}

}  // namespace kvutl::impexp
