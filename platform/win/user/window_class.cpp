// Window classes: local classes of an instance, global classes, and the
// system's own classes; class words, longs and extra bytes.
#include <algorithm>
#include <cstring>

#include "kv/le_bytes.h"
#include "user_internal.h"

namespace win::detail {

// Finds a class by name or atom, as CreateWindow looks: the instance's own
// class first, then global and system classes.
WndClass* FindClass(LPCSTR name, HINSTANCE instance) {
    // A name whose value fits in 16 bits is an atom carried in the pointer, not an address, so it
    // is compared as a number and must not be read as a string.
    auto matches = [&](const WndClass& c) {
        if (IS_INTRESOURCE(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        return EqualNoCase(c.name, name);
    };
    // Separate passes give the order of precedence whatever the order of registration: a local
    // class hides a global or system class of the same name, but only for the instance that
    // registered it.
    for (auto& c : U().classes)
        if (!c->global && !c->system && c->wc.hInstance == instance && matches(*c)) return c.get();
    for (auto& c : U().classes)
        if (c->global && matches(*c)) return c.get();
    for (auto& c : U().classes)
        if (c->system && matches(*c)) return c.get();
    return nullptr;
}

namespace {

// Stores a private copy of the description and returns its new atom, or 0 when the description is
// unusable or the name is taken within its own kind.
ATOM AddClass(const WNDCLASS& wc, bool system) {
    if (!wc.lpszClassName || !wc.lpfnWndProc || IS_INTRESOURCE(wc.lpszClassName)) return 0;
    if (wc.cbClsExtra < 0 || wc.cbWndExtra < 0) return 0;
    bool global = !system && (wc.style & CS_GLOBALCLASS);
    for (auto& c : U().classes) {
        if (!EqualNoCase(c->name, wc.lpszClassName)) continue;
        if (system && c->system) return 0;
        // Names clash only within one scope: global against global for all instances, local
        // against local for the same instance. An application may therefore reuse a system class's
        // name, and FindClass then prefers the application's class.
        if (!system && !c->system && (global ? c->global : (!c->global && c->wc.hInstance == wc.hInstance))) return 0;
    }
    auto c = std::make_unique<WndClass>();
    c->name = wc.lpszClassName;
    c->wc = wc;
    // A string menu name is copied so that the caller's buffer may go away; a resource number
    // stays in wc. Readers take menuName when it is not empty and the field in wc otherwise.
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
        c->menuName = wc.lpszMenuName;
        c->wc.lpszMenuName = nullptr;
    }
    c->wc.lpszClassName = nullptr;
    c->global = global;
    c->system = system;
    c->atom = U().nextAtom++;
    c->extra.assign(size_t(wc.cbClsExtra), 0);
    // Read now, because the move below leaves c null.
    ATOM atom = c->atom;
    // Windows hold plain pointers to their class. The list owns each class through its own
    // allocation, so those addresses survive when the vector grows.
    U().classes.push_back(std::move(c));
    return atom;
}

bool ClassInUse(const WndClass* c) {
    bool used = false;
    U().windows.ForEach([&](uint16_t, Window* w) {
        if (w->cls == c) used = true;
    });
    return used;
}

}  // namespace

// Drops a module's local and global classes, but keeps those that still have windows, whose cls
// pointers would otherwise dangle. With a zero module it does nothing, so classes registered
// without an instance stay.
void ForgetModuleClasses(HINSTANCE module) {
    if (!module) return;
    auto& classes = U().classes;
    classes.erase(std::remove_if(classes.begin(), classes.end(),
                                 [&](const std::unique_ptr<WndClass>& c) {
                                     return !c->system && c->wc.hInstance == module && !ClassInUse(c.get());
                                 }),
                  classes.end());
}

}  // namespace win::detail

using namespace win::detail;

namespace win {
ATOM RegisterSystemClass(const WNDCLASS& wc) { return AddClass(wc, true); }
}  // namespace win

extern "C" {

ATOM RegisterClass(const WNDCLASS* wc) { return wc ? AddClass(*wc, false) : 0; }

// Unlike FindClass, this demands the registering instance for global classes too, and passes over
// system classes. A matching class that still has windows ends the search with FALSE.
BOOL UnregisterClass(LPCSTR name, HINSTANCE instance) {
    auto& classes = U().classes;
    for (size_t i = 0; i < classes.size(); ++i) {
        WndClass* c = classes[i].get();
        if (c->system) continue;
        bool nameMatch = IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))
                                              : EqualNoCase(c->name, name);
        if (!nameMatch || c->wc.hInstance != instance) continue;
        if (ClassInUse(c)) return FALSE;
        classes.erase(classes.begin() + static_cast<long>(i));
        return TRUE;
    }
    return FALSE;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR name, WNDCLASS* wc) {
    WndClass* c = FindClass(name, instance);
    if (!c || !wc) return FALSE;
    *wc = c->wc;
    // The strings handed out are not copies: a lookup by atom returns the class's own name, and a
    // copied menu name belongs to the class too, so both last only as long as it does.
    wc->lpszClassName = IS_INTRESOURCE(name) ? c->name.c_str() : name;
    wc->lpszMenuName = c->menuName.empty() ? c->wc.lpszMenuName : c->menuName.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buf, int size) {
    Window* w = W(hwnd);
    if (!w || !buf || size <= 0) return 0;
    // One byte is kept for the terminator: with size 5, "Button" becomes "Butt" and the result is
    // 4.
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buf, w->cls->name.data(), n);
    buf[n] = 0;
    return static_cast<int>(n);
}

WORD GetClassWord(HWND hwnd, int offset) {
    Window* w = W(hwnd);
    if (!w) return 0;
    WndClass* c = w->cls;
    switch (offset) {
    case GCW_HBRBACKGROUND:
        return c->wc.hbrBackground;
    case GCW_HCURSOR:
        return c->wc.hCursor;
    case GCW_HICON:
        return c->wc.hIcon;
    case GCW_HMODULE:
        return c->wc.hInstance;
    case GCW_CBWNDEXTRA:
        return static_cast<WORD>(c->wc.cbWndExtra);
    case GCW_CBCLSEXTRA:
        return static_cast<WORD>(c->wc.cbClsExtra);
    case GCW_STYLE:
        return c->wc.style;
    case GCW_ATOM:
        return c->atom;
    default:
        // The whole word must lie inside the extra bytes: with 4 of them, offset 2 passes and
        // offset 3 fails, since 3 + 2 is 5. Negative offsets without a case above end here as
        // well.
        if (offset < 0 || size_t(offset) + 2 > c->extra.size()) return 0;
        return kv::LoadU16(c->extra.data() + offset);
    }
}

WORD SetClassWord(HWND hwnd, int offset, WORD value) {
    Window* w = W(hwnd);
    if (!w) return 0;
    WndClass* c = w->cls;
    // Taken before the switch overwrites the field, as the old value is the result.
    WORD old = GetClassWord(hwnd, offset);
    switch (offset) {
    case GCW_HBRBACKGROUND:
        c->wc.hbrBackground = value;
        break;
    case GCW_HCURSOR:
        c->wc.hCursor = value;
        break;
    case GCW_HICON:
        c->wc.hIcon = value;
        break;
    case GCW_STYLE:
        c->wc.style = value;
        break;
    default:
        if (offset < 0 || size_t(offset) + 2 > c->extra.size()) return 0;
        kv::StoreU16(c->extra.data() + offset, value);
        // A long kept in longs covers four bytes from its key. Any that this word overlaps is now
        // stale and goes: a word at offset 4 drops keys 1 to 5.
        for (auto it = c->longs.begin(); it != c->longs.end();)
            it = (it->first + 4 > offset && it->first < offset + 2) ? c->longs.erase(it) : std::next(it);
    }
    return old;
}

LONG_PTR GetClassLong(HWND hwnd, int offset) {
    Window* w = W(hwnd);
    if (!w) return 0;
    WndClass* c = w->cls;
    if (offset == GCL_WNDPROC) return reinterpret_cast<LONG_PTR>(c->wc.lpfnWndProc);
    if (offset == GCL_MENUNAME)
        return reinterpret_cast<LONG_PTR>(c->menuName.empty() ? c->wc.lpszMenuName : c->menuName.c_str());
    if (offset < 0 || size_t(offset) + 4 > c->extra.size()) return 0;
    int32_t v;
    std::memcpy(&v, c->extra.data() + offset, 4);
    auto it = c->longs.find(offset);
    // The extra bytes hold only 32 bits, so SetClassLong keeps the full value beside them in
    // longs. It is returned only while its low half still equals the bytes; otherwise the bytes
    // decide, sign-extended.
    return it != c->longs.end() && static_cast<int32_t>(it->second) == v ? it->second : v;
}

LONG_PTR SetClassLong(HWND hwnd, int offset, LONG_PTR value) {
    Window* w = W(hwnd);
    if (!w) return 0;
    WndClass* c = w->cls;
    LONG_PTR old = GetClassLong(hwnd, offset);
    if (offset == GCL_WNDPROC) {
        c->wc.lpfnWndProc = reinterpret_cast<WNDPROC>(value);
        return old;
    }
    if (offset < 0 || size_t(offset) + 4 > c->extra.size()) return 0;
    int32_t v = static_cast<int32_t>(value);
    std::memcpy(c->extra.data() + offset, &v, 4);
    // Any older long sharing a byte with this one is dropped first: offset 4 clears keys 1 to 7.
    // Then the full value is recorded under its own offset.
    for (auto it = c->longs.begin(); it != c->longs.end();)
        it = (it->first + 4 > offset && it->first < offset + 4) ? c->longs.erase(it) : std::next(it);
    c->longs[offset] = value;
    return old;
}

}  // extern "C"
