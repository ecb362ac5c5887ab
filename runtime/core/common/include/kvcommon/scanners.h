// The three small scanners of the common object framework: command-line
// switches, separator-delimited items with quoted strings and bracketed groups,
// and a file scanner that feeds the item tokenizer from a file in chunks.
// Results are run-time codes: -300 marks the end of the text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvcommon/textbuf.h"
#include "win/windef.h"

inline constexpr int16_t kScanEnd = -300;
inline constexpr int16_t kScanError = -1;

// ---------------------------------------------------------------- command line
// The option-letter list is a string of letters, each followed by ":" when the
// option takes an argument ("fh:").
struct CmdLineScanner {
    TextBuf argument;  // the switch's argument or the positional word
    int16_t tokenStart = 0;
    int16_t position = 0;
    char option = 0;         // the last option letter found
    int16_t positional = 0;  // positional words seen so far
    const char* text = nullptr;
    const char* options = nullptr;
};

inline constexpr int16_t kCmdLineMaxPositional = 9;

void CmdLineInit(CmdLineScanner* scanner, const char* text, const char* options);
// Restarts at the beginning when `next` is 0, then reads the next option.
int16_t CmdLineGetOpt(CmdLineScanner* scanner, int16_t next);
// The option letter as written in the list; '1'..'9' for the first nine
// positional words ('0' when `switches` is 0); -1 for an unknown switch, a
// missing argument or a tenth positional word; -300 at the end. The argument or
// the positional word is left in scanner->argument.
int16_t CmdLineNextOption(CmdLineScanner* scanner, int16_t switches);

// ---------------------------------------------------------------- tokenizer
enum TokenCode : int16_t {
    kTokSingleQuoted = 100,
    kTokWord = 101,
    kTokSeparator = 102,
    kTokGroup = 103,
    kTokDoubleQuoted = 104,
    kTokDelimiter = 200,
    kTokEmptyItem = 800,
};

inline constexpr const char* kDefaultDelimiters = "+-*/=><(";

struct Tokenizer {
    TextBuf token;
    int16_t tokenStart = 0;
    int16_t position = 0;
    int16_t stripCount = 0;  // bracket pairs that enclose the whole last group
    char separator = ',';
    char lastDelimiter = 0;  // last delimiter, quote or opening bracket
    char closing = 0;        // closing bracket of the last group
    const char* text = nullptr;
    int32_t textLength = 0;  // characters scanned: the text's first 32767
    const char* delimiters = kDefaultDelimiters;
};

void TokenizerInit(Tokenizer* tokenizer, const char* text, char separator, const char* delimiters);
// Finds the next token and moves past it: one of TokenCode, -300 or -1.
int16_t TokenizerClassify(Tokenizer* tokenizer);
// The next token's text (strings unquoted, groups without their enclosing
// brackets) into tokenizer->token; *delimiter receives the delimiter, quote or
// opening bracket. `trim` cuts trailing white space.
int16_t TokenizerNextToken(Tokenizer* tokenizer, char* delimiter, int16_t trim);
// One separator-delimited item: a single token as TokenizerNextToken gives it
// (with `oneLevel`, at most one bracket level stripped), several tokens as their
// raw text with code 101, an empty item as 800; -1 for an unclosed string or
// group, -300 at the end.
int16_t TokenizerNextItem(Tokenizer* tokenizer, char* delimiter, int16_t trim, int16_t oneLevel);
// The items of a `separator`-delimited list as TokenizerNextItem gives them
// (trailing white space cut, one bracket level stripped, an empty item as ""),
// up to the end or to an unclosed string or group.
std::vector<std::string> TokenizerItems(const char* text, char separator = ',');

// ---------------------------------------------------------------- file scanner
inline constexpr int32_t kFileScanChunk = 4096;

struct FileScanner {
    Tokenizer tokenizer;
    char chunk[kFileScanChunk + 1] = {};
    int32_t filled = 0;  // bytes of the chunk read from the file
    HFILE file = HFILE_ERROR;
    bool endOfFile = false;
    bool crToSeparator = false;  // every CR read becomes ","
};

// Reads the first chunk of `file` and starts a tokenizer on it. Returns 0.
int16_t FileScannerOpen(FileScanner* scanner, HFILE file, char separator, int16_t crFlag);
// Reads one item into scanner->tokenizer.token (trimmed). 0, or -300 at the end.
int16_t FileScannerNext(FileScanner* scanner);
