// The test program of the framework's tests: its resources (menus, strings,
// accelerators), an application object, and a settings folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx/afx.h"
#include "kvtest/env.h"

namespace afxtest {

// Gives the framework's tests shared menus and strings and a fixture that starts each test from a
// reset window system. The resources are registered under kInstance, so an application object that
// is to find them carries the same handle in m_hInstance.
constexpr HINSTANCE kInstance = 0x5A5A;
constexpr UINT kMainResource = 1, kDocResource = 2;
constexpr UINT kCmdRoute = 100, kCmdGrey = 101, kCmdUnhandled = 102;

// MF_END closes the level it stands on: on a command it ends that popup, and together with
// MF_POPUP it marks the last popup of the bar.
inline const MENUITEMTEMPLATE kMainMenu[] = {
    {MF_POPUP, 0, "&File"},         {0, ID_FILE_NEW, "&New"},          {0, ID_FILE_MRU_FILE1, "Recent File"},
    {MF_END, ID_APP_EXIT, "E&xit"}, {MF_POPUP | MF_END, 0, "&Window"}, {MF_END, ID_WINDOW_CASCADE, "&Cascade"},
};
inline const MENUITEMTEMPLATE kDocMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, ID_FILE_CLOSE, "&Close"},
    {MF_END, ID_FILE_PRINT, "&Print..."},
    {MF_POPUP, 0, "&Edit"},
    {0, kCmdRoute, "&Route"},
    {0, kCmdGrey, "&Grey"},
    {MF_END, kCmdUnhandled, "&Unhandled"},
    {MF_POPUP | MF_END, 0, "&Window"},
    {MF_END, ID_WINDOW_CASCADE, "&Cascade"},
};
inline const StringEntry kStrings[] = {
    {kMainResource, "Test Program"},        {kDocResource, "\nSheet\nSheet\nSheets (*.sht)\n.sht\n"},
    {kCmdRoute, "Routes a command\nRoute"}, {kCmdGrey, "Always grey\nGrey"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},         {ID_INDICATOR_CAPS, "CAP"},
};

// The program's settings folder and a clean window system for each test.
class FrameworkTest : public ::testing::Test {
protected:
    kvtest::TempDir dir_{"afx"};
    // Declared after dir_ because it reads the folder's path; it is also destroyed first, while
    // the folder object still exists.
    kvtest::ScopedEnv home_{"KV_HOME", dir_.str()};
    void SetUp() override {
        win::test::ResetWindowSystem();
        win::ClearAnswers();
        win::ClearShownBoxes();
        win::RegisterStringTable(kInstance, kStrings);
        win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(kMainResource), kMainMenu, sizeof kMainMenu);
        win::RegisterResource(kInstance, RT_MENU, MAKEINTRESOURCE(kDocResource), kDocMenu, sizeof kDocMenu);
    }
    void TearDown() override {
        // The window goes before the reset, and the pump between them handles the messages its
        // destruction leaves. A test without a main window skips this step.
        if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->DestroyWindow();
        win::test::PumpUntilIdle();
        win::test::ResetWindowSystem();
    }
};

}  // namespace afxtest
