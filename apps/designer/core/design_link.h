// What the project document and view need of the form and report design
// documents: the project, object and folder an open one belongs to, and the
// design event handler the project's root is given. The design template
// records the links as it makes the documents; the design part may read its
// documents' own members instead, and installs its event handler (until it
// does, the root gets the project view's own part of the design events).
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

// The template of the form and report design documents: each document it
// makes is linked to the project that is opening it (the main frame's
// opening project), that project's pending object and its current folder,
// whichever path opened it; the link goes with the document.
class CDesignDocTemplate : public CMultiDocTemplate {
public:
    using CMultiDocTemplate::CMultiDocTemplate;
    void AddDocument(CDocument* doc) override;
    void RemoveDocument(CDocument* doc) override;
};

// What an open document of the form or report template designs (all none
// for any other document).
using DesignLinkReader = DesignDocumentLink (*)(CDocument* doc);
// The design documents may install the reader of their own members; null
// goes back to the links their template recorded.
void SetDesignLinkReader(DesignLinkReader reader);
DesignDocumentLink DesignLinkOf(CDocument* doc);
// Records (or replaces) the link of an open design document.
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
