// "Column Attributes" (resource "BVNFDCOLATT") of request 1002: per column of
// a data stream the attributes the run-time applies when its columns are shown
// and edited, kept in the columns while the dialog runs and stored as the
// stream's "COLATTR" on OK.
#pragma once

#include <cstdint>

#include "win/windef.h"

class CRtApplication;

inline constexpr const char kColumnAttrDialog[] = "BVNFDCOLATT";
inline constexpr const char kColumnAttrCaption[] = "Column Attributes";
inline constexpr const char kNoColumnsFound[] = "No columns found";

// Control ids the handlers and the tests name.
namespace colattrids {
inline constexpr int kColumns = 1008, kDefault = 1035, kWidth = 1015, kPrecision = 1016, kScale = 1014, kType = 1020,
                     kHeader = 1022, kCompute = 1030, kAllowUpdate = 1018, kAllowQuery = 1028, kValidation = 1029,
                     kWhen = 1062, kMessage = 1031, kInputMask = 1032, kObjectType = 1037, kRight = 1025, kLeft = 1023,
                     kApply = 1069, kExtended = 3, kAlias = 1026, kBaseColumn = 1027, kTableName = 1024, kOk = 1040;
}  // namespace colattrids

// Runs the dialog over the data stream `streamName` of `app`: 0 without a
// dialog when no stream has that name, otherwise the modal result (1 after OK).
int16_t RunColumnAttributesDialog(CRtApplication& app, const char* streamName, HWND parent);
