// KVLIB30's module object, its export table by ordinal and the module constants
// of the common object framework as this library uses it.
#include "lib_module.h"

#include "error_texts.h"
#include "kv/handles.h"
#include "kvcommon/module.h"
#include "kvlib/app.h"
#include "kvlib/bindings.h"
#include "kvlib/combo_action.h"
#include "kvlib/controls.h"
#include "kvlib/cursor_helpers.h"
#include "kvlib/database.h"
#include "kvlib/errors.h"
#include "kvlib/eval_callbacks.h"
#include "kvlib/events.h"
#include "kvlib/forms.h"
#include "kvlib/grid_action.h"
#include "kvlib/hostctl.h"
#include "kvlib/memory.h"
#include "kvlib/objects.h"
#include "kvlib/sortfilter.h"
#include "kvlib/streams.h"
#include "kvlib/trace.h"
#include "kvwrap/wrappers.h"

// The framework's services are this library's own functions.
extern const CommonModule kCommonModule = {
    kLibModuleName,
    kMemTagTextBuf,
    kObjHandleBaseKvlib,
    0,
    0,
    {&KVALLOCMEMORY, &KVREALLOCMEMORY, &KVFREEMEMORY, &KVGETAPPENVPTR, &KVTRACESHOW}};

namespace {

// Taking F* lets the compiler deduce the signature of whatever function is passed, so exports with
// different parameters fit one table without a cast at each entry. The signature is lost in the
// result: whoever fetches an address from the table must convert it back to the function's real
// type before calling it, and nothing checks that the two agree.
template <typename F>
FARPROC Proc(F* f) {
    // A reinterpret_cast is not allowed in a constant expression, so kOrdinals cannot be made
    // constexpr and may be filled at run time, while the library's statics are initialised. That
    // makes its place before g_loaded matter.
    return reinterpret_cast<FARPROC>(f);
}

// Ordinals are part of the interface: programs and the stand-alone programs
// import by number. Each export joins this table when its family is built; the
// numbers not listed here (2, 3, 6, 7, 11-16, 18-34, 36-42, 44, 46-56, 58, 59,
// 61, 62, 64-67, 69-90, 98-114, 116, 117, 120-130) belong to families that
// are not part of this build yet. Ordinal 1 (the Windows exit entry) and 125,
// 126 (the class library's own) carry nothing of the system and stay empty.
const KvOrdinal kOrdinals[] = {
    {2, "KVGETCOLNUM", Proc(&KVGETCOLNUM)},
    {3, "KVTRACESHOW", Proc(&KVTRACESHOW)},
    {4, "KVCONNECT", Proc(&KVCONNECT)},
    {5, "KVDISCONNECT", Proc(&KVDISCONNECT)},
    {6, "KVATTACHFORM", Proc(&KVATTACHFORM)},
    {7, "KVDETACHFORM", Proc(&KVDETACHFORM)},
    {8, "KVGETCUSTOMPROP", Proc(&KVGETCUSTOMPROP)},
    {9, "KVSETCUSTOMPROP", Proc(&KVSETCUSTOMPROP)},
    {10, "KVSETAPPMODE", Proc(&KVSETAPPMODE)},
    {11, "KVATTACHDATABASE", Proc(&KVATTACHDATABASE)},
    {12, "KVBINDINOUT", Proc(&KVBINDINOUT)},
    {13, "KVDELETEDATASTREAM", Proc(&KVDELETEDATASTREAM)},
    {14, "KVCLEARFORM", Proc(&KVCLEARFORM)},
    {15, "KVDETACHCONTROL", Proc(&KVDETACHCONTROL)},
    {16, "KVDETACHDATABASE", Proc(&KVDETACHDATABASE)},
    {17, "KVADDREF", Proc(&KVADDREF)},
    {18, "KVATTACHCONTROL", Proc(&KVATTACHCONTROL)},
    {19, "KVSETCURRENTFORM", Proc(&KVSETCURRENTFORM)},
    {20, "KVACTONDATASTREAM", Proc(&KVACTONDATASTREAM)},
    {21, "KVLOG", Proc(&KVLOG)},
    {22, "KVCREATEDATASTREAM", Proc(&KVCREATEDATASTREAM)},
    {23, "KVBUILD", Proc(&KVBUILD)},
    {24, "KVBUILDBINDEXEC", Proc(&KVBUILDBINDEXEC)},
    {25, "KVGETERROR", Proc(&KVGETERROR)},
    {26, "KVBINDEXP", Proc(&KVBINDEXP)},
    {27, "KVPAINTICON", Proc(&KVPAINTICON)},
    {28, "KVCLEAR", Proc(&KVCLEAR)},
    {29, "KVCLOSE", Proc(&KVCLOSE)},
    {30, "KVDELETE", Proc(&KVDELETE)},
    {31, "KVFETCH", Proc(&KVFETCH)},
    {32, "KVINSERT", Proc(&KVINSERT)},
    {33, "KVOPEN", Proc(&KVOPEN)},
    {34, "KVQBF", Proc(&KVQBF)},
    {35, "KVGETNAME", Proc(&KVGETNAME)},
    {36, "KVGETHANDLE", Proc(&KVGETHANDLE)},
    {37, "KVADDHCTL", Proc(&KVADDHCTL)},
    {38, "KVBINDCOLUMN", Proc(&KVBINDCOLUMN)},
    {39, "KVBINDCURSOR", Proc(&KVBINDCURSOR)},
    {40, "KVBINDTRIGGER", Proc(&KVBINDTRIGGER)},
    {41, "KVDELETEOBJECTS", Proc(&KVDELETEOBJECTS)},
    {42, "KVDELETERECORD", Proc(&KVDELETERECORD)},
    {43, "KVGETAPPHAND", Proc(&KVGETAPPHAND)},
    {44, "KVGETCURSORINFO", Proc(&KVGETCURSORINFO)},
    {46, "KVGO", Proc(&KVGO)},
    {47, "KVINSERTRECORD", Proc(&KVINSERTRECORD)},
    {48, "KVMAPGO", Proc(&KVMAPGO)},
    {49, "KVREADRECORD", Proc(&KVREADRECORD)},
    {50, "KVREMOVEHCTL", Proc(&KVREMOVEHCTL)},
    {51, "KVSETCOLATTR", Proc(&KVSETCOLATTR)},
    {52, "KVSETCURSORINFO", Proc(&KVSETCURSORINFO)},
    {53, "KVSETHCTL", Proc(&KVSETHCTL)},
    {54, "KVUPDATE", Proc(&KVUPDATE)},
    {55, "KVUPDATERECORD", Proc(&KVUPDATERECORD)},
    {56, "BVN_CALLBACK", Proc(&BVN_CALLBACK)},
    {57, "KVCHECKVERSION", Proc(&KVCHECKVERSION)},
    {58, "KVCOMMITWORK", Proc(&KVCOMMITWORK)},
    {59, "KVGETCOLINFO", Proc(&KVGETCOLINFO)},
    {60, "KVGETERRORMSG", Proc(&KVGETERRORMSG)},
    {61, "KVROLLBACKWORK", Proc(&KVROLLBACKWORK)},
    {62, "KVSETTOPROW", Proc(&KVSETTOPROW)},
    {63, "KVREMOVEREF", Proc(&KVREMOVEREF)},
    {64, "KVUNBINDCOLUMNS", Proc(&KVUNBINDCOLUMNS)},
    {65, "KVTRIGGER", Proc(&KVTRIGGER)},
    {66, "KVSETCOLINFO", Proc(&KVSETCOLINFO)},
    {67, "KVSETDATEFORMAT", Proc(&KVSETDATEFORMAT)},
    {68, "KVVERIFYHANDLE", Proc(&KVVERIFYHANDLE)},
    {69, "KVLOGRECORD", Proc(&KVLOGRECORD)},
    {70, "KVGETPRECORD", Proc(&KVGETPRECORD)},
    {71, "KVGETLRECORD", Proc(&KVGETLRECORD)},
    {72, "KVFORMATDATE", Proc(&KVFORMATDATE)},
    {73, "KVSETDBMODE", Proc(&KVSETDBMODE)},
    {74, "KVBUTTONCONTROL", Proc(&KVBUTTONCONTROL)},
    {75, "KVCLOSEANDUNBIND", Proc(&KVCLOSEANDUNBIND)},
    {76, "KVCONVERTTOMEMCURSOR", Proc(&KVCONVERTTOMEMCURSOR)},
    {77, "KVEXECUTE", Proc(&KVEXECUTE)},
    {78, "KVREADPHYSICALRECORD", Proc(&KVREADPHYSICALRECORD)},
    {79, "KVNEWRECORD", Proc(&KVNEWRECORD)},
    {80, "KVBATCHEDIT", Proc(&KVBATCHEDIT)},
    {81, "KVSETMASKEDITMODE", Proc(&KVSETMASKEDITMODE)},
    {82, "KVGETROWCELLATTRIB", Proc(&KVGETROWCELLATTRIB)},
    {83, "KVREADCOLUMN", Proc(&KVREADCOLUMN)},
    {84, "KVSETCONNECTOPTION", Proc(&KVSETCONNECTOPTION)},
    {85, "KVINSERTJOINTBL", Proc(&KVINSERTJOINTBL)},
    {86, "KVDELETEJOINTBL", Proc(&KVDELETEJOINTBL)},
    {87, "KVUPDATEJOINTBL", Proc(&KVUPDATEJOINTBL)},
    {88, "KVSETTRACELEVEL", Proc(&KVSETTRACELEVEL)},
    {89, "KVSETEVENTHANDLER", Proc(&KVSETEVENTHANDLER)},
    {90, "KVCREATEOBJECT", Proc(&KVCREATEOBJECT)},
    {91, "KVDESTROYOBJECT", Proc(&KVDESTROYOBJECT)},
    {92, "KVALLOCMEMORY", Proc(&KVALLOCMEMORY)},
    {93, "KVREALLOCMEMORY", Proc(&KVREALLOCMEMORY)},
    {94, "KVFREEMEMORY", Proc(&KVFREEMEMORY)},
    {95, "KVGETAPPENV", Proc(&KVGETAPPENV)},
    {96, "KVSETAPPENV", Proc(&KVSETAPPENV)},
    {97, "KVGETAPPENVPTR", Proc(&KVGETAPPENVPTR)},
    {98, "KVCREATEMEMVAR", Proc(&KVCREATEMEMVAR)},
    {99, "KVDELETEMEMVAR", Proc(&KVDELETEMEMVAR)},
    {100, "KVEXECACTLIST", Proc(&KVEXECACTLIST)},
    {101, "KVGETCURSPRIOR", Proc(&KVGETCURSPRIOR)},
    {102, "KVGETMEMVAR", Proc(&KVGETMEMVAR)},
    {103, "KVMAKEBITMAPHANDLE", Proc(&KVMAKEBITMAPHANDLE)},
    {104, "KVRWFETCH", Proc(&KVRWFETCH)},
    {105, "KVSETMEMVAR", Proc(&KVSETMEMVAR)},
    {106, "KVSETVALIDATE", Proc(&KVSETVALIDATE)},
    {107, "KVBINDGRPINFO", Proc(&KVBINDGRPINFO)},
    {108, "KVCOMMITTODB", Proc(&KVCOMMITTODB)},
    {109, "KVFIREEVENT", Proc(&KVFIREEVENT)},
    {110, "KVQBERUN", Proc(&KVQBERUN)},
    {111, "KVGRIDACTION", Proc(&KVGRIDACTION)},
    {112, "KVCOMBOACTION", Proc(&KVCOMBOACTION)},
    {113, "KVBINDENDISMASK", Proc(&KVBINDENDISMASK)},
    {114, "KVBINDPROCPARAM", Proc(&KVBINDPROCPARAM)},
    {115, "KVGETAPPMODE", Proc(&KVGETAPPMODE)},
    {116, "KVSCANFORMFORVBX", Proc(&KVSCANFORMFORVBX)},
    {117, "KVVALIDATE", Proc(&KVVALIDATE)},
    {118, "KVSETSTATUSWND", Proc(&KVSETSTATUSWND)},
    {119, "KVMEMORYSIZE", Proc(&KVMEMORYSIZE)},
    {120, "EVAL_DATA_CALLBACK", Proc(&EVAL_DATA_CALLBACK)},
    {121, "EVLSOUNDXFUNC", Proc(&EVLSOUNDXFUNC)},
    {122, "EVAL_COL_CALLBACK", Proc(&EVAL_COL_CALLBACK)},
    {123, "KVCOMPARECURSOR", Proc(&KVCOMPARECURSOR)},
    {124, kvwrap::kComboCallbackName, Proc(&KVCOMBO::KVCOMBOCALLBACK)},
    {127, "EVLDATEFUNC", Proc(&EVLDATEFUNC)},
    {128, kvwrap::kGridCallbackName, Proc(&KVGRID::KVGRIDCALLBACK)},
    {129, "EVLLIKEFUNC", Proc(&EVLLIKEFUNC)},
    {130, "EVLAGG", Proc(&EVLAGG)},
};

// Ties the registration with the window system to the life of one object: the constructor
// registers, the destructor takes it back. The only instance is the static inside Module(), and
// g_loaded forces it into being during static initialisation. Everything the constructor uses must
// therefore be ready that early.
class CLibModule {
public:
    // The two tables are attached to the handle that RegisterModule returns, so that call has to
    // come first.
    explicit CLibModule(const char* fileName) : fileName_(fileName) {
        instance_ = win::RegisterModule(kLibModuleName);
        // Runs during static initialisation, where the order between source files is not fixed.
        // ErrorTexts must therefore not rely on a static object of another file that may not be
        // built yet.
        win::RegisterStringTable(instance_, ErrorTexts());
        // The table has to be filled by now. It is, when g_loaded triggers the construction,
        // because kOrdinals is defined earlier in this same file and statics of one file are
        // initialised in the order of their definition.
        win::RegisterOrdinals(instance_, kOrdinals);
    }
    // Called when the static in Module() is destroyed, as the library unloads or the program ends.
    // A handle obtained earlier from LibModuleInstance no longer names a registered module after
    // this.
    ~CLibModule() {
        // The builder library's last use and the dialog colours of the class
        // library are released by their own subsystems.
        win::UnregisterModule(instance_);
    }
    // A copy would hold the same handle, and its destructor would unregister the module while the
    // first object still counted on it.
    CLibModule(const CLibModule&) = delete;
    CLibModule& operator=(const CLibModule&) = delete;

    HINSTANCE instance() const { return instance_; }

private:
    const char* fileName_;
    // Set once in the constructor and not changed afterwards, so the destructor gives back exactly
    // the handle that was registered.
    HINSTANCE instance_ = 0;
};

// Holds the single module object. The first call builds it and later calls return the same one;
// the language guarantees that this happens once even if threads arrive together. A static
// initialiser in another file that called LibModuleInstance could bring the construction forward
// to a moment when kOrdinals is not yet filled, so keep such calls out of static initialisers.
CLibModule& Module() {
    static CLibModule module(kLibModuleFileName);
    return module;
}

// Registers the library as it loads, not on first use.
[[maybe_unused]] const HINSTANCE g_loaded = Module().instance();

}  // namespace

// Goes through Module() and not g_loaded, so the caller gets a real handle even if g_loaded has
// not been initialised yet; reading that variable too early would give 0.
HINSTANCE LibModuleInstance() { return Module().instance(); }

// A view of the static table, not a copy, and asking for it does not build the module object.
// Entries are in ascending order but with gaps, so an index cannot be worked out from an ordinal:
// ordinal 2 is at index 0 and 44 at index 42, but 46 is at index 43 because 45 has no entry, and
// 127 follows 124 directly. Search by the number stored in the entry. A new export should keep its
// number unique, since programs import by it.
std::span<const KvOrdinal> LibOrdinals() { return kOrdinals; }
