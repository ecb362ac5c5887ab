// A recording administration library for the dialogs' tests: every entry
// writes its call (name and arguments) into a log and answers what the test
// scripted. Built whole and, with DBAFAKE_PARTIAL, with only DbaSetConnection
// and OrvaGetCatalog, for the entries a library may lack.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kv/export.h"

namespace {

// Exports administration entries that all work on one shared State. A test resets it, scripts
// results, user information and catalog rows, lets the dialogs call the entries, then reads the
// log back with FakeDbaCalls. Entries go through Record, which appends one line and looks up the
// scripted result; OrvaGetCatalog and DbaGetUsrInfo can also fill the caller's buffers. State
// lasts until FakeDbaReset, so scripted answers otherwise carry over to later calls.
struct State {
    std::string calls;
    std::map<std::string, int16_t> results;
    std::string database, schema;
    int16_t privilege = 0;
    bool writeInfo = false;
    std::vector<std::pair<std::string, std::string>> catalog;
    size_t next = 0;
};

State& S() {
    static State state;
    return state;
}

// Results are keyed by entry name and stay in force for repeated calls; an entry without one
// answers 0.
int16_t Record(const std::string& entry, const std::string& args) {
    S().calls += entry + "(" + args + ")\n";
    auto it = S().results.find(entry);
    return it == S().results.end() ? 0 : it->second;
}

// The quotes keep an empty string, logged as "", apart from a null pointer, logged as null.
std::string Text(const char* text) { return text ? std::string("\"") + text + "\"" : std::string("null"); }

void Copy(char* out, size_t size, const std::string& text) {
    if (!out) return;
    // strncpy adds no terminator when the text fills the space, hence the explicit one below. It
    // also pads short text with zeros, so the buffer must really hold size bytes.
    std::strncpy(out, text.c_str(), size - 1);
    out[size - 1] = '\0';
}

}  // namespace

KV_EXPORT void FakeDbaReset() { S() = State{}; }
KV_EXPORT void FakeDbaResult(const char* entry, int16_t result) { S().results[entry] = result; }
KV_EXPORT void FakeDbaUserInfo(const char* database, const char* schema, int16_t privilege) {
    S().database = database;
    S().schema = schema;
    S().privilege = privilege;
    S().writeInfo = true;
}
KV_EXPORT void FakeDbaAddCatalog(const char* name, const char* directory) { S().catalog.emplace_back(name, directory); }
// Points into the live log, so the text must be copied before another recorded call or a reset.
KV_EXPORT const char* FakeDbaCalls() { return S().calls.c_str(); }

KV_EXPORT int16_t DbaSetConnection(const char* connect) {
    // Logs whether a connect string was given, never its content; null and empty look the same.
    return Record("DbaSetConnection", connect && *connect ? "connect" : "");
}

// Operation 1 rewinds, 2 hands out the next row and 3 finds a directory by name. With two rows, a
// rewind followed by three calls of operation 2 returns 0, 0 and -1.
KV_EXPORT int16_t OrvaGetCatalog(char* name, char* directory, int16_t operation) {
    State& s = S();
    std::string args = std::to_string(operation);
    // Only here is name an input; operation 2 writes to it, so its earlier content isn't read.
    if (operation == 3) args += "," + Text(name);
    int16_t result = Record("OrvaGetCatalog", args);
    // A scripted failure returns before the buffers or the position change. A positive result is
    // not passed on, as the switch decides the answer.
    if (result < 0) return result;
    switch (operation) {
    case 1:
        s.next = 0;
        return 0;
    case 2:
        if (s.next >= s.catalog.size()) return -1;
        Copy(name, 31, s.catalog[s.next].first);
        Copy(directory, 257, s.catalog[s.next].second);
        ++s.next;
        return 0;
    case 3:
        for (auto& [n, d] : s.catalog)
            if (name && n == name) {
                Copy(directory, 258, d);
                return 0;
            }
        return -1;
    default:
        return 0;
    }
}

#ifndef DBAFAKE_PARTIAL
KV_EXPORT int16_t DbaCreateDb(const char* user, const char* name, const char* directory) {
    return Record("DbaCreateDb", Text(user) + "," + Text(name) + "," + Text(directory));
}
KV_EXPORT int16_t DbaCreateUsr(const char* user, const char* password, const char* database, const char* schema,
                               int16_t privilege) {
    return Record("DbaCreateUsr", Text(user) + "," + Text(password) + "," + Text(database) + "," + Text(schema) + "," +
                                      std::to_string(privilege));
}
KV_EXPORT int16_t DbaGetUsrInfo(const char* user, char* database, char* schema, int16_t* privilege) {
    // The incoming privilege is logged before it is overwritten, with -99 marking a null pointer.
    int16_t result = Record("DbaGetUsrInfo", Text(user) + ",priv=" + std::to_string(privilege ? *privilege : -99));
    // Filling depends on FakeDbaUserInfo alone, so the buffers are written even when the scripted
    // result is a failure.
    if (S().writeInfo) {
        Copy(database, 256, S().database);
        Copy(schema, 256, S().schema);
        if (privilege) *privilege = S().privilege;
    }
    return result;
}
KV_EXPORT int16_t DbaModUsr(const char* user, const char* database, const char* schema, int16_t privilege) {
    return Record("DbaModUsr",
                  Text(user) + "," + Text(database) + "," + Text(schema) + "," + std::to_string(privilege));
}
KV_EXPORT int16_t DbaPassword(const char* user, const char* oldPassword, const char* newPassword) {
    return Record("DbaPassword", Text(user) + "," + Text(oldPassword) + "," + Text(newPassword));
}
KV_EXPORT int16_t OrvaSetupCatalogs(void* reserved, const char* name, const char* directory) {
    // The pointer is logged only as ptr or null, since an address would vary between runs.
    return Record("OrvaSetupCatalogs",
                  std::string(reserved ? "ptr" : "null") + "," + Text(name) + "," + Text(directory));
}
#endif
