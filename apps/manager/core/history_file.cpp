// The statement history file and the log file.
#include "history_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace narvel {

namespace {

// Keeps executed statements as a chain of records in a temporary file, and appends timed entries
// to a log. A record is an 8-byte header, holding the start of the previous record and the end of
// this one as little-endian 32-bit numbers, followed by the text. The end of one record is the
// start of the next, so Previous follows the first number and Next the second. Open must succeed
// first: until then Append, the walking calls and Reset return -1.
void PutU32(unsigned char* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The bytes are widened to unsigned before the shift; as plain int, a top byte of 0x80 or more
// would overflow when shifted by 24.
uint32_t GetU32(const unsigned char* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

}  // namespace

CHistoryFile::CHistoryFile() = default;

void CHistoryFile::MakeName() {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    // A unique name reserved now; the file itself is made by Open, readable
    // by its owner only, since statements may carry data.
    std::string pattern = dir + "/_ZOVHistXXXXXX";
    // mkstemp writes the final name over the X characters in place. If it fails name_ stays empty,
    // which Open reports as -1.
    int fd = mkstemp(pattern.data());
    if (fd >= 0) {
        close(fd);
        name_ = pattern;
        deleteAtClose_ = true;
    }
}

CHistoryFile::~CHistoryFile() { CloseAndDelete(); }

int16_t CHistoryFile::Open() {
    if (name_.empty()) MakeName();
    if (name_.empty()) return -1;
    if (file_) std::fclose(file_);
    int fd = open(name_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    // fdopen does not truncate, even with "w+b"; the old contents go through O_TRUNC above.
    file_ = fd >= 0 ? fdopen(fd, "w+b") : nullptr;
    if (!file_) {
        if (fd >= 0) close(fd);
        return -1;
    }
    deleteAtClose_ = true;
    current_ = last_ = 0;
    count_ = index_ = 0;
    return 0;
}

int16_t CHistoryFile::Append(const std::string& text) {
    if (!file_) return -1;
    // Previous and Next leave the position inside the file, and a stream open for update needs a
    // seek between reading and writing.
    std::fseek(file_, 0, SEEK_END);
    uint32_t start = static_cast<uint32_t>(std::ftell(file_));
    unsigned char header[8];
    // The first record links to itself, since last_ is still 0. Texts of 5 and 3 bytes give
    // records at 0 and 13 with headers {0, 13} and {0, 24}.
    PutU32(header, last_);
    PutU32(header + 4, start + 8 + static_cast<uint32_t>(text.size()));
    current_ = last_ = start;
    std::fwrite(header, 1, 8, file_);
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
    ++count_;
    index_ = count_;
    return 1;
}

bool CHistoryFile::ReadHeader(uint32_t at, uint32_t* previous, uint32_t* end) {
    unsigned char header[8];
    if (std::fseek(file_, at, SEEK_SET) != 0 || std::fread(header, 1, 8, file_) != 8) return false;
    *previous = GetU32(header);
    *end = GetU32(header + 4);
    return true;
}

// Does not seek: it reads from where ReadHeader left the file, so it must directly follow
// ReadHeader for the same record. The length check keeps the unsigned subtraction from wrapping.
bool CHistoryFile::ReadText(uint32_t at, uint32_t end, std::string* text) {
    if (end < at + 8) return false;
    text->assign(end - at - 8, '\0');
    return text->empty() || std::fread(text->data(), 1, text->size(), file_) == text->size();
}

int16_t CHistoryFile::Previous(std::string* text) {
    if (!file_) return -1;
    uint32_t previous, end, p2, end2;
    if (!ReadHeader(current_, &previous, &end) || !ReadHeader(previous, &p2, &end2) ||
        !ReadText(previous, end2, text)) {
        // A failed step puts the walk back on the newest statement.
        current_ = last_;
        return -1;
    }
    current_ = previous;
    // The position counts from 1 and stays there, because stepping back from the first record
    // reads that record again.
    if (index_ >= 2) --index_;
    return 1;
}

int16_t CHistoryFile::Next(std::string* text) {
    if (!file_) return -1;
    uint32_t previous, end, p2, end2;
    // On the newest record end is the end of the file, so the second header cannot be read and the
    // call returns -1. Success is 0 here but 1 in Previous; callers test for not negative.
    if (!ReadHeader(current_, &previous, &end) || !ReadHeader(end, &p2, &end2) || !ReadText(end, end2, text)) {
        current_ = last_;
        return -1;
    }
    current_ = end;
    if (index_ < count_) ++index_;
    return 0;
}

int16_t CHistoryFile::Reset() {
    if (!file_) return -1;
    std::fflush(file_);
    if (ftruncate(fileno(file_), 0) != 0) return -1;
    // Truncating does not move the position, and a Next that ran off the end may have left the
    // end-of-file mark set; rewind clears both.
    std::rewind(file_);
    current_ = last_ = 0;
    count_ = index_ = 0;
    return 0;
}

// Keeps name_ and deleteAtClose_, so CloseAndDelete can still remove the file afterwards and a
// later Open uses the same name.
int16_t CHistoryFile::Close() {
    if (!file_) return -1;
    std::fclose(file_);
    file_ = nullptr;
    current_ = last_ = 0;
    count_ = 0;
    return 0;
}

void CHistoryFile::CloseAndDelete() {
    if (file_) Close();
    if (deleteAtClose_ && !name_.empty()) unlink(name_.c_str());
    deleteAtClose_ = false;
}

std::string LogEntry(const std::string& statement, std::time_t start, std::time_t end) {
    auto format = [](std::time_t t) {
        char buf[128] = {};
        std::tm local{};
        localtime_r(&t, &local);
        std::strftime(buf, sizeof buf, "%c", &local);
        return std::string(buf);
    };
    return "\r\n-- Start Time  " + format(start) + "\r\n" + "\r\n" + statement + " ; " + "\r\n" + "-- End Time   " +
           format(end) + "\r\n";
}

bool AppendLogEntry(const std::string& path, const std::string& statement, std::time_t start, std::time_t end) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return false;
    std::string entry = LogEntry(statement, start, end);
    bool ok = std::fwrite(entry.data(), 1, entry.size(), f) == entry.size();
    // fclose comes first in the test so that the file is closed even after a short write; it also
    // reports a failure in writing out the buffer.
    return std::fclose(f) == 0 && ok;
}

}  // namespace narvel
