// A library's application object: LoadLibrary runs its InitInstance, a refusal
// leaves the library unloaded, the last FreeLibrary runs its ExitInstance;
// the dialog colours it sets reach every framework dialog.
#include <cstdlib>

#include "framework_fixture.h"

namespace {

// Checks when a library's application object is started and ended, and that dialog colours set on
// an application reach its dialogs. The library KVTESTAPP reports its calls through environment
// variables, which Counted reads as numbers, taking an unset one as 0. The fixture sets up those
// variables for each test, so the counts start afresh.
int Counted(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : 0;
}

class LibraryAppTest : public afxtest::FrameworkTest {
protected:
    kvtest::ScopedEnv inits_{"KVTESTAPP_INITS", std::nullopt};
    kvtest::ScopedEnv exits_{"KVTESTAPP_EXITS", std::nullopt};
    kvtest::ScopedEnv refuse_{"KVTESTAPP_REFUSE", std::nullopt};
};

TEST_F(LibraryAppTest, InitInstanceAtLoadAndExitInstanceAtTheLastFree) {
    HINSTANCE lib = LoadLibrary("KVTESTAPP.DLL");
    ASSERT_GE(lib, 32) << "error " << lib;
    EXPECT_EQ(Counted("KVTESTAPP_INITS"), 1);
    auto isLibrary = reinterpret_cast<int (*)()>(GetProcAddress(lib, "KVTESTAPPISLIBRARY"));
    auto instance = reinterpret_cast<HINSTANCE (*)()>(GetProcAddress(lib, "KVTESTAPPINSTANCE"));
    // Stops the test on a missing export, since both pointers are called next.
    ASSERT_TRUE(isLibrary && instance);
    EXPECT_EQ(isLibrary(), 1);
    EXPECT_EQ(instance(), lib);
    // The program's application object stays the program's.
    CWinApp program("Program");
    EXPECT_FALSE(program.m_bIsLibrary);
    EXPECT_EQ(AfxGetApp(), &program);
    EXPECT_EQ(AfxGetAppOf(lib)->m_hInstance, lib);
    // The name in other letter case finds the same module and adds a second use, so the first
    // FreeLibrary below leaves it loaded and the second runs ExitInstance.
    EXPECT_EQ(LoadLibrary("kvtestapp.dll"), lib);
    FreeLibrary(lib);
    EXPECT_EQ(Counted("KVTESTAPP_EXITS"), 0);
    FreeLibrary(lib);
    EXPECT_EQ(Counted("KVTESTAPP_EXITS"), 1);
    EXPECT_EQ(GetModuleHandle("KVTESTAPP"), 0);
}

TEST_F(LibraryAppTest, ARefusingInitInstanceFailsTheLoad) {
    // Has to be set before the load, because InitInstance runs inside LoadLibrary.
    setenv("KVTESTAPP_REFUSE", "1", 1);
    EXPECT_LE(LoadLibrary("KVTESTAPP.DLL"), 32);
    EXPECT_EQ(Counted("KVTESTAPP_INITS"), 1);
    EXPECT_EQ(Counted("KVTESTAPP_EXITS"), 0);
    EXPECT_EQ(GetModuleHandle("KVTESTAPP"), 0);
}

TEST_F(LibraryAppTest, DialogColoursReachFrameworkDialogs) {
    static const DLGITEMTEMPLATE items[] = {
        {"STATIC", "Label", 100, WS_CHILD | WS_VISIBLE, 10, 10, 60, 10},
    };
    static const DLGTEMPLATE tmpl{WS_POPUP | WS_CAPTION, 0, 0, 100, 40, "Grey", nullptr, 0, items};
    CWinApp app("Colours");
    app.SetDialogBkColor(RGB(192, 192, 192), RGB(0, 0, 0));
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(&tmpl));
    HDC hdc = GetDC(dlg.m_hWnd);
    // Sends the colour request directly; the answer is both the returned brush and the background
    // colour set in hdc, so both are checked.
    HBRUSH brush = static_cast<HBRUSH>(
        ::SendMessage(dlg.m_hWnd, WM_CTLCOLOR, hdc, static_cast<LPARAM>(MAKELONG(dlg.m_hWnd, CTLCOLOR_DLG))));
    ASSERT_NE(brush, 0);
    LOGBRUSH lb{};
    // The handle alone does not tell its colour, so the brush's description is read back.
    GetObject(brush, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
    EXPECT_EQ(GetBkColor(hdc), RGB(192, 192, 192));
    // Edit fields keep the window colour.
    brush = static_cast<HBRUSH>(
        ::SendMessage(dlg.m_hWnd, WM_CTLCOLOR, hdc, static_cast<LPARAM>(MAKELONG(dlg.m_hWnd, CTLCOLOR_EDIT))));
    GetObject(brush, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_WINDOW));
    ReleaseDC(dlg.m_hWnd, hdc);
    dlg.DestroyWindow();
}

}  // namespace
