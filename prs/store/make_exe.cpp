// Stand-alone programs: a program template of exactly 8192 bytes followed by
// the committed work file. Here the template is a POSIX shell script that
// starts the launcher zubapp ($KV_ZUBAPP overrides it) with the written
// file's path; zubapp finds the project behind the script as any reader of
// project files does, by the first intact record header.
#include <sys/stat.h>

#include <string>

#include "api_return.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "prs_db.h"

namespace {

constexpr const char kExeExtension[] = ".exe";

// The script and its padding: no NUL byte anywhere, so no record signature
// ("BJX" or "BJA" and a NUL) lies in it.
const std::string& Template() {
    static const std::string bytes = [] {
        std::string script =
            "#!/bin/sh\n"
            "# ZUBAPP: an Orvanta stand-alone application. Its project follows this\n"
            "# script at byte 8192; the launcher zubapp runs the project's first\n"
            "# Folder. KV_ZUBAPP names another launcher.\n"
            "exec \"${KV_ZUBAPP:-zubapp}\" \"$0\" \"$@\"\n"
            "exit 127\n";
        script.append(static_cast<size_t>(kPrsExeTemplateSize) - script.size() - 1, '#');
        script += '\n';
        return script;
    }();
    return bytes;
}

std::string ExeName(std::string name) {
    size_t first = name.find_first_not_of(" \t");
    name = first == std::string::npos ? std::string() : name.substr(first);
    size_t last = name.find_last_of("./\\");
    if (last != std::string::npos && last > 0 && name[last] == '.') name.resize(last);
    return name + kExeExtension;
}

}  // namespace

std::string PrsExeTemplate() { return Template(); }
std::string PrsExeName(const std::string& name) { return ExeName(name); }

int16_t PrsDb::MakeExe(const char* name) {
    if (!root || !workFile->IsOpen()) return kPrsErrNothingToWrite;
    std::string path = name && *name ? name : projectName;
    if (path.empty()) path = workFile->Name();
    path = ExeName(path);
    if (int16_t rc = Commit(); rc < 0) return rc;
    PrsFile out(this);
    int16_t rc = out.Open(path.c_str(), nullptr, OF_CREATE | OF_READWRITE, 0);
    if (rc == 0) rc = out.CopyAll(Template().data(), static_cast<int32_t>(Template().size()), workFile.get());
    out.Close();
    // A program: its readers and its owner may run it.
    if (rc == 0) chmod(path.c_str(), 0755);
    return rc;
}

KV_EXPORT int16_t PRSMAKEEXE(HPRS handle, const char* name) {
    PrsDb* db = PrsDbFromHandle(handle);
    if (!db) return kPrsErrBadHandleMakeExe;
    try {
        return PrsBoxReturn(db, db->MakeExe(name));
    } catch (...) {
        return PrsBoxReturn(db, kPrsErrNoMemory);
    }
}
