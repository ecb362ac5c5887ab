// Clocks: the tick count (milliseconds since the process started, 32 bits,
// wrapping) and the calendar time, both answered by the innermost test clock
// while one lives.
#include <chrono>
#include <vector>

#include "kernel_internal.h"

namespace {

struct TestClockState {
    const win::TestClock* owner;
    DWORD tick;
    std::time_t calendarStart;
    uint64_t elapsedMs;
    DWORD yieldStep = 0;
};

std::vector<TestClockState>& TestClocks() {
    static auto* clocks = new std::vector<TestClockState>;
    return *clocks;
}

TestClockState* StateOf(const win::TestClock* owner) {
    for (auto& state : TestClocks())
        if (state.owner == owner) return &state;
    return nullptr;
}

// Taken when the window system loads, which is as the process starts.
const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

}  // namespace

extern "C" {

DWORD GetTickCount() {
    if (!TestClocks().empty()) return TestClocks().back().tick;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_processStart);
    return static_cast<DWORD>(static_cast<uint64_t>(ms.count()));
}

DWORD GetCurrentTime() { return GetTickCount(); }

}  // extern "C"

namespace win {

TestClock::TestClock(DWORD startTick, std::time_t startCalendar) {
    TestClocks().push_back({this, startTick, startCalendar ? startCalendar : std::time(nullptr), 0});
}

TestClock::~TestClock() {
    std::erase_if(TestClocks(), [this](const TestClockState& s) { return s.owner == this; });
}

void TestClock::Advance(DWORD milliseconds) {
    if (TestClockState* state = StateOf(this)) {
        state->tick += milliseconds;  // wraps as the real tick count does
        state->elapsedMs += milliseconds;
    }
}

void TestClock::SetYieldStep(DWORD milliseconds) {
    if (TestClockState* state = StateOf(this)) state->yieldStep = milliseconds;
}

bool TestClockActive() { return !TestClocks().empty(); }

void detail::TestClockOnYield() {
    if (TestClocks().empty()) return;
    TestClockState& state = TestClocks().back();
    state.tick += state.yieldStep;
    state.elapsedMs += state.yieldStep;
}

std::time_t CalendarTime() {
    if (TestClocks().empty()) return std::time(nullptr);
    const TestClockState& state = TestClocks().back();
    return state.calendarStart + static_cast<std::time_t>(state.elapsedMs / 1000);
}

std::tm LocalTime() {
    std::time_t now = CalendarTime();
    std::tm out{};
    localtime_r(&now, &out);
    return out;
}

}  // namespace win
