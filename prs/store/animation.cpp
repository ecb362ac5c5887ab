// Folder animation: the colours and the 3-D look of an object's Folder
// stepped through, one store after each wait on the calendar clock, the
// object's own window updated after each step.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "api_return.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "prs_db.h"
#include "prs_ob.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr uint16_t kAnimateColours = 0x0001;
constexpr uint16_t kAnimateThreeD = 0x0002;
constexpr int16_t kMaxDelay = 1000;
constexpr useconds_t kLookInterval = 10000;
constexpr uint8_t kDigits[] = {255, 128, 0};
constexpr uint32_t kThreeDFlags = 0x180;  // shadow width 3
constexpr uint32_t kStyleStep = 8;        // 3-D style in bits 3-6
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0x808080;

// Waits until more than the delay has passed on the calendar clock, which
// counts whole seconds; it yields between looks (and, on the real clock,
// sleeps a little).
void Wait(int16_t delay) {
    int32_t limit = std::clamp<int32_t>(delay, 0, kMaxDelay);
    std::time_t start = win::CalendarTime();
    while ((win::CalendarTime() - start) * 1000 <= limit) {
        Yield();
        if (!win::TestClockActive()) usleep(kLookInterval);
    }
}

// 255 -> 128 -> 0 -> 255, with a carry when the byte is 255 again.
bool NextDigit(uint8_t* byte) {
    if (*byte == kDigits[0]) {
        *byte = kDigits[1];
        return false;
    }
    if (*byte == kDigits[1]) {
        *byte = kDigits[2];
        return false;
    }
    *byte = kDigits[0];
    return true;
}

void Update(PrsOb* ob) {
    if (ob->HasWindow() && IsWindow(ob->runBlock.window)) {
        InvalidateRect(ob->runBlock.window, nullptr, TRUE);
        UpdateWindow(ob->runBlock.window);
    }
}

int16_t IdOf(PrsOb* ob, const char* name) {
    auto* context = ob->set->Dictionary();
    return context ? context->PropertyIdFromName(ob->classId, name) : -1;
}

void Animate(PrsOb* ob, int16_t delay, uint16_t flags) {
    PrsOb* folder = ob->FindFolder();
    if (!folder) return;
    if (flags & kAnimateColours) {
        int16_t id = IdOf(folder, "BackColor.Color");
        uint8_t rgb[3] = {255, 255, 255};  // red, green, blue
        do {
            Wait(delay);
            uint32_t colour = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
            folder->SetProperty(id, 0, &colour, 0);
            Update(ob);
            for (uint8_t& byte : rgb)
                if (!NextDigit(&byte)) break;
        } while ((rgb[0] & rgb[1] & rgb[2]) != 255);
    }
    if (flags & kAnimateThreeD) {
        int16_t id = IdOf(folder, "ThreeD");
        for (int32_t k = 3; k >= 0; --k) {
            Wait(delay);
            PrsThreeDValue look{};
            folder->GetProperty(id, 0, &look, sizeof look, 0);
            look.head.Flags = kThreeDFlags + kStyleStep * static_cast<uint32_t>(k);
            look.HLColor.Color = kWhite;
            look.ShadowColor3D.Color = kGrey;
            folder->SetProperty(id, 0, &look, 0);
            Update(ob);
        }
    }
}

}  // namespace

KV_EXPORT int16_t PRSANIMATEFOLDER(PrsObPtr object, int16_t delay, int16_t, uint16_t flags) {
    PrsOb* ob = PrsObFromPointer(object);
    if (!ob) return kPrsErrBadObjectAnimate;
    try {
        Animate(ob, delay, flags);
    } catch (...) {}
    return 0;
}
