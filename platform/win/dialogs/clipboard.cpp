// The clipboard of the process: one open owner at a time, the blocks of each
// format (owned by the clipboard once set), and registered format names.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "../user/user_internal.h"
#include "win/clipboard.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace {

// Keeps clipboard blocks in a map from format number to handle, shared by the functions below
// through C(). A writer opens, empties, sets its blocks and closes; emptying makes the opener the
// owner, and closing passes new text to the display. A reader of CF_TEXT gets the display's text
// first when another client owns the selection.
struct Clip {
    bool open = false;
    HWND openBy = 0;
    HWND owner = 0;
    std::map<UINT, HANDLE> data;
    std::map<UINT, std::string> names;
    UINT nextFormat = 0xC000;
    // Text set while open goes to the X11 CLIPBOARD selection at close.
    bool textSet = false;
};

Clip& C() {
    static auto* c = new Clip;
    return *c;
}

// The text of another X client's CLIPBOARD selection becomes the CF_TEXT
// block, so that text copied in other programs pastes here.
void TakeDisplayText(Clip& c) {
    std::string text;
    if (!win::detail::DisplayReadClipboardText(&text)) return;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
    if (!h) return;
    auto* p = static_cast<char*>(GlobalLock(h));
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = 0;
    GlobalUnlock(h);
    auto it = c.data.find(CF_TEXT);
    // The clipboard owns its block, so the old one is freed before its handle is overwritten. A
    // text handle obtained earlier is invalid from here on.
    if (it != c.data.end()) GlobalFree(it->second);
    c.data[CF_TEXT] = h;
}

// GDI objects and global memory need different calls to free them, so the format decides what kind
// of handle this is.
void Release(UINT format, HANDLE h) {
    if (!h) return;
    if (format == CF_BITMAP || format == CF_PALETTE || format == CF_DSPBITMAP ||
        (format >= CF_GDIOBJFIRST && format <= CF_GDIOBJLAST))
        DeleteObject(h);
    else
        GlobalFree(h);
}

}  // namespace

extern "C" {

BOOL OpenClipboard(HWND hwnd) {
    Clip& c = C();
    if (c.open) return FALSE;
    // A separate flag is needed because hwnd may be 0, and openBy alone could not then show that
    // the clipboard is open.
    c.open = true;
    c.openBy = hwnd;
    return TRUE;
}

BOOL CloseClipboard() {
    Clip& c = C();
    if (!c.open) return FALSE;
    c.open = false;
    c.openBy = 0;
    if (c.textSet) {
        c.textSet = false;
        // The block is looked up again because EmptyClipboard may have removed it since the text
        // was set.
        auto it = c.data.find(CF_TEXT);
        if (it != c.data.end() && it->second) {
            const char* p = static_cast<const char*>(GlobalLock(it->second));
            if (p) win::detail::DisplayOwnClipboardText(std::string(p, strnlen(p, GlobalSize(it->second))));
            GlobalUnlock(it->second);
        }
    }
    return TRUE;
}

BOOL EmptyClipboard() {
    Clip& c = C();
    if (!c.open) return FALSE;
    // The old owner is told before its blocks are released, so they still exist while it handles
    // the message.
    if (c.owner && c.owner != c.openBy && IsWindow(c.owner)) SendMessage(c.owner, WM_DESTROYCLIPBOARD, 0, 0);
    for (auto& [format, h] : c.data) Release(format, h);
    c.data.clear();
    c.owner = c.openBy;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    Clip& c = C();
    if (!c.open || format == 0) return 0;
    auto it = c.data.find(format);
    // Setting the same handle again must not free it, as it is about to be stored once more.
    if (it != c.data.end() && it->second != data) Release(format, it->second);
    c.data[format] = data;
    if (format == CF_TEXT) c.textSet = true;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    Clip& c = C();
    if (!c.open) return 0;
    if (format == CF_TEXT && win::detail::DisplayClipboardOwnedElsewhere()) TakeDisplayText(c);
    auto it = c.data.find(format);
    if (it != c.data.end()) return it->second;
    return 0;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format == CF_TEXT && win::detail::DisplayClipboardOwnedElsewhere()) return TRUE;
    return C().data.count(format) ? TRUE : FALSE;
}

int CountClipboardFormats() { return static_cast<int>(C().data.size()); }

UINT EnumClipboardFormats(UINT format) {
    Clip& c = C();
    if (!c.open) return 0;
    // The map is sorted, so the next format is the first one greater than the last: with 1 and 8
    // held, 0 gives 1, 1 gives 8 and 8 gives 0, the end.
    auto it = format == 0 ? c.data.begin() : c.data.upper_bound(format);
    return it == c.data.end() ? 0 : it->first;
}

UINT RegisterClipboardFormat(LPCSTR name) {
    if (!name || !*name) return 0;
    Clip& c = C();
    for (auto& [id, n] : c.names)
        if (lstrcmpi(n.c_str(), name) == 0) return id;
    // Names are matched without regard to case, so a known name returns before this line. New ones
    // count up from 0xC000.
    UINT id = c.nextFormat++;
    c.names[id] = name;
    return id;
}

int GetClipboardFormatName(UINT format, LPSTR buf, int size) {
    auto it = C().names.find(format);
    if (it == C().names.end() || !buf || size <= 0) return 0;
    // One byte is kept for the closing zero: a name of 8 characters in a buffer of 5 yields 4
    // characters and returns 4.
    int n = std::min(static_cast<int>(it->second.size()), size - 1);
    std::memcpy(buf, it->second.data(), static_cast<size_t>(n));
    buf[n] = 0;
    return n;
}

HWND GetClipboardOwner() { return C().owner; }
HWND GetOpenClipboardWindow() { return C().open ? C().openBy : 0; }

}  // extern "C"
