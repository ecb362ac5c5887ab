// The ordinal tables of the libraries: ordinal -> name -> function, one table
// per module, kept under the module's name so that programs and tests can ask
// what a library exports by number.
#include <algorithm>
#include <map>
#include <vector>

#include "kernel_internal.h"

namespace {

struct OrdinalTable {
    HINSTANCE module = 0;
    std::vector<KvOrdinal> entries;  // sorted by ordinal
};

std::map<std::string, OrdinalTable, win::detail::NoCaseLess>& Tables() {
    static auto* tables = new std::map<std::string, OrdinalTable, win::detail::NoCaseLess>;
    return *tables;
}

}  // namespace

namespace win::detail {

void ForgetModuleOrdinals(HINSTANCE module) {
    std::erase_if(Tables(), [module](const auto& item) { return item.second.module == module; });
}

}  // namespace win::detail

namespace win {

void RegisterOrdinals(HINSTANCE module, std::span<const KvOrdinal> table) {
    std::string name = detail::ModuleName(module);
    if (name.empty()) return;
    OrdinalTable& t = Tables()[name];
    t.module = module;
    t.entries.assign(table.begin(), table.end());
    std::stable_sort(t.entries.begin(), t.entries.end(),
                     [](const KvOrdinal& a, const KvOrdinal& b) { return a.ordinal < b.ordinal; });
}

std::span<const KvOrdinal> Ordinals(const char* module) {
    if (!module) return {};
    auto it = Tables().find(detail::ModuleBaseName(module));
    if (it == Tables().end()) return {};
    return it->second.entries;
}

const KvOrdinal* FindOrdinal(const char* module, uint16_t ordinal) {
    std::span<const KvOrdinal> entries = Ordinals(module);
    auto it = std::lower_bound(entries.begin(), entries.end(), ordinal,
                               [](const KvOrdinal& e, uint16_t o) { return e.ordinal < o; });
    return (it != entries.end() && it->ordinal == ordinal) ? &*it : nullptr;
}

}  // namespace win
