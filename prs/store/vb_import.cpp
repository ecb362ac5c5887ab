// Visual Basic form import: the text of a Visual Basic form whose controls
// are this system's data controls becomes a Form with one "Detail" Section
// holding an object per control, the controls' properties mapped onto the
// store's. The file is read line by line; the Form reaches the project file
// with the next commit or save.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "api_return.h"
#include "kv/ascii.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "prs_db.h"
#include "prs_ob.h"

namespace {

constexpr int16_t kImportFailed = -1;
constexpr int16_t kDetailChildId = 500;
constexpr int32_t kMaxTypeWord = 33;

struct TypeEntry {
    const char* word;
    uint16_t classId;
};

const TypeEntry kTypes[] = {
    {"KVCheck", kPrsClassCheckBox}, {"KVCombo", kPrsClassKVCombo},     {"KVFrame", kPrsClassFrame},
    {"KVGrid", kPrsClassKVGrid},    {"KVList", kPrsClassKVList},       {"KVOP", kPrsClassPushButton},
    {"KVQry", kPrsClassQuery},      {"KVRadio", kPrsClassRadioButton}, {"KVText", kPrsClassTextBox},
    {"Label", kPrsClassStaticText}, {"Form", kPrsClassForm},           {"KVMaskEdit", kPrsClassTextBox},
};

struct PropertyEntry {
    const char* vbName;
    const char* property;  // empty: dropped
};

const PropertyEntry kProperties[] = {
    {"Alignment", ""},
    {"ActionString", "ActionString"},
    {"AutoSize", ""},
    {"Caption", "Caption"},
    {"ColAttr", "ColAttr"},
    {"ConnectionName", "ConnectionName"},
    {"CursorName", "CursorName"},
    {"Enabled", "Enabled"},
    {"Height", "Layout.Height"},
    {"ActionCode", "InitialAction"},
    {"Left", "Layout.Left"},
    {"Name", "Name"},
    {"Operation", "Operation"},
    {"Statement", "Statement"},
    {"StatementType", "StatementType"},
    {"TabIndex", "TabIndex"},
    {"TabStop", "TabStop"},
    {"Text", "Text"},
    {"Top", "Layout.Top"},
    {"TriggerList", "TriggerList"},
    {"Value", "Value"},
    {"Visible", "Visible"},
    {"Width", "Layout.Width"},
};

// AccessMode of a KVQry by its "accessmode" number.
uint32_t AccessModeOf(long n) {
    switch (n) {
    case 0:
        return 0x4818;
    case 1:
        return 0x481F;
    case 2:
        return 0x4819;
    case 3:
        return 0x5800;
    default:
        return 0x4800;
    }
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Words are separated by the characters 1 to 32.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (static_cast<unsigned char>(c) >= 1 && static_cast<unsigned char>(c) <= 32) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// The items of the text: each line, split again at every "," outside quotes
// and (), {} groups, as the framework's file scanner gives them.
std::vector<std::string> Items(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    bool quoted = false;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            items.push_back(item);
            item.clear();
            quoted = false;
            depth = 0;
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '(' || c == '{')) ++depth;
        if (!quoted && (c == ')' || c == '}') && depth > 0) --depth;
        if (c == ',' && !quoted && depth == 0) {
            items.push_back(item);
            item.clear();
            continue;
        }
        item += c;
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

enum LineKind : int16_t { kBeginLine = 100, kOtherLine = 101, kEndLine = 102 };

LineKind KindOf(const std::string& line) {
    std::vector<std::string> words = Words(line);
    if (!words.empty() && kv::EqualNoCase(words[0], "BEGIN")) return kBeginLine;
    if (!words.empty() && kv::EqualNoCase(words[0], "END")) return kEndLine;
    return kOtherLine;
}

const TypeEntry* TypeOf(const std::string& word) {
    if (word.size() > static_cast<size_t>(kMaxTypeWord)) return nullptr;
    for (const TypeEntry& t : kTypes)
        if (kv::EqualNoCase(word, t.word)) return &t;
    return nullptr;
}

class Importer {
public:
    explicit Importer(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    int16_t Run(PrsOb* parent, PrsOb** form) {
        at_ = 1;  // the first line is skipped
        if (at_ >= lines_.size()) return kImportFailed;
        const std::string& begin = lines_[at_];
        std::vector<std::string> words = Words(begin);
        const TypeEntry* type = KindOf(begin) == kBeginLine && words.size() >= 2 ? TypeOf(words[1]) : nullptr;
        if (!type) return kImportFailed;
        std::string name = words.size() >= 3 ? words[2] : "";
        PrsOb* made = nullptr;
        if (PRSCREATEOBJECT(parent, name.c_str(), type->classId, nullptr, 0, nullptr, &made) < 0 || !made)
            return kImportFailed;
        *form = made;
        ++at_;
        PrsOb* section = nullptr;
        if (int16_t rc = PRSCREATEOBJECT(made, "Detail", kPrsClassSection, nullptr, 0, nullptr, &section); rc < 0)
            return rc;
        ReadProperties(made, type);
        int16_t childId = kDetailChildId;
        PRSSETPROPERTY(section, -1, 0, "ChildId", 0, &childId);
        PRSSETPROPERTY(section, -1, 0, "Caption", 2, "Detail");
        return ReadBlocks(section);
    }

private:
    bool AtEnd() const { return at_ >= lines_.size(); }

    // Property lines up to the next begin or end line.
    void ReadProperties(PrsOb* ob, const TypeEntry* type) {
        for (; !AtEnd(); ++at_) {
            std::string line = lines_[at_];
            LineKind kind = KindOf(line);
            if (kind != kOtherLine) return;
            std::string trimmed = Trim(line);
            if (trimmed.empty()) continue;
            // A comment runs from the last single quote, unless the line ends
            // with a double quote.
            if (trimmed.back() != '"') {
                size_t quote = trimmed.rfind('\'');
                if (quote != std::string::npos) trimmed = Trim(trimmed.substr(0, quote));
            }
            size_t equals = trimmed.find('=');
            std::string property = Trim(trimmed.substr(0, equals));
            std::string value = equals == std::string::npos ? std::string() : Trim(trimmed.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            if (!property.empty()) Store(ob, type, property, value);
        }
    }

    void Store(PrsOb* ob, const TypeEntry* type, const std::string& property, const std::string& value) {
        if (kv::EqualNoCase(property, "Tag")) {
            if (value.empty()) return;
            std::vector<std::string> items;
            std::stringstream in(value);
            for (std::string item; std::getline(in, item, ',');) items.push_back(item);
            if (!items.empty()) PRSSETPROPERTY(ob, -1, 0, "Name", 2, Trim(items[0]).c_str());
            if (items.size() >= 2) PRSSETPROPERTY(ob, -1, 0, "BindList", 2, Trim(items.back()).c_str());
            return;
        }
        for (const PropertyEntry& p : kProperties) {
            if (!kv::EqualNoCase(property, p.vbName)) continue;
            if (!*p.property) return;
            int16_t id = -1;
            if (PRSENUMPROPERTYDEF(ob, &id, p.property, nullptr, nullptr, 0) == 0)
                PRSSETPROPERTY(ob, -1, 0, p.property, 2, value.c_str());
            return;
        }
        if (type->classId == kPrsClassQuery && kv::EqualNoCase(property, "accessmode")) {
            uint32_t mode = AccessModeOf(std::strtol(value.c_str(), nullptr, 10));
            PRSSETPROPERTY(ob, -1, 0, "AccessMode", 0, &mode);
        } else if (type->classId == kPrsClassForm &&
                   (kv::EqualNoCase(property, "ScaleHeight") || kv::EqualNoCase(property, "ScaleWidth"))) {
            PrsOb* detail = nullptr;
            if (ob->children.empty()) return;
            detail = ob->children.front();
            const char* target = kv::EqualNoCase(property, "ScaleHeight") ? "Layout.Height" : "Layout.Width";
            PRSSETPROPERTY(detail, -1, 0, target, 2, value.c_str());
        }
    }

    // Control blocks while the line is a begin line; the container's block
    // ends at an end line, which is taken.
    int16_t ReadBlocks(PrsOb* container) {
        while (!AtEnd()) {
            const std::string& line = lines_[at_];
            if (Trim(line).empty()) {
                ++at_;
                continue;
            }
            LineKind kind = KindOf(line);
            if (kind == kEndLine) {
                ++at_;
                return 0;
            }
            if (kind != kBeginLine) return kImportFailed;
            std::vector<std::string> words = Words(line);
            const TypeEntry* type = words.size() >= 2 ? TypeOf(words[1]) : nullptr;
            ++at_;
            if (!type) {
                // Passed over up to the next begin line, end lines included.
                while (!AtEnd() && KindOf(lines_[at_]) != kBeginLine) ++at_;
                continue;
            }
            std::string name = words.size() >= 3 ? words[2] : "";
            PrsOb* made = nullptr;
            if (PRSCREATEOBJECT(container, name.c_str(), type->classId, nullptr, 0, nullptr, &made) < 0 || !made)
                return kImportFailed;
            ReadProperties(made, type);
            if (int16_t rc = ReadBlocks(made); rc < 0) return rc;
        }
        return 0;
    }

    std::vector<std::string> lines_;
    size_t at_ = 0;
};

}  // namespace

KV_EXPORT int16_t PRSLOADVBFORM(PrsObPtr parent, const char* fileName, PrsObPtr* form) {
    if (form) *form = nullptr;
    PrsOb* ob = PrsObFromPointer(parent);
    if (!ob) return kPrsErrBadObjectCreate;
    try {
        std::ifstream in(fileName ? fileName : "", std::ios::binary);
        if (!in) return PrsBoxReturn(ob, kImportFailed);
        std::stringstream text;
        text << in.rdbuf();
        Importer importer(Items(text.str()));
        PrsOb* made = nullptr;
        int16_t rc = importer.Run(ob, &made);
        if (form) *form = made;
        return PrsBoxReturn(ob, rc);
    } catch (...) {
        return PrsBoxReturn(ob, kPrsErrNoMemory);
    }
}
