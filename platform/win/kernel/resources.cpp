// String tables and resources: each library registers its tables (C++ arrays
// that live as long as the library) under its instance handle; the Windows
// calls find, load and lock them. A loaded resource is a global memory block
// holding a copy, so that LockResource answers writable memory as Windows did.
#include <cstring>
#include <map>

#include "kernel_internal.h"
#include "kv/ascii.h"

namespace {

using kv::EqualNoCase;

// A resource name or type: a number, or a text compared case-insensitively.
// "#12" is the number 12, as Windows read it.
struct ResName {
    // Tells which of the next two fields counts; the other keeps its default.
    bool isNumber = false;
    WORD number = 0;
    std::string text;

    static ResName From(LPCSTR p) {
        ResName n;
        // This test must come first: such a pointer is a number rather than an address, and
        // reading p[0] would dereference it.
        if (IS_INTRESOURCE(p)) {
            n.isNumber = true;
            n.number = static_cast<WORD>(reinterpret_cast<uintptr_t>(p));
        } else if (p[0] == '#' && p[1]) {
            n.isNumber = true;
            // Reading stops at the first non-digit, so "#12ab" gives 12 and "#ab" gives 0. The
            // value wraps at 16 bits: "#65537" gives 1.
            for (const char* c = p + 1; *c >= '0' && *c <= '9'; ++c)
                n.number = static_cast<WORD>(n.number * 10 + (*c - '0'));
        } else {
            n.text = p;
        }
        return n;
    }

    bool operator==(const ResName& o) const {
        // A number never equals a text, so the text "12" and the number 12 are different names.
        return isNumber == o.isNumber && (isNumber ? number == o.number : EqualNoCase(text, o.text));
    }
};

struct Resource {
    HINSTANCE module = 0;
    ResName type;
    ResName name;
    // Borrowed from the registering library, not copied until LoadResource.
    const void* data = nullptr;
    size_t size = 0;
    HGLOBAL loaded = 0;
    // Loads not yet matched by a FreeResource; the block in `loaded` is shared by them.
    int loads = 0;
};

struct Tables {
    std::map<HINSTANCE, std::map<UINT, const char*>> strings;
    std::map<HRSRC, Resource> resources;
    // Leads back from a block to its resource, since FreeResource is given only the block. It has
    // an entry just while Resource::loaded is set.
    std::map<HGLOBAL, HRSRC> loaded;
    HRSRC next = 1;
};

// The tables are never deleted, so calls made while static objects are destroyed at exit still
// find them.
Tables& T() {
    static auto* tables = new Tables;
    return *tables;
}

// Registration and lookup both map a null module here, so the two agree on the key.
HINSTANCE Owner(HINSTANCE module) { return module ? module : win::detail::ProgramInstance(); }

// Null is refused before ResName::From, which would read it as the number 0. RegisterResource
// keeps module, type and name unique, so the first match is the only one.
HRSRC Find(HINSTANCE module, LPCSTR type, LPCSTR name) {
    if (!type || !name) return 0;
    module = Owner(module);
    ResName t = ResName::From(type), n = ResName::From(name);
    for (const auto& [handle, res] : T().resources)
        if (res.module == module && res.type == t && res.name == n) return handle;
    return 0;
}

// A handle is honoured only together with the module that owns it.
Resource* Get(HINSTANCE module, HRSRC res) {
    auto it = T().resources.find(res);
    if (it == T().resources.end() || it->second.module != Owner(module)) return nullptr;
    return &it->second;
}

// Frees the block whatever the load count; the resource stays registered and can be loaded again
// under the same handle.
void Unload(Resource& res) {
    if (res.loaded) {
        T().loaded.erase(res.loaded);
        GlobalFree(res.loaded);
    }
    res.loaded = 0;
    res.loads = 0;
}

}  // namespace

namespace win::detail {

void ForgetModuleResources(HINSTANCE module) {
    Tables& t = T();
    t.strings.erase(module);
    for (auto it = t.resources.begin(); it != t.resources.end();) {
        if (it->second.module == module) {
            // Must precede the erase, or the block would leak and `loaded` would keep naming a
            // handle that is gone.
            Unload(it->second);
            it = t.resources.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace win::detail

namespace win {

// A later table replaces texts with the same id and leaves the others in place.
void RegisterStringTable(HINSTANCE module, std::span<const StringEntry> table) {
    auto& strings = T().strings[Owner(module)];
    for (const StringEntry& e : table) strings[e.id] = e.text;
}

void RegisterResource(HINSTANCE module, LPCSTR type, LPCSTR name, const void* data, size_t size) {
    if (!type || !name) return;
    Tables& t = T();
    if (HRSRC existing = Find(module, type, name)) {
        Resource& res = t.resources[existing];
        // LoadResource copies only when no block is held, so a block kept here would go on
        // answering the old data. The resource keeps its handle, but blocks loaded earlier become
        // invalid.
        Unload(res);
        res.data = data;
        res.size = size;
        return;
    }
    Resource res;
    res.module = Owner(module);
    res.type = ResName::From(type);
    res.name = ResName::From(name);
    res.data = data;
    res.size = size;
    // Zero means "not found" and is skipped, as are handles still in use once the counter has
    // wrapped.
    HRSRC handle = t.next;
    while (handle == 0 || t.resources.count(handle)) ++handle;
    t.next = static_cast<HRSRC>(handle + 1);
    t.resources.emplace(handle, std::move(res));
}

// Answers the registered bytes themselves, without a load. When nothing matches, Find's 0 makes
// Get fail too, and *size becomes 0.
const void* FindResourceData(HINSTANCE module, LPCSTR type, LPCSTR name, size_t* size) {
    Resource* res = Get(module, Find(module, type, name));
    if (size) *size = res ? res->size : 0;
    return res ? res->data : nullptr;
}

}  // namespace win

extern "C" {

// An unknown module or id gives an empty text and 0. A text of 10 characters in a buffer of 8 is
// cut to 7 plus the terminator, and 7 is returned.
int LoadString(HINSTANCE module, UINT id, LPSTR buf, int size) {
    if (!buf || size <= 0) return 0;
    auto& strings = T().strings;
    auto table = strings.find(Owner(module));
    const char* text = "";
    if (table != strings.end()) {
        auto it = table->second.find(id);
        if (it != table->second.end() && it->second) text = it->second;
    }
    return win::detail::CopyTruncated(text, buf, size);
}

// Windows takes the name before the type; Find takes them the other way round.
HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type) { return Find(module, type, name); }

HGLOBAL LoadResource(HINSTANCE module, HRSRC handle) {
    Resource* res = Get(module, handle);
    if (!res) return 0;
    if (!res->loaded) {
        // The cast below would cut a larger size, and the copy would then overrun the block.
        if (res->size > 0xFFFFFFFFu) return 0;
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(res->size));
        if (!mem) return 0;
        if (res->size) {
            void* p = GlobalLock(mem);
            std::memcpy(p, res->data, res->size);
            GlobalUnlock(mem);
        }
        res->loaded = mem;
        T().loaded[mem] = handle;
    }
    ++res->loads;
    return res->loaded;
}

// Writes through this pointer change the shared copy, so further loads see them until the last
// free.
void* LockResource(HGLOBAL res) { return GlobalLock(res); }

// Zero when the resource was freed, as Windows answered.
BOOL FreeResource(HGLOBAL mem) {
    Tables& t = T();
    auto it = t.loaded.find(mem);
    if (it == t.loaded.end()) return TRUE;
    Resource& res = t.resources[it->second];
    // After two loads, the first free only lowers the count to 1; the second releases the block.
    if (--res.loads <= 0) Unload(res);
    return FALSE;
}

DWORD SizeofResource(HINSTANCE module, HRSRC handle) {
    Resource* res = Get(module, handle);
    return res ? static_cast<DWORD>(res->size) : 0;
}

}  // extern "C"
