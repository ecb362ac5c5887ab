// Temporary folders and environment variables for tests.
#include "kvtest/env.h"

#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kvtest {

namespace fs = std::filesystem;

// Gives a test its own folders and environment values and undoes them at the end of a scope. A
// TempDir creates a uniquely named folder and deletes it with its contents when destroyed; a
// ScopedEnv sets or unsets one variable and restores the earlier state. SandboxTest combines them,
// so a TempDir made without a base during such a test lands inside the sandbox. The environment
// belongs to the whole process, so overlapping ScopedEnv objects for one name must end in reverse
// order of creation.
TempDir::TempDir(const std::string& tag, const std::string& base) {
    const char* tmp = std::getenv("TMPDIR");
    std::string root = !base.empty() ? base : std::string(tmp && *tmp ? tmp : "/tmp");
    std::string pattern = root + "/" + tag + "-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = buf.data();
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value) : name_(name) {
    // Copied before the change, because setenv may invalidate the pointer from getenv. An unset
    // variable leaves old_ empty, which is distinct from a variable set to "".
    if (const char* old = std::getenv(name.c_str())) old_ = old;
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

// The temporary folder is made first, under the outer TMPDIR, and only then
// becomes TMPDIR itself.
SandboxTest::SandboxTest() : homeEnv_("KV_HOME", home_.str()), tmpEnv_("TMPDIR", tmp_.str()) {}

void SandboxTest::WriteSettingsFile(const std::string& name, const std::string& text) const {
    WriteFile(home() / name, text);
}

std::vector<std::string> SandboxTest::TempFiles(const std::string& prefix) const {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp())) {
        std::string n = e.path().filename().string();
        // rfind limited to position 0 is a prefix test; the name is kept in its original case.
        if (lower(n).rfind(lower(prefix), 0) == 0) names.push_back(n);
    }
    // Directory iteration has no fixed order, so sorting makes results comparable.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace kvtest
