// Writing and reading the text form of a property set.
#include "text_form.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "data_types.h"
#include "dictionary.h"
#include "kv/ascii.h"
#include "kvcommon/textbuf.h"
#include "kvlib/memory.h"
#include "kvprs/errors.h"
#include "prs_db.h"
#include "prs_ob.h"
#include "value_text.h"
#include "win/user.h"

namespace {

// Writes a tree of objects as comma-separated text and builds a tree from such text. On export,
// WriteBlock recurses over the objects that are not deleted and sends everything through one
// TextWriter, whose column decides where lines break. On import, the whole text is first split
// into items; ReadProperties then takes items up to the next begin or end line, and FillObject
// handles that line by creating a child and recursing or by closing the object. The Reader's
// position is shared by all levels of that recursion. Blocks without property names depend on both
// sides walking the class's property list in the same order with the same omissions.
constexpr int32_t kLineWidth = 70;
constexpr const char kBegin[] = "BEGIN OBJECT";
constexpr const char kEnd[] = "END OBJECT";
constexpr const char kShowHeader[] = "SHOWHEADER";
constexpr const char kNoHeader[] = "NOHEADER";
constexpr const char kLineBreak[] = "\r\n";
constexpr uint16_t kTextFormat = 2;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Folds ASCII letters only, so matching the keywords does not depend on the locale.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Looks at the prefix alone; what follows it is for the caller to check, as ReadObjectLine does
// with the "=".
bool StartsNoCase(const std::string& text, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (Upper(text[i]) != Upper(prefix[i])) return false;
    return true;
}

// ---------------------------------------------------------------- writer

struct TextWriter {
    std::string out;
    // Characters since the last line break. Raw keeps it current, so text appended to `out`
    // directly would put later breaks in the wrong place.
    int16_t column = 0;
    // Has no default and must be set before the first block is written.
    uint16_t flags;

    void Raw(const std::string& s) {
        out += s;
        size_t nl = s.rfind('\n');
        // With a break in the piece only the part after the last one counts: "ab\r\ncd" has size 6
        // and its newline at 3, which gives 6 - 3 - 1 = 2.
        column = static_cast<int16_t>(nl == std::string::npos ? column + s.size() : s.size() - nl - 1);
    }
    // A piece after a line break and `indent` blanks when it would pass the width.
    void Piece(const std::string& s, int32_t indent) {
        // With indent 2 and column 65, a piece of 5 characters ends at 70 and stays, while one of
        // 6 moves to a new line. A piece that already stands at the indent is written however long
        // it is, since a break would gain nothing.
        if ((flags & kPrsTextWrap) && column > indent && column + static_cast<int32_t>(s.size()) > kLineWidth)
            Raw(kLineBreak + std::string(static_cast<size_t>(indent), ' '));
        Raw(s);
    }
};

// The cast through unsigned makes values with the top bit set read as times after January 2038
// instead of before 1970. The result is local time, so the same object can give different text in
// another time zone; the reader does not use this field.
std::string CreatedText(int32_t created) {
    std::time_t t = static_cast<std::time_t>(static_cast<uint32_t>(created));
    std::tm local{};
    char buf[64] = "0000-00-00 00:00";
    if (localtime_r(&t, &local))
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min);
    return buf;
}

// Picks the values that PrsValueToText breaks into lines by itself. They need the true starting
// column, so WriteBlock converts them again once the name is written.
bool WrapsItself(const PrsPropertyDef* def) {
    return def->type == kPrsTypeString || def->type == kPrsTypeBlob || PrsTypeGroup(def->type) == 5 ||
           (def->type == kPrsTypeBitMask && def->list);
}

int16_t WriteBlock(PrsOb* object, int32_t depth, TextWriter* w) {
    // Opened before its children and data are read. A negative code here or in a nested block ends
    // the whole export.
    if (int16_t rc = object->Open(false); rc < 0) return rc;
    std::string lead(static_cast<size_t>(2 * depth), ' ');
    int32_t indent = 2 * (depth + 1);
    w->Raw(lead + "BEGIN OBJECT = {");
    int32_t live = 0;
    // Deleted children are left out of the count just as the loop at the end leaves out their
    // blocks, so the header agrees with what follows.
    for (PrsOb* c : object->children)
        if (!c->deleted) ++live;
    const char* header = (w->flags & kPrsTextMemberNames) ? kShowHeader : kNoHeader;
    std::vector<std::string> fields = {object->Name(),
                                       object->classDef ? object->classDef->name : "?",
                                       std::to_string(object->classId),
                                       std::to_string(live),
                                       CreatedText(object->header.Created),
                                       header};
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string piece = fields[i] + (i + 1 < fields.size() ? "," : "},");
        // The header line is broken at the width even when the wrap flag is off. This does no harm
        // on reading, because each field is trimmed.
        if (w->column + static_cast<int32_t>(piece.size()) > kLineWidth)
            w->Raw(kLineBreak + std::string(static_cast<size_t>(indent), ' '));
        w->Raw(piece);
    }
    w->Raw(kLineBreak + std::string(static_cast<size_t>(indent), ' '));
    if (object->classDef) {
        int16_t id = 0;
        bool wrap = w->flags & kPrsTextWrap;
        for (const PrsPropertyDef* const* p = object->classDef->properties; *p; ++p, ++id) {
            // The id still advances for properties left out here. ReadProperties must omit the
            // same ones, id 0 and the run-time-only ones, or the values of a block without names
            // would land in the wrong properties.
            if (id == 0 || ((*p)->flags & kPrsPropRunTimeOnly)) continue;
            // Lives for one turn of the loop, so the located value has to be used up before the
            // next property.
            uint8_t scratch[kPrsInlineLimit];
            const void* value = object->data.LocateValue(id, *p, scratch);
            TextBuf text;
            int16_t scratchColumn = w->column;
            // The width travels in the low bits of the flags word: 0x3000 with 70 gives 0x3046.
            // The caller's flags must leave those bits clear.
            int16_t rc = value ? PrsValueToText(*p, value, &text, &scratchColumn, static_cast<int16_t>(depth + 1),
                                                static_cast<uint16_t>(w->flags | kLineWidth))
                               : -1;
            if (rc >= 0) {
                if (w->flags & kPrsTextMemberNames) w->Piece(std::string((*p)->name) + "=", indent);
                if (w->flags & kPrsTextTypeNames)
                    w->Piece(std::string("(") + PrsDataTypeName((*p)->type) + ")", indent);
                std::string valueText = text.c_str();
                // The value was measured from the column before the name; a
                // value that wraps itself starts where the writer stands.
                if (!WrapsItself(*p) || !wrap) {
                    w->Piece(valueText, indent);
                } else {
                    // The first conversion has shown that the value can be written; its text is
                    // dropped because the second one fills the same buffer.
                    TextBufFree(&text);
                    int16_t column = w->column;
                    PrsValueToText(*p, value, &text, &column, static_cast<int16_t>(depth + 1),
                                   static_cast<uint16_t>(w->flags | kLineWidth));
                    // Raw and not Piece, since the text already holds its own breaks; Raw then
                    // takes the column from the last of them.
                    w->Raw(text.c_str());
                }
            }
            // A value that gave no text still gets its comma below, which keeps the later values
            // of a block without names at their positions.
            TextBufFree(&text);
            if (wrap) {
                w->Piece(",", indent);
            } else {
                w->Raw("," + std::string(kLineBreak) + std::string(static_cast<size_t>(indent), ' '));
            }
        }
        if (wrap) w->Raw(kLineBreak);
    }
    // Walks a copy of the list, so the loop stays valid even if the object's own list changes
    // during the recursion.
    for (PrsOb* c : std::list<PrsOb*>(object->children)) {
        if (c->deleted) continue;
        if (int16_t rc = WriteBlock(c, depth + 1, w); rc < 0) return rc;
    }
    w->Raw(lead + "END OBJECT = " + object->Name());
    // The outermost end line is the last item of the text and needs no comma; Items picks it up
    // after its loop.
    if (depth > 0) w->Raw("," + std::string(kLineBreak));
    return 0;
}

// ---------------------------------------------------------------- reader

// The items of the text: separated by "," outside quoted strings and brace
// groups, blanks and line ends around them dropped. Items may be of any
// length.
std::vector<std::string> Items(const std::string& text) {
    // For example "a='x,y',b={1,2}," gives "a='x,y'" and "b={1,2}". Quotes and escapes stay in the
    // items as written, so they still have to be undone when the value is parsed.
    std::vector<std::string> items;
    std::string current;
    int32_t depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            current += c;
            // The character after a backslash is taken along unseen, so an escaped quote does not
            // end the string.
            if (c == '\\' && i + 1 < text.size()) {
                current += text[++i];
            } else if (c == '\'') {
                // Two quotes in a row are a quote within the string. Ending at the first would
                // expose later commas of the value as separators.
                if (i + 1 < text.size() && text[i + 1] == '\'')
                    current += text[++i];
                else
                    quoted = false;
            }
            continue;
        }
        if (c == '\'') quoted = true;
        if (c == '{') ++depth;
        // Held at zero, so a stray closing brace does not stop the commas after it from
        // separating.
        if (c == '}' && depth > 0) --depth;
        // Empty items between two commas are kept because they hold a property's position; only an
        // empty remainder at the end of the text is dropped.
        if (c == ',' && depth == 0) {
            items.push_back(Trim(current));
            current.clear();
            continue;
        }
        current += c;
    }
    if (!Trim(current).empty()) items.push_back(Trim(current));
    return items;
}

struct BeginLine {
    std::string name;
    uint16_t classId = 0;
    int32_t children = 0;
    bool names = false;
};

// 100 for a begin line, 102 for an end line (its name in *endName), 101 for
// any other item, -1 when malformed.
int16_t ReadObjectLine(const std::string& item, BeginLine* begin, std::string* endName) {
    if (StartsNoCase(item, kEnd)) {
        std::string rest = Trim(item.substr(std::strlen(kEnd)));
        if (rest.empty() || rest[0] != '=') return -1;
        *endName = Trim(rest.substr(1));
        return 102;
    }
    if (!StartsNoCase(item, kBegin)) return 101;
    std::string rest = Trim(item.substr(std::strlen(kBegin)));
    if (rest.empty() || rest[0] != '=') return -1;
    rest = Trim(rest.substr(1));
    if (rest.size() < 2 || rest.front() != '{' || rest.back() != '}') return -1;
    std::vector<std::string> fields;
    std::string inner = rest.substr(1, rest.size() - 2), field;
    for (char c : inner) {
        if (c == ',') {
            fields.push_back(Trim(field));
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(Trim(field));
    // Fields beyond the sixth are accepted and ignored.
    if (fields.size() < 6) return -1;
    begin->name = fields[0];
    int32_t id = -1;
    // The class name is tried first, in any case of letters, so a text stays readable when the
    // number beside a known name differs.
    for (int32_t i = 0; i < kPrsClassCount; ++i)
        if (kv::EqualNoCase(PrsClassAt(i)->name, fields[1])) id = PrsClassAt(i)->id;
    if (id < 0) {
        // A misspelt class name: the id decides.
        int32_t given = 0;
        if (PrsParseNumber(fields[2].c_str(), 0, &given, true) < 0 || !PrsFindClassDef(static_cast<uint16_t>(given)))
            return -1;
        id = given;
    }
    begin->classId = static_cast<uint16_t>(id);
    PrsParseNumber(fields[3].c_str(), 0, &begin->children, true);
    // Anything other than SHOWHEADER means that the values come by position.
    begin->names = kv::EqualNoCase(fields[5], kShowHeader);
    return 100;
}

struct Reader {
    std::vector<std::string> items;
    // The first item not yet taken. It only moves forward and is shared by the whole recursion, so
    // a child leaves it just behind its own end line.
    size_t next = 0;
    std::string logPath;
    FILE* log = nullptr;
    int32_t errors = 0;
    int32_t objects = 0;

    void Log(int16_t code, const std::string& object, const std::string& property, const std::string& value) {
        // Counted before the log is looked at, so the number is right even when there is no path
        // or the file cannot be opened.
        ++errors;
        if (!log && !logPath.empty()) log = std::fopen(logPath.c_str(), "wb");
        if (!log) return;
        std::fprintf(log, "%s%d Object= %s\n       Property= %s ,PropVal= %s", code < 0 ? "\nError - " : "\n ------ ",
                     code, object.c_str(), property.c_str(), value.c_str());
    }
};

int16_t FillObject(PrsOb* object, const BeginLine& begin, Reader* r);

int16_t ReadProperties(PrsOb* object, bool names, Reader* r) {
    // Starts at 1 because the writer leaves out property 0.
    int16_t nextId = 1;
    while (r->next < r->items.size()) {
        const std::string& item = r->items[r->next];
        // The line is looked at but not taken, since FillObject has to read it.
        if (StartsNoCase(item, kBegin) || StartsNoCase(item, kEnd)) return 0;
        ++r->next;
        const PrsPropertyDef* def = nullptr;
        int16_t id = -1;
        std::string value = item;
        auto* context = object->set->Dictionary();
        if (names) {
            // Split at the first "=", so BindList='col=name' gives the name BindList and the value
            // 'col=name'. An item without "=" is all name with an empty value.
            size_t eq = item.find('=');
            std::string name = Trim(item.substr(0, eq));
            value = eq == std::string::npos ? std::string() : Trim(item.substr(eq + 1));
            PrsPropertyFound found;
            // A match numbered kPrsFirstSubId or higher counts as not found, so only whole
            // properties can be set by an item.
            if (name.size() <= static_cast<size_t>(kPrsHeaderNameMax) && context &&
                context->FindProperty(object->classId, -1, name.c_str(), &found) && found.subId < kPrsFirstSubId) {
                id = found.subId;
                def = found.definition;
            }
            if (id < 0) {
                r->Log(kPrsErrPropertyNotFound, object->Name(), name, value);
                continue;
            }
        } else {
            // If property 2 is run-time only, the first item goes to property 1 and the second to
            // property 3, mirroring the writer.
            while (object->classDef && object->classDef->properties[nextId] &&
                   (object->classDef->properties[nextId]->flags & kPrsPropRunTimeOnly))
                ++nextId;
            // Surplus values are logged one by one and passed over; they do not fail the import.
            if (!object->classDef || !object->classDef->properties[nextId]) {
                r->Log(kPrsErrPropertyNotFound, object->Name(), std::to_string(nextId), value);
                continue;
            }
            id = nextId++;
            def = object->classDef->properties[id];
        }
        int16_t rc = object->SetProperty(id, 0, value.c_str(), kTextFormat);
        // A refused value does not stop the import, and the final code can still be 0. Callers
        // learn of it through the error count.
        if (rc < 0) r->Log(rc, object->Name(), def->name, value);
    }
    // The items ran out before any begin or end line, so the block was never closed.
    return -1;
}

// Properties have to come before the first child. Once a child's block has been read, a plain item
// is neither a begin nor an end line and fails the import.
int16_t FillObject(PrsOb* object, const BeginLine& begin, Reader* r) {
    if (int16_t rc = ReadProperties(object, begin.names, r); rc < 0) return rc;
    while (r->next < r->items.size()) {
        const std::string& item = r->items[r->next++];
        BeginLine child;
        std::string endName;
        int16_t kind = ReadObjectLine(item, &child, &endName);
        if (kind == 100) {
            PrsOb* made = nullptr;
            int16_t rc = object->CreateChild(child.name.c_str(), child.classId, nullptr, 0, nullptr, &made);
            if (rc < 0) {
                r->Log(rc, child.name, "", "");
                return rc;
            }
            ++r->objects;
            if (uint16_t status = object->set->statusWindow)
                SetWindowText(status, ("Compiled " + std::to_string(r->objects)).c_str());
            // The failure is passed up through all levels. Objects created so far are not removed
            // here.
            if (int16_t rc2 = FillObject(made, child, r); rc2 < 0) return rc2;
        } else if (kind == 102) {
            // Comparing the names catches blocks whose end lines are missing or out of order,
            // which a plain count of levels would miss.
            return kv::EqualNoCase(endName, object->Name()) ? 0 : -1;
        } else {
            r->Log(-1, object->Name(), "Signature Failed", item);
            return -1;
        }
    }
    return -1;
}

}  // namespace

bool PrsIsTextForm(const uint8_t* bytes, size_t length) {
    size_t n = std::strlen(kPrsTextSignatureItem);
    // The length is tested first: the comma stands at index 23, so at least 24 bytes are needed
    // before it or the 23 characters of the signature may be read.
    return length > static_cast<size_t>(kPrsTextSignatureComma) && bytes[kPrsTextSignatureComma] == ',' &&
           std::memcmp(bytes, kPrsTextSignatureItem, n) == 0;
}

std::string PrsNameBeside(const std::string& path, const char* extension) {
    size_t slash = path.rfind('/');
    size_t base = slash == std::string::npos ? 0 : slash + 1;
    // Searching from the file name on keeps dots in folder names out of it; "a.b.txt" becomes
    // "a.ERR".
    size_t dot = path.find('.', base);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + "." + extension;
}

int16_t PrsExportText(PrsOb* object, uint16_t flags, std::string* text) {
    if (!PrsObFromPointer(object)) return -1;
    TextWriter w;
    w.flags = flags;
    w.Raw(kPrsTextSignature);
    int16_t rc = WriteBlock(object, 0, &w);
    *text = w.out;
    // After a failed block the caller still receives the text written up to that point, so the
    // code has to be checked before the text is used.
    return rc;
}

int16_t PrsImportText(PrsOb* project, const std::string& text, const std::string& logPath, int32_t* errors) {
    Reader r;
    r.items = Items(text);
    if (errors) *errors = 0;
    if (r.items.empty()) return -1;
    // Passed over without being compared; PrsIsTextForm is the test for it.
    r.next = 1;  // the signature
    BeginLine begin;
    std::string endName;
    if (r.next >= r.items.size() || ReadObjectLine(r.items[r.next++], &begin, &endName) != 100) return -1;
    int16_t rc;
    if (PrsBaseClassId(begin.classId) == kPrsClassProject) {
        // Only a Project import gets a log path. For any other first block the errors are counted
        // but no file is written.
        r.logPath = logPath;
        project->SetName(begin.name.c_str());
        rc = FillObject(project, begin, &r);
    } else {
        PrsOb* made = nullptr;
        rc = project->CreateChild(begin.name.c_str(), begin.classId, nullptr, 0, nullptr, &made);
        if (rc >= 0) rc = FillObject(made, begin, &r);
    }
    // The overall failure is one more entry, so a Project import that fails counts it on top of
    // the entry FillObject may already have made.
    if (rc < 0 && !r.logPath.empty()) r.Log(rc, project->Name(), "", "");
    if (r.log) std::fclose(r.log);
    if (errors) *errors = r.errors;
    return rc;
}
