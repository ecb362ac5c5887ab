// The import readers on any bytes: one program per format (FUZZ_FORMAT), each
// writing the input as a file (for dBASE a table and its memo file), opening
// it, describing or declaring columns, fetching every record and reading
// every column in pieces. Nothing may crash, hang or read out of bounds;
// every status is allowed.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "kvutl/impexp.h"

namespace {

constexpr int kMaxRecords = 2000;
constexpr int kMaxPieces = 200;
const int16_t kTypes[] = {IMP_SQL_CHAR,    IMP_SQL_VARCHAR, IMP_SQL_NUMERIC,     IMP_SQL_DECIMAL,
                          IMP_SQL_INTEGER, IMP_SQL_DATE,    IMP_SQL_TIME,        IMP_SQL_TIMESTAMP,
                          IMP_SQL_BIT,     IMP_SQL_DOUBLE,  IMP_SQL_LONGVARCHAR, IMP_SQL_SMALLINT};

void ReadColumn(ImpExpHandle h, uint16_t column, uint16_t piece) {
    std::vector<char> buffer(piece ? piece : 1);
    for (int i = 0; i < kMaxPieces; ++i) {
        uint16_t length = 0;
        int16_t null = 0;
        int16_t rc = CIMP_GETDATA(h, column, buffer.data(), static_cast<uint16_t>(buffer.size()), &length, 0, &null);
        if (rc != 0 || null || length == 0) return;
        if (length > buffer.size()) kvfuzz::Fail("GETDATA length beyond the buffer");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvfuzz::Input in(data, size);
    const int16_t format = FUZZ_FORMAT;
    // Options and columns first (text formats), then the file itself.
    uint8_t options[2] = {in.Byte(), in.Byte()};
    bool withOptions = options[0] & 1;
    uint16_t piece = static_cast<uint16_t>(1 + in.Below(300));
    std::string path = kvfuzz::SandboxPath(format == IMPEXP_DBF   ? "in.dbf"
                                           : format == IMPEXP_WK1 ? "in.wk1"
                                                                  : "in.txt");
    struct Declared {
        int16_t type;
        int32_t width;
        int16_t scale;
    };
    std::vector<Declared> declared;
    if (format == IMPEXP_CDF || format == IMPEXP_SDF) {
        unsigned count = 1 + in.Below(6);
        for (unsigned i = 0; i < count; ++i)
            declared.push_back({kTypes[in.Below(sizeof kTypes / sizeof kTypes[0])], static_cast<int32_t>(in.Below(40)),
                                static_cast<int16_t>(in.Below(6))});
    }
    if (format == IMPEXP_DBF) {
        std::string table = in.Take(in.Word() % 4096);
        kvfuzz::WriteBytes(path, table);
        kvfuzz::WriteBytes(kvfuzz::SandboxPath("in.dbt"), in.Rest());
    } else {
        kvfuzz::WriteBytes(path, in.Rest());
    }

    ImpExpHandle h = 0;
    if (CIMP_OPEN(path.c_str(), &h, format, withOptions ? options : nullptr) != 0) return 0;
    int16_t columns = 0;
    int32_t records = 0;
    CIMP_GETRECINFO(h, &columns, &records);
    if (format == IMPEXP_DBF) {
        for (uint16_t c = 1; c <= columns && c <= 300; ++c) {
            char name[32];
            int16_t nameLength = 0, type = 0, scale = 0, nullable = 0;
            int32_t precision = 0, display = 0;
            CIMP_DESCRIBECOL(h, c, name, sizeof name, &nameLength, &type, &precision, &scale, &nullable, &display);
        }
    } else {
        for (size_t i = 0; i < declared.size(); ++i)
            CEXP_DESCRIBECOL(h, static_cast<uint16_t>(i + 1), "C", nullptr, declared[i].type, declared[i].width,
                             declared[i].scale, 1);
        columns = static_cast<int16_t>(declared.size());
    }
    for (int r = 0; r < kMaxRecords; ++r) {
        int16_t percent = 0;
        if (CIMP_FETCH(h, &percent) != 0) break;
        if (percent < 0 || percent > 100) kvfuzz::Fail("percent outside 0 to 100");
        for (uint16_t c = 1; c <= columns + 1 && c <= 300; ++c) ReadColumn(h, c, piece);
    }
    // A handle whose close fails stays taken; 30 of them would end the run.
    if (CIMPEXP_CLOSE(h) != 0) kvfuzz::Fail("closing an import failed");
    return 0;
}
