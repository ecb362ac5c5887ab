// The design-time request dispatcher behind KVMAPGO: the builder library is
// loaded for the application, then the request's editor or builder entry runs.
#pragma once

#include <cstdint>

#include "win/windef.h"

class CRtApplication;

// Runs request `code` for `app` with the parent window, the request text and
// the request data (null: a scratch word stands in, whose edits are lost).
// Returns 0 for every request that ran, -10110 without memory for the
// builder table.
int16_t MapGoRequest(HWND window, intptr_t text, int32_t* data, int16_t code, CRtApplication& app);
