// The class table of the control binding: Visual Basic's own controls and
// custom controls ("Thunder..."), and the controls the visual-object engine
// creates on property-set forms ("ZUBCTRL...").
#include "control_classes.h"

#include "kv/text_compare.h"

// Searched from the top, and the first match wins. The prefix matters: "ThunderKVCombo" is a
// kVcComboBox, while "ZUBCTRLKVCombo" is a kVcKvCombo. Change kVisualControlClassCount together
// with the rows, since a row left unfilled would pass a null name to the comparison.
const VisualControlClassRow kVisualControlClassTable[kVisualControlClassCount] = {
    {"ThunderCheckBox", kVcCheckBox},
    {"ZUBCTRLKVCheck", kVcCheckBox},
    {"ThunderKVCombo", kVcComboBox},
    {"ZUBCTRLKVCombo", kVcKvCombo},
    {"ZUBCTRLKVFrame", kVcFrame},
    {"ThunderKVFrame", kVcFrame},
    {"ThunderKVGrid", kVcKvGrid},
    {"ZUBCTRLKVGrid", kVcKvGrid},
    {"ThunderKVList", kVcListBox},
    {"ZUBCTRLKVList", kVcKvList},
    {"ThunderKVRadio", kVcOptionButton},
    {"ZUBCTRLKVRadio", kVcOptionButton},
    {"ThunderKVText", kVcTextBox},
    {"ZUBCTRLTextBox", kVcTextBox},
    {"ThunderComboBox", kVcComboBox},
    {"ZUBCTRLCommandButton", kVcGeneric},
    {"ThunderFrame", kVcFrame},
    {"ThunderGrid", kVcMsGrid},
    {"ThunderListBox", kVcListBox},
    {"ThunderMh3dCheck", kVcCheckBox},
    {"ThunderMh3dFrame", kVcFrame},
    {"ThunderMh3dOption", kVcOptionButton},
    {"ThunderOptionButton", kVcOptionButton},
    {"ThunderSSCheck", kVcCheckBox},
    {"ThunderSSCombo", kVcComboBox},
    {"ThunderSSFrame", kVcFrame},
    {"ThunderSSList", kVcListBox},
    {"ThunderSSOption", kVcOptionButton},
    {"ThunderSSPanel", kVcTextBox},
    {"ThunderTextBox", kVcTextBox},
};

namespace {

struct KindNames {
    const char* className;
    const char* tag;
};
// Indexed by kind minus kVcFirstKind, so the order must follow the kind numbers: the check box,
// kind 22, is at index 6 and the option button, 23, at index 7. Names and tags repeat, for example
// "OCcg", so an entry cannot be traced back to one kind.
constexpr KindNames kKindNames[kVcLastKind - kVcFirstKind + 1] = {
    {"ThunderTextBox", "OCtx"},    {"ThunderMGrid", "OCmg"},
    {"ThunderKVGrid", "OCcg"},     {nullptr, "OCcb"},
    {"ThunderKVList", "OClb"},     {"ThunderKVCombo", "OCcm"},
    {"ThunderKVCheckBox", "OCck"}, {"ThunderKVRadioButton", "OCrb"},
    {"ThunderKVFrame", "OCfr"},    {"Thunder3rdParty", "OC3P"},
    {"ThunderKVCombo", "OCcc"},    {"ThunderKVList", "OCcg"},
    {"ThunderPictureBox", "OCpx"},
};

// The range check comes before the indexing, so an unknown kind gives null instead of reading
// outside the table.
const KindNames* NamesOf(int16_t kind) {
    if (kind < kVcFirstKind || kind > kVcLastKind) return nullptr;
    return &kKindNames[kind - kVcFirstKind];
}

}  // namespace

// A positive kind is returned as it is, without looking at the class name. Zero and negative kinds
// are looked up and differ only when nothing matches: zero stays 0, a negative one becomes
// kVcOtherVendor.
int16_t VisualControlKindFor(int16_t kind, const char* className) {
    if (kind > 0) return kind;
    for (const VisualControlClassRow& row : kVisualControlClassTable) {
        if (kv::CompareText(row.className, className, true) == 0) return row.kind;
    }
    return kind == 0 ? 0 : kVcOtherVendor;
}

// Null does not always mean an unknown kind: the fourth entry, tagged "OCcb", has no class name.
const char* VisualControlClassName(int16_t kind) {
    const KindNames* names = NamesOf(kind);
    return names ? names->className : nullptr;
}

const char* VisualControlKindTag(int16_t kind) {
    const KindNames* names = NamesOf(kind);
    return names ? names->tag : nullptr;
}
