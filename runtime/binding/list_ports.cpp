/*
 * Settles which stream fills a list control when one of its three port columns is bound. The list
 * and code columns must agree, so whichever is bound second is checked against the first, and
 * listPartner is set after that check has passed. The edit column brings no stream of its own: it
 * takes over the list column's, or else the code column's, which may be null.
 */
#include "list_ports.h"

#include "column.h"
#include "record_object.h"

namespace {

CRecordObject* StreamOf(CColumn* c) {
    if (!c) return nullptr;
    CColumn* p = c->ports[kPortIn] ? c->ports[kPortIn] : c->ports[kPortOut];
    return p ? p->columnOwner : nullptr;
}

CColumn* PortColumn(CRecordObject* control, size_t index) {
    return control->columns.size() > index ? control->columns[index] : nullptr;
}

}  // namespace

int16_t BindListPortColumn(CRecordObject* control, CColumn* own, CColumn* partner, CRecordObject*& listPartner) {
    if (!own || !partner) return 0;
    CColumn* edit = PortColumn(control, 0);
    CColumn* code = PortColumn(control, 1);
    CColumn* list = PortColumn(control, 2);
    CRecordObject* stream = partner->columnOwner;
    if (own == list) {
        CRecordObject* codeStream = StreamOf(code);
        if (codeStream && codeStream != stream) return kErrListInconsistent;
        // Binding the list column to the stream the edit column already uses frees both of the
        // edit column's ports and leaves listPartner as it was.
        if (StreamOf(edit) == stream) {
            for (int16_t p = 0; p < kPortCount; ++p) {
                if (edit->ports[p]) CRecordObject::UnbindPort(edit, p, control);
            }
            return kErrListInconsistent;
        }
        listPartner = stream;
        own->SetName("List");
    } else if (own == code) {
        CRecordObject* listStream = StreamOf(list);
        if (listStream && listStream != stream) return kErrListCodeInconsistent;
        listPartner = stream;
        own->SetName("Code");
    } else if (own == edit) {
        CRecordObject* listStream = StreamOf(list);
        listPartner = listStream ? listStream : StreamOf(code);
        own->SetName("Edit");
    }
    return 0;
}
