// KVLIB30's module object, its export table by ordinal and the module constants
// of the common object framework as this library uses it.
#include "lib_module.h"

#include "error_texts.h"
#include "kv/handles.h"
#include "kvcommon/module.h"
#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/errors.h"
#include "kvlib/eval_callbacks.h"
#include "kvlib/memory.h"
#include "kvlib/objects.h"
#include "kvlib/trace.h"

extern const CommonModule kCommonModule = {kLibModuleName, kMemTagTextBuf, kObjHandleBaseKvlib, 0, 0};

namespace {

template <typename F>
FARPROC Proc(F* f) {
    return reinterpret_cast<FARPROC>(f);
}

// Ordinals are part of the interface: programs and the stand-alone programs
// import by number. Each export joins this table when its family is built; the
// numbers not listed here (2, 3, 6, 7, 11-16, 18-34, 36-42, 44, 46-56, 58, 59,
// 61, 62, 64-67, 69-90, 98-114, 116, 117, 120-130) belong to families that
// are not part of this build yet. Ordinal 1 (the Windows exit entry) and 125,
// 126 (the class library's own) carry nothing of the system and stay empty.
const KvOrdinal kOrdinals[] = {
    {3, "KVTRACESHOW", Proc(&KVTRACESHOW)},
    {4, "KVCONNECT", Proc(&KVCONNECT)},
    {5, "KVDISCONNECT", Proc(&KVDISCONNECT)},
    {8, "KVGETCUSTOMPROP", Proc(&KVGETCUSTOMPROP)},
    {9, "KVSETCUSTOMPROP", Proc(&KVSETCUSTOMPROP)},
    {10, "KVSETAPPMODE", Proc(&KVSETAPPMODE)},
    {11, "KVATTACHDATABASE", Proc(&KVATTACHDATABASE)},
    {16, "KVDETACHDATABASE", Proc(&KVDETACHDATABASE)},
    {17, "KVADDREF", Proc(&KVADDREF)},
    {21, "KVLOG", Proc(&KVLOG)},
    {25, "KVGETERROR", Proc(&KVGETERROR)},
    {27, "KVPAINTICON", Proc(&KVPAINTICON)},
    {35, "KVGETNAME", Proc(&KVGETNAME)},
    {36, "KVGETHANDLE", Proc(&KVGETHANDLE)},
    {43, "KVGETAPPHAND", Proc(&KVGETAPPHAND)},
    {57, "KVCHECKVERSION", Proc(&KVCHECKVERSION)},
    {58, "KVCOMMITWORK", Proc(&KVCOMMITWORK)},
    {60, "KVGETERRORMSG", Proc(&KVGETERRORMSG)},
    {61, "KVROLLBACKWORK", Proc(&KVROLLBACKWORK)},
    {63, "KVREMOVEREF", Proc(&KVREMOVEREF)},
    {67, "KVSETDATEFORMAT", Proc(&KVSETDATEFORMAT)},
    {68, "KVVERIFYHANDLE", Proc(&KVVERIFYHANDLE)},
    {72, "KVFORMATDATE", Proc(&KVFORMATDATE)},
    {73, "KVSETDBMODE", Proc(&KVSETDBMODE)},
    {84, "KVSETCONNECTOPTION", Proc(&KVSETCONNECTOPTION)},
    {88, "KVSETTRACELEVEL", Proc(&KVSETTRACELEVEL)},
    {91, "KVDESTROYOBJECT", Proc(&KVDESTROYOBJECT)},
    {92, "KVALLOCMEMORY", Proc(&KVALLOCMEMORY)},
    {93, "KVREALLOCMEMORY", Proc(&KVREALLOCMEMORY)},
    {94, "KVFREEMEMORY", Proc(&KVFREEMEMORY)},
    {95, "KVGETAPPENV", Proc(&KVGETAPPENV)},
    {96, "KVSETAPPENV", Proc(&KVSETAPPENV)},
    {97, "KVGETAPPENVPTR", Proc(&KVGETAPPENVPTR)},
    {103, "KVMAKEBITMAPHANDLE", Proc(&KVMAKEBITMAPHANDLE)},
    {110, "KVQBERUN", Proc(&KVQBERUN)},
    {115, "KVGETAPPMODE", Proc(&KVGETAPPMODE)},
    {118, "KVSETSTATUSWND", Proc(&KVSETSTATUSWND)},
    {119, "KVMEMORYSIZE", Proc(&KVMEMORYSIZE)},
    {120, "EVAL_DATA_CALLBACK", Proc(&EVAL_DATA_CALLBACK)},
    {121, "EVLSOUNDXFUNC", Proc(&EVLSOUNDXFUNC)},
    {122, "EVAL_COL_CALLBACK", Proc(&EVAL_COL_CALLBACK)},
    {127, "EVLDATEFUNC", Proc(&EVLDATEFUNC)},
    {129, "EVLLIKEFUNC", Proc(&EVLLIKEFUNC)},
    {130, "EVLAGG", Proc(&EVLAGG)},
};

class CLibModule {
public:
    explicit CLibModule(const char* fileName) : fileName_(fileName) {
        instance_ = win::RegisterModule(kLibModuleName);
        win::RegisterStringTable(instance_, ErrorTexts());
        win::RegisterOrdinals(instance_, kOrdinals);
    }
    ~CLibModule() {
        // The builder library's last use and the dialog colours of the class
        // library are released by their own subsystems.
        win::UnregisterModule(instance_);
    }
    CLibModule(const CLibModule&) = delete;
    CLibModule& operator=(const CLibModule&) = delete;

    HINSTANCE instance() const { return instance_; }

private:
    const char* fileName_;
    HINSTANCE instance_ = 0;
};

CLibModule& Module() {
    static CLibModule module(kLibModuleFileName);
    return module;
}

// Registers the library as it loads, not on first use.
[[maybe_unused]] const HINSTANCE g_loaded = Module().instance();

}  // namespace

HINSTANCE LibModuleInstance() { return Module().instance(); }

std::span<const KvOrdinal> LibOrdinals() { return kOrdinals; }
