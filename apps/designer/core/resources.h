// The designer's resources: strings, menus, accelerators, the bar pictures,
// the pointer tool, the splash and About pictures and the dialog templates,
// registered under the program's instance at start.
#pragma once

#include <cstdint>
#include <vector>

#include "afx/afx.h"

namespace kvdesign {

inline constexpr HINSTANCE kInstance = 0x4B44;

// Resource ids.
inline constexpr UINT kMainResource = 2, kProjectTemplate = 3, kFormTemplate = 4, kReportTemplate = 5, kRunTemplate = 6,
                      kPreviewTemplate = 7, kSplashTemplate = 100, kAboutTemplate = 101, kPropertiesTemplate = 102,
                      kPointerBitmap = 551, kDesignBarBitmap = 552, kSplashBitmap = 553, kSplashButton = 100,
                      kAboutPicture = 1101, kAboutVersion = 1102, kPaletteBar = 501, kSaveAsTemplate = 103,
                      kSaveAsTextBox = 1300;
inline constexpr const char kAboutBitmapName[] = "KVDesign";

// Strings.
inline constexpr UINT kStrAppTitle = 57344, kStrIdle = 57345, kMsgCommandLine = 701, kMsgDefaultsDamaged = 703,
                      kMsgDefaultsCreate = 704, kMsgDeleteSections = 705;

// Command ids.
inline constexpr UINT kCmdRun = 32771, kCmdToolPalette = 32772, kCmdProperties = 32773, kCmdRulers = 32774,
                      kCmdGrid = 32775, kCmdLeftAlign = 32776, kCmdTopAlign = 32777, kCmdRightAlign = 32778,
                      kCmdBottomAlign = 32779, kCmdCenterHorz = 32780, kCmdCenterVert = 32781, kCmdSpaceHorz = 32782,
                      kCmdSpaceVert = 32783, kCmdSameWidth = 32784, kCmdSameHeight = 32785, kCmdSameSize = 32786,
                      kCmdToFront = 32787, kCmdToBack = 32788, kCmdDelete = 32789, kCmdSnapToGrid = 32790,
                      kCmdAppProperties = 32791, kCmdPageHeader = 32792, kCmdFormHeader = 32793, kCmdBuilder = 32794,
                      kCmdSorting = 32797, kCmdDesignClose = 32798, kCmdTabOrder = 32799, kCmdHelpSearch = 32800,
                      kCmdBindObjects = 32801, kCmdFormProperties = 32802, kCmdFolderProperties = 32807,
                      kCmdPaletteTool = 901, kCmdAbout = 57664, kCmdHelpContents = 57666, kCmdHelpUsing = 57667,
                      kCmdContextHelp = 57668, kCmdHelp = 57669, kCmdNextPane = 57680, kCmdPrevPane = 57681;

// The buttons of the main toolbar and the design toolbar (0: separator).
const std::vector<UINT>& MainToolbarButtons();
const std::vector<UINT>& DesignToolbarButtons();

void RegisterResources();

}  // namespace kvdesign
