// What the fuzz targets share: a private settings and temporary folder for
// the process, input split into small numbers and pieces, and a file written
// from input bytes. A target stops the process (abort) when an oracle fails,
// which libFuzzer reports as a crash with the input that caused it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kvfuzz {

// Makes $KV_HOME and $TMPDIR point at a fresh folder of this process (once).
inline const std::string& Sandbox() {
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/kvfuzz.XXXXXX";
        char* made = mkdtemp(templ.data());
        if (!made) std::abort();
        std::string d = made;
        setenv("KV_HOME", d.c_str(), 1);
        setenv("TMPDIR", d.c_str(), 1);
        return d;
    }();
    return dir;
}

inline std::string SandboxPath(const std::string& name) { return Sandbox() + "/" + name; }

// Reads the input front to back; past its end every read gives 0 or nothing.
class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    // A number from 0 to n - 1.
    unsigned Below(unsigned n) { return n ? Byte() % n : 0; }
    // A piece of at most `max` bytes, its length taken from the input first.
    std::string Piece(size_t max) {
        size_t n = Byte();
        if (n > max) n = n % (max + 1);
        return Take(n);
    }
    std::string Take(size_t n) {
        size_t left = static_cast<size_t>(end_ - p_);
        if (n > left) n = left;
        std::string s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }
    std::string Rest() { return Take(static_cast<size_t>(end_ - p_)); }
    bool Empty() const { return p_ >= end_; }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
    std::fclose(f);
}

inline std::string ReadBytes(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// An oracle failed: say what, and let libFuzzer keep the input.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz oracle failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

}  // namespace kvfuzz
