// The combo library: its application object, which makes the resources every
// combo shares and registers "KVCombo50" and "KVComboButton50", and the
// window procedure that creates the combo object with its three parts.
#include <new>

#include "afx/afx_app.h"
#include "combo_window.h"
#include "kv/export.h"
#include "kvwrap/wrappers.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

// Ties the library's lifetime to its window classes. Building the static g_app records the module
// handle and registers the ordinals; InitInstance then fills the shared Resources() and registers
// both classes, and ExitInstance takes the classes away again. A host that creates a combo window
// reaches KVCOMBOWNDPROC, which turns WM_NCCREATE into a new CComboWnd and passes other messages
// to AfxWndProc. The resources must be in place before the first window, since the button draws
// with them and the list is sized and placed by the screen figures.
KV_EXPORT LRESULT KVCOMBOWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
KV_EXPORT LRESULT MOUSEHOOKPROC(int code, WPARAM wParam, LPARAM lParam);

namespace kvcombo {

namespace {

constexpr const char* kAppName = "kvcmb30.dll";
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);

const KvOrdinal kOrdinals[] = {
    {2, kvwrap::kComboCallbackName, reinterpret_cast<FARPROC>(&KVCOMBO::KVCOMBOCALLBACK)},
    {5, kvwrap::kGridCallbackName, reinterpret_cast<FARPROC>(&KVGRID::KVGRIDCALLBACK)},
    {6, "MOUSEHOOKPROC", reinterpret_cast<FARPROC>(&MOUSEHOOKPROC)},
    {7, "KVCOMBOWNDPROC", reinterpret_cast<FARPROC>(&KVCOMBOWNDPROC)},
};

HINSTANCE g_instance = 0;

class CComboApp : public CWinApp {
public:
    CComboApp() : CWinApp(kAppName) {
        g_instance = m_hInstance;
        win::RegisterOrdinals(m_hInstance, kOrdinals);
    }
    ~CComboApp() override {
        ComboResources& r = Resources();
        // Handles that are still null, because InitInstance never ran or a load failed, are
        // skipped. The hand cursor is left out because LoadCursor returns a shared cursor, which
        // is not the caller's to destroy.
        for (HGDIOBJ* o : {&r.arrowBitmap, &r.lightGreyBrush, &r.darkGreyBrush}) {
            if (*o) DeleteObject(*o);
            *o = 0;
        }
    }
    bool InitInstance() override;
    int ExitInstance() override;
};

bool CComboApp::InitInstance() {
    SetDialogBkColor(kLightGrey, RGB(0, 0, 0));
    RegisterComboPictures(m_hInstance);
    ComboResources& r = Resources();
    r.arrowBitmap = LoadBitmap(m_hInstance, kArrowBitmapName);
    r.lightGreyBrush = CreateSolidBrush(kLightGrey);
    r.darkGreyBrush = CreateSolidBrush(kDarkGrey);
    r.handCursor = LoadCursor(m_hInstance, kHandCursorName);
    r.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    r.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    r.vscrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    r.vscrollArrowHeight = GetSystemMetrics(SM_CYVSCROLL);
    r.hscrollHeight = GetSystemMetrics(SM_CYHSCROLL);

    WNDCLASS wc{};
    // CS_GLOBALCLASS lets other modules of the process create the combo by its class name; the
    // button class goes without it and belongs to this library's instance.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = &KVCOMBOWNDPROC;
    wc.hInstance = m_hInstance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kComboClassName;
    if (!RegisterClass(&wc)) return false;
    WNDCLASS bc{};
    bc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    bc.lpfnWndProc = &CWnd::AfxWndProc;
    bc.hInstance = m_hInstance;
    bc.hCursor = r.handCursor;
    bc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    bc.lpszClassName = kComboButtonClassName;
    if (!RegisterClass(&bc)) {
        // A failed start must not leave a class behind that points at this library's window
        // procedure.
        UnregisterClass(kComboClassName, m_hInstance);
        return false;
    }
    kvwrap::PresetGridUseCount();
    return CWinApp::InitInstance();
}

int CComboApp::ExitInstance() {
    UnregisterClass(kComboClassName, m_hInstance);
    UnregisterClass(kComboButtonClassName, m_hInstance);
    return CWinApp::ExitInstance();
}

CComboApp g_app;

// The default handling of WM_NCCREATE comes first, then the parts are made on the window. If
// either fails, the object is deleted here and the 0 makes the window's creation fail; 1 lets
// creation go on with the object alive.
LRESULT CreateCombo(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    CComboWnd* combo = new (std::nothrow) CComboWnd;
    if (!combo) return 0;
    if (!::DefWindowProc(hwnd, WM_NCCREATE, wParam, lParam) || !combo->CreateParts(hwnd)) {
        delete combo;
        return 0;
    }
    return 1;
}

}  // namespace

ComboResources& Resources() {
    static ComboResources resources;
    return resources;
}

HINSTANCE LibraryInstance() { return g_instance; }

}  // namespace kvcombo

LRESULT KVCOMBOWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) return kvcombo::CreateCombo(hwnd, wParam, lParam);
    return CWnd::AfxWndProc(hwnd, msg, wParam, lParam);
}
