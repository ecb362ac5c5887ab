// Object references: cutting a reference into its parts and resolving them to
// the objects and columns they name.
#include "object_reference.h"

#include <cstring>
#include <string>

#include "application.h"
#include "column.h"
#include "control_services.h"
#include "kvcommon/farstr.h"
#include "record_object.h"

namespace {

// Takes a reference text apart with a cursor held in the LexScanner and turns the parts into an
// object, a port direction and a range of columns. ObjRefScanTo finds where a part ends and
// ObjRefTakePart copies it and steps past the stop character; ObjRefParse chains these and
// ObjRefResolve looks the names up. ObjRefResolveNext sits on top and hands out one column per
// call, moving to the next reference in the text once the range is used up. The scanner carries
// all state between calls, so a caller must pass the same one until the text ends.
constexpr char kErrorMarker[] = "<---";
constexpr char kThisForm[] = "ThisForm";
constexpr char kNullDevice[] = "_null";

// Zero is left out, so loops that skip blanks stop at the terminator. The unsigned argument keeps
// bytes above 127 from counting as blanks.
bool IsBlank(unsigned char c) { return c >= 1 && c <= 32; }

// Guards the strtol calls, which would otherwise accept a sign, leading blanks or trailing text.
// An empty text is not a number.
bool AllDigits(const char* text) {
    if (!text[0]) return false;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    return true;
}

// Keeps the text up to the scan position plus the marker as the application's current object. With
// "Orders.9" and no column 9 it becomes "Orders.9<---".
void MarkError(LexScanner* s) {
    if (!s->application || !s->text) return;
    std::string text(s->text, static_cast<size_t>(s->position));
    text += kErrorMarker;
    TextBufSet(&s->application->currentObject, text.c_str());
}

CRecordObject* AsRecordObject(CRtObject* object) { return dynamic_cast<CRecordObject*>(object); }

CRtObject* FindControl(CRtFormBase* form, const char* controlName) {
    char key[kObjectKeySize];
    if (!form || MakeObjectName(key, controlName, "V") != 0) return nullptr;
    return form->controls.Lookup(key);
}

// The service hook is optional; without it a control binds through its first column.
int16_t DefaultBindColumn(CRtObject& control) {
    return ControlServices().defaultBindColumn ? ControlServices().defaultBindColumn(control) : 1;
}

}  // namespace

// Returns the stop character found, or 0 at the end of the text, and leaves position on it. Blanks
// inside a part do not stop the scan unless the stops contain a space; then each control character
// up to 32 stops it too.
int16_t ObjRefScanTo(LexScanner* s, const char* stops) {
    const char* t = s->text;
    while (IsBlank(static_cast<unsigned char>(t[s->tokenStart]))) ++s->tokenStart;
    if (s->position < s->tokenStart) s->position = s->tokenStart;
    bool blankStops = std::strchr(stops, ' ') != nullptr;
    for (; t[s->position]; ++s->position) {
        char c = t[s->position];
        if (std::strchr(stops, c) || (blankStops && IsBlank(static_cast<unsigned char>(c)))) return c;
    }
    return 0;
}

// Must follow a scan, since the part is the text between tokenStart and position. The stop
// character is passed over here, so the caller has to keep the scan's return value to know what
// comes next.
int16_t ObjRefTakePart(LexScanner* s, char* buffer, int16_t size, uint16_t partFlag) {
    std::string part(s->text + s->tokenStart, static_cast<size_t>(s->position - s->tokenStart));
    size_t b = 0, e = part.size();
    while (b < e && IsBlank(static_cast<unsigned char>(part[b]))) ++b;
    while (e > b && IsBlank(static_cast<unsigned char>(part[e - 1]))) --e;
    part = part.substr(b, e - b);
    // The cursor moves on even when the part is refused below, but it stays on the terminator
    // instead of passing it.
    s->tokenStart = static_cast<int16_t>(s->text[s->position] ? s->position + 1 : s->position);
    s->position = s->tokenStart;
    buffer[0] = '\0';
    if (part.empty() || part.size() > kRefMaxPartLength) return -1;
    StrCopyN(buffer, part.c_str(), size);
    // Set only for an accepted part, so a set flag also means that the part has text.
    s->flags |= partFlag;
    return 0;
}

// Starts at tokenStart, which is not reset, so repeated calls walk through a comma-separated list.
// "Main!Orders.2-4" gives form Main, object Orders, start "2" and end "4". A "-" before the dot
// opens a port name, while one after it opens the end column.
int16_t ObjRefParse(LexScanner* s) {
    s->flags = 0;
    s->portName[0] = s->objectName[0] = s->startColumn[0] = s->endColumnText[0] = '\0';
    if (!s->text) return kLexEnd;
    const char* t = s->text;
    while (IsBlank(static_cast<unsigned char>(t[s->tokenStart]))) ++s->tokenStart;
    s->position = s->tokenStart;
    if (!t[s->tokenStart]) return kLexEnd;
    if (t[s->tokenStart] == '@') {
        s->flags |= kRefFlagMemVar;
        s->position = ++s->tokenStart;
    }
    int16_t c = ObjRefScanTo(s, "!:-.,");
    if (c == '!') {
        char formName[kRefPartSize];
        if (ObjRefTakePart(s, formName, kRefPartSize, kRefFlagForm) < 0) return kErrFormNameIllegal;
        if (StrCompareNoCase(formName, kThisForm) == 0) {
            // ThisForm fills in the current form only when the scanner has none yet; a named form
            // replaces whatever was there.
            if (!s->form && s->application) s->form = s->application->currentForm;
        } else {
            CRtFormBase* form = s->application ? s->application->FindForm(formName) : nullptr;
            if (!form) return kErrFormNameIllegal;
            s->form = form;
        }
        c = ObjRefScanTo(s, ":-.,");
    }
    // An empty object name is the caller's to judge (ObjRefResolve refuses it).
    ObjRefTakePart(s, s->objectName, kRefPartSize, kRefFlagObject);
    if (c == '-') {
        c = ObjRefScanTo(s, ":.,");
        if (ObjRefTakePart(s, s->portName, kRefPartSize, kRefFlagPort) < 0) return kErrPortIllegal;
    }
    if (c == '.') {
        c = ObjRefScanTo(s, ":-,");
        if (ObjRefTakePart(s, s->startColumn, kRefPartSize, kRefFlagStartColumn) < 0) return kErrStartColumnIllegal;
        if (c == '-') {
            c = ObjRefScanTo(s, ":,");
            if (ObjRefTakePart(s, s->endColumnText, kRefPartSize, kRefFlagEndColumn) < 0) {
                return kErrEndColumnIllegal;
            }
        }
    }
    // The null device has no object to ask for columns, so its range is set here, with the end
    // exclusive. "_null" alone gives 1 to 1, "_null.3" gives 3 to 4 and "_null.3-5" gives 3 to 6.
    if (StrCompareNoCase(s->objectName, kNullDevice) == 0) {
        s->nextColumn = 1;
        s->endColumn = 1;
        if (s->flags & kRefFlagStartColumn) {
            if (!AllDigits(s->startColumn)) return kErrNullStartNotNumber;
            long start = std::strtol(s->startColumn, nullptr, 10);
            if (std::strlen(s->startColumn) > 5 || start < 1 || start > kNullDeviceColumnLimit) {
                return kErrNullStartRange;
            }
            s->nextColumn = static_cast<int16_t>(start);
            s->endColumn = static_cast<int16_t>(start + 1);
            if (s->flags & kRefFlagEndColumn) {
                if (!AllDigits(s->endColumnText)) return kErrNullEndNotNumber;
                long end = std::strtol(s->endColumnText, nullptr, 10);
                if (std::strlen(s->endColumnText) > 5 || end < start || end > kNullDeviceColumnLimit) {
                    return kErrNullEndRange;
                }
                s->endColumn = static_cast<int16_t>(end + 1);
            }
        }
    }
    return 0;
}

// Fills nextColumn and endColumn as a half-open range: columns 2 to 4 become 2 and 5. The form is
// not cleared, so one named by an earlier reference still applies to the next.
int16_t ObjRefResolve(LexScanner* s, int32_t kind) {
    s->nextColumn = 1;
    s->readable = s->writable = 1;
    s->endColumn = 0;
    s->flags = 0;
    s->object = nullptr;
    if (int16_t rc = ObjRefParse(s); rc < 0) return rc;
    // endColumn was zeroed before parsing, and only the null device sets it there, so that
    // reference is complete without an object.
    if (s->endColumn != 0) return 0;
    if (!s->objectName[0] && !(s->flags & kRefFlagStartColumn)) return kErrNoObjectOrColumn;

    if (kind == kRefKindControl) {
        // The star may stand only at the end. "Fld*" leaves the prefix "Fld" and the wildcard
        // flag, and the control is looked up later, when ObjRefResolveNext has a name to append.
        if (char* star = std::strchr(s->objectName, '*')) {
            if (star[1] != '\0') return kErrControlNotFound;
            *star = '\0';
            s->flags |= kRefFlagWildcard;
        }
        if (!s->form) return kErrFormNotFound;
        if (s->flags & kRefFlagWildcard) return 0;
        s->object = FindControl(s->form, s->objectName);
        if (!s->object) return kErrControlNotFound;
    } else if (kind == kRefKindStream) {
        CRtFormBase* form = s->form;
        // A stream without a form is searched from the current form; a control must have its form
        // set already.
        if (!form && s->application) form = s->application->currentForm;
        s->object = s->application ? s->application->FindDataStream(s->objectName, form) : nullptr;
        if (!s->object) return kErrStreamNotFound;
    } else {
        return kErrUnknownObjectType;
    }

    CRecordObject* record = AsRecordObject(s->object);
    if (s->flags & kRefFlagStartColumn) {
        // An object that owns no columns yields -1 here, so the record pointer is not null once
        // this check has passed.
        int16_t start = record ? record->ColumnNumberFromName(s->startColumn) : -1;
        if (start <= 0) return kErrStartColumnNotFound;
        int16_t end = start;
        if (s->flags & kRefFlagEndColumn) {
            end = record->ColumnNumberFromName(s->endColumnText);
            if (end <= 0) return kErrEndColumnNotFound;
            if (end < start) return kErrEndBeforeStart;
        }
        s->nextColumn = start;
        s->endColumn = static_cast<int16_t>(end + 1);
    } else {
        s->endColumn = static_cast<int16_t>(s->nextColumn + 1);
    }
    int16_t port = 0;
    if (s->flags & kRefFlagPort) {
        port = record ? record->GetPortNumber(s->portName) : -1;
        if (port < 0) return kErrPortUnsupported;
    } else if (record) {
        port = record->GetDefaultPort();
    }
    // Without a port in the reference the object's default port decides; an INOUT port leaves both
    // directions open.
    if (port == kPortIn) s->writable = 0;
    if (port == kPortOut) s->readable = 0;
    return 0;
}

// Each successful call leaves one column in the scanner and advances nextColumn. The null device
// succeeds with a null column, so "_null.3-5" answers three calls before the next reference is
// read.
int16_t ObjRefResolveNext(LexScanner* s, int32_t kind, const char* name) {
    s->column = nullptr;
    if (!s->text) return kLexEnd;
    // Dropping the wildcard lets the check below move on to the next reference; while it is set,
    // the same prefix serves every further name.
    if (!name || !name[0] || StrCompareNoCase(name, kNullDevice) == 0) s->flags &= ~kRefFlagWildcard;
    int16_t rc = 0;
    if (kind == kRefKindMemVar) {
        rc = ObjRefParse(s);
        if (rc == 0) {
            CRtObject* table = nullptr;
            CRtObject* var = nullptr;
            if (!(s->flags & kRefFlagMemVar) || !ActionServices().findVar || !s->application) {
                rc = kErrNoSuchColumn;
            } else if (s->objectName[0] == '$') {
                // A "$" name is looked up without a form, the others need the scanner's form.
                var = ActionServices().findVar(*s->application, nullptr, s->objectName, &table);
            } else if (!s->form) {
                rc = kErrNoSuchColumn;
            } else {
                var = ActionServices().findVar(*s->application, s->form, s->objectName, &table);
            }
            if (rc == 0 && !var) rc = kErrNoSuchColumn;
            if (rc == 0) {
                s->object = table;
                s->column = var;
            }
        }
    } else {
        if (s->nextColumn >= s->endColumn && !(s->flags & kRefFlagWildcard)) rc = ObjRefResolve(s, kind);
        if (rc == 0 && (s->flags & kRefFlagWildcard) && name && name[0]) {
            if (!s->form) {
                rc = kErrFormNotFound;
            } else {
                std::string full = std::string(s->objectName) + name;
                CRtObject* control = full.size() <= kMaxObjectName ? FindControl(s->form, full.c_str()) : nullptr;
                // A name that no control matches is not an error: the call succeeds with a null
                // column.
                if (!control) return 0;
                s->object = control;
                s->nextColumn = s->endColumn = DefaultBindColumn(*control);
            }
        }
        if (rc == 0 && s->object) {
            CRecordObject* record = AsRecordObject(s->object);
            CColumn* column = record ? record->GetColumn(s->nextColumn) : nullptr;
            if (!column) rc = kErrNoSuchColumn;
            s->column = column;
        }
        if (rc == 0) ++s->nextColumn;
    }
    if (rc < 0 && rc != kLexEnd) MarkError(s);
    return rc;
}

// Gives the column when the reference names one, otherwise the object. Even then column 1 must
// exist, because the resolution always fetches a column.
CRtObject* ObjRefResolveForApp(CRtApplication& app, const char* reference, int32_t kind) {
    LexScanner s;
    LexInit(&app, reference, nullptr, nullptr, nullptr, &s);
    switch (kind) {
    case kRefKindControl:
    case kRefKindStream:
        if (ObjRefResolveNext(&s, kind, nullptr) < 0) return nullptr;
        return (s.flags & kRefFlagStartColumn) ? s.column : s.object;
    case kRefKindColumnOwner: {
        if (ObjRefResolveNext(&s, kRefKindStream, nullptr) < 0 || !s.column) return nullptr;
        auto* column = static_cast<CColumn*>(s.column);
        // The first bound port in the order OUT, INOUT, IN decides, and the result is the object
        // at the other end of that binding.
        for (int16_t port : {kPortOut, kPortInOut, kPortIn}) {
            if (CColumn* partner = column->ports[port]) return partner->columnOwner;
        }
        return nullptr;
    }
    case kRefKindMemVar:
        if (ObjRefResolveNext(&s, kRefKindMemVar, nullptr) < 0) return nullptr;
        return s.column;
    default:
        return nullptr;
    }
}

CRtObject* ObjRefResolveName(CRtApplication& app, const char* reference, int32_t kind) {
    if (!reference || !reference[0]) return nullptr;
    CRtObject* found = nullptr;
    switch (kind) {
    case kRtKindForm:
        found = app.FindForm(reference);
        break;
    case kRtKindControl:
    case kRtKindStream:
    case kRtKindColumnOwner:
    case kRtKindMemVar:
        found = ObjRefResolveForApp(app, reference, kind);
        break;
    default:
        break;
    }
    // Replaces any marked text that a failed resolution left with the plain reference. An empty
    // reference returns earlier and leaves the current object as it was.
    if (!found) TextBufSet(&app.currentObject, reference);
    return found;
}
