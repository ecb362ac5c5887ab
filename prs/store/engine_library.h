// The visual-object engine library: loaded by name with a use count the first
// time a property set is built, its ten entries resolved by name into a table
// per set, and freed once, when KVPRS30 unloads.
#pragma once

#include <cstdint>

#include "kv/ryx_engine.h"
#include "win/windef.h"

class PrsEngineLibrary {
public:
    PrsEngineLibrary() = default;
    ~PrsEngineLibrary();
    PrsEngineLibrary(const PrsEngineLibrary&) = delete;
    PrsEngineLibrary& operator=(const PrsEngineLibrary&) = delete;

    // A new table of the ten entries, or null with *code -16111 when the
    // library does not load or lacks an entry. The first use calls
    // RyxCheckMemory(1).
    RyxEntryTable* Acquire(int16_t* code);
    // Drops a table and one use while more than one remains.
    void Release(RyxEntryTable* table);

    int32_t Uses() const { return uses_; }
    HINSTANCE Instance() const { return instance_; }

private:
    HINSTANCE instance_ = 0;
    int32_t uses_ = 0;
};

// KVPRS30's own engine library.
PrsEngineLibrary& PrsEngine();
