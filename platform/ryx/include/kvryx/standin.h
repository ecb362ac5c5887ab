// The visual-object engine stand-in: the ten entries of KVRYX30 (kv/ryx_engine.h)
// and what a test reads of it. Every call is logged as one text line; a test
// can set the next result of an entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kv/export.h"
#include "kv/ryx_engine.h"

KV_EXPORT int16_t RyxCheckMemory(int16_t mode);
KV_EXPORT int16_t RyxCreateForm(PrsRunBlock* form, uint16_t hostWindow, intptr_t reserved, uint32_t loadFlags);
KV_EXPORT int16_t RyxCreateChildWindow(PrsRunBlock* block, PrsRunBlock* parent);
KV_EXPORT int16_t RyxDestroyObject(PrsRunBlock* block);
KV_EXPORT int16_t RyxGo(PrsRunBlock* form);
KV_EXPORT int16_t RyxRegisterVBX(PrsRunBlock* form);
KV_EXPORT int16_t RyxReadCell(PrsRunBlock* block, char* buffer, int16_t size);
KV_EXPORT int16_t RyxWriteCell(PrsRunBlock* block, const char* text);
KV_EXPORT int32_t RyxSendMessage(PrsRunBlock* block, uint16_t message, uint16_t wParam, intptr_t lParam);
KV_EXPORT int16_t RyxSetEventHandler(PrsRunBlock* block, void* handler);

// The window class of a form's window.
inline constexpr const char kRyxFormClass[] = "ZUBCTRLForm";

namespace ryx {
// The calls so far, one line each: "RyxCheckMemory(1)", "RyxCreateForm(Form1,w=3)".
KV_EXPORT_CPP const std::vector<std::string>& CallLog();
KV_EXPORT_CPP void ClearCallLog();
// Adds a line of the caller's (a recording class procedure's) to the log, so
// that one log shows the order of both.
KV_EXPORT_CPP void AppendLog(const std::string& line);
// The next call of `entry` (its name) answers `result` instead of its own.
KV_EXPORT_CPP void SetNextResult(const std::string& entry, int32_t result);
// Values made live by 3845 and not released yet.
KV_EXPORT_CPP int32_t LiveValueCount();
// The window class an object of `baseClassId` gets: "ZUBCTRLTextBox", ...
KV_EXPORT_CPP std::string ChildClassName(uint16_t baseClassId);
// Messages 3843 answered so far.
KV_EXPORT_CPP int32_t RefreshCount();
// The answers of 3858 and 3859 for an object by name (every object not in
// the table can be aligned both ways); Clear empties the table.
KV_EXPORT_CPP void SetAlignable(const std::string& name, bool horizontal, bool vertical);
KV_EXPORT_CPP void ClearAlignable();
// Twips to pixels at the screen's pixels per inch.
KV_EXPORT_CPP int32_t TwipsToPixels(int32_t twips, bool vertical);
}  // namespace ryx
