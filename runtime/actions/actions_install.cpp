// Puts the memory variables and the action lists into the action services'
// table when the library loads: the core makes every application's and form's
// table of variables and runs each action list through it, and the reference
// parser finds "@name" through it; the action templates join the library's
// string table. The core and the parser lie beneath this folder, so they
// cannot call it directly.
#include "action_list.h"
#include "application.h"
#include "control_services.h"
#include "lib_module.h"
#include "map_go.h"
#include "memvar_table.h"
#include "rt_form_base.h"

namespace {

std::unique_ptr<RtActionList> NewActionList() { return std::make_unique<CActionList>(); }

std::unique_ptr<RtMemVarTable> NewMemVarTable() { return std::make_unique<CMemVarTable>(); }

CRtObject* FindVariable(CRtApplication& app, CRtFormBase* form, const char* name, CRtObject** table) {
    if (table) *table = nullptr;
    CMemVarTable* vars = MemVarTableOf(app, form);
    if (!vars) return nullptr;
    if (table) *table = vars;
    return vars->FindVar(name);
}

const bool kInstalled = [] {
    ActionServices().newMemVarTable = &NewMemVarTable;
    ActionServices().newActionList = &NewActionList;
    ActionServices().findVar = &FindVariable;
    ActionServices().mapGoRequest = &MapGoRequest;
    win::RegisterStringTable(LibModuleInstance(), ActionTemplates());
    return true;
}();

}  // namespace
