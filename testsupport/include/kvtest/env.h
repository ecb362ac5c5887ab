// Temporary folders and environment variables for tests: each test gets its own
// settings folder (KV_HOME) and temporary-file folder (TMPDIR), so INI fixtures
// and temporary files of one test never meet another's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kvtest {

// A new empty folder below $TMPDIR (or /tmp), removed with everything in it.
class TempDir {
public:
    // Under `base` when given, else under $TMPDIR (else /tmp).
    explicit TempDir(const std::string& tag = "kvtest", const std::string& base = "");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets an environment variable for its lifetime and restores the old value.
class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A fixture whose tests run with a fresh KV_HOME and TMPDIR.
class SandboxTest : public ::testing::Test {
protected:
    SandboxTest();
    // The settings folder (the Windows directory of the platform layer).
    const std::filesystem::path& home() const { return home_.path(); }
    // The temporary-file folder.
    const std::filesystem::path& tmp() const { return tmp_.path(); }
    // Writes a settings file (an INI file) into the settings folder.
    void WriteSettingsFile(const std::string& name, const std::string& text) const;
    // The files of the temporary-file folder whose names start with `prefix`
    // (case-insensitively), sorted.
    std::vector<std::string> TempFiles(const std::string& prefix = "") const;

private:
    TempDir home_{"kvhome"};
    TempDir tmp_{"kvtmp"};
    ScopedEnv homeEnv_;
    ScopedEnv tmpEnv_;
};

// Writes `text` to `path`, replacing it.
void WriteFile(const std::filesystem::path& path, const std::string& text);
// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::filesystem::path& path);

}  // namespace kvtest
