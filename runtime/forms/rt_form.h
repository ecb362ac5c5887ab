// The form object (kind "FM"): one attached form window with the controls that
// bind its child windows, the data streams made for it, its memory variables,
// its expression controls and the three text boxes that show its statement,
// query modifier and status.
#pragma once

#include <cstdint>
#include <string>

#include "rt_form_base.h"
#include "visual_control.h"

// Reserved names of the statement, modifier and status text boxes.
inline constexpr const char kStatementControlName[] = "_sqlstmt_";
inline constexpr const char kModifierControlName[] = "_sqlmodifier_";
inline constexpr const char kStatusControlName[] = "_sqlstatus_";

class CRtForm : public CRtFormBase {
public:
    CRtForm();

    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;

    // Names the form, takes its window and scans it. 0, -10720 or -10721.
    int16_t AttachWindow(const char* key, HWND window, int16_t scanAll);
    // Attaches every bound child window (scan-all 1: unbound ones too). Returns 0.
    int16_t ScanControls(int16_t scanAll);
    // Attaches the bound Visual Basic controls under `root`. Returns 0.
    int16_t ScanForVbx(HWND root);
    // The new control, or null when none could be attached.
    CVisualControl* AttachControl(const char* bindingText, int16_t kind, HWND window, intptr_t hostRecord,
                                  int16_t hostType);
    // 0, a name error or -10247.
    int16_t DetachControl(const char* controlName);
    int16_t ClearControls();
    CVisualControl* FindControl(const char* controlName);
    int16_t AddExprControl(CVisualControl* control, const char* controlName);
    // Evaluates the expression controls that depend on `stream` (null: those
    // that depend on none); mode 0 means 0x800. The last evaluation's result.
    int16_t RefreshExprControls(CRtObject* stream, int32_t mode) override;
    int16_t RequestTwoPasses() override;
    // which 0: "PageNumber", 1: "TotalPages" of the form's host object.
    int16_t GetPageNumber(int16_t which, TextBuf* out) override;

    // Whether the form's window is attached.
    bool windowAttached = false;
    RtNameMap exprControls;

private:
    // The scans' common walk: `kind` for the factory, windows without a
    // binding text taken when `takeUnbound`, controls attached with `hostType`.
    int16_t Scan(HWND root, int16_t kind, bool takeUnbound, int16_t hostType);
    // Removes `control` from the map (and the status controls) and destroys it.
    void DiscardControl(CVisualControl* control);
};

// 0 always.
int16_t FormCheckPointer(CRtFormBase* form);
// The next window after `window` in a depth-first pre-order walk under `root`;
// *firstChild is 1 when it is `window`'s first child. Null at the end.
HWND NextWindowInTree(HWND window, HWND root, int16_t* firstChild);
