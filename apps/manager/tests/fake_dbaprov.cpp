// A recording stand-in for the administration library, loaded by the Data
// Objects window's tests in its place: every load, free and call is appended
// to the file $FAKE_DBAPROV_LOG; $FAKE_DBAPROV_RESULT is the result of the
// delete entries and $FAKE_DBAPROV_DATABASES (names joined by ',') the
// databases that the catalog enumeration gives. Built without its entries
// (FAKE_DBAPROV_BARE) it stands for a library that lacks them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void Note(const std::string& line) {
    const char* path = std::getenv("FAKE_DBAPROV_LOG");
    if (!path) return;
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

__attribute__((constructor)) void Loaded() { Note("load"); }
__attribute__((destructor)) void Freed() { Note("free"); }

}  // namespace

FAKE_EXPORT int fake_dbaprov_marker() { return 1; }

#ifndef FAKE_DBAPROV_BARE

namespace {
std::string Text(const char* s) { return s ? s : "(null)"; }
int16_t Result() {
    const char* r = std::getenv("FAKE_DBAPROV_RESULT");
    return static_cast<int16_t>(r ? std::atoi(r) : 0);
}
size_t g_next = 0;
}  // namespace

FAKE_EXPORT int16_t OrvaGetCatalog(char* name, char* directory, int16_t operation) {
    Note("OrvaGetCatalog " + std::to_string(operation) + " " + (name ? "buffer" : "null") + " " +
         (directory ? "buffer" : "null"));
    if (operation == 1) {
        g_next = 0;
        return 0;
    }
    if (operation != 2) return 0;
    const char* list = std::getenv("FAKE_DBAPROV_DATABASES");
    std::string all = list ? list : "";
    size_t at = 0;
    for (size_t i = 0; i < g_next && at != std::string::npos; ++i) {
        at = all.find(',', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos || at >= all.size()) return -1;
    std::string one =
        all.substr(at, all.find(',', at) == std::string::npos ? std::string::npos : all.find(',', at) - at);
    ++g_next;
    std::snprintf(name, 31, "%s", one.c_str());
    std::snprintf(directory, 257, "/data/%s", one.c_str());
    return 0;
}

FAKE_EXPORT int16_t DbaDeleteCatalog(const char* database, const char* user) {
    Note("DbaDeleteCatalog " + Text(database) + " " + Text(user));
    return Result();
}

FAKE_EXPORT int16_t DbaDeleteUser(const char* user) {
    Note("DbaDeleteUser " + Text(user));
    return Result();
}

#endif
