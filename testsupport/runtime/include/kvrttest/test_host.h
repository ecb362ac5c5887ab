// A host record of a hosted control for tests: a PrsRunBlock whose class
// procedure keeps properties by name and index, answers the control binding's
// requests the way the class procedures do, and records every call. It stands
// in for the class procedures of the property-set library.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kv/prs_records.h"

namespace kvtest {

class TestHost {
public:
    // `label` names the host in the journal lines ("host <label> <message> <wParam>").
    explicit TestHost(std::string label = "host");
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // The run block handed to the run-time as the host record.
    PrsRunBlock* Block() { return &block_; }

    // Adds a property and gives its index. A text property answers raw reads
    // with its own text pointer; a number property with its value.
    int16_t AddText(const char* name, const char* value = "");
    int16_t AddNumber(const char* name, intptr_t value = 0);
    // The property's value as the host keeps it ("" or 0 for none).
    std::string Text(const char* name) const;
    intptr_t Number(const char* name) const;
    // A Resource bitmap that message 3905 takes and releases by object path.
    void AddResource(const char* path, uint16_t bitmap);
    int UsesOf(const char* path) const;

    struct Call {
        uint16_t message;
        uint16_t wParam;
        intptr_t lParam;
        std::string text;  // the name or text lParam pointed at, where it points at one
    };
    const std::vector<Call>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // The messages of the calls, in order.
    std::vector<uint16_t> Messages() const;

    int16_t runMode = 2;
    std::string windowText;  // the text of a control without a window (12, 13)
    int16_t checkState = 0;  // the check of a check box without a window (1024, 1025)
    intptr_t answer = 0;     // the answer to every other message
    // Runs first for every message when set; its answer is the call's, unless
    // it is kPassOn: then the host answers as it would without it.
    static constexpr intptr_t kPassOn = INTPTR_MIN;
    std::function<intptr_t(uint16_t message, uint16_t wParam, intptr_t lParam)> onMessage;
    // Receives "host <label> <message> <wParam>" for every call when set.
    std::vector<std::string>* journal = nullptr;

private:
    struct Property {
        std::string name;
        bool text;
        std::string value;
        intptr_t number;
    };
    struct Resource {
        uint16_t bitmap;
        int uses;
    };
    static int32_t ClassProc(PrsRunBlock* block, uint16_t window, uint16_t message, uint16_t wParam, intptr_t lParam);
    intptr_t Answer(uint16_t message, uint16_t wParam, intptr_t lParam);
    const Property* Find(const char* name) const;
    Property* At(uint16_t index);

    PrsRunBlock block_{};
    std::string label_;
    std::vector<Property> properties_;
    std::map<std::string, Resource> resources_;
    std::vector<Call> calls_;
};

}  // namespace kvtest
