// The controls that complete the class table: the generic control (kind 19),
// which gives a window its name on the form and binds nothing, and other
// makers' controls (kind 25).
#pragma once

#include "visual_control.h"

class CGenericControl : public CVisualControl {
public:
    CGenericControl();
    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    int16_t Clear() override { return 0; }
};

// An other maker's control on a Visual Basic form (kind 25): one value moved
// through a read property (control to column) and a write property (column
// to control); dates may travel as day numbers from a base of the control.
class CThirdPartyControl : public CVisualControl {
public:
    CThirdPartyControl();
    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    int16_t Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) override;
    int16_t ShowColumn(CColumn* column) override;
    int16_t ReadColumn(CColumn* column) override;
    int16_t Attach() override;
    int16_t Clear() override;
    bool AttachesWindowObject() const override { return false; }

    // The type of a port's property: text or a number.
    static constexpr int16_t kPropertyText = 1, kPropertyNumber = 3;
    // Date flags (the "flags" keyword): day numbers from 1900-01-01 or from
    // 1980-01-02, or dates as "%Y-%m-%d" text.
    static constexpr int16_t kFrom1900 = 1, kFrom1980 = 2, kIsoText = 4, kDateFlags = 0x0F;

    int16_t readIndex = -1;
    int16_t writeIndex = -1;
    int16_t displayOnlyIndex = -1;
    int16_t disableMaskIndex = -1;
    int16_t readType = 0;
    int16_t writeType = 0;
    int32_t dateBase = 0;  // the serial day number of the control's day 0

private:
    bool IsMaskEdit();
};

// One row of the other makers' classes: default read and write properties
// (null: none) and date flags.
struct ThirdPartyClassRow {
    const char* className;
    const char* readProperty;
    const char* writeProperty;
    int16_t flags;
};
inline constexpr int kThirdPartyClassCount = 20;
extern const ThirdPartyClassRow kThirdPartyClassTable[kThirdPartyClassCount];

// The picture box of property-set forms (kind 28, made by kind only): a
// picture from a long binary column, or a bitmap named by a text column,
// handed to the host; a picture read back from the file the host names.
class CPictureBoxControl : public CVisualControl {
public:
    CPictureBoxControl();
    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    int16_t ShowColumn(CColumn* column) override;
    int16_t ReadColumn(CColumn* column) override;
    int16_t Clear() override { return 0; }

    uint16_t bitmap = 0;    // the bitmap made for the host, 0 when none
    uint16_t noBitmap = 0;  // what the host is pointed at once the bitmap is gone
};
