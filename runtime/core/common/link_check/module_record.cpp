// The module record of the framework's link check: a deliverable of no name
// and no services, so that the check sees every other symbol the framework
// needs and finds it beneath the framework or nowhere.
#include "kvcommon/module.h"

__attribute__((visibility("hidden"))) extern const CommonModule kCommonModule = {
    "", 0, 0, 0, 0, {nullptr, nullptr, nullptr, nullptr, nullptr}};
