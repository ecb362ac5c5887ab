// The test host's class procedure: properties by name and index, the texts
// and check state of a control without a window, Resource bitmaps, the run
// mode, and the record of every call.
#include "kvrttest/test_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "kv/host_messages.h"
#include "kv/text_compare.h"
#include "kvlib/events.h"
#include "kvlib/memory.h"

namespace kvtest {

namespace {

// The tag of the value copies a class procedure hands to its callers.
constexpr uint16_t kMemTagValueCopy = 2410;
// The longest 64-bit value, -9223372036854775808, takes 20 characters and a terminating zero, so
// 24 bytes hold any property number.
constexpr int kNumberTextSize = 24;

// ClassProc is a plain function that gets just the run block, so this table leads from the block's
// address back to its host. The constructor adds the entry and the destructor removes it.
std::map<const PrsRunBlock*, TestHost*>& Hosts() {
    static std::map<const PrsRunBlock*, TestHost*> hosts;
    return hosts;
}

// A copy of `text` in a block of the run-time's allocator, stored at `variable`.
void HandOut(intptr_t variable, const std::string& text) {
    // Leaving before the allocation means no block is made that nobody could receive.
    if (!variable) return;
    void* block = nullptr;
    KVALLOCMEMORY(&block, text.c_str(), static_cast<uint16_t>(text.size() + 1), kMemTagValueCopy);
    *reinterpret_cast<char**>(variable) = static_cast<char*>(block);
}

}  // namespace

TestHost::TestHost(std::string label) : label_(std::move(label)) {
    block_.classProc = &TestHost::ClassProc;
    Hosts()[&block_] = this;
}

TestHost::~TestHost() { Hosts().erase(&block_); }

// Answers the property's position in the list, the same index that later messages carry in wParam.
// A null value is kept as an empty text.
int16_t TestHost::AddText(const char* name, const char* value) {
    properties_.push_back({name, true, value ? value : "", 0});
    return static_cast<int16_t>(properties_.size() - 1);
}

int16_t TestHost::AddNumber(const char* name, intptr_t value) {
    properties_.push_back({name, false, "", value});
    return static_cast<int16_t>(properties_.size() - 1);
}

// An unknown name and a number property both give an empty text, so a test cannot tell them apart
// by this answer.
std::string TestHost::Text(const char* name) const {
    const Property* p = Find(name);
    return p ? p->value : std::string();
}

intptr_t TestHost::Number(const char* name) const {
    const Property* p = Find(name);
    return p ? p->number : 0;
}

// Adding a path a second time replaces its bitmap and sets its use count back to 0.
void TestHost::AddResource(const char* path, uint16_t bitmap) { resources_[path] = {bitmap, 0}; }

int TestHost::UsesOf(const char* path) const {
    auto it = resources_.find(path);
    return it == resources_.end() ? 0 : it->second.uses;
}

std::vector<uint16_t> TestHost::Messages() const {
    std::vector<uint16_t> messages;
    for (const Call& c : calls_) messages.push_back(c.message);
    return messages;
}

const TestHost::Property* TestHost::Find(const char* name) const {
    for (const Property& p : properties_) {
        if (kv::CompareText(p.name.c_str(), name, true) == 0) return &p;
    }
    return nullptr;
}

// The pointer goes into the vector, so it must not be kept across AddText or AddNumber, which may
// move the elements.
TestHost::Property* TestHost::At(uint16_t index) { return index < properties_.size() ? &properties_[index] : nullptr; }

// A block without a living host is answered 0. Answers are narrowed to 32 bits, so texts and
// pointers travel through the address in lParam instead.
int32_t TestHost::ClassProc(PrsRunBlock* block, uint16_t, uint16_t message, uint16_t wParam, intptr_t lParam) {
    auto it = Hosts().find(block);
    if (it == Hosts().end()) return 0;
    return static_cast<int32_t>(it->second->Answer(message, wParam, lParam));
}

intptr_t TestHost::Answer(uint16_t message, uint16_t wParam, intptr_t lParam) {
    Call call{message, wParam, lParam, ""};
    // Just these messages are known to carry a text in lParam. KVHOSTMSG_SETPROPERTY is left out
    // because its lParam is a plain number when the property is one, and reading that as an
    // address would crash.
    bool pointsAtText = message == KVHOSTMSG_PROPERTYID || message == KVHOSTMSG_SETPROPERTYTEXT ||
                        message == KVHOSTMSG_SETTEXT || message == KVHOSTMSG_RESOURCEBITMAP;
    if (pointsAtText && lParam) call.text = reinterpret_cast<const char*>(lParam);
    // Recorded before onMessage runs, so calls that a test answers itself are in the record too.
    calls_.push_back(call);
    if (journal) {
        journal->push_back("host " + label_ + " " + std::to_string(message) + " " + std::to_string(wParam));
    }
    if (onMessage) {
        intptr_t answer = onMessage(message, wParam, lParam);
        // Any answer but kPassOn, 0 included, ends the call here and leaves the host's properties
        // and state as they were.
        if (answer != kPassOn) return answer;
    }

    Property* p = At(wParam);
    switch (message) {
    case KVHOSTMSG_SETPROPERTY:
        if (p && p->text)
            p->value = lParam ? reinterpret_cast<const char*>(lParam) : "";
        else if (p)
            p->number = lParam;
        return 0;
    case KVHOSTMSG_SETPROPERTYTEXT:
        // A number property reads the leading decimal digits: "12ab" stores 12 and "ab" stores 0.
        if (p && p->text)
            p->value = call.text;
        else if (p)
            p->number = std::strtol(call.text.c_str(), nullptr, 10);
        return 0;
    // A text is handed out as a pointer to the host's own string, valid until that property
    // changes; KVHOSTMSG_GETPROPERTYTEXT gives a separate copy.
    case KVHOSTMSG_GETPROPERTY:
        if (p && lParam) {
            *reinterpret_cast<intptr_t*>(lParam) = p->text ? reinterpret_cast<intptr_t>(p->value.c_str()) : p->number;
        }
        return p ? 0 : -1;
    case KVHOSTMSG_GETPROPERTYTEXT: {
        if (!p) return -1;
        char number[kNumberTextSize];
        std::snprintf(number, sizeof number, "%ld", static_cast<long>(p->number));
        HandOut(lParam, p->text ? p->value : std::string(number));
        return 0;
    }
    case KVHOSTMSG_PROPERTYID:
        for (size_t i = 0; i < properties_.size(); ++i) {
            if (kv::CompareText(properties_[i].name.c_str(), call.text.c_str(), true) == 0) {
                return static_cast<intptr_t>(i);
            }
        }
        return -1;
    case KVHOSTMSG_PROPERTYNAME:
        if (!p || !lParam) return -1;
        // The caller's buffer must hold kPrsNameSize + 1 bytes; a longer name is cut to fit.
        std::snprintf(reinterpret_cast<char*>(lParam), kPrsNameSize + 1, "%s", p->name.c_str());
        return 0;
    case KVHOSTMSG_GETMODE:
        return runMode;
    case KVHOSTMSG_SETTEXT:
        windowText = call.text;
        return 0;
    case KVHOSTMSG_GETTEXT:
        HandOut(lParam, windowText);
        return 0;
    case KVHOSTMSG_GETCHECK:
        return checkState;
    case KVHOSTMSG_SETCHECK:
        checkState = static_cast<int16_t>(wParam);
        return 0;
    case KVHOSTMSG_RESOURCEBITMAP: {
        auto r = resources_.find(call.text);
        if (r == resources_.end()) return 0;
        // wParam 1 takes the bitmap and counts a use; any other value gives one back. Two takes
        // and one return leave UsesOf at 1, and the count stops at 0.
        if (wParam == 1) {
            ++r->second.uses;
            return r->second.bitmap;
        }
        if (r->second.uses > 0) --r->second.uses;
        return 0;
    }
    case KVHOSTMSG_RELEASEPICTURE:
        return 0;
    default:
        // This is not the onMessage result of the same name, whose scope ended above.
        return answer;
    }
}

}  // namespace kvtest
