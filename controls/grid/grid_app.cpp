// The grid library: its application object, which loads the combo library,
// makes the drawing resources every grid shares and registers "KVGrid50";
// the table that ties each grid window to its grid object; and the window
// procedure that creates, finds and destroys grid objects.
#include <new>

#include "afx/afx_app.h"
#include "grid_pictures.h"
#include "grid_window.h"
#include "kv/export.h"
#include "kvwrap/wrappers.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

// Routes the messages of a grid window to its CGridWindow object. WM_NCCREATE makes the object and
// ties it to the window in g_table, later messages look it up there and go to its Dispatch, and
// WM_NCDESTROY removes and deletes it. The declaration stands ahead of the namespace because
// InitInstance puts the procedure's address into the window class, while the definition at the end
// needs the table functions.
KV_EXPORT LRESULT KVGRIDWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace kvgrid {

bool g_creatingCellCombo = false;

namespace {

constexpr const char* kAppName = "KVGRD30.DLL";
constexpr const char* kComboLibraryName = "KVCmb30.DLL";
// LoadLibrary reports failure in the 16-bit manner, with a value up to 32 instead of a plain null.
constexpr HINSTANCE kLoadFailureLimit = 32;
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);

const KvOrdinal kOrdinals[] = {
    {3, kvwrap::kComboCallbackName, reinterpret_cast<FARPROC>(&KVCOMBO::KVCOMBOCALLBACK)},
    {6, kvwrap::kGridCallbackName, reinterpret_cast<FARPROC>(&KVGRID::KVGRIDCALLBACK)},
};

// A slot is free while hwnd is 0. CreateForHwnd fills both fields together and DestroyForHwnd
// clears them together.
struct GridSlot {
    HWND hwnd = 0;
    CGridWindow* grid = nullptr;
};
// Shared by every program that uses the library: at most this many grid
// windows exist at one time.
GridSlot g_table[kGridTableSlots];

HINSTANCE g_instance = 0;

class CGridApp : public CWinApp {
public:
    // Runs during static initialisation through g_app, so the instance handle and the ordinals are
    // in place before InitInstance is called.
    CGridApp() : CWinApp(kAppName) {
        g_instance = m_hInstance;
        win::RegisterOrdinals(m_hInstance, kOrdinals);
    }
    ~CGridApp() override { ReleaseDrawingResources(); }

    bool InitInstance() override;
    int ExitInstance() override;

    HINSTANCE m_comboLibrary = 0;

private:
    void CreateDrawingResources();
    void ReleaseDrawingResources();
};

// Loads the combo library first, then makes the shared resources, and registers the window class
// last. A failure returns false with the earlier steps undone, so the order here and the clean-up
// below must be changed together.
bool CGridApp::InitInstance() {
    SetDialogBkColor(kLightGrey, RGB(0, 0, 0));
    HINSTANCE combo = LoadLibrary(kComboLibraryName);
    if (combo <= kLoadFailureLimit) {
        m_comboLibrary = 0;
        return false;
    }
    m_comboLibrary = combo;
    RegisterGridPictures(m_hInstance);
    CreateDrawingResources();

    WNDCLASS wc{};
    // CS_GLOBALCLASS lets other modules of the process create grid windows by class name, and
    // CS_DBLCLKS makes the system send double-click messages.
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = &KVGRIDWNDPROC;
    wc.hInstance = m_hInstance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kGridClassName;
    if (!RegisterClass(&wc)) {
        // Nothing of a refused start stays behind.
        ReleaseDrawingResources();
        FreeLibrary(m_comboLibrary);
        m_comboLibrary = 0;
        return false;
    }
    kvwrap::PresetGridUseCount();
    return CWinApp::InitInstance();
}

// Frees the combo library and the cursors and unregisters the class. The brushes, pens, fonts and
// bitmaps stay until the destructor runs ReleaseDrawingResources.
int CGridApp::ExitInstance() {
    if (m_comboLibrary) FreeLibrary(m_comboLibrary);
    m_comboLibrary = 0;
    GridResources& r = Resources();
    for (HCURSOR* c :
         {&r.gridCursor, &r.noDropCursor, &r.moveCursor, &r.multiMoveCursor, &r.colResizeCursor, &r.rowResizeCursor}) {
        if (*c) DestroyCursor(*c);
        *c = 0;
    }
    UnregisterClass(kGridClassName, m_hInstance);
    return CWinApp::ExitInstance();
}

void CGridApp::CreateDrawingResources() {
    GridResources& r = Resources();
    r.lightGreyBrush = CreateSolidBrush(kLightGrey);
    r.darkGreyBrush = CreateSolidBrush(kDarkGrey);
    r.lightGreyPen = CreatePen(PS_SOLID, 1, kLightGrey);
    r.gridCursor = LoadCursor(m_hInstance, kGridCursorName);
    r.noDropCursor = LoadCursor(m_hInstance, kNoDropCursorName);
    r.moveCursor = LoadCursor(m_hInstance, kMoveCursorName);
    r.multiMoveCursor = LoadCursor(m_hInstance, kMultiMoveCursorName);
    r.colResizeCursor = LoadCursor(m_hInstance, kColResizeCursorName);
    r.rowResizeCursor = LoadCursor(m_hInstance, kRowResizeCursorName);
    r.currRowBitmap = LoadBitmap(m_hInstance, kCurrRowBitmapName);
    r.penBitmap = LoadBitmap(m_hInstance, kPenBitmapName);
    // A negative height asks for a character height of 11 units, not a cell height that includes
    // internal leading.
    r.normalFont = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_STRING_PRECIS, CLIP_STROKE_PRECIS,
                              DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    r.boldFont = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_STRING_PRECIS, CLIP_STROKE_PRECIS,
                            DRAFT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
    // A one-pixel checkerboard.
    static const uint16_t kDots[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    // 0xAA is 10101010 and 0x55 is 01010101, so each row is shifted one pixel against the row
    // above. The pattern brush keeps its own copy of the bits, which is why the bitmap can be
    // deleted at once.
    HBITMAP dots = CreateBitmap(8, 8, 1, 1, kDots);
    r.dottedBrush = CreatePatternBrush(dots);
    DeleteObject(dots);
}

// Zeroes each handle after deleting it, so a second call does nothing. That matters because a
// refused InitInstance calls this and the destructor calls it again.
void CGridApp::ReleaseDrawingResources() {
    GridResources& r = Resources();
    for (HGDIOBJ* o : {&r.lightGreyBrush, &r.darkGreyBrush, &r.lightGreyPen, &r.dottedBrush, &r.normalFont, &r.boldFont,
                       &r.currRowBitmap, &r.penBitmap}) {
        if (*o) DeleteObject(*o);
        *o = 0;
    }
}

CGridApp g_app;

// Takes the first free slot and returns 1. With a full table or no memory it returns 0, which as
// the answer to WM_NCCREATE makes the window creation fail.
LRESULT CreateForHwnd(HWND hwnd) {
    GridSlot* slot = nullptr;
    for (GridSlot& s : g_table)
        if (s.hwnd == 0) {
            slot = &s;
            break;
        }
    if (!slot) return 0;
    CGridWindow* grid = new (std::nothrow) CGridWindow;
    if (!grid) return 0;
    // The table, not the class library's window map, ties the object to its
    // window: a host wrapper attaches to the same window through that map.
    grid->m_hWnd = hwnd;
    slot->hwnd = hwnd;
    slot->grid = grid;
    return 1;
}

void DestroyForHwnd(HWND hwnd) {
    for (GridSlot& s : g_table)
        if (s.hwnd == hwnd) {
            CGridWindow* grid = s.grid;
            // The slot is emptied before the object is deleted, so a message arriving during the
            // destructor finds no grid and is answered with 0 instead of reaching a half-destroyed
            // object.
            s.hwnd = 0;
            s.grid = nullptr;
            grid->m_hWnd = 0;
            delete grid;
            return;
        }
}

}  // namespace

CGridWindow* FromHwnd(HWND hwnd) {
    if (!hwnd) return nullptr;
    for (const GridSlot& s : g_table)
        if (s.hwnd == hwnd) return s.grid;
    return nullptr;
}

GridResources& Resources() {
    static GridResources resources;
    return resources;
}

HINSTANCE LibraryInstance() { return g_instance; }

}  // namespace kvgrid

LRESULT KVGRIDWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) return kvgrid::CreateForHwnd(hwnd);
    kvgrid::CGridWindow* grid = kvgrid::FromHwnd(hwnd);
    // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY have no object to go to and
    // get 0.
    if (!grid) return 0;
    if (msg == WM_NCDESTROY) {
        kvgrid::DestroyForHwnd(hwnd);
        return 0;
    }
    return grid->Dispatch(msg, wParam, lParam);
}
