// Puts the memory variables into the service tables of the layers beneath this
// one when the library loads: the core makes every application's and form's
// table through ActionServices(), and the reference parser finds "@name"
// through ObjRefHooks(). Both sit below this folder, so they cannot call it.
#include "application.h"
#include "control_services.h"
#include "memvar_table.h"
#include "object_reference.h"
#include "rt_form_base.h"

namespace {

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
    ObjRefHooks().findVar = &FindVariable;
    return true;
}();

}  // namespace
