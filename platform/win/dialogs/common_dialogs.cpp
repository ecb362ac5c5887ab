// The common dialogs on the dialog manager: open and save file (filters,
// default extension, must-exist, create and overwrite prompts, hook and
// custom template), font (faces from the font enumerator), print, and
// find/replace, with COMMDLG's control ids.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dialog_internal.h"
#include "kv/ascii.h"
#include "win/commdlg.h"
#include "win/print.h"

namespace {

// Runs the dialogs from built-in or caller templates, each with a dialog procedure that fills the
// controls at WM_INITDIALOG and writes the answers into the caller's record. The record, or for
// files a FileRun around it, travels as the init parameter and is kept in DWL_USER for later
// messages. The file, font and print dialogs are modal, so their data can live in the calling
// function; the find dialog is modeless and reports to its owner by message. This value holds the
// last failure for CommDlgExtendedError.
DWORD g_error = 0;

// A directory does not count as an existing file, so the prompts in Accept concern files; IsDir
// answers for directories.
bool Exists(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}
bool IsDir(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Splits a list of zero-terminated name and pattern pairs that ends with an empty string.
// "Text\0*.txt\0All\0*.*\0\0" gives two pairs. A last name without a pattern gets "*.*"; the
// pointer then stays on the terminator, which ends the loop. A null list gives no pairs.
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
// RunFileDialog shows a copy of this with the right caption, so the constant is never changed.
// FileProc and Accept find the controls by their ids, and a caller's template must use the same
// ids to work with them.
const DLGTEMPLATE kFileTemplate{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                                36,
                                24,
                                264,
                                134,
                                "Open",
                                "MS Sans Serif",
                                8,
                                kFileItems};

// What one run of the file dialog knows beyond the caller's record. It lives on the stack of
// RunFileDialog, which does not return until the dialog has ended, so the pointer in DWL_USER
// stays valid.
struct FileRun {
    OPENFILENAME* ofn;
    bool save;
    // The directory being listed. Accept puts it before a relative name and replaces it when a
    // directory is typed.
    std::string dir;
    // The wildcard for the file list, taken from the chosen filter or typed into the name box.
    std::string pattern;
    bool hookReady = false;  // the hook hears nothing before its WM_INITDIALOG
};

// Registering the same string again returns the same number, so the hook can compare against its
// own registration and no value need be stored here.
UINT FileOkMessage() { return RegisterWindowMessage(FILEOKSTRING); }

void Fill(HWND dlg, FileRun& run) {
    // LB_DIR adds to what a list holds, so both lists are emptied first.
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
    // A name with a wildcard is a request to list, not an answer: it becomes the new pattern and
    // the dialog stays open.
    if (name.find_first_of("*?") != std::string::npos) {
        run.pattern = name;
        Fill(dlg, run);
        return false;
    }
    // A leading slash makes the name absolute. Otherwise it is joined to the listed directory:
    // "maps" in "/data" gives "/data/maps". Either way the path has a slash, which the searches
    // below count on.
    std::string path = name[0] == '/' ? name : run.dir + "/" + name;
    // Naming a directory moves the listing there. The name box gets the pattern back, so that a
    // second OK does not apply the same name again.
    if (IsDir(path)) {
        run.dir = path;
        SetDlgItemText(dlg, edt1, run.pattern.c_str());
        Fill(dlg, run);
        return false;
    }
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot counts only after the last slash. In "/data.v2/readme" the dot is at 5 and the slash
    // at 8, so there is no extension, and a default of "txt" makes it "/data.v2/readme.txt".
    bool hasExt = dot != std::string::npos && dot > slash;
    if (!hasExt && ofn->lpstrDefExt && *ofn->lpstrDefExt && !(ofn->Flags & OFN_NOVALIDATE))
        path += std::string(".") + ofn->lpstrDefExt;
    char caption[128];
    GetWindowText(dlg, caption, sizeof caption);
    std::string dir = path.substr(0, path.find_last_of('/'));
    // The directory is tested before the file so that the message names the real cause. For a file
    // in the root, such as "/readme", the directory part is empty and needs no test.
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
    // Reached for a missing file only when OFN_FILEMUSTEXIST is not set, as that flag has already
    // refused it. Any answer but Yes keeps the dialog open.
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
    // Worked out again, since the default extension may have been added. For "/data/readme.txt"
    // base is 6 and ext is 12.
    size_t base = path.find_last_of('/') + 1;
    size_t ext = path.find_last_of('.');
    // The record is both input and output, so the flag may be left from an earlier run and is
    // cleared before it is decided anew.
    ofn->Flags &= ~OFN_EXTENSIONDIFFERENT;
    std::string extension = ext != std::string::npos && ext >= base ? path.substr(ext + 1) : "";
    if (ofn->lpstrDefExt && lstrcmpi(extension.c_str(), ofn->lpstrDefExt) != 0) ofn->Flags |= OFN_EXTENSIONDIFFERENT;
    // The closing zero needs room too: a path of 16 characters needs nMaxFile to be at least 17.
    if (!ofn->lpstrFile || ofn->nMaxFile <= path.size()) {
        g_error = FNERR_BUFFERTOOSMALL;
        if (ofn->lpstrFile && ofn->nMaxFile >= 2) {
            // The caller learns the size it needs, closing zero included, from the first two bytes
            // of its own buffer; that is why at least two bytes are required.
            WORD need = static_cast<WORD>(path.size() + 1);
            std::memcpy(ofn->lpstrFile, &need, sizeof need);
        }
        // The dialog ends here with IDABORT, which RunFileDialog turns into FALSE. Returning false
        // keeps the caller from ending it a second time with IDOK.
        EndDialog(dlg, IDABORT);
        return false;
    }
    // The results are stored before the hook is asked, so that it can read the final name from the
    // record. If it refuses, the dialog stays open and the next OK writes them again.
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    ofn->nFileOffset = static_cast<UINT>(base);
    // The offset of the first character after the dot, 13 for "/data/readme.txt". Without an
    // extension it points at the closing zero, so reading from there gives an empty string.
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
    // At WM_INITDIALOG the pointer comes in lParam, and later from DWL_USER. Messages sent before
    // that find no pointer there, which the null test further down handles.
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
        // The caller counts filters from 1, and 0 is taken as the first one: 2 gives index 1. An
        // index past the list falls back to the "*.*" pattern.
        size_t index = ofn->nFilterIndex ? ofn->nFilterIndex - 1 : 0;
        run->pattern = index < filters.size() ? filters[index].second : "*.*";
        SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        // A name already in the caller's buffer is offered as the answer; without one the box
        // shows the pattern, and pressing OK then just lists again.
        std::string initial = ofn->lpstrFile && *ofn->lpstrFile ? ofn->lpstrFile : run->pattern;
        SetDlgItemText(dlg, edt1, initial.c_str());
        if (ofn->Flags & OFN_HIDEREADONLY)
            if (HWND h = GetDlgItem(dlg, chx1)) ShowWindow(h, SW_HIDE);
        if (!(ofn->Flags & OFN_SHOWHELP))
            if (HWND h = GetDlgItem(dlg, pshHelp)) ShowWindow(h, SW_HIDE);
        if (ofn->Flags & OFN_READONLY) CheckDlgButton(dlg, chx1, 1);
        Fill(dlg, *run);
        // Set once the controls are filled, so messages caused by the setup above do not reach the
        // hook before its own WM_INITDIALOG.
        run->hookReady = true;
        if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook)
            return ofn->lpfnHook(dlg, msg, wParam, reinterpret_cast<LPARAM>(ofn)) ? TRUE : FALSE;
        return TRUE;
    }
    if (!run) return FALSE;
    OPENFILENAME* ofn = run->ofn;
    // The hook sees each later message first, and a nonzero answer ends its handling here.
    if (run->hookReady && (ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook && ofn->lpfnHook(dlg, msg, wParam, lParam))
        return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    // In this form of WM_COMMAND, wParam is the control id, while the notification code is in the
    // high word of lParam.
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
            // The file name was copied to the name box just above, so a double click is accepted
            // by the same checks as a typed name and OK.
            if (HIWORD(static_cast<DWORD>(lParam)) == LBN_DBLCLK && Accept(dlg, *run)) EndDialog(dlg, IDOK);
        }
        return TRUE;
    case cmb1:
        if (HIWORD(static_cast<DWORD>(lParam)) == CBN_SELCHANGE) {
            auto filters = Filters(ofn->lpstrFilter);
            // With no selection the result is negative and becomes a huge size_t, so the range
            // test below rejects it.
            size_t i = static_cast<size_t>(SendDlgItemMessage(dlg, cmb1, CB_GETCURSEL, 0, 0));
            if (i < filters.size()) {
                run->pattern = filters[i].second;
                // Written back counting from 1, so the caller can see which filter was last
                // chosen.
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
    // Declared outside the branch because tmpl may point to it until the dialog has ended.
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
    // A result of -1 means the dialog could not be run. Cancel gives FALSE too but leaves the
    // error at 0, which is how a caller tells the two apart.
    if (r == -1) g_error = CDERR_DIALOGFAILURE;
    return r == IDOK ? TRUE : FALSE;
}

// ---------------------------------------------------------------- font
// The faces come from the font enumerator; choosing a face refills the styles
// and sizes it has, and the sample shows the font the boxes name as they
// change (with CF_EFFECTS also struck out, underlined and in its colour).
const DLGITEMTEMPLATE kFontItems[] = {
    {"STATIC", "&Font:", stc1, WS_VISIBLE | SS_LEFT, 6, 3, 40, 9},
    {"COMBOBOX", "", cmb1, WS_VISIBLE | WS_TABSTOP | CBS_SIMPLE | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL, 6, 13, 94,
     54},
    {"STATIC", "Font St&yle:", stc2, WS_VISIBLE | SS_LEFT, 108, 3, 44, 9},
    {"COMBOBOX", "", cmb2, WS_VISIBLE | WS_TABSTOP | CBS_SIMPLE | WS_VSCROLL, 108, 13, 64, 54},
    {"STATIC", "&Size:", stc3, WS_VISIBLE | SS_LEFT, 179, 3, 30, 9},
    {"COMBOBOX", "", cmb3, WS_VISIBLE | WS_TABSTOP | CBS_SIMPLE | WS_VSCROLL, 179, 13, 32, 54},
    {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 218, 6, 40, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 218, 23, 40, 14},
    {"BUTTON", "Effects", grp1, WS_VISIBLE | BS_GROUPBOX | WS_GROUP, 6, 72, 84, 64},
    {"BUTTON", "Stri&keout", chx1, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 82, 49, 10},
    {"BUTTON", "&Underline", chx2, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 94, 51, 10},
    {"STATIC", "&Color:", stc4, WS_VISIBLE | SS_LEFT, 10, 108, 30, 9},
    {"COMBOBOX", "", cmb4,
     WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL, 10, 118, 74, 100},
    {"BUTTON", "Sample", grp2, WS_VISIBLE | BS_GROUPBOX | WS_GROUP, 98, 72, 160, 49},
    {"STATIC", "AaBbYyZz", stc5, WS_VISIBLE | SS_CENTER | SS_NOPREFIX, 104, 81, 149, 37},
};
const DLGTEMPLATE kFontTemplate{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                                13,
                                54,
                                264,
                                142,
                                "Font",
                                "MS Sans Serif",
                                8,
                                kFontItems};

// The sizes offered for a scalable face, in points.
constexpr int kScalableSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

struct FontColor {
    const char* name;
    COLORREF color;
};
// Black stands first on purpose for the fallback: the colour box in the built-in template is
// unsorted, so its entry 0 is the first one here, and InitFontDialog selects entry 0 for a colour
// not listed.
constexpr FontColor kFontColors[] = {
    {"Black", RGB(0, 0, 0)},       {"Maroon", RGB(128, 0, 0)},    {"Green", RGB(0, 128, 0)},
    {"Olive", RGB(128, 128, 0)},   {"Navy", RGB(0, 0, 128)},      {"Purple", RGB(128, 0, 128)},
    {"Teal", RGB(0, 128, 128)},    {"Gray", RGB(128, 128, 128)},  {"Silver", RGB(192, 192, 192)},
    {"Red", RGB(255, 0, 0)},       {"Lime", RGB(0, 255, 0)},      {"Yellow", RGB(255, 255, 0)},
    {"Blue", RGB(0, 0, 255)},      {"Fuchsia", RGB(255, 0, 255)}, {"Aqua", RGB(0, 255, 255)},
    {"White", RGB(255, 255, 255)},
};

// One run of the dialog: its record, the sample's font and the sample
// control's own procedure.
struct FontRun {
    // Belongs to the caller of ChooseFont and is never freed here.
    CHOOSEFONT* cf = nullptr;
    // Owned by this run: UpdateSample deletes it when it makes the next one, and WM_DESTROY
    // deletes the last.
    HFONT sample = 0;
    // Saved before SampleProc takes the control over. It still handles what SampleProc does not,
    // and is put back at WM_DESTROY.
    WNDPROC sampleProc = nullptr;
    int points = 10;  // the sample's size while the size box holds no number
};

// Keyed by dialog, because DWL_USER already holds the caller's record and SampleProc can reach its
// run through the parent window. A map keeps references to an entry valid while others are added,
// so a FontRun& survives a second dialog being opened.
std::map<HWND, FontRun>& FontRuns() {
    static std::map<HWND, FontRun> runs;
    return runs;
}

int ScreenPixelsPerInch() {
    HDC dc = GetDC(0);
    int ppi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(0, dc);
    // Callers divide by this value, so a device that reports 0 must not pass it on.
    return ppi > 0 ? ppi : 96;
}

std::string ItemText(HWND dlg, int id) {
    char text[256] = {};
    GetDlgItemText(dlg, id, text, sizeof text);
    return text;
}

// A style's item data: the weight (low word) and 1 for italic (high word).
LPARAM StyleData(int weight, bool italic) { return static_cast<LPARAM>(MAKELONG(weight, italic ? 1 : 0)); }

// Gathers what CollectStyle learns about one face. ppi must be set before the enumeration starts,
// as bitmap sizes are converted to points with it.
struct FaceStyles {
    struct Style {
        std::string name;
        int weight;
        bool italic;
    };
    std::vector<Style> styles;
    std::vector<int> points;
    bool scalable = false;
    int ppi = 96;
};

// Called once for each font of the face; returning 1 asks for the next. A TrueType font adds a
// named style, while other fonts add a size, since those exist only at fixed heights.
int CollectStyle(const LOGFONT* lf, const TEXTMETRIC*, int type, LPARAM data) {
    auto* face = reinterpret_cast<FaceStyles*>(data);
    if (type & TRUETYPE_FONTTYPE) {
        face->scalable = true;
        // A TrueType entry is passed as an ENUMLOGFONT, whose first member is the LOGFONT, so the
        // same pointer also leads to the style name.
        const auto* elf = reinterpret_cast<const ENUMLOGFONT*>(lf);
        std::string name = elf->elfStyle[0] ? elf->elfStyle : (lf->lfWeight >= FW_SEMIBOLD ? "Bold" : "Regular");
        // Two entries with the same style name, ignoring case, would look the same in the box, so
        // the first one stays.
        for (const auto& s : face->styles)
            if (lstrcmpi(s.name.c_str(), name.c_str()) == 0) return 1;
        face->styles.push_back({name, lf->lfWeight, lf->lfItalic != 0});
    } else {
        int pixels = lf->lfHeight < 0 ? -lf->lfHeight : lf->lfHeight;
        // Half the divisor is added to round to the nearest point: 13 pixels at 96 per inch give
        // (936 + 48) / 96 = 10, where plain division would give 9.
        int pt = (pixels * 72 + face->ppi / 2) / face->ppi;
        if (std::find(face->points.begin(), face->points.end(), pt) == face->points.end()) face->points.push_back(pt);
    }
    return 1;
}

int AddFace(const LOGFONT* lf, const TEXTMETRIC*, int type, LPARAM data) {
    HWND combo = static_cast<HWND>(data);
    LRESULT at = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lf->lfFaceName));
    // The box may be sorted, so the data must go to the index that CB_ADDSTRING returned.
    // ChosenFont later takes the pitch and family from the high word.
    if (at >= 0) SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), MAKELONG(type, lf->lfPitchAndFamily));
    return 1;
}

// The weight and slant the style box names: its entry when the text is one,
// else what the words say.
void StyleOf(HWND dlg, int* weight, bool* italic) {
    std::string text = ItemText(dlg, cmb2);
    // Starting at -1 searches the whole list. The match ignores case, so "bold" typed by hand
    // still finds the entry "Bold" and its exact weight.
    LRESULT at = SendDlgItemMessage(dlg, cmb2, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) {
        auto data = static_cast<DWORD>(SendDlgItemMessage(dlg, cmb2, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        *weight = LOWORD(data);
        *italic = HIWORD(data) != 0;
        return;
    }
    // For text that is not in the list: "Semi Bold Oblique" contains "bold" and "oblique", so it
    // gives FW_BOLD and italic.
    std::string lower = kv::LowerAscii(text);
    *weight = lower.find("bold") != std::string::npos ? FW_BOLD : FW_NORMAL;
    *italic = lower.find("italic") != std::string::npos || lower.find("oblique") != std::string::npos;
}

// Fills the style and size boxes for the face the font box names, keeping
// the style and the size shown where the face has them.
void FillStylesAndSizes(HWND dlg) {
    std::string face = ItemText(dlg, cmb1);
    LRESULT at = SendDlgItemMessage(dlg, cmb1, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(face.c_str()));
    // While the box holds a face that is not listed, the styles and sizes already shown are kept.
    if (at < 0) return;
    char listed[LF_FACESIZE] = {};
    // The list's own spelling is used for the enumeration, as the typed text may differ from it in
    // case.
    SendDlgItemMessage(dlg, cmb1, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(listed));
    FaceStyles found;
    found.ppi = ScreenPixelsPerInch();
    EnumFontFamilies(0, listed, CollectStyle, reinterpret_cast<LPARAM>(&found));
    // What the face lacks of the four usual styles is made by simulation.
    static const FaceStyles::Style usual[] = {{"Regular", FW_NORMAL, false},
                                              {"Italic", FW_NORMAL, true},
                                              {"Bold", FW_BOLD, false},
                                              {"Bold Italic", FW_BOLD, true}};
    for (const auto& u : usual) {
        bool covered = false;
        // A usual style counts as present when a style has the same slant and is on the same side
        // of FW_SEMIBOLD, or has the same name. A face with just Regular and Bold therefore gains
        // Italic and Bold Italic. A bitmap face brings no styles of its own and gets all four.
        for (const auto& s : found.styles)
            covered = covered || ((s.weight >= FW_SEMIBOLD) == (u.weight >= FW_SEMIBOLD) && s.italic == u.italic) ||
                      lstrcmpi(s.name.c_str(), u.name.c_str()) == 0;
        if (!covered) found.styles.push_back(u);
    }
    // Light weights come first and upright before italic within a weight, which gives Regular,
    // Italic, Bold, Bold Italic. Equal entries keep the order in which they were found.
    std::stable_sort(found.styles.begin(), found.styles.end(), [](const auto& a, const auto& b) {
        return a.weight != b.weight ? a.weight < b.weight : a.italic < b.italic;
    });
    std::vector<int> sizes =
        found.scalable ? std::vector<int>(std::begin(kScalableSizes), std::end(kScalableSizes)) : found.points;
    // Bitmap sizes arrive in the order of the enumeration. They are sorted as numbers here because
    // sorting them as text would put 10 before 8.
    std::sort(sizes.begin(), sizes.end());

    // The text and its meaning must be read before CB_RESETCONTENT, which clears both the list and
    // the text.
    std::string style = ItemText(dlg, cmb2);
    int weight = FW_NORMAL;
    bool italic = false;
    StyleOf(dlg, &weight, &italic);
    SendDlgItemMessage(dlg, cmb2, CB_RESETCONTENT, 0, 0);
    int chosen = -1, alike = -1;
    for (const auto& s : found.styles) {
        auto i =
            static_cast<int>(SendDlgItemMessage(dlg, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.name.c_str())));
        if (i < 0) continue;
        SendDlgItemMessage(dlg, cmb2, CB_SETITEMDATA, static_cast<WPARAM>(i), StyleData(s.weight, s.italic));
        // The same name is preferred. Failing that, a style of like weight and slant is taken:
        // moving from a face with "Oblique" to one with "Italic" selects Italic. The first match
        // wins in both cases.
        if (chosen < 0 && lstrcmpi(s.name.c_str(), style.c_str()) == 0) chosen = i;
        if (alike < 0 && (s.weight >= FW_SEMIBOLD) == (weight >= FW_SEMIBOLD) && s.italic == italic) alike = i;
    }
    if (chosen < 0) chosen = alike >= 0 ? alike : 0;
    SendDlgItemMessage(dlg, cmb2, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);

    std::string size = ItemText(dlg, cmb3);
    SendDlgItemMessage(dlg, cmb3, CB_RESETCONTENT, 0, 0);
    for (int pt : sizes)
        SendDlgItemMessage(dlg, cmb3, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_string(pt).c_str()));
    LRESULT same = SendDlgItemMessage(dlg, cmb3, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(size.c_str()));
    // A size that the list lacks, such as 13, is put back as plain text, so changing the face does
    // not lose it.
    if (same >= 0)
        SendDlgItemMessage(dlg, cmb3, CB_SETCURSEL, static_cast<WPARAM>(same), 0);
    else
        SetDlgItemText(dlg, cmb3, size.c_str());
}

// With no selection, as when CF_EFFECTS is off and the box was never filled, the result is black.
COLORREF ChosenColor(HWND dlg) {
    LRESULT at = SendDlgItemMessage(dlg, cmb4, CB_GETCURSEL, 0, 0);
    if (at < 0) return RGB(0, 0, 0);
    return static_cast<COLORREF>(SendDlgItemMessage(dlg, cmb4, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

// The font the boxes name; the size in points.
LOGFONT ChosenFont(HWND dlg, FontRun& run, int* points) {
    LOGFONT lf{};
    GetDlgItemText(dlg, cmb1, lf.lfFaceName, LF_FACESIZE);
    LRESULT at = SendDlgItemMessage(dlg, cmb1, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(lf.lfFaceName));
    // The value stored by AddFace. A face typed by hand that is not listed leaves the field 0,
    // which asks for no particular pitch or family.
    if (at >= 0)
        lf.lfPitchAndFamily = static_cast<BYTE>(
            HIWORD(static_cast<DWORD>(SendDlgItemMessage(dlg, cmb1, CB_GETITEMDATA, static_cast<WPARAM>(at), 0))));
    BOOL ok = FALSE;
    UINT size = GetDlgItemInt(dlg, cmb3, &ok, FALSE);
    // A size from 1 to 999 is remembered in the run; for anything else the last good one is used.
    // The sample thus keeps its size while the box is empty during typing.
    if (ok && size > 0 && size < 1000) run.points = static_cast<int>(size);
    *points = run.points;
    int weight = FW_NORMAL;
    bool italic = false;
    StyleOf(dlg, &weight, &italic);
    // Negative means character height without internal leading. Adding 36, half of 72, rounds to
    // the nearest pixel: 10 points at 96 per inch give (960 + 36) / 72 = 13, stored as -13.
    lf.lfHeight = static_cast<int16_t>(-((run.points * ScreenPixelsPerInch() + 36) / 72));
    lf.lfWeight = static_cast<int16_t>(weight);
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = ANSI_CHARSET;
    // Without CF_EFFECTS the check boxes are hidden, so their state is not used and both fields
    // stay 0.
    if (run.cf->Flags & CF_EFFECTS) {
        lf.lfStrikeOut = IsDlgButtonChecked(dlg, chx1) ? 1 : 0;
        lf.lfUnderline = IsDlgButtonChecked(dlg, chx2) ? 1 : 0;
    }
    return lf;
}

void UpdateSample(HWND dlg, FontRun& run) {
    int points = 0;
    LOGFONT lf = ChosenFont(dlg, run, &points);
    HFONT before = run.sample;
    run.sample = CreateFontIndirect(&lf);
    if (HWND sample = GetDlgItem(dlg, stc5)) InvalidateRect(sample, nullptr, TRUE);
    // The old font is deleted after run.sample has changed, so a later paint cannot select a
    // deleted one. If creation failed, run.sample is 0 and SampleProc draws with the font already
    // in the DC.
    if (before) DeleteObject(before);
}

// The sample control draws its text in the chosen font, centred.
LRESULT SampleProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND dlg = GetParent(hwnd);
    auto it = FontRuns().find(dlg);
    // Without an entry there is no saved procedure to call, so the default one handles the
    // message.
    if (it == FontRuns().end()) return DefWindowProc(hwnd, msg, wParam, lParam);
    FontRun& run = it->second;
    if (msg == WM_ERASEBKGND) return 1;
    if (msg != WM_PAINT) return CallWindowProc(run.sampleProc, hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    auto brush =
        static_cast<HBRUSH>(SendMessage(dlg, WM_CTLCOLOR, hdc, static_cast<LPARAM>(MAKELONG(hwnd, CTLCOLOR_STATIC))));
    FillRect(hdc, &rc, brush ? brush : GetSysColorBrush(win::ThreeDLook() ? COLOR_BTNFACE : COLOR_WINDOW));
    char text[64] = {};
    GetWindowText(hwnd, text, sizeof text);
    HGDIOBJ old = run.sample ? SelectObject(hdc, run.sample) : 0;
    SetBkMode(hdc, TRANSPARENT);
    bool effects = (run.cf->Flags & CF_EFFECTS) != 0;
    // Set after WM_CTLCOLOR was sent, so it replaces a text colour chosen there. Gray for a
    // disabled control comes before the chosen colour, and that before the window text colour.
    SetTextColor(hdc, !IsWindowEnabled(hwnd) ? GetSysColor(COLOR_GRAYTEXT)
                      : effects              ? ChosenColor(dlg)
                                             : GetSysColor(COLOR_WINDOWTEXT));
    DrawText(hdc, text, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The font must leave the DC before UpdateSample or WM_DESTROY deletes it.
    if (old) SelectObject(hdc, old);
    EndPaint(hwnd, &ps);
    return 0;
}

// The colour list's entries: a swatch and the colour's name.
void DrawColorItem(const DRAWITEMSTRUCT& di) {
    // This id means there is no item to draw, as when nothing is selected.
    if (di.itemID == static_cast<UINT>(-1)) return;
    HDC hdc = di.hDC;
    RECT rc = di.rcItem;
    bool selected = (di.itemState & ODS_SELECTED) != 0;
    FillRect(hdc, &rc, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // The swatch is inset by 2 and twice as wide as the row is high. A row 16 high at the origin
    // gives a box from (2, 2) to (34, 14), and the name starts at 38.
    RECT box{static_cast<int16_t>(rc.left + 2), static_cast<int16_t>(rc.top + 2),
             static_cast<int16_t>(rc.left + 2 + 2 * (rc.bottom - rc.top)), static_cast<int16_t>(rc.bottom - 2)};
    HBRUSH swatch = CreateSolidBrush(static_cast<COLORREF>(di.itemData));
    FillRect(hdc, &box, swatch);
    // This brush was made here and must be deleted; the system brushes used around it must not be.
    DeleteObject(swatch);
    FrameRect(hdc, &box, GetSysColorBrush(COLOR_WINDOWFRAME));
    char name[32] = {};
    SendMessage(di.hwndItem, CB_GETLBTEXT, di.itemID, reinterpret_cast<LPARAM>(name));
    RECT tr = rc;
    tr.left = static_cast<int16_t>(box.right + 4);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawText(hdc, name, -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (di.itemState & ODS_FOCUS) DrawFocusRect(hdc, &rc);
}

void InitFontDialog(HWND dlg, CHOOSEFONT* cf) {
    // Indexing creates the entry. It has to exist before SampleProc is installed, because that
    // procedure looks it up for each message.
    FontRun& run = FontRuns()[dlg];
    run.cf = cf;
    // Leaves room for the closing zero, so a typed name fits lfFaceName whole.
    SendDlgItemMessage(dlg, cmb1, CB_LIMITTEXT, LF_FACESIZE - 1, 0);
    HDC dc = GetDC(0);
    EnumFontFamilies(dc, nullptr, AddFace, static_cast<LPARAM>(GetDlgItem(dlg, cmb1)));
    ReleaseDC(0, dc);
    int points = 10, weight = FW_NORMAL;
    bool italic = false;
    // Without the flag, lpLogFont is just a place for the answer and its contents are not read;
    // the dialog then opens with Regular at 10 points.
    if ((cf->Flags & CF_INITTOLOGFONTSTRUCT) && cf->lpLogFont) {
        const LOGFONT& lf = *cf->lpLogFont;
        LRESULT at = SendDlgItemMessage(dlg, cmb1, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(lf.lfFaceName));
        if (at >= 0)
            SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        else
            SetDlgItemText(dlg, cmb1, lf.lfFaceName);
        int ppi = ScreenPixelsPerInch();
        // The sign of the height is ignored: -13 at 96 per inch gives (936 + 48) / 96 = 10 points.
        // A height of 0 names no size and keeps the default of 10.
        if (lf.lfHeight) points = (std::abs(lf.lfHeight) * 72 + ppi / 2) / ppi;
        weight = lf.lfWeight >= FW_SEMIBOLD ? FW_BOLD : FW_NORMAL;
        italic = lf.lfItalic != 0;
        CheckDlgButton(dlg, chx1, lf.lfStrikeOut ? 1 : 0);
        CheckDlgButton(dlg, chx2, lf.lfUnderline ? 1 : 0);
    }
    run.points = points;
    // This text is the input for FillStylesAndSizes: the style list is still empty, so StyleOf
    // reads the words, and the matching entry is selected once the list is filled. The size set
    // below is carried over in the same way.
    SetDlgItemText(dlg, cmb2,
                   weight >= FW_SEMIBOLD ? (italic ? "Bold Italic" : "Bold") : (italic ? "Italic" : "Regular"));
    SetDlgItemInt(dlg, cmb3, static_cast<UINT>(points), FALSE);
    FillStylesAndSizes(dlg);
    if (cf->Flags & CF_EFFECTS) {
        int chosen = 0;
        for (const FontColor& c : kFontColors) {
            auto at =
                static_cast<int>(SendDlgItemMessage(dlg, cmb4, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.name)));
            SendDlgItemMessage(dlg, cmb4, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(c.color));
            // The top byte is masked off because it is not part of the RGB value. A colour that is
            // not in the table leaves entry 0 chosen.
            if (c.color == (cf->rgbColors & 0xFFFFFF)) chosen = at;
        }
        SendDlgItemMessage(dlg, cmb4, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
    } else {
        for (WORD id : {grp1, chx1, chx2, stc4, cmb4})
            if (HWND h = GetDlgItem(dlg, id)) ShowWindow(h, SW_HIDE);
    }
    if (HWND sample = GetDlgItem(dlg, stc5)) {
        // The old procedure must be saved before the next line replaces it, or SampleProc would
        // have nothing to pass messages on to.
        run.sampleProc = reinterpret_cast<WNDPROC>(GetWindowLong(sample, GWL_WNDPROC));
        SetWindowLong(sample, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SampleProc));
    }
    // Comes last, since it reads the face, style, size and effect controls filled above.
    UpdateSample(dlg, run);
}

BOOL FontProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* cf = msg == WM_INITDIALOG ? reinterpret_cast<CHOOSEFONT*>(lParam)
                                    : reinterpret_cast<CHOOSEFONT*>(GetWindowLong(dlg, DWL_USER));
    // Handled before the record is tested: an owner-drawn box asks for its item height while it is
    // being created, before WM_INITDIALOG has stored the pointer.
    if (msg == WM_MEASUREITEM) {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (mi && mi->CtlID == cmb4) {
            mi->itemHeight = 16;
            // A dialog procedure's return value only says that the message was handled; the
            // message's own result goes here.
            SetWindowLong(dlg, DWL_MSGRESULT, TRUE);
            return TRUE;
        }
    }
    if (msg == WM_INITDIALOG) {
        SetWindowLong(dlg, DWL_USER, lParam);
        win::SetDialogAnswerControl(dlg, cmb1);
        win::SetDialogKind(dlg, "ChooseFont");
        InitFontDialog(dlg, cf);
        if ((cf->Flags & CF_ENABLEHOOK) && cf->lpfnHook) return cf->lpfnHook(dlg, msg, wParam, lParam) ? TRUE : FALSE;
        return TRUE;
    }
    if (!cf) return FALSE;
    if ((cf->Flags & CF_ENABLEHOOK) && cf->lpfnHook && cf->lpfnHook(dlg, msg, wParam, lParam)) return TRUE;
    auto it = FontRuns().find(dlg);
    if (it == FontRuns().end()) return FALSE;
    FontRun& run = it->second;
    if (msg == WM_DESTROY) {
        // The control outlives this message, so it gets its old procedure back before the entry
        // that SampleProc needs is erased.
        if (HWND sample = GetDlgItem(dlg, stc5))
            if (run.sampleProc) SetWindowLong(sample, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(run.sampleProc));
        if (run.sample) DeleteObject(run.sample);
        // Ends the life of run, which refers to this entry, so nothing may use it afterwards.
        FontRuns().erase(it);
        return FALSE;
    }
    if (msg == WM_DRAWITEM) {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (!di || di->CtlID != cmb4) return FALSE;
        DrawColorItem(*di);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    WORD code = HIWORD(static_cast<DWORD>(lParam));
    switch (wParam) {
    case cmb1:
        if (code == CBN_SELCHANGE) {
            // Must come before UpdateSample, since the new face can change which style is
            // selected.
            FillStylesAndSizes(dlg);
            UpdateSample(dlg, run);
        }
        return TRUE;
    case cmb2:
    case cmb3:
        // CBN_EDITUPDATE covers typing as well as picking, so the sample follows each keystroke in
        // the style and size boxes.
        if (code == CBN_SELCHANGE || code == CBN_EDITUPDATE) UpdateSample(dlg, run);
        return TRUE;
    case cmb4:
        if (code == CBN_SELCHANGE) UpdateSample(dlg, run);
        return TRUE;
    case chx1:
    case chx2:
        if (code == BN_CLICKED) UpdateSample(dlg, run);
        return TRUE;
    case IDOK: {
        char face[LF_FACESIZE];
        GetDlgItemText(dlg, cmb1, face, sizeof face);
        // A font without a face name is no answer, so the dialog stays open.
        if (!face[0]) return TRUE;
        BOOL ok = FALSE;
        UINT size = GetDlgItemInt(dlg, cmb3, &ok, FALSE);
        // A missing or zero size becomes 10 and is written back to the box, because ChosenFont
        // reads the size from there.
        if (!ok || size == 0) size = 10;
        SetDlgItemInt(dlg, cmb3, size, FALSE);
        int points = 0;
        LOGFONT chosen = ChosenFont(dlg, run, &points);
        if (cf->lpLogFont) *cf->lpLogFont = chosen;
        // The record counts in tenths of a point, so 12 points are stored as 120.
        cf->iPointSize = static_cast<int16_t>(points * 10);
        if (cf->Flags & CF_EFFECTS) cf->rgbColors = ChosenColor(dlg);
        cf->nFontType = 0x2000;  // SCREEN_FONTTYPE
        EndDialog(dlg, IDOK);
        return TRUE;
    }
    case IDCANCEL:
        EndDialog(dlg, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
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
// Serves Print Setup as well: PrintProc changes the caption and keeps the same controls. The file
// name box has the id edt3 + 1, next to the copies box at edt3, and PrintDlg reads it by that id.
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
    // The header is followed by three strings, and the 3 is for their closing zeros.
    size_t size = sizeof(DEVNAMES) + driver.size() + device.size() + output.size() + 3;
    HGLOBAL h = GlobalAlloc(GHND, static_cast<DWORD>(size));
    auto* p = static_cast<char*>(GlobalLock(h));
    if (!p) return h;
    DEVNAMES dn{};
    // Offsets count bytes from the start of the block. With a driver name of 7 characters and a
    // device name of 5, the device starts 8 bytes after the driver and the output 14 bytes after
    // it.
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
        // Clears the radio buttons from rad1 to rad3 and sets one, so the ids between these two
        // must stay free for this group.
        CheckRadioButton(dlg, rad1, rad3, (pd->Flags & PD_PAGENUMS) ? rad3 : rad1);
        if (pd->Flags & PD_PAGENUMS) {
            SetDlgItemInt(dlg, edt1, pd->nFromPage, FALSE);
            SetDlgItemInt(dlg, edt2, pd->nToPage, FALSE);
        }
        // One dialog serves two purposes, each with its own flag and hook; a hook whose flag is
        // not set is ignored even if its pointer is filled in.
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
        // An empty, unreadable or zero count becomes one copy.
        pd->nCopies = ok && copies ? copies : 1;
        if (IsDlgButtonChecked(dlg, rad3)) {
            pd->Flags |= PD_PAGENUMS;
            UINT from = GetDlgItemInt(dlg, edt1, &ok, FALSE);
            // The two page numbers are read separately, and one that cannot be read leaves the
            // caller's value in place.
            if (ok) pd->nFromPage = from;
            UINT to = GetDlgItemInt(dlg, edt2, &ok, FALSE);
            if (ok) pd->nToPage = to;
        } else {
            // Choosing all pages also drops a selection the caller may have asked for, as the two
            // would contradict each other.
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

// Copies the part after the last slash and returns 0, or returns the size needed when the buffer
// is null or too small, and -1 for a null path. "/data/map.txt" needs 8 bytes with the closing
// zero, so a buffer of 7 is left untouched and the result is 8.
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
    // FontProc creates the FontRun at WM_INITDIALOG and erases it at WM_DESTROY, so nothing needs
    // clearing up here. The caller's record is filled in only on OK.
    return DialogBoxIndirectParam(cf->hInstance, tmpl, cf->hwndOwner, FontProc, reinterpret_cast<LPARAM>(cf)) == IDOK;
}

BOOL PrintDlg(PRINTDLG* pd) {
    g_error = 0;
    if (!pd || pd->lStructSize < sizeof(PRINTDLG)) {
        g_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    std::string output;
    // With PD_RETURNDEFAULT no dialog is shown, and the output stays empty until the default path
    // is put in below.
    if (!(pd->Flags & PD_RETURNDEFAULT)) {
        // The output file comes back through the dialog's record.
        static std::string chosen;
        // Being static, it would otherwise still hold the file of an earlier call.
        chosen.clear();
        // A lambda converts to a plain DLGPROC only if it captures nothing, so the file name
        // travels through the static string.
        DLGPROC proc = [](HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) -> BOOL {
            if (msg == WM_COMMAND && wParam == IDOK) {
                char file[512];
                // Read before PrintProc sees the message, because that ends the dialog on OK.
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
    // The record owns this block. The old one is freed before the new handle takes its place, so a
    // handle kept from an earlier call must not be used again.
    if (pd->hDevNames) GlobalFree(pd->hDevNames);
    pd->hDevNames = MakeDevNames(output);
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC))
        pd->hDC = CreateDC(kPrinterDriver, kPrinterDevice, output.c_str(), nullptr);
    return TRUE;
}

HWND FindText(FINDREPLACE* fr) {
    g_error = 0;
    // The answer is written into the caller's own buffer, so one of some length must exist before
    // the dialog opens.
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
        // Other commands, such as a click on the check box, need no action, since the controls are
        // read when a button is pressed.
        if (!f || msg != WM_COMMAND || (wParam != IDOK && wParam != IDCANCEL)) return FALSE;
        // The length is that of the whole buffer, so longer text is cut to leave room for the
        // closing zero.
        GetDlgItemText(dlg, edt1, f->lpstrFindWhat, static_cast<int>(f->wFindWhatLen));
        // All three are cleared first because the record keeps the flags of the last message.
        // Exactly one of FR_FINDNEXT and FR_DIALOGTERM is then set.
        f->Flags &= ~(FR_FINDNEXT | FR_DIALOGTERM | FR_MATCHCASE);
        f->Flags |= (wParam == IDOK ? FR_FINDNEXT : FR_DIALOGTERM) | (IsDlgButtonChecked(dlg, chx2) ? FR_MATCHCASE : 0);
        // The owner recognises the message by registering the same string. It is sent, not posted,
        // so the search is done before the dialog goes on, and f is not read after this.
        SendMessage(f->hwndOwner, RegisterWindowMessage(FINDMSGSTRING), 0, reinterpret_cast<LPARAM>(f));
        // A modeless dialog is closed with DestroyWindow and not EndDialog. Find Next leaves it
        // open for another search.
        if (wParam == IDCANCEL) DestroyWindow(dlg);
        return TRUE;
    };
    // Returns while the dialog is still open, so the caller must keep the record and its text
    // buffer alive until FR_DIALOGTERM has arrived.
    return CreateDialogIndirectParam(fr->hInstance, &tmpl, fr->hwndOwner, proc, reinterpret_cast<LPARAM>(fr));
}

HWND ReplaceText(FINDREPLACE* fr) {
    if (!fr || !fr->lpstrReplaceWith) {
        g_error = FRERR_BUFFERLENGTHZERO;
        return 0;
    }
    return FindText(fr);
}

// Reading does not clear the value; it stays until a later dialog call resets or replaces it.
DWORD CommDlgExtendedError() { return g_error; }

}  // extern "C"
