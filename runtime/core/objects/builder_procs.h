// The application's table of builder entries: made on its first request (the
// query builder or a design-time request), holding one use of the builder
// library until the application goes.
#pragma once

#include "kvcommon/builder_lib.h"

class CRtApplication;

// The application's builder entries, loading the library on the first request;
// null when no memory could be had.
BuilderProcs* AppBuilderProcs(CRtApplication& app);
