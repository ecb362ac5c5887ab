// The script reader and the statement scanner.
#include "script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "afx/afx.h"

namespace narvel {

namespace {

// Cuts statements out of a script file and splits a statement's text into coded tokens.
// CScriptFile hands out one statement per ReadStatement and keeps its buffer, quote and comment
// state in members, so a call resumes after the ';' that ended the one before. CScriptTokenizer
// scans the text given to SetText, from one position that NextToken and NextWord both move, so the
// two can be mixed on one statement.
constexpr char kSingles[] = "!@#$%^&*()-+=~`';:,<>.?/\\|[]{}";
// The index plus one must equal the kTok constant: "IMPORT" at 0 gives kTokImport (1), "OFF" at 10
// gives kTokOff (11). The words must be in capitals, because SameWord raises only the scanned
// word.
constexpr const char* kKeywords[] = {"IMPORT", "EXPORT", "CREATE",       "TABLE", "ONDBERROR", "CONTINUE",
                                     "REPORT", "STOP",   "SUBSTITUTION", "ON",    "OFF"};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool SameWord(const std::string& word, const char* keyword) {
    size_t n = std::strlen(keyword);
    if (word.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != keyword[i]) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- scanner

void CScriptTokenizer::SetText(const std::string& text) {
    m_text = text;
    m_position = 0;
    m_token.clear();
    m_set = true;
}

int16_t CScriptTokenizer::NextToken(std::string* out) {
    m_token.clear();
    while (m_position < m_text.size() && IsBlank(m_text[m_position])) ++m_position;
    int16_t code = kTokEnd;
    if (m_position < m_text.size()) {
        char c = m_text[m_position];
        // strchr also finds the terminating zero, so a zero byte has to be ruled out first. The
        // characters' own codes start at 33 for '!', clear of the token codes up to 14.
        if (c != '\0' && std::strchr(kSingles, c)) {
            m_token = c;
            ++m_position;
            code = static_cast<unsigned char>(c);
        } else if (c == '"') {
            size_t close = m_text.find('"', m_position + 1);
            if (close == std::string::npos) {
                m_token = m_text.substr(m_position + 1);
                m_position = m_text.size();
            } else {
                m_token = m_text.substr(m_position + 1, close - m_position - 1);
                m_position = close + 1;
                code = kTokQuoted;
            }
        } else {
            size_t start = m_position;
            while (m_position < m_text.size() && (IsLetter(m_text[m_position]) || IsDigit(m_text[m_position])))
                ++m_position;
            m_token = m_text.substr(start, m_position - start);
            if (!m_token.empty()) {
                code = IsDigit(m_token[0]) ? kTokNumber : kTokWord;
                for (int16_t k = 0; k < static_cast<int16_t>(std::size(kKeywords)); ++k) {
                    if (SameWord(m_token, kKeywords[k])) {
                        code = static_cast<int16_t>(k + 1);
                        break;
                    }
                }
            }
        }
    }
    if (out) *out = m_token;
    return code;
}

// Stops at blanks alone, so data/in.txt comes back whole, where NextToken would give data, /, in,
// . and txt.
int16_t CScriptTokenizer::NextWord(std::string* out) {
    m_token.clear();
    while (m_position < m_text.size() && IsBlank(m_text[m_position])) ++m_position;
    size_t start = m_position;
    while (m_position < m_text.size() && !IsBlank(m_text[m_position])) ++m_position;
    m_token = m_text.substr(start, m_position - start);
    if (out) *out = m_token;
    return m_token.empty() ? kTokEnd : kTokWord;
}

// ---------------------------------------------------------------- script file

CScriptFile::~CScriptFile() { Close(); }

void CScriptFile::Reset() {
    m_count = m_position = 0;
    m_inQuote = m_inComment = false;
    m_previous = 0;
}

int16_t CScriptFile::Open(const std::string& fileName) {
    Close();
    int fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        AfxMessageBox("Unable to Open Script File", MB_OK);
        return -1;
    }
    m_fd = fd;
    m_fileName = fileName;
    Reset();
    m_open = true;
    return 0;
}

int16_t CScriptFile::Close() {
    if (!m_open) return -1;
    ::close(m_fd);
    m_fd = -1;
    m_open = false;
    m_fileName.clear();
    Reset();
    return 0;
}

bool CScriptFile::Append(const std::string& text) {
    if (!m_open) return false;
    // The descriptor stands past the bytes already buffered, not at m_position. Putting it back
    // lets the next read go on where the last one ended, and the appended text is read in its
    // turn.
    off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    if (position < 0 || ::lseek(m_fd, 0, SEEK_END) < 0) return false;
    bool written = ::write(m_fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::lseek(m_fd, position, SEEK_SET) >= 0 && written;
}

int16_t CScriptFile::ReadStatement(std::string* out) {
    if (!m_open) return -1;
    // The statement is gathered in a work buffer of the reader's size that
    // goes into the caller's text whenever it fills.
    std::string work;
    work.reserve(sizeof m_buffer);
    auto flush = [&] {
        out->append(work);
        work.clear();
    };
    auto store = [&](char c) {
        // Flushing before the character is added leaves at least that one in the work buffer. If
        // '/' fills it and '*' follows, the second unstore finds the '/' in `out`.
        if (work.size() == sizeof m_buffer) flush();
        work += c;
    };
    // Takes back the last stored character, from the caller's text when the
    // work buffer was flushed just after it.
    auto unstore = [&] {
        if (!work.empty()) {
            work.pop_back();
        } else if (!out->empty()) {
            out->pop_back();
        }
    };
    for (;;) {
        if (m_position >= m_count) {
            ssize_t n = m_fd >= 0 ? ::read(m_fd, m_buffer, sizeof m_buffer) : 0;
            // A read error ends the script as the end of the file does; IsOpen then turns false
            // without a call to Close.
            if (n <= 0) {
                flush();
                ::close(m_fd);
                m_fd = -1;
                m_open = false;
                m_fileName.clear();
                Reset();
                return -1;
            }
            m_count = static_cast<int32_t>(n);
            m_position = 0;
        }
        char c = m_buffer[m_position++];
        store(c);
        // A doubled apostrophe flips the flag twice, so 'it''s' ends outside the quotes.
        if (c == '"' || c == '\'') m_inQuote = !m_inQuote;
        if (c == '\n' || c == '\r') {
            m_inComment = false;
            m_previous = c;
            continue;
        }
        if (c == '#' && !m_inQuote && !m_inComment) {
            m_inComment = true;
        } else if (c == '*' && m_previous == '/' && !m_inComment) {
            m_inComment = true;
            unstore();  // the '*'
            unstore();  // the '/'
            m_previous = c;
            continue;
        } else if (c == '/' && m_previous == '*') {
            unstore();  // the '/'
            // Inside a comment the '*' was already dropped when it was read, so only the '/' had
            // to be taken back.
            if (m_inComment) {
                m_inComment = false;
            } else {
                unstore();  // the '*' before it
            }
            continue;
        } else if (c == '-' && m_previous == '-' && !m_inQuote && !m_inComment) {
            m_inComment = true;
            unstore();  // this '-'
            unstore();  // the first '-'
            m_previous = c;
            continue;
        }
        m_previous = c;
        if (m_inComment) {
            // This also drops the '#' that has just opened a comment.
            unstore();
            continue;
        }
        if (c == ';' && !m_inQuote) {
            unstore();
            flush();
            return 0;
        }
    }
}

}  // namespace narvel
