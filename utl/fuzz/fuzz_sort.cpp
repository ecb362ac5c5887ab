// The sort files on records made from the input: fixed or variable length,
// few records or enough to spill runs to the temporary file and merge them,
// written in pieces of any size. The output must be the input in sorted
// order, every record once.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "kvutl/sortfile.h"

namespace {

int16_t CompareFixed(const void* a, const void* b, void* context) {
    int c = std::memcmp(a, b, *static_cast<const uint16_t*>(context));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int16_t CompareVariable(const void* a, const void* b, void*) {
    uint16_t la, lb;
    std::memcpy(&la, a, 2);
    std::memcpy(&lb, b, 2);
    int c = std::memcmp(static_cast<const char*>(a) + 2, static_cast<const char*>(b) + 2, la < lb ? la : lb);
    if (c) return c < 0 ? -1 : 1;
    return la < lb ? -1 : la > lb ? 1 : 0;
}

// A sort per input: a closed sort can no longer spill to its file.
struct Sort {
    Sort() {
        if (SRTALLOC(&handle) != kSrtOk || !handle) kvfuzz::Fail("no sort handle");
    }
    ~Sort() { SRTFREE(handle); }
    SrtHandle handle = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kvfuzz::Sandbox();
    if (SRTASSIGN("") != kSrtOk) kvfuzz::Fail("SRTASSIGN failed");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvfuzz::Input in(data, size);
    uint8_t mode = in.Byte();
    bool variable = mode & 1;
    uint16_t length = variable ? 0 : static_cast<uint16_t>(1 + in.Below(64) * (mode & 2 ? 16 : 1));
    if (length > kSrtMaxRecordLength) length = kSrtMaxRecordLength;
    uint16_t percent = static_cast<uint16_t>(in.Below(120));
    // Up to 3000 records: the input's bytes, stretched by a simple mix so that
    // a short input still makes many distinct records with runs of equal keys.
    unsigned count = in.Word() % 3001;
    unsigned piece = 1 + in.Below(200);
    std::string seed = in.Rest();
    if (seed.empty()) seed = "k";
    std::vector<std::string> records;
    records.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        size_t n = variable ? 1 + (static_cast<uint8_t>(seed[i % seed.size()]) * 7u + i) % 40 : length;
        std::string r(n, '\0');
        for (size_t j = 0; j < n; ++j)
            r[j] = static_cast<char>(seed[(i * 13 + j) % seed.size()] ^ ((i / (1 + seed.size())) >> (j % 8)));
        records.push_back(std::move(r));
    }

    Sort sort;
    SrtHandle h = sort.handle;
    SrtOpenDesc desc{&length, length, percent, variable ? &CompareVariable : &CompareFixed};
    if (SRTOPEN(h, &desc, 0) != kSrtOk) kvfuzz::Fail("SRTOPEN refused a valid description");
    if (variable) {
        for (const std::string& r : records)
            if (SRTWRITE(h, r.data(), static_cast<uint16_t>(r.size())) != kSrtOk) kvfuzz::Fail("SRTWRITE failed");
    } else {
        // Fixed-length records are a stream: pieces need not end on a record.
        std::string all;
        for (const std::string& r : records) all += r;
        for (size_t at = 0; at < all.size(); at += piece) {
            size_t n = std::min<size_t>(piece, all.size() - at);
            if (SRTWRITE(h, all.data() + at, static_cast<uint16_t>(n)) != kSrtOk) kvfuzz::Fail("SRTWRITE failed");
        }
    }
    SrtStatus rc = SRTREWIND(h, 0);
    if (records.empty()) {
        if (rc != kSrtErrState) kvfuzz::Fail("SRTREWIND of nothing did not refuse");
        SRTCLOSE(h);
        return 0;
    }
    if (rc != kSrtOk) kvfuzz::Fail("SRTREWIND failed " + std::to_string(rc));
    std::vector<std::string> out;
    std::vector<char> buffer(variable ? kSrtMaxVariableRecord : length);
    for (;;) {
        uint16_t n = 0;
        rc = SRTREAD(h, buffer.data(), static_cast<uint16_t>(buffer.size()), &n);
        if (rc == kSrtEnd) break;
        if (rc != kSrtOk) kvfuzz::Fail("SRTREAD failed " + std::to_string(rc));
        if (variable) {
            out.emplace_back(buffer.data(), n);
        } else {
            if (n % length) kvfuzz::Fail("SRTREAD gave part of a record");
            for (uint16_t at = 0; at < n; at += length) out.emplace_back(buffer.data() + at, length);
        }
        if (out.size() > records.size()) kvfuzz::Fail("more records out than in");
    }
    SRTCLOSE(h);
    std::sort(records.begin(), records.end());  // byte order is what both procedures give
    if (out != records) kvfuzz::Fail("output is not the input in sorted order");
    return 0;
}
