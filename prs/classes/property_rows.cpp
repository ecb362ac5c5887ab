// The row model of the properties window (property_rows.h).
#include "property_rows.h"

#include <algorithm>
#include <cstring>

#include "dictionary.h"
#include "kv/ascii.h"

namespace {

// Keeps two lists: the visible rows, and a set of event rows that is copied in when the "Events"
// row opens. Load fills both from the source; Expand and Collapse then insert or erase rows in the
// visible list, so a row index holds only until the next such call. Row ids tell the kinds apart:
// -1 marks "Events", 0 upward are main properties and 2000 upward are sub-properties. Cell texts
// and dotted names are worked out on request through the source pointer, which is kept but not
// owned and must stay valid until Clear or the next Load.
std::string NameOf(const PrsPropertyDef& def) { return std::string(def.name, strnlen(def.name, sizeof def.name)); }

// When one name is the start of the other, the shorter sorts first: "Font" comes before
// "FontName".
int CompareNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int x = kv::ToUpperAscii(a[i]), y = kv::ToUpperAscii(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithNoCase(const char* name, char letter) {
    return name[0] && kv::ToUpperAscii(name[0]) == kv::ToUpperAscii(letter);
}

bool IsEventRow(const PrsPropertyRow& row) { return row.id >= 0 && (row.def.flags & kPrsPropEvent); }

PrsPropertyRow EventsRow() {
    PrsPropertyRow row;
    // The definition starts zeroed, so copying at most one byte less than the field leaves the
    // name terminated.
    std::strncpy(row.def.name, kPrsEventsRowName, sizeof row.def.name - 1);
    row.id = kPrsEventsRowId;
    row.state = kPrsRowCollapsed;
    return row;
}

}  // namespace

bool PrsRowHasSubProperties(const PrsPropertyDef& def) {
    return PrsDefBitFields(&def) != nullptr || PrsDefSubProperties(&def) != nullptr;
}

// Both tables end with a null pointer. Bit fields take precedence over members, and the pointers
// returned refer to the dictionary's own definitions, not to copies.
std::vector<const PrsPropertyDef*> PrsRowSubProperties(const PrsPropertyDef& def) {
    std::vector<const PrsPropertyDef*> subs;
    if (const PrsBitFieldDef* const* fields = PrsDefBitFields(&def)) {
        for (; *fields; ++fields) subs.push_back((*fields)->definition);
    } else if (const PrsPropertyDef* const* members = PrsDefSubProperties(&def)) {
        for (; *members; ++members) subs.push_back(*members);
    }
    return subs;
}

bool PrsTypeHasEditor(uint16_t type) {
    switch (type) {
    case kPrsTypeColor:
    case kPrsTypeCaption:
    case kPrsTypeFont:
    case kPrsTypeBitMap:
    case kPrsTypeThreeD:
        return true;
    default:
        return false;
    }
}

bool PrsRowOffersBuilder(const PrsPropertyRow& row) {
    if (row.id == kPrsEventsRowId) return false;
    return PrsTypeHasEditor(row.def.type) || (row.def.flags & (kPrsPropEvent | kPrsPropBuilderFlag));
}

void PrsPropertyRows::Clear() {
    rows_.clear();
    events_.clear();
    source_ = nullptr;
}

void PrsPropertyRows::Load(PrsPropertySource* source) {
    Clear();
    source_ = source;
    if (!source) return;
    std::vector<PrsPropertyRow> all;
    // Ids are probed upward from 0 and the first one the source does not know ends the list. A
    // hidden property is skipped without ending it, so each row keeps the source's id.
    for (int16_t i = 0;; ++i) {
        PrsPropertyRow row;
        int16_t id = i;
        if (!source->Find(&id, nullptr, &row.def, nullptr)) break;
        if (row.def.flags & kPrsRowHiddenFlags) continue;
        row.id = i;
        // Depth 1 places events below the "Events" row, which has depth 0; Collapse relies on that
        // difference to remove them again.
        if (row.def.flags & kPrsPropEvent)
            row.depth = 1;
        else if (PrsRowHasSubProperties(row.def))
            row.state = kPrsRowCollapsed;
        all.push_back(row);
    }
    bool anyEvents = std::any_of(all.begin(), all.end(), IsEventRow);
    if (anyEvents) all.push_back(EventsRow());
    // Events sort to the front and the rest follow by name, so one pass can split them into two
    // sorted lists. Caption, the event Click and Align become Click in the event list and Align,
    // Caption, Events in the visible one.
    std::stable_sort(all.begin(), all.end(), [](const PrsPropertyRow& a, const PrsPropertyRow& b) {
        bool ea = IsEventRow(a), eb = IsEventRow(b);
        if (ea != eb) return ea;
        return CompareNoCase(NameOf(a.def), NameOf(b.def)) < 0;
    });
    for (PrsPropertyRow& row : all) (IsEventRow(row) ? events_ : rows_).push_back(row);
}

int32_t PrsPropertyRows::Find(const std::string& name) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (CompareNoCase(NameOf(rows_[static_cast<size_t>(i)].def), name) == 0) return i;
    return -1;
}

bool PrsPropertyRows::Expand(int32_t index) {
    if (!Valid(index) || rows_[static_cast<size_t>(index)].state != kPrsRowCollapsed) return false;
    PrsPropertyRow& row = rows_[static_cast<size_t>(index)];
    std::vector<PrsPropertyRow> inserted;
    if (row.id == kPrsEventsRowId) {
        // Copies the rows, so the event list stays whole for the next expansion.
        inserted = events_;
    } else if (source_) {
        std::string parent = FullName(index);
        for (const PrsPropertyDef* sub : PrsRowSubProperties(row.def)) {
            PrsPropertyRow child;
            child.def = *sub;
            child.depth = static_cast<int16_t>(row.depth + 1);
            child.state = PrsRowHasSubProperties(*sub) ? kPrsRowCollapsed : kPrsRowPlain;
            // The source is asked by dotted name, such as "Font.Size", because the sub-property's
            // id is known only to it. FullName supplies the whole path, so deeper levels work the
            // same way.
            std::string dotted = parent + "." + NameOf(*sub);
            int16_t id = -1;
            PrsPropertyDef found{};
            child.id = source_->Find(&id, dotted.c_str(), &found, nullptr) ? id : -1;
            inserted.push_back(child);
        }
    }
    // Must come before the insertion, which may move the vector's storage and leave the reference
    // dangling.
    row.state = kPrsRowExpanded;
    rows_.insert(rows_.begin() + index + 1, inserted.begin(), inserted.end());
    return true;
}

// Erases the run of deeper rows that follows, nested expansions included. With depths 0, 1, 2, 1,
// 0, collapsing the first row removes the next three and stops at the last.
bool PrsPropertyRows::Collapse(int32_t index) {
    if (!Valid(index) || rows_[static_cast<size_t>(index)].state != kPrsRowExpanded) return false;
    int16_t depth = rows_[static_cast<size_t>(index)].depth;
    auto first = rows_.begin() + index + 1, last = first;
    while (last != rows_.end() && last->depth > depth) ++last;
    rows_.erase(first, last);
    rows_[static_cast<size_t>(index)].state = kPrsRowCollapsed;
    return true;
}

bool PrsPropertyRows::Toggle(int32_t index) {
    if (!Valid(index)) return false;
    return rows_[static_cast<size_t>(index)].state == kPrsRowExpanded ? Collapse(index) : Expand(index);
}

std::string PrsPropertyRows::NameCell(int32_t index) const {
    if (!Valid(index)) return {};
    const PrsPropertyRow& row = rows_[static_cast<size_t>(index)];
    // Two blanks for each level, then one character for the state, so names of equal depth line up
    // whether or not they can be expanded.
    std::string text(static_cast<size_t>(2 * std::max<int16_t>(row.depth, 0)), ' ');
    text += row.state == kPrsRowExpanded ? '-' : row.state == kPrsRowCollapsed ? '+' : ' ';
    return text + NameOf(row.def);
}

std::string PrsPropertyRows::ValueCell(int32_t index) const {
    if (!Valid(index)) return {};
    const PrsPropertyRow& row = rows_[static_cast<size_t>(index)];
    if (row.id == kPrsEventsRowId) return {};
    if (PrsRowHasSubProperties(row.def)) return PrsRowOffersBuilder(row) ? kPrsInvokeDialogText : "";
    std::string text;
    if (!source_ || row.id < 0 || !source_->ReadText(row.id, &text)) return kPrsReadErrorText;
    return text;
}

std::string PrsPropertyRows::FullName(int32_t index) const {
    if (!Valid(index)) return {};
    const PrsPropertyRow& row = rows_[static_cast<size_t>(index)];
    // Main properties and "Events" have ids below 2000 and need no lookup; their own name is the
    // full one.
    if (row.id < kPrsFirstSubPropertyId || !source_) return NameOf(row.def);
    int16_t id = row.id;
    PrsPropertyDef def{};
    std::string full;
    if (!source_->Find(&id, nullptr, &def, &full)) return NameOf(row.def);
    return full;
}

std::string PrsPropertyRows::HelpKeyword(int32_t index, bool forHelpFile) const {
    if (!Valid(index)) return {};
    if (rows_[static_cast<size_t>(index)].id == kPrsEventsRowId)
        return forHelpFile ? std::string(kPrsEventsRowName) + " Property" : kPrsEventsRowName;
    // A sub-property has no keyword of its own, so the search climbs to the nearest row with an id
    // below 2000: "Size" under "Font" gives "Font Property".
    int32_t at = index;
    while (at >= 0 && rows_[static_cast<size_t>(at)].id >= kPrsFirstSubPropertyId) --at;
    if (at < 0 || rows_[static_cast<size_t>(at)].id < 0) return {};
    const PrsPropertyRow& row = rows_[static_cast<size_t>(at)];
    return NameOf(row.def) + ((row.def.flags & kPrsPropEvent) ? " Event" : " Property");
}

// Repeating a letter steps through neighbouring matches and then returns to the first. With
// Caption, Color, Cursor, Font, pressing C gives rows 0, 1, 2 and then 0 again, since Font does
// not match. A different letter starts from the top whatever the current row is.
int32_t PrsPropertyRows::Jump(char letter, int32_t current) {
    bool repeated = remembered_ && kv::ToUpperAscii(remembered_) == kv::ToUpperAscii(letter);
    remembered_ = letter;
    if (repeated && Valid(current + 1) && StartsWithNoCase(rows_[static_cast<size_t>(current + 1)].def.name, letter))
        return current + 1;
    for (int32_t i = 0; i < Count(); ++i)
        if (StartsWithNoCase(rows_[static_cast<size_t>(i)].def.name, letter)) return i;
    return -1;
}
