// What the core knows of a form: its window (the form id), its controls and its
// data streams by key name. The form object itself derives from this.
#pragma once

#include "rt_object.h"

class CRtFormBase : public CRtObject {
public:
    HWND Window() const override { return formWindow; }

    HWND formWindow = 0;
    RtNameMap controls;
    RtNameMap streams;
};
