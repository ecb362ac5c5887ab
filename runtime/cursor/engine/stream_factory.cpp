// The data-stream factory and the seams the cursor engine installs in the core
// when the library loads.
#include <new>

#include "application.h"
#include "crosstab.h"
#include "cursor.h"
#include "data_stream.h"
#include "object_reference.h"
#include "rt_seams.h"
#include "view_stream.h"

CDataStream* DataStreamNew(int16_t* error, int16_t type) {
    int16_t ignored = 0;
    if (!error) error = &ignored;
    *error = kErrNoMemory;
    switch (type) {
    case kStreamCursor:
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

void CursorInstallSeams() {
    Seams().newDataStream = NewStreamForApp;
    Seams().resolveReference = ObjRefResolveForApp;
}

namespace {
[[maybe_unused]] const bool g_installed = (CursorInstallSeams(), true);
}
