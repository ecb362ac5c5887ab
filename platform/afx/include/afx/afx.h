// The whole application framework for a program that uses all of it.
#pragma once

#include "afx/afx_app.h"
#include "afx/afx_core.h"
#include "afx/afx_doc.h"
#include "afx/afx_frame.h"
#include "afx/afx_wnd.h"
