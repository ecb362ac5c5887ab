// Printing from a view: the print dialog and printer DC, the print loop
// over the pages, and the print preview, which renders the same pages at
// the printer's resolution and draws them scaled into a window.
#include <algorithm>

#include "afx/afx_app.h"
#include "win/commdlg.h"
#include "win/kernel.h"

// Prints a view's pages and previews them, both through the same view callbacks. DoPreparePrinting
// obtains the printer DC, OnBeginPrinting starts the run, OnPrepareDC and OnPrint handle a page,
// and OnEndPrinting closes the run. DoPrint sends the pages to the printer, while RenderPages
// draws them into printer-sized surfaces that the preview window later scales. The CPrintInfo
// carries the printer DC, the page range and the continue flag between these steps. The preview
// borrows the frame's pane id and active view, and Close hands both back. CPreviewDC separately
// maps printer coordinates onto a screen DC.
IMPLEMENT_DYNAMIC(CPreviewDC, CDC)
IMPLEMENT_DYNAMIC(CPreviewView, CView)

CPrintInfo::CPrintInfo() {
    // PrintDlg requires the structure size. The last page defaults to 0xFFFF, so a view that sets
    // no range must end the run by clearing m_bContinuePrinting.
    m_pd.lStructSize = sizeof m_pd;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
    m_pd.nFromPage = 1;
    m_pd.nToPage = 0xFFFF;
    m_pd.nCopies = 1;
}

CPreviewDC::CPreviewDC() { m_bPrinting = true; }

// The printer is set first, while there is no output DC and MirrorMapping returns at once. The
// mapping is then computed once, when SetOutputDC has both handles.
CPreviewDC::CPreviewDC(HDC screen, HDC printer) {
    m_bPrinting = true;
    SetAttribDC(printer);
    SetOutputDC(screen);
}

// Restores the screen DC's saved state and drops both handles. Neither DC is deleted, so both
// remain the caller's to free.
CPreviewDC::~CPreviewDC() {
    ReleaseOutputDC();
    ReleaseAttribDC();
}

void CPreviewDC::SetAttribDC(HDC printer) {
    m_hAttribDC = printer;
    MirrorMapping();
}

// The previous output DC is restored before it is replaced. The new one is saved before its
// mapping changes, so ReleaseOutputDC can give it back as it came.
void CPreviewDC::SetOutputDC(HDC screen) {
    ReleaseOutputDC();
    m_hDC = screen;
    if (m_hDC) m_nSaveDC = ::SaveDC(m_hDC);
    MirrorMapping();
}

void CPreviewDC::ReleaseAttribDC() { m_hAttribDC = 0; }

void CPreviewDC::ReleaseOutputDC() {
    if (m_hDC && m_nSaveDC) ::RestoreDC(m_hDC, m_nSaveDC);
    m_hDC = 0;
    m_nSaveDC = 0;
}

// Non-positive values are ignored and the old ratio stays, because MirrorMapping divides by the
// denominator.
void CPreviewDC::SetScaleRatio(int numerator, int denominator) {
    if (numerator <= 0 || denominator <= 0) return;
    m_nScaleNum = numerator;
    m_nScaleDen = denominator;
    MirrorMapping();
}

void CPreviewDC::SetTopLeftOffset(SIZE offset) {
    m_sizeTopLeft = offset;
    MirrorMapping();
}

// Printer logical units -> printer device units (its own mapping) -> screen
// device units (the ratio; vertically also the two aspect ratios) + offset.
void CPreviewDC::MirrorMapping() {
    if (!m_hDC) return;
    // These defaults are an identity mapping, so without a printer DC only the ratio and the
    // offset apply.
    int mode = MM_TEXT, wox = 0, woy = 0, wex = 1, wey = 1, vox = 0, voy = 0, vex = 1, vey = 1;
    long num = m_nScaleNum, den = m_nScaleDen, numY = num, denY = den;
    if (m_hAttribDC) {
        mode = ::GetMapMode(m_hAttribDC);
        DWORD wo = ::GetWindowOrg(m_hAttribDC), we = ::GetWindowExt(m_hAttribDC);
        DWORD vo = ::GetViewportOrg(m_hAttribDC), ve = ::GetViewportExt(m_hAttribDC);
        // Each DWORD packs two signed 16-bit values. The cast restores the sign: a low word of
        // 0xFFF6 becomes -10 instead of 65526.
        wox = static_cast<int16_t>(LOWORD(wo)), woy = static_cast<int16_t>(HIWORD(wo));
        vox = static_cast<int16_t>(LOWORD(vo)), voy = static_cast<int16_t>(HIWORD(vo));
        if (mode != MM_TEXT) {
            wex = static_cast<int16_t>(LOWORD(we)), wey = static_cast<int16_t>(HIWORD(we));
            vex = static_cast<int16_t>(LOWORD(ve)), vey = static_cast<int16_t>(HIWORD(ve));
        }
        // Corrects the height when printer and screen pixels differ in shape. For a 360 by 180 dpi
        // printer, a 96 by 96 dpi screen and ratio 1:1, numY is 34560 and denY 17280. Vertical
        // dots are thus doubled, and an inch of 180 rows matches an inch of 360 columns.
        int px = ::GetDeviceCaps(m_hAttribDC, LOGPIXELSX), py = ::GetDeviceCaps(m_hAttribDC, LOGPIXELSY);
        int sx = ::GetDeviceCaps(m_hDC, LOGPIXELSX), sy = ::GetDeviceCaps(m_hDC, LOGPIXELSY);
        if (px > 0 && py > 0 && sx > 0 && sy > 0) {
            numY = num * sy * px;
            denY = den * sx * py;
        }
    }
    // The extents are 16-bit values: the ratio is kept in its smallest terms.
    auto reduce = [](long& a, long& b) {
        // Euclid's algorithm leaves the common divisor in x, so 34560 and 17280 become 2 and 1.
        long x = a, y = b;
        while (y) {
            long t = x % y;
            x = y;
            y = t;
        }
        // Terms still too large are halved together, rounding up so that a positive term cannot
        // reach zero. 40000 and 30001 become 20000 and 15001, which keeps the ratio only
        // approximately.
        if (x > 1) a /= x, b /= x;
        while (a > 32767 || b > 32767) a = (a + 1) / 2, b = (b + 1) / 2;
    };
    long exX = vex * num, wxX = wex * den, exY = vey * numY, wxY = wey * denY;
    reduce(exX, wxX);
    reduce(exY, wxY);
    ::SetMapMode(m_hDC, MM_ANISOTROPIC);
    ::SetWindowOrg(m_hDC, wox, woy);
    ::SetWindowExt(m_hDC, static_cast<int>(wxX), static_cast<int>(wxY));
    ::SetViewportExt(m_hDC, static_cast<int>(exX), static_cast<int>(exY));
    ::SetViewportOrg(m_hDC, static_cast<int>(vox * num / den) + m_sizeTopLeft.cx,
                     static_cast<int>(voy * numY / denY) + m_sizeTopLeft.cy);
}

// Replaces the mirrored mapping with one that stretches the printable area over rc, so 2400 dots
// across in a 300-unit rectangle shrink eightfold. A later change of ratio, offset or DC puts the
// mirrored mapping back.
void CPreviewDC::SetPageRect(const RECT& rc) {
    if (!m_hDC) return;
    ::SetMapMode(m_hDC, MM_ANISOTROPIC);
    ::SetWindowExt(m_hDC, ::GetDeviceCaps(m_hAttribDC, HORZRES), ::GetDeviceCaps(m_hAttribDC, VERTRES));
    ::SetViewportExt(m_hDC, rc.right - rc.left, rc.bottom - rc.top);
    ::SetViewportOrg(m_hDC, rc.left, rc.top);
}

bool CView::DoPreparePrinting(CPrintInfo* info) {
    CWinApp* app = AfxGetApp();
    // An info may be prepared more than once, so the DC of an earlier round is deleted before a
    // new one is stored.
    if (info->m_pd.hDC) {
        DeleteDC(info->m_pd.hDC);
        info->m_pd.hDC = 0;
    }
    std::string output = info->m_strOutput;
    if (output.empty() && app) output = app->m_strPrinterOutput;
    if (info->m_bPreview || info->m_bDirect) {
        // No dialog: the application's printer, or the default one.
        if (output.empty()) {
            // Works on a copy, so the extra flags do not stay in the caller's info.
            PRINTDLG pd = info->m_pd;
            pd.Flags |= PD_RETURNDEFAULT | PD_RETURNDC;
            if (!PrintDlg(&pd)) return false;
            if (pd.hDevNames) GlobalFree(pd.hDevNames);
            info->m_pd.hDC = pd.hDC;
        } else {
            info->m_pd.hDC = CreateDC(kPrinterDriver, kPrinterDevice, output.c_str(), nullptr);
        }
        // Only a second reference to the handle; the DC is deleted through the info.
        m_hPrinterDC = info->m_pd.hDC;
        return info->m_pd.hDC != 0;
    }
    PRINTDLG pd = info->m_pd;
    pd.hwndOwner = m_hWnd;
    pd.Flags |= PD_RETURNDC;
    // The dialog opens with the whole allowed range selected.
    pd.nFromPage = info->GetMinPage();
    pd.nToPage = info->GetMaxPage();
    if (!PrintDlg(&pd)) return false;
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    info->m_pd.Flags = pd.Flags;
    info->m_pd.nFromPage = pd.nFromPage;
    info->m_pd.nToPage = pd.nToPage;
    info->m_pd.nCopies = pd.nCopies;
    info->m_pd.hDC = pd.hDC;
    m_hPrinterDC = pd.hDC;
    return pd.hDC != 0;
}

bool CView::OnPreparePrinting(CPrintInfo* info) { return DoPreparePrinting(info); }

void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }

bool CView::DoPrint(CPrintInfo* given) {
    CPrintInfo own;
    CPrintInfo* info = given ? given : &own;
    if (!OnPreparePrinting(info) || !info->m_pd.hDC) return false;
    HDC hdc = info->m_pd.hDC;
    CDC dc(hdc);
    dc.m_bPrinting = true;
    OnBeginPrinting(&dc, info);
    // The title needs a named string, since DOCINFO keeps only a pointer to its text until
    // StartDoc has run.
    std::string title = m_pDocument ? m_pDocument->GetTitle() : std::string();
    DOCINFO di{static_cast<int16_t>(sizeof(DOCINFO)), title.c_str(), nullptr};
    bool ok = StartDoc(hdc, &di) > 0;
    // Read after OnBeginPrinting, so a page range the view sets there still counts.
    UINT from = info->GetFromPage(), to = info->GetToPage();
    // A view that does not know its length ends the job by clearing the
    // flag while it prints a page: it holds from then on.
    info->m_bContinuePrinting = true;
    if (ok)
        for (UINT page = from; page <= to && page >= from; ++page) {
            info->m_nCurPage = page;
            // Runs before StartPage so that a view can stop here without an empty sheet coming
            // out. If OnPrint clears the flag on page 3 and OnPrepareDC leaves it cleared, page 4
            // ends the loop before it starts.
            OnPrepareDC(&dc, info);
            if (!info->m_bContinuePrinting) break;
            if (StartPage(hdc) <= 0) {
                ok = false;
                break;
            }
            SetRect(&info->m_rectDraw, 0, 0, GetDeviceCaps(hdc, HORZRES), GetDeviceCaps(hdc, VERTRES));
            // Converts the page rectangle to logical units as two points. It must follow
            // OnPrepareDC, which may change the mapping.
            DPtoLP(hdc, reinterpret_cast<POINT*>(&info->m_rectDraw), 2);
            OnPrint(&dc, info);
            if (EndPage(hdc) <= 0) {
                ok = false;
                break;
            }
            if (page == 0xFFFF) break;
        }
    if (ok)
        ok = EndDoc(hdc) > 0;
    else
        AbortDoc(hdc);
    // Also runs after a failed job, to pair with OnBeginPrinting, and comes before DeleteDC
    // because dc still uses the handle.
    OnEndPrinting(&dc, info);
    DeleteDC(hdc);
    // Cleared so that a later DoPreparePrinting with the same info does not delete the DC again.
    info->m_pd.hDC = 0;
    m_hPrinterDC = 0;
    return ok;
}

void CView::OnFilePrint() { DoPrint(nullptr); }

void CView::OnFilePrintPreview() {
    auto info = std::make_unique<CPrintInfo>();
    info->m_bPreview = true;
    if (!OnPreparePrinting(info.get()) || !info->m_pd.hDC) return;
    CFrameWnd* frame = GetParentFrame();
    if (!frame) return;
    auto* preview = new CPreviewView(this, info.release());
    // Pages are rendered before the frame is touched, so a failure here leaves the window as it
    // was.
    if (!preview->RenderPages()) {
        delete preview;
        return;
    }
    // The preview takes the place of the frame's pane until it closes.
    HWND pane = ::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST);
    RECT rc{0, 0, 0, 0};
    if (pane) {
        ::GetWindowRect(pane, &rc);
        // CreateEx needs the child's place in the frame's client coordinates, while GetWindowRect
        // gives screen coordinates.
        POINT pts[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
        ::MapWindowPoints(0, frame->m_hWnd, pts, 2);
        rc = RECT{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
        ::SetWindowWord(pane, GWW_ID, static_cast<WORD>(AFX_IDW_PANE_FIRST + 0xFF));
        ::ShowWindow(pane, SW_HIDE);
    }
    preview->m_hWndOldPane = pane;
    preview->m_pOldActive = frame->GetActiveView();
    if (!preview->CreateEx(0, "AfxFrameOrView", nullptr, WS_CHILD | WS_VISIBLE, rc, frame, AFX_IDW_PANE_FIRST)) {
        if (pane) {
            ::SetWindowWord(pane, GWW_ID, static_cast<WORD>(AFX_IDW_PANE_FIRST));
            ::ShowWindow(pane, SW_SHOW);
        }
        delete preview;
        return;
    }
    frame->SetActiveView(preview, false);
    frame->RecalcLayout();
}

// ---------------------------------------------------------------- preview
CPreviewView::CPreviewView(CView* printView, CPrintInfo* info) : m_pPrintView(printView), m_pInfo(info) {
    // A nonzero application setting wins over the info's, and the result is held to one or two
    // pages: 5 gives 2, and 0 in both gives 1.
    CWinApp* app = AfxGetApp();
    m_nPages =
        std::clamp<UINT>(app && app->m_nNumPreviewPages ? app->m_nNumPreviewPages : info->m_nNumPreviewPages, 1, 2);
    MapCommand(ID_PREVIEW_NEXT, [this](UINT) { OnPreviewNext(); });
    MapCommand(ID_PREVIEW_PREV, [this](UINT) { OnPreviewPrev(); });
    MapCommand(ID_PREVIEW_PRINT, [this](UINT) { OnPreviewPrint(); });
    MapCommand(ID_PREVIEW_NUMPAGE, [this](UINT) { OnPreviewNumPage(); });
    MapCommand(ID_PREVIEW_CLOSE, [this](UINT) { Close(); });
    MapUpdate(ID_PREVIEW_NEXT, [this](CCmdUI* ui) { OnUpdateNext(ui); });
    MapUpdate(ID_PREVIEW_PREV, [this](CCmdUI* ui) { OnUpdatePrev(ui); });
}

// The printer DC lives as long as the preview, since RenderPages does not delete it.
CPreviewView::~CPreviewView() {
    if (m_pInfo && m_pInfo->m_pd.hDC) DeleteDC(m_pInfo->m_pd.hDC);
}

bool CPreviewView::RenderPages() {
    HDC printer = m_pInfo->m_pd.hDC;
    int w = GetDeviceCaps(printer, HORZRES), h = GetDeviceCaps(printer, VERTRES);
    int dpi = GetDeviceCaps(printer, LOGPIXELSX);
    m_pages.clear();
    // The begin and end callbacks get the real printer DC, while each page is drawn on a surface
    // DC.
    CDC probe(printer);
    probe.m_bPrinting = true;
    m_pPrintView->OnBeginPrinting(&probe, m_pInfo.get());
    UINT from = m_pInfo->GetFromPage(), to = m_pInfo->GetToPage();
    m_pInfo->m_bContinuePrinting = true;
    for (UINT page = from; page <= to && page >= from; ++page) {
        auto surface = std::make_shared<win::Surface>(w, h);
        HDC hdc = win::CreateSurfaceDC(surface, dpi);
        CDC dc(hdc);
        // Output goes to the surface, but device questions are answered by the printer, so the
        // view lays out the page as it would on paper.
        dc.m_hAttribDC = printer;
        dc.m_bPrinting = true;
        m_pInfo->m_nCurPage = page;
        m_pPrintView->OnPrepareDC(&dc, m_pInfo.get());
        bool go = m_pInfo->m_bContinuePrinting;
        if (go) {
            SetRect(&m_pInfo->m_rectDraw, 0, 0, w, h);
            DPtoLP(hdc, reinterpret_cast<POINT*>(&m_pInfo->m_rectDraw), 2);
            m_pPrintView->OnPrint(&dc, m_pInfo.get());
            // The shared pointer keeps the surface alive after its DC is deleted. A page refused
            // by OnPrepareDC is not stored.
            m_pages.push_back(surface);
        }
        DeleteDC(hdc);
        if (!go || page == 0xFFFF) break;
    }
    m_pPrintView->OnEndPrinting(&probe, m_pInfo.get());
    m_nCurrentPage = 1;
    return !m_pages.empty();
}

void CPreviewView::OnDraw(CDC* dc) {
    RECT rc;
    GetClientRect(&rc);
    FillRect(dc->m_hDC, &rc, GetSysColorBrush(COLOR_APPWORKSPACE));
    if (m_pages.empty()) return;
    // Near the end fewer pages may remain than fit: on page 5 of 5 in two-page mode, one page is
    // shown and takes the full width.
    int shown = std::min<int>(static_cast<int>(m_nPages), PageCount() - static_cast<int>(m_nCurrentPage) + 1);
    int gap = 8;
    // In an 800 by 600 window two slots are (800 - 24) / 2 = 388 wide and 584 high. A 2400 by 3150
    // page becomes 388 by 509 and starts at y = 45.
    int slotW = (rc.right - gap * (shown + 1)) / std::max(1, shown), slotH = rc.bottom - 2 * gap;
    for (int i = 0; i < shown; ++i) {
        const win::Surface& page = *m_pages[m_nCurrentPage - 1 + static_cast<UINT>(i)];
        // The page keeps its proportions inside its slot.
        int pw = slotW,
            ph = page.width ? static_cast<int>(static_cast<long long>(pw) * page.height / page.width) : slotH;
        if (ph > slotH) {
            ph = slotH;
            pw = page.height ? static_cast<int>(static_cast<long long>(ph) * page.width / page.height) : slotW;
        }
        int x = gap + i * (slotW + gap) + (slotW - pw) / 2, y = gap + (slotH - ph) / 2;
        RECT pr{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + pw),
                static_cast<int16_t>(y + ph)};
        win::DrawPrintedPage(dc->m_hDC, pr, page);
        FrameRect(dc->m_hDC, &pr, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
}

void CPreviewView::SetCurrentPage(UINT page) {
    // Limits the request to existing pages, or to 1 when there are none, so OnPreviewNext can
    // simply add one.
    page = std::clamp<UINT>(page, 1, static_cast<UINT>(std::max(1, PageCount())));
    if (page == m_nCurrentPage) return;
    m_nCurrentPage = page;
    Invalidate();
}

void CPreviewView::OnPreviewNext() { SetCurrentPage(m_nCurrentPage + 1); }
void CPreviewView::OnPreviewPrev() { SetCurrentPage(m_nCurrentPage > 1 ? m_nCurrentPage - 1 : 1); }
void CPreviewView::OnPreviewNumPage() {
    m_nPages = m_nPages == 1 ? 2 : 1;
    Invalidate();
}
void CPreviewView::OnUpdateNext(CCmdUI* ui) {
    // Disabled once the last page is visible: with 5 pages shown in pairs, page 3 still allows a
    // step and page 4 does not.
    ui->Enable(static_cast<int>(m_nCurrentPage + m_nPages - 1) < PageCount());
}
void CPreviewView::OnUpdatePrev(CCmdUI* ui) { ui->Enable(m_nCurrentPage > 1); }

void CPreviewView::OnPreviewPrint() {
    // Copied first because Close destroys this object. Printing then starts from the original
    // view, not from the rendered surfaces.
    CView* view = m_pPrintView;
    Close();
    view->OnFilePrint();
}

void CPreviewView::Close() {
    CFrameWnd* frame = GetParentFrame();
    // The old pane may have been destroyed while hidden, so it is checked before its id and
    // visibility are restored.
    if (m_hWndOldPane && ::IsWindow(m_hWndOldPane)) {
        ::SetWindowWord(m_hWndOldPane, GWW_ID, static_cast<WORD>(AFX_IDW_PANE_FIRST));
        ::ShowWindow(m_hWndOldPane, SW_SHOW);
    }
    // The preview gives up the pane id and the active view before the layout is recalculated, so
    // the frame arranges the old pane. Members must not be used after DestroyWindow.
    CView* old = m_pOldActive;
    HWND self = m_hWnd;
    ::SetWindowWord(self, GWW_ID, 0);
    if (frame) {
        frame->SetActiveView(old, false);
        frame->RecalcLayout();
    }
    ::DestroyWindow(self);  // deletes this object
}
