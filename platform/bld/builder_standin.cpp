// The builder library stand-in: each entry records its call and answers as a
// test scripted it, or as a developer who confirmed without a change.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "kvbld/builder.h"
#include "query_editor.h"
#include "win/kernel.h"

namespace {

// Exports the builder entries, which note each call in one shared Recorder and answer from the
// values scripted there. The KVBLD_SET functions write that state before a call, the entries read
// it, and the KVBLD_LAST functions and the call count read the record back afterwards. QBE_Run
// starts the real editor when no query text is scripted, while the two ZUB entries write a form
// file or run a scripted generator. Scripts stay in force from call to call until they are set
// again or KVBLD_RESET replaces the whole record.
struct Recorder {
    int32_t calls = 0;
    std::string last;
    const void* buffer = nullptr;
    const void* data = nullptr;
    int16_t result = 0;
    std::string output;
    std::optional<std::string> queryText;
    std::string queryPath;
    std::optional<std::vector<TriggerRecord>> triggers;
    KvbldGenerator generator = nullptr;
};

Recorder& State() {
    static Recorder recorder;
    return recorder;
}

// The number arguments go through std::to_string, so pointers must be passed as `buffer` or
// `data`. Parent 5, size 130 and value 2 make "GenerateDefaultForm(5,130,2)".
template <typename... Args>
int16_t Record(const char* name, const void* buffer, const void* data, Args... args) {
    Recorder& r = State();
    ++r.calls;
    r.buffer = buffer;
    r.data = data;
    r.last = name;
    r.last += '(';
    bool first = true;
    ((r.last += (first ? "" : ","), r.last += std::to_string(args), first = false), ...);
    r.last += ')';
    return r.result;
}

// Copies `text` into a buffer of `size` bytes, cut to fit.
void CopyCut(char* buffer, uint16_t size, const std::string& text) {
    // Size 0 must leave here, because size - 1u below would wrap to a huge length. With size 4,
    // "abcdef" becomes "abc" and a zero.
    if (!buffer || size == 0) return;
    size_t n = std::min<size_t>(text.size(), size - 1u);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Asks for at least one byte, so that empty input still yields a real block. The caller owns the
// block; 0 means the allocation failed.
HGLOBAL BlockOf(const void* bytes, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(std::max<size_t>(size, 1)));
    if (!block) return 0;
    if (void* at = GlobalLock(block)) {
        // `bytes` may be null when `size` is 0, as when GetTriggerInfo got no records.
        if (size) std::memcpy(at, bytes, size);
        GlobalUnlock(block);
    }
    return block;
}

// The generated form: the Visual Basic text form, one data text box on it.
bool WriteFormFile(const std::string& path) {
    std::string name = std::filesystem::path(path).stem().string();
    if (name.empty()) name = "frmGenerated";
    // Binary mode writes the CR LF pairs below as they stand, and an existing file is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "VERSION 2.00\r\n"
        << "Begin Form " << name << "\r\n"
        << "   Caption         =   \"" << name << "\"\r\n"
        << "   Height          =   3600\r\n"
        << "   Left            =   1035\r\n"
        << "   ScaleHeight     =   3195\r\n"
        << "   ScaleWidth      =   4680\r\n"
        << "   Top             =   1140\r\n"
        << "   Width           =   4800\r\n"
        << "   Begin KVText Text1\r\n"
        << "      Height          =   285\r\n"
        << "      Left            =   240\r\n"
        << "      TabIndex        =   0\r\n"
        << "      Top             =   240\r\n"
        << "      Width           =   2175\r\n"
        << "   End\r\n"
        << "End\r\n";
    return static_cast<bool>(out);
}

// Builds the scripted form file when its path fits the caller's buffer, or
// leaves the work to the scripted generator.
void Generate(char* buffer, uint16_t size, void* data) {
    if (!buffer || size == 0) return;
    // Cleared first, so that each way out without a result leaves an empty string.
    buffer[0] = '\0';
    if (KvbldGenerator generator = State().generator) {
        generator(buffer, size, data);
        // Ends the string inside the buffer even when the generator filled it to the last byte.
        buffer[size - 1] = '\0';
        return;
    }
    const std::string& path = State().output;
    // Checked before the file is written, so no file appears whose path can't be reported. A path
    // of 12 characters needs a size of 13.
    if (path.empty() || path.size() + 1 > size) return;
    if (WriteFormFile(path)) CopyCut(buffer, size, path);
}

// The global object below ties the module name to the library's life: its constructor registers at
// load, its destructor takes the same instance back at unload.
struct ModuleRegistration {
    HINSTANCE instance = 0;
    ModuleRegistration() { instance = win::RegisterModule("KVBLD30"); }
    ~ModuleRegistration() { win::UnregisterModule(instance); }
} g_registration;

}  // namespace

KV_EXPORT int16_t QBE_Run(HWND window, RtHandle stream, char* path, uint16_t pathSize, const char* database,
                          uint16_t editWindow, uint16_t word9, HGLOBAL* query, uint16_t word12, uint16_t word13) {
    // The result is fixed here, so a KVBLD_SETRESULT made while the editor runs affects later
    // calls, not this one.
    int16_t rc = Record("QBE_Run", path, database, window, stream, pathSize, editWindow, word9, word12, word13);
    const Recorder& r = State();
    if (query) *query = 0;
    // Tests for a scripted text, not for a filled one: a scripted "" hands back a block holding
    // just the terminator. With a null `query` the script still keeps the editor from opening.
    if (r.queryText) {
        if (query) {
            *query = BlockOf(r.queryText->c_str(), r.queryText->size() + 1);
            CopyCut(path, pathSize, r.queryPath);
        }
        return rc;
    }
    // A caller with an edit control for the SQL hosts the editor in its
    // window; a caller without one gets the editor as a dialog and the text.
    if (editWindow) {
        if (IsWindow(window) && IsWindow(editWindow)) kvbld::RunInHost(window, path, pathSize, editWindow);
    } else if (query) {
        kvbld::RunModal(window, path, pathSize, query);
    }
    return rc;
}

KV_EXPORT int16_t GetTriggerInfo(HWND parent, RtHandle source, const RtHandle* candidates, int16_t count,
                                 const TriggerRecord* triggers, HGLOBAL* result) {
    int16_t rc = Record("GetTriggerInfo", triggers, candidates, parent, source, count);
    if (!result) return rc;
    const Recorder& r = State();
    // A scripted empty list counts as a script and yields a one-byte block that holds no record.
    if (r.triggers) {
        *result = BlockOf(r.triggers->data(), r.triggers->size() * sizeof(TriggerRecord));
        return rc;
    }
    // Counts the records to copy. With two records and then the ending one the loop stops at 2 and
    // the step after it makes 3; with no ending record it stops at the capacity and adds nothing.
    size_t n = 0;
    if (triggers) {
        while (n < static_cast<size_t>(kTriggerRecordCapacity) && !TriggerRecordEnds(triggers[n])) ++n;
        if (n < static_cast<size_t>(kTriggerRecordCapacity)) ++n;
    }
    *result = BlockOf(triggers, n * sizeof(TriggerRecord));
    return rc;
}

// Records the call and leaves `buffer` unwritten.
KV_EXPORT int16_t GenerateDefaultForm(HWND parent, char* buffer, uint16_t size, int32_t value) {
    return Record("GenerateDefaultForm", buffer, nullptr, parent, size, value);
}

KV_EXPORT int16_t GenerateVCDefaultForm(HWND parent, char* buffer, uint16_t size, int32_t value) {
    return Record("GenerateVCDefaultForm", buffer, nullptr, parent, size, value);
}

// Generate runs before Record, so a result the generator sets already applies to this call, and
// entries it calls itself are counted ahead of this one.
KV_EXPORT int16_t GenerateZUBDefaultForm(HWND parent, char* buffer, uint16_t size, void* data) {
    Generate(buffer, size, data);
    return Record("GenerateZUBDefaultForm", buffer, data, parent, size);
}

KV_EXPORT int16_t GenerateZUBRpt(HWND parent, RtHandle app, char* buffer, uint16_t size, void* data) {
    Generate(buffer, size, data);
    return Record("GenerateZUBRpt", buffer, data, parent, app, size);
}

KV_EXPORT BOOL FILTERDLLMSG(MSG* message) {
    // A null message is recorded as number 0. The scripted result is dropped, since this entry's
    // answer is fixed.
    Record("FILTERDLLMSG", nullptr, message, message ? message->message : 0);
    return FALSE;
}

KV_EXPORT int32_t KVBLD_CALLCOUNT() { return State().calls; }
// The pointer is into the recorder's string, so copy the text before the next recorded call or
// reset.
KV_EXPORT const char* KVBLD_LASTCALL() { return State().last.c_str(); }
// The address as the entry got it, not a copy: read through it only while the caller's buffer
// exists.
KV_EXPORT const void* KVBLD_LASTBUFFER() { return State().buffer; }
KV_EXPORT const void* KVBLD_LASTDATA() { return State().data; }
KV_EXPORT void KVBLD_SETRESULT(int16_t result) { State().result = result; }
KV_EXPORT void KVBLD_SETOUTPUT(const char* path) { State().output = path ? path : ""; }
KV_EXPORT void KVBLD_SETGENERATOR(KvbldGenerator generator) { State().generator = generator; }

KV_EXPORT void KVBLD_SETQUERY(const char* text, const char* path) {
    Recorder& r = State();
    if (text)
        r.queryText = text;
    else
        r.queryText.reset();
    r.queryPath = path ? path : "";
}

KV_EXPORT void KVBLD_SETTRIGGERS(const TriggerRecord* records, int16_t count) {
    Recorder& r = State();
    if (!records) {
        r.triggers.reset();
        return;
    }
    // Copies the records, so the caller's array may go afterwards. A negative count is taken as 0,
    // which scripts an empty list rather than removing the script.
    r.triggers.emplace(records, records + std::max<int16_t>(count, 0));
}

KV_EXPORT const char* KVBLD_COMMANDS() { return kvbld::ReceivedCommands().c_str(); }

KV_EXPORT void KVBLD_RESET() {
    // A fresh Recorder restores each default at once. The received commands live with the editor
    // and need their own clearing.
    State() = Recorder{};
    kvbld::ReceivedCommands().clear();
}
