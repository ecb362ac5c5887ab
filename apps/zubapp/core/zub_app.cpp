// The launcher's main window and its start: the project behind the program's
// script is built run only, its first Folder found by class, the window titled
// with the Folder's Description, and the Folder run in the window.
#include "zub_app.h"

#include <cstring>

#include "kv/prs_file.h"
#include "kv/prs_records.h"
#include "win/gdi.h"

namespace zub {

namespace {

// StartProgram takes the imports, makes and shows the window and posts kStartMessage; nothing of
// the project is touched until RunProgram's loop delivers that message to MainProc. Start then
// connects, builds the project, finds the Folder and runs it, stopping at the first step that
// fails. All of them share the one Program record, from which EndProgram frees the handles once
// the loop ends.
constexpr int16_t kBuildRunOnly = 4;
constexpr int16_t kNavFirstChild = 5, kNavNext = 2;
constexpr int16_t kDescriptionBuffer = 252, kDescriptionSize = 120;

// A nonzero `set` or `app` marks a handle that EndProgram still has to free.
struct Program {
    Imports imports;
    HINSTANCE prs = 0, lib = 0;
    RtHandle app = 0;
    int32_t set = 0;
    void* project = nullptr;
    void* folder = nullptr;
    HINSTANCE instance = 0;
    HWND main = 0;
    char fileName[win::kMaxPathName] = {};
    bool registered = false;
    StartState start;
};

Program& State() {
    static Program program;
    return program;
}

// MAKEINTRESOURCE passes the ordinal in place of a name. A missing entry stores null in `out` as
// well as returning false.
template <typename F>
bool Take(HINSTANCE module, uint16_t ordinal, F* out) {
    *out = reinterpret_cast<F>(GetProcAddress(module, MAKEINTRESOURCE(ordinal)));
    return *out != nullptr;
}

// Looks only at the project's direct children, in sibling order, and gives null when none fits.
// The test is on what PRSGETNEXTCLASS returns for the child's ClassId, not on the ClassId itself.
void* FirstFolder(Program& p) {
    void* child = nullptr;
    p.imports.PRSGETOBJECT(p.project, kNavFirstChild, &child);
    while (child) {
        PrsRecordHeader header{};
        p.imports.PRSDEREFHDR(child, &header, nullptr);
        PrsClassInfo info{};
        int16_t base = p.imports.PRSGETNEXTCLASS(p.set, &info, static_cast<int16_t>(header.ClassId));
        if (base == static_cast<int16_t>(kPrsClassFolder)) return child;
        // Cleared on each round, so a call that stores nothing ends the loop.
        void* next = nullptr;
        p.imports.PRSGETOBJECT(child, kNavNext, &next);
        child = next;
    }
    return nullptr;
}

// An early return leaves the window open and keeps the handles taken so far for EndProgram.
// `goResult` also stays 0 when PRSGO was not reached, so LastStart's `folder` has to be looked at
// first.
void Start(Program& p) {
    p.start = StartState{};
    p.start.started = true;
    int32_t version = 0;
    if (p.imports.KVCONNECT(&p.app, &version) < 0) return;
    if (p.imports.PRSALLOCHANDLE(p.app, kHandleName, &p.set) < 0) return;
    if (p.imports.PRSBUILD(p.set, p.fileName, 0, 0, kBuildRunOnly, 0, 0, &p.project) < 0 || !p.project) return;
    p.imports.PRSOPENOBJECT(p.project, 0);
    p.folder = FirstFolder(p);
    if (!p.folder) return;
    p.start.folder = p.folder;
    // Zeroed beforehand: if the call writes nothing, the window gets an empty title.
    char description[kDescriptionBuffer] = {};
    p.imports.PRSGETPROPERTY(p.folder, 0, 0, kDescription, 0, description, kDescriptionSize);
    SetWindowText(p.main, description);
    void* form = nullptr;
    p.start.goResult = p.imports.PRSGO(p.folder, p.main, 0, nullptr, &form);
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Program& p = State();
    switch (msg) {
    case kStartMessage:
        Start(p);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

bool LoadImports(Imports* imports) {
    Program& p = State();
    if (!p.prs) p.prs = LoadLibrary("KVPRS30.DLL");
    if (!p.lib) p.lib = LoadLibrary("KVLIB30.DLL");
    // Below 32 a load failed, as Windows answered it.
    if (p.prs < 32 || p.lib < 32) return false;
    // The chain stops at the first missing ordinal, and the imports after it are not taken.
    bool all = Take(p.prs, 5, &imports->PRSGETPROPERTY) && Take(p.prs, 8, &imports->PRSBUILD) &&
               Take(p.prs, 9, &imports->PRSDEREFHDR) && Take(p.prs, 10, &imports->PRSOPENOBJECT) &&
               Take(p.prs, 13, &imports->PRSALLOCHANDLE) && Take(p.prs, 14, &imports->PRSFREEHANDLE) &&
               Take(p.prs, 16, &imports->PRSGETNEXTCLASS) && Take(p.prs, 24, &imports->PRSGETOBJECT) &&
               Take(p.prs, 25, &imports->PRSGO) && Take(p.lib, 4, &imports->KVCONNECT) &&
               Take(p.lib, 5, &imports->KVDISCONNECT);
    return all;
}

HWND StartProgram(HINSTANCE instance, int show, const char* programFile) {
    Program& p = State();
    if (!LoadImports(&p.imports)) return 0;
    p.instance = instance;
    // Clearing the buffer and copying at most one byte less than its size keeps the name
    // terminated; a null `programFile` leaves it empty.
    std::memset(p.fileName, 0, sizeof p.fileName);
    if (programFile) std::strncpy(p.fileName, programFile, sizeof p.fileName - 1);
    // Registering the same class twice fails, so without the flag a second StartProgram would
    // return 0.
    if (!p.registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = MainProc;
        wc.hInstance = instance;
        wc.hIcon = LoadIcon(0, IDI_APPLICATION);
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszMenuName = kMenuName;
        wc.lpszClassName = kClassName;
        if (!RegisterClass(&wc)) return 0;
        p.registered = true;
    }
    p.main = CreateWindow(kClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, 0, 0, instance, nullptr);
    if (!p.main) return 0;
    ShowWindow(p.main, show);
    UpdateWindow(p.main);
    // Posted rather than sent, so the window is painted before the project is built and this
    // function returns without waiting for it.
    PostMessage(p.main, kStartMessage, 0, 0);
    return p.main;
}

void EndProgram() {
    Program& p = State();
    // The set was allocated from the connection, so it goes first. Zeroing both makes a second
    // call free nothing.
    if (p.set && p.imports.PRSFREEHANDLE) p.imports.PRSFREEHANDLE(p.set);
    if (p.app && p.imports.KVDISCONNECT) p.imports.KVDISCONNECT(p.app);
    p.set = 0;
    p.app = 0;
    p.project = p.folder = nullptr;
}

int RunProgram() {
    MSG msg{};
    // GetMessage gives 0 for the quit message and -1 for an error; both end the loop. Only then
    // are the handles freed, since the running form may need them while messages are dispatched.
    while (GetMessage(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    EndProgram();
    return static_cast<int>(msg.wParam);
}

// Refers to the shared record, so a later start changes what the caller sees.
const StartState& LastStart() { return State().start; }

}  // namespace zub
