// File I/O over Linux file descriptors (an HFILE is the descriptor), with the
// DOS error numbers of Windows' file calls, and OpenFile with its styles.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <map>
#include <vector>

#include "kernel_internal.h"

namespace {

// Errors are kept per task, so a failure in one task does not overwrite what another reads back.
// The map lives on the heap and is never destroyed, so file calls made during static destruction
// still find it.
std::map<HTASK, UINT>& LastErrors() {
    static auto* errors = new std::map<HTASK, UINT>;
    return *errors;
}

// Takes the errno value as an argument, so it is captured before later calls can change it. The -1
// returned also serves the callers that return long or LONG.
HFILE Fail(int err) {
    win::detail::SetLastFileError(win::DosErrorFromErrno(err));
    return HFILE_ERROR;
}

// Looks at the low two bits only, so other style bits may stay in mode. The unnamed fourth value,
// 3, opens for reading.
int AccessFlags(int mode) {
    switch (mode & 0x3) {
    case OF_WRITE:
        return O_WRONLY;
    case OF_READWRITE:
        return O_RDWR;
    default:
        return O_RDONLY;
    }
}

// DOS opens files, never directories.
HFILE OpenDescriptor(const std::string& path, int flags, mode_t mode = 0666) {
    // The mode matters only when O_CREAT makes a new file, and the process umask still applies to
    // it.
    int fd = open(path.c_str(), flags | O_CLOEXEC, mode);
    if (fd < 0) return Fail(errno);
    struct stat st {};
    // Linux lets a directory be opened for reading, so it has to be detected afterwards. EISDIR
    // gives the same access-denied error that opening it for writing would.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return Fail(EISDIR);
    }
    win::detail::SetLastFileError(win::kDosOk);
    return fd;
}

// Repeats short reads until count is reached or the file ends, so a result below count means end
// of file. An error gives -1 even if earlier rounds already filled part of buf.
long ReadAll(HFILE file, void* buf, long count) {
    if (count < 0) return Fail(EINVAL);
    auto* p = static_cast<char*>(buf);
    long done = 0;
    while (done < count) {
        ssize_t n = read(file, p + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(errno);
        if (n == 0) break;
        done += n;
    }
    return done;
}

long WriteAll(HFILE file, const void* buf, long count) {
    if (count < 0) return Fail(EINVAL);
    if (count == 0) {
        // As in DOS, writing nothing cuts (or extends) the file at the current position.
        off_t at = lseek(file, 0, SEEK_CUR);
        if (at < 0 || ftruncate(file, at) != 0) return Fail(errno);
        return 0;
    }
    const auto* p = static_cast<const char*>(buf);
    long done = 0;
    while (done < count) {
        ssize_t n = write(file, p + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Bytes already written are reported as a short count and the last error stays
            // unchanged: if 60 of 100 bytes go out before the disk fills, the result is 60. The
            // error is recorded only when nothing was written.
            if (done > 0) break;
            return Fail(errno);
        }
        done += n;
    }
    return done;
}

// Works on the text alone, so the file need not exist and symbolic links are not resolved. With
// /home/u as current directory, "a/../b.txt" becomes "/home/u/b.txt". If the current directory
// cannot be read, the path stays relative.
std::string FullPath(const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_relative()) {
        std::error_code ec;
        std::filesystem::path cwd = std::filesystem::current_path(ec);
        if (!ec) p = cwd / p;
    }
    return p.lexically_normal().string();
}

// Windows looked for a bare file name in the current directory, the Windows
// directory, the system directory and the program's directory.
std::string SearchBareName(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    std::vector<std::string> dirs{".", win::SettingsDirectory(), win::LibraryDirectory()};
    char exe[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string program(exe, static_cast<size_t>(n));
        dirs.push_back(program.substr(0, program.rfind('/')));
    }
    for (const auto& dir : dirs) {
        std::string candidate = dir + "/" + name;
        // Tests existence only, not permission or file type; the first directory with a match
        // wins.
        if (access(candidate.c_str(), F_OK) == 0) return candidate;
    }
    // The unchanged name lets the caller's own open or unlink report the missing file.
    return name;
}

}  // namespace

namespace win {

// Several errno values share one DOS error, so the mapping cannot be reversed. Values not listed
// become the general failure.
UINT DosErrorFromErrno(int err) {
    switch (err) {
    case 0:
        return kDosOk;
    case ENOENT:
        return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
        return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
        return kDosAccessDenied;
    case EBADF:
        return kDosInvalidHandle;
    case ENOMEM:
        return kDosNotEnoughMemory;
    case EINVAL:
        return kDosInvalidAccess;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kDosDiskFull;
    case EEXIST:
        return kDosFileExists;
    default:
        return kDosGeneralFailure;
    }
}

UINT LastFileError() {
    auto& errors = LastErrors();
    // Uses find rather than operator[], so asking does not add an entry for a task that has had no
    // file call.
    auto it = errors.find(GetCurrentTask());
    return it == errors.end() ? static_cast<UINT>(kDosOk) : it->second;
}

}  // namespace win

namespace win::detail {

void SetLastFileError(UINT error) { LastErrors()[GetCurrentTask()] = error; }

}  // namespace win::detail

extern "C" {

HFILE _lopen(LPCSTR path, int mode) {
    if (!path || !*path) return Fail(ENOENT);
    return OpenDescriptor(path, AccessFlags(mode));
}

HFILE _lcreat(LPCSTR path, int attributes) {
    if (!path || !*path) return Fail(ENOENT);
    // Attribute 1 makes the file read-only for later opens; this handle still writes.
    mode_t mode = (attributes & 1) ? 0444 : 0666;
    // The permission bits take effect only if the file is created here; an existing file is
    // truncated and keeps its own.
    return OpenDescriptor(path, O_RDWR | O_CREAT | O_TRUNC, mode);
}

UINT _lread(HFILE file, void* buf, UINT count) {
    long n = ReadAll(file, buf, count);
    // The failure value -1 narrows to 0xFFFF in the 16-bit result.
    return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

UINT _lwrite(HFILE file, const void* buf, UINT count) {
    long n = WriteAll(file, buf, count);
    return n < 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(n);
}

long _hread(HFILE file, void* buf, long count) { return ReadAll(file, buf, count); }

long _hwrite(HFILE file, const void* buf, long count) { return WriteAll(file, buf, count); }

LONG _llseek(HFILE file, LONG offset, int origin) {
    int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    // An unknown origin has been mapped to SEEK_SET above, but is rejected here before any seek
    // happens.
    if (origin < 0 || origin > 2) return Fail(EINVAL);
    off_t at = lseek(file, offset, whence);
    if (at < 0) return Fail(errno);
    // off_t can hold positions that LONG cannot, so anything above 2147483647 is reported as an
    // error instead of being cut to a wrong number.
    if (at > INT32_MAX) return Fail(EFBIG);
    return static_cast<LONG>(at);
}

HFILE _lclose(HFILE file) {
    if (close(file) != 0) return Fail(errno);
    return 0;
}

HFILE OpenFile(LPCSTR path, OFSTRUCT* of, UINT style) {
    OFSTRUCT scratch{};
    if (!of) of = &scratch;
    // The name must be copied before the structure is cleared below, because OF_REOPEN takes it
    // from that same structure. Reopening without a structure reads the empty scratch one and
    // fails as an empty name.
    std::string name = (style & OF_REOPEN) ? std::string(of->szPathName) : std::string(path ? path : "");
    *of = OFSTRUCT{};
    of->cBytes = static_cast<BYTE>(sizeof(OFSTRUCT) > 255 ? 255 : sizeof(OFSTRUCT));
    of->fFixedDisk = 1;
    // Records the error both in the caller's structure and as the task's last error, so the two
    // agree.
    auto failWith = [of](UINT error) {
        of->nErrCode = error;
        win::detail::SetLastFileError(error);
        return HFILE_ERROR;
    };
    if (name.empty()) return failWith(win::kDosPathNotFound);
    // A file to be created is not searched for, so a bare name lands in the current directory
    // instead of truncating a namesake found elsewhere.
    if (!(style & (OF_CREATE | OF_PARSE))) name = SearchBareName(name);
    std::string full = FullPath(name);
    // Using >= keeps room for the terminator, so an overlong path fails here and is never stored
    // truncated.
    if (full.size() >= sizeof of->szPathName) return failWith(win::kDosPathNotFound);
    win::detail::CopyTruncated(full, of->szPathName, sizeof of->szPathName);
    if (style & OF_PARSE) return 0;

    if (style & OF_DELETE) {
        if (unlink(full.c_str()) != 0) return failWith(win::DosErrorFromErrno(errno));
        win::detail::SetLastFileError(win::kDosOk);
        return 1;
    }
    int flags = AccessFlags(static_cast<int>(style));
    // Creation opens for reading and writing unless write-only was asked for, so plain read access
    // is widened too.
    if (style & OF_CREATE) flags = ((style & 0x3) == OF_WRITE ? O_WRONLY : O_RDWR) | O_CREAT | O_TRUNC;
    HFILE fd = OpenDescriptor(full, flags);
    // OpenDescriptor has already translated errno into the last error; it is read back here to
    // fill nErrCode.
    if (fd == HFILE_ERROR) return failWith(win::LastFileError());
    if (style & OF_EXIST) {
        // Only the answer counts; the file is closed again, as Windows did.
        close(fd);
        // The 1 means success and is not a descriptor, so the caller has nothing to close.
        return 1;
    }
    return fd;
}

}  // extern "C"
