// Temporary files: "<dir>/<pre><hex>.TMP" in $TMPDIR (else /tmp), created
// exclusively so that two callers never get the same file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "kernel_internal.h"

namespace {

constexpr size_t kPrefixLength = 3;
constexpr BYTE kTempDrive = 'C';

std::string TempName(const std::string& dir, LPCSTR prefix, UINT number) {
    std::string pre = prefix ? std::string(prefix).substr(0, kPrefixLength) : std::string();
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(number));
    return dir + "/" + pre + hex + ".TMP";
}

// Makes a new temporary file exclusively, so that two callers never get the
// same file, and leaves it open in `flags` mode in *file; 0 when none can be made.
UINT CreateTemp(LPCSTR prefix, int flags, LPSTR out, HFILE* file) {
    std::string dir = win::TempDirectory();
    // Numbers go round from where the last call stopped, so that a run of
    // calls does not probe the same taken names again and again.
    static UINT next = static_cast<UINT>((getpid() * 2654435761u) >> 16);
    for (unsigned tries = 0; tries < 0x10000; ++tries) {
        UINT number = next++;
        if (number == 0) continue;
        std::string name = TempName(dir, prefix, number);
        if (name.size() >= win::kMaxPathName) return 0;
        int fd = open(name.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            win::detail::SetLastFileError(win::DosErrorFromErrno(errno));
            return 0;
        }
        if (out) win::detail::CopyTruncated(name, out, static_cast<int>(win::kMaxPathName));
        *file = fd;
        return number;
    }
    win::detail::SetLastFileError(win::kDosCannotMake);
    return 0;
}

}  // namespace

namespace win {

std::string TempDirectory() {
    const char* dir = std::getenv("TMPDIR");
    std::string out = (dir && *dir) ? dir : "/tmp";
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

HFILE OpenNewTempFile(LPCSTR prefix, LPSTR out) {
    HFILE file = HFILE_ERROR;
    if (CreateTemp(prefix, O_RDWR, out, &file) == 0) return HFILE_ERROR;
    win::detail::SetLastFileError(win::kDosOk);
    return file;
}

}  // namespace win

extern "C" {

UINT GetTempFileName(BYTE, LPCSTR prefix, UINT unique, LPSTR out) {
    if (unique != 0) {
        std::string name = TempName(win::TempDirectory(), prefix, unique);
        if (name.size() >= win::kMaxPathName) return 0;
        if (out) win::detail::CopyTruncated(name, out, static_cast<int>(win::kMaxPathName));
        return unique;
    }
    HFILE file = HFILE_ERROR;
    UINT number = CreateTemp(prefix, O_WRONLY, out, &file);
    if (number != 0) close(file);
    return number;
}

BYTE GetTempDrive(char) { return kTempDrive; }

}  // extern "C"
