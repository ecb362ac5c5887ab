// The data-stream factory and the creation of an application's named data
// streams.
#include <new>

#include "application.h"
#include "crosstab.h"
#include "cursor.h"
#include "data_stream.h"
#include "kv/rt_errors.h"
#include "kvcommon/farstr.h"
#include "object_reference.h"
#include "rt_registry.h"
#include "rt_testing.h"
#include "view_stream.h"

// Makes a data stream object for a type code and enters new named streams into an application.
// DataStreamCreate picks where the stream belongs (a form or the application itself), has the
// object made, subscribes it to two signal lists and registers a handle; only then does it file
// the stream by name, so one that gets no handle is undone before a name leads to it. The reason
// for a failed creation travels through the application's creationError, because the maker returns
// just a pointer.
CDataStream* DataStreamNew(int16_t* error, int16_t type) {
    int16_t ignored = 0;
    if (!error) error = &ignored;
    *error = kErrNoMemory;
    switch (type) {
    case kStreamCursor:
        // The error preset above covers a failed allocation here. It stays set on success too, so
        // a caller must test the pointer and not the code.
        return new (std::nothrow) CSqlCursor();
    case kStreamCursorView:
        return new (std::nothrow) CCursorView();
    case kStreamCrosstabQuery:
    case kStreamCrosstabView:
        return new (std::nothrow) CCrosstabView(type);
    default:
        *error = kErrIllegalStreamType;
        return nullptr;
    }
}

namespace {

CRtObject* NewStreamForApp(CRtApplication& app, int16_t type) {
    int16_t error = 0;
    CDataStream* stream = DataStreamNew(&error, type);
    if (!stream) {
        app.creationError = error;
        return nullptr;
    }
    stream->kindCode = type;
    return stream;
}

}  // namespace

int16_t DataStreamCreate(CRtApplication& app, const char* streamName, int16_t type, RtHandle formHandle,
                         RtHandle* out) {
    CRtFormBase* form = nullptr;
    if (formHandle != 0) {
        form = static_cast<CRtFormBase*>(RtHandleLookup(formHandle, kKindForm));
    } else if (!(streamName && streamName[0] == '$')) {
        // Without a form handle the stream goes to the current form, unless its name starts with
        // '$'. Such a name is kept for the application's own list and is refused below when there
        // is a form.
        form = app.currentForm;
    }
    if (out) *out = 0;
    char key[kObjectKeySize];
    if (int16_t rc = MakeObjectName(key, streamName, "C"); rc != 0) return rc;
    if (form) {
        if (key[0] == '$') return kRtErrStreamExists;
        if (form->streams.Lookup(key)) return kRtEndOfData;
    } else if (app.streams.Lookup(key)) {
        return kRtEndOfData;
    }
    app.creationError = 0;
    rttest::StreamMaker maker = rttest::StreamMakerHook();
    CRtObject* stream = maker ? maker(app, type) : NewStreamForApp(app, type);
    if (!stream) return app.creationError != 0 ? app.creationError : static_cast<int16_t>(kRtErrNoMemoryObject);
    stream->owner = &app;
    stream->SetName(key);
    app.signalLists[kSignalListConnection].AddUnique(stream);
    app.signalLists[kSignalListData].AddUnique(stream);
    RtHandle handle = RtHandleRegister(stream);
    if (handle == 0) {
        app.signalLists[kSignalListConnection].Remove(stream);
        app.signalLists[kSignalListData].Remove(stream);
        stream->Destroy();
        TextBufSet(&app.currentObject, key);
        return kRtErrNoStreamMemory;
    }
    stream->SetForm(form);
    if (form) {
        form->streams.Add(key, stream);
    } else {
        app.streams.Add(key, stream);
    }
    if (out) *out = handle;
    return kRtOk;
}
