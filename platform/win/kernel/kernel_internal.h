// Helpers shared by the kernel's files: the order of names without their case, module base names,
// and the hooks through which unloading a module drops the tables it owned.
#pragma once

#include <string>
#include <string_view>

#include "win/kernel.h"

namespace win::detail {

// Negative, 0 or positive as `a` sorts before, with or after `b` with A to Z
// folded to upper case (the order of lstrcmpi).
int CompareNoCase(std::string_view a, std::string_view b);

// Orders texts ASCII case-insensitively, for maps keyed by Windows names.
struct NoCaseLess {
    bool operator()(std::string_view a, std::string_view b) const { return CompareNoCase(a, b) < 0; }
    using is_transparent = void;
};

// "dir/KVGRD30.DLL" or "kvgrd30" -> "KVGRD30": the name a module is known by.
std::string ModuleBaseName(std::string_view name);

// The instance of the program itself (what GetModuleHandle(nullptr) returns).
HINSTANCE ProgramInstance();
// The registered name of a module ("KVGRD30"), empty when unknown.
std::string ModuleName(HINSTANCE module);

// Yield's part of the test clock: in its yield mode each Yield moves the
// innermost live clock on by its step (clock.cpp).
void TestClockOnYield();

// Called when a module goes away, so that nothing keeps pointers into its
// unloaded image (string tables, resources, ordinals).
void ForgetModuleResources(HINSTANCE module);
void ForgetModuleOrdinals(HINSTANCE module);
// The window classes a module registered (window_class.cpp).
void ForgetModuleClasses(HINSTANCE module);

// Records the DOS error of the calling task's last file call.
void SetLastFileError(UINT error);

// Copies `text` into a caller's buffer of `size` bytes, truncated and
// terminated; returns the number of characters copied.
int CopyTruncated(std::string_view text, char* buf, int size);

}  // namespace win::detail
