// The shared library registers itself and its export table by ordinal when it
// loads; programs reach the exports by number.
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "kv/rt_errors.h"
#include "kvlib/app.h"
#include "kvlib/errors.h"
#include "kvlib/memory.h"
#include "kvlib/objects.h"
#include "win/kernel.h"

namespace {

// Checks that the library's exports can be reached by ordinal as well as by name, and that its
// error texts load from its string table. The first case inspects the registered table, the second
// loads the library and calls through looked-up addresses, and the third compares a message from
// the API with a string read directly.
TEST(Ordinals, TableNamesTheBuiltExports) {
    auto table = win::Ordinals("KVLIB30");
    const std::pair<uint16_t, const char*> expected[] = {
        {4, "KVCONNECT"},        {5, "KVDISCONNECT"},   {8, "KVGETCUSTOMPROP"},  {9, "KVSETCUSTOMPROP"},
        {10, "KVSETAPPMODE"},    {17, "KVADDREF"},      {35, "KVGETNAME"},       {43, "KVGETAPPHAND"},
        {57, "KVCHECKVERSION"},  {60, "KVGETERRORMSG"}, {63, "KVREMOVEREF"},     {68, "KVVERIFYHANDLE"},
        {91, "KVDESTROYOBJECT"}, {92, "KVALLOCMEMORY"}, {93, "KVREALLOCMEMORY"}, {94, "KVFREEMEMORY"},
        {95, "KVGETAPPENV"},     {96, "KVSETAPPENV"},   {97, "KVGETAPPENVPTR"},  {115, "KVGETAPPMODE"},
        {118, "KVSETSTATUSWND"}, {119, "KVMEMORYSIZE"}};
    // A lower bound only, so further exports can be added without changing this list.
    EXPECT_GE(table.size(), std::size(expected));
    std::set<uint16_t> numbers;
    // Runs over the whole table, not just the expected entries: insert reports false for a
    // repeated ordinal.
    for (const KvOrdinal& o : table) EXPECT_TRUE(numbers.insert(o.ordinal).second) << o.ordinal;
    for (const auto& [ordinal, name] : expected) {
        // The lower-case module name, against upper case above, also checks that the lookup
        // ignores case.
        const KvOrdinal* found = win::FindOrdinal("kvlib30", ordinal);
        ASSERT_NE(found, nullptr) << ordinal;
        EXPECT_STREQ(found->name, name);
        EXPECT_NE(found->proc, nullptr);
    }
    EXPECT_EQ(win::FindOrdinal("KVLIB30", 1), nullptr);
}

TEST(Ordinals, ProgramsCallByNumber) {
    HINSTANCE lib = LoadLibrary("KVLIB30.DLL");
    // LoadLibrary reports failure as a value below 32, not only as 0.
    ASSERT_GE(lib, 32);
    // MAKEINTRESOURCE packs the ordinal into the name argument; the cast must match the export's
    // real signature, since nothing checks it.
    auto check = reinterpret_cast<int16_t (*)(int16_t)>(GetProcAddress(lib, MAKEINTRESOURCE(57)));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check(300), 0);
    auto connect = reinterpret_cast<int16_t (*)(RtHandle*, int32_t*)>(GetProcAddress(lib, MAKEINTRESOURCE(4)));
    auto disconnect = reinterpret_cast<int16_t (*)(RtHandle)>(GetProcAddress(lib, MAKEINTRESOURCE(5)));
    ASSERT_NE(connect, nullptr);
    ASSERT_NE(disconnect, nullptr);
    RtHandle h = 0;
    int32_t version = 0;
    EXPECT_EQ(connect(&h, &version), 0);
    EXPECT_EQ(version, kRtLibraryVersion);
    // The directly linked function must see the handle made through the ordinal call, so both
    // routes share one state.
    EXPECT_EQ(KVGETAPPHAND(), h);
    // Disconnecting comes before FreeLibrary and leaves no application behind for the task.
    EXPECT_EQ(disconnect(h), 0);
    FreeLibrary(lib);
}

TEST(Ordinals, ErrorTextsComeFromTheLibrarysStringTable) {
    char buf[100];
    EXPECT_EQ(KVGETERRORMSG(-10651, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "Bad  Handle\n\rApplication handle is invalid \n\r");
    HINSTANCE lib = GetModuleHandle("KVLIB30");
    ASSERT_NE(lib, 0);
    // LoadString returns the characters copied without the terminator: 37 is the length of the
    // text below.
    EXPECT_EQ(LoadString(lib, 10111, buf, sizeof buf), 37);
    EXPECT_STREQ(buf, "No more Application Handles available");
}

}  // namespace
