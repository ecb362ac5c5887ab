// A Form with a caption, a static text and a text box, run with PRSGO inside
// a frame window on an Xvfb display: the screen shows the frame as its
// surface holds it, and the texts are drawn inside their controls. The
// picture is left as prs_form.screen.png to look at. Without xvfb-run or xwd
// it says so and succeeds.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kvlib/app.h"
#include "kvprs/prs.h"
#include "kvtest/golden.h"
#include "kvtest/xvfb.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

// Dark pixels (text ink) inside the window's rectangle on the picture, the
// one-pixel frame left out.
int InkInside(const win::Surface& picture, HWND frame, HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    RECT f;
    GetWindowRect(frame, &f);
    OffsetRect(&r, -f.left, -f.top);
    InflateRect(&r, -2, -2);
    return kvtest::InkPixels(picture, r);
}

PrsObPtr Make(PrsObPtr parent, const char* name, uint16_t cls, int32_t left, int32_t top, int32_t width,
              int32_t height) {
    PrsLayoutValue layout{left, top, width, height};
    PrsObPtr made = nullptr;
    PRSCREATEOBJECT(parent, name, cls, &layout, 0, nullptr, &made);
    return made;
}

int Child(const std::string& dir) {
    setenv("KV_HOME", dir.c_str(), 1);
    if (!kvtest::UseXDisplay()) return 1;
    RtHandle app = 0;
    int32_t version = 0;
    HPRS set = 0;
    PrsObPtr project = nullptr;
    if (KVCONNECT(&app, &version) != 0 || PRSALLOCHANDLE(app, "FrmRunDoc", &set) != 0 ||
        PRSBUILD(set, nullptr, 0, 0, 0x20, 0, 0, &project) != 0) {
        std::fprintf(stderr, "FAIL: no property set\n");
        return 1;
    }
    PrsObPtr folder = Make(project, "Sales", kPrsClassFolder, 0, 0, 0, 0);
    PrsObPtr form = Make(folder, "Customers", kPrsClassForm, 0, 0, 6000, 3000);
    PrsObPtr label = Make(form, "NameLabel", kPrsClassStaticText, 300, 600, 1500, 400);
    PrsObPtr text = Make(form, "NameText", kPrsClassTextBox, 2100, 600, 3000, 400);
    if (!folder || !form || !label || !text) {
        std::fprintf(stderr, "FAIL: objects not made\n");
        return 1;
    }
    PRSSETPROPERTY(folder, 0, 0, "StartUpForm", 0, "Customers");
    PRSSETPROPERTY(form, 0, 0, "Caption", 0, "Customers");
    PRSSETPROPERTY(label, 0, 0, "Caption", 0, "Name:");
    PRSSETPROPERTY(text, 0, 0, "Text", 0, "Ann O'Neil");
    HWND frame =
        CreateWindow("STATIC", "Customers", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 480, 260, 0, 0, 0, nullptr);
    PrsObPtr running = nullptr;
    int failures = 0;
    if (int16_t rc = PRSGO(folder, frame, 0, nullptr, &running); rc != 0 || running != form) {
        std::fprintf(stderr, "FAIL: PRSGO answered %d\n", rc);
        return 1;
    }
    win::test::PumpUntilIdle();
    PrsRunBlock* labelBlock = nullptr;
    PrsRunBlock* textBlock = nullptr;
    PRSDEREFHDR(label, nullptr, &labelBlock);
    PRSDEREFHDR(text, nullptr, &textBlock);
    win::Surface screen;
    if (!kvtest::Screenshot(&screen)) return 1;
    win::Surface shown;
    if (!kvtest::ScreenShowsWindow(screen, frame, "prs_form.screen.png", "frame", &shown)) ++failures;
    if (!labelBlock || !textBlock || !labelBlock->window || !textBlock->window) {
        std::fprintf(stderr, "FAIL: the controls have no windows\n");
        return 1;
    }
    for (HWND window : {labelBlock->window, textBlock->window}) {
        if (InkInside(shown, frame, window) < 20) {
            std::fprintf(stderr, "FAIL: no text drawn in window %u\n", window);
            ++failures;
        }
    }
    PRSUNLOADFORM(form);
    DestroyWindow(frame);
    PRSFREEHANDLE(set);
    KVDISCONNECT(app);
    if (failures == 0) std::printf("prs_form_xvfb: the form runs in its frame with its texts\n");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) { return kvtest::XvfbMain(argc, argv, &Child, {"xwd"}); }
