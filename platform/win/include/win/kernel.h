// Kernel services of the window system: tasks, modules, profiles, files,
// global and local memory, clocks, string tables and resources, message boxes
// and the answer queue that stands in for a user when no display is present.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

#include "win/windef.h"

// ---------------------------------------------------------------- tasks
// Calls whose Windows meaning has no counterpart here give fixed answers:
// Yield does nothing (but move a test clock in its yield mode); SetHandleCount answers min(count, 255); GetFreeSpace
// 16 MiB; GetFreeSystemResources 90 (percent) for every kind; GetVersion
// 0x05000A03 (Windows 3.10 in the low word as 0x0A03, DOS 5.0 in the high word
// as 0x0500); GetWinFlags WF_PMODE | WF_ENHANCED | WF_CPU486 | WF_80x87.
// OutputDebugString writes to standard error. GetWindowsDirectory names the
// settings directory and GetSystemDirectory the library directory; both answer
// the length copied, or the size needed when the buffer is too small.
extern "C" {
// The override of the innermost live ScopedTask, else win::DefaultTask().
WINAPI_EXPORT HTASK GetCurrentTask();
WINAPI_EXPORT void Yield();
WINAPI_EXPORT UINT SetHandleCount(UINT count);
WINAPI_EXPORT DWORD GetFreeSpace(UINT flags);
WINAPI_EXPORT UINT GetFreeSystemResources(UINT kind);
WINAPI_EXPORT DWORD GetVersion();
WINAPI_EXPORT DWORD GetWinFlags();
WINAPI_EXPORT void OutputDebugString(LPCSTR text);
WINAPI_EXPORT UINT GetWindowsDirectory(LPSTR buf, UINT size);
WINAPI_EXPORT UINT GetSystemDirectory(LPSTR buf, UINT size);
}

constexpr UINT GFSR_SYSTEMRESOURCES = 0, GFSR_GDIRESOURCES = 1, GFSR_USERRESOURCES = 2;
constexpr DWORD WF_PMODE = 0x0001, WF_CPU386 = 0x0004, WF_CPU486 = 0x0008, WF_ENHANCED = 0x0020, WF_80x87 = 0x0400;

namespace win {
// Makes `task` the current task for the lifetime of the object, so that a test
// or a host can act as several tasks in one process. Nests.
class WINAPI_EXPORT ScopedTask {
public:
    explicit ScopedTask(HTASK task);
    ~ScopedTask();
    ScopedTask(const ScopedTask&) = delete;
    ScopedTask& operator=(const ScopedTask&) = delete;

private:
    HTASK previous_;
};
// The process's own task id (never 0). It has the top bit set, so simulated
// task ids below 0x8000 never meet it.
WINAPI_EXPORT HTASK DefaultTask();
// The module name of a task ("NARVEL", "KVDESIGN"): the program's file name
// without directory and extension, upper-cased, unless set (an empty name
// returns the task to that default).
WINAPI_EXPORT std::string TaskModuleName(HTASK task);
WINAPI_EXPORT void SetTaskModuleName(HTASK task, const std::string& name);
// The settings directory that stands for the Windows directory: $KV_HOME, else
// ~/.config/kv. Created on first use.
WINAPI_EXPORT std::string SettingsDirectory();
}  // namespace win

// ---------------------------------------------------------------- modules
extern "C" {
// Win16 results: a handle >= 32 on success, an error number < 32 otherwise
// (2: file not found, 11: the shared object would not load, 20: its start-up
// refused). A module already loaded or registered under the name (compared
// case-insensitively, without directory or extension) is counted once more.
// A library's start-up (win::SetModuleEntry) runs once its static objects
// exist; when it answers 0 the library is unloaded and nothing it registered
// stays (ordinals, strings, resources, window classes). A linked library
// starts on the first LoadLibrary that names it.
WINAPI_EXPORT HINSTANCE LoadLibrary(LPCSTR name);
// Counts one use less; the last use of a library that LoadLibrary opened runs
// its exit and unloads it. A library linked into the process stays, and its
// exit runs at process end.
WINAPI_EXPORT void FreeLibrary(HINSTANCE module);
// `name` is a symbol name (the module's own exports only; then, case-
// insensitively, the names of its ordinal table) or MAKEINTRESOURCE(ordinal),
// looked up in the module's ordinal table. Module 0 is the program.
WINAPI_EXPORT FARPROC GetProcAddress(HINSTANCE module, LPCSTR name);
// A null name gives the program's own instance.
WINAPI_EXPORT HMODULE GetModuleHandle(LPCSTR name);
WINAPI_EXPORT int GetModuleFileName(HINSTANCE module, LPSTR buf, int size);
WINAPI_EXPORT int GetModuleUsage(HINSTANCE module);
}

struct KvOrdinal {
    uint16_t ordinal;
    const char* name;
    FARPROC proc;
};

namespace win {
// A library of this build announces itself when it loads ("KVLIB30") and gets
// its instance handle; LoadLibrary of the same name then returns that handle.
// Names compare case-insensitively, without directory or extension. Tables
// registered for a module (ordinals, strings, resources) go with it.
WINAPI_EXPORT HINSTANCE RegisterModule(const char* name);
// The same for the shared object that holds `address` (a framework registering
// the library it was linked into).
WINAPI_EXPORT HINSTANCE RegisterModuleAt(const char* name, const void* address);
WINAPI_EXPORT void UnregisterModule(HINSTANCE module);
// A library's LibMain and WEP: the start-up answers TRUE to let the library
// load; the exit runs before the library unloads. `context` is passed to both.
using ModuleStartup = BOOL (*)(HINSTANCE module, void* context);
using ModuleExit = void (*)(HINSTANCE module, void* context);
WINAPI_EXPORT void SetModuleEntry(HINSTANCE module, ModuleStartup startup, ModuleExit exit, void* context = nullptr);
// The shared object whose image holds `address` (a library's static object),
// or "" for the program's own image, the heap and the stack.
WINAPI_EXPORT std::string LibraryImageOf(const void* address);
// A library's export table: ordinal -> name -> function, kept under the
// module's registered name (the table is copied). GetProcAddress with an
// ordinal looks here. Ordinals and FindOrdinal take a module name.
WINAPI_EXPORT void RegisterOrdinals(HINSTANCE module, std::span<const KvOrdinal> table);
WINAPI_EXPORT std::span<const KvOrdinal> Ordinals(const char* module);
WINAPI_EXPORT const KvOrdinal* FindOrdinal(const char* module, uint16_t ordinal);
// Where LoadLibrary looks for "name.DLL" -> libname.so (lower case): the
// folder of the window system library itself, then $KV_LIBRARY_PATH.
WINAPI_EXPORT std::string LibraryDirectory();
// A redirect that a test sets: LoadLibrary of `name` (compared as module names)
// opens the shared object `target` instead, known by that file's own module
// name, or fails as a missing file when `target` is empty. A null target
// removes the redirect.
WINAPI_EXPORT void RedirectLibrary(const char* name, const char* target);
}  // namespace win

namespace win::test {
// While hidden, LoadLibrary of the name fails as if the file were missing (2);
// a module already loaded is not touched.
WINAPI_EXPORT void HideLibrary(const char* name, bool hidden = true);
}  // namespace win::test

// Win16 thunks: a procedure instance is the procedure itself here.
extern "C" {
WINAPI_EXPORT FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
WINAPI_EXPORT void FreeProcInstance(FARPROC proc);
}
// ---------------------------------------------------------------- profiles
// Windows semantics: sections and keys compare case-insensitively; values lose
// their leading and trailing blanks and one pair of enclosing quotes; a null
// key lists the section's keys and a null section the section names, each
// name terminated and the list ended by a second NUL; an absent value gives the
// default (its trailing blanks dropped); results are cut to size - 1 characters
// (a cut list answers size - 2). Writing a null value deletes the key, a null
// key the section. A write replaces the file atomically and keeps every other
// line. GetProfile* and WriteProfileString use "win.ini" in the settings
// directory. The Int forms read the value's leading digits; a value below zero
// gives 0, an absent or empty one the default.
extern "C" {
// A file name without a directory lives in the settings directory (found there
// whatever its case).
WINAPI_EXPORT int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size, LPCSTR file);
WINAPI_EXPORT UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
WINAPI_EXPORT BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
WINAPI_EXPORT int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size);
WINAPI_EXPORT UINT GetProfileInt(LPCSTR section, LPCSTR key, int def);
WINAPI_EXPORT BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
}

// ---------------------------------------------------------------- files
struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    UINT nErrCode;
    BYTE reserved[4];
    char szPathName[260];  // Windows kept 128; Linux paths are longer
};

constexpr UINT OF_READ = 0x0000, OF_WRITE = 0x0001, OF_READWRITE = 0x0002, OF_SHARE_COMPAT = 0x0000,
               OF_SHARE_EXCLUSIVE = 0x0010, OF_SHARE_DENY_WRITE = 0x0020, OF_SHARE_DENY_READ = 0x0030,
               OF_SHARE_DENY_NONE = 0x0040, OF_PARSE = 0x0100, OF_DELETE = 0x0200, OF_VERIFY = 0x0400,
               OF_CANCEL = 0x0800, OF_CREATE = 0x1000, OF_PROMPT = 0x2000, OF_EXIST = 0x4000, OF_REOPEN = 0x8000;
constexpr BYTE TF_FORCEDRIVE = 0x80;

extern "C" {
// Creates a new empty file "<dir>/<pre><hex>.TMP" exclusively in $TMPDIR (else
// /tmp), with the first three characters of `prefix` and the number as four
// upper-case hex digits; `unique` non-zero names the number and creates
// nothing. `out` holds win::kMaxPathName bytes. Returns the number used, 0 on
// failure. The file is created with mode 0600; `drive` is ignored.
WINAPI_EXPORT UINT GetTempFileName(BYTE drive, LPCSTR prefix, UINT unique, LPSTR out);
WINAPI_EXPORT BYTE GetTempDrive(char drive);
// The file calls work on Linux file descriptors (an HFILE is one). _lopen and
// OpenFile take OF_READ, OF_WRITE or OF_READWRITE and ignore the share bits;
// directories are refused (access denied). _lwrite of 0 bytes cuts the file
// at the current position. Failures answer HFILE_ERROR and set LastFileError.
WINAPI_EXPORT HFILE _lopen(LPCSTR path, int mode);
WINAPI_EXPORT HFILE _lcreat(LPCSTR path, int attributes);
WINAPI_EXPORT UINT _lread(HFILE file, void* buf, UINT count);
WINAPI_EXPORT UINT _lwrite(HFILE file, const void* buf, UINT count);
WINAPI_EXPORT long _hread(HFILE file, void* buf, long count);
WINAPI_EXPORT long _hwrite(HFILE file, const void* buf, long count);
WINAPI_EXPORT LONG _llseek(HFILE file, LONG offset, int origin);
WINAPI_EXPORT HFILE _lclose(HFILE file);
// Fills `of` (szPathName: the full path; nErrCode: the DOS error). OF_PARSE
// only fills it (0); OF_DELETE removes the file (1); OF_EXIST tests that the
// file opens and closes it again (1); OF_CREATE creates or empties it; else it
// opens. OF_REOPEN takes the path from `of`. Without OF_CREATE a bare file name
// is looked for in the current, settings and library directories and the
// program's directory, as Windows searched.
WINAPI_EXPORT HFILE OpenFile(LPCSTR path, OFSTRUCT* of, UINT style);
}

namespace win {
// DOS error numbers that the platform's file calls report.
enum DosError : UINT {
    kDosOk = 0,
    kDosFileNotFound = 2,
    kDosPathNotFound = 3,
    kDosTooManyOpenFiles = 4,
    kDosAccessDenied = 5,
    kDosInvalidHandle = 6,
    kDosNotEnoughMemory = 8,
    kDosInvalidAccess = 12,
    kDosGeneralFailure = 31,  // any other system error
    kDosDiskFull = 39,
    kDosFileExists = 80,
    kDosCannotMake = 82,
};
// Room for a path name in the file calls' buffers (OFSTRUCT::szPathName and the
// output of GetTempFileName), terminator included.
constexpr UINT kMaxPathName = 260;
WINAPI_EXPORT UINT DosErrorFromErrno(int err);
// The DOS error of the calling task's last failed file call.
WINAPI_EXPORT UINT LastFileError();
// The directory of temporary files: $TMPDIR, else /tmp.
WINAPI_EXPORT std::string TempDirectory();
// GetTempFileName(drive, prefix, 0, out) and _lopen(out, OF_READWRITE) in one
// step: the new file stays open for reading and writing (HFILE_ERROR when no
// file could be made).
WINAPI_EXPORT HFILE OpenNewTempFile(LPCSTR prefix, LPSTR out);
// A handle for a temporary file not made yet, and a name for it (written to
// `out`): one this program has not given out before, though another program
// may hold it (the file is then made under another name). The handle reads
// as an empty file and refuses writes until MakeReservedTempFile makes the
// file under the same handle, so that whoever holds the handle by then
// reaches the file. Closed with _lclose like any handle (HFILE_ERROR when
// none could be had).
WINAPI_EXPORT HFILE ReserveTempFile(LPCSTR prefix, LPSTR out);
// Makes the reserved file exclusively, empty, open for reading and writing
// under `file`; when another program took the name meanwhile, under a new
// name made from `prefix`, written to `name`. FALSE when no file could be made
// (the handle stays reserved).
WINAPI_EXPORT BOOL MakeReservedTempFile(HFILE file, LPCSTR prefix, LPSTR name);
}  // namespace win

// ---------------------------------------------------------------- memory
constexpr UINT GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_NOCOMPACT = 0x0010, GMEM_NODISCARD = 0x0020,
               GMEM_ZEROINIT = 0x0040, GMEM_MODIFY = 0x0080, GMEM_DISCARDABLE = 0x0100, GMEM_NOT_BANKED = 0x1000,
               GMEM_SHARE = 0x2000, GMEM_DDESHARE = 0x2000, GMEM_NOTIFY = 0x4000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT, GPTR = GMEM_FIXED | GMEM_ZEROINIT;
constexpr UINT LMEM_FIXED = 0x0000, LMEM_MOVEABLE = 0x0002, LMEM_ZEROINIT = 0x0040, LMEM_MODIFY = 0x0080;
constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT, LPTR = LMEM_FIXED | LMEM_ZEROINIT;

constexpr UINT GMEM_DISCARDED = 0x4000, GMEM_LOCKCOUNT = 0x00FF;  // in GlobalFlags

extern "C" {
// Handles are 16-bit ids from a table, issued in rotation so that a freed handle
// is not issued again at once; blocks are at most 16 MiB less 64 KiB (local
// blocks 64 KiB less 1), as Windows 3.1 allowed. Failures answer 0. Size 0 gives
// a discarded block (GlobalLock answers null). Only moveable blocks count
// locks. GlobalReAlloc keeps the content (zeroing growth with GMEM_ZEROINIT),
// may move the block (lock it again for its address), with GMEM_MODIFY changes
// only GMEM_MOVEABLE and GMEM_DISCARDABLE, and with size 0 discards an unlocked
// block. GlobalCompact answers the largest block.
WINAPI_EXPORT HGLOBAL GlobalAlloc(UINT flags, DWORD size);
WINAPI_EXPORT HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD size, UINT flags);
WINAPI_EXPORT HGLOBAL GlobalFree(HGLOBAL mem);  // 0 on success, the handle on failure
WINAPI_EXPORT void* GlobalLock(HGLOBAL mem);
WINAPI_EXPORT BOOL GlobalUnlock(HGLOBAL mem);
WINAPI_EXPORT DWORD GlobalSize(HGLOBAL mem);
WINAPI_EXPORT UINT GlobalFlags(HGLOBAL mem);      // low byte: lock count
WINAPI_EXPORT DWORD GlobalHandle(const void* p);  // low word: the handle owning p, 0 if none
WINAPI_EXPORT DWORD GlobalCompact(DWORD minFree);
WINAPI_EXPORT HLOCAL LocalAlloc(UINT flags, UINT size);
WINAPI_EXPORT HLOCAL LocalReAlloc(HLOCAL mem, UINT size, UINT flags);
WINAPI_EXPORT HLOCAL LocalFree(HLOCAL mem);
WINAPI_EXPORT void* LocalLock(HLOCAL mem);
WINAPI_EXPORT BOOL LocalUnlock(HLOCAL mem);
WINAPI_EXPORT UINT LocalSize(HLOCAL mem);
}

// ---------------------------------------------------------------- clocks
extern "C" {
// Milliseconds since the process started (32 bits, wrapping), or the test clock.
WINAPI_EXPORT DWORD GetTickCount();
WINAPI_EXPORT DWORD GetCurrentTime();
}

namespace win {
// While a TestClock lives, GetTickCount and LocalTime answer from it and move
// only when Advance is called (the innermost live clock answers; clocks nest).
// The calendar starts at `startCalendar` and moves by whole seconds of the
// milliseconds advanced. Timers (WM_TIMER) follow the same clock.
class WINAPI_EXPORT TestClock {
public:
    explicit TestClock(DWORD startTick = 0, std::time_t startCalendar = 0 /* 0: now */);
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;
    void Advance(DWORD milliseconds);
    // Yield mode: each Yield moves the clock on by `milliseconds` (0: Yield
    // leaves it alone, as at first), so a wait that yields between looks at
    // the clock ends in no real time.
    void SetYieldStep(DWORD milliseconds);
};
// True while a TestClock lives: time moves only when a test advances it.
WINAPI_EXPORT bool TestClockActive();
// The local calendar time, from the test clock while one lives.
WINAPI_EXPORT std::tm LocalTime();
WINAPI_EXPORT std::time_t CalendarTime();
}  // namespace win

// ---------------------------------------------------------------- string tables and resources
extern "C" {
// Copies the text of string `id` of `module` into buf, truncated to size-1
// characters and terminated; a missing id gives an empty text. Returns the
// number of characters copied.
WINAPI_EXPORT int LoadString(HINSTANCE module, UINT id, LPSTR buf, int size);
// Resources are found by type and name, each a text (case-insensitive; "#12"
// is the number 12) or a MAKEINTRESOURCE number; module 0 is the program.
// LoadResource gives a global block holding a copy, counted per resource;
// FreeResource answers 0 when it freed one.
WINAPI_EXPORT HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type);
WINAPI_EXPORT HGLOBAL LoadResource(HINSTANCE module, HRSRC res);
WINAPI_EXPORT void* LockResource(HGLOBAL res);
WINAPI_EXPORT BOOL FreeResource(HGLOBAL res);
WINAPI_EXPORT DWORD SizeofResource(HINSTANCE module, HRSRC res);
}

// Resource types, numbered as Windows numbered them.
inline LPCSTR RT_CURSOR = MAKEINTRESOURCE(1);
inline LPCSTR RT_BITMAP = MAKEINTRESOURCE(2);
inline LPCSTR RT_ICON = MAKEINTRESOURCE(3);
inline LPCSTR RT_MENU = MAKEINTRESOURCE(4);
inline LPCSTR RT_DIALOG = MAKEINTRESOURCE(5);
inline LPCSTR RT_STRING = MAKEINTRESOURCE(6);
inline LPCSTR RT_ACCELERATOR = MAKEINTRESOURCE(9);
inline LPCSTR RT_RCDATA = MAKEINTRESOURCE(10);

struct StringEntry {
    UINT id;
    const char* text;
};

namespace win {
WINAPI_EXPORT void RegisterStringTable(HINSTANCE module, std::span<const StringEntry> table);
// Registers a resource of `module`: `name` and `type` are texts or
// MAKEINTRESOURCE numbers; `data` stays owned by the caller (a static table).
WINAPI_EXPORT void RegisterResource(HINSTANCE module, LPCSTR type, LPCSTR name, const void* data, size_t size);
// The registered data of a resource, or null.
WINAPI_EXPORT const void* FindResourceData(HINSTANCE module, LPCSTR type, LPCSTR name, size_t* size = nullptr);
}  // namespace win

// ---------------------------------------------------------------- message boxes
constexpr UINT MB_OK = 0x0000, MB_OKCANCEL = 0x0001, MB_ABORTRETRYIGNORE = 0x0002, MB_YESNOCANCEL = 0x0003,
               MB_YESNO = 0x0004, MB_RETRYCANCEL = 0x0005, MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONHAND = 0x0010, MB_ICONSTOP = 0x0010, MB_ICONQUESTION = 0x0020, MB_ICONEXCLAMATION = 0x0030,
               MB_ICONASTERISK = 0x0040, MB_ICONINFORMATION = 0x0040, MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFBUTTON1 = 0x0000, MB_DEFBUTTON2 = 0x0100, MB_DEFBUTTON3 = 0x0200, MB_DEFMASK = 0x0F00;
constexpr UINT MB_APPLMODAL = 0x0000, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_NOFOCUS = 0x8000;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

extern "C" {
WINAPI_EXPORT int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
WINAPI_EXPORT void MessageBeep(UINT type);  // silent; counted (win::BeepCount)
}

namespace win {
// One box or dialog that was shown, as recorded for tests.
struct ShownBox {
    HWND owner = 0;
    std::string text;
    std::string caption;
    UINT style = 0;    // MB_* for message boxes
    std::string kind;  // "MessageBox", or the common dialog's name
    int answer = 0;
};
// One answer that stands in for a user. For a message box, `button` is the
// IDOK.. value pressed (0: the box's first button). For a dialog, `button` is
// IDOK or IDCANCEL and `text` what was typed or chosen (a path, say).
struct DialogAnswer {
    int button = 0;
    std::string text;
};
WINAPI_EXPORT void QueueAnswer(DialogAnswer answer);
WINAPI_EXPORT void QueueAnswer(int button, std::string text = {});
// Takes the next answer; false when the queue is empty.
WINAPI_EXPORT bool TakeAnswer(DialogAnswer* answer);
WINAPI_EXPORT void ClearAnswers();
WINAPI_EXPORT const std::vector<ShownBox>& ShownBoxes();
WINAPI_EXPORT void RecordShownBox(ShownBox box);
WINAPI_EXPORT void ClearShownBoxes();
// How many times MessageBeep was called.
WINAPI_EXPORT int BeepCount();
// A display driver can draw message boxes as real dialogs: it gets the box and
// returns the button pressed; MessageBox records the box itself. Without a
// driver a box takes the next queued answer; an empty queue, button 0, or a
// button the box does not have presses the box's first button. A null caption
// reads "Error", as Windows titled it.
using MessageBoxDriver = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
WINAPI_EXPORT void SetMessageBoxDriver(MessageBoxDriver driver);
// The first button of a box style: IDOK for MB_OK and MB_OKCANCEL, IDABORT for
// MB_ABORTRETRYIGNORE, IDYES for MB_YESNOCANCEL and MB_YESNO, IDRETRY for
// MB_RETRYCANCEL.
WINAPI_EXPORT int FirstButton(UINT style);
}  // namespace win

// ---------------------------------------------------------------- strings
extern "C" {
// Null texts read as empty. lstrcmp orders by unsigned bytes and lstrcmpi
// ASCII case-insensitively; both answer -1, 0 or 1. AnsiUpper and AnsiLower
// also take one character in the low word of the pointer, as Windows did.
WINAPI_EXPORT int lstrlen(LPCSTR s);
WINAPI_EXPORT LPSTR lstrcpy(LPSTR dst, LPCSTR src);
WINAPI_EXPORT LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size);
WINAPI_EXPORT LPSTR lstrcat(LPSTR dst, LPCSTR src);
WINAPI_EXPORT int lstrcmp(LPCSTR a, LPCSTR b);
WINAPI_EXPORT int lstrcmpi(LPCSTR a, LPCSTR b);
WINAPI_EXPORT LPSTR AnsiUpper(LPSTR s);
WINAPI_EXPORT LPSTR AnsiLower(LPSTR s);
WINAPI_EXPORT LPSTR AnsiNext(LPCSTR s);
WINAPI_EXPORT LPSTR AnsiPrev(LPCSTR start, LPCSTR s);
WINAPI_EXPORT BOOL IsCharAlpha(char c);
WINAPI_EXPORT BOOL IsCharAlphaNumeric(char c);
WINAPI_EXPORT BOOL IsCharUpper(char c);
WINAPI_EXPORT BOOL IsCharLower(char c);
// Windows' formatter: %d %i %u %x %X %c %s %ld %lu %lx, flags "-", "#", "0",
// width and precision; output bounded to 1024 bytes (terminator included) as
// Windows bounded it. Numbers are read as int (with "l": a 32-bit value,
// which is an int here too); a null %s prints "(null)"; "%%" and unknown
// types print the character. Returns the length written.
WINAPI_EXPORT int wsprintf(LPSTR out, LPCSTR format, ...);
WINAPI_EXPORT int wvsprintf(LPSTR out, LPCSTR format, va_list args);
}
