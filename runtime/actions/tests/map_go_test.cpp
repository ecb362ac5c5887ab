// The design-time requests through KVMAPGO with the builder stand-in loaded by
// name: which entry each code reaches and with what, the builder table made by
// every first request, a missing library, and the library's use count.
#include <cstring>
#include <filesystem>
#include <string>

#include "kvcommon/builder_lib.h"
#include "kvlib/hostctl.h"
#include "kvlib/trace.h"
#include "kvrttest/cursor_fixture.h"
#include "win/kernel.h"

namespace actiontest {
namespace {

using namespace cursortest;

// The 5 that opens the argument list in each expected call text below.
constexpr HWND kParent = 5;

// Looks the export up by name at each call, in the module that is loaded at that moment. The
// result is used without a null check, so a request must have loaded KVBLD30 before any helper
// below is called.
template <typename F>
F Entry(const char* name) {
    return reinterpret_cast<F>(GetProcAddress(GetModuleHandle("KVBLD30"), name));
}

// The count runs on from call to call, so a test compares it with a value read just before the
// request.
int32_t Calls() { return Entry<int32_t (*)()>("KVBLD_CALLCOUNT")(); }
std::string LastCall() { return Entry<const char* (*)()>("KVBLD_LASTCALL")(); }
const void* LastBuffer() { return Entry<const void* (*)()>("KVBLD_LASTBUFFER")(); }
const void* LastData() { return Entry<const void* (*)()>("KVBLD_LASTDATA")(); }

class MapGoTest : public CursorTest {};

TEST_F(MapGoTest, EachCodeReachesItsEntryWithItsArguments) {
    // The first request of any code loads the builder for the application.
    EXPECT_EQ(GetModuleHandle("KVBLD30"), 0);
    // This code reaches no entry, yet it still loads the library, fills in the application's
    // builder table and takes one use of the library.
    EXPECT_EQ(KVMAPGO(appHandle_, kParent, 0, nullptr, kMapGoNothing), 0);
    ASSERT_NE(GetModuleHandle("KVBLD30"), 0);
    EXPECT_NE(app_->builderProcs, nullptr);
    EXPECT_EQ(BuilderLibUseCount(), 1);

    char name[kMapGoNameBufferSize] = "";
    // The request text travels as an integer that holds the address of name, which is how an entry
    // can be handed the buffer itself.
    const auto text = reinterpret_cast<intptr_t>(name);
    int32_t data = 77;
    // In the expected texts 77 is the value of data, so the two default form entries are shown to
    // get the value, while the ZUB entries show no data in their text and are checked by pointer
    // instead.
    struct Case {
        int16_t code;
        bool withData;
        std::string call;   // "" when no entry is called
        bool textIsBuffer;  // the entry got the request text as its buffer
    } cases[] = {
        {kMapGoVcDefaultForm, true, "GenerateVCDefaultForm(5,130,77)", false},
        {kMapGoDefaultForm, true, "GenerateDefaultForm(5,130,77)", false},
        {kMapGoZubForm, true, "GenerateZUBDefaultForm(5,130)", true},
        {kMapGoZubReport, true, "GenerateZUBRpt(5," + std::to_string(appHandle_) + ",130)", true},
        {kMapGoZubForm, false, "GenerateZUBDefaultForm(5,130)", true},
        {kMapGoNothing, true, "", false},
        {999, true, "", false},
        {1012, true, "", false},
        {0, true, "", false},
        {-1005, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        int32_t before = Calls();
        EXPECT_EQ(KVMAPGO(appHandle_, kParent, text, c.withData ? &data : nullptr, c.code), 0);
        // An unknown code answers 0 just as a known one does, so only the unchanged call count
        // shows that no entry was reached.
        if (c.call.empty()) {
            EXPECT_EQ(Calls(), before);
            continue;
        }
        EXPECT_EQ(Calls(), before + 1);
        EXPECT_EQ(LastCall(), c.call);
        if (c.textIsBuffer) {
            EXPECT_EQ(LastBuffer(), name);
            // The data is passed through; a null one becomes the scratch word.
            if (c.withData)
                EXPECT_EQ(LastData(), &data);
            else
                EXPECT_NE(LastData(), nullptr);
        } else {
            EXPECT_NE(LastBuffer(), name);
        }
    }
    // Holds after all the cases: no entry wrote through the data pointer or into the name buffer.
    EXPECT_EQ(data, 77);
    EXPECT_STREQ(name, "");
}

TEST_F(MapGoTest, TheFormBuilderWritesAFormFileWhoseNameFitsTheBuffer) {
    // Loads the library first, as KVBLD_SETOUTPUT can be looked up only in a loaded module.
    ASSERT_EQ(KVMAPGO(appHandle_, kParent, 0, nullptr, kMapGoNothing), 0);
    const std::string file = (tmp() / "frmOrders.frm").string();
    Entry<void (*)(const char*)>("KVBLD_SETOUTPUT")(file.c_str());
    char name[kMapGoNameBufferSize] = "";
    RtHandle form = 147252;
    ASSERT_EQ(KVMAPGO(appHandle_, kParent, reinterpret_cast<intptr_t>(name), &form, kMapGoZubForm), 0);
    ASSERT_EQ(name, file);
    std::string text = kvtest::ReadFile(file);
    EXPECT_NE(text.find("Begin Form frmOrders"), std::string::npos) << text;
    EXPECT_NE(text.find("Begin KVText Text1"), std::string::npos) << text;

    // A path the buffer cannot hold builds nothing rather than a cut name.
    const std::string longFile = (tmp() / (std::string(kMapGoNameBufferSize, 'x') + ".frm")).string();
    // The file name alone has kMapGoNameBufferSize letters before its extension, so the path is
    // too long whatever the temporary directory is.
    Entry<void (*)(const char*)>("KVBLD_SETOUTPUT")(longFile.c_str());
    // The filler shows how much is written: byte 0 must become the terminator and byte 1 must
    // still be 0x7f, so no part of the path was copied.
    std::memset(name, '\x7f', sizeof name);
    ASSERT_EQ(KVMAPGO(appHandle_, kParent, reinterpret_cast<intptr_t>(name), &form, kMapGoZubReport), 0);
    EXPECT_EQ(name[0], '\0');
    EXPECT_EQ(name[1], '\x7f');
    EXPECT_FALSE(std::filesystem::exists(longFile));
}

TEST_F(MapGoTest, WithoutTheLibraryFileNothingIsCalledAndTheRequestsAnswerZero) {
    // Must come before the first request, since that is the one that loads the library.
    win::RedirectLibrary("KVBLD30", "");
    char name[kMapGoNameBufferSize] = "";
    int32_t data = 3;
    for (int16_t code : {kMapGoVcDefaultForm, kMapGoDefaultForm, kMapGoZubForm, kMapGoZubReport, kMapGoNothing}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(KVMAPGO(appHandle_, kParent, reinterpret_cast<intptr_t>(name), &data, code), 0);
    }
    EXPECT_EQ(GetModuleHandle("KVBLD30"), 0);
    // The table is made even though the load failed, but a failed load adds nothing to the use
    // count.
    EXPECT_NE(app_->builderProcs, nullptr);
    EXPECT_EQ(BuilderLibUseCount(), 0);
    char path[16] = "kept";
    // Starts at 7 so that the 0 checked below proves the failing call cleared it, whereas path
    // must keep its old text.
    HGLOBAL query = 7;
    EXPECT_EQ(KVQBERUN(kParent, 0, path, sizeof path, "db", 0, 0, &query, 0, 0), -1);
    EXPECT_EQ(query, 0);
    EXPECT_STREQ(path, "kept");
    // Ends the redirection for the tests that follow. The checks above are all EXPECT, which do
    // not return on failure, so this line is still reached.
    win::RedirectLibrary("KVBLD30", nullptr);
}

TEST_F(MapGoTest, TheLibraryUnloadsWithTheLastApplication) {
    ASSERT_EQ(KVMAPGO(appHandle_, kParent, 0, nullptr, kMapGoNothing), 0);
    RtHandle second = 0;
    {
        // The second application is connected as another task and belongs to it, so its requests
        // and its disconnect must run under the same task number.
        win::ScopedTask task(0x0411);
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&second, &version), 0);
        ASSERT_EQ(KVMAPGO(second, kParent, 0, nullptr, 2000), 0);
        // A handle of another task is refused.
        EXPECT_EQ(KVMAPGO(appHandle_, kParent, 0, nullptr, kMapGoNothing), kRtErrBadHandleMapGo);
    }
    HINSTANCE module = GetModuleHandle("KVBLD30");
    ASSERT_NE(module, 0);
    // One use for each application that made a request. The count then goes from 2 to 1 with the
    // module still loaded, and from 1 to 0 with the module gone.
    EXPECT_EQ(BuilderLibUseCount(), 2);
    EXPECT_EQ(KVDISCONNECT(appHandle_), 0);
    EXPECT_EQ(GetModuleHandle("KVBLD30"), module);
    EXPECT_EQ(BuilderLibUseCount(), 1);
    {
        win::ScopedTask task(0x0411);
        EXPECT_EQ(KVDISCONNECT(second), 0);
    }
    EXPECT_EQ(GetModuleHandle("KVBLD30"), 0);
    EXPECT_EQ(BuilderLibUseCount(), 0);
}

}  // namespace
}  // namespace actiontest
