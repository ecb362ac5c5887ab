// The common dialogs, built from the dialog manager with the control ids,
// hooks and custom templates of Windows 3.1's COMMDLG: open and save file,
// font, print and print set-up, find and replace. Headless they take their
// answer from the queue (win::QueueAnswer): the text is typed into the
// dialog's main edit (the file name, the face name, the text to find).
#pragma once

#include "win/dialogs.h"
#include "win/gdi.h"

using COMMDLGHOOKPROC = UINT (*)(HWND, UINT, WPARAM, LPARAM);

// Control ids of the dialogs' templates.
constexpr WORD chx1 = 0x0410, chx2 = 0x0411, psh15 = 0x040E, pshHelp = 0x040E, stc1 = 0x0440, stc2 = 0x0441,
               stc3 = 0x0442, stc5 = 0x0444, lst1 = 0x0460, lst2 = 0x0461, cmb1 = 0x0470, cmb2 = 0x0471, cmb3 = 0x0472,
               cmb4 = 0x0473, edt1 = 0x0480, edt2 = 0x0481, edt3 = 0x0482, rad1 = 0x0420, rad2 = 0x0421, rad3 = 0x0422,
               psh1 = 0x0400, psh2 = 0x0401, grp1 = 0x0430, grp2 = 0x0431, stc4 = 0x0443;
// Resource numbers of the standard dialog templates. They are ordinals and not control ids, so a
// template name argument takes them through MAKEINTRESOURCE.
constexpr WORD FILEOPENORD = 1536, MULTIFILEOPENORD = 1537, PRINTDLGORD = 1538, PRNSETUPDLGORD = 1539,
               FINDDLGORD = 1540, REPLACEDLGORD = 1541, FORMATDLGORD30 = 1543;

// Bits for OPENFILENAME::Flags, which carries data both ways: OFN_READONLY and
// OFN_EXTENSIONDIFFERENT also report the outcome, so set Flags afresh before using a record again.
constexpr DWORD OFN_READONLY = 0x00000001, OFN_OVERWRITEPROMPT = 0x00000002, OFN_HIDEREADONLY = 0x00000004,
                OFN_NOCHANGEDIR = 0x00000008, OFN_SHOWHELP = 0x00000010, OFN_ENABLEHOOK = 0x00000020,
                OFN_ENABLETEMPLATE = 0x00000040, OFN_ENABLETEMPLATEHANDLE = 0x00000080, OFN_NOVALIDATE = 0x00000100,
                OFN_ALLOWMULTISELECT = 0x00000200, OFN_EXTENSIONDIFFERENT = 0x00000400, OFN_PATHMUSTEXIST = 0x00000800,
                OFN_FILEMUSTEXIST = 0x00001000, OFN_CREATEPROMPT = 0x00002000, OFN_SHAREAWARE = 0x00004000,
                OFN_NOREADONLYRETURN = 0x00008000, OFN_NOTESTFILECREATE = 0x00010000;

// Item data of the file dialog; the filter holds pairs of texts, each ended by
// a NUL, the whole ended by a second NUL.
struct OPENFILENAME {
    // The caller sets this to sizeof(OPENFILENAME). The record holds pointers, so its size depends
    // on the build and a literal number would not be portable; CDERR_STRUCTSIZE is the matching
    // error.
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    // Counts filter pairs from 1, not 0: with the pairs "Text", "*.txt" and "All", "*.*", the
    // value 2 picks "*.*".
    DWORD nFilterIndex;
    // Both input and output: the text here on entry is the proposed name, so a buffer without a
    // proposal must start with a NUL. nMaxFile is its capacity, including the ending NUL.
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    // Offsets from the start of lpstrFile: for C:\DIR\A.TXT the name starts at 7 and the
    // extension, after its dot, at 9.
    UINT nFileOffset;
    UINT nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    COMMDLGHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};

// Bits for CHOOSEFONT::Flags. They share the CF_ prefix and some values with the clipboard formats
// (CF_PRINTERFONTS and CF_BITMAP are both 2), so the compiler cannot catch a mix-up.
constexpr DWORD CF_SCREENFONTS = 0x00000001, CF_PRINTERFONTS = 0x00000002, CF_BOTH = 0x00000003,
                CF_SHOWHELP = 0x00000004, CF_ENABLEHOOK = 0x00000008, CF_ENABLETEMPLATE = 0x00000010,
                CF_ENABLETEMPLATEHANDLE = 0x00000020, CF_INITTOLOGFONTSTRUCT = 0x00000040, CF_USESTYLE = 0x00000080,
                CF_EFFECTS = 0x00000100, CF_APPLY = 0x00000200, CF_ANSIONLY = 0x00000400, CF_NOVECTORFONTS = 0x00000800,
                CF_NOSIMULATIONS = 0x00001000, CF_LIMITSIZE = 0x00002000, CF_FIXEDPITCHONLY = 0x00004000,
                CF_WYSIWYG = 0x00008000, CF_FORCEFONTEXIST = 0x00010000, CF_SCALABLEONLY = 0x00020000,
                CF_TTONLY = 0x00040000, CF_NOFACESEL = 0x00080000, CF_NOSTYLESEL = 0x00100000,
                CF_NOSIZESEL = 0x00200000;

struct CHOOSEFONT {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    // Receives the chosen font; its contents also preset the dialog when CF_INITTOLOGFONTSTRUCT is
    // set.
    LOGFONT* lpLogFont;
    int16_t iPointSize;  // tenths of a point
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    COMMDLGHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    HINSTANCE hInstance;
    LPSTR lpszStyle;
    UINT nFontType;
    // Size limits in whole points, used with CF_LIMITSIZE, unlike iPointSize, where 12 points is
    // 120.
    int16_t nSizeMin;
    int16_t nSizeMax;
};

// PD_ALLPAGES is zero and cannot be tested with a bit mask: it holds when both PD_SELECTION and
// PD_PAGENUMS are clear.
constexpr DWORD PD_ALLPAGES = 0x00000000, PD_SELECTION = 0x00000001, PD_PAGENUMS = 0x00000002,
                PD_NOSELECTION = 0x00000004, PD_NOPAGENUMS = 0x00000008, PD_COLLATE = 0x00000010,
                PD_PRINTTOFILE = 0x00000020, PD_PRINTSETUP = 0x00000040, PD_NOWARNING = 0x00000080,
                PD_RETURNDC = 0x00000100, PD_RETURNIC = 0x00000200, PD_RETURNDEFAULT = 0x00000400,
                PD_SHOWHELP = 0x00000800, PD_ENABLEPRINTHOOK = 0x00001000, PD_ENABLESETUPHOOK = 0x00002000,
                PD_ENABLEPRINTTEMPLATE = 0x00004000, PD_ENABLESETUPTEMPLATE = 0x00008000,
                PD_USEDEVMODECOPIES = 0x00040000, PD_DISABLEPRINTTOFILE = 0x00080000, PD_HIDEPRINTTOFILE = 0x00100000;

struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    // A movable global block that the dialog may replace, so read the handle again after the call;
    // the caller frees it.
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;  // a DEVNAMES block: driver, device and output file
    // Filled on request through PD_RETURNDC or PD_RETURNIC; the caller then releases it with
    // DeleteDC.
    HDC hDC;
    DWORD Flags;
    UINT nFromPage;
    UINT nToPage;
    UINT nMinPage;
    UINT nMaxPage;
    UINT nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    COMMDLGHOOKPROC lpfnPrintHook;
    COMMDLGHOOKPROC lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};

struct DEVNAMES {
    // The offsets count from the start of the block, whose four WORDs take 8 bytes, so the first
    // text can start at 8 at the earliest.
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};

// FR_FINDNEXT, FR_REPLACE, FR_REPLACEALL and FR_DIALOGTERM tell the owner what happened; the
// others describe the search or set up the dialog.
constexpr DWORD FR_DOWN = 0x00000001, FR_WHOLEWORD = 0x00000002, FR_MATCHCASE = 0x00000004, FR_FINDNEXT = 0x00000008,
                FR_REPLACE = 0x00000010, FR_REPLACEALL = 0x00000020, FR_DIALOGTERM = 0x00000040,
                FR_SHOWHELP = 0x00000080, FR_ENABLEHOOK = 0x00000100, FR_ENABLETEMPLATE = 0x00000200,
                FR_NOUPDOWN = 0x00000400, FR_NOMATCHCASE = 0x00000800, FR_NOWHOLEWORD = 0x00001000;

// The dialog is modeless and keeps using this record and its text buffers after the creating call
// returns, so they must outlive the window; a local variable would dangle.
struct FINDREPLACE {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    DWORD Flags;
    LPSTR lpstrFindWhat;
    LPSTR lpstrReplaceWith;
    UINT wFindWhatLen;
    UINT wReplaceWithLen;
    LPARAM lCustData;
    COMMDLGHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};

// Registered messages of the common dialogs.
constexpr const char* FILEOKSTRING = "commdlg_FileNameOK";
// Its message number comes from registration at run time, so a window procedure compares against a
// stored variable and cannot use a case label.
constexpr const char* FINDMSGSTRING = "commdlg_FindReplace";
constexpr const char* HELPMSGSTRING = "commdlg_help";

constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF, CDERR_STRUCTSIZE = 0x0001, CDERR_INITIALIZATION = 0x0002,
                CDERR_NOTEMPLATE = 0x0003, CDERR_FINDRESFAILURE = 0x0006, PDERR_NODEFAULTPRN = 0x1008,
                FNERR_INVALIDFILENAME = 0x3002, FNERR_BUFFERTOOSMALL = 0x3003, FRERR_BUFFERLENGTHZERO = 0x4001;

extern "C" {
// FALSE covers both a cancelled dialog and a failure; CommDlgExtendedError tells them apart,
// giving 0 for a cancel.
WINAPI_EXPORT BOOL GetOpenFileName(OPENFILENAME* ofn);
WINAPI_EXPORT BOOL GetSaveFileName(OPENFILENAME* ofn);
// Zero means success here, unlike the BOOL calls around it; a positive result is the buffer size
// needed and a negative one an invalid name.
WINAPI_EXPORT int GetFileTitle(LPCSTR path, LPSTR buf, WORD size);
WINAPI_EXPORT BOOL ChooseFont(CHOOSEFONT* cf);
WINAPI_EXPORT BOOL PrintDlg(PRINTDLG* pd);
// Returns at once with the dialog's window, so the caller's message loop must pass messages
// through IsDialogMessage for Tab and Escape to work.
WINAPI_EXPORT HWND FindText(FINDREPLACE* fr);
WINAPI_EXPORT HWND ReplaceText(FINDREPLACE* fr);
WINAPI_EXPORT DWORD CommDlgExtendedError();
}
