// The screen resolution of the shared module (the named-timer table lives in
// named_timers.cpp).
#include "framework_hooks.h"

#include "kvcommon/screen_dpi.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {
ScreenResolution gScreen;
}  // namespace

void ReadScreenDpi() {
    HDC screen = GetDC(0);
    if (!screen) return;
    gScreen.dpiX = static_cast<int16_t>(GetDeviceCaps(screen, LOGPIXELSX));
    gScreen.dpiY = static_cast<int16_t>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(0, screen);
}

const ScreenResolution& ScreenDpi() { return gScreen; }
