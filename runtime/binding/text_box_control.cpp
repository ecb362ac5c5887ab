// The text box control and the factory that picks a control class from the
// window class.
#include "text_box_control.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "column.h"
#include "control_services.h"
#include "control_classes.h"
#include "kvlib/memory.h"
#include "win/user.h"

namespace {

constexpr int kClassNameRead = 100;
constexpr char kTextBoxTitle[] = " ---------------- THUNDER TEXT BOX VISUAL CONTROL -- ";
constexpr char kNoClass[] = "ThunderNone";

}  // namespace

CTextBoxControl::CTextBoxControl() {
    kindCode = kVcTextBox;
    SetTypeText(VisualControlKindTag(kVcTextBox));
    AddColumn(new CVisualColumn(this, 1));
}

void CTextBoxControl::Destroy() {
    ControlWindowDetach(controlWindow);
    ReleaseWindow();
    delete this;
}

void CTextBoxControl::Dump(std::ostream* stream, int16_t mode) {
    DumpRecordObject(stream, mode, kTextBoxTitle);
    char id[16];
    std::snprintf(id, sizeof id, "0X%08X", static_cast<unsigned>(window));
    std::string text = std::string(" ctrl handle = ") + id + " \n classname =  " + className;
    if (stream && mode == 1) *stream << text;
}

int16_t CTextBoxControl::ShowColumn(CColumn* column) {
    const char* value = column ? column->GetValue(false) : nullptr;
    ControlWindowSetText(controlWindow, value ? value : "");
    return 0;
}

int16_t CTextBoxControl::ReadColumn(CColumn* column) {
    if (!column) return 0;
    char* text = nullptr;
    int16_t rc = ControlWindowGetText(controlWindow, &text);
    column->SetValue(rc == 0 && text ? text : "", 0);
    void* block = text;
    if (block) KVFREEMEMORY(&block, 0);
    return 0;
}

int16_t CTextBoxControl::Clear() {
    ControlWindowSetText(controlWindow, "");
    return 0;
}

CVisualControl* CreateVisualControl(int16_t kind, HWND window) {
    std::string cls = kNoClass;
    if (window) {
        char name[kClassNameRead + 1] = "";
        if (GetClassName(window, name, sizeof name) <= 0) return nullptr;
        cls = name;
    }
    int16_t made = VisualControlKindFor(kind, cls.c_str());
    CVisualControl* control = nullptr;
    switch (made) {
    case kVcTextBox: control = new CTextBoxControl(); break;
    default: return nullptr;  // the other classes are not built yet
    }
    const char* normalised = VisualControlClassName(made);
    control->className = normalised ? normalised : cls;
    return control;
}

namespace {
// The forms reach the factory through the core's table, filled as the library loads.
struct FactoryInstaller {
    FactoryInstaller() { ControlServices().createForClass = &CreateVisualControl; }
};
FactoryInstaller g_factory;
}  // namespace
