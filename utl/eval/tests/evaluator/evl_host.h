// A small host for evaluator tests: named columns with references, values
// per reference (NULL or present), a log of the data requests, and a fixture
// with a private settings folder whose trace file the tests can read.
#pragma once

#include <strings.h>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kv/evl_types.h"
#include "kvtest/env.h"
#include "kvutl/bcd.h"
#include "kvutl/evaluator.h"
#include "kvutl/library.h"
#include "kvutl/testing.h"

namespace evltest {

struct Column {
    std::string name;
    intptr_t ref;
    int16_t number;
    int16_t type;
    int16_t length;
};

struct Value {
    bool isNull = false;
    std::string text;  // character and decimal columns
    int32_t lng = 0;
    int16_t logical = 0;
    EvlDateStruct date{};
    EvlTimeStruct time{};
    EvlTimestampStruct timestamp{};
    int16_t reportedLength = -1;  // character: the length the callback reports (-1: the text's)
};

class Host {
public:
    Host() {
        Add("a", 5, kEvlLong, 4);
        Add("b", 6, kEvlLong, 4);
        Add("c", 7, kEvlLong, 4);
        Add("d", 8, kEvlLong, 4);
        Add("x", 9, kEvlLogical, 2);
        Add("s", 10, kEvlChar, 10);
        Add("dt1", 11, kEvlDate, 6);
        Add("dt2", 12, kEvlDate, 6);
        Add("t1", 13, kEvlTime, 6);
        Add("ts", 14, kEvlTimestamp, 16);
        Add("n1", 21, kEvlDecimal, 10);
        Add("n2", 22, kEvlDecimal, 10);
        Add("n3", 23, kEvlDecimal, 10);
    }
    void Add(const std::string& name, intptr_t ref, int16_t type, int16_t length) {
        columns.push_back(Column{name, ref, static_cast<int16_t>(columns.size() + 1), type, length});
    }
    Value& operator[](intptr_t ref) { return values[ref]; }

    static int16_t ColumnCallback(const char* name, intptr_t* ref, int16_t* number, int16_t* type, int16_t* length,
                                  int16_t* scale, intptr_t context) {
        auto* host = reinterpret_cast<Host*>(context);
        for (const Column& c : host->columns) {
            if (strcasecmp(c.name.c_str(), name) == 0) {
                *ref = c.ref;
                *number = c.number;
                *type = c.type;
                *length = c.length;
                *scale = 0;
                return 0;
            }
        }
        return -1;
    }

    static int16_t DataCallback(intptr_t ref, int16_t, void* buffer, int16_t type, int16_t* length, int16_t* scale,
                                int16_t* nullFlag, intptr_t context) {
        auto* host = reinterpret_cast<Host*>(context);
        host->requests.push_back(ref);
        if (host->onData) host->onData(ref);
        Value& v = host->values[ref];
        *scale = 0;
        *nullFlag = v.isNull ? kEvlNull : kEvlPresent;
        if (v.isNull) return 0;
        switch (type) {
        case kEvlChar: {
            size_t n = v.text.size() < static_cast<size_t>(*length) ? v.text.size() : static_cast<size_t>(*length);
            std::memcpy(buffer, v.text.data(), n);
            *length = v.reportedLength >= 0 ? v.reportedLength : static_cast<int16_t>(n);
            break;
        }
        case kEvlDecimal:
        case kEvlNumeric:
            std::strcpy(static_cast<char*>(buffer), v.text.c_str());
            break;
        case kEvlLong:
            std::memcpy(buffer, &v.lng, 4);
            break;
        case kEvlLogical:
            std::memcpy(buffer, &v.logical, 2);
            break;
        case kEvlDate:
            std::memcpy(buffer, &v.date, sizeof v.date);
            break;
        case kEvlTime:
            std::memcpy(buffer, &v.time, sizeof v.time);
            break;
        default:
            std::memcpy(buffer, &v.timestamp, sizeof v.timestamp);
            break;
        }
        return 0;
    }

    // Parses `text`; the tree is kept until the host dies or the next parse.
    int16_t Parse(const std::string& text, int32_t* offset = nullptr, int16_t* type = nullptr,
                  int16_t* aggregates = nullptr) {
        Free();
        return EVLPARSE(text.c_str(), offset, &tree, type, &Host::ColumnCallback, reinterpret_cast<intptr_t>(this),
                        aggregates);
    }
    int16_t Eval(EvlResult* result, int16_t mode = 0) {
        return EVLEVAL(tree, result, &Host::DataCallback, reinterpret_cast<intptr_t>(this), mode);
    }
    // Parses and evaluates; a parse failure is returned as is.
    int16_t Run(const std::string& text, EvlResult* result) {
        if (int16_t rc = Parse(text); rc != 0) return rc;
        return Eval(result);
    }
    std::string Print(const std::string& text) {
        if (Parse(text) != 0) return "<parse failed>";
        EVLTRVINIT();
        EVLROOTTRAVERSE(tree);
        return EVLGETSTR();
    }
    void Free() {
        if (tree) EVLFREEPOOLMEM(&tree);
    }
    ~Host() { Free(); }

    std::vector<Column> columns;
    std::map<intptr_t, Value> values;
    std::vector<intptr_t> requests;
    void (*onData)(intptr_t) = nullptr;
    EvlTree* tree = nullptr;
};

// The text of a decimal result without its leading blanks.
inline std::string DecimalText(const EvlResult& r) {
    char buf[64] = {};
    EVLCNVBCDTOSTR(&r.value.bcd, buf, r.precision, r.scale);
    std::string s = buf;
    return s.substr(s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
}

// Tests run with a fresh settings folder whose "quvo.ini" turns the trace on,
// and with the date settings read from that folder's (possibly absent) WIN.INI.
class EvalTest : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        WriteSettingsFile("quvo.ini", "[SETTINGS]\r\nTRACEFILE=" + TracePath().string() + "\r\n");
        kvutl::testing::ReloadSettings();
        kvutl::testing::ReloadDateTimeSettings();
        ClearTrace();
    }
    void TearDown() override {
        std::filesystem::remove(TracePath());
        kvutl::testing::ReloadSettings();
        kvutl::testing::ReloadDateTimeSettings();
    }
    // Writes WIN.INI's "Intl" section and makes the library read it (the trace
    // then holds what the reading wrote).
    void Intl(const std::string& lines) {
        WriteSettingsFile("win.ini", "[Intl]\r\n" + lines);
        ClearTrace();
        kvutl::testing::ReloadSettings();
        kvutl::testing::ReloadDateTimeSettings();
    }
    std::filesystem::path TracePath() const { return home() / "evl.trc"; }
    std::string Trace() const { return kvtest::ReadFile(TracePath()); }
    void ClearTrace() const { kvtest::WriteFile(TracePath(), ""); }
    bool Traced(const std::string& line) const { return Trace().find(line + "\r\n") != std::string::npos; }
};

}  // namespace evltest
