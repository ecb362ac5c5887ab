// What the core knows of a form: its window (the form id), its controls and its
// data streams by key name. The form object itself derives from this.
#pragma once

#include <memory>

#include "rt_object.h"
#include "rt_seams.h"

class CRtFormBase : public CRtObject {
public:
    // Every form owns a table of memory variables, as the application does.
    CRtFormBase() {
        if (Seams().newMemVarTable) memVars = Seams().newMemVarTable();
    }
    HWND Window() const override { return formWindow; }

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
