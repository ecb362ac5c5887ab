// KVPRS30 as a program sees it: loaded by name, its exports reached by
// ordinal, the class procedures by name and given to their classes, handles
// refused with each export's own code, and the fatal error box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kv/prs_records.h"
#include "kvlib/app.h"
#include "kvtest/env.h"
#include "kvwrap/wrappers.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

using HPRS = int32_t;
using AllocHandle = int16_t (*)(RtHandle, const char*, HPRS*);
using OneHandle = int16_t (*)(HPRS);
using HandleWord = int16_t (*)(HPRS, int16_t);
using EnumHandle = int16_t (*)(RtHandle, int16_t, HPRS*);
using NextClass = int16_t (*)(HPRS, void*, int16_t);
using NextChild = int16_t (*)(HPRS, void*, uint16_t, int16_t);
using FatalError = int16_t (*)(int16_t);

// Each test loads the library afresh and connects its own application, so sets and shown boxes do
// not carry over from one test to the next.
class ApiTest : public kvtest::SandboxTest {
protected:
    void SetUp() override {
        prs_ = LoadLibrary("KVPRS30.DLL");
        // LoadLibrary reports failure with a value below 32, so comparing with 0 would not be
        // enough.
        ASSERT_GE(prs_, 32);
        int32_t version = 0;
        ASSERT_EQ(KVCONNECT(&app_, &version), 0);
        // Tests count the boxes shown, so the list must start empty.
        win::ClearShownBoxes();
    }
    // Both handles are tested because a failed SetUp leaves them unset, and the colour swatch test
    // releases them itself and zeroes them. The application disconnects before the library goes.
    void TearDown() override {
        if (app_) KVDISCONNECT(app_);
        if (prs_ >= 32) FreeLibrary(prs_);
    }
    template <typename F>
    F Ordinal(uint16_t n) {
        // MAKEINTRESOURCE passes the number in place of a name pointer. The cast is unchecked: F
        // has to match the export's real signature.
        return reinterpret_cast<F>(GetProcAddress(prs_, MAKEINTRESOURCE(n)));
    }

    HINSTANCE prs_ = 0;
    RtHandle app_ = 0;
};

// Compares the library's table with a fixed list in both directions: number and name must agree,
// and both ways of looking up an export must end at the same address.
TEST_F(ApiTest, TheOrdinalTableListsEachExportUnderItsNumber) {
    struct Row {
        uint16_t ordinal;
        const char* name;
    };
    // Sorted by ordinal, because the loop compares row by row. The numbering has gaps, such as 49
    // to 54, which the table must not fill.
    const Row kRows[] = {
        {2, "PRSCLOSE"},
        {3, "PRSCOMMIT"},
        {4, "PRSEDIT"},
        {5, "PRSGETPROPERTY"},
        {6, "PRSSETPROPERTY"},
        {7, "PRSISMENUENABLED"},
        {8, "PRSBUILD"},
        {9, "PRSDEREFHDR"},
        {10, "PRSOPENOBJECT"},
        {11, "PRSCREATEOBJECT"},
        {12, "PRSDELETEOBJECT"},
        {13, "PRSALLOCHANDLE"},
        {14, "PRSFREEHANDLE"},
        {15, "PRSGETPROPERTYDEF"},
        {16, "PRSGETNEXTCLASS"},
        {17, "PRSGETNEXTCHILD"},
        {18, "PRSCLOSEOBJECT"},
        {19, "PRSCREATEPROPERTIESDLG"},
        {20, "PRSDESTROYPROPERTIESDLG"},
        {21, "PRSDOPROPERTIESDLG"},
        {22, "PRSGETDATATYPENAME"},
        {23, "PRSGETNEXTFILEOBJECT"},
        {24, "PRSGETOBJECT"},
        {25, "PRSGO"},
        {26, "PRSLOADFORM"},
        {27, "PRSLOCATEOBJECT"},
        {28, "PRSROLLBACK"},
        {29, "PRSSETEVENTHANDLER"},
        {30, "PRSUNLOADFORM"},
        {31, "PRSSENDCONTROLMESSAGE"},
        {32, "PRSMAKEEXE"},
        {33, "PRSANIMATEFOLDER"},
        {34, "PRSDOSORTGRPDIALOG"},
        {35, "PRSENUMPROPERTYDEF"},
        {36, "PRSEXLOCATEOBJECT"},
        {37, "PRSGETMASTERQRYHAND"},
        {38, "PRSLOADVBFORM"},
        {39, "PRSSETPARENTOBJECT"},
        {40, "PRSGETBITMAPHANDLE"},
        {41, "PRSRELEASEBITMAPHANDLE"},
        {42, "PRSENUMHANDLE"},
        {43, "PRSGETCLASSDEF"},
        {44, "PRSGETFIRSTFORM"},
        {45, "PRSGETFIRSTREPORT"},
        {46, "PRSENABLEARCHIVE"},
        {47, "PRSDOPROPERTIESMODALDLG"},
        {48, "PRSPRINT"},
        {55, "KVCOMBO::KVCOMBOCALLBACK"},
        {58, "KVGRID::KVGRIDCALLBACK"},
        {65, "PRSSHOWFATALERROR"},
    };
    auto table = win::Ordinals("KVPRS30");
    // An ASSERT rather than an EXPECT: with a longer table the loop would index past the end of
    // kRows.
    ASSERT_EQ(table.size(), std::size(kRows));
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(kRows[i].name);
        EXPECT_EQ(table[i].ordinal, kRows[i].ordinal);
        EXPECT_STREQ(table[i].name, kRows[i].name);
        FARPROC byOrdinal = GetProcAddress(prs_, MAKEINTRESOURCE(kRows[i].ordinal));
        ASSERT_NE(byOrdinal, nullptr);
        EXPECT_EQ(byOrdinal, GetProcAddress(prs_, kRows[i].name));
    }
    // Ordinal 1 is not in the list, and asking for it must give null rather than a neighbouring
    // export.
    EXPECT_EQ(GetProcAddress(prs_, MAKEINTRESOURCE(1)), nullptr);
}

// The index given to the enumeration is a position among the sets that still exist, not a fixed
// number. After the first set is freed, the second moves from position 1 to position 0.
TEST_F(ApiTest, SetsAreAllocatedEnumeratedAndFreed) {
    auto alloc = Ordinal<AllocHandle>(13);
    auto enumerate = Ordinal<EnumHandle>(42);
    auto release = Ordinal<OneHandle>(14);
    HPRS a = 0, b = 0, found = -1;
    ASSERT_EQ(alloc(app_, "KVDesign", &a), 0);
    ASSERT_EQ(alloc(app_, "Other", &b), 0);
    EXPECT_NE(a, b);
    EXPECT_GE(static_cast<uint32_t>(a), 0x140000u);
    EXPECT_EQ(enumerate(app_, 0, &found), 0);
    EXPECT_EQ(found, a);
    EXPECT_EQ(enumerate(app_, 1, &found), 0);
    EXPECT_EQ(found, b);
    // Two sets occupy positions 0 and 1, so position 2 is the first past the end and gives -300.
    EXPECT_EQ(enumerate(app_, 2, &found), -300);
    EXPECT_EQ(release(a), 0);
    EXPECT_EQ(enumerate(app_, 0, &found), 0);
    EXPECT_EQ(found, b);
    EXPECT_EQ(release(b), 0);
    EXPECT_EQ(enumerate(app_, 0, &found), -300);
}

// Beyond finding the names, this follows one procedure to its use: loading a form prepares its run
// block, and that copies the procedure from the class definition into the block.
TEST_F(ApiTest, TheClassProceduresAreExportedByNameAndGivenToTheirClasses) {
    for (const char* name : {"PrsDefaultClassProc", "KVSDFD", "KVFORMBUILDERPROCESS"})
        EXPECT_NE(GetProcAddress(prs_, name), nullptr) << name;
    using Build = int16_t (*)(HPRS, const char*, int16_t, int16_t, uint16_t, uint16_t, uint16_t, void**);
    using Create = int16_t (*)(void*, const char*, uint16_t, const void*, uint16_t, void*, void**);
    using LoadForm = int16_t (*)(void*, uint16_t, uint32_t);
    using Deref = int16_t (*)(void*, void*, PrsRunBlock**);
    HPRS set = 0;
    void *project = nullptr, *folder = nullptr, *form = nullptr;
    ASSERT_EQ(Ordinal<AllocHandle>(13)(app_, "FrmRunDoc", &set), 0);
    ASSERT_EQ(Ordinal<Build>(8)(set, nullptr, 0, 0, 0x20, 0, 0, &project), 0);
    ASSERT_EQ(Ordinal<Create>(11)(project, "Folder1", kPrsClassFolder, nullptr, 0, nullptr, &folder), 0);
    ASSERT_EQ(Ordinal<Create>(11)(folder, "Form1", kPrsClassForm, nullptr, 0, nullptr, &form), 0);
    // The load needs a real window, since ExLoadForm refuses a host for which IsWindow fails.
    HWND host = CreateWindow("STATIC", "host", WS_POPUP, 0, 0, 300, 200, 0, 0, 0, nullptr);
    // 0x100 is the no-run flag: the block gets prepared, but KVGO is not called.
    ASSERT_EQ(Ordinal<LoadForm>(26)(form, host, 0x100), 0);
    PrsRunBlock* block = nullptr;
    ASSERT_EQ(Ordinal<Deref>(9)(form, nullptr, &block), 0);
    ASSERT_NE(block, nullptr);
    // The block must hold the very address exported under this name, not merely some procedure.
    EXPECT_EQ(reinterpret_cast<FARPROC>(block->classProc), GetProcAddress(prs_, "KVSDFD"));
    // The set goes first, while the host window of its loaded form still exists.
    Ordinal<OneHandle>(14)(set);
    DestroyWindow(host);
}

TEST_F(ApiTest, BadNamesAreRefused) {
    auto alloc = Ordinal<AllocHandle>(13);
    // Covers a null, empty or blank name, a leading digit, a space or hyphen inside, and a name of
    // 33 characters.
    const char* kNames[] = {nullptr, "", "   ", "1abc", "a b", "a-b", "abcdefghijklmnopqrstuvwxyz0123456"};
    for (const char* name : kNames) {
        // Starts at a value other than 0, so the check below proves that a refused call resets the
        // output.
        HPRS handle = 99;
        EXPECT_EQ(alloc(app_, name, &handle), -17520) << (name ? name : "null");
        EXPECT_EQ(handle, 0);
    }
}

// The same bad handle must give a different code from each export, so that a caller can tell which
// call failed. A handle of 0 is treated like a freed one.
TEST_F(ApiTest, AFreedHandleIsRefusedWithEachExportsOwnCode) {
    HPRS set = 0;
    ASSERT_EQ(Ordinal<AllocHandle>(13)(app_, "Gone", &set), 0);
    ASSERT_EQ(Ordinal<OneHandle>(14)(set), 0);
    AppEnvBlock env{};
    KVGETAPPENV(app_, &env);
    // Error boxes are switched on, as otherwise the empty list checked at the end would prove
    // nothing.
    env.Flags |= kAppFlagErrorBoxes;
    KVSETAPPENV(app_, &env);
    struct Case {
        const char* name;
        int16_t (*call)(HINSTANCE, HPRS);
        int16_t code;
    };
    // The exports have different signatures, so each row wraps its call in a lambda of one common
    // type. The lambdas capture nothing, which lets them become plain function pointers; the
    // module therefore comes in as an argument.
    const Case kCases[] = {
        {"PRSFREEHANDLE",
         [](HINSTANCE m, HPRS h) { return reinterpret_cast<OneHandle>(GetProcAddress(m, MAKEINTRESOURCE(14)))(h); },
         -16615},
        {"PRSISMENUENABLED",
         [](HINSTANCE m, HPRS h) { return reinterpret_cast<HandleWord>(GetProcAddress(m, MAKEINTRESOURCE(7)))(h, 0); },
         -16613},
        {"PRSPRINT",
         [](HINSTANCE m, HPRS h) { return reinterpret_cast<HandleWord>(GetProcAddress(m, MAKEINTRESOURCE(48)))(h, 0); },
         -16611},
        {"PRSGETNEXTCLASS",
         [](HINSTANCE m, HPRS h) {
             return reinterpret_cast<NextClass>(GetProcAddress(m, MAKEINTRESOURCE(16)))(h, nullptr, 0);
         },
         -16616},
        {"PRSGETNEXTCHILD",
         [](HINSTANCE m, HPRS h) {
             return reinterpret_cast<NextChild>(GetProcAddress(m, MAKEINTRESOURCE(17)))(h, nullptr, 0x2400, 0);
         },
         -16617},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.call(prs_, set), c.code) << c.name;
        EXPECT_EQ(c.call(prs_, 0), c.code) << c.name;
    }
    // A handle that names no set has no set to show a box on.
    EXPECT_TRUE(win::ShownBoxes().empty());
}

// Checks the looks of the box with a short message and the length limit with a long one.
TEST_F(ApiTest, TheFatalErrorBoxIsSystemModalWithoutOwner) {
    EXPECT_EQ(Ordinal<FatalError>(65)(-16111), 0);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    const win::ShownBox& box = win::ShownBoxes().back();
    EXPECT_EQ(box.caption, "Fatal Error");
    EXPECT_EQ(box.owner, 0);
    EXPECT_EQ(box.style & MB_ICONMASK, MB_ICONHAND);
    EXPECT_TRUE(box.style & MB_SYSTEMMODAL);
    EXPECT_EQ(box.text,
              "\n Unrecoverable Error - No Memory or Resources available\n\rFailed to load KVRYX library\n\r");

    // A long text is cut at 98 characters.
    EXPECT_EQ(Ordinal<FatalError>(65)(-16211), 0);
    // Fetched again because the second box may have moved the list's storage, which would leave
    // `box` dangling.
    const win::ShownBox& cut = win::ShownBoxes().back();
    EXPECT_EQ(cut.text.size(), 98u);
    // rfind with position 0 can match only at the start, so this tests the beginning of the cut
    // text without spelling out all 98 characters.
    EXPECT_EQ(cut.text.rfind("\n Unrecoverable Error - Bad Parameter\n\rSave needs", 0), 0u);
}

}  // namespace

namespace {

// A host's wrappers that count the handlers the two libraries' callbacks reach.
class ProbeGrid : public KVGRID {
public:
    // The overrides only count and do not call the base class, so a count of 0 means that the
    // callback never reached the handler.
    void OnGridMouseMove() override { ++mouseMoves; }
    void OnCellComboChar(uint16_t, uint16_t, uint16_t) override { ++comboChars; }
    int mouseMoves = 0;
    int comboChars = 0;
};
class ProbeCombo : public KVCOMBO {
public:
    void OnComboMouseMove() override { ++mouseMoves; }
    int mouseMoves = 0;
};

}  // namespace

// Sends the same notifications through the callbacks of both libraries to the same probe objects,
// so a difference in count or answer comes from the callback and not from the handler.
TEST_F(ApiTest, ThePropertySetLibrarysCallbacksSkipMouseMovesAndAnswerZeroAfterAComboCharacter) {
    HINSTANCE lib = GetModuleHandle("KVLIB30");
    ASSERT_NE(lib, 0);
    auto prsGrid = Ordinal<KVGRIDCALLBACKPROC>(58);
    auto prsCombo = Ordinal<KVCOMBOCALLBACKPROC>(55);
    auto libGrid = reinterpret_cast<KVGRIDCALLBACKPROC>(GetProcAddress(lib, MAKEINTRESOURCE(128)));
    auto libCombo = reinterpret_cast<KVCOMBOCALLBACKPROC>(GetProcAddress(lib, MAKEINTRESOURCE(124)));
    ASSERT_NE(prsGrid, nullptr);
    ASSERT_NE(prsCombo, nullptr);
    ASSERT_NE(libGrid, nullptr);
    ASSERT_NE(libCombo, nullptr);
    // If both libraries resolved to one function, the comparisons below would be meaningless.
    EXPECT_NE(reinterpret_cast<void*>(prsGrid), reinterpret_cast<void*>(libGrid));
    ProbeGrid grid;
    ProbeCombo combo;
    KVGRIDINFO info{};
    EXPECT_EQ(prsGrid(0, &grid, KVGN_MOUSEMOVE, 0, 0, &info), 0);
    // Still 0 after the property-set callback; the other library's callback then raises it to 1.
    EXPECT_EQ(grid.mouseMoves, 0);
    EXPECT_EQ(libGrid(0, &grid, KVGN_MOUSEMOVE, 0, 0, &info), 0);
    EXPECT_EQ(grid.mouseMoves, 1);
    EXPECT_EQ(prsGrid(0, &grid, KVGN_COMBOCHAR, 0, 0, &info), 0);
    EXPECT_EQ(libGrid(0, &grid, KVGN_COMBOCHAR, 0, 0, &info), 1);
    // Both callbacks reach the handler, hence 2. They differ only in the answer: 0 from the
    // property-set library, 1 from the other.
    EXPECT_EQ(grid.comboChars, 2);
    EXPECT_EQ(prsCombo(0, &combo, KVCN_MOUSEMOVE, &info), 0);
    EXPECT_EQ(combo.mouseMoves, 0);
    EXPECT_EQ(libCombo(0, &combo, KVCN_MOUSEMOVE, &info), 0);
    EXPECT_EQ(combo.mouseMoves, 1);
}

namespace {

// Gives the blocking class a valid window procedure; what it does is of no interest to the test.
LRESULT Blocker(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProc(hwnd, msg, wParam, lParam); }

// Follows the window class through the library's life: present after loading, gone after freeing,
// and a reason for the load to fail when another class holds the name.
TEST_F(ApiTest, TheColourSwatchClassLivesWithTheLibraryAndALoadThatCannotRegisterItFails) {
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(0, "KVPrsClr", &wc));
    // CS_GLOBALCLASS makes the class visible to other modules, which is why the lookup with
    // instance 0 finds it.
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_GLOBALCLASS | CS_DBLCLKS));
    EXPECT_EQ(wc.hInstance, prs_);
    EXPECT_EQ(reinterpret_cast<FARPROC>(wc.lpfnWndProc), GetProcAddress(prs_, "PRSCLRWNDPROC"));
    HWND swatch = CreateWindow("KVPrsClr", "", WS_POPUP, 0, 0, 160, 60, 0, 0, 0, nullptr);
    ASSERT_NE(swatch, 0);
    COLORREF color = 0;
    // Message 1224 sets the colour and 1225 writes it back through the pointer, so the round trip
    // must return the same value.
    SendMessage(swatch, 1224, 0, 0x00123456);
    SendMessage(swatch, 1225, 0, reinterpret_cast<LPARAM>(&color));
    EXPECT_EQ(color, 0x00123456u);
    DestroyWindow(swatch);
    KVDISCONNECT(app_);
    // Zeroed at once, so that TearDown does not disconnect or free a second time if a later
    // assertion ends the test.
    app_ = 0;
    FreeLibrary(prs_);
    prs_ = 0;
    EXPECT_FALSE(GetClassInfo(0, "KVPrsClr", &wc));
    // A global class of that name already there: the library does not load.
    WNDCLASS blocker{};
    blocker.style = CS_GLOBALCLASS;
    blocker.lpfnWndProc = &Blocker;
    blocker.lpszClassName = "KVPrsClr";
    ASSERT_NE(RegisterClass(&blocker), 0);
    EXPECT_LT(LoadLibrary("KVPRS30.DLL"), 32);
    // A failed load must not leave the module behind half loaded.
    EXPECT_EQ(GetModuleHandle("KVPRS30"), 0);
    // With the name free again the load must succeed, which shows that the failed attempt left
    // nothing in its way. The new handles are then released by TearDown.
    UnregisterClass("KVPrsClr", 0);
    prs_ = LoadLibrary("KVPRS30.DLL");
    EXPECT_GE(prs_, 32);
    int32_t version = 0;
    ASSERT_EQ(KVCONNECT(&app_, &version), 0);
}

}  // namespace
