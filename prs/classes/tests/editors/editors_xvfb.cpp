// The properties window beside a form in design, the ThreeD editor and the
// colour editor on an Xvfb display, captured as pictures: the screen shows
// each window as its surface holds it, the grid and the editors have their
// texts, every swatch cell's centre has its table colour and the selected
// cell its hollow frame. The pictures are left as prs_properties.screen.png,
// prs_threed.screen.png, prs_color.screen.png, prs_caption.screen.png,
// prs_bitmap.screen.png, prs_font.screen.png and prs_font_folder.screen.png
// (the font editor with "Folder": its font controls and sample greyed) to
// look at. Without xvfb-run or xwd it says so and succeeds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bitmap_editor.h"
#include "class_procs.h"
#include "kvlib/app.h"
#include "kvprs/prs.h"
#include "kvtest/bmp.h"
#include "kvtest/dialog_player.h"
#include "kvtest/golden.h"
#include "kvtest/xvfb.h"
#include "prop_editors.h"
#include "properties_dlg.h"
#include "value_formats.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// The swatch's table as red, green, blue; the last cell shows the colour set last.
constexpr COLORREF kTable[6][8] = {
    {RGB(0xFF, 0x80, 0x80), RGB(0xFF, 0xFF, 0xFF), RGB(0x80, 0xFF, 0x80), RGB(0x00, 0xFF, 0x80), RGB(0x80, 0xFF, 0xFF),
     RGB(0x00, 0x80, 0xFF), RGB(0xFF, 0x80, 0xC0), RGB(0xFF, 0x80, 0xFF)},
    {RGB(0xFF, 0x00, 0x00), RGB(0xFF, 0xFF, 0x80), RGB(0x80, 0xFF, 0x00), RGB(0x00, 0xFF, 0x40), RGB(0x00, 0xFF, 0xFF),
     RGB(0x00, 0x80, 0xC0), RGB(0x80, 0x80, 0xC0), RGB(0xFF, 0x00, 0xFF)},
    {RGB(0x80, 0x40, 0x40), RGB(0xFF, 0xFF, 0x00), RGB(0x00, 0xFF, 0x00), RGB(0x00, 0x80, 0x80), RGB(0x00, 0x40, 0x80),
     RGB(0x80, 0x80, 0xFF), RGB(0x80, 0x00, 0x40), RGB(0xFF, 0x00, 0x80)},
    {RGB(0x80, 0x00, 0x00), RGB(0xFF, 0x80, 0x00), RGB(0x00, 0x80, 0x00), RGB(0x00, 0x80, 0x40), RGB(0x00, 0x00, 0xFF),
     RGB(0x00, 0x00, 0x0A), RGB(0x80, 0x00, 0x80), RGB(0x80, 0x00, 0xFF)},
    {RGB(0x40, 0x00, 0x00), RGB(0x80, 0x40, 0x00), RGB(0x00, 0x40, 0x00), RGB(0x00, 0x40, 0x40), RGB(0x00, 0x00, 0x80),
     RGB(0x00, 0x00, 0x40), RGB(0x40, 0x00, 0x40), RGB(0x40, 0x00, 0x80)},
    {RGB(0x00, 0x00, 0x00), RGB(0x80, 0x80, 0x00), RGB(0x80, 0x80, 0x40), RGB(0x80, 0x80, 0x80), RGB(0x40, 0x80, 0x80),
     RGB(0xC0, 0xC0, 0xC0), RGB(0x82, 0x82, 0x82), RGB(0xFF, 0xFF, 0xFF)},
};

int failures = 0;

// Records a failed check and lets the run go on, so one run can report several. Child turns the
// count into its exit status.
void Fail(const std::string& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    ++failures;
}

// Dark pixels inside a window's rectangle on the screen.
int Ink(const win::Surface& screen, HWND window) {
    // The rectangle is shrunk by 2 pixels on each side, so that a control's border does not count
    // as text.
    RECT r;
    GetWindowRect(window, &r);
    InflateRect(&r, -2, -2);
    return kvtest::InkPixels(screen, r);
}

// The window as the screen shows it, saved, and compared with its surface.
win::Surface Capture(HWND window, const char* png) {
    // Lets the drawing reach the display first, as the picture is taken from the screen and not
    // from the window.
    kvtest::Settle();
    win::Surface screen;
    if (!kvtest::Screenshot(&screen)) {
        Fail("no screenshot");
        // The surface has no pixels here, which is why callers test pixels.empty() before they
        // look at it.
        return screen;
    }
    if (!kvtest::ScreenShowsWindow(screen, window, png, "window")) Fail(std::string(png) + " differs");
    return screen;
}

PrsObPtr Make(PrsObPtr parent, const char* name, uint16_t cls, int32_t left, int32_t top, int32_t width,
              int32_t height) {
    PrsLayoutValue layout{left, top, width, height};
    PrsObPtr made = nullptr;
    PRSCREATEOBJECT(parent, name, cls, &layout, 0, nullptr, &made);
    return made;
}

// Works out the cell rectangles again from the client size instead of asking the library, and in
// screen coordinates, since the picture is of the whole screen. The parameter last is the colour
// expected in cell 5,7, the one entry of the table that changes.
void CheckSwatch(const win::Surface& screen, HWND swatch, COLORREF last) {
    RECT w;
    GetWindowRect(swatch, &w);
    RECT client;
    GetClientRect(swatch, &client);
    // A client area of 168 x 72 gives cells of 17 x 8, with 21 pixels from column to column and 10
    // from row to row.
    int cw = client.right / 8 - 4, ch = client.bottom / 6 - 4;
    COLORREF selected = 0;
    SendMessage(swatch, 1225, 0, reinterpret_cast<LPARAM>(&selected));
    int checked = 0;
    bool framed = false;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) {
            int left = w.left + 2 + c * (cw + 4), top = w.top + 2 + r * (ch + 2);
            COLORREF want = (r == 5 && c == 7) ? last : kTable[r][c];
            COLORREF got = win::ColorFromPixel(screen.At(left + cw / 2, top + ch / 2));
            if (got != want) {
                char text[96];
                // Colours print as COLORREF values, blue first: RGB(0x12, 0x34, 0x56) reads
                // 563412.
                std::snprintf(text, sizeof text, "swatch cell %d,%d shows %06X, not %06X", r, c, got, want);
                Fail(text);
            }
            ++checked;
            // The selected cell: a hollow black frame one pixel inside it.
            if (want == selected && !framed) {
                // Only the first match in row order carries the frame. White, for example, is in
                // the table at both 0,1 and 5,7, and the second must not be tested for one.
                framed = true;
                uint32_t top1 = screen.At(left + cw / 2, top + 1), left1 = screen.At(left + 1, top + ch / 2);
                if (top1 != 0 || left1 != 0) Fail("the selected swatch cell has no hollow frame");
                // One pixel further in, the cell's own colour must be back, which tells a thin
                // frame from a filled black rectangle.
                uint32_t inside = screen.At(left + cw / 2, top + 2);
                if (win::ColorFromPixel(inside) != want) Fail("the selected cell's frame is not hollow");
            }
        }
    // Six rows of eight cells make 48. The flag framed stays false when the colour the swatch
    // reports is in no cell.
    if (checked != 48 || !framed) Fail("not every swatch cell was checked");
}

// A 24-bit BMP file of 16 x 12 pixels of one colour.
void WriteBmp(const std::string& path, COLORREF colour) {
    const std::vector<uint8_t> bytes = kvtest::BmpFile(16, 12, [&](int, int) { return colour; });
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// Builds one small project, shows its form beside the properties window, then opens one editor
// after another with a script that captures it and cancels. Setup errors return 1 at once, because
// the later steps need what they make, while failed picture checks are only counted.
int Child(const std::string& dir) {
    setenv("KV_HOME", dir.c_str(), 1);
    if (!kvtest::UseXDisplay()) return 1;
    HINSTANCE library = LoadLibrary("KVPRS30.DLL");
    // LoadLibrary reports failure by a value below 32 and not only by zero, as on 16-bit Windows.
    if (library < 32) {
        std::fprintf(stderr, "FAIL: KVPRS30 does not load\n");
        return 1;
    }
    RtHandle app = 0;
    int32_t version = 0;
    HPRS set = 0;
    PrsObPtr project = nullptr;
    // The order matters: the connection is needed to allocate the set, and the project is built in
    // the set. The chain stops at the first call that fails.
    if (KVCONNECT(&app, &version) != 0 || PRSALLOCHANDLE(app, "ProjectDoc", &set) != 0 ||
        PRSBUILD(set, nullptr, 0, 0, 0x21, 0, 0, &project) != 0) {
        std::fprintf(stderr, "FAIL: no property set\n");
        return 1;
    }
    // The class procedures, as the shared library installs them when it
    // loads (this program links the store itself): a Resource loads its file.
    PrsInstallClassProcedures();
    PrsObPtr folder = Make(project, "Sales", kPrsClassFolder, 0, 0, 0, 0);
    PrsObPtr form = Make(folder, "Customers", kPrsClassForm, 0, 0, 6000, 4000);
    PrsObPtr label = Make(form, "NameLabel", kPrsClassStaticText, 300, 600, 1500, 400);
    PrsObPtr text = Make(form, "NameText", kPrsClassTextBox, 2100, 600, 3000, 400);
    PrsObPtr button = Make(form, "SaveButton", kPrsClassPushButton, 2100, 1400, 1500, 500);
    if (!folder || !form || !label || !text || !button) {
        std::fprintf(stderr, "FAIL: objects not made\n");
        return 1;
    }
    PRSSETPROPERTY(form, 0, 0, "Caption", 0, "Customers");
    PRSSETPROPERTY(label, 0, 0, "Caption", 0, "Name:");
    PRSSETPROPERTY(text, 0, 0, "Text", 0, "Ann O'Neil");
    PRSSETPROPERTY(text, 0, 0, "Caption", 0, "Customer name");
    PRSSETPROPERTY(button, 0, 0, "Caption", 0, "Save");
    // Cancel in an editor rolls back to the last commit, so the values an editor is to show are
    // committed before it opens, here and below.
    PRSCOMMIT(project, 1);

    HWND frame = CreateWindow("STATIC", "Customers - Design", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 900, 560, 0, 0,
                              0, nullptr);
    HWND formHost = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 4, 4, 560, 500, frame, 0, 0, nullptr);
    if (int16_t rc = PRSLOADFORM(form, formHost, 1); rc != 0)
        Fail("the form does not load for design: " + std::to_string(rc));
    uint16_t window = 0;
    CPrsPropertiesDlg* properties = PRSCREATEPROPERTIESDLG(frame, &window);
    if (!properties || !window) {
        std::fprintf(stderr, "FAIL: no properties window\n");
        return 1;
    }
    // The form host ends at x = 564, so this window starts 8 pixels to its right and neither
    // covers the other in the picture.
    MoveWindow(window, 572, 4, 310, 500, TRUE);
    PRSDOPROPERTIESDLG(properties, text);
    // Selecting the Caption row brings its value, "Customer name", into the value edit, which is
    // checked for ink below.
    properties->SelectRow(properties->Rows().Find("Caption"));
    win::Surface screen = Capture(frame, "prs_properties.screen.png");
    if (!screen.pixels.empty()) {
        // The limits are low bounds that show some text is there, so they do not depend on exactly
        // how a font is drawn.
        if (Ink(screen, GetDlgItem(window, kPrsPropGrid)) < 200) Fail("the grid shows no rows");
        if (Ink(screen, GetDlgItem(window, kPrsPropEdit)) < 20) Fail("the value edit shows no text");
    }

    kvtest::DialogPlayer threeD;
    // Self comes first because the styles are greyed while the origin is Folder, and greyed text
    // does not count as ink.
    threeD.Click(kPrsEdSelf)
        .Do([&](HWND dialog) {
            win::Surface shot = Capture(dialog, "prs_threed.screen.png");
            if (!shot.pixels.empty() && Ink(shot, GetDlgItem(dialog, kPrs3DStyles)) < 20)
                Fail("the ThreeD styles have no text");
        })
        .Click(IDCANCEL);
    threeD.Start();
    PrsEditThreeDProperty("ThreeD", text, CWnd::FromHandle(frame), properties, 1);
    if (!threeD.Finish()) Fail("the ThreeD editor's script did not play");

    kvtest::DialogPlayer colour;
    // This colour is not in the table, so it goes into the last cell and the frame is expected at
    // 5,7.
    const COLORREF kSet = RGB(0x12, 0x34, 0x56);
    colour.Click(kPrsEdSelf)
        .Do([&](HWND dialog) { SendMessage(GetDlgItem(dialog, kPrsColorSwatch), 1224, 0, kSet); })
        .Do([&](HWND dialog) {
            win::Surface shot = Capture(dialog, "prs_color.screen.png");
            if (!shot.pixels.empty()) CheckSwatch(shot, GetDlgItem(dialog, kPrsColorSwatch), kSet);
        })
        .Click(IDCANCEL);
    colour.Start();
    PrsEditColorProperty("BackColor", text, CWnd::FromHandle(frame), properties, 1);
    if (!colour.Finish()) Fail("the colour editor's script did not play");

    // The caption editor with the engine's preview of the label's caption.
    int16_t self = 0;
    // Origin 0 makes the label use its own caption attributes. The raw format takes the value
    // through a pointer, here to a 16-bit integer.
    PRSSETPROPERTY(label, 0, 0, "CaptionAttr.Flags.From", kPrsFormatRaw, &self);
    PRSCOMMIT(project, 1);
    kvtest::DialogPlayer caption;
    caption.Click(1010)
        .Do([&](HWND dialog) {
            win::Surface shot = Capture(dialog, "prs_caption.screen.png");
            HWND area = GetDlgItem(dialog, 1139);
            if (!shot.pixels.empty() && Ink(shot, area) < 20) Fail("the caption preview shows no caption");
            // The preview form is a child window of the area, so its presence is tested separately
            // from the ink, which could have been drawn by the area itself.
            if (!GetWindow(area, GW_CHILD)) Fail("the engine drew no preview form inside the preview area");
        })
        .Click(IDCANCEL);
    caption.Start();
    PrsEditCaptionAttributes("CaptionAttr", label, CWnd::FromHandle(frame), properties, 1);
    if (!caption.Finish()) Fail("the caption editor's script did not play");

    // The bitmap editor showing a resource's bitmap in its preview.
    constexpr COLORREF kPicture = RGB(0xE0, 0x70, 0x20);
    std::string bmp = dir + "/sunset.bmp";
    WriteBmp(bmp, kPicture);
    PrsObPtr projectOb = nullptr;
    PRSLOCATEOBJECT(folder, "/Project", &projectOb);
    // The resource goes under the object found at /Project, or under the one from PRSBUILD when
    // that path finds nothing.
    PrsObPtr resource = Make(projectOb ? projectOb : project, "Sunset", 0x5000, 0, 0, 0, 0);
    int16_t type = 1, action = 100;
    PRSSETPROPERTY(resource, 0, 0, "ResourceType", kPrsFormatRaw, &type);
    PRSSETPROPERTY(resource, 0, 0, "StrVal", kPrsFormatText, bmp.c_str());
    // Written last, so that whatever this write sets off finds the type and the file name in
    // place.
    PRSSETPROPERTY(resource, 0, 0, "ActionCode", kPrsFormatRaw, &action);
    PRSSETPROPERTY(form, 0, 0, "WallPaper.BitmapName", kPrsFormatText, "Sunset");
    PRSCOMMIT(project, 1);
    kvtest::DialogPlayer bitmap;
    bitmap
        .Do([&](HWND dialog) {
            win::Surface shot = Capture(dialog, "prs_bitmap.screen.png");
            // The preview is a child of its frame control and not of the dialog, hence the two
            // lookups.
            HWND preview = GetDlgItem(GetDlgItem(dialog, kPrsBmpPreviewFrame), kPrsBmpPreview);
            RECT r{};
            GetWindowRect(preview, &r);
            if (!preview) {
                Fail("the bitmap editor has no preview");
            } else if (!shot.pixels.empty()) {
                // The bitmap has a single colour, so its centre can be compared exactly, at
                // whatever scale it is drawn.
                COLORREF centre = win::ColorFromPixel(shot.At((r.left + r.right) / 2, (r.top + r.bottom) / 2));
                if (centre != kPicture) {
                    char text[96];
                    std::snprintf(text, sizeof text, "the bitmap preview's centre shows %06X", centre);
                    Fail(text);
                }
            }
        })
        .Click(IDCANCEL);
    bitmap.Start();
    PrsEditBitmapProperty("WallPaper", form, CWnd::FromHandle(frame), properties, 1);
    if (!bitmap.Finish()) Fail("the bitmap editor's script did not play");

    // The font editor with its sample in the label's caption font.
    PRSSETPROPERTY(label, 0, 0, "CaptionFont.Flags.From", kPrsFormatRaw, &self);
    PRSSETPROPERTY(label, 0, 0, "CaptionFont.FontName", kPrsFormatText, "Times New Roman");
    PRSSETPROPERTY(label, 0, 0, "CaptionFont.Flags.FontSize", kPrsFormatText, "18");
    int16_t on = 1;
    PRSSETPROPERTY(label, 0, 0, "CaptionFont.Flags.FontItalic", kPrsFormatRaw, &on);
    PRSCOMMIT(project, 1);
    kvtest::DialogPlayer font;
    font.Do([&](HWND dialog) {
            win::Surface shot = Capture(dialog, "prs_font.screen.png");
            if (shot.pixels.empty()) return;
            if (Ink(shot, GetDlgItem(dialog, 1092)) < 80) Fail("the font sample shows no text");
            if (Ink(shot, GetDlgItem(dialog, 1136)) < 80) Fail("the face list shows no faces");
            // Id 1139 is the preview area in the caption editor, but here it is the colour box and
            // has to stay hidden.
            if (IsWindowVisible(GetDlgItem(dialog, 1139))) Fail("the font editor shows the colour box");
        })
        .Click(kPrsEdFolder)
        .Do([&](HWND dialog) {
            kvtest::Settle();
            win::Surface shot;
            if (!kvtest::Screenshot(&shot)) return;
            RECT r;
            GetWindowRect(dialog, &r);
            win::SavePng(kvtest::Crop(shot, r.left, r.top, r.right - r.left, r.bottom - r.top),
                         "prs_font_folder.screen.png");
            // Greyed text is too light to count as ink: the sample that needed at least 80 dark
            // pixels before may now have 5 at most.
            if (Ink(shot, GetDlgItem(dialog, 1092)) > 5) Fail("the disabled font sample is not greyed");
        })
        .Click(IDCANCEL);
    font.Start();
    PrsEditFontProperty("CaptionFont", label, CWnd::FromHandle(frame), properties, 1);
    if (!font.Finish()) Fail("the font editor's script did not play");

    // Goes through the setup backwards: the properties window and the form before the frame that
    // holds them, then the set, the connection and the library.
    PRSDESTROYPROPERTIESDLG(properties);
    PRSUNLOADFORM(form);
    DestroyWindow(frame);
    PRSFREEHANDLE(set);
    KVDISCONNECT(app);
    FreeLibrary(library);
    if (failures == 0) std::printf("prs_editors_xvfb: the properties window and the editors show as their surfaces\n");
    return failures ? 1 : 0;
}

}  // namespace

// Child receives the directory that it uses as KV_HOME and as the place for sunset.bmp.
int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
