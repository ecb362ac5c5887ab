// The shared library gives the store its class procedures when it loads; the
// white-box tests of the store's objects install their own instead.
#include "class_procs.h"

namespace {

struct ClassProcedureInstaller {
    ClassProcedureInstaller() { PrsInstallClassProcedures(); }
} gInstaller;

}  // namespace
