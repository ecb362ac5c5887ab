// Loading the visual-object engine.
#include "engine_library.h"

#include <new>

#include "kvprs/errors.h"
#include "win/kernel.h"

namespace {
// LoadLibrary reports failure as a value below 32, so a test against zero alone would take an
// error code for a module.
constexpr HINSTANCE kFirstValidInstance = 32;
}  // namespace

PrsEngineLibrary::~PrsEngineLibrary() {
    if (instance_) FreeLibrary(instance_);
    instance_ = 0;
    uses_ = 0;
}

RyxEntryTable* PrsEngineLibrary::Acquire(int16_t* code) {
    *code = 0;
    bool loadedNow = false;
    if (uses_ == 0) {
        HINSTANCE instance = LoadLibrary(kRyxLibraryName);
        if (instance < kFirstValidInstance) {
            *code = kPrsErrEngineLoad;
            return nullptr;
        }
        instance_ = instance;
        loadedNow = true;
    }
    auto* table = new (std::nothrow) RyxEntryTable{};
    bool noMemory = table == nullptr;
    bool complete = !noMemory;
    // The table is filled as an array in the order of kRyxEntryNames, so that order must match the
    // struct's members.
    auto* slots = reinterpret_cast<FARPROC*>(table);
    for (int32_t i = 0; complete && i < kRyxEntryCount; ++i) {
        slots[i] = GetProcAddress(instance_, kRyxEntryNames[i]);
        if (!slots[i]) complete = false;
    }
    if (!complete) {
        delete table;
        // Unload only what this call loaded: tables handed out earlier still point into the
        // library.
        if (loadedNow) {
            FreeLibrary(instance_);
            instance_ = 0;
        }
        *code = noMemory ? kPrsErrNoMemory : kPrsErrEngineLoad;
        return nullptr;
    }
    ++uses_;
    if (uses_ == 1) table->RyxCheckMemory(1);
    return table;
}

void PrsEngineLibrary::Release(RyxEntryTable* table) {
    delete table;
    // The count stays at one when the last table goes, so the library remains loaded and a later
    // Acquire skips RyxCheckMemory.
    if (uses_ > 1) --uses_;
}

PrsEngineLibrary& PrsEngine() {
    static PrsEngineLibrary library;
    return library;
}
