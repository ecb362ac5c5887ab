// Printer device contexts: each page is drawn by our GDI on a page surface;
// the finished job is written as a PDF through cairo (the page pixels, with
// the page's text laid over them as text so that it can be found and
// extracted) or as one PNG file per page.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "../gdi/gdi_internal.h"
#include "win/kernel.h"
#include "win/print.h"

namespace {

// One string drawn on the page, as the DC's text sink reported it: its box in page pixels, and the
// colour and font it was drawn with.
struct TextItem {
    win::detail::Rc box;
    COLORREF color;
    std::string text;
    LOGFONT lf;
};

// A finished page. It holds its own copy of the surface, since the printer clears and reuses the
// working one.
struct Page {
    std::shared_ptr<win::Surface> surface;
    std::vector<TextItem> texts;
};

// The state of one printer DC. surface and texts are the page being drawn; pages are the finished
// ones, kept after EndDoc until the next StartDoc or an AbortDoc.
struct Printer {
    std::string driver;
    std::string output;
    std::shared_ptr<win::Surface> surface;
    std::vector<TextItem> texts;
    std::vector<Page> pages;
    bool inDoc = false, inPage = false;
    ABORTPROC abort = nullptr;
    // The output path of the last job that was written in full; empty after StartDoc until EndDoc
    // succeeds.
    std::string written;
    // Where NEXTBAND stands: 0 means the next call hands out the whole page, 1 means it ends the
    // page.
    int band = 0;
};

// The map is allocated once and never destroyed, so calls made while globals are torn down still
// find it.
std::map<HDC, Printer>& Printers() {
    static auto* p = new std::map<HDC, Printer>;
    return *p;
}

// Finds the printer of a DC, or null. A returned pointer lasts until the record is erased, so code
// that has run a callback must look it up again.
Printer* P(HDC hdc) {
    auto it = Printers().find(hdc);
    if (it == Printers().end()) return nullptr;
    // A DC number given out again no longer names our printer.
    win::detail::DcObj* dc = win::detail::GetDc(hdc);
    // The record holds a share of its surface, so that address cannot be reused while the record
    // exists, and comparing pointers is enough to detect a reused number.
    if (!dc || dc->surface != it->second.surface) {
        Printers().erase(it);
        return nullptr;
    }
    return &it->second;
}

// Hundredths of an inch to pixels. Multiplying first keeps the fraction: 850 at 300 dpi would give
// 2550, while dividing first would give 2400.
int PageWidth() { return kPageWidthInches100 * kPrinterDpi / 100; }
int PageHeight() { return kPageHeightInches100 * kPrinterDpi / 100; }

// Blanks the page to white and drops its texts together, so the text list never describes pixels
// that are gone.
void Clear(Printer& p) {
    std::fill(p.surface->pixels.begin(), p.surface->pixels.end(), 0xFFFFFFu);
    p.texts.clear();
}

// Picks the PDF font family from the name of the font file GDI uses, so the overlaid text
// resembles the drawn text; a name with neither word gets Sans.
const char* Family(const LOGFONT& lf) {
    std::string file = win::FontFileFor(lf);
    if (file.find("Mono") != std::string::npos) return "Liberation Mono";
    if (file.find("Serif") != std::string::npos) return "Liberation Serif";
    return "Liberation Sans";
}

bool WritePdf(const Printer& p, const std::string& path) {
    // Page pixels to PDF points, 72 to the inch: at 300 dpi the factor is 0.24, so 2550 pixels
    // become 612 points.
    double scale = 72.0 / kPrinterDpi;
    cairo_surface_t* pdf = cairo_pdf_surface_create(path.c_str(), PageWidth() * scale, PageHeight() * scale);
    if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pdf);
        return false;
    }
    cairo_t* cr = cairo_create(pdf);
    for (const Page& page : p.pages) {
        const win::Surface& s = *page.surface;
        // RGB24 keeps each pixel in 32 bits with red above green above blue, so surface pixels can
        // be copied without conversion.
        cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.width, s.height);
        cairo_surface_flush(img);
        auto* data = cairo_image_surface_get_data(img);
        int stride = cairo_image_surface_get_stride(img);
        // Copied row by row because cairo chooses the stride, which need not equal width * 4.
        for (int y = 0; y < s.height; ++y)
            std::memcpy(data + size_t(y) * size_t(stride), &s.pixels[size_t(y) * size_t(s.width)], size_t(s.width) * 4);
        // Cairo must be told that the pixels were changed behind its back before the image is used
        // as a source.
        cairo_surface_mark_dirty(img);
        cairo_save(cr);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(img);
        // The text again, as text over its own pixels: faint, so that the
        // page looks as GDI drew it, but there for search and extraction.
        for (const TextItem& t : page.texts) {
            double h = (t.box.b - t.box.t) * scale;
            double w = (t.box.r - t.box.l) * scale;
            if (h <= 0) continue;
            cairo_save(cr);
            cairo_select_font_face(cr, Family(t.lf), t.lf.lfItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                   t.lf.lfWeight >= FW_SEMIBOLD ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
            // The box covers ascent and descent, so the font size is somewhat less than its
            // height: a box of 12 points gives 10.2.
            cairo_set_font_size(cr, h * 0.85);
            cairo_text_extents_t ext;
            cairo_text_extents(cr, t.text.c_str(), &ext);
            cairo_font_extents_t fe;
            cairo_font_extents(cr, &fe);
            // Cairo places text by its baseline, so the origin goes down from the box's top by the
            // ascent.
            cairo_translate(cr, t.box.l * scale, t.box.t * scale + fe.ascent);
            // Stretches the line to the width GDI gave it, so a search hit covers the drawn words:
            // an advance of 90 in a box of 108 scales by 1.2. The test also avoids dividing by
            // zero.
            if (ext.x_advance > 0 && w > 0) cairo_scale(cr, w / ext.x_advance, 1.0);
            cairo_set_source_rgba(cr, GetRValue(t.color) / 255.0, GetGValue(t.color) / 255.0,
                                  GetBValue(t.color) / 255.0, 0.02);
            cairo_move_to(cr, 0, 0);
            cairo_show_text(cr, t.text.c_str());
            cairo_restore(cr);
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes out the rest of the file, so the status is read after it to catch write
    // errors too.
    cairo_surface_finish(pdf);
    bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pdf);
    return ok;
}

// Numbers the pages from 1: "out.png" becomes "out-1.png", "out-2.png" and so on. The first
// failure stops the loop, and pages already written stay on disk.
bool WritePngs(const Printer& p, const std::string& path) {
    std::string stem = path;
    if (stem.size() > 4 && lstrcmpi(stem.substr(stem.size() - 4).c_str(), ".png") == 0) stem.resize(stem.size() - 4);
    for (size_t i = 0; i < p.pages.size(); ++i)
        if (!win::SavePng(*p.pages[i].surface, stem + "-" + std::to_string(i + 1) + ".png")) return false;
    return true;
}

}  // namespace

extern "C" {

// Gives a memory DC for DISPLAY, a printer DC for PNG or our own driver or device name, and 0 for
// any other. Names compare without regard to case. Exceptions are turned into 0, since they must
// not cross the C interface.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void*) {
    try {
        std::string d = driver ? driver : "";
        if (lstrcmpi(d.c_str(), "DISPLAY") == 0) return CreateCompatibleDC(0);
        bool png = lstrcmpi(d.c_str(), "PNG") == 0;
        if (!png && lstrcmpi(d.c_str(), kPrinterDriver) != 0 && !(device && lstrcmpi(device, kPrinterDevice) == 0))
            return 0;
        auto surface = std::make_shared<win::Surface>(PageWidth(), PageHeight());
        HDC hdc = win::CreateSurfaceDC(surface, kPrinterDpi);
        if (!hdc) return 0;
        Printer& p = Printers()[hdc];
        // A record left under the same DC number is reset, so no pages or abort procedure carry
        // over.
        p = Printer{};
        p.driver = png ? "PNG" : kPrinterDriver;
        p.output = output && *output ? output : win::TempDirectory() + (png ? "/print.png" : "/print.pdf");
        p.surface = surface;
        win::detail::DcObj* dc = win::detail::GetDc(hdc);
        // The sink captures the handle, not the Printer pointer, because the record may be erased
        // while the DC lives. Text drawn outside a document is not recorded.
        dc->textSink = [hdc](const win::detail::Rc& box, COLORREF color, const std::string& text, const LOGFONT& lf) {
            if (Printer* pr = P(hdc); pr && pr->inDoc) pr->texts.push_back({box, color, text, lf});
        };
        return hdc;
    } catch (...) {
        return 0;
    }
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode) {
    return CreateDC(driver, device, output, devmode);
}

// Begins a job and returns 1 as its id; a second call while a document is open is an error. An
// output name given here replaces the DC's own, for later jobs as well.
int StartDoc(HDC hdc, const DOCINFO* info) {
    Printer* p = P(hdc);
    if (!p || p->inDoc) return SP_ERROR;
    if (info && info->lpszOutput && *info->lpszOutput) p->output = info->lpszOutput;
    p->pages.clear();
    p->written.clear();
    p->inDoc = true;
    p->inPage = false;
    Clear(*p);
    return 1;
}

int StartPage(HDC hdc) {
    Printer* p = P(hdc);
    if (!p || !p->inDoc) return SP_ERROR;
    // A repeated StartPage keeps what is already drawn on the open page.
    if (!p->inPage) Clear(*p);
    p->inPage = true;
    p->band = 0;
    return 1;
}

// Stores the page and then asks the abort procedure whether to go on. It does not require
// StartPage, so a document drawn without it still gets its page.
int EndPage(HDC hdc) {
    Printer* p = P(hdc);
    if (!p || !p->inDoc) return SP_ERROR;
    try {
        // The surface is copied because Clear wipes the working one. If memory runs out, the page
        // stays open with its drawing intact.
        p->pages.push_back({std::make_shared<win::Surface>(*p->surface), p->texts});
    } catch (...) {
        return SP_OUTOFMEMORY;
    }
    p->inPage = false;
    Clear(*p);
    // A zero answer cancels the whole job, earlier pages included. After the callback the code
    // goes by hdc, and AbortDoc finds the record anew.
    if (p->abort && !p->abort(hdc, 0)) {
        AbortDoc(hdc);
        return SP_APPABORT;
    }
    return 1;
}

int EndDoc(HDC hdc) {
    Printer* p = P(hdc);
    if (!p || !p->inDoc) return SP_ERROR;
    // A page drawn without EndPage still belongs to the document.
    if (p->inPage || !p->texts.empty()) {
        int r = EndPage(hdc);
        if (r < 0) return r;
        // EndPage may have run the abort procedure, which can change the DC, so the pointer is
        // fetched again.
        if (!(p = P(hdc))) return SP_ERROR;
    }
    // Cleared before writing, so a failed write also ends the job and the DC can start another.
    p->inDoc = false;
    bool ok;
    try {
        ok = p->driver == "PNG" ? WritePngs(*p, p->output) : WritePdf(*p, p->output);
    } catch (...) {
        ok = false;
    }
    // Any write failure is reported with this code, and written stays empty.
    if (!ok) return SP_OUTOFDISK;
    p->written = p->output;
    return 1;
}

// Drops the job's pages and blanks the surface without writing a file. It also succeeds when no
// document is open.
int AbortDoc(HDC hdc) {
    Printer* p = P(hdc);
    if (!p) return SP_ERROR;
    p->inDoc = p->inPage = false;
    p->pages.clear();
    Clear(*p);
    return 1;
}

// The procedure stays with the DC from job to job; null turns the question in EndPage off.
int SetAbortProc(HDC hdc, ABORTPROC proc) {
    Printer* p = P(hdc);
    if (!p) return SP_ERROR;
    p->abort = proc;
    return 1;
}

// The older route to the same job functions; an escape not handled here gives 0.
int Escape(HDC hdc, int escape, int count, LPCSTR in, void* out) {
    Printer* p = P(hdc);
    if (!p) return 0;
    switch (escape) {
    case QUERYESCSUPPORT: {
        if (!in || count < 2) return 0;
        // The escape number is the first two bytes of the input, copied out because the pointer
        // need not be aligned.
        int16_t what;
        std::memcpy(&what, in, sizeof what);
        return what == NEWFRAME || what == ABORTDOC || what == NEXTBAND || what == SETABORTPROC || what == STARTDOC ||
                       what == ENDDOC || what == GETPHYSPAGESIZE || what == GETPRINTINGOFFSET
                   ? 1
                   : 0;
    }
    case STARTDOC: {
        // The input is the document's name. With no output name, StartDoc keeps the one the DC
        // already has.
        DOCINFO info{sizeof(DOCINFO), in, nullptr};
        return StartDoc(hdc, &info);
    }
    case NEWFRAME: {
        int r = EndPage(hdc);
        // An error or abort is passed on without opening another page.
        return r < 0 ? r : StartPage(hdc);
    }
    case NEXTBAND: {
        // One band: the whole page, then an empty band that ends the page.
        auto* rc = static_cast<RECT*>(out);
        if (!rc) return SP_ERROR;
        if (p->band == 0) {
            if (!p->inPage) StartPage(hdc);
            *rc = RECT{0, 0, static_cast<int16_t>(std::min(PageWidth(), 32767)),
                       static_cast<int16_t>(std::min(PageHeight(), 32767))};
            // Set after StartPage, which puts band back to 0.
            p->band = 1;
            return 1;
        }
        *rc = RECT{0, 0, 0, 0};
        int r = EndPage(hdc);
        // Looked up again since EndPage may have run the abort procedure; the next call then
        // begins a new page.
        if (Printer* again = P(hdc)) again->band = 0;
        return r < 0 ? r : 1;
    }
    case ENDDOC:
        return EndDoc(hdc);
    case ABORTDOC:
        return AbortDoc(hdc);
    case SETABORTPROC:
        // Here the input pointer is itself the procedure's address, not data to read.
        p->abort = reinterpret_cast<ABORTPROC>(const_cast<char*>(in));
        return 1;
    case GETPHYSPAGESIZE:
        if (out) *static_cast<POINT*>(out) = {static_cast<int16_t>(PageWidth()), static_cast<int16_t>(PageHeight())};
        return 1;
    case GETPRINTINGOFFSET:
        if (out) *static_cast<POINT*>(out) = {0, 0};
        return 1;
    default:
        return 0;
    }
}

}  // extern "C"

namespace win {

bool IsPrinterDC(HDC hdc) { return P(hdc) != nullptr; }

// Shares the finished pages instead of copying them, so a caller's list outlives the next
// StartDoc. The page still being drawn is not included.
std::vector<std::shared_ptr<Surface>> PrintedPages(HDC hdc) {
    std::vector<std::shared_ptr<Surface>> out;
    if (Printer* p = P(hdc))
        for (const Page& page : p->pages) out.push_back(page.surface);
    return out;
}

std::string PrintedFile(HDC hdc) {
    Printer* p = P(hdc);
    return p ? p->written : std::string();
}

// Stretches a page to fill the rectangle, without keeping its proportions. The page is copied
// because the source DC needs a shared surface of its own.
bool DrawPrintedPage(HDC hdc, const RECT& rc, const Surface& page) {
    auto copy = std::make_shared<Surface>(page);
    HDC src = CreateSurfaceDC(copy, kPrinterDpi);
    if (!src) return false;
    // Shrinking drops surplus rows and columns instead of merging them. The mode stays set on the
    // caller's DC.
    SetStretchBltMode(hdc, COLORONCOLOR);
    BOOL ok = StretchBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, src, 0, 0, page.width,
                         page.height, SRCCOPY);
    DeleteDC(src);
    return ok != FALSE;
}

}  // namespace win
