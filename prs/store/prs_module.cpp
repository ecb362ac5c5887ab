// KVPRS30's module object, its export table by ordinal and the constants of
// the common object framework as this library uses it.
#include "prs_module.h"

#include "color_swatch.h"
#include "error_texts.h"
#include "kv/handles.h"
#include "kvcommon/module.h"
#include "kvlib/app.h"
#include "kvlib/memory.h"
#include "kvlib/trace.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "kvwrap/wrappers.h"
#include "properties_dlg.h"

__attribute__((visibility("hidden"))) extern const CommonModule kCommonModule = {
    kPrsModuleName, 2011,          kObjHandleBaseKvprs,
    kPrsErrorFirst, kPrsErrorLast, {&KVALLOCMEMORY, &KVREALLOCMEMORY, &KVFREEMEMORY, &KVGETAPPENVPTR, &KVTRACESHOW}};

namespace {

template <typename F>
FARPROC Proc(F* f) {
    return reinterpret_cast<FARPROC>(f);
}

// Ordinals are part of the interface: programs and the stand-alone programs
// import by number. Each export joins this table when its worker is built.
// Ordinal 1 (the Windows exit entry) carries nothing of the system.
const KvOrdinal kOrdinals[] = {
    {2, "PRSCLOSE", Proc(&PRSCLOSE)},
    {3, "PRSCOMMIT", Proc(&PRSCOMMIT)},
    {4, "PRSEDIT", Proc(&PRSEDIT)},
    {5, "PRSGETPROPERTY", Proc(&PRSGETPROPERTY)},
    {6, "PRSSETPROPERTY", Proc(&PRSSETPROPERTY)},
    {7, "PRSISMENUENABLED", Proc(&PRSISMENUENABLED)},
    {8, "PRSBUILD", Proc(&PRSBUILD)},
    {9, "PRSDEREFHDR", Proc(&PRSDEREFHDR)},
    {10, "PRSOPENOBJECT", Proc(&PRSOPENOBJECT)},
    {11, "PRSCREATEOBJECT", Proc(&PRSCREATEOBJECT)},
    {12, "PRSDELETEOBJECT", Proc(&PRSDELETEOBJECT)},
    {13, "PRSALLOCHANDLE", Proc(&PRSALLOCHANDLE)},
    {14, "PRSFREEHANDLE", Proc(&PRSFREEHANDLE)},
    {15, "PRSGETPROPERTYDEF", Proc(&PRSGETPROPERTYDEF)},
    {16, "PRSGETNEXTCLASS", Proc(&PRSGETNEXTCLASS)},
    {17, "PRSGETNEXTCHILD", Proc(&PRSGETNEXTCHILD)},
    {18, "PRSCLOSEOBJECT", Proc(&PRSCLOSEOBJECT)},
    {19, "PRSCREATEPROPERTIESDLG", Proc(&PRSCREATEPROPERTIESDLG)},
    {20, "PRSDESTROYPROPERTIESDLG", Proc(&PRSDESTROYPROPERTIESDLG)},
    {21, "PRSDOPROPERTIESDLG", Proc(&PRSDOPROPERTIESDLG)},
    {22, "PRSGETDATATYPENAME", Proc(&PRSGETDATATYPENAME)},
    {23, "PRSGETNEXTFILEOBJECT", Proc(&PRSGETNEXTFILEOBJECT)},
    {24, "PRSGETOBJECT", Proc(&PRSGETOBJECT)},
    {25, "PRSGO", Proc(&PRSGO)},
    {26, "PRSLOADFORM", Proc(&PRSLOADFORM)},
    {27, "PRSLOCATEOBJECT", Proc(&PRSLOCATEOBJECT)},
    {28, "PRSROLLBACK", Proc(&PRSROLLBACK)},
    {29, "PRSSETEVENTHANDLER", Proc(&PRSSETEVENTHANDLER)},
    {30, "PRSUNLOADFORM", Proc(&PRSUNLOADFORM)},
    {31, "PRSSENDCONTROLMESSAGE", Proc(&PRSSENDCONTROLMESSAGE)},
    {32, "PRSMAKEEXE", Proc(&PRSMAKEEXE)},
    {33, "PRSANIMATEFOLDER", Proc(&PRSANIMATEFOLDER)},
    {34, "PRSDOSORTGRPDIALOG", Proc(&PRSDOSORTGRPDIALOG)},
    {35, "PRSENUMPROPERTYDEF", Proc(&PRSENUMPROPERTYDEF)},
    {36, "PRSEXLOCATEOBJECT", Proc(&PRSEXLOCATEOBJECT)},
    {37, "PRSGETMASTERQRYHAND", Proc(&PRSGETMASTERQRYHAND)},
    {38, "PRSLOADVBFORM", Proc(&PRSLOADVBFORM)},
    {39, "PRSSETPARENTOBJECT", Proc(&PRSSETPARENTOBJECT)},
    {40, "PRSGETBITMAPHANDLE", Proc(&PRSGETBITMAPHANDLE)},
    {41, "PRSRELEASEBITMAPHANDLE", Proc(&PRSRELEASEBITMAPHANDLE)},
    {42, "PRSENUMHANDLE", Proc(&PRSENUMHANDLE)},
    {43, "PRSGETCLASSDEF", Proc(&PRSGETCLASSDEF)},
    {44, "PRSGETFIRSTFORM", Proc(&PRSGETFIRSTFORM)},
    {45, "PRSGETFIRSTREPORT", Proc(&PRSGETFIRSTREPORT)},
    {46, "PRSENABLEARCHIVE", Proc(&PRSENABLEARCHIVE)},
    {47, "PRSDOPROPERTIESMODALDLG", Proc(&PRSDOPROPERTIESMODALDLG)},
    {48, "PRSPRINT", Proc(&PRSPRINT)},
    {55, kvwrap::kComboCallbackName, Proc(&KVCOMBO::KVCOMBOCALLBACK)},
    {58, kvwrap::kGridCallbackName, Proc(&KVGRID::KVGRIDCALLBACK)},
    {65, "PRSSHOWFATALERROR", Proc(&PRSSHOWFATALERROR)},
};

// The library's start-up and exit: the colour swatch class lives as long as
// the library is loaded, and a library that cannot register it does not load.
BOOL StartUp(HINSTANCE instance, void*) { return PrsRegisterSwatchClass(instance); }
void Exit(HINSTANCE instance, void*) { PrsUnregisterSwatchClass(instance); }

class CPrsModule {
public:
    CPrsModule() {
        // This library's copy of the grid and combo wrappers: no mouse-move
        // dispatch, no in-cell combo mouse move, 0 after an in-cell combo character.
        kvwrap::SetPrsVariant(true);
        instance_ = win::RegisterModule(kPrsModuleName);
        win::RegisterStringTable(instance_, PrsErrorTexts());
        win::RegisterOrdinals(instance_, kOrdinals);
        PrsRegisterStockBitmaps(instance_);
        PrsRegisterClassPictures(instance_);
        win::SetModuleEntry(instance_, &StartUp, &Exit);
    }
    ~CPrsModule() { win::UnregisterModule(instance_); }
    CPrsModule(const CPrsModule&) = delete;
    CPrsModule& operator=(const CPrsModule&) = delete;

    HINSTANCE instance() const { return instance_; }

private:
    HINSTANCE instance_ = 0;
};

CPrsModule gModule;

}  // namespace

HINSTANCE PrsModuleInstance() { return gModule.instance(); }
std::span<const KvOrdinal> PrsOrdinals() { return kOrdinals; }
