// Reports run by the engine stand-in: a report loaded for printing (in a
// dialog host) is laid out and printed on the platform's printer; one loaded
// to stay (low load bits 3) shows its print preview in the host window, which
// then carries out Print and Print Setup sent to it. The entries are called
// from the engine's own (ryx_standin.cpp).
#pragma once

#include <cstdint>

#include "kv/prs_records.h"

namespace ryx::report {

// The form window of `form` was made in `host` with `loadFlags`.
void FormCreated(PrsRunBlock* form, uint16_t host, uint32_t loadFlags);
// A child window was made for `block` under `parent`.
void ChildCreated(PrsRunBlock* block, PrsRunBlock* parent);
// RyxGo of `form`: prints or previews a report; 0 for everything else.
int16_t Go(PrsRunBlock* form);
// The engine object of `block` goes.
void Destroyed(PrsRunBlock* block);

}  // namespace ryx::report
