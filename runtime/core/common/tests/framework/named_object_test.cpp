// Framework objects: names, the "App" owner per application handle and its
// lifetime, registration, user context and owner callbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework_fixtures.h"
#include "kvlib/app.h"
#include "kvtest/env.h"
#include "win/kernel.h"

namespace {

// Covers the names, shared owner, registration, user context and callbacks of framework objects.
// The fixture connects an application, and the tests create objects on its handle; objects with
// the same handle share one owner, which goes when the last of them is deleted. The objects must
// be gone before TearDown disconnects, and local ones are, since gtest calls it after the test
// body.
class NamedObjectTest : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&app_, &version), 0);
    }
    void TearDown() override { KVDISCONNECT(app_); }
    RtHandle app_ = 0;
};

TEST_F(NamedObjectTest, ClassAndObjectNamesArePadded) {
    PrsObject o(app_, "PrsOb");
    // The name is followed by a NUL and then blanks, so the bytes are compared; a string
    // comparison would stop at the NUL and miss the padding.
    EXPECT_EQ(std::memcmp(o.className, "PrsOb\0  ", kClassNameSize), 0);
    PrsObject longer(app_, "ABCDEFGHIJ");
    // Ten letters are cut to seven, which leaves the last byte for the NUL.
    EXPECT_EQ(std::memcmp(longer.className, "ABCDEFG\0", kClassNameSize), 0);
    EXPECT_EQ(std::string(o.objectName), std::string(31, ' '));
    EXPECT_EQ(o.objectName[31], '\0');
    EXPECT_EQ(o.handle, 0);
    EXPECT_EQ(o.parent, nullptr);
    EXPECT_EQ(o.callback, nullptr);
    EXPECT_EQ(std::memcmp(o.owner->className, "App\0    ", kClassNameSize), 0);
}

TEST_F(NamedObjectTest, OneOwnerPerApplicationGoesWithItsLastObject) {
    // Both objects are on the heap so that the test decides when each one goes.
    auto* a = new PrsObject(app_);
    auto* b = new PrsObject(app_, "PrsDb");
    CAppEnvObject* owner = a->owner;
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(b->owner, owner);
    EXPECT_EQ(owner->objectCount, 2);
    EXPECT_EQ(owner->appHandle, app_);
    AppEnvBlock* env = nullptr;
    EXPECT_EQ(AppEnvObjectFind(app_, &env), owner);
    EXPECT_EQ(env, KVGETAPPENVPTR(app_));
    EXPECT_EQ(a->AppEnv(), KVGETAPPENVPTR(app_));
    EXPECT_EQ(a->AppHandle(), app_);
    EXPECT_EQ(ObjHandleLookup(owner->handle, "App"), owner);

    ObjHandle h = a->Register();
    ASSERT_NE(h, 0);
    EXPECT_EQ(ObjHandleLookup(h, "PrsOb"), a);
    EXPECT_EQ(ObjFindByOwnerAndClass(app_, "PrsOb", 0), a);
    // The list holds registered objects only, while objectCount covers both: b is counted but not
    // listed.
    EXPECT_EQ(owner->objects, std::vector<CNamedObject*>{a});

    delete a;
    EXPECT_EQ(ObjHandleLookup(h, nullptr), nullptr);
    EXPECT_TRUE(owner->objects.empty());
    EXPECT_EQ(owner->objectCount, 1);
    EXPECT_EQ(AppEnvObjectFind(app_, nullptr), owner);
    // The handle is saved now because the owner is gone once b is deleted.
    ObjHandle ownerHandle = owner->handle;
    delete b;
    EXPECT_EQ(AppEnvObjectFind(app_, nullptr), nullptr);
    EXPECT_EQ(ObjHandleLookup(ownerHandle, nullptr), nullptr);
    EXPECT_EQ(ObjHandleLiveCount(), 0);
}

TEST_F(NamedObjectTest, ApplicationsKeepTheirOwnOwners) {
    PrsObject a(app_);
    PrsObject b(app_);
    // The second connection is made under another task, which is how it gets an application handle
    // of its own.
    win::ScopedTask task(static_cast<HTASK>(win::DefaultTask() + 100));
    RtHandle other = 0;
    int32_t version = 0;
    ASSERT_EQ(KVCONNECT(&other, &version), 0);
    ASSERT_NE(other, app_);
    {
        // The inner block ends the life of c before its application is disconnected.
        PrsObject c(other);
        EXPECT_NE(c.owner, a.owner);
        EXPECT_EQ(a.owner, b.owner);
        EXPECT_EQ(c.owner->appHandle, other);
        EXPECT_EQ(c.AppEnv(), KVGETAPPENVPTR(other));
    }
    KVDISCONNECT(other);
}

TEST_F(NamedObjectTest, UnknownApplicationGetsABlockOfItsOwn) {
    PrsObject o(12345);
    CAppEnvObject* owner = o.owner;
    ASSERT_NE(owner, nullptr);
    // No application is connected under 12345, so the owner falls back to the block inside itself,
    // with no flags set and the calling task as its handle.
    EXPECT_EQ(owner->environment, &owner->ownBlock);
    EXPECT_EQ(owner->ownBlock.AppHandle, static_cast<RtHandle>(GetCurrentTask()));
    EXPECT_EQ(owner->ownBlock.Flags, 0u);
    EXPECT_EQ(o.AppHandle(), static_cast<RtHandle>(GetCurrentTask()));
    // The owner is keyed by the block's handle, the calling task.
    PrsObject p(static_cast<RtHandle>(GetCurrentTask()));
    EXPECT_EQ(p.owner, owner);
}

class Context : public CUserContext {
public:
    explicit Context(bool* deleted) : deleted_(deleted) {}
    // Writes through the caller's pointer, so the flag has to outlive the context.
    ~Context() override { *deleted_ = true; }

private:
    bool* deleted_;
};

TEST_F(NamedObjectTest, UserContextIsDeletedWithTheOwner) {
    bool deleted = false;
    {
        PrsObject o(app_);
        // The owner takes over the context, so the test does not delete it.
        o.SetUserContext(new Context(&deleted));
        EXPECT_NE(o.UserContext(), nullptr);
        PrsObject second(app_);
        // The context belongs to the shared owner, so an object created later sees the same one.
        EXPECT_EQ(second.UserContext(), o.UserContext());
    }
    EXPECT_TRUE(deleted);
}

struct Notice {
    CNamedObject* object;
    int32_t code;
    intptr_t arg1, arg2;
    int32_t user1, user2;
};
// The callback is a plain function with nowhere to keep state, so the notices are collected in a
// global that the test clears first.
std::vector<Notice> gNotices;

int32_t RecordNotice(CNamedObject* object, int32_t code, intptr_t arg1, intptr_t arg2, int32_t user1, int32_t user2) {
    gNotices.push_back({object, code, arg1, arg2, user1, user2});
    return 0;
}

TEST_F(NamedObjectTest, NotifyGoesToTheFirstCallbackUpTheParentChain) {
    gNotices.clear();
    // Locals are destroyed in reverse order, leaf first, so no parent goes before its child.
    PrsObject top(app_), middle(app_), leaf(app_);
    middle.parent = &top;
    leaf.parent = &middle;
    // With no callback anywhere up the chain the result is -1; later the 0 returned by
    // RecordNotice comes through.
    EXPECT_EQ(leaf.NotifyOwnerCallback(1, 2, 3), -1);
    top.callback = RecordNotice;
    top.userValues[0] = 10;
    top.userValues[1] = 20;
    EXPECT_EQ(leaf.NotifyOwnerCallback(7, 8, 9), 0);
    ASSERT_EQ(gNotices.size(), 1u);
    // The notice names the object that sent it, but the user values are those of the object whose
    // callback was found.
    EXPECT_EQ(gNotices[0].object, &leaf);
    EXPECT_EQ(gNotices[0].code, 7);
    EXPECT_EQ(gNotices[0].arg1, 8);
    EXPECT_EQ(gNotices[0].arg2, 9);
    EXPECT_EQ(gNotices[0].user1, 10);
    EXPECT_EQ(gNotices[0].user2, 20);
}

TEST_F(NamedObjectTest, TraceAndDumpsWithoutATraceWriterAreHarmless) {
    PrsObject o(app_);
    // The flag is set before Register so that registration runs with tracing on as well. The test
    // passes if none of these calls crashes.
    o.AppEnv()->Flags |= kAppFlagObjectTrace;
    o.Register();
    o.Dump();
    o.owner->Dump();
    o.Trace("text", "more", 1);
    ObjTraceNoop("File Opened", 1, 2);
    SUCCEED();
}

}  // namespace
