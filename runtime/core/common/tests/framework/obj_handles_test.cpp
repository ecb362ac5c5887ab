// The object table as KVPRS30 carries it: handles 0x140000 + slot x 234567 +
// serial, 1000 slots, serials that wrap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "framework_fixtures.h"
#include "kvcommon/obj_handles.h"

namespace {

// Checks the handle table through its arithmetic: a handle is this base plus slot times stride
// plus serial, and decoding gives slot and serial back. The table belongs to the whole process, so
// the tests that share one release what they register, and the next finds its slots free. The
// serial runs on from one test to the next, which is why it is decoded rather than assumed.
constexpr ObjHandle kBase = 0x140000;

TEST(ObjHandles, FirstHandleOfAFreshTable) {
    // Run in a process of its own, so that the table is as the library loads it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            BareObject a;
            std::exit(ObjHandleRegister(7, &a) == kBase + 1 ? 0 : 1);  // slot 0, serial 1
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ObjHandles, ReusedSlotGivesTheNextSerial) {
    BareObject a;
    ObjHandle first = ObjHandleRegister(7, &a);
    int32_t serial = -1;
    ASSERT_EQ(ObjHandleDecode(first, &serial), 0);
    // The object sits in slot 0, so the stride adds nothing to the handle.
    EXPECT_EQ(first, kBase + serial);
    ObjHandleRelease(first);
    ObjHandle second = ObjHandleRegister(7, &a);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(ObjHandleLookup(first, nullptr), nullptr);  // the stale handle no longer matches
    EXPECT_EQ(ObjHandleLookup(second, nullptr), &a);
    ObjHandleRelease(second);
}

TEST(ObjHandles, DecodingBounds) {
    int32_t serial = -1;
    // Slots run from 0 to 999, so 1000 is the first value beyond the table; slot 999 with the last
    // serial is the highest handle that decodes.
    EXPECT_EQ(ObjHandleDecode(kBase + 1000 * kObjHandleStride, &serial), -1);  // slot 1000
    EXPECT_EQ(ObjHandleDecode(kBase - 1, &serial), -1);
    EXPECT_EQ(ObjHandleDecode(0x120000 + 1, &serial), -1);  // another deliverable's handle
    EXPECT_EQ(ObjHandleDecode(kBase + 999 * kObjHandleStride + kObjHandleSerialLast, &serial), 999);
    EXPECT_EQ(serial, kObjHandleSerialLast);
    EXPECT_EQ(ObjHandleDecode(kBase + 3 * kObjHandleStride + 5, &serial), 3);
    EXPECT_EQ(serial, 5);
    EXPECT_EQ(ObjHandleLookup(kBase + 1000 * kObjHandleStride, nullptr), nullptr);
}

TEST(ObjHandles, SerialStartsAgainAtZeroAfterTheLast) {
    BareObject a;
    ObjHandle h = 0;
    int32_t serial = 0;
    // Releasing at once keeps slot 0 free, so each round only moves the serial on until it reaches
    // its last value.
    do {
        h = ObjHandleRegister(1, &a);
        ObjHandleDecode(h, &serial);
        ObjHandleRelease(h);
    } while (serial != kObjHandleSerialLast);
    h = ObjHandleRegister(1, &a);
    EXPECT_EQ(ObjHandleDecode(h, &serial), 0);
    // Slot 0 with serial 0 makes the handle equal to kBase, which still differs from the 0 that a
    // full table returns.
    EXPECT_EQ(serial, 0);
    EXPECT_EQ(ObjHandleLookup(h, nullptr), &a);
    ObjHandleRelease(h);
}

TEST(ObjHandles, TableOfThousandSlotsFillsAndEmpties) {
    // The table refers to the objects by address, so they are held by pointer and stay in place
    // while the vector grows.
    std::vector<std::unique_ptr<BareObject>> objects;
    std::vector<ObjHandle> handles;
    for (int i = 0; i < kObjHandleSlots; ++i) {
        objects.push_back(std::make_unique<BareObject>());
        handles.push_back(ObjHandleRegister(2, objects.back().get()));
        ASSERT_NE(handles.back(), 0) << i;
        ASSERT_EQ(ObjHandleDecode(handles.back(), nullptr), i);
    }
    BareObject extra;
    EXPECT_EQ(ObjHandleRegister(2, &extra), 0);
    EXPECT_EQ(ObjHandleLiveCount(), kObjHandleSlots);
    EXPECT_EQ(ObjHandleHighWater(), kObjHandleSlots);

    ObjHandleRelease(handles[500]);
    // A gap in the middle leaves the high-water mark alone; it drops only when slots at the top
    // become free.
    EXPECT_EQ(ObjHandleHighWater(), kObjHandleSlots);
    handles[500] = ObjHandleRegister(2, &extra);
    EXPECT_EQ(ObjHandleDecode(handles[500], nullptr), 500);  // the free slot is reused
    ObjHandleRelease(handles[999]);
    ObjHandleRelease(handles[998]);
    // Slots 999 and 998 are now free, so the mark falls to 998. The live count agrees because slot
    // 500 was filled again.
    EXPECT_EQ(ObjHandleHighWater(), 998);
    EXPECT_EQ(ObjHandleLiveCount(), 998);
    // Two of these handles were released above; the second release changes nothing, and both
    // counts still end at 0.
    for (ObjHandle h : handles) ObjHandleRelease(h);
    EXPECT_EQ(ObjHandleLiveCount(), 0);
    EXPECT_EQ(ObjHandleHighWater(), 0);
}

TEST(ObjHandles, LookupByClassPrefixAndOwner) {
    BareObject db("PrsDb"), ob1("PrsOb"), ob2("PrsOb"), other("PrsOb");
    ObjHandle hdb = ObjHandleRegister(5, &db);
    ObjHandle h1 = ObjHandleRegister(5, &ob1);
    ObjHandle hother = ObjHandleRegister(6, &other);
    ObjHandle h2 = ObjHandleRegister(5, &ob2);
    EXPECT_EQ(ObjHandleLookup(hdb, "Prs"), &db);
    EXPECT_EQ(ObjHandleLookup(hdb, "PrsDb"), &db);
    EXPECT_EQ(ObjHandleLookup(hdb, "PrsOb"), nullptr);
    EXPECT_EQ(ObjHandleLookup(hdb, "prs"), nullptr);  // compared with case
    EXPECT_EQ(ObjHandleLookup(hdb, "PrsDbXYZW"), nullptr);
    EXPECT_EQ(ObjFindByOwnerAndClass(5, "PrsOb", 0), &ob1);
    // The index counts matches of the same owner only. The object of owner 6, registered in
    // between, is passed over, so ob2 is number 1.
    EXPECT_EQ(ObjFindByOwnerAndClass(5, "PrsOb", 1), &ob2);
    EXPECT_EQ(ObjFindByOwnerAndClass(5, "PrsOb", 2), nullptr);
    EXPECT_EQ(ObjFindByOwnerAndClass(6, "Prs", 0), &other);
    // The name works as a prefix, and the object registered first for that owner is found.
    EXPECT_EQ(ObjFindByOwnerAndClass(5, "Prs", 0), &db);
    for (ObjHandle h : {hdb, h1, hother, h2}) ObjHandleRelease(h);
}

}  // namespace
