// Profiles: real INI files read and written with Windows semantics. Sections
// and keys compare case-insensitively; a null key or section enumerates; a null
// value deletes a key and a null key a section. Writes replace the file
// atomically and keep every other line, comments included.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "kernel_internal.h"
#include "kv/ascii.h"

namespace {

using kv::EqualNoCase;

// Stands in when a caller passes a null or empty file name, and is the fixed file of the three
// calls that take no file.
constexpr const char* kWinIni = "win.ini";

struct IniFile {
    // Read strips the line ends and Write adds them back, so text inserted here must not carry its
    // own.
    std::vector<std::string> lines;  // without line ends
    // One flag serves the whole file: a single CRLF line on reading makes Write end every line
    // with CRLF.
    bool crlf = false;
};

std::string_view Trim(std::string_view s) { return kv::TrimView(s, kv::kBlanks); }

// A bare file name lives in the settings directory, where Windows would have
// found it whatever its case.
std::string ProfilePath(LPCSTR file) {
    std::string name = (file && *file) ? file : kWinIni;
    if (name.find('/') != std::string::npos) return name;
    std::string dir = win::SettingsDirectory();
    std::string exact = dir + "/" + name;
    // The exact spelling wins; the directory is scanned for another case only when it is missing.
    // If neither is found, the exact path is returned, so a write creates the file as the caller
    // spelled it.
    if (access(exact.c_str(), F_OK) == 0) return exact;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* entry = readdir(d)) {
            if (EqualNoCase(entry->d_name, name)) {
                exact = dir + "/" + entry->d_name;
                break;
            }
        }
        closedir(d);
    }
    return exact;
}

// A file that cannot be opened gives no lines rather than an error, which lets WriteString start a
// new file from the same code path.
IniFile Read(const std::string& path) {
    IniFile ini;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            ini.crlf = true;
        }
        ini.lines.push_back(std::move(line));
    }
    return ini;
}

// Builds the whole text first, writes it to a temporary file beside the target, then renames it
// over the target. Being in the same directory keeps the rename within one file system. On failure
// the old file stays as it was and the temporary is removed.
bool Write(const std::string& path, const IniFile& ini) {
    std::string text;
    const char* eol = ini.crlf ? "\r\n" : "\n";
    for (const auto& line : ini.lines) text += line + eol;

    std::string temp = path + ".XXXXXX";
    // mkstemp replaces the X's inside `temp` itself, so the later rename and unlink use the real
    // name.
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat st {};
    mode_t mode = 0;
    if (stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and put back at once. With a
        // mask of 022 a new file gets 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    // mkstemp creates the file for its owner alone; without this the rename would change who can
    // read the profile.
    fchmod(fd, mode);
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        // write may take only part of the text, so `done` advances by what was accepted and an
        // interrupted call is tried again.
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (ok) ok = fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

// Returns a view into `line`, valid only as long as that text. A missing "]" is tolerated: "[
// Ports" gives "Ports", since the search then yields npos and substr takes the rest.
std::optional<std::string_view> SectionHeader(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    size_t close = line.find(']');
    return Trim(line.substr(0, close));
}

// A "key=value" line; comments and lines without "=" carry no key.
bool KeyLine(std::string_view line, std::string_view* key, std::string_view* value) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[') return false;
    // The first "=" splits the line, so "a = b=c" has key "a" and value "b=c". A line such as "=x"
    // is rejected below for its empty key.
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    *key = Trim(t.substr(0, eq));
    if (value) *value = Trim(t.substr(eq + 1));
    return !key->empty();
}

// Lines [header, end) of the first section of that name; header == npos when absent.
struct SectionRange {
    size_t header = std::string::npos;
    size_t end = 0;
};

SectionRange FindSection(const IniFile& ini, std::string_view section) {
    SectionRange range;
    section = Trim(section);
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        auto name = SectionHeader(ini.lines[i]);
        if (!name) continue;
        // Any following header ends the section, even one of the same name, so a repeated section
        // is never merged with the first.
        if (range.header != std::string::npos) {
            range.end = i;
            return range;
        }
        if (EqualNoCase(*name, section)) range.header = i;
    }
    range.end = ini.lines.size();
    return range;
}

// The caller must have checked that the section exists: with header at npos, header + 1 wraps to 0
// and the whole file would be searched. Of duplicate keys the first is found.
size_t FindKey(const IniFile& ini, const SectionRange& range, std::string_view key) {
    key = Trim(key);
    std::string_view k;
    for (size_t i = range.header + 1; i < range.end; ++i)
        if (KeyLine(ini.lines[i], &k, nullptr) && EqualNoCase(k, key)) return i;
    return std::string::npos;
}

std::string_view StripQuotes(std::string_view v) {
    // Only one matching outer pair goes; the size test keeps a lone quote from counting as both
    // ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// An absent key gives nullopt but "key=" gives an empty string, a difference the callers rely on.
// The result is a copy because the views point into the local `ini`.
std::optional<std::string> ReadValue(LPCSTR section, LPCSTR key, const std::string& path) {
    IniFile ini = Read(path);
    SectionRange range = FindSection(ini, section);
    if (range.header == std::string::npos) return std::nullopt;
    size_t line = FindKey(ini, range, key);
    if (line == std::string::npos) return std::nullopt;
    std::string_view k, v;
    KeyLine(ini.lines[line], &k, &v);
    return std::string(StripQuotes(v));
}

// Names one after another, each terminated, the list ended by a second NUL. A
// list that does not fit is cut and still ends with two NULs; the result is
// then size - 2, as Windows answered.
int CopyList(const std::vector<std::string>& items, char* buf, int size) {
    if (!buf || size <= 0) return 0;
    if (size == 1) {
        buf[0] = '\0';
        return 0;
    }
    size_t cap = static_cast<size_t>(size);
    size_t pos = 0;
    for (const auto& item : items) {
        // The 2 covers this name's NUL and the one ending the list. "ab" and "cd" need 7 bytes and
        // return 6; with size 6, "cd" is cut to "c" and the result is 4.
        if (pos + item.size() + 2 > cap) {
            // After a name that fit exactly, pos can be cap - 1, so the subtraction is guarded
            // against wrapping below zero.
            size_t room = cap - 2 > pos ? cap - 2 - pos : 0;
            std::memcpy(buf + pos, item.data(), room);
            buf[cap - 2] = '\0';
            buf[cap - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buf + pos, item.data(), item.size());
        pos += item.size();
        buf[pos++] = '\0';
    }
    buf[pos] = '\0';
    // An empty list still ends with two NULs; size 1 was handled above, so buf[1] exists.
    if (pos == 0) buf[1] = '\0';
    return static_cast<int>(pos);
}

int GetString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size, const std::string& path) {
    if (!buf || size <= 0) return 0;
    if (!section) {
        std::vector<std::string> names;
        for (const auto& line : Read(path).lines)
            if (auto name = SectionHeader(line)) names.emplace_back(*name);
        return CopyList(names, buf, size);
    }
    // Only the first section of that name is listed, and an absent one gives an empty list, not
    // the default.
    if (!key) {
        IniFile ini = Read(path);
        SectionRange range = FindSection(ini, section);
        std::vector<std::string> keys;
        std::string_view k;
        if (range.header != std::string::npos)
            for (size_t i = range.header + 1; i < range.end; ++i)
                if (KeyLine(ini.lines[i], &k, nullptr)) keys.emplace_back(k);
        return CopyList(keys, buf, size);
    }
    if (auto value = ReadValue(section, key, path)) return win::detail::CopyTruncated(*value, buf, size);
    // Windows drops the trailing blanks of a default.
    std::string_view d = kv::TrimRightView(def ? def : "", kv::kBlanks);
    return win::detail::CopyTruncated(d, buf, size);
}

UINT GetInt(LPCSTR section, LPCSTR key, int def, const std::string& path) {
    if (!section || !key) return static_cast<UINT>(def);
    auto value = ReadValue(section, key, path);
    // An empty value counts as absent here, whereas GetString returns it as an empty string. Text
    // without leading digits, such as "abc", gives 0 and not the default.
    if (!value || value->empty()) return static_cast<UINT>(def);
    // The leading digits count ("12px" is 12); a value below zero gives zero.
    std::string_view v = *value;
    if (!v.empty() && v.front() == '-') return 0;
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    uint32_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') break;
        // Unsigned arithmetic wraps on overflow: "4294967297" gives 1.
        n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    return static_cast<UINT>(n);
}

BOOL WriteString(LPCSTR section, LPCSTR key, LPCSTR value, const std::string& path) {
    if (!section) return FALSE;
    IniFile ini = Read(path);
    SectionRange range = FindSection(ini, section);
    if (!key) {
        // Deleting what is not there succeeds without touching the file; the same holds for a key
        // below.
        if (range.header == std::string::npos) return TRUE;
        // The range reaches to the next header, so comments and blank lines in between go with the
        // section.
        ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(range.header),
                        ini.lines.begin() + static_cast<ptrdiff_t>(range.end));
        return Write(path, ini) ? TRUE : FALSE;
    }
    std::string_view k = Trim(key);
    if (k.empty()) return FALSE;
    size_t line = range.header == std::string::npos ? std::string::npos : FindKey(ini, range, k);
    if (!value) {
        if (line == std::string::npos) return TRUE;
        ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(line));
        return Write(path, ini) ? TRUE : FALSE;
    }
    if (line != std::string::npos) {
        // Keep the key as the file spells it.
        std::string_view existing, old;
        KeyLine(ini.lines[line], &existing, &old);
        // The right side is built in full before the assignment, which matters because `existing`
        // points into the line being replaced. Indentation and blanks around "=" are not kept.
        ini.lines[line] = std::string(existing) + "=" + value;
    } else if (range.header != std::string::npos) {
        // Steps back over trailing blank lines so the new key joins the others and the gap before
        // the next section stays. For "[A]", "x=1", "", "[B]" the end is 3 and the key goes in at
        // 2.
        size_t at = range.end;
        while (at > range.header + 1 && Trim(ini.lines[at - 1]).empty()) --at;
        ini.lines.insert(ini.lines.begin() + static_cast<ptrdiff_t>(at), std::string(k) + "=" + value);
    } else {
        // Sets a new section off with one blank line, unless the file is empty or already ends
        // with one.
        if (!ini.lines.empty() && !Trim(ini.lines.back()).empty()) ini.lines.emplace_back();
        ini.lines.push_back("[" + std::string(Trim(section)) + "]");
        ini.lines.push_back(std::string(k) + "=" + value);
    }
    return Write(path, ini) ? TRUE : FALSE;
}

}  // namespace

extern "C" {

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size, LPCSTR file) {
    return GetString(section, key, def, buf, size, ProfilePath(file));
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file) {
    return GetInt(section, key, def, ProfilePath(file));
}

// Each call reads and rewrites the file anew; nothing is cached between calls, so a later read
// sees the change directly.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    return WriteString(section, key, value, ProfilePath(file));
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size) {
    return GetString(section, key, def, buf, size, ProfilePath(kWinIni));
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int def) { return GetInt(section, key, def, ProfilePath(kWinIni)); }

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WriteString(section, key, value, ProfilePath(kWinIni));
}

}  // extern "C"
