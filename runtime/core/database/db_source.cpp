// Connection strings as this layer reads them: the attributes that tell one
// data source from another, and the text with its passwords left out, which is
// all that ever reaches an error box, the trace or the log.
#include <algorithm>
#include <cctype>

#include "db_global.h"
#include "kv/ascii.h"
#include "kvcommon/farstr.h"

namespace {

struct Attribute {
    std::string key;    // trimmed, upper-cased
    std::string value;  // trimmed, braces kept
    size_t valueBegin;  // where the value starts in the text
    size_t valueEnd;
};

// Splits "KEY=value;KEY={va;lue};..." into its attributes.
std::vector<Attribute> ParseAttributes(const std::string& text) {
    std::vector<Attribute> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t eq = text.find('=', at);
        size_t semi = text.find(';', at);
        if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
            // A word without "=" (a bare DSN, say) counts as a key without a value.
            size_t end = semi == std::string::npos ? text.size() : semi;
            std::string key = kv::UpperAscii(kv::Trim(text.substr(at, end - at), kv::kBlanks));
            if (!key.empty()) out.push_back({key, {}, end, end});
            at = end + 1;
            continue;
        }
        Attribute a;
        a.key = kv::UpperAscii(kv::Trim(text.substr(at, eq - at), kv::kBlanks));
        size_t v = eq + 1;
        while (v < text.size() && (text[v] == ' ' || text[v] == '\t')) ++v;
        size_t end;
        if (v < text.size() && text[v] == '{') {
            size_t close = text.find('}', v);
            end = close == std::string::npos ? text.size() : close + 1;
            size_t next = text.find(';', end);
            end = next == std::string::npos ? text.size() : next;
        } else {
            end = semi == std::string::npos ? text.size() : semi;
        }
        a.valueBegin = eq + 1;
        a.valueEnd = end;
        a.value = kv::Trim(text.substr(eq + 1, end - eq - 1), kv::kBlanks);
        out.push_back(std::move(a));
        at = end + 1;
    }
    return out;
}

bool IsPasswordKey(const std::string& key) { return key == "PWD" || key == "PASSWORD"; }
bool IsUserKey(const std::string& key) { return key == "UID" || key == "USERNAME"; }
// Data source and driver names are not case-sensitive; other values may be (paths).
bool IsCaseFreeKey(const std::string& key) { return key == "DSN" || key == "DRIVER"; }

}  // namespace

bool DbSourceKey::operator==(const DbSourceKey& other) const {
    return attributes == other.attributes && user == other.user;
}

DbSourceKey DbMakeSourceKey(bool connectString, const char* source, const char* user) {
    DbSourceKey key;
    std::string text = source ? source : "";
    if (!connectString) {
        key.attributes.emplace_back("DSN", kv::UpperAscii(kv::Trim(text, kv::kBlanks)));
        key.user = user ? kv::Trim(user, kv::kBlanks) : "";
        return key;
    }
    for (Attribute& a : ParseAttributes(text)) {
        if (IsPasswordKey(a.key)) continue;
        if (IsUserKey(a.key)) {
            key.user = a.value;
            continue;
        }
        key.attributes.emplace_back(a.key, IsCaseFreeKey(a.key) ? kv::UpperAscii(a.value) : a.value);
    }
    std::sort(key.attributes.begin(), key.attributes.end());
    return key;
}

bool DbFindAttribute(const char* text, const char* key, std::string* value) {
    std::string wanted = kv::UpperAscii(key ? key : "");
    for (Attribute& a : ParseAttributes(text ? text : "")) {
        if (a.key != wanted) continue;
        if (value) {
            *value = a.value;
            if (value->size() >= 2 && value->front() == '{' && value->back() == '}') {
                *value = value->substr(1, value->size() - 2);
            }
        }
        return true;
    }
    return false;
}

std::string DbMaskPasswords(const char* text) {
    std::string s = text ? text : "";
    std::vector<Attribute> attributes = ParseAttributes(s);
    // Cut from the back so that earlier offsets stay valid.
    for (auto it = attributes.rbegin(); it != attributes.rend(); ++it) {
        if (IsPasswordKey(it->key)) s.erase(it->valueBegin, it->valueEnd - it->valueBegin);
    }
    return s;
}
