// String tables and resources registered as C++ tables.
#include <cstring>

#include <gtest/gtest.h>

#include "win/kernel.h"

namespace {

// Each test registers a module with strings and resources and looks them up through the Windows
// calls. Strings are copied into the caller's buffer, while resources go from find to load to
// lock, with a use count on the loaded handle. Everything is owned by the module: unregistering it
// makes later lookups fail and releases loaded resources. The tables are constants, so the data
// stays valid whatever the module's state.
const StringEntry kStrings[] = {
    {1, "Invalid pathname given"},
    {2, ""},
    {61000, "Invalid database directory specified"},
};

// An array rather than a pointer, so sizeof gives the content size: 21 characters and the NUL, 22
// bytes.
const char kDialog[] = "dialog template bytes";
const unsigned char kBitmap[] = {1, 2, 3, 4, 5};

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = win::RegisterModule("KVRESTEST");
        win::RegisterStringTable(module_, kStrings);
        win::RegisterResource(module_, RT_DIALOG, "PropertiesDlg", kDialog, sizeof kDialog);
        win::RegisterResource(module_, RT_BITMAP, MAKEINTRESOURCE(120), kBitmap, sizeof kBitmap);
        // Only 3 of the 5 bytes are registered, so a lookup has to report the registered size and
        // not that of the array.
        win::RegisterResource(module_, "CUSTOM", "Blob", kBitmap, 3);
    }
    // One test unregisters the module itself, so this can run a second time for the same handle.
    void TearDown() override { win::UnregisterModule(module_); }
    HINSTANCE module_ = 0;
};

TEST_F(ResourcesTest, LoadStringCutsToTheBuffer) {
    struct Row {
        UINT id;
        int size;
        const char* want;
    } rows[] = {
        {1, 64, "Invalid pathname given"},
        {1, 23, "Invalid pathname given"},
        {1, 22, "Invalid pathname give"},
        {1, 8, "Invalid"},
        {1, 1, ""},
        {2, 64, ""},
        {61000, 64, "Invalid database directory specified"},
        {3, 64, ""},  // missing id
    };
    for (const Row& r : rows) {
        char buf[80];
        // Filled with a visible character, so that a missing NUL shows up in the comparison.
        std::memset(buf, '#', sizeof buf);
        // The text has 22 characters: size 23 holds it with its NUL, and size 22 loses the last
        // letter. A missing id reads like the empty string of id 2.
        int n = LoadString(module_, r.id, buf, r.size);
        EXPECT_STREQ(buf, r.want) << r.id << "/" << r.size;
        EXPECT_EQ(n, static_cast<int>(std::strlen(r.want)));
    }
    char untouched = '#';
    EXPECT_EQ(LoadString(module_, 1, &untouched, 0), 0);
    EXPECT_EQ(untouched, '#');
    char buf[8];
    // Even for an unknown module the buffer is terminated, so a caller that ignores the result
    // reads an empty string.
    EXPECT_EQ(LoadString(0x7FF8, 1, buf, sizeof buf), 0);  // unknown module
    EXPECT_STREQ(buf, "");
}

TEST_F(ResourcesTest, FindByTextOrNumber) {
    struct Row {
        LPCSTR name, type;
        const void* data;
        DWORD size;
    } rows[] = {
        {"PropertiesDlg", RT_DIALOG, kDialog, sizeof kDialog},
        {"PROPERTIESDLG", RT_DIALOG, kDialog, sizeof kDialog},
        {MAKEINTRESOURCE(120), RT_BITMAP, kBitmap, sizeof kBitmap},
        {"#120", RT_BITMAP, kBitmap, sizeof kBitmap},
        {"blob", "custom", kBitmap, 3},
        {"PropertiesDlg", RT_BITMAP, nullptr, 0},
        {MAKEINTRESOURCE(121), RT_BITMAP, nullptr, 0},
    };
    for (const Row& r : rows) {
        // Text names and types match in any case, and "#120" stands for the number 120.
        HRSRC res = FindResource(module_, r.name, r.type);
        EXPECT_EQ(res != 0, r.data != nullptr);
        size_t size = 0;
        // Takes the type before the name, the reverse of FindResource, and returns the registered
        // data itself rather than a copy.
        EXPECT_EQ(win::FindResourceData(module_, r.type, r.name, &size), r.data);
        EXPECT_EQ(size, r.size);
        if (!res) continue;
        EXPECT_EQ(SizeofResource(module_, res), r.size);
        HGLOBAL mem = LoadResource(module_, res);
        ASSERT_NE(mem, 0);
        void* p = LockResource(mem);
        ASSERT_NE(p, nullptr);
        // Content is compared, not the address, since the locked block need not be the registered
        // array.
        EXPECT_EQ(std::memcmp(p, r.data, r.size), 0);
        GlobalUnlock(mem);
        // FALSE means success here; TRUE is the failure answer.
        EXPECT_EQ(FreeResource(mem), FALSE);
    }
    EXPECT_EQ(FindResource(0x7FF8, "PropertiesDlg", RT_DIALOG), 0);
}

TEST_F(ResourcesTest, LoadedResourceIsCountedAndGoesWithItsModule) {
    HRSRC res = FindResource(module_, "PropertiesDlg", RT_DIALOG);
    HGLOBAL first = LoadResource(module_, res);
    HGLOBAL second = LoadResource(module_, res);
    // Loading again returns the same handle and raises its count to 2.
    EXPECT_EQ(first, second);
    EXPECT_EQ(FreeResource(first), FALSE);
    EXPECT_NE(LockResource(first), nullptr);
    GlobalUnlock(first);
    EXPECT_EQ(FreeResource(first), FALSE);
    // The second free brought the count to 0 and released the memory, so a third has nothing left
    // to free.
    EXPECT_EQ(GlobalSize(first), 0u);
    EXPECT_EQ(FreeResource(first), TRUE);

    // This use is deliberately left open, so that the unregistering has a loaded resource to
    // release.
    HGLOBAL kept = LoadResource(module_, res);
    win::UnregisterModule(module_);
    EXPECT_EQ(FindResource(module_, "PropertiesDlg", RT_DIALOG), 0);
    EXPECT_EQ(GlobalSize(kept), 0u);
    char buf[8];
    EXPECT_EQ(LoadString(module_, 1, buf, sizeof buf), 0);
}

}  // namespace
