// The statement history: a temporary file of the statements executed since
// the last connect, walked back and forth by Prev and Next Command; and the
// log file that each executed statement is appended to while Log On is set.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace narvel {

class CHistoryFile {
public:
    // The file name is made once, at the first Open, in the temporary folder
    // with the prefix "_ZOVHist": constructing touches no file.
    CHistoryFile();
    ~CHistoryFile();
    CHistoryFile(const CHistoryFile&) = delete;
    CHistoryFile& operator=(const CHistoryFile&) = delete;
    int16_t Open();
    int16_t Append(const std::string& text);
    int16_t Next(std::string* text);
    int16_t Previous(std::string* text);
    int16_t Reset();
    int16_t Close();
    void CloseAndDelete();
    uint32_t GetCount() const { return count_; }
    uint32_t GetIndex() const { return index_; }
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& FileName() const { return name_; }

private:
    void MakeName();
    bool ReadHeader(uint32_t at, uint32_t* previous, uint32_t* end);
    bool ReadText(uint32_t at, uint32_t end, std::string* text);
    std::string name_;
    std::FILE* file_ = nullptr;
    uint32_t current_ = 0, last_ = 0;
    uint32_t count_ = 0, index_ = 0;
    bool deleteAtClose_ = false;
};

// The three pieces of a log entry for `statement`, its start and end times
// in the locale's "%c" form.
std::string LogEntry(const std::string& statement, std::time_t start, std::time_t end);
// Appends the entry to the file (created when missing); false when it can be
// neither opened nor created.
bool AppendLogEntry(const std::string& path, const std::string& statement, std::time_t start, std::time_t end);

}  // namespace narvel
