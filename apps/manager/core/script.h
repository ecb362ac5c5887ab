// The manager's script reader: a file of SQL statements read one statement
// at a time, with comments dropped and quotes kept, and the scanner that
// tells the manager's own statements from those of the database.
#pragma once

#include <cstdint>
#include <string>

namespace narvel {

// Token codes of the scanner.
inline constexpr int16_t kTokEnd = -1, kTokImport = 1, kTokExport = 2, kTokCreate = 3, kTokTable = 4, kTokOnDbError = 5,
                         kTokContinue = 6, kTokReport = 7, kTokStop = 8, kTokSubstitution = 9, kTokOn = 10,
                         kTokOff = 11, kTokQuoted = 12, kTokWord = 13, kTokNumber = 14;

class CScriptTokenizer {
public:
    void SetText(const std::string& text);
    // The next token and its code; a single character comes back with its
    // own code.
    int16_t NextToken(std::string* out);
    // The next run of non-blank characters (kTokWord), or kTokEnd.
    int16_t NextWord(std::string* out);
    const std::string& LastToken() const { return m_token; }

private:
    std::string m_text;
    size_t m_position = 0;
    std::string m_token;
    bool m_set = false;
};

class CScriptFile {
public:
    CScriptFile() = default;
    ~CScriptFile();
    CScriptFile(const CScriptFile&) = delete;
    CScriptFile& operator=(const CScriptFile&) = delete;

    // Opens the script for reading and writing; a file that cannot be
    // opened so is reported to the user and the reader stays closed.
    int16_t Open(const std::string& fileName);
    // 0 when a statement ended with ';', -1 at the end of the file (the
    // text after the last ';' is handed out, but is no statement) or when
    // no script is open.
    int16_t ReadStatement(std::string* out);
    int16_t Close();
    bool IsOpen() const { return m_open; }
    const std::string& FileName() const { return m_fileName; }
    // Writes `text` at the end of the file and reads on where it was.
    bool Append(const std::string& text);

private:
    void Reset();
    std::string m_fileName;
    char m_buffer[1024] = {};
    int32_t m_count = 0, m_position = 0;
    bool m_inQuote = false, m_inComment = false;
    char m_previous = 0;
    bool m_open = false;
    int m_fd = -1;
};

}  // namespace narvel
