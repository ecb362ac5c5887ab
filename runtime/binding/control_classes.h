// The window classes the control binding knows, with the kind of visual
// control each one gets, and the names and kind tags of the kinds.
#pragma once

#include <cstdint>

// Kinds of visual controls (the record object's type word).
enum VisualControlKind : int16_t {
    kVcTextBox = 16,
    kVcMsGrid = 17,
    kVcKvGrid = 18,
    kVcGeneric = 19,
    kVcListBox = 20,
    kVcComboBox = 21,
    kVcCheckBox = 22,
    kVcOptionButton = 23,
    kVcFrame = 24,
    kVcOtherVendor = 25,
    kVcKvCombo = 26,
    kVcKvList = 27,
    kVcPictureBox = 28,
};
inline constexpr int16_t kVcFirstKind = kVcTextBox;
inline constexpr int16_t kVcLastKind = kVcPictureBox;

struct VisualControlClassRow {
    const char* className;
    int16_t kind;
};
inline constexpr int kVisualControlClassCount = 30;
extern const VisualControlClassRow kVisualControlClassTable[kVisualControlClassCount];

// The kind a control of `className` gets when `kind` is asked for: a positive
// kind as it stands; otherwise the first row of the table whose name matches
// ignoring case, else 0 (none) for kind 0 and the other-vendor kind for a
// negative one.
int16_t VisualControlKindFor(int16_t kind, const char* className);
// The normalised class name of a kind ("ThunderTextBox" for 16), null for a
// kind outside 16..28; the generic control (19) keeps its window's own name.
const char* VisualControlClassName(int16_t kind);
// The kind tag ("OCtx" for 16), null outside 16..28.
const char* VisualControlKindTag(int16_t kind);
