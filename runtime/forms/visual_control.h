// The binding of one child window of a form: the visual-control object that
// the control binding derives its controls from, and the control kinds the
// forms treat specially.
#pragma once

#include <cstdint>
#include <string>

#include "control_services.h"
#include "control_window.h"
#include "kvcommon/textbuf.h"
#include "record_object.h"
#include "win/user.h"

class CEval;
class CRtFormBase;

// Control kinds the forms treat specially.
inline constexpr int16_t kControlKindTextBox = 16;
inline constexpr int16_t kControlKindOptionButton = 23;
inline constexpr int16_t kControlKindFrame = 24;
inline constexpr int16_t kControlKindOther = 25;
// What the class factory is asked for: 0 only listed window classes, -1 also
// unlisted ones (as kind 25).
inline constexpr int16_t kControlKindListedOnly = 0;
inline constexpr int16_t kControlKindAnyClass = -1;

// Answers of a frame offered an option button.
inline constexpr int16_t kFrameTakesButton = 1;
inline constexpr int16_t kFrameNoOverlap = 0;

// The binding of one window: a record object of kind "OC" whose columns are
// the values it shows.
class CVisualControl : public CRecordObject {
public:
    CVisualControl();

    // Attaches the control to `window` (through its Visual Basic control record,
    // or through `hostRecord`) and parses its binding text. 0, or a negative
    // code after which the caller destroys the control.
    virtual int16_t ParseBinding(const char* keyName, HWND window, intptr_t hostRecord);
    // Runs a step queued for the control (3893 deferred binding, 3909
    // expression); -500 stops the queue.
    virtual int16_t OnDeferredMessage(uint16_t message);
    // Called once at the end of the binding text: the class takes its host
    // properties, its window wrapper and its signals. 0 or an error.
    virtual int16_t Attach() { return 0; }
    // Whether the class attaches a window object of the class library.
    virtual bool AttachesWindowObject() const { return true; }
    // The common teardown of every class's Destroy: the hooked-window entry,
    // the saved window procedure, the queued steps, the name, the window, the
    // expression, then the record object's clean-up.
    void ReleaseWindow();
    // The attribute take-over when a port is bound: the own column takes the
    // partner's attributes. -12210 when the partner is no data stream's.
    int16_t OnBind(CColumn* own, CColumn* partner) override;
    // The in-expression on the way into the control, the out-expression on
    // the way out: the result replaces the column's value. The evaluation's code.
    int16_t ApplyInExpression(CColumn* column);
    int16_t ApplyOutExpression(CColumn* column);
    // The common dump: the record object's with `title`, then the window, the
    // class name, the hook, the operation, trigger and cursor when set. Mode 1
    // writes to `stream`, any other mode to the trace.
    void DumpControl(std::ostream* stream, int16_t mode, const char* title);
    // Parses the bind text as the control's expression and registers the
    // control with its form. 0 or the parse error.
    int16_t BindExpression();
    // Pixels of `text` in the control window's font (7 a character without
    // one); *height, when asked, the font's height.
    int16_t TextWidth(const char* text, int16_t* height);
    // Empties what the control shows.
    virtual int16_t Clear() = 0;
    // 0 for a text box attached to an application, else -1.
    virtual int16_t IsTextBox() { return -1; }
    // For a frame: kFrameTakesButton when it takes `button` (which then records
    // the frame as its owner), kFrameNoOverlap when they do not overlap, -1
    // when they overlap too little or `button` is no attached option button.
    virtual int16_t AdoptOptionButton(CVisualControl* button) {
        (void)button;
        return -1;
    }

    // A message of the control's window, handed on by BVN_CALLBACK for a
    // window entered in the hooked-window table; the answer is not used.
    virtual int16_t OnWindowMessage(HWND w, uint16_t message, uint16_t wParam, intptr_t lParam) {
        (void)w, (void)message, (void)wParam, (void)lParam;
        return 0;
    }

    HWND Window() const override { return window; }
    CRtFormBase* Form() const override { return form; }
    void SetForm(CRtFormBase* f) override { form = f; }

    CRtFormBase* form = nullptr;
    std::string className;  // normalised window class name
    TextBuf bindingText;
    HWND window = 0;
    CEval* expression = nullptr;  // for controls whose value is an expression
    CVisualControl* owningFrame = nullptr;
    int16_t operation = 0;  // 401..411 from "oper"
    int16_t trigger = 0;    // 412..415 from "trigger"
    int16_t flags = 0;      // from "flags"
    ControlWindow controlWindow;
    char cursorName[kObjectKeySize] = "";
    TextBuf bindText;  // "bind" reference or "expr" expression
    TextBuf readPort;
    TextBuf writePort;
    int16_t expressionFlag = 0;  // 1 once "expr" queued its step
    int16_t showCodeColumn = 0;
    // The window procedure that BVN_CALLBACK replaced; null while the window
    // keeps its own (the control binding does not subclass).
    WNDPROC savedWindowProc = nullptr;
};
