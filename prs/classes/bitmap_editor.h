// The bitmap pieces of the property editors: the preview window that shows a
// bitmap (or a cross without one), the bitmap file dialog, and
// "Edit Bitmap Properties".
#pragma once

#include <cstdint>
#include <string>

#include "afx/afx_wnd.h"
#include "kv/export.h"

class PrsOb;
class CPrsPropertiesDlg;

// Bitmap editor (604), bitmap file dialog (605), Select Resource (129).
enum PrsBitmapControl : UINT {
    kPrsBmpMode = 1001,
    kPrsBmpResource = 1006,
    kPrsBmpNewName = 1008,
    kPrsBmpPreviewFrame = 1010,
    kPrsBmpNew = 4,
    kPrsBmpDelete = 3,
    kPrsBmpClear = 3,
    kPrsBmpPreview = 5000,
    kPrsSelResourceCombo = 1019,
};

// A child window over the client area of a static frame control: a frame
// and a cross, or the whole bitmap stretched inside the frame. The bitmap is
// borrowed; whoever gave it deletes it.
class CPrsBitmapPreview {
public:
    bool Create(HWND frame);
    void Destroy();
    void SetBitmap(HBITMAP bitmap);
    HBITMAP Bitmap() const { return bitmap_; }
    HWND Window() const { return hwnd_; }
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    void Paint();
    HWND hwnd_ = 0;
    HBITMAP bitmap_ = 0;
};

// The bitmap file dialog. `flags` on entry: 1 offers "C&lear"; on return 1
// when "C&lear" was pressed. `path` gets the chosen path. IDOK or IDCANCEL.
int PrsRunBitmapFileDialog(HWND parent, uint16_t* flags, std::string* path);

// "Select Resource" over `parent`: the project's Resource objects with a
// preview of the chosen one's bitmap. IDOK with the chosen name, or IDCANCEL.
int PrsRunSelectResourceDlg(HWND parent, PrsOb* object, std::string* name);

extern "C" {
// 1 OK, 2 Cancel; the text the chosen path, or empty when cancelled or
// cleared. "C&lear" is offered.
KV_EXPORT int16_t PrsChooseBitmapFile(CWnd* parent, std::string* path);
KV_EXPORT int16_t PrsEditBitmapProperty(const char* property, PrsOb* object, CWnd* parent, CPrsPropertiesDlg* window,
                                        int16_t transaction);
}
