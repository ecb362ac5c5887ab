// The MDI program whose looks the tests check, headless and on the X
// display: a main frame of 640 x 420 with a tool bar (two pictures), a status
// bar with the "CAP" indicator, and documents whose views draw one line of text.
#pragma once

#include "framework_fixture.h"
#include "win/pictures.h"

namespace afxtest {

// Builds a small MDI program for tests that compare its picture. InitInstance registers the
// pictures, adds a template that joins LookDoc, LookFrame and LookView, and builds the main frame
// with its bars; the caller then runs OnFileNew once for each document it wants. The menus and
// strings must already be registered under kInstance, because LoadFrame looks them up by
// kMainResource.
constexpr UINT kToolBitmap = 10;

// New (a page) and Print (a printer), 16 x 15 each, side by side.
inline const char* const kToolPicture[] = {
    "++++++++++++++++++++++++++++++++", "+++#######++++++++++++++++++++++", "+++#.....##+++++++++########++++",
    "+++#.....#.#++++++++#......#++++", "+++#.....####+++++++#......#++++", "+++#........#+++++++#......#++++",
    "+++#........#+++++###########+++", "+++#........#++++#...........#++", "+++#........#++++#...........#++",
    "+++#........#++++#........gg.#++", "+++#........#++++#...........#++", "+++#........#++++#############++",
    "+++#........#++++++#.......#++++", "+++##########++++++#########++++", "++++++++++++++++++++++++++++++++",
};

// The documents' icon (a sheet with lines), shown by a minimized child.
inline const char* const kSheetIcon[] = {
    "                                ", "                                ", "      ####################      ",
    "      #..................#      ", "      #..................#      ", "      #..................#      ",
    "      #..................#      ", "      #..................#      ", "      #..gggggggggggggg..#      ",
    "      #..................#      ", "      #..................#      ", "      #..................#      ",
    "      #..................#      ", "      #..gggggggggggggg..#      ", "      #..................#      ",
    "      #..................#      ", "      #..................#      ", "      #..................#      ",
    "      #..gggggggggggggg..#      ", "      #..................#      ", "      #..................#      ",
    "      #..................#      ", "      #..................#      ", "      #..gggggggggggggg..#      ",
    "      #..................#      ", "      #..................#      ", "      #..................#      ",
    "      #..................#      ", "      #..................#      ", "      ####################      ",
    "                                ", "                                ",
};

// The dynamic creation macros let the template make the document, child frame and view from their
// runtime classes, without naming the types in a new expression.
class LookDoc : public CDocument {
    DECLARE_DYNCREATE(LookDoc)
};
inline IMPLEMENT_DYNCREATE(LookDoc, CDocument)

    class LookView : public CView {
    DECLARE_DYNCREATE(LookView)
public:
    // Draws the document's own title, so the views of differently titled documents can be told
    // apart in the picture.
    void OnDraw(CDC* dc) override { dc->TextOut(4, 4, "This is " + GetDocument()->GetTitle()); }
};
inline IMPLEMENT_DYNCREATE(LookView, CView)

    class LookFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(LookFrame)
};
inline IMPLEMENT_DYNCREATE(LookFrame, CMDIChildWnd)

    class LookMain : public CMDIFrameWnd {
public:
    // The bars are members, so they last as long as the frame object whose child windows they are.
    CToolBar toolBar;
    CStatusBar statusBar;
};

class LookApp : public CWinApp {
public:
    LookApp() : CWinApp("Test Program") {
        m_hInstance = kInstance;
        MapCommand(ID_FILE_NEW, &CWinApp::OnFileNew);
    }
    bool InitInstance() override {
        win::RegisterBitmapPicture(kInstance, MAKEINTRESOURCE(kToolBitmap), kToolPicture);
        // Shares the id kDocResource with the template below, which ties the icon to the
        // documents' child frames.
        win::RegisterIconPicture(kInstance, MAKEINTRESOURCE(kDocResource), kSheetIcon);
        AddDocTemplate(new CMultiDocTemplate(kDocResource, RUNTIME_CLASS(LookDoc), RUNTIME_CLASS(LookFrame),
                                             RUNTIME_CLASS(LookView)));
        // Allocated with new because a frame window deletes itself once destroyed; the pointer
        // must not be deleted by hand or used after that.
        frame = new LookMain;
        if (!frame->LoadFrame(kMainResource)) return false;
        // Lets AfxGetMainWnd find the frame, which FrameworkTest::TearDown relies on to destroy
        // it.
        m_pMainWnd = frame;
        // A separator uses no picture, so New takes the first 16 columns of kToolPicture and Print
        // the next 16. The count of 3 passed to SetButtons includes the separator.
        static const UINT buttons[] = {ID_FILE_NEW, ID_SEPARATOR, ID_FILE_PRINT};
        // The leading separator is the pane for messages such as the idle text; the second pane
        // takes its "CAP" from the string table.
        static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS};
        if (!frame->toolBar.Create(frame) || !frame->toolBar.LoadBitmap(MAKEINTRESOURCE(kToolBitmap)) ||
            !frame->toolBar.SetButtons(buttons, 3))
            return false;
        if (!frame->statusBar.Create(frame) || !frame->statusBar.SetIndicators(indicators, 2)) return false;
        // Sized before it is shown, so that it first appears at the fixed size the stored pictures
        // need.
        frame->MoveWindow(RECT{0, 0, 640, 420});
        frame->ShowWindow(SW_SHOW);
        return true;
    }
    // Null until InitInstance has made the frame; tests reach the window and its bars through it.
    LookMain* frame = nullptr;
};

}  // namespace afxtest
