// The screen resolution is read on the first framework object.
#include <gtest/gtest.h>

#include "kvcommon/named_object.h"
#include "kvcommon/screen_dpi.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// Constructing a framework object fills in the resolution that ScreenDpi returns, which is then
// compared with the capabilities of the screen's device context.
class Probe : public CNamedObject {
public:
    Probe() : CNamedObject(0, "Probe", true) {}
    void Dump() override {}
};

TEST(ScreenDpi, FirstFrameworkObjectReadsTheScreen) {
    // Constructed before ScreenDpi is read, since its constructor triggers the reading.
    Probe probe;
    HDC screen = GetDC(0);
    EXPECT_EQ(ScreenDpi().dpiX, GetDeviceCaps(screen, LOGPIXELSX));
    EXPECT_EQ(ScreenDpi().dpiY, GetDeviceCaps(screen, LOGPIXELSY));
    EXPECT_GT(ScreenDpi().dpiX, 0);
    ReleaseDC(0, screen);
}

}  // namespace
