// The data-object layer: twips, date formats, the run-time connect count,
// the application's property set and the delivery of its events.
#include <gtest/gtest.h>

#include "data_objects.h"
#include "kvlib/app.h"
#include "kvtest/env.h"

using namespace narvel;

namespace {

// The context lives for the whole program, and an application object destroyed
// without having connected takes the count below zero, as the manager's own does
// at exit; each case starts from a program that has not connected yet.
class DataObjectsTest : public kvtest::SandboxTest {
protected:
    void SetUp() override { RuntimeContext().connectCount = 0; }
};

TEST_F(DataObjectsTest, TwipsConvertAt96PixelsPerInch) {
    RuntimeContext().pixelsX = RuntimeContext().pixelsY = 96;
    const std::pair<int32_t, int16_t> toPixels[] = {{7, 0}, {8, 1}, {-8, -1}, {0, 0}, {1440, 96}, {-7, 0}};
    for (auto [twips, pixels] : toPixels) {
        PixelPoint p;
        TwipsToPixels({twips, twips}, &p);
        EXPECT_EQ(p.x, pixels) << twips;
        EXPECT_EQ(p.y, pixels) << twips;
    }
    const std::pair<int16_t, int32_t> toTwips[] = {{1, 15}, {2, 30}, {0, 0}, {-1, -15}};
    for (auto [pixels, twips] : toTwips) {
        TwipsPoint t;
        PixelsToTwips({pixels, pixels}, &t);
        EXPECT_EQ(t.x, twips) << pixels;
    }
    RECT r;
    TwipsRectToPixels({150, 300, 1440, 720}, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 106);
    EXPECT_EQ(r.bottom, 68);
    TwipsRect back;
    PixelsRectToTwips(r, &back);
    EXPECT_EQ(back.x, 150);
    EXPECT_EQ(back.width, 1440);
    EXPECT_EQ(back.height, 720);
}

TEST_F(DataObjectsTest, DateFormatCodes) {
    struct Case {
        int16_t code;
        const char* display;
        const char* driver;
    };
    const Case cases[] = {{0, "", ""},
                          {1, "%m/%d/%y", "%m/%d/%y"},
                          {2, "%m/%d/%Y", "%m/%d/%Y"},
                          {3, "%d/%m/%y", "%d/%m/%y"},
                          {4, "%d/%m/%Y", "%d/%m/%Y"},
                          {5, "%d/%b/%y", "%d/%b/%y"},
                          {6, "%d/%b/%Y", "%d/%b/%Y"},
                          {7, "%Y/%m/%d", "%Y/%m/%d"},
                          {8, "%Y-%m-%d", "%Y-%m-%d"},
                          {9, "", "%Y-%m-%d"},
                          {10, "", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(DateFormatOfCode(c.code, "/", false), c.display) << c.code;
        EXPECT_EQ(DateFormatOfCode(c.code, "/", true), c.driver) << c.code;
    }
}

TEST_F(DataObjectsTest, OnlyTheFirstConnectAndTheLastDisconnectReachTheRunTime) {
    CAppObject a, b;
    ASSERT_EQ(a.Connect(), 0);
    RtHandle app = GetRuntimeAppHandle();
    EXPECT_NE(app, -1);
    EXPECT_EQ(b.Connect(), 0);
    EXPECT_EQ(GetRuntimeAppHandle(), app);
    EXPECT_EQ(b.Disconnect(), 0);
    EXPECT_EQ(GetRuntimeAppHandle(), app);
    EXPECT_EQ(KVGETAPPHAND(), app);
    EXPECT_EQ(a.Disconnect(), 0);
    EXPECT_EQ(GetRuntimeAppHandle(), -1);
    EXPECT_EQ(RuntimeContext().connectCount, 0);
}

TEST_F(DataObjectsTest, DetachedDatabaseRefusesWithoutTheRunTime) {
    CDatabaseObject db;
    intptr_t handle = 42;
    EXPECT_EQ(db.GetHandle(&handle), 0);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(db.Detach(), -1);  // no run-time application exists for it to reach
    CDataObject plain;
    EXPECT_EQ(plain.SetProperty("Caption", "x"), kErrNoObject);
}

TEST_F(DataObjectsTest, SecondCreateLeavesTheFirstSetOpen) {
    {
        CAppObject app;
        ASSERT_EQ(app.Create("Narvel", 0, 0), 0);
        HPRS first = app.Handle();
        PrsObPtr folder = app.object;
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(app.Create("Narvel", 0, 0), kErrAlreadyOpen);
        EXPECT_EQ(app.Handle(), first);
        EXPECT_EQ(app.object, folder);
        EXPECT_EQ(app.SetProperty("ConnectionName", "Results"), 0);
        std::string value;
        EXPECT_GE(app.GetProperty("ConnectionName", &value), 0);
        EXPECT_EQ(value, "Results");
        app.Disconnect();  // the second Create's connect
    }
    EXPECT_EQ(GetRuntimeAppHandle(), -1);
}

// A child object without a handler of its own: its attach event reaches the
// folder's data object.
TEST_F(DataObjectsTest, AttachEventOfAChildReachesTheAncestorsObject) {
    CAppObject app;
    ASSERT_EQ(app.Create("Narvel", 0, 0), 0);
    RtHandle handle = 0x1234;
    int32_t result = 0;
    KVGENEVENT record{};
    record.result = &result;
    record.handle = &handle;
    CDataObject::EventProc(kEventAttached, &app, kRegApplication, &record);
    EXPECT_EQ(app.runtimeHandle, 0x1234);
    EXPECT_TRUE(app.flags & kFlagAttached);
    CDataObject::EventProc(kEventDetached, &app, kRegApplication, &record);
    EXPECT_EQ(app.runtimeHandle, 0);
    CDataObject::EventProc(kEventAttached, nullptr, 0, &record);  // no user object: nothing
}

}  // namespace
