// Records, compare procedures and a small driver shared by the sort file tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kvtest/env.h"
#include "kvutl/sortfile.h"

namespace sorttest {

struct Counter {
    long compares = 0;
};

// Fixed-length records: a 32-bit key first, the rest payload.
inline int16_t CompareKey(const void* a, const void* b, void* context) {
    if (context) ++static_cast<Counter*>(context)->compares;
    uint32_t ka, kb;
    std::memcpy(&ka, a, 4);
    std::memcpy(&kb, b, 4);
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

// Variable-length records: the bytes after the length word, compared as text.
inline int16_t CompareBytes(const void* a, const void* b, void* context) {
    if (context) ++static_cast<Counter*>(context)->compares;
    uint16_t la, lb;
    std::memcpy(&la, a, 2);
    std::memcpy(&lb, b, 2);
    int c = std::memcmp(static_cast<const char*>(a) + 2, static_cast<const char*>(b) + 2, la < lb ? la : lb);
    if (c) return c < 0 ? -1 : 1;
    return la < lb ? -1 : la > lb ? 1 : 0;
}

// A fixed-length record of `length` bytes: the key, then a serial and bytes
// derived from it, so that a record broken on its way shows.
inline std::string FixedRecord(uint32_t key, uint32_t serial, uint16_t length) {
    std::string r(length, '\0');
    std::memcpy(r.data(), &key, 4 < length ? 4 : length);
    for (uint16_t i = 4; i < length; ++i) r[i] = static_cast<char>((serial >> (8 * ((i - 4) % 4))) + i);
    return r;
}

inline std::vector<std::string> RandomFixed(size_t count, uint16_t length, uint32_t seed, uint32_t keyRange = 0) {
    std::mt19937 rng(seed);
    std::vector<std::string> v;
    v.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t key = keyRange ? rng() % keyRange : rng();
        v.push_back(FixedRecord(key, static_cast<uint32_t>(i), length));
    }
    return v;
}

inline std::vector<std::string> RandomText(size_t count, uint16_t minLen, uint16_t maxLen, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::string> v;
    v.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint16_t n = static_cast<uint16_t>(minLen + rng() % (maxLen - minLen + 1));
        std::string s(n, '\0');
        for (auto& c : s) c = static_cast<char>('a' + rng() % 26);
        v.push_back(std::move(s));
    }
    return v;
}

// Each test runs with its own TMPDIR, where the "srt" files appear.
class SortTest : public kvtest::SandboxTest {
protected:
    void SetUp() override { ASSERT_EQ(SRTASSIGN(""), kSrtOk); }
    void TearDown() override {
        for (SrtHandle h : handles_) SRTFREE(h);
    }

    SrtHandle Alloc() {
        SrtHandle h = nullptr;
        EXPECT_EQ(SRTALLOC(&h), kSrtOk);
        if (h) handles_.push_back(h);
        return h;
    }
    void Forget(SrtHandle h) { std::erase(handles_, h); }

    SrtHandle Open(uint16_t length, SrtCompareProc compare, Counter* counter = nullptr) {
        SrtHandle h = Alloc();
        SrtOpenDesc desc{counter, length, 100, compare};
        EXPECT_EQ(SRTOPEN(h, &desc, 0), kSrtOk);
        return h;
    }

    static void WriteAll(SrtHandle h, const std::vector<std::string>& records) {
        for (const auto& r : records) ASSERT_EQ(SRTWRITE(h, r.data(), static_cast<uint16_t>(r.size())), kSrtOk);
    }

    // Reads every record back, one per call.
    static std::vector<std::string> ReadAll(SrtHandle h, uint16_t recordLength) {
        std::vector<std::string> out;
        std::vector<char> buf(recordLength ? recordLength : kSrtMaxVariableRecord);
        for (;;) {
            uint16_t n = 0xFFFF;
            SrtStatus rc = SRTREAD(h, buf.data(), static_cast<uint16_t>(buf.size()), &n);
            if (rc == kSrtEnd) {
                EXPECT_EQ(n, 0);
                break;
            }
            EXPECT_EQ(rc, kSrtOk);
            if (rc != kSrtOk) break;
            out.emplace_back(buf.data(), n);
        }
        return out;
    }

    // What a correct sort gives: the input in order of `compare`, equal records
    // in any order (compared as a multiset of equal-key runs via the full bytes).
    static void ExpectSorted(std::vector<std::string> input, const std::vector<std::string>& output,
                             SrtCompareProc compare, bool variable) {
        ASSERT_EQ(output.size(), input.size());
        auto view = [&](const std::string& s) {
            if (!variable) return s;
            std::string w(2, '\0');
            uint16_t n = static_cast<uint16_t>(s.size());
            std::memcpy(w.data(), &n, 2);
            return w + s;
        };
        for (size_t i = 1; i < output.size(); ++i) {
            std::string a = view(output[i - 1]), b = view(output[i]);
            ASSERT_LE(compare(a.data(), b.data(), nullptr), 0) << "out of order at " << i;
        }
        std::vector<std::string> got = output;
        std::sort(input.begin(), input.end());
        std::sort(got.begin(), got.end());
        EXPECT_TRUE(got == input) << "records lost or changed";
    }

    std::vector<SrtHandle> handles_;
};

}  // namespace sorttest
