// Modules: LoadLibrary and its kin over dlopen. A Windows library name
// ("kvgrd30.DLL") maps to the shared object "libkvgrd30.so" of this build; each
// module has an instance handle and a use count as Windows kept them. A library
// of this build registers itself by name when it loads, so that it is found by
// that name whether it was linked in or loaded by LoadLibrary. A library may
// name a start-up and an exit, which run as its LibMain and WEP did.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "kernel_internal.h"
#include "kv/ascii.h"

namespace {

// Win16 LoadLibrary failures.
constexpr HINSTANCE kLoadFileNotFound = 2;
constexpr HINSTANCE kLoadInvalidImage = 11;
constexpr HINSTANCE kLoadInitFailed = 20;

constexpr HINSTANCE kFirstModuleHandle = 0x1000;
constexpr HINSTANCE kModuleHandleStep = 8;

struct Module {
    HINSTANCE handle = 0;
    std::string name;        // "KVGRD30"
    std::string path;        // the shared object (or program) it lives in
    void* loaded = nullptr;  // our own dlopen reference, when LoadLibrary loaded it
    void* lookup = nullptr;  // where GetProcAddress looks by name
    int usage = 0;
    // Linked into the process (or the program itself): stays until the process ends.
    bool linked = false;
    win::ModuleStartup startup = nullptr;
    win::ModuleExit exit = nullptr;
    void* context = nullptr;
    bool started = false;
};

struct ModuleTable {
    std::map<HINSTANCE, Module> modules;
    HINSTANCE next = kFirstModuleHandle;
    HINSTANCE program = 0;
    std::string loadingPath;  // the shared object LoadLibrary is opening
    HINSTANCE registeredWhileLoading = 0;
    std::map<std::string, std::string> redirects;           // lower-case module name -> target
    std::set<std::string, win::detail::NoCaseLess> hidden;  // win::test::HideLibrary
    bool exitAtProcessEnd = false;
};

// Never destroyed: libraries unregister from their destructors at exit, after
// this file's statics would otherwise be gone.
ModuleTable& Table() {
    static ModuleTable* table = new ModuleTable;
    return *table;
}

Module* Find(HINSTANCE handle) {
    auto& mods = Table().modules;
    auto it = mods.find(handle);
    return it == mods.end() ? nullptr : &it->second;
}

Module* FindByName(std::string_view name) {
    for (auto& [handle, module] : Table().modules)
        if (kv::EqualNoCase(module.name, name)) return &module;
    return nullptr;
}

HINSTANCE NewHandle() {
    ModuleTable& t = Table();
    for (;;) {
        HINSTANCE h = t.next;
        t.next = static_cast<HINSTANCE>(t.next + kModuleHandleStep);
        if (t.next < kFirstModuleHandle) t.next = kFirstModuleHandle;
        if (!t.modules.count(h)) return h;
    }
}

std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf)) return buf;
    return path;
}

std::string ProgramPath() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

std::string ObjectPathOf(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) && info.dli_fname && *info.dli_fname) return RealPath(info.dli_fname);
    return {};
}

bool FileExists(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// The shared object for a Windows library name: a path as given, else
// lib<name>.so in each search folder.
std::string LocateLibrary(std::string_view name, const std::string& base) {
    if (name.find('/') != std::string_view::npos) {
        std::string given(name);
        if (FileExists(given)) return RealPath(given);
    }
    std::vector<std::string> dirs{win::LibraryDirectory()};
    if (const char* extra = std::getenv("KV_LIBRARY_PATH")) {
        std::string_view rest(extra);
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            std::string_view dir = rest.substr(0, colon);
            if (!dir.empty()) dirs.emplace_back(dir);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    std::string file = "lib" + kv::LowerAscii(base) + ".so";
    for (const auto& dir : dirs) {
        std::string candidate = dir + "/" + file;
        if (FileExists(candidate)) return RealPath(candidate);
    }
    return {};
}

void* LookupHandle(Module& module) {
    if (module.loaded) return module.loaded;
    if (!module.lookup) {
        // A linked library never unloads, so this reference costs nothing.
        if (module.handle == Table().program)
            module.lookup = dlopen(nullptr, RTLD_NOW);
        else if (!module.path.empty())
            module.lookup = dlopen(module.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    }
    return module.lookup;
}

void Forget(HINSTANCE handle) {
    win::detail::ForgetModuleOrdinals(handle);
    win::detail::ForgetModuleResources(handle);
    win::detail::ForgetModuleClasses(handle);
}

// Linked libraries that started end with the process, newest first, while
// their static objects still live (the handler is registered after them).
void RunLinkedExits() {
    ModuleTable& t = Table();
    std::vector<HINSTANCE> order;
    for (auto& [handle, module] : t.modules)
        if (module.linked && module.started && module.exit) order.push_back(handle);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (Module* m = Find(*it); m && m->started) {
            m->started = false;
            m->exit(m->handle, m->context);
        }
}

// Runs a module's start-up once; false when it refused.
bool Start(HINSTANCE handle) {
    Module* m = Find(handle);
    if (!m || m->started || !m->startup) return true;
    m->started = true;
    win::ModuleStartup startup = m->startup;
    void* context = m->context;
    bool linked = m->linked;
    // The start-up may load other libraries, which changes the table.
    if (!startup(handle, context)) {
        if (Module* again = Find(handle)) again->started = false;
        return false;
    }
    ModuleTable& t = Table();
    if (linked && !t.exitAtProcessEnd) {
        t.exitAtProcessEnd = true;
        std::atexit(&RunLinkedExits);
    }
    return true;
}

}  // namespace

namespace win::detail {

HINSTANCE ProgramInstance() {
    ModuleTable& t = Table();
    if (t.program && Find(t.program)) return t.program;
    std::string path = ProgramPath();
    std::string name = ModuleBaseName(path.empty() ? "TASK" : path);
    if (Module* m = FindByName(name)) {
        t.program = m->handle;
        return t.program;
    }
    Module m;
    m.handle = NewHandle();
    m.name = name;
    m.path = path;
    m.usage = 1;
    m.linked = true;
    t.program = m.handle;
    t.modules.emplace(m.handle, std::move(m));
    return t.program;
}

std::string ModuleName(HINSTANCE module) {
    if (module == 0) module = ProgramInstance();
    Module* m = Find(module);
    return m ? m->name : std::string();
}

}  // namespace win::detail

namespace win {

HINSTANCE RegisterModule(const char* name) { return RegisterModuleAt(name, __builtin_return_address(0)); }

HINSTANCE RegisterModuleAt(const char* name, const void* address) {
    if (!name || !*name) return 0;
    std::string base = detail::ModuleBaseName(name);
    ModuleTable& t = Table();
    if (Module* existing = FindByName(base)) return existing->handle;
    Module m;
    m.handle = NewHandle();
    m.name = base;
    m.path = ObjectPathOf(address);
    if (!t.loadingPath.empty() && m.path == t.loadingPath) {
        // LoadLibrary takes over: it holds the dlopen reference and the count.
        // Libraries that come in as its dependencies count as linked.
        t.registeredWhileLoading = m.handle;
    } else {
        m.linked = true;
        m.usage = 1;
    }
    HINSTANCE handle = m.handle;
    t.modules.emplace(handle, std::move(m));
    return handle;
}

void SetModuleEntry(HINSTANCE module, ModuleStartup startup, ModuleExit exit, void* context) {
    Module* m = Find(module);
    if (!m) return;
    m->startup = startup;
    m->exit = exit;
    m->context = context;
}

std::string LibraryImageOf(const void* address) {
    std::string path = ObjectPathOf(address);
    return path.empty() || path == RealPath(ProgramPath()) ? std::string() : path;
}

void UnregisterModule(HINSTANCE module) {
    ModuleTable& t = Table();
    auto it = t.modules.find(module);
    if (it == t.modules.end()) return;
    Forget(module);
    if (t.program == module) t.program = 0;
    t.modules.erase(it);
}

void RedirectLibrary(const char* name, const char* target) {
    if (!name) return;
    std::string key = kv::LowerAscii(detail::ModuleBaseName(name));
    if (target)
        Table().redirects[key] = target;
    else
        Table().redirects.erase(key);
}

std::string LibraryDirectory() {
    static const std::string dir = [] {
        std::string path = ObjectPathOf(reinterpret_cast<const void*>(&LibraryDirectory));
        size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    }();
    return dir;
}

}  // namespace win

namespace win::test {

void HideLibrary(const char* name, bool hidden) {
    if (!name) return;
    std::string base = detail::ModuleBaseName(name);
    if (hidden)
        Table().hidden.insert(base);
    else
        Table().hidden.erase(base);
}

}  // namespace win::test

extern "C" {

HINSTANCE LoadLibrary(LPCSTR name) {
    if (!name || !*name) return kLoadFileNotFound;
    std::string base = win::detail::ModuleBaseName(name);
    if (base.empty()) return kLoadFileNotFound;
    ModuleTable& t = Table();
    if (t.hidden.count(base)) return kLoadFileNotFound;
    std::string redirected;
    if (auto r = t.redirects.find(kv::LowerAscii(base)); r != t.redirects.end()) {
        if (r->second.empty()) return kLoadFileNotFound;
        redirected = r->second;
        name = redirected.c_str();
        base = win::detail::ModuleBaseName(redirected);
    }
    if (Module* m = FindByName(base)) {
        // A linked library starts when it is first asked for.
        HINSTANCE handle = m->handle;
        if (!Start(handle)) return kLoadInitFailed;
        if ((m = Find(handle))) ++m->usage;
        return handle;
    }
    std::string path = LocateLibrary(name, base);
    if (path.empty()) return kLoadFileNotFound;

    // A library's static objects may load others while it opens.
    std::string outerPath = t.loadingPath;
    HINSTANCE outerRegistered = t.registeredWhileLoading;
    t.loadingPath = path;
    t.registeredWhileLoading = 0;
    void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    HINSTANCE registered = t.registeredWhileLoading;
    t.loadingPath = outerPath;
    t.registeredWhileLoading = outerRegistered;
    if (!dl) {
        if (const char* why = dlerror()) std::fprintf(stderr, "LoadLibrary(%s): %s\n", name, why);
        return kLoadInvalidImage;
    }
    Module* m = registered ? Find(registered) : nullptr;
    if (!m) {
        // Already in the process under another name, or a library that does not
        // register itself: look for it by file before making a new entry.
        for (auto& [handle, module] : t.modules)
            if (module.path == path) m = &module;
    }
    if (m && m->linked) {
        dlclose(dl);
        HINSTANCE handle = m->handle;
        if (!Start(handle)) return kLoadInitFailed;
        if ((m = Find(handle))) ++m->usage;
        return handle;
    }
    if (!m) {
        Module fresh;
        fresh.handle = NewHandle();
        fresh.name = base;
        auto [it, ok] = t.modules.emplace(fresh.handle, std::move(fresh));
        m = &it->second;
    }
    m->path = path;
    m->loaded = dl;
    m->usage = 1;
    HINSTANCE handle = m->handle;
    if (!Start(handle)) {
        // A refused start-up leaves nothing: its tables, classes and image go.
        Forget(handle);
        t.modules.erase(handle);
        dlclose(dl);
        return kLoadInitFailed;
    }
    return handle;
}

void FreeLibrary(HINSTANCE module) {
    Module* m = Find(module);
    if (!m) return;
    if (m->usage > 1) {
        --m->usage;
        return;
    }
    if (m->linked || !m->loaded) return;
    if (m->started && m->exit) {
        m->started = false;
        m->exit(module, m->context);
        if (!(m = Find(module))) return;
    }
    void* dl = m->loaded;
    Forget(module);
    Table().modules.erase(module);
    // The library's destructors may unregister it again; it is gone already.
    dlclose(dl);
}

FARPROC GetProcAddress(HINSTANCE module, LPCSTR name) {
    if (!name) return nullptr;
    if (module == 0) module = win::detail::ProgramInstance();
    Module* m = Find(module);
    if (!m) return nullptr;
    if (IS_INTRESOURCE(name)) {
        const KvOrdinal* entry =
            win::FindOrdinal(m->name.c_str(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(name)));
        return entry ? entry->proc : nullptr;
    }
    if (void* handle = LookupHandle(*m)) {
        if (void* sym = dlsym(handle, name)) {
            // dlsym also searches the library's dependencies; Windows finds only
            // the module's own exports.
            if (module == Table().program || ObjectPathOf(sym) == m->path) return reinterpret_cast<FARPROC>(sym);
        }
    }
    for (const KvOrdinal& entry : win::Ordinals(m->name.c_str()))
        if (entry.name && kv::EqualNoCase(entry.name, name)) return entry.proc;
    return nullptr;
}

HMODULE GetModuleHandle(LPCSTR name) {
    if (!name) return win::detail::ProgramInstance();
    win::detail::ProgramInstance();  // the program is found by its name too
    Module* m = FindByName(win::detail::ModuleBaseName(name));
    return m ? m->handle : 0;
}

int GetModuleFileName(HINSTANCE module, LPSTR buf, int size) {
    if (module == 0) module = win::detail::ProgramInstance();
    Module* m = Find(module);
    if (!m) return 0;
    return win::detail::CopyTruncated(m->path, buf, size);
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }
void FreeProcInstance(FARPROC) {}

int GetModuleUsage(HINSTANCE module) {
    Module* m = Find(module);
    return m ? m->usage : 0;
}

}  // extern "C"
