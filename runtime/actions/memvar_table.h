// The memory variables of an application or a form: a table of port columns
// keyed by the upper-cased name, each holding its value as text (or computing
// it from a value expression), and the conversions between that text and the
// host values the exports exchange.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "app_parts.h"
#include "column.h"
#include "kvcommon/textbuf.h"
#include "record_object.h"

// Value types of variables (ODBC SQL type codes).
inline constexpr int16_t kVarText = 1;
inline constexpr int16_t kVarDecimal = 3;
inline constexpr int16_t kVarLong = 4;
inline constexpr int16_t kVarShort = 5;
inline constexpr int16_t kVarDate = 9;
inline constexpr int16_t kVarTime = 10;
inline constexpr int16_t kVarTimestamp = 11;
inline constexpr int16_t kVarLogical = -7;

// The text forms of the date and time values.
inline constexpr char kVarDatePattern[] = "%Y-%m-%d";
inline constexpr char kVarTimePattern[] = "%H:%M:%S";
inline constexpr char kVarTimestampPattern[] = "%Y-%m-%d %H:%M:%S";

inline constexpr int16_t kVarFailed = -1;

class CMemVarTable : public CRecordObject, public RtMemVarTable {
public:
    CMemVarTable();
    ~CMemVarTable() override;

    // The table belongs to its application or form, which deletes it: destroy
    // only empties it.
    void Destroy() override { RemoveAll(); }
    void Dump(std::ostream*, int16_t) override {}
    int16_t ShowColumn(CColumn*) override { return 0; }
    int16_t ReadColumn(CColumn*) override { return 0; }

    void DefineSystemVariables(int16_t enable) override;
    // A name the table holds already keeps its variable object (expressions
    // parsed against it stay valid) and takes the new type, value and value
    // expression. 0, or -1 for an empty name or without memory.
    int16_t CreateVar(const char* name, int16_t type, const char* initial, const char* expression, int16_t flag1,
                      int16_t flag2) override;
    // 0, or -1 for an empty name or a host value of a type it cannot convert
    // (the variable unchanged). A missing variable is created when `create` is
    // set; otherwise nothing happens and the answer is 0.
    int16_t SetVar(const char* name, const void* value, int16_t type, int16_t size, int16_t create) override;
    // 0, or -1 when the variable is missing, `size` is below 1 for a text, or
    // the value cannot be given as `type` (the buffer untouched).
    int16_t GetVar(const char* name, void* buffer, int16_t type, int16_t size) override;
    int16_t DeleteVar(const char* name) override;
    CRtObject* FindVar(const char* name) override;

    // The value text (computed when the variable has a value expression). 0 or -1.
    int16_t GetVarText(const char* name, TextBuf* out);
    // Sets the value from text with `type`, creating the variable when asked. 0 or -1.
    int16_t SetVarText(const char* name, const char* text, int16_t type, bool create);
    // Destroys every variable.
    void RemoveAll();
    // The application the table's value expressions are evaluated for.
    void SetApplication(CRtApplication* app) {
        if (app) owner = app;
    }

private:
    CVisualColumn* Lookup(const char* name);
    const char* CurrentText(CVisualColumn& var);

    std::map<std::string, CVisualColumn*> vars_;
    int16_t systemDefined_ = 0;
};

// The value of a variable of `type` as the upper-cased key.
std::string MemVarKey(const char* name);
// A host value of `type` as text. 0 or -1 for a type without a text form.
int16_t MemVarToText(const void* value, int16_t size, std::string* text, int16_t type);
// The text of a variable of `varType` as a host value of `wanted`. 0, or -1
// for a type it cannot give or a text that does not convert (out untouched).
int16_t MemVarFromText(void* out, const char* text, int16_t varType, int16_t wanted);
// The memory-variable table of `app`, or of `form` when one is given.
CMemVarTable* MemVarTableOf(CRtApplication& app, CRtFormBase* form);
