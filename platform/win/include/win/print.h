// Printing: printer device contexts whose pages are written as a PDF file
// (cairo's PDF surface) or as PNG pages, the print job calls, and the pages
// kept for a print preview to draw into a window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "win/gdi.h"

struct DOCINFO {
    int16_t cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;  // the file to write; null: the DC's output
};

using ABORTPROC = BOOL (*)(HDC, int);

// The printer: driver "PDF" (a PDF file) or "PNG" (one PNG file per page,
// "<output>-<n>.png"); device "PDF Printer"; the output is a file path.
constexpr const char* kPrinterDriver = "PDF";
constexpr const char* kPrinterDevice = "PDF Printer";
// A page of the printer: US Letter at 300 dots per inch.
constexpr int kPrinterDpi = 300, kPageWidthInches100 = 850, kPageHeightInches100 = 1100;
constexpr int SP_ERROR = -1, SP_APPABORT = -2, SP_USERABORT = -3, SP_OUTOFDISK = -4, SP_OUTOFMEMORY = -5;
constexpr int NEWFRAME = 1, ABORTDOC = 2, NEXTBAND = 3, SETABORTPROC = 9, STARTDOC = 10, ENDDOC = 11,
              QUERYESCSUPPORT = 8, GETPHYSPAGESIZE = 12, GETPRINTINGOFFSET = 13;

extern "C" {
// A printer DC ("PDF" or "PNG" driver) or the display ("DISPLAY"). An output
// of null writes "<temporary directory>/print.pdf".
WINAPI_EXPORT HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
WINAPI_EXPORT HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* devmode);
WINAPI_EXPORT int StartDoc(HDC hdc, const DOCINFO* info);
WINAPI_EXPORT int StartPage(HDC hdc);
WINAPI_EXPORT int EndPage(HDC hdc);
WINAPI_EXPORT int EndDoc(HDC hdc);
WINAPI_EXPORT int AbortDoc(HDC hdc);
WINAPI_EXPORT int SetAbortProc(HDC hdc, ABORTPROC proc);
WINAPI_EXPORT int Escape(HDC hdc, int escape, int count, LPCSTR in, void* out);
}

namespace win {
// Whether a DC is a printer DC of ours.
WINAPI_EXPORT bool IsPrinterDC(HDC hdc);
// The pages a printer DC has finished in its current or last job (the
// preview draws them), and the file its last job wrote.
WINAPI_EXPORT std::vector<std::shared_ptr<Surface>> PrintedPages(HDC hdc);
WINAPI_EXPORT std::string PrintedFile(HDC hdc);
// Draws a finished page scaled into `rc` of a DC (print preview).
WINAPI_EXPORT bool DrawPrintedPage(HDC hdc, const RECT& rc, const Surface& page);
}  // namespace win
