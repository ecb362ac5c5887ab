// The procedures the evaluator calls back: name resolution and values for an
// expression object, and the library-wide date, LIKE, Soundex and aggregate
// callbacks; the crosstab cells' accumulators.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "application.h"
#include "column.h"
#include "control_services.h"
#include "cursor.h"
#include "data_stream.h"
#include "eval_object.h"
#include "expr_column.h"
#include "kvcommon/like_match.h"
#include "kvcommon/soundex.h"
#include "kvlib/eval_callbacks.h"
#include "kvlib/memory.h"
#include "kvutl/bcd.h"
#include "kvutl/dates.h"
#include "kvutl/evaluator.h"
#include "object_reference.h"
#include "rt_form_base.h"

namespace {

// Serves an expression evaluator that knows columns as a handle and a number. While an expression
// is parsed, EVAL_COL_CALLBACK turns a name into that pair; during evaluation EVAL_DATA_CALLBACK
// gets the pair back and fetches the value, so the two must agree on what each number means.
// EVLAGG keeps running totals and extremes in the CEval object passed as context, and
// ExtremeValues holds the values behind a minimum or maximum. The CellAgg functions do similar
// work for crosstab cells from plain text, using the same counter and running total, and need a
// reset before the first value.
constexpr int16_t kCharLengthSlack = 4;
constexpr int16_t kCharLengthMax = 254;
constexpr int16_t kHostNameLength = 255;
// Running decimal totals are kept at this precision and scale, and AddBcd reads both operands as
// such.
constexpr int16_t kBcdPrecision = 18;
constexpr int16_t kBcdScale = 4;
constexpr int16_t kDateFailure = -2;

// The evaluator hands the context back as a bare integer; the name tells a CEval from another
// object before its other fields are used.
CEval* ContextOf(intptr_t context) {
    auto* e = reinterpret_cast<CEval*>(context);
    if (!e || std::strcmp(e->name, "Eval") != 0 || !e->application) return nullptr;
    return e;
}

CColumn* AsColumn(CRtObject* object) {
    return object && object->IsKind("CL") ? static_cast<CColumn*>(object) : nullptr;
}

// Type, length and scale of a column as the parser needs them.
int16_t Describe(CColumn& c, int16_t* type, int16_t* length, int16_t* scale) {
    int16_t t = SqlTypeToEvlType(c.sqlType);
    if (t < 0) return -1;
    *type = t;
    int32_t len = static_cast<int32_t>(c.precision);
    if (t == kEvlChar) {
        // Precision 250 is reported as 254. From 251 on the sum passes the limit and the fixed
        // length 255 is used.
        len += kCharLengthSlack;
        if (len > kCharLengthMax) len = kHostNameLength;
    }
    *length = static_cast<int16_t>(std::min<int32_t>(len, INT16_MAX));
    *scale = c.scale;
    return 0;
}

// An object that is not a column counts as not found, so the caller's search goes on to the next
// kind.
CRtObject* ResolveAsColumn(CRtApplication& app, const char* name, int32_t kind) {
    CRtObject* found = ObjRefResolveForApp(app, name, kind);
    return AsColumn(found) ? found : nullptr;
}

int16_t ReadValueText(const char* text, int16_t type, void* buffer, int16_t* length) {
    return EvlValueFromText(type, text, buffer, length) == 0 ? 0 : -1;
}

}  // namespace

// Looks a name up in a fixed order, the first match winning: the owner's own state, "this", page
// numbers, cursor columns, stream columns, controls, memory variables, then the host. The number
// tells EVAL_DATA_CALLBACK what the handle is: -1 for a column, a page constant for the form, 0 or
// more for a host property.
KV_EXPORT int16_t EVAL_COL_CALLBACK(const char* name, intptr_t* column, int16_t* colNumber, int16_t* type,
                                    int16_t* length, int16_t* scale, intptr_t context) {
    try {
        CEval* e = ContextOf(context);
        if (!e || !name || !column || !colNumber || !type || !length || !scale) return -1;
        CRtApplication& app = *e->application;
        *column = 0;
        *colNumber = -1;
        CColumn* found = nullptr;
        CColumn* ownerColumn = AsColumn(e->owner);
        if (ownerColumn && (CompareText(name, "checked", true) == 0 || CompareText(name, "pressed", true) == 0)) {
            // These two names take their type from bindingType, not from sqlType as Describe does.
            int16_t t = SqlTypeToEvlType(ownerColumn->bindingType);
            if (t < 0) return -1;
            *column = reinterpret_cast<intptr_t>(ownerColumn);
            *type = t;
            *length = static_cast<int16_t>(std::min<uint32_t>(ownerColumn->precision, INT16_MAX));
            *scale = ownerColumn->scale;
            return 0;
        }
        if (ownerColumn && CompareText(name, "this", true) == 0) found = ownerColumn;
        if (!found && (CompareText(name, "@PageNo", true) == 0 || CompareText(name, "@TotalPages", true) == 0)) {
            if (!app.currentForm) return -1;
            *column = reinterpret_cast<intptr_t>(app.currentForm);
            *colNumber = CompareText(name, "@PageNo", true) == 0 ? kColNumberPageNo : kColNumberTotalPages;
            // The total is known only after a first pass over the pages.
            if (*colNumber == kColNumberTotalPages) {
                if (CRtFormBase* form = app.currentForm) form->RequestTwoPasses();
            }
            *type = kEvlLong;
            *length = 10;
            *scale = 0;
            return 0;
        }
        if (!found && e->cursor) {
            int16_t n = e->cursor->ColumnNumberFromName(name);
            if (n > 0) found = e->cursor->GetColumn(n);
        }
        if (!found) {
            CRtObject* object = ResolveAsColumn(app, name, kRefKindStream);
            if (object) {
                auto* c = static_cast<CColumn*>(object);
                // The expression depends on the one stream it names. A second, different stream
                // widens the dependency to that stream's form; a column whose owner is no stream
                // changes nothing.
                auto* stream = dynamic_cast<CDataStream*>(c->columnOwner);
                if (!e->dependency || e->dependency == stream)
                    e->dependency = stream;
                else if (stream)
                    e->dependency = stream->Form();
            }
            if (!object) object = ResolveAsColumn(app, name, kRefKindControl);
            if (!object) {
                // Memory variables are references of their own syntax, "@name".
                std::string variable = name[0] == '@' ? std::string(name) : "@" + std::string(name);
                object = ResolveAsColumn(app, variable.c_str(), kRefKindMemVar);
            }
            found = AsColumn(object);
        }
        if (!found) {
            void* host = e->resolveHost;
            // resolveHost outranks the form's own host object, but the type is the current form's
            // in both cases.
            int16_t hostType = 0;
            if (!host && app.currentForm) {
                host = app.currentForm->hostObject;
                hostType = app.currentForm->hostType;
            } else if (app.currentForm) {
                hostType = app.currentForm->hostType;
            }
            if (!host || !ControlServices().hostSendControlMessage) return -1;
            // The request lives on the stack, so the host has to fill it in before the call
            // returns.
            EvalResolveRequest request{name, 0, 0, nullptr};
            intptr_t answer = ControlServices().hostSendControlMessage(hostType, host, kHostMsgResolveName, 0,
                                                                       reinterpret_cast<intptr_t>(&request));
            if (answer < 0) return static_cast<int16_t>(answer);
            *column = reinterpret_cast<intptr_t>(request.object);
            *colNumber = request.propertyIndex;
            *type = kEvlChar;
            *length = kHostNameLength;
            *scale = 0;
            return 0;
        }
        if (Describe(*found, type, length, scale) != 0) return -1;
        *column = reinterpret_cast<intptr_t>(found);
        // EVAL_DATA_CALLBACK raises the group level on a reset only for expressions marked here.
        if (auto* expr = dynamic_cast<CExprColumn*>(found); expr && expr->IsAggregate()) {
            e->state |= kEvalRefersAggregate;
        }
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

KV_EXPORT int16_t EVAL_DATA_CALLBACK(intptr_t column, int16_t colNumber, void* buffer, int16_t type, int16_t* length,
                                     int16_t* scale, int16_t* nullFlag, intptr_t context) {
    try {
        CEval* e = ContextOf(context);
        if (!e) return -1;
        if (scale) *scale = 0;
        // The flag is not changed further down: a column's NULL indicator does not reach the
        // evaluator through it.
        if (nullFlag) *nullFlag = kEvlPresent;
        if (colNumber >= 0) {
            // A property of a host object, read as text through the host.
            if (!column || !ControlServices().hostSendControlMessage) return -1;
            char* text = nullptr;
            int16_t hostType = e->application->currentForm ? e->application->currentForm->hostType : 1;
            ControlServices().hostSendControlMessage(hostType ? hostType : 1, reinterpret_cast<void*>(column),
                                                     kHostMsgGetPropertyText, static_cast<uint16_t>(colNumber),
                                                     reinterpret_cast<intptr_t>(&text));
            if (!text) return -1;
            int16_t rc = ReadValueText(text, type, buffer, length);
            // The host's text block is released here, after the conversion has read it.
            void* block = text;
            KVFREEMEMORY(&block, 0);
            return rc;
        }
        // Both constants must be negative, or the host branch above would take them, and must
        // differ from the -1 given to columns.
        if (colNumber == kColNumberPageNo || colNumber == kColNumberTotalPages) {
            auto* form = dynamic_cast<CRtFormBase*>(reinterpret_cast<CRtObject*>(column));
            TextBuf number;
            if (form) form->GetPageNumber(colNumber == kColNumberPageNo ? 0 : 1, &number);
            return ReadValueText(number.length ? number.c_str() : "0", type, buffer, length);
        }
        auto* c = reinterpret_cast<CColumn*>(column);
        if (!c) return -1;
        const char* text = nullptr;
        // Compares the whole flag word, not one bit: a condition with further flags set takes the
        // branches below.
        if (e->evaluationFlags == kEvalFlagsCondition) {
            text = c->valuePointer ? c->valuePointer : c->GetValue(false);
        } else if (c == e->owner) {
            // For its owner an expression reads the record buffer at valueOffset; the column's own
            // text serves when the old value is asked for or there is no buffer.
            CRecordObject* record = c->columnOwner;
            if ((e->evaluationFlags & kEvalFlagOld) || !record || !record->recordBuffer) {
                text = c->valuePointer ? c->valuePointer : c->GetValue(false);
            } else {
                text = reinterpret_cast<const char*>(record->recordBuffer + c->valueOffset);
            }
        } else {
            text = c->ValuePtr(e->evaluationFlags, 0);
            // A column without a saved old record gives its current value.
            if (!text && (e->evaluationFlags & kEvalFlagOld)) text = c->ValuePtr(e->evaluationFlags & ~kEvalFlagOld, 0);
        }
        // On a reset the expression moves to the highest group level of the aggregates it reads:
        // levels 1 and 3 give 3.
        if ((e->evaluationFlags & kEvalFlagReset) && (e->state & kEvalRefersAggregate)) {
            if (auto* expr = dynamic_cast<CExprColumn*>(c); expr && expr->GetGroupLevel() > e->groupLevel) {
                e->groupLevel = expr->GetGroupLevel();
            }
        }
        return ReadValueText(text, type, buffer, length);
    } catch (const std::exception&) {
        return -1;
    }
}

KV_EXPORT int16_t EVLDATEFUNC(int16_t type, const char* text, void* structure) {
    if (type != kEvlDate || !text || !structure) return kDateFailure;
    return KV_CONVERTDATE(text, DTCNV_TEXT, structure, DTCNV_STRUCT, EvalCurrentDatePattern()) == 0 ? 0 : kDateFailure;
}

KV_EXPORT int16_t EVLLIKEFUNC(const char* value, const char* pattern) { return LikeMatch(value, pattern) ? 1 : 0; }

KV_EXPORT int16_t EVLSOUNDXFUNC(const char* first, const char* second) {
    return SoundexCode(first) == SoundexCode(second) ? 1 : 0;
}

// ---------------------------------------------------------------- aggregates

int16_t CompareTypedText(int16_t sqlType, const char* first, const char* second) {
    const char* a = first ? first : "";
    const char* b = second ? second : "";
    switch (sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
        return CompareText(a, b, false);
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT: {
        // Empty text counts as 0. If either side is no number, both are compared as text;
        // otherwise 9 ranks below 10, which plain text order would reverse.
        EvlBcd x{}, y{};
        int16_t px = 0, sx = 0, py = 0, sy = 0;
        if (EVLCNVSTRTOBCD(a[0] ? a : "0", &x, &px, &sx) != 0 || EVLCNVSTRTOBCD(b[0] ? b : "0", &y, &py, &sy) != 0) {
            return CompareText(a, b, false);
        }
        double dx = 0, dy = 0;
        EVLCNVBCDTODBL(&x, px, sx, &dx);
        EVLCNVBCDTODBL(&y, py, sy, &dy);
        return dx < dy ? -1 : (dx > dy ? 1 : 0);
    }
    case SQL_FLOAT:
    case SQL_REAL:
    case SQL_DOUBLE: {
        double dx = std::strtod(a, nullptr), dy = std::strtod(b, nullptr);
        return dx < dy ? -1 : (dx > dy ? 1 : 0);
    }
    default:
        // Types not named above are compared byte by byte, and 0 is never returned for them.
        for (; *a && *a == *b; ++a, ++b) {}
        if (*a == *b) return -1;  // equal texts count as below
        return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b) ? -1 : 1;
    }
}

namespace {

int16_t AddBcd(EvlResult& running, const EvlBcd& value, bool subtract) {
    // The sum goes to a separate variable so that a failed operation leaves the running total as
    // it was.
    EvlBcd sum{};
    int16_t rc = subtract ? EVLSUBBCD(&running.value.bcd, kBcdPrecision, kBcdScale, &value, kBcdPrecision, kBcdScale,
                                      &sum, kBcdPrecision, kBcdScale)
                          : EVLADDBCD(&running.value.bcd, kBcdPrecision, kBcdScale, &value, kBcdPrecision, kBcdScale,
                                      &sum, kBcdPrecision, kBcdScale);
    if (rc != 0) return rc;
    running.value.bcd = sum;
    return 0;
}

// Clears the total to zero. The type stored here later decides whether EVLAGG adds integers or
// decimals, so it must be set before the first value.
void ResetRunning(EvlResult& running, int16_t type) {
    running = EvlResult{};
    running.type = type;
    running.nullFlag = kEvlPresent;
    if (type == kEvlLong) {
        running.precision = running.scale = 4;
    } else {
        running.precision = kBcdPrecision;
        running.scale = kBcdScale;
    }
}

}  // namespace

// Applies one value to the aggregate and returns the result so far, so reset, add and remove all
// fill resultOut. What it points to depends on the mode: an int16_t for a type query, an EvlResult
// otherwise. Remove takes back an earlier add.
KV_EXPORT int16_t EVLAGG(intptr_t context, int16_t kind, int16_t mode, EvlNode* node, void* resultOut) {
    try {
        if (!node || !resultOut) return kEvlErrMissing;
        int16_t argc = node->value.call.count;
        EvlResult* args = node->value.call.values;
        if (argc < 1 || !args) return kEvlErrMissing;
        // The value is the last argument; with two arguments the first names the group.
        EvlResult& value = args[argc - 1];
        // Answered before the context is looked at, so a type query needs no CEval.
        if (mode == kEvlModeTypeQuery) {
            int16_t t = value.type;
            if (kind == kEvlAggCount)
                t = kEvlLong;
            else if (kind == kEvlAggAverage)
                t = kEvlDecimal;
            *static_cast<int16_t*>(resultOut) = t;
            return 0;
        }
        auto* e = reinterpret_cast<CEval*>(context);
        if (!e || std::strcmp(e->name, "Eval") != 0) return kEvlErrMissing;
        auto* result = static_cast<EvlResult*>(resultOut);
        bool reset = mode == kEvlModeReset;
        bool add = mode == kEvlModeAdd;
        bool remove = mode == kEvlModeRemove;
        if (reset) {
            e->extremeState = 0;
            // A level already set, as EVAL_DATA_CALLBACK may have done, is kept. Otherwise a
            // number is taken as the level and text as a group name to look up.
            if (argc == 2 && e->cursor && e->groupLevel == 0) {
                if (args[0].type == kEvlLong) {
                    e->groupLevel = static_cast<int16_t>(args[0].value.lng);
                } else if (args[0].type == kEvlChar) {
                    auto* sql = dynamic_cast<CSqlCursor*>(e->cursor);
                    e->groupLevel = sql ? GroupNumberByName(*sql, args[0].value.text) : 0;
                }
            }
        }
        bool present = value.nullFlag != kEvlNull;
        switch (kind) {
        case kEvlAggCount:
            // Counting ignores present: a NULL value counts as one as well.
            if (reset) e->count = 0;
            if (add) ++e->count;
            if (remove) --e->count;
            EVLASSIGNRESULT(result, kEvlLong, 4, 4, kEvlPresent, &e->count);
            return 0;
        case kEvlAggSum:
        case kEvlAggAverage: {
            // The value passed at the reset fixes the sum's type: integer for a long, decimal
            // otherwise. An average is decimal in either case.
            int16_t sumType = kind == kEvlAggAverage ? kEvlDecimal : (value.type == kEvlLong ? kEvlLong : kEvlDecimal);
            if (reset) {
                ResetRunning(e->running, sumType);
                if (kind == kEvlAggAverage) e->count = 0;
            }
            // A NULL value (a literal or an intermediate result) leaves the totals alone.
            if ((add || remove) && present) {
                // Values that are NULL do not count, so 10, NULL and 20 average 15 over a count of
                // 2.
                if (kind == kEvlAggAverage) e->count += add ? 1 : -1;
                if (e->running.type == kEvlLong && value.type == kEvlLong) {
                    e->running.value.lng += add ? value.value.lng : -value.value.lng;
                } else if (value.type == kEvlLong || value.type == kEvlDecimal || value.type == kEvlNumeric) {
                    EvlBcd v{};
                    if (EvlResultToBcd(&value, &v) == 0) {
                        if (int16_t rc = AddBcd(e->running, v, remove); rc != 0) return rc;
                    }
                }
            }
            if (kind == kEvlAggSum) {
                if (e->running.type == kEvlLong) {
                    EVLASSIGNRESULT(result, kEvlLong, 4, 4, kEvlPresent, &e->running.value.lng);
                } else {
                    EVLASSIGNRESULT(result, kEvlDecimal, kBcdPrecision, kBcdScale, kEvlPresent, &e->running.value.bcd);
                }
                return 0;
            }
            // No values give a NULL average rather than a division by zero.
            if (e->count == 0) {
                EvlBcd zero{};
                EVLASSIGNRESULT(result, kEvlDecimal, kBcdPrecision, kBcdScale, kEvlNull, &zero);
                return 0;
            }
            double total = 0;
            EVLCNVBCDTODBL(&e->running.value.bcd, kBcdPrecision, kBcdScale, &total);
            EvlBcd avg{};
            int16_t p = 0, s = 0;
            // The division runs in double, and the conversion back returns its own precision and
            // scale in p and s; rescaling then brings 10 / 3 to 3.3333.
            if (int16_t rc = EVLCNVDBLTOBCD(total / e->count, &p, &s, &avg); rc != 0) return rc;
            EvlBcd scaled{};
            if (EVLCNVBCDTOBCD(&avg, &scaled, p, kBcdPrecision, s, kBcdScale) != 0) scaled = avg;
            EVLASSIGNRESULT(result, kEvlDecimal, kBcdPrecision, kBcdScale, kEvlPresent, &scaled);
            return 0;
        }
        case kEvlAggMinimum:
        case kEvlAggMaximum: {
            if (reset) {
                e->extremeValues.Clear();
                TextBufSet(&e->extremeText, "");
                e->extremeState = kExtremeEmpty;
            }
            // The present values are all kept, not just the extreme, because a remove can take the
            // extreme away: with 3, 5 and 9 held, removing 9 makes 5 the maximum.
            if (add && present) e->extremeValues.Add(value);
            if (remove && present) e->extremeValues.Remove(value);
            if (e->extremeValues.Empty()) {
                if (reset || ((add || remove) && present)) e->extremeState = kExtremeEmpty;
                int32_t zero = 0;
                EVLASSIGNRESULT(result, kEvlLong, 4, 4, kEvlNull, &zero);
                return 0;
            }
            e->extremeState = kExtremeHeld;
            const std::string* text = nullptr;
            // kept and text point into the set and are valid until it next changes.
            const EvlResult& kept = e->extremeValues.Extreme(kind == kEvlAggMaximum, &text);
            if (kept.type == kEvlChar) {
                // MakeKey cleared the kept text pointer, so a text result needs its own block,
                // terminator included, from the evaluator's allocator.
                void* copy = nullptr;
                size_t n = text->size();
                if (EVLALLOCMEM(static_cast<uint16_t>(n + 1), &copy) != 0 || !copy) return kEvlErrNoMemory;
                std::memcpy(copy, text->c_str(), n + 1);
                EVLASSIGNRESULT(result, kEvlChar, static_cast<int16_t>(n), static_cast<int16_t>(n), kEvlPresent, copy);
            } else {
                *result = kept;
            }
            return 0;
        }
        default:
            return kEvlErrUnsupported;
        }
    } catch (const std::exception&) {
        return kEvlErrNoMemory;
    }
}

// ---------------------------------------------------------------- extremes

bool ExtremeValues::MakeKey(const EvlResult& value, Key* key) {
    TextBuf text;
    // A value with no text form cannot become a key; Add and Remove then do nothing.
    if (!EvlResultAsText(value, &text)) return false;
    key->value = value;
    key->text = text.c_str();
    switch (value.type) {
    case kEvlLong:
        key->numeric = true;
        key->number = value.value.lng;
        break;
    case kEvlDecimal:
    case kEvlNumeric:
        // Eighteen digits fit a long double's mantissa: the order is exact.
        key->numeric = true;
        key->number = std::strtold(key->text.c_str(), nullptr);
        break;
    case kEvlChar:
        // The text lives in the key; the result's pointer belongs to the evaluator.
        key->value.value.text = nullptr;
        break;
    default:
        break;
    }
    return true;
}

bool ExtremeValues::Less::operator()(const Key& a, const Key& b) const {
    // Numbers compare by value and texts by CompareText; a mixed pair falls back on plain text
    // order.
    if (a.numeric && b.numeric) return a.number < b.number;
    if (a.value.type == kEvlChar && b.value.type == kEvlChar)
        return CompareText(a.text.c_str(), b.text.c_str(), false) < 0;
    return a.text < b.text;
}

void ExtremeValues::Add(const EvlResult& value) {
    Key key;
    if (MakeKey(value, &key)) values_.insert(std::move(key));
}

void ExtremeValues::Remove(const EvlResult& value) {
    Key key;
    if (!MakeKey(value, &key)) return;
    // Among equal values the one with the same text goes ("1.50" and "1.5").
    auto [first, last] = values_.equal_range(key);
    for (auto it = first; it != last; ++it) {
        if (it->text == key.text) {
            values_.erase(it);
            return;
        }
    }
    // No equal value has the same text, so one of the equal ones goes; if none is equal, the set
    // stays as it is.
    if (first != last) values_.erase(first);
}

// Callers must test Empty first, as EVLAGG does, since an empty set has no element to return.
const EvlResult& ExtremeValues::Extreme(bool highest, const std::string** text) const {
    const Key& k = highest ? *values_.rbegin() : *values_.begin();
    *text = &k.text;
    return k.value;
}

void RegisterEvalCallbacks() {
    // The static initialiser runs once, so repeated calls do not register the procedures again.
    static const bool registered = [] {
        EVLSETCALLBACK(EVLCB_DATEFUNC, reinterpret_cast<EvlProc>(&EVLDATEFUNC));
        EVLSETCALLBACK(EVLCB_LIKEFUNC, reinterpret_cast<EvlProc>(&EVLLIKEFUNC));
        EVLSETCALLBACK(EVLCB_SOUNDXFUNC, reinterpret_cast<EvlProc>(&EVLSOUNDXFUNC));
        EVLSETCALLBACK(EVLCB_AGG, reinterpret_cast<EvlProc>(&EVLAGG));
        return true;
    }();
    (void)registered;
}

// ---------------------------------------------------------------- crosstab cells

int16_t CellAggReset(CEval& e, int16_t kind) {
    e.count = 0;
    // The total is decimal whatever the cell's type, where EVLAGG may keep an integer sum.
    ResetRunning(e.running, kEvlDecimal);
    if (kind == kEvlAggMinimum || kind == kEvlAggMaximum) {
        TextBufSet(&e.extremeText, "");
        e.extremeState = kExtremeEmpty;
    }
    return 0;
}

int16_t CellAggAdd(CEval& e, int16_t kind, const char* value) {
    // Sums and averages take empty text as 0, so an empty cell still raises an average's count.
    const char* text = value && value[0] ? value : "0";
    switch (kind) {
    case kEvlAggCount:
        ++e.count;
        return 0;
    case kEvlAggSum:
    case kEvlAggAverage: {
        EvlBcd v{}, scaled{};
        int16_t p = 0, s = 0;
        // Text that is no number is passed over before the count is raised: 10, abc and 20 average
        // 15.
        if (EVLCNVSTRTOBCD(text, &v, &p, &s) != 0) return 0;
        if (EVLCNVBCDTOBCD(&v, &scaled, p, kBcdPrecision, s, kBcdScale) != 0) return 0;
        if (kind == kEvlAggAverage) ++e.count;
        AddBcd(e.running, scaled, false);
        return 0;
    }
    case kEvlAggMinimum:
    case kEvlAggMaximum: {
        // The first value is taken without comparison, since extremeText holds nothing to compare
        // with yet.
        if (e.extremeState != kExtremeHeld) {
            TextBufSet(&e.extremeText, value ? value : "");
            e.extremeState = kExtremeHeld;
            return 0;
        }
        // Compared as decimals, so 9 ranks below 10; an equal value leaves the text first stored.
        int16_t order = CompareTypedText(SQL_DECIMAL, value, e.extremeText.c_str());
        if (kind == kEvlAggMinimum ? order < 0 : order > 0) TextBufSet(&e.extremeText, value ? value : "");
        return 0;
    }
    default:
        return 0;
    }
}

int16_t CellAggResult(CEval& e, int16_t kind, TextBuf* out) {
    char text[kEvlDblTextSize + 2] = "";
    auto bcdText = [&](const EvlBcd& b) {
        EVLCNVBCDTOSTR(&b, text, kBcdPrecision, kBcdScale);
        const char* p = text;
        while (*p == ' ') ++p;
        TextBufSet(out, p);
    };
    switch (kind) {
    case kEvlAggCount: {
        EvlBcd b{};
        EVLCNVLONGTOBCD(e.count, &b, kBcdPrecision);
        // Scale 0 writes a count of 7 as 7, without decimals.
        EVLCNVBCDTOSTR(&b, text, kBcdPrecision, 0);
        const char* p = text;
        while (*p == ' ') ++p;
        TextBufSet(out, p);
        return 0;
    }
    case kEvlAggSum:
        bcdText(e.running.value.bcd);
        return 0;
    case kEvlAggMinimum:
    case kEvlAggMaximum:
        TextBufSet(out, e.extremeText.c_str());
        return 0;
    case kEvlAggAverage:
        // The average takes the place of the total in running, so this read must follow the last
        // CellAggAdd, and a CellAggReset must come before new values. A count of 0 leaves the
        // cleared total, which is written as zero and not as NULL.
        if (e.count != 0) {
            double total = 0;
            EVLCNVBCDTODBL(&e.running.value.bcd, kBcdPrecision, kBcdScale, &total);
            EvlBcd avg{}, scaled{};
            int16_t p = 0, s = 0;
            if (EVLCNVDBLTOBCD(total / e.count, &p, &s, &avg) == 0 &&
                EVLCNVBCDTOBCD(&avg, &scaled, p, kBcdPrecision, s, kBcdScale) == 0) {
                e.running.value.bcd = scaled;
            }
        }
        bcdText(e.running.value.bcd);
        return 0;
    default:
        return 0;
    }
}

// Mode 0 resets, 1 adds and any other mode writes the result; without out that last case does
// nothing and returns 0.
int16_t CellAggDispatch(CEval& e, int16_t kind, int16_t mode, const char* text, TextBuf* out) {
    switch (mode) {
    case 0:
        return CellAggReset(e, kind);
    case 1:
        return CellAggAdd(e, kind, text);
    default:
        return out ? CellAggResult(e, kind, out) : 0;
    }
}
