// Tasks: the process is one task by default; a scoped override lets a test or a
// host act as several tasks in one process. Each task has a module name.
#include <unistd.h>

#include <map>

#include "kernel_internal.h"
#include "kv/ascii.h"

namespace {

HTASK g_current = 0;  // 0: the default task

std::map<HTASK, std::string>& TaskNames() {
    static std::map<HTASK, std::string> names;
    return names;
}

std::string ProgramModuleName() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "TASK";
    return win::detail::ModuleBaseName(std::string_view(path, static_cast<size_t>(n)));
}

}  // namespace

extern "C" HTASK GetCurrentTask() { return g_current ? g_current : win::DefaultTask(); }

namespace win {

ScopedTask::ScopedTask(HTASK task) : previous_(g_current) { g_current = task; }
ScopedTask::~ScopedTask() { g_current = previous_; }

HTASK DefaultTask() {
    // The top bit keeps the process's own id apart from the small ids that
    // tests choose for simulated tasks.
    static const HTASK task = static_cast<HTASK>(0x8000 | (getpid() & 0x7FFF));
    return task;
}

std::string TaskModuleName(HTASK task) {
    auto it = TaskNames().find(task);
    if (it != TaskNames().end()) return it->second;
    static const std::string program = ProgramModuleName();
    return program;
}

void SetTaskModuleName(HTASK task, const std::string& name) {
    if (name.empty())
        TaskNames().erase(task);
    else
        TaskNames()[task] = kv::UpperAscii(name);
}

}  // namespace win
