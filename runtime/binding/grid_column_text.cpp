// Reading and writing the grid column text.
#include "grid_column_text.h"

#include <cstdlib>

namespace {

// The fields of one item's inside, split at commas outside double quotes; a
// quoted field loses its quotes, and a doubled quote inside stands for one.
std::vector<std::string> Fields(const std::string& inside) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < inside.size(); ++i) {
        char c = inside[i];
        if (quoted) {
            if (c == '"' && i + 1 < inside.size() && inside[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace

std::vector<GridColumnItem> ReadGridColumnText(const char* text) {
    std::vector<GridColumnItem> items;
    if (!text) return items;
    std::string s = text;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == ',')) ++i;
        if (i >= s.size()) break;
        std::string inside;
        if (s[i] == '{') {
            ++i;
            bool quoted = false;
            while (i < s.size() && (quoted || s[i] != '}')) {
                if (s[i] == '"') quoted = !quoted;
                inside += s[i++];
            }
            if (i < s.size()) ++i;  // the closing brace
        } else {
            bool quoted = false;
            while (i < s.size() && (quoted || s[i] != ',')) {
                if (s[i] == '"') quoted = !quoted;
                inside += s[i++];
            }
        }
        std::vector<std::string> fields = Fields(inside);
        GridColumnItem item;
        item.header = fields[0];
        if (fields.size() > 1) {
            std::string w = fields[1];
            while (!w.empty() && w.front() == ' ') w.erase(0, 1);
            if (!w.empty()) {
                item.hasWidth = true;
                item.width = std::strtol(w.c_str(), nullptr, 10);
            }
        }
        items.push_back(item);
    }
    return items;
}

std::string WriteGridColumnText(const std::vector<GridColumnItem>& items) {
    std::string out;
    for (size_t n = 0; n < items.size(); ++n) {
        const GridColumnItem& item = items[n];
        if (n) out += ',';
        out += '{';
        const std::string& h = item.header;
        if (h.find_first_of(",}\"") != std::string::npos) {
            out += '"';
            for (char c : h) {
                if (c == '"') out += '"';
                out += c;
            }
            out += '"';
        } else {
            out += h;
        }
        out += ',';
        if (item.hasWidth) out += std::to_string(item.width);
        out += '}';
    }
    return out;
}
