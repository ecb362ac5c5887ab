// Temporary files: "<dir>/<pre><hex>.TMP" in $TMPDIR (else /tmp), created
// exclusively so that two callers never get the same file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// Numbers go round from where the last call stopped, so that a run of calls
// does not probe the same taken names again and again; the files made at once
// and the reserved names share them.
UINT NextNumber() {
    static UINT next = static_cast<UINT>((getpid() * 2654435761u) >> 16);
    return next++ & 0xFFFF;
}

// Makes a new temporary file exclusively, so that two callers never get the
// same file, and leaves it open in `flags` mode in *file; 0 when none can be made.
UINT CreateTemp(LPCSTR prefix, int flags, LPSTR out, HFILE* file) {
    std::string dir = win::TempDirectory();
    for (unsigned tries = 0; tries < 0x10000; ++tries) {
        UINT number = NextNumber();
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

// What a reserved handle refers to until its file is made: a file that
// reads as empty and cannot be written, so that a write that should have
// made the file first fails instead of vanishing.
int Placeholder() {
    static int fd = -1;
    if (fd < 0) fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    return fd;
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

HFILE ReserveTempFile(LPCSTR prefix, LPSTR out) {
    std::string dir = win::TempDirectory();
    int placeholder = Placeholder();
    if (placeholder < 0) {
        win::detail::SetLastFileError(win::DosErrorFromErrno(errno));
        return HFILE_ERROR;
    }
    for (unsigned tries = 0; tries < 0x10000; ++tries) {
        UINT number = NextNumber();
        if (number == 0) continue;
        std::string name = TempName(dir, prefix, number);
        if (name.size() >= win::kMaxPathName) break;
        // The folder is not asked whether the name is free (a lookup of a
        // name never seen costs a search of the folder): a name taken is
        // found when the file is made, which then takes another.
        int fd = fcntl(placeholder, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            win::detail::SetLastFileError(win::DosErrorFromErrno(errno));
            return HFILE_ERROR;
        }
        if (out) win::detail::CopyTruncated(name, out, static_cast<int>(win::kMaxPathName));
        win::detail::SetLastFileError(win::kDosOk);
        return fd;
    }
    win::detail::SetLastFileError(win::kDosCannotMake);
    return HFILE_ERROR;
}

BOOL MakeReservedTempFile(HFILE file, LPCSTR prefix, LPSTR name) {
    if (file < 0 || !name) {
        win::detail::SetLastFileError(win::kDosInvalidHandle);
        return FALSE;
    }
    int fd = name[0] ? open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
    if (fd < 0) {
        if (name[0] && errno != EEXIST) {
            win::detail::SetLastFileError(win::DosErrorFromErrno(errno));
            return FALSE;
        }
        char fresh[win::kMaxPathName] = "";
        if (CreateTemp(prefix, O_RDWR, fresh, &fd) == 0) return FALSE;
        std::memcpy(name, fresh, std::strlen(fresh) + 1);
    }
    int placed = dup3(fd, file, O_CLOEXEC);
    int err = errno;
    close(fd);
    if (placed < 0) {
        unlink(name);
        win::detail::SetLastFileError(win::DosErrorFromErrno(err));
        return FALSE;
    }
    win::detail::SetLastFileError(win::kDosOk);
    return TRUE;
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
