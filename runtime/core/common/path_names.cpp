// Splitting path names and replacing their extension.
#include "kvcommon/path_names.h"

#include "kvcommon/farstr.h"
#include "win/kernel.h"

// Splits a path in one left-to-right pass into marks that index the trimmed buffer: the start of
// the name, the first separator, the character after the last dot and a drive flag. The extension
// calls work from these marks instead of scanning again, so a parse has to come first. Extension
// and full path are handed out through one shared result buffer, so the next such call replaces
// the text.
int16_t PathNameParse(PathName* p, const char* text) {
    if (TextBufSet(&p->path, text ? text : "") < 0) return kPathMalformed;
    p->path.length = static_cast<int16_t>(StrTrim(p->path.text));
    p->nameStart = 0;
    p->directoryMark = -1;
    p->extensionStart = -1;
    p->drive = -1;
    const char* s = p->path.text;
    int32_t n = p->path.length;
    if (n == 0) return kPathMalformed;

    // Directories may hold dots ("~/.config", "./a", "v1.2/x"); the rules on
    // the dot apply to the last part, the file name, alone.
    bool malformedName = false;
    for (int32_t i = 0; i < n; ++i) {
        char c = s[i];
        if (c == '.') {
            // A second dot in the name, or a dot in front of it, marks it as malformed: "a.b.c"
            // and ".rc" fail, while "v1.2/x" passes because the separator clears the flag.
            if (p->extensionStart >= 0 || i == p->nameStart) malformedName = true;
            p->extensionStart = static_cast<int16_t>(i + 1);
        } else if (c == '/' || c == '\\') {
            malformedName = false;
            p->extensionStart = -1;
            p->nameStart = static_cast<int16_t>(i + 1);
            if (p->directoryMark < 0) p->directoryMark = static_cast<int16_t>(i);
        } else if (c == ':') {
            if (i != 1 || p->drive == 0) return kPathMalformed;
            p->drive = 0;
            p->directoryMark = 2;
            p->nameStart = 2;
        }
    }
    if (malformedName) return kPathMalformed;
    // A single separator in front of the name leaves no directory part but the root.
    if (p->directoryMark >= 0 && p->nameStart == p->directoryMark + 1) p->directoryMark = -1;

    if (p->nameStart >= n) return kPathMalformed;
    if (p->extensionStart >= 0 && p->extensionStart - 1 <= p->nameStart) return kPathMalformed;
    // For "c:a.txt" both marks are 2, and 2 >= 1 rejects a drive with no separator behind it.
    if (p->directoryMark >= 0 && p->directoryMark >= p->nameStart - 1) return kPathMalformed;
    if (p->drive == 0 && p->nameStart != 3 && p->directoryMark != 2) return kPathMalformed;
    return static_cast<int16_t>(n);
}

int16_t PathNameGetExtension(PathName* p) {
    if (p->extensionStart < 0 || !p->path.text) {
        TextBufSet(&p->result, "");
        return -1;
    }
    TextBufSet(&p->result, p->path.text + p->extensionStart);
    return 0;
}

int16_t PathNameSetExtension(PathName* p, const char* extension) {
    if (p->extensionStart > 0) TextBufDelete(&p->path, p->extensionStart - 1, -1);
    if (extension) {
        // The length is read before the dot goes in, hence the + 1: "a" gives 2.
        p->extensionStart = static_cast<int16_t>(p->path.length + 1);
        TextBufAppend(&p->path, ".");
        TextBufAppend(&p->path, extension);
    } else {
        p->extensionStart = -1;
    }
    return 0;
}

int16_t PathNameGetFull(PathName* p) { return TextBufSet(&p->result, p->path.c_str()) < 0 ? -1 : 0; }

int16_t PathNameExists(PathName* p) {
    if (!p->path.text || p->path.length == 0) return 0;
    OFSTRUCT of{};
    return OpenFile(p->path.text, &of, OF_EXIST) == HFILE_ERROR ? 0 : 1;
}
