// The rows of the properties window apart from the window: which properties
// of an object are listed and in what order, the "Events" row that holds the
// event properties, expanding and collapsing structured properties, the
// letter jump, the two cell texts and the help keyword of a row. The rows
// read the object through a small source, so that a fixture dictionary can
// stand in for a property set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kv/prs_records.h"

inline constexpr int16_t kPrsRowPlain = 0;
inline constexpr int16_t kPrsRowExpanded = 111;
inline constexpr int16_t kPrsRowCollapsed = 112;
inline constexpr int16_t kPrsEventsRowId = -1;
inline constexpr int16_t kPrsFirstSubPropertyId = 2000;

inline constexpr char kPrsEventsRowName[] = "Events";
inline constexpr char kPrsReadErrorText[] = "<Property Read ERROR>";
inline constexpr char kPrsInvokeDialogText[] = "Click <..> to invoke dialog";

// Properties never listed, the event and builder flags, the read-only flag of
// the edit, and the flags that keep a property out of the mirror.
inline constexpr uint16_t kPrsRowHiddenFlags = kPrsPropWindowHint | kPrsPropRunTimeOnly;
inline constexpr uint16_t kPrsPropEvent = kPrsPropEventAction;
inline constexpr uint16_t kPrsPropBuilderFlag = kPrsPropExtraHint;
inline constexpr uint16_t kPrsPropReadOnly = kPrsPropTextHint;
inline constexpr uint16_t kPrsPropNotMirrored = kPrsPropRunTimeOnly | kPrsPropReadOnlyAtRun;

// The format in which the window reads values as text: text (2) of the
// value alone (0x400), members named (0x1000).
inline constexpr uint16_t kPrsRowTextFormat = 0x1402;

// One grid row: a copy of the definition, its id (sub-properties from 2000,
// -1 for "Events"), its expansion state and its depth.
struct PrsPropertyRow {
    PrsPropertyDef def{};
    int16_t id = 0;
    int16_t state = kPrsRowPlain;
    int16_t depth = 0;
};

// What the rows read of the object shown.
class PrsPropertySource {
public:
    virtual ~PrsPropertySource() = default;
    // As PRSENUMPROPERTYDEF: the definition of property *id, or of `name`
    // when it is given (then *id becomes the property's id), and its dotted
    // name. False when there is no such property.
    virtual bool Find(int16_t* id, const char* name, PrsPropertyDef* def, std::string* fullName) = 0;
    // The value as the window shows it; false when it cannot be read.
    virtual bool ReadText(int16_t id, std::string* text) = 0;
};

// Whether a definition has sub-properties (a structure's members or a bit
// mask's fields), and their definitions in order.
bool PrsRowHasSubProperties(const PrsPropertyDef& def);
std::vector<const PrsPropertyDef*> PrsRowSubProperties(const PrsPropertyDef& def);
// Whether the type opens an editor dialog (Color, Caption, Font, BitMap,
// ThreeD), and whether "..." is offered (those, events and builders).
bool PrsTypeHasEditor(uint16_t type);
bool PrsRowOffersBuilder(const PrsPropertyRow& row);

class PrsPropertyRows {
public:
    // Lists the source's properties anew: every main property that is not
    // hidden, events behind a collapsed "Events" row, sorted by name.
    void Load(PrsPropertySource* source);
    void Clear();

    int32_t Count() const { return static_cast<int32_t>(rows_.size()); }
    int32_t EventCount() const { return static_cast<int32_t>(events_.size()); }
    const PrsPropertyRow& Row(int32_t index) const { return rows_[static_cast<size_t>(index)]; }
    bool Valid(int32_t index) const { return index >= 0 && index < Count(); }
    // The row whose name equals `name` (case ignored), or -1.
    int32_t Find(const std::string& name) const;

    // Expanding inserts the sub-properties (or the event rows) after the row;
    // collapsing removes the rows of greater depth after it. False when the
    // row is neither expanded nor collapsed, or already in that state.
    bool Expand(int32_t index);
    bool Collapse(int32_t index);
    bool Toggle(int32_t index);

    // Column 1: indent, "+", "-" or a blank, the name. Column 2: the value,
    // the read error, the dialog hint or nothing.
    std::string NameCell(int32_t index) const;
    std::string ValueCell(int32_t index) const;
    // The dotted name of a row (a main property's own name).
    std::string FullName(int32_t index) const;
    // The help keyword of message 1524 ("Events", "<name> Event", "<name>
    // Property", or "" without a row); `forHelpFile` makes "Events" a property
    // as the Help button asks for it.
    std::string HelpKeyword(int32_t index, bool forHelpFile = false) const;

    // The letter jump: the row to move to when `letter` is pressed with the
    // current row `current`, or -1 when no row begins with it. The letter is
    // remembered either way; Remember notes the first character of a row
    // being shown.
    int32_t Jump(char letter, int32_t current);
    void Remember(char c) { remembered_ = c; }
    char Remembered() const { return remembered_; }

private:
    PrsPropertySource* source_ = nullptr;
    std::vector<PrsPropertyRow> rows_;
    std::vector<PrsPropertyRow> events_;
    char remembered_ = 0;
};
