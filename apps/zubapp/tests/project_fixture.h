// A stand-alone program written by PRSMAKEEXE from a small project: a Folder
// "Orders" described "Orders Program" whose start-up form Form1 is green
// with a TextBox and a red PushButton (or, on request, a project without a
// Folder).
#pragma once

#include <string>

#include "kvlib/app.h"
#include "kvprs/prs.h"

namespace zubtest {

// Layouts in twips.
inline constexpr PrsLayoutValue kFormLayout{0, 0, 6000, 4000};
inline constexpr PrsLayoutValue kTextLayout{720, 480, 1440, 300};
inline constexpr PrsLayoutValue kButtonLayout{720, 1200, 1200, 450};
inline constexpr uint32_t kFormColour = 0x00FF00;
inline constexpr uint32_t kButtonColour = 0x0000FF;  // red, as RGB's low byte

// Writes `path` + ".exe" and answers its name, empty on failure. The
// application is connected and disconnected here.
inline std::string WriteProgram(const std::string& path, bool withFolder) {
    RtHandle app = 0;
    int32_t version = 0;
    if (KVCONNECT(&app, &version) < 0) return {};
    HPRS set = 0;
    std::string written;
    PrsObPtr project = nullptr;
    if (PRSALLOCHANDLE(app, "Writer", &set) == 0 && PRSBUILD(set, nullptr, 0, 0, 0x20, 0, 0, &project) == 0) {
        bool ok = true;
        if (withFolder) {
            PrsObPtr folder = nullptr, form = nullptr, text = nullptr, button = nullptr;
            ok = PRSCREATEOBJECT(project, "Orders", kPrsClassFolder, nullptr, 0, nullptr, &folder) == 0 &&
                 PRSSETPROPERTY(folder, -1, 0, "Description", 2, "Orders Program") == 0 &&
                 PRSSETPROPERTY(folder, -1, 0, "StartUpForm", 2, "Form1") == 0 &&
                 // A program without a database: its folder attaches none.
                 PRSSETPROPERTY(folder, -1, 0, "ConnectionName", 2, "") == 0 &&
                 PRSCREATEOBJECT(folder, "Form1", kPrsClassForm, &kFormLayout, 0, nullptr, &form) == 0 &&
                 PRSCREATEOBJECT(form, "Text1", kPrsClassTextBox, &kTextLayout, 0, nullptr, &text) == 0 &&
                 PRSCREATEOBJECT(form, "Button1", kPrsClassPushButton, &kButtonLayout, 0, nullptr, &button) == 0;
            PrsColorValue green{};
            green.Color = kFormColour;
            PrsColorValue red{};
            red.Color = kButtonColour;
            ok = ok && PRSSETPROPERTY(form, -1, 0, "BackColor", 0, &green) == 0 &&
                 PRSSETPROPERTY(button, -1, 0, "BackColor", 0, &red) == 0 &&
                 PRSSETPROPERTY(button, -1, 0, "Caption", 2, "OK") == 0;
        }
        if (ok && PRSMAKEEXE(set, path.c_str()) == 0) written = path + ".exe";
    }
    if (set) PRSFREEHANDLE(set);
    KVDISCONNECT(app);
    return written;
}

}  // namespace zubtest
