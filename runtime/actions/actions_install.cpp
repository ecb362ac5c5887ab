// Puts the memory variables and the action lists into the service tables of the layers beneath this
// one when the library loads: the core makes every application's and form's
// table and runs each action list through ActionServices(), and the reference parser finds "@name"
// through ObjRefHooks(); the action templates join the library's string
// table. Both tables sit below this folder, so they cannot call it.
#include "action_list.h"
#include "application.h"
#include "control_services.h"
#include "lib_module.h"
#include "memvar_table.h"
#include "object_reference.h"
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
    ObjRefHooks().findVar = &FindVariable;
    win::RegisterStringTable(LibModuleInstance(), ActionTemplates());
    return true;
}();

}  // namespace
