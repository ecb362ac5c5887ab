// zubapp, the launcher of stand-alone programs: the written program (a script
// followed by the project) starts it with its own path. It opens that file as
// a project, titles its main window "ZubWClass" with the first Folder's
// Description and runs the folder's start-up form in it. It reaches KVPRS30
// and KVLIB30 only through their ordinals.
#pragma once

#include <cstdint>

#include "kv/handles.h"
#include "win/kernel.h"
#include "win/user.h"

namespace zub {

inline constexpr const char kClassName[] = "ZubWClass";
inline constexpr const char kMenuName[] = "GenericMenu";
inline constexpr const char kTitle[] = "ZUB Project";
inline constexpr const char kHandleName[] = "ZUB_template";
inline constexpr const char kDescription[] = "Description";
// Posted to the main window once it is shown: the program starts its project.
inline constexpr UINT kStartMessage = WM_USER + 49;

// The eleven imports, taken by ordinal.
struct Imports {
    int16_t (*PRSGETPROPERTY)(void* object, int16_t id, int16_t index, const char* name, uint16_t format, void* buffer,
                              int16_t size) = nullptr;  // 5
    int16_t (*PRSBUILD)(int32_t handle, const char* file, int16_t, int16_t, uint16_t flags, uint16_t parent,
                        uint16_t status, void** project) = nullptr;                                              // 8
    int16_t (*PRSDEREFHDR)(void* object, void* header, void** runBlock) = nullptr;                               // 9
    int16_t (*PRSOPENOBJECT)(void* object, int16_t subtree) = nullptr;                                           // 10
    int16_t (*PRSALLOCHANDLE)(RtHandle app, const char* name, int32_t* handle) = nullptr;                        // 13
    int16_t (*PRSFREEHANDLE)(int32_t handle) = nullptr;                                                          // 14
    int16_t (*PRSGETNEXTCLASS)(int32_t handle, void* info, int16_t selector) = nullptr;                          // 16
    int16_t (*PRSGETOBJECT)(void* object, int16_t mode, void** result) = nullptr;                                // 24
    int16_t (*PRSGO)(void* folder, uint16_t parent, uint32_t flags, const char* form, void** result) = nullptr;  // 25
    int16_t (*KVCONNECT)(RtHandle* app, int32_t* version) = nullptr;                                             // 4
    int16_t (*KVDISCONNECT)(RtHandle app) = nullptr;                                                             // 5
};

// Loads the two libraries and takes the imports; false when one is missing.
bool LoadImports(Imports* imports);

// Registers the window class (once), makes the main window, shows it with
// `show` and posts kStartMessage; `programFile` is the file whose project
// runs. The main window, 0 when it cannot be made.
HWND StartProgram(HINSTANCE instance, int show, const char* programFile);
// The message loop until the quit message, then the handles go; the quit
// message's code.
int RunProgram();
// What the start did (for tests): the Folder run, PRSGO's result.
struct StartState {
    bool started = false;
    void* folder = nullptr;
    int16_t goResult = 0;
};
const StartState& LastStart();
// Frees what the start took (the set and the run-time connection).
void EndProgram();

}  // namespace zub
