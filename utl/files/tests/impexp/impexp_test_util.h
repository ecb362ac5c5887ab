// Helpers of the import/export tests: a sandboxed fixture that closes every
// handle a test leaves open, column tables, and put/get loops over the exports.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kvtest/env.h"
#include "kvutl/impexp.h"

namespace impexp_test {

struct Col {
    const char* name;
    int16_t type;
    int32_t width;
    int16_t scale = 0;
    int16_t nullable = 1;
    const char* def = nullptr;
};

// A value of a record: text, or null.
struct Val {
    Val(const char* t) : text(t) {}
    Val(std::string t) : text(std::move(t)) {}
    static Val Null() {
        Val v("");
        v.null = true;
        return v;
    }
    static Val Skip() {
        Val v("");
        v.skip = true;
        return v;
    }
    std::string text;
    bool null = false;
    bool skip = false;  // not put at all
};

class ImpExpTest : public kvtest::SandboxTest {
protected:
    ~ImpExpTest() override {
        // A failed test must not leave slots of the shared table taken.
        for (ImpExpHandle h = 0; h < kImpExpMaxHandles; ++h)
            if (CIMPEXP_CLOSE(h) != IMPEXP_OK) CIMPEXP_CLOSE(h);
    }
    std::string Path(const std::string& name) const { return (tmp() / name).string(); }

    static void Declare(ImpExpHandle h, const std::vector<Col>& cols) {
        for (size_t i = 0; i < cols.size(); ++i) {
            const Col& c = cols[i];
            ASSERT_EQ(
                CEXP_DESCRIBECOL(h, static_cast<uint16_t>(i + 1), c.name, c.def, c.type, c.width, c.scale, c.nullable),
                0)
                << c.name;
        }
    }
    // Opens `path` for export in `format`, declares the columns.
    static ImpExpHandle Export(const std::string& path, int16_t format, const std::vector<Col>& cols,
                               const ImpExpOptions* options = nullptr) {
        ImpExpHandle h = 99;
        EXPECT_EQ(CEXP_OPEN(path.c_str(), &h, format, options), 0);
        Declare(h, cols);
        return h;
    }
    static void PutRecord(ImpExpHandle h, const std::vector<Val>& values) {
        for (size_t i = 0; i < values.size(); ++i) {
            const Val& v = values[i];
            if (v.skip) continue;
            int16_t rc = v.null ? CEXP_PUTDATA(h, static_cast<uint16_t>(i + 1), nullptr, 0, 0, 1)
                                : CEXP_PUTDATA(h, static_cast<uint16_t>(i + 1), v.text.data(),
                                               static_cast<uint16_t>(v.text.size()), 0, 0);
            ASSERT_EQ(rc, 0) << "column " << i + 1;
        }
        ASSERT_EQ(CEXP_WRITE(h), 0);
    }
    // Reads a whole column of the current record in pieces of `piece` bytes.
    static Val Get(ImpExpHandle h, uint16_t column, uint16_t piece = 4096) {
        std::string out;
        std::vector<char> buf(piece);
        for (int guard = 0; guard < 100000; ++guard) {
            uint16_t length = 0;
            int16_t null = 0;
            int16_t rc = CIMP_GETDATA(h, column, buf.data(), piece, &length, 0, &null);
            EXPECT_EQ(rc, 0) << "column " << column;
            if (rc) break;
            if (null) return Val::Null();
            if (length == 0) break;
            out.append(buf.data(), length);
        }
        return Val(out);
    }
    static std::string Bytes(std::initializer_list<int> bytes) {
        std::string s;
        for (int b : bytes) s += static_cast<char>(b);
        return s;
    }
    static std::string Le16(unsigned v) { return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF)}); }
    static std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
    // Runs a command; its standard output, and its exit status in *status.
    static std::string Run(const std::string& command, int* status) {
        std::string out;
        FILE* p = popen(command.c_str(), "r");
        if (!p) {
            *status = -1;
            return out;
        }
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        *status = pclose(p);
        return out;
    }
};

inline std::string Describe(const Val& v) { return v.null ? std::string("<null>") : "\"" + v.text + "\""; }
inline bool operator==(const Val& a, const Val& b) { return a.null == b.null && a.text == b.text; }
inline std::ostream& operator<<(std::ostream& os, const Val& v) { return os << Describe(v); }

}  // namespace impexp_test
