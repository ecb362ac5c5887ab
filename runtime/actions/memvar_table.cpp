// The table of memory variables, its system variables and the conversions
// between a variable's text and the host values of the exports.
#include "memvar_table.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "application.h"
#include "entry_layer.h"
#include "kv/ascii.h"
#include "kv/evl_types.h"
#include "kvutl/dates.h"
#include "rt_form_base.h"

namespace {

// Precisions by type, as the evaluator describes a variable.
constexpr uint32_t kTextPrecision = 254;
// The number and date precisions equal the longest text of their kind: ten characters for the date
// pattern, eight for the time pattern, and 19 for a timestamp, which is 10 + 1 + 8. Change them
// together with the patterns in the header.
constexpr uint32_t kNumberPrecision = 10;
constexpr uint32_t kDatePrecision = 10;
constexpr uint32_t kTimePrecision = 8;
constexpr uint32_t kTimestampPrecision = 19;

// A null `expression` marks a plain variable whose stored text is its value. Otherwise the value
// is computed each time it is read.
struct SystemVariable {
    const char* name;
    int16_t type;
    const char* expression;
};

// In the order of definition. "$CurrentUser" and "$ProjectError" compute
// themselves: the expression reads the variable's own stored text.
constexpr SystemVariable kSystemVariables[] = {
    {"$currentdate", kVarDate, "today()"},
    {"$currenttime", kVarTime, "time()"},
    {"$CurrentTS", kVarTimestamp, "Now()"},
    {"$CurrentUser", kVarText, "$CurrentUser"},
    {"$ProjectError", kVarLong, "$ProjectError"},
    {"$ProjectP1", kVarText, nullptr},
    {"$ProjectP2", kVarText, nullptr},
    {"$ProjectP3", kVarText, nullptr},
    {"$ProjectP4", kVarText, nullptr},
    {"$ActionToken", kVarText, nullptr},
    {"$This", kVarText, nullptr},
    {"$ThisForm", kVarText, nullptr},
    {"$CallingForm", kVarText, nullptr},
    {"$Project", kVarText, nullptr},
    {"$FormError", kVarText, nullptr},
    {"$FormP1", kVarText, nullptr},
    {"$FormP2", kVarText, nullptr},
    {"$FormP3", kVarText, nullptr},
    {"$FormP4", kVarText, nullptr},
    {"$lParam", kVarLong, nullptr},
    {"$vParam", kVarLong, nullptr},
    {"$RowNum", kVarLong, nullptr},
    {"$ReturnValue", kVarLong, nullptr},
    {"$Status", kVarLong, nullptr},
};

// A type without a case of its own gets the text precision, so the function has an answer for
// every code.
uint32_t PrecisionOf(int16_t type) {
    switch (type) {
    case kVarLong:
    case kVarShort:
    case kVarDecimal:
        return kNumberPrecision;
    case kVarDate:
        return kDatePrecision;
    case kVarTime:
        return kTimePrecision;
    case kVarTimestamp:
        return kTimestampPrecision;
    default:
        return kTextPrecision;
    }
}

// Changes only the description of the variable. The stored text stays as it was, so callers set a
// value of the new type right afterwards.
void Retype(CVisualColumn& var, int16_t type) {
    var.sqlType = type;
    var.precision = PrecisionOf(type);
    var.scale = 0;
}

// A whole decimal number in [low, high]; false for anything else. An empty
// text reads as 0 (a variable that was never given a value).
bool ReadInteger(const char* text, long low, long high, long* out) {
    while (*text == ' ') ++text;
    // Reached for blank-only text too, since the leading spaces are already skipped. This is how a
    // fresh long variable, created with an empty text, reads as 0.
    if (!*text) {
        *out = 0;
        return true;
    }
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    while (end && *end == ' ') ++end;
    // Rejects trailing characters and values outside the caller's range: "12 " gives 12, "12.5"
    // stops at the point and fails, and "40000" fails for a short. The errno test is needed where
    // long has 32 bits, because an overflow is then clamped to a limit that passes the range test.
    if (errno != 0 || !end || *end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

}  // namespace

// Every access to the map goes through this key, which makes names case-insensitive: "$CurrentTS"
// and "$currentts" both become "$CURRENTTS". A null name gives an empty key.
std::string MemVarKey(const char* name) {
    std::string key = name ? name : "";
    for (char& ch : key) ch = kv::ToUpperAscii(ch);
    return key;
}

// `size` matters only for text: a positive size is an upper limit, so the bytes "ab", NUL, "cd"
// with size 5 give "ab", while zero or less means the text is NUL-terminated. On failure `*text`
// is left alone.
int16_t MemVarToText(const void* value, int16_t size, std::string* text, int16_t type) {
    if (!value) return kVarFailed;
    switch (type) {
    case kVarText: {
        const auto* s = static_cast<const char*>(value);
        *text = size > 0 ? std::string(s, strnlen(s, static_cast<size_t>(size))) : std::string(s);
        return 0;
    }
    case kVarLong: {
        int32_t v = 0;
        // Copied bytewise because the host's pointer need not be aligned for the type.
        std::memcpy(&v, value, sizeof v);
        *text = std::to_string(v);
        return 0;
    }
    case kVarShort: {
        int16_t v = 0;
        std::memcpy(&v, value, sizeof v);
        *text = std::to_string(v);
        return 0;
    }
    case kVarDate:
    case kVarTime:
    case kVarTimestamp: {
        char out[kDtMaxFormatted] = "";
        int16_t rc = type == kVarDate ? KV_CONVERTDATE(value, DTCNV_STRUCT, out, DTCNV_TEXT, kVarDatePattern)
                     : type == kVarTime
                         ? KV_CONVERTTIME(value, DTCNV_STRUCT, out, DTCNV_TEXT, kVarTimePattern)
                         : KV_CONVERTDATETIME(value, DTCNV_STRUCT, out, DTCNV_TEXT, kVarTimestampPattern);
        // Checked before `out` is taken over, so a failed conversion does not replace the caller's
        // text.
        if (rc != 0) return kVarFailed;
        *text = out;
        return 0;
    }
    default:
        return kVarFailed;
    }
}

// `wanted` selects the conversion, while `varType` matters only for dates and times. Each case
// converts into a local and copies it out at the end, which keeps the caller's buffer intact on
// failure. Text is not handled here because GetVar copies it itself.
int16_t MemVarFromText(void* out, const char* text, int16_t varType, int16_t wanted) {
    if (!out || !text) return kVarFailed;
    switch (wanted) {
    case kVarLong: {
        long v = 0;
        if (!ReadInteger(text, INT32_MIN, INT32_MAX, &v)) return kVarFailed;
        auto n = static_cast<int32_t>(v);
        std::memcpy(out, &n, sizeof n);
        return 0;
    }
    case kVarShort: {
        long v = 0;
        if (!ReadInteger(text, INT16_MIN, INT16_MAX, &v)) return kVarFailed;
        auto n = static_cast<int16_t>(v);
        std::memcpy(out, &n, sizeof n);
        return 0;
    }
    case kVarDate: {
        // A timestamp can give a date because its text starts with one: "2024-03-05 10:20:30" is
        // cut to its first ten characters. A plain text variable is refused even when it looks
        // like a date.
        if (varType != kVarDate && varType != kVarTimestamp) return kVarFailed;
        // The date part of a timestamp's text.
        std::string date(text, strnlen(text, sizeof "YYYY-MM-DD" - 1));
        EvlDateStruct d{};
        if (KV_CONVERTDATE(date.c_str(), DTCNV_TEXT, &d, DTCNV_STRUCT, kVarDatePattern) != 0) return kVarFailed;
        std::memcpy(out, &d, sizeof d);
        return 0;
    }
    case kVarTime: {
        if (varType != kVarTime && varType != kVarTimestamp) return kVarFailed;
        const char* time = text;
        // The time of a timestamp follows the first blank, so "2024-03-05 10:20:30" is read from
        // "10:20:30". Without a blank there is no time part to give.
        if (varType == kVarTimestamp) {
            const char* blank = std::strchr(text, ' ');
            if (!blank) return kVarFailed;
            time = blank + 1;
        }
        EvlTimeStruct t{};
        if (KV_CONVERTTIME(time, DTCNV_TEXT, &t, DTCNV_STRUCT, kVarTimePattern) != 0) return kVarFailed;
        std::memcpy(out, &t, sizeof t);
        return 0;
    }
    case kVarTimestamp: {
        // A date or a time alone is not widened to a timestamp.
        if (varType != kVarTimestamp) return kVarFailed;
        EvlTimestampStruct ts{};
        if (KV_CONVERTDATETIME(text, DTCNV_TEXT, &ts, DTCNV_STRUCT, kVarTimestampPattern) != 0) return kVarFailed;
        std::memcpy(out, &ts, sizeof ts);
        return 0;
    }
    default:
        return kVarFailed;
    }
}

CMemVarTable::CMemVarTable() { SetTypeText("MV"); }

CMemVarTable::~CMemVarTable() { RemoveAll(); }

// The map holds raw pointers, so clearing it alone would not release the columns. Pointers
// obtained earlier from FindVar must not be used after this.
void CMemVarTable::RemoveAll() {
    for (auto& [key, var] : vars_) {
        (void)key;
        var->Destroy();
    }
    vars_.clear();
}

// Starts from an empty table, so variables defined by the application go too, and `enable` 0
// leaves nothing behind. The system variables start with an empty text.
void CMemVarTable::DefineSystemVariables(int16_t enable) {
    RemoveAll();
    systemDefined_ = enable;
    if (!enable) return;
    for (const SystemVariable& v : kSystemVariables) CreateVar(v.name, v.type, nullptr, v.expression, 0, 0);
}

CVisualColumn* CMemVarTable::Lookup(const char* name) {
    if (!name) return nullptr;
    auto it = vars_.find(MemVarKey(name));
    return it == vars_.end() ? nullptr : it->second;
}

int16_t CMemVarTable::CreateVar(const char* name, int16_t type, const char* initial, const char* expression, int16_t,
                                int16_t) {
    if (!name || !name[0]) return kVarFailed;
    std::string key = MemVarKey(name);
    if (key.size() > static_cast<size_t>(kMaxObjectName)) return kVarFailed;
    // Looked up first so that an existing object is reused; a second object for the same key would
    // leave expressions bound to the old one.
    CVisualColumn* var = Lookup(name);
    if (!var) {
        var = new (std::nothrow) CVisualColumn(this, 0);
        if (!var) return kVarFailed;
        var->SetName(key.c_str());
        vars_.emplace(key, var);
    }
    Retype(*var, type);
    // The old expression is dropped before the new value is set, and the new expression is
    // attached last. Without this, redefining a computed variable as a plain one would leave the
    // former formula in place.
    var->columnFlags &= ~kColValueExpr;
    TextBufFree(&var->valueExpression);
    var->SetValue(initial ? initial : "", 0);
    if (expression) var->SetValueExpr(expression);
    return 0;
}

int16_t CMemVarTable::SetVar(const char* name, const void* value, int16_t type, int16_t size, int16_t create) {
    if (!name || !name[0]) return kVarFailed;
    std::string text;
    // Converted before the lookup, so an unusable value neither changes nor creates a variable,
    // and gives -1 even when the variable is missing and `create` is 0.
    if (MemVarToText(value, size, &text, type) != 0) return kVarFailed;
    return SetVarText(name, text.c_str(), type, create != 0);
}

int16_t CMemVarTable::SetVarText(const char* name, const char* text, int16_t type, bool create) {
    if (!name || !name[0]) return kVarFailed;
    CVisualColumn* var = Lookup(name);
    if (!var) {
        if (!create) return 0;
        return CreateVar(name, type, text, nullptr, 0, 0);
    }
    // Unlike CreateVar, this does not remove a value expression itself; it updates only the type
    // and the stored text. Self-referring system variables such as "$CurrentUser" depend on that
    // stored text.
    Retype(*var, type);
    var->SetValue(text ? text : "", 0);
    return 0;
}

// Reading can evaluate an expression, which needs an application. When MemVarTableOf has not
// supplied one, the task's application is looked up and kept in the table. The returned pointer
// comes from the column, so callers copy or convert it at once.
const char* CMemVarTable::CurrentText(CVisualColumn& var) {
    if (!owner) {
        CRtApplication* app = nullptr;
        RtFindTaskApp(&app);
        owner = app;
    }
    // Passed on at every read, because the table's application may have been set after the
    // variable was created.
    var.owner = owner;
    const char* text = var.ValuePtr(0, 0);
    return text ? text : "";
}

int16_t CMemVarTable::GetVarText(const char* name, TextBuf* out) {
    CVisualColumn* var = Lookup(name);
    if (!var || !out) return kVarFailed;
    TextBufSet(out, CurrentText(*var));
    return 0;
}

int16_t CMemVarTable::GetVar(const char* name, void* buffer, int16_t type, int16_t size) {
    CVisualColumn* var = Lookup(name);
    if (!var || !buffer) return kVarFailed;
    const char* text = CurrentText(*var);
    if (type == kVarText) {
        if (size < 1) return kVarFailed;
        // One byte is kept for the terminator and longer text is cut without an error: "Hello"
        // into a buffer of size 4 gives "Hel".
        size_t length = strnlen(text, static_cast<size_t>(size - 1));
        std::memcpy(buffer, text, length);
        static_cast<char*>(buffer)[length] = '\0';
        return 0;
    }
    // The variable's current type takes part, so the same text can convert or fail depending on
    // how it was last set. `size` is not used for these types, so the buffer must hold the whole
    // value.
    return MemVarFromText(buffer, text, var->sqlType, type);
}

int16_t CMemVarTable::DeleteVar(const char* name) {
    if (!name) return kVarFailed;
    auto it = vars_.find(MemVarKey(name));
    if (it == vars_.end()) return kVarFailed;
    CVisualColumn* var = it->second;
    // Taken out of the map first, so that no lookup made during Destroy can find the dying
    // variable. A missing name gives -1 here, while SetVar without `create` answers 0.
    vars_.erase(it);
    var->Destroy();
    return 0;
}

CRtObject* CMemVarTable::FindVar(const char* name) { return Lookup(name); }

CMemVarTable* MemVarTableOf(CRtApplication& app, CRtFormBase* form) {
    RtMemVarTable* table = form ? form->memVars.get() : app.memVars.get();
    // The result is null when there is no table or it is of another class, so callers must test
    // it. The application is set on each call because a form's table needs it for expressions as
    // well.
    auto* memVars = dynamic_cast<CMemVarTable*>(table);
    if (memVars) memVars->SetApplication(&app);
    return memVars;
}
