// What the core knows of a form: its window (the form id), its controls and its
// data streams by key name. The form object itself derives from this.
#pragma once

#include <memory>

#include "app_parts.h"
#include "control_services.h"
#include "kvcommon/textbuf.h"
#include "rt_object.h"

class CRtFormBase : public CRtObject {
public:
    // Every form owns a table of memory variables, as the application does.
    CRtFormBase() {
        if (ActionServices().newMemVarTable) memVars = ActionServices().newMemVarTable();
    }
    HWND Window() const override { return formWindow; }

    // What the layers beneath the forms ask of a form. Evaluates the expression
    // controls that depend on `stream` (null: those that depend on none); mode 0
    // means 0x800. The last evaluation's result.
    virtual int16_t RefreshExprControls(CRtObject* stream, int32_t mode) {
        (void)stream, (void)mode;
        return 0;
    }
    // Asks the form's host for two passes (the total page count is named).
    virtual int16_t RequestTwoPasses() { return 0; }
    // which 0: "PageNumber", 1: "TotalPages" of the form's host object.
    virtual int16_t GetPageNumber(int16_t which, TextBuf* out) {
        (void)which, (void)out;
        return -1;
    }

    HWND formWindow = 0;
    RtNameMap controls;
    RtNameMap streams;
    // The windows of the text boxes that show the statement, the query
    // modifier and the status of the form's work; 0 when it has none.
    HWND statementControl = 0;
    HWND modifierControl = 0;
    HWND statusControl = 0;
    std::unique_ptr<RtMemVarTable> memVars;
};
