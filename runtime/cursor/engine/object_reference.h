// The parser of object references, [@][form!]object[-port][.start[-end]], and
// their resolution to forms, data streams, controls, columns and memory
// variables, on the scanner record of lex_scanner.h.
#pragma once

#include <cstdint>

#include "lex_scanner.h"

class CRtApplication;
class CRtFormBase;
class CRtObject;
class CRecordObject;

inline constexpr int16_t kErrFormNameIllegal = -11532;  // "Form name has illegal characters"
inline constexpr int16_t kErrFormNotFound = -11531;     // "Parse - Form not found"
inline constexpr int16_t kErrPortIllegal = -12321;      // "Port name has illegal characters"
inline constexpr int16_t kErrStartColumnIllegal = -11823;
inline constexpr int16_t kErrEndColumnIllegal = -11824;
inline constexpr int16_t kErrNullStartNotNumber = -11825;
inline constexpr int16_t kErrNullStartRange = -11826;
inline constexpr int16_t kErrNullEndNotNumber = -11827;
inline constexpr int16_t kErrNullEndRange = -11828;
inline constexpr int16_t kErrNoObjectOrColumn = -13630;   // "Object name not found or column not found"
inline constexpr int16_t kErrControlNotFound = -10918;    // "Parse - Control by the name given not found"
inline constexpr int16_t kErrStreamNotFound = -11920;     // "Cursor with the name given not found"
inline constexpr int16_t kErrUnknownObjectType = -10245;  // "Parser - unknown object type"
inline constexpr int16_t kErrStartColumnNotFound = -11821;
inline constexpr int16_t kErrEndColumnNotFound = -11822;
inline constexpr int16_t kErrEndBeforeStart = -11610;
inline constexpr int16_t kErrPortUnsupported = -12320;  // "The port name is not supported by object"
inline constexpr int16_t kErrNoSuchColumn = -11820;     // "Object doesn't have this column"
inline constexpr int16_t kNullDeviceColumnLimit = 29999;

inline constexpr int32_t kRefKindControl = 101;
inline constexpr int32_t kRefKindStream = 102;
inline constexpr int32_t kRefKindColumnOwner = 106;
inline constexpr int32_t kRefKindMemVar = 110;

// What the parser needs of the memory variables (RtActionServices::findVar)
// and of the control binding (RtControlServices::defaultBindColumn) comes
// through their service tables.

int16_t ObjRefScanTo(LexScanner* scanner, const char* stops);
int16_t ObjRefTakePart(LexScanner* scanner, char* buffer, int16_t size, uint16_t partFlag);
int16_t ObjRefParse(LexScanner* scanner);
int16_t ObjRefResolve(LexScanner* scanner, int32_t kind);
int16_t ObjRefResolveNext(LexScanner* scanner, int32_t kind, const char* name);
// The name resolution for kinds 101, 102, 106 and 110.
CRtObject* ObjRefResolveForApp(CRtApplication& app, const char* reference, int32_t kind);
// The object that `reference` names as `kind`: a form (100) by its name, the
// other kinds through ObjRefResolveForApp. Null, with the reference kept as the
// application's current object for the error text, when there is none.
CRtObject* ObjRefResolveName(CRtApplication& app, const char* reference, int32_t kind);
