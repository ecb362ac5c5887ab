// The common dialogs on the dialog manager: open and save file (filters,
// default extension, must-exist, create and overwrite prompts, hook and
// custom template), font, print, and find/replace, with COMMDLG's control ids.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialog_internal.h"
#include "win/commdlg.h"
#include "win/print.h"

namespace {

DWORD g_error = 0;

bool Exists(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}
bool IsDir(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::pair<std::string, std::string>> Filters(LPCSTR f) {
    std::vector<std::pair<std::string, std::string>> out;
    while (f && *f) {
        std::string name = f;
        f += name.size() + 1;
        std::string pattern = *f ? f : "*.*";
        if (*f) f += pattern.size() + 1;
        out.push_back({name, pattern});
    }
    return out;
}

const DLGITEMTEMPLATE kFileItems[] = {
    {"STATIC", "File &Name:", stc3, WS_VISIBLE | SS_LEFT, 6, 6, 76, 9},
    {"EDIT", "", edt1, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 6, 16, 90, 12},
    {"LISTBOX", "", lst1, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 6, 32, 90, 68},
    {"STATIC", "&Directories:", 0xFFFF, WS_VISIBLE | SS_LEFT, 110, 6, 92, 9},
    {"STATIC", "", stc1, WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 110, 18, 92, 9},
    {"LISTBOX", "", lst2, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY, 110, 32, 92, 68},
    {"STATIC", "List Files of &Type:", stc2, WS_VISIBLE | SS_LEFT, 6, 104, 90, 9},
    {"COMBOBOX", "", cmb1, WS_VISIBLE | WS_BORDER | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 6, 114, 90, 36},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 208, 6, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 208, 24, 50, 14},
    {"BUTTON", "&Help", pshHelp, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 208, 46, 50, 14},
    {"BUTTON", "&Read Only", chx1, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 208, 68, 50, 12},
};
const DLGTEMPLATE kFileTemplate{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                                36,
                                24,
                                264,
                                134,
                                "Open",
                                "MS Sans Serif",
                                8,
                                kFileItems};

struct FileRun {
    OPENFILENAME* ofn;
    bool save;
    std::string dir;
    std::string pattern;
    bool hookReady = false;  // the hook hears nothing before its WM_INITDIALOG
};

UINT FileOkMessage() { return RegisterWindowMessage(FILEOKSTRING); }

void Fill(HWND dlg, FileRun& run) {
    SendDlgItemMessage(dlg, lst1, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(dlg, lst2, LB_RESETCONTENT, 0, 0);
    std::string listPattern = run.dir + "/" + run.pattern;
    SendDlgItemMessage(dlg, lst1, LB_DIR, 0, reinterpret_cast<LPARAM>(listPattern.c_str()));
    std::string all = run.dir + "/*";
    SendDlgItemMessage(dlg, lst2, LB_DIR, DDL_DIRECTORY | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>(all.c_str()));
    SetDlgItemText(dlg, stc1, run.dir.c_str());
}

// Checks the name typed as COMMDLG checked it; true when the dialog may end.
bool Accept(HWND dlg, FileRun& run) {
    OPENFILENAME* ofn = run.ofn;
    char typed[1024];
    GetDlgItemText(dlg, edt1, typed, sizeof typed);
    std::string name = typed;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) return false;
    if (name.find_first_of("*?") != std::string::npos) {
        run.pattern = name;
        Fill(dlg, run);
        return false;
    }
    std::string path = name[0] == '/' ? name : run.dir + "/" + name;
    if (IsDir(path)) {
        run.dir = path;
        SetDlgItemText(dlg, edt1, run.pattern.c_str());
        Fill(dlg, run);
        return false;
    }
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    bool hasExt = dot != std::string::npos && dot > slash;
    if (!hasExt && ofn->lpstrDefExt && *ofn->lpstrDefExt && !(ofn->Flags & OFN_NOVALIDATE))
        path += std::string(".") + ofn->lpstrDefExt;
    char caption[128];
    GetWindowText(dlg, caption, sizeof caption);
    std::string dir = path.substr(0, path.find_last_of('/'));
    if ((ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !dir.empty() && !IsDir(dir)) {
        MessageBox(dlg, (path + "\nPath does not exist.\nPlease verify the correct path was given.").c_str(), caption,
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    bool exists = Exists(path);
    if (!exists && (ofn->Flags & OFN_FILEMUSTEXIST)) {
        MessageBox(dlg, (path + "\nFile not found.\nPlease verify the correct filename was given.").c_str(), caption,
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (!exists && (ofn->Flags & OFN_CREATEPROMPT)) {
        if (MessageBox(dlg, (path + "\nThis file does not exist.\nDo you want to create it?").c_str(), caption,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
    }
    if (exists && run.save && (ofn->Flags & OFN_OVERWRITEPROMPT)) {
        if (MessageBox(dlg, (path + "\nThis file already exists.\n\nReplace existing file?").c_str(), caption,
                       MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return false;
    }
    size_t base = path.find_last_of('/') + 1;
    size_t ext = path.find_last_of('.');
    ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
    std::string extension = ext != std::string::npos && ext >= base ? path.substr(ext + 1) : "";
    if (ofn->lpstrDefExt && lstrcmpi(extension.c_str(), ofn->lpstrDefExt) != 0) ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    if (!ofn->lpstrFile || ofn->nMaxFile <= path.size()) {
        g_error = FNERR_BUFFERTOOSMALL;
        if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
            WORD need = static_cast<WORD>(path.size() + 1);
            std::memcpy(ofn->lpstrFile, &need, sizeof need);
        }
        EndDialog(dlg, IDABORT);
        return false;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    ofn->nFileOffset = static_cast<UINT>(base);
    ofn->nFileExtension = static_cast<UINT>(extension.empty() ? path.size() : ext + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle)
        lstrcpyn(ofn->lpstrFileTitle, path.c_str() + base, static_cast<int>(ofn->nMaxFileTitle));
    if (!(ofn->Flags & OFN_HIDEREADONLY) && IsDlgButtonChecked(dlg, chx1)) ofn->Flags |= OFN_READONLY;
    // The hook may still refuse the name.
    if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook &&
        ofn->lpfnHook(dlg, FileOkMessage(), 0, reinterpret_cast<LPARAM>(ofn)))
        return false;
    return true;
}

BOOL FileProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    FileRun* run = msg == WM_INITDIALOG ? reinterpret_cast<FileRun*>(lParam)
                                        : reinterpret_cast<FileRun*>(GetWindowLong(dlg, DWL_USER));
    if (msg == WM_INITDIALOG) {
        SetWindowLong(dlg, DWL_USER, lParam);
        OPENFILENAME* ofn = run->ofn;
        win::SetDialogAnswerControl(dlg, edt1);
        win::SetDialogKind(dlg, run->save ? "GetSaveFileName" : "GetOpenFileName");
        if (ofn->lpstrTitle) SetWindowText(dlg, ofn->lpstrTitle);
        auto filters = Filters(ofn->lpstrFilter);
        for (auto& f : filters)
            SendDlgItemMessage(dlg, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
        size_t index = ofn->nFilterIndex ? ofn->nFilterIndex - 1 : 0;
        run->pattern = index < filters.size() ? filters[index].second : "*.*";
        SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        std::string initial = ofn->lpstrFile && *ofn->lpstrFile ? ofn->lpstrFile : run->pattern;
        SetDlgItemText(dlg, edt1, initial.c_str());
        if (ofn->Flags & OFN_HIDEREADONLY)
            if (HWND h = GetDlgItem(dlg, chx1)) ShowWindow(h, SW_HIDE);
        if (!(ofn->Flags & OFN_SHOWHELP))
            if (HWND h = GetDlgItem(dlg, pshHelp)) ShowWindow(h, SW_HIDE);
        if (ofn->Flags & OFN_READONLY) CheckDlgButton(dlg, chx1, 1);
        Fill(dlg, *run);
        run->hookReady = true;
        if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook)
            return ofn->lpfnHook(dlg, msg, wParam, reinterpret_cast<LPARAM>(ofn)) ? TRUE : FALSE;
        return TRUE;
    }
    if (!run) return FALSE;
    OPENFILENAME* ofn = run->ofn;
    if (run->hookReady && (ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook && ofn->lpfnHook(dlg, msg, wParam, lParam))
        return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    switch (wParam) {
    case IDOK:
        if (Accept(dlg, *run)) EndDialog(dlg, IDOK);
        return TRUE;
    case IDCANCEL:
        EndDialog(dlg, IDCANCEL);
        return TRUE;
    case lst1:
        if (HIWORD(static_cast<DWORD>(lParam)) == LBN_SELCHANGE || HIWORD(static_cast<DWORD>(lParam)) == LBN_DBLCLK) {
            char buf[260];
            LRESULT i = SendDlgItemMessage(dlg, lst1, LB_GETCURSEL, 0, 0);
            if (i >= 0 &&
                SendDlgItemMessage(dlg, lst1, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf)) >= 0)
                SetDlgItemText(dlg, edt1, buf);
            if (HIWORD(static_cast<DWORD>(lParam)) == LBN_DBLCLK && Accept(dlg, *run)) EndDialog(dlg, IDOK);
        }
        return TRUE;
    case cmb1:
        if (HIWORD(static_cast<DWORD>(lParam)) == CBN_SELCHANGE) {
            auto filters = Filters(ofn->lpstrFilter);
            size_t i = static_cast<size_t>(SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0));
            if (i < filters.size()) {
                run->pattern = filters[i].second;
                ofn->nFilterIndex = static_cast<DWORD>(i + 1);
                SetDlgItemText(dlg, edt1, run->pattern.c_str());
                Fill(dlg, *run);
            }
        }
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL RunFileDialog(OPENFILENAME* ofn, bool save) {
    g_error = 0;
    if (!ofn || ofn->lStructSize < sizeof(OPENFILENAME)) {
        g_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    const DLGTEMPLATE* tmpl = &kFileTemplate;
    DLGTEMPLATE own;
    if (ofn->Flags & OFN_ENABLETEMPLATE) {
        tmpl = static_cast<const DLGTEMPLATE*>(win::FindResourceData(ofn->hInstance, RT_DIALOG, ofn->lpTemplateName));
        if (!tmpl) {
            g_error = CDERR_FINDRESFAILURE;
            return FALSE;
        }
    } else {
        own = kFileTemplate;
        own.caption = save ? "Save As" : "Open";
        tmpl = &own;
    }
    FileRun run{ofn, save, {}, "*.*"};
    char cwd[1024];
    run.dir =
        ofn->lpstrInitialDir && *ofn->lpstrInitialDir ? ofn->lpstrInitialDir : (getcwd(cwd, sizeof cwd) ? cwd : ".");
    int r = DialogBoxIndirectParam(ofn->hInstance, tmpl, ofn->hwndOwner, FileProc, reinterpret_cast<LPARAM>(&run));
    if (r == -1) g_error = CDERR_DIALOGFAILURE;
    return r == IDOK ? TRUE : FALSE;
}

// ---------------------------------------------------------------- font
const DLGITEMTEMPLATE kFontItems[] = {
    {"STATIC", "&Font:", stc1, WS_VISIBLE | SS_LEFT, 6, 3, 40, 9},
    {"COMBOBOX", "", cmb1, WS_VISIBLE | WS_TABSTOP | CBS_SIMPLE | CBS_SORT | WS_VSCROLL, 6, 13, 94, 54},
    {"STATIC", "Font St&yle:", stc2, WS_VISIBLE | SS_LEFT, 108, 3, 44, 9},
    {"COMBOBOX", "", cmb2, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 108, 13, 64, 54},
    {"STATIC", "&Size:", stc3, WS_VISIBLE | SS_LEFT, 179, 3, 30, 9},
    {"COMBOBOX", "", cmb3, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 179, 13, 32, 54},
    {"BUTTON", "Stri&keout", chx1, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 80, 49, 10},
    {"BUTTON", "&Underline", chx2, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 94, 51, 10},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 218, 6, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 218, 23, 40, 14},
    {"STATIC", "AaBbYyZz", stc5, WS_VISIBLE | SS_CENTER, 110, 80, 100, 30},
};
const DLGTEMPLATE kFontTemplate{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                                13,
                                54,
                                264,
                                122,
                                "Font",
                                "MS Sans Serif",
                                8,
                                kFontItems};

BOOL FontProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* cf = msg == WM_INITDIALOG ? reinterpret_cast<CHOOSEFONT*>(lParam)
                                    : reinterpret_cast<CHOOSEFONT*>(GetWindowLong(dlg, DWL_USER));
    if (msg == WM_INITDIALOG) {
        SetWindowLong(dlg, DWL_USER, lParam);
        win::SetDialogAnswerControl(dlg, cmb1);
        win::SetDialogKind(dlg, "ChooseFont");
        for (const char* f : {"Arial", "Courier New", "MS Sans Serif", "System", "Times New Roman"})
            SendDlgItemMessage(dlg, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f));
        for (const char* s : {"Regular", "Italic", "Bold", "Bold Italic"})
            SendDlgItemMessage(dlg, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        for (const char* s : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "24"})
            SendDlgItemMessage(dlg, cmb3, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        int size = 10, style = 0;
        if ((cf->Flags & CF_INITTOLOGFONTSTRUCT) && cf->lpLogFont) {
            SetDlgItemText(dlg, cmb1, cf->lpLogFont->lfFaceName);
            if (cf->lpLogFont->lfHeight) size = (std::abs(cf->lpLogFont->lfHeight) * 72 + 48) / 96;
            style = (cf->lpLogFont->lfWeight >= FW_BOLD ? 2 : 0) + (cf->lpLogFont->lfItalic ? 1 : 0);
            CheckDlgButton(dlg, chx1, cf->lpLogFont->lfStrikeOut ? 1 : 0);
            CheckDlgButton(dlg, chx2, cf->lpLogFont->lfUnderline ? 1 : 0);
        }
        SendDlgItemMessage(dlg, cmb2, CB_SETCURSEL, static_cast<WPARAM>(style), 0);
        SetDlgItemInt(dlg, cmb3, static_cast<UINT>(size), FALSE);
        if (!(cf->Flags & CF_EFFECTS))
            for (WORD id : {chx1, chx2})
                if (HWND h = GetDlgItem(dlg, id)) ShowWindow(h, SW_HIDE);
        if ((cf->Flags & CF_ENABLEHOOK) && cf->lpfnHook) return cf->lpfnHook(dlg, msg, wParam, lParam) ? TRUE : FALSE;
        return TRUE;
    }
    if (!cf) return FALSE;
    if ((cf->Flags & CF_ENABLEHOOK) && cf->lpfnHook && cf->lpfnHook(dlg, msg, wParam, lParam)) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    if (wParam == IDOK) {
        char face[LF_FACESIZE];
        GetDlgItemText(dlg, cmb1, face, sizeof face);
        if (!face[0]) return TRUE;
        BOOL ok = FALSE;
        UINT size = GetDlgItemInt(dlg, cmb3, &ok, FALSE);
        if (!ok || size == 0) size = 10;
        int style = static_cast<int>(SendDlgItemMessage(dlg, cmb2, CB_GETCURSEL, 0, 0));
        if (cf->lpLogFont) {
            LOGFONT& lf = *cf->lpLogFont;
            lstrcpyn(lf.lfFaceName, face, LF_FACESIZE);
            lf.lfHeight = static_cast<int16_t>(-static_cast<int>((size * 96 + 36) / 72));
            lf.lfWidth = 0;
            lf.lfWeight = static_cast<int16_t>(style >= 2 ? FW_BOLD : FW_NORMAL);
            lf.lfItalic = static_cast<BYTE>(style == 1 || style == 3);
            lf.lfStrikeOut = static_cast<BYTE>(IsDlgButtonChecked(dlg, chx1) ? 1 : 0);
            lf.lfUnderline = static_cast<BYTE>(IsDlgButtonChecked(dlg, chx2) ? 1 : 0);
        }
        cf->iPointSize = static_cast<int16_t>(size * 10);
        cf->nFontType = 0x2000;  // SCREEN_FONTTYPE
        EndDialog(dlg, IDOK);
        return TRUE;
    }
    if (wParam == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------- print
const DLGITEMTEMPLATE kPrintItems[] = {
    {"STATIC", "Printer: PDF Printer", stc1, WS_VISIBLE | SS_LEFT, 6, 6, 180, 9},
    {"STATIC", "&Copies:", stc2, WS_VISIBLE | SS_LEFT, 6, 22, 40, 9},
    {"EDIT", "1", edt3, WS_VISIBLE | WS_BORDER | WS_TABSTOP, 50, 20, 24, 12},
    {"BUTTON", "&All", rad1, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 6, 40, 60, 10},
    {"BUTTON", "&Pages", rad3, WS_VISIBLE | BS_AUTORADIOBUTTON, 6, 54, 40, 10},
    {"EDIT", "", edt1, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP, 50, 52, 24, 12},
    {"EDIT", "", edt2, WS_VISIBLE | WS_BORDER | WS_TABSTOP, 84, 52, 24, 12},
    {"STATIC", "Print to &file:", stc3, WS_VISIBLE | SS_LEFT, 6, 72, 60, 9},
    {"EDIT", "", edt3 + 1, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 70, 70, 120, 12},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 200, 6, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 200, 24, 40, 14},
};
const DLGTEMPLATE kPrintTemplate{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                                 36,
                                 52,
                                 246,
                                 90,
                                 "Print",
                                 "MS Sans Serif",
                                 8,
                                 kPrintItems};

HGLOBAL MakeDevNames(const std::string& output) {
    std::string driver = kPrinterDriver, device = kPrinterDevice;
    size_t size = sizeof(DEVNAMES) + driver.size() + device.size() + output.size() + 3;
    HGLOBAL h = GlobalAlloc(GHND, static_cast<DWORD>(size));
    auto* p = static_cast<char*>(GlobalLock(h));
    if (!p) return h;
    DEVNAMES dn{};
    dn.wDriverOffset = sizeof(DEVNAMES);
    dn.wDeviceOffset = static_cast<WORD>(dn.wDriverOffset + driver.size() + 1);
    dn.wOutputOffset = static_cast<WORD>(dn.wDeviceOffset + device.size() + 1);
    dn.wDefault = 1;
    std::memcpy(p, &dn, sizeof dn);
    std::memcpy(p + dn.wDriverOffset, driver.c_str(), driver.size() + 1);
    std::memcpy(p + dn.wDeviceOffset, device.c_str(), device.size() + 1);
    std::memcpy(p + dn.wOutputOffset, output.c_str(), output.size() + 1);
    GlobalUnlock(h);
    return h;
}

BOOL PrintProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* pd = msg == WM_INITDIALOG ? reinterpret_cast<PRINTDLG*>(lParam)
                                    : reinterpret_cast<PRINTDLG*>(GetWindowLong(dlg, DWL_USER));
    if (msg == WM_INITDIALOG) {
        SetWindowLong(dlg, DWL_USER, lParam);
        win::SetDialogAnswerControl(dlg, edt3 + 1);
        win::SetDialogKind(dlg, (pd->Flags & PD_PRINTSETUP) ? "PrintSetup" : "PrintDlg");
        if (pd->Flags & PD_PRINTSETUP) SetWindowText(dlg, "Print Setup");
        SetDlgItemInt(dlg, edt3, pd->nCopies ? pd->nCopies : 1, FALSE);
        CheckRadioButton(dlg, rad1, rad3, (pd->Flags & PD_PAGENUMS) ? rad3 : rad1);
        if (pd->Flags & PD_PAGENUMS) {
            SetDlgItemInt(dlg, edt1, pd->nFromPage, FALSE);
            SetDlgItemInt(dlg, edt2, pd->nToPage, FALSE);
        }
        COMMDLGHOOKPROC hook = (pd->Flags & PD_PRINTSETUP)
                                   ? ((pd->Flags & PD_ENABLESETUPHOOK) ? pd->lpfnSetupHook : nullptr)
                                   : ((pd->Flags & PD_ENABLEPRINTHOOK) ? pd->lpfnPrintHook : nullptr);
        if (hook) return hook(dlg, msg, wParam, lParam) ? TRUE : FALSE;
        return TRUE;
    }
    if (!pd || msg != WM_COMMAND) return FALSE;
    if (wParam == IDOK) {
        BOOL ok = FALSE;
        UINT copies = GetDlgItemInt(dlg, edt3, &ok, FALSE);
        pd->nCopies = ok && copies ? copies : 1;
        if (IsDlgButtonChecked(dlg, rad3)) {
            pd->Flags |= PD_PAGENUMS;
            UINT from = GetDlgItemInt(dlg, edt1, &ok, FALSE);
            if (ok) pd->nFromPage = from;
            UINT to = GetDlgItemInt(dlg, edt2, &ok, FALSE);
            if (ok) pd->nToPage = to;
        } else {
            pd->Flags &= ~(PD_PAGENUMS | PD_SELECTION);
        }
        EndDialog(dlg, IDOK);
        return TRUE;
    }
    if (wParam == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

extern "C" {

BOOL GetOpenFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return RunFileDialog(ofn, true); }

int GetFileTitle(LPCSTR path, LPSTR buf, WORD size) {
    if (!path) return -1;
    const char* slash = std::strrchr(path, '/');
    const char* title = slash ? slash + 1 : path;
    int need = static_cast<int>(std::strlen(title)) + 1;
    if (!buf || size < need) return need;
    std::memcpy(buf, title, static_cast<size_t>(need));
    return 0;
}

BOOL ChooseFont(CHOOSEFONT* cf) {
    g_error = 0;
    if (!cf || cf->lStructSize < sizeof(CHOOSEFONT)) {
        g_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    const DLGTEMPLATE* tmpl = &kFontTemplate;
    if (cf->Flags & CF_ENABLETEMPLATE) {
        tmpl = static_cast<const DLGTEMPLATE*>(win::FindResourceData(cf->hInstance, RT_DIALOG, cf->lpTemplateName));
        if (!tmpl) {
            g_error = CDERR_FINDRESFAILURE;
            return FALSE;
        }
    }
    return DialogBoxIndirectParam(cf->hInstance, tmpl, cf->hwndOwner, FontProc, reinterpret_cast<LPARAM>(cf)) == IDOK;
}

BOOL PrintDlg(PRINTDLG* pd) {
    g_error = 0;
    if (!pd || pd->lStructSize < sizeof(PRINTDLG)) {
        g_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    std::string output;
    if (!(pd->Flags & PD_RETURNDEFAULT)) {
        // The output file comes back through the dialog's record.
        static std::string chosen;
        chosen.clear();
        DLGPROC proc = [](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) -> BOOL {
            if (msg == WM_COMMAND && wParam == IDOK) {
                char file[512];
                GetDlgItemText(dlg, edt3 + 1, file, sizeof file);
                chosen = file;
            }
            return PrintProc(dlg, msg, wParam, lParam);
        };
        if (DialogBoxIndirectParam(pd->hInstance, &kPrintTemplate, pd->hwndOwner, proc, reinterpret_cast<LPARAM>(pd)) !=
            IDOK)
            return FALSE;
        output = chosen;
    }
    if (output.empty()) output = win::TempDirectory() + "/print.pdf";
    if (pd->hDevNames) GlobalFree(pd->hDevNames);
    pd->hDevNames = MakeDevNames(output);
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC))
        pd->hDC = CreateDC(kPrinterDriver, kPrinterDevice, output.c_str(), nullptr);
    return TRUE;
}

HWND FindText(FINDREPLACE* fr) {
    g_error = 0;
    if (!fr || !fr->lpstrFindWhat || !fr->wFindWhatLen) {
        g_error = FRERR_BUFFERLENGTHZERO;
        return 0;
    }
    static const DLGITEMTEMPLATE items[] = {
        {"STATIC", "Fi&nd What:", stc1, WS_VISIBLE | SS_LEFT, 4, 8, 42, 8},
        {"EDIT", "", edt1, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 47, 7, 128, 12},
        {"BUTTON", "Match &Case", chx2, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 26, 64, 12},
        {"BUTTON", "&Find Next", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 182, 5, 50, 14},
        {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 182, 23, 50, 14},
    };
    static const DLGTEMPLATE tmpl{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                                  30,
                                  73,
                                  236,
                                  44,
                                  "Find",
                                  "MS Sans Serif",
                                  8,
                                  items};
    DLGPROC proc = [](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) -> BOOL {
        auto* f = msg == WM_INITDIALOG ? reinterpret_cast<FINDREPLACE*>(lParam)
                                       : reinterpret_cast<FINDREPLACE*>(GetWindowLong(dlg, DWL_USER));
        if (msg == WM_INITDIALOG) {
            SetWindowLong(dlg, DWL_USER, lParam);
            SetDlgItemText(dlg, edt1, f->lpstrFindWhat);
            CheckDlgButton(dlg, chx2, (f->Flags & FR_MATCHCASE) ? 1 : 0);
            return TRUE;
        }
        if (!f || msg != WM_COMMAND || (wParam != IDOK && wParam != IDCANCEL)) return FALSE;
        GetDlgItemText(dlg, edt1, f->lpstrFindWhat, static_cast<int>(f->wFindWhatLen));
        f->Flags &= ~(FR_FINDNEXT | FR_DIALOGTERM | FR_MATCHCASE);
        f->Flags |= (wParam == IDOK ? FR_FINDNEXT : FR_DIALOGTERM) | (IsDlgButtonChecked(dlg, chx2) ? FR_MATCHCASE : 0);
        SendMessage(f->hwndOwner, RegisterWindowMessage(FINDMSGSTRING), 0, reinterpret_cast<LPARAM>(f));
        if (wParam == IDCANCEL) DestroyWindow(dlg);
        return TRUE;
    };
    return CreateDialogIndirectParam(fr->hInstance, &tmpl, fr->hwndOwner, proc, reinterpret_cast<LPARAM>(fr));
}

HWND ReplaceText(FINDREPLACE* fr) {
    if (!fr || !fr->lpstrReplaceWith) {
        g_error = FRERR_BUFFERLENGTHZERO;
        return 0;
    }
    return FindText(fr);
}

DWORD CommDlgExtendedError() { return g_error; }

}  // extern "C"
