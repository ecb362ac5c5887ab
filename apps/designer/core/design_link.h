// What the project document and view need of the form and report design
// documents: the project, object and folder an open one belongs to, and the
// design event handler the project's root is given. The design documents
// supply both; until they do, the links the project view recorded when it
// opened a document answer, and the root gets the project view's own part of
// the design events.
#pragma once

#include "afx/afx.h"
#include "kvprs/prs.h"

namespace kvdesign {

class CProjectDoc;

struct DesignDocumentLink {
    CProjectDoc* project = nullptr;
    PrsObPtr object = nullptr;
    PrsObPtr folder = nullptr;  // the project's current folder when the document was opened
};

// What an open document of the form or report template designs (all none
// for any other document).
using DesignLinkReader = DesignDocumentLink (*)(CDocument* doc);
// The design documents install the reader of their own members; null goes
// back to the recorded links.
void SetDesignLinkReader(DesignLinkReader reader);
DesignDocumentLink DesignLinkOf(CDocument* doc);
// Records the link of a document the project view has just opened.
void RecordDesignLink(CDocument* doc, const DesignDocumentLink& link);

// The handler of the design events (7200 to 7208) for the project's root
// (user object: the project view) and for each loaded form or report (user
// object: its design frame). The design part installs its handler, which
// passes event 7205 of the root on to ProjectViewDesignEvent; without one the
// root gets ProjectViewDesignEvent itself.
void SetDesignerEventProc(PrsEventHandler handler);
PrsEventHandler DesignerEventHandler();
// The project view's part: 7205 with the refresh code 8000 (a name) for a
// Folder lists the folders again, keeping the selection. `view` is the
// CProjectView the handler was installed with.
int32_t ProjectViewDesignEvent(int16_t event, void* view, int32_t userValue, KVGENEVENT* record);

}  // namespace kvdesign
