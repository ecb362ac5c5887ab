// Path names split into drive, directory, file name and extension, with the
// extension replaceable. Both "/" and "\" separate directories, so Linux paths
// and DOS paths with a drive letter ("C:\DIR\NAME.EXT") parse alike.
#pragma once

#include <cstdint>

#include "kvcommon/textbuf.h"

struct PathName {
    TextBuf result;               // receives the parts asked for
    TextBuf path;                 // the path, trimmed
    int16_t directoryMark = -1;   // first separator (2 after a drive), -1 without a directory
    int16_t nameStart = 0;        // index of the file name
    int16_t extensionStart = -1;  // index after the ".", -1 without an extension
    int16_t drive = -1;           // 0 when the path begins with a drive letter and ":"
};

inline constexpr int16_t kPathMalformed = -1;

// Stores and splits `text` (null counts as empty). Returns the trimmed length,
// or -1 when the path is empty or malformed.
int16_t PathNameParse(PathName* path, const char* text);
// 0 with the extension in path->result, or -1 with an empty result when none.
int16_t PathNameGetExtension(PathName* path);
// Removes the old extension with its "." and, when `extension` is given,
// appends "." and it. Returns 0.
int16_t PathNameSetExtension(PathName* path, const char* extension);
// 0 with the whole path in path->result, -1 when memory fails.
int16_t PathNameGetFull(PathName* path);
// 1 when a file of that path exists, else 0.
int16_t PathNameExists(PathName* path);
