// The generic control: a named window of a form, such as a command button,
// that no data stream can be bound to; and other makers' controls, bound
// through two of their properties.
#include "generic_controls.h"

#include <cstdlib>
#include <ostream>
#include <string>

#include "column.h"
#include "control_classes.h"
#include "host_interface.h"
#include "kv/ascii.h"
#include "kv/text_compare.h"
#include "kvlib/memory.h"
#include "kvlib/trace.h"
#include "kvutl/dates.h"
#include "signals.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {
// Moves one value at a time between a data stream's column and a control on a form, for the
// control kinds whose values live in host properties, and gives windows without data a kind of
// their own. Attach must run first for other makers' controls: it turns property names into
// indexes, and ShowColumn and ReadColumn do nothing useful while an index is still -1. ShowColumn
// carries column to host and ReadColumn host to column, with the column's expressions applied on
// the way. The picture box needs no index, since it names its host properties directly, but it
// owns the bitmap it hands over and must delete it.
constexpr char kGenericTitle[] = " -------------- RYX GENERIC VISUAL CONTROL -- ";
}  // namespace

CGenericControl::CGenericControl() {
    kindCode = kVcGeneric;
    SetTypeText(VisualControlKindTag(kVcGeneric));
    // Zero masks leave the control without a port in either direction, so there is nothing for a
    // stream to bind to.
    portMasks[kPortIn] = 0;
    portMasks[kPortOut] = 0;
}

// The object deletes itself last, so it must live on the heap and must not be touched after this
// call. The window object is detached before the window is released.
void CGenericControl::Destroy() {
    ControlWindowDetach(controlWindow);
    ReleaseWindow();
    delete this;
}

void CGenericControl::Dump(std::ostream* stream, int16_t mode) { DumpControl(stream, mode, kGenericTitle); }

// ---------------------------------------------------------------- other makers' controls

const ThirdPartyClassRow kThirdPartyClassTable[kThirdPartyClassCount] = {
    {"ThunderCSCalendar", "Date", "Date", 1},     {"ThunderSicrEdit", "RawData", "RawData", 0},
    {"ThunderSidtEdit", "Text", "Text", 0},       {"ThunderSidbEdit", "RawData", "RawData", 0},
    {"ThunderSilgEdit", "RawData", "RawData", 0}, {"ThunderCSMeter", nullptr, "Value", 0},
    {"ThunderCSSpin", "Value", "Value", 0},       {"ThunderSitxEdit", "Text", "Text", 0},
    {"ThunderSitmEdit", "Text", "Text", 0},       {"ThunderMhInput", "TextRaw", "TextRaw", 0},
    {"ThunderMhMarque", nullptr, "Caption", 0},   {"ThunderMhSpin", "Value", "Value", 0},
    {"ThunderMhThreed", nullptr, "caption", 0},   {"ThunderMaskEdBox", "Text", "Text", 0},
    {"ThunderIntTextBox", "Text", "Text", 0},     {"ThunderPicTextBox", "Text", "Text", 0},
    {"ThunderDateTextBox", "Text", "Text", 0},    {"ThunderFloatTextBox", "Text", "Text", 0},
    {"ThunderTimeTextBox", "Text", "Text", 0},    {"ThunderKVMaskEdit", "RawText", "RawText", 4},
};

namespace {

constexpr char kThirdPartyTitle[] = " ---------------- 3rd PARTY VISUAL CONTROL -- ";
constexpr char kMaskEditClass[] = "ThunderKVMaskEdit";
constexpr char kDisableMask[] = "DisableMask";
constexpr char kDisplayOnly[] = "DisplayOnly";
constexpr char kIsoDate[] = "%Y-%m-%d";
constexpr int16_t kMaskSelectDisable = 10, kMaskSelectDisplayOnly = 11;
// Longer class names are cut at 100 characters; the buffer in ClassOf has one more for the
// terminator.
constexpr int kClassNameRead = 100;
// A date column may be described by either type code, so IsDate accepts both.
constexpr int16_t kSqlDate = 9, kSqlTypeDate = 91;

bool IsDate(const CColumn& column) { return column.sqlType == kSqlDate || column.sqlType == kSqlTypeDate; }

// Gives "" for a null window or a failed read, because the buffer starts empty; such a name
// matches no row of the class table.
std::string ClassOf(HWND window) {
    char name[kClassNameRead + 1] = "";
    if (window) GetClassName(window, name, sizeof name);
    return name;
}

// The serial day number of 1900-01-01 or 1980-01-02, less the two days the
// controls' counts start before them.
int32_t DayBase(int16_t year, int16_t month, int16_t day) { return KV_CNVDTTOLONG(year, month, day) - 2; }

// The date of a column's value: the cursor keeps dates as "%Y-%m-%d"; a
// value in the column's display format (typed, or from an expression) reads
// as well. False when it is no date.
bool IsoShaped(const char* text) {
    // Only the first ten characters are tested, so text after them is ignored here. A shorter text
    // fails at its terminator, which is neither digit nor dash, so the loop does not read past it.
    // "2024-1-05" fails at index 6, where a digit is due.
    const char* shape = "dddd-dd-dd";
    for (int i = 0; shape[i]; ++i) {
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != '-') return false;
    }
    return true;
}

bool ReadDate(const CColumn& column, const char* text, EvlDateStruct* date) {
    if (!text || !*text) return false;
    // A text that has the ISO shape but does not convert still gets a second try in the display
    // format.
    if (IsoShaped(text) && KV_CONVERTDATE(text, DTCNV_TEXT, date, DTCNV_STRUCT, kIsoDate) == 0) return true;
    const char* format = column.displayDateFormat[0] ? column.displayDateFormat : kIsoDate;
    return KV_CONVERTDATE(text, DTCNV_TEXT, date, DTCNV_STRUCT, format) == 0;
}

// A date as the cursor keeps it.
std::string IsoText(const EvlDateStruct& date) {
    // A date that cannot be formatted becomes an empty text, which the callers then store as an
    // empty value.
    char text[kDtMaxFormatted] = "";
    if (KV_CONVERTDATE(&date, DTCNV_STRUCT, text, DTCNV_TEXT, kIsoDate) != 0) return "";
    return text;
}

}  // namespace

CThirdPartyControl::CThirdPartyControl() {
    kindCode = kVcOtherVendor;
    SetTypeText(VisualControlKindTag(kVcOtherVendor));
    // One column, number 1, carries the whole value; Clear looks it up under that number.
    AddColumn(new CVisualColumn(this, 1));
}

void CThirdPartyControl::Destroy() {
    // Undoes the registration made in Attach, before the delete, so the owner's list does not keep
    // a pointer to a dead object.
    if (owner) SignalListRemove(this, kSignalSelectList2, owner);
    ReleaseWindow();
    delete this;
}

void CThirdPartyControl::Dump(std::ostream* stream, int16_t mode) { DumpControl(stream, mode, kThirdPartyTitle); }

bool CThirdPartyControl::IsMaskEdit() { return kv::CompareText(ClassOf(window).c_str(), kMaskEditClass, true) == 0; }

// Settings already on the control win; the class table only fills blank port names and zero flags.
// A class that is not in the table keeps what it was given. Without a host object it returns -1
// before registering with the owner.
int16_t CThirdPartyControl::Attach() {
    if (!hostObject) return -1;
    if (owner) SignalListAdd(this, kSignalSelectList2, owner);
    std::string cls = ClassOf(window);
    for (const ThirdPartyClassRow& row : kThirdPartyClassTable) {
        if (kv::CompareText(cls.c_str(), row.className, true) != 0) continue;
        // A null property in the table gives an empty name, which leaves that direction's index at
        // -1. "ThunderCSMeter" is therefore written through "Value" but never read.
        if (kv::Trim(readPort.c_str()).empty()) TextBufSet(&readPort, row.readProperty ? row.readProperty : "");
        if (kv::Trim(writePort.c_str()).empty()) TextBufSet(&writePort, row.writeProperty ? row.writeProperty : "");
        if (flags == 0) flags = row.flags;
        break;
    }
    // With N as the serial of 1900-01-01 the base is N - 2, so that date travels as 2 and day 0 is
    // 1899-12-30. If both base flags are set, the 1980 base replaces this one.
    if (flags & kFrom1900) dateBase = DayBase(1900, 1, 1);
    if (flags & kFrom1980) dateBase = DayBase(1980, 1, 2);
    void* host = reinterpret_cast<void*>(hostObject);
    // For other classes both indexes stay at -1, and Notify leaves them alone.
    if (IsMaskEdit()) {
        disableMaskIndex = HostFindProperty(host, kDisableMask, nullptr, hostType);
        displayOnlyIndex = HostFindProperty(host, kDisplayOnly, nullptr, hostType);
    }
    // A property whose type is neither text nor a number is not used.
    auto find = [&](const TextBuf& port, int16_t* index, int16_t* type) {
        std::string name = kv::Trim(port.c_str());
        if (name.empty()) return;
        uint32_t flagWord = 0;
        int16_t found = HostFindProperty(host, name.c_str(), &flagWord, hostType);
        // The low byte of the flag word alone decides the type. A lookup that leaves the word at 0
        // ends in the default case and so counts as not found.
        switch (flagWord & 0xFF) {
        case 1:
            *type = kPropertyText;
            break;
        case 2:
        case 3:
        case 4:
        case 6:
            *type = kPropertyNumber;
            break;
        default:
            found = -1;
            break;
        }
        *index = found;
    };
    // Each direction has its own index and type, so a control may be read as text and written as a
    // number.
    find(readPort, &readIndex, &readType);
    find(writePort, &writeIndex, &writeType);
    return 0;
}

int16_t CThirdPartyControl::Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) {
    (void)info;
    // Only signals from the stream this control is partnered with count, and only for the mask
    // edit class.
    if (list != kSignalListData || !listPartner || source != listPartner || !hostObject || !IsMaskEdit()) return 0;
    if (code == KVSIG_OPENED) {
        if (disableMaskIndex > 0) HostSetControlProperty(*this, disableMaskIndex, 0);
    } else if (code == KVSIG_MASK_EDIT_MODE) {
        // The value packs the selector in its high word and the state in its low word: 0x000A0001
        // is selector 10, state 1, and sets "DisableMask" to -1, Visual Basic's True.
        auto select = static_cast<int16_t>(static_cast<uint32_t>(value) >> 16);
        auto state = static_cast<int16_t>(value & 0xFFFF);
        int16_t index = select == kMaskSelectDisable       ? disableMaskIndex
                        : select == kMaskSelectDisplayOnly ? displayOnlyIndex
                                                           : -1;
        if (index > 0) HostSetControlProperty(*this, index, state != 0 ? -1 : 0);
    }
    return 0;
}

int16_t CThirdPartyControl::ShowColumn(CColumn* column) {
    if (!column || writeIndex < 0) return 0;
    // The expression runs before the value is fetched, so the host gets its result.
    ApplyInExpression(column);
    const char* v = column->GetValue(false);
    EvlDateStruct date{};
    if (IsDate(*column) && (flags & kIsoText) && v && *v && ReadDate(*column, v, &date)) {
        column->SetValue(IsoText(date).c_str(), 0);
        // Fetched again because the column's text has just been replaced by the ISO form.
        v = column->GetValue(false);
    }
    if (!v) return 0;
    intptr_t value = 0;
    if (writeType == kPropertyText) {
        value = reinterpret_cast<intptr_t>(v);
    } else if (flags & kDateFlags) {
        // A text that is no date leaves the value at 0, so the control is sent its day 0. With the
        // 1900 base, "1900-01-01" is sent as 2.
        if (ReadDate(*column, v, &date)) value = KV_CNVDTTOLONG(date.year, date.month, date.day) - dateBase;
    } else {
        // Parsing stops at the first character that is not part of a whole number: "12.7" sends 12
        // and an empty text sends 0.
        value = std::strtol(v, nullptr, 10);
    }
    HostSetControlProperty(*this, writeIndex, value);
    return 0;
}

int16_t CThirdPartyControl::ReadColumn(CColumn* column) {
    if (!column) return 0;
    // Emptied first, so a missing port or a failed read leaves an empty value instead of the old
    // one.
    column->SetValue("", 0);
    intptr_t result = 0;
    if (readIndex < 0 || HostGetControlProperty(*this, readIndex, &result) != 0) return 0;
    if (readType == kPropertyText) {
        if (result) {
            // The text points into the host's string, so it is stored while the lock is held;
            // unlocking and freeing follow in that order.
            const char* text = HostLockString(hostType, result);
            column->SetValue(text ? text : "", 0);
            HostUnlockString(hostType, result);
            HostFreeString(hostType, result);
        }
    } else if (flags & kDateFlags) {
        int16_t year = 0, month = 0, day = 0;
        // Adding the base reverses the subtraction in ShowColumn: with the 1900 base, 2 comes back
        // as 1900-01-01. A number that is no date leaves the column empty.
        if (KV_CNVLONGTODT(static_cast<int32_t>(result) + dateBase, &year, &month, &day) == 0) {
            EvlDateStruct date{year, static_cast<uint16_t>(month), static_cast<uint16_t>(day)};
            column->SetValue(IsoText(date).c_str(), 0);
        }
    } else {
        column->SetValue(std::to_string(static_cast<int32_t>(result)).c_str(), 0);
    }
    ApplyOutExpression(column);
    return 0;
}

int16_t CThirdPartyControl::Clear() {
    if (CColumn* column = GetColumn(1)) {
        column->SetValue("", 0);
        // Pushes the empty value to the host too; a number property receives 0.
        ShowColumn(column);
    }
    return 0;
}

// ---------------------------------------------------------------- picture box

namespace {

constexpr char kPictureTitle[] = " ------------- PICTURE BOX VISUAL CONTROL -- ";
constexpr int16_t kSqlLongBinary = -4;
constexpr int32_t kSmallestPicture = 14;  // a value no longer than this holds no picture
constexpr int16_t kNoFileName = 9;
constexpr int16_t kTwoStatePicture = 29;  // the display kind that picks one of two bitmap names

// Reads the text property `name` of the host; false when it gives none.
bool HostText(CVisualControl& control, const char* name, std::string* out) {
    intptr_t value = 0;
    void* host = control.hostObject;
    if (HostGetPropertyByName(host, name, &value, control.hostType, false) != 0 || !value) return false;
    const char* text = HostDerefString(control.hostType, value);
    *out = text ? text : "";
    // The kind of host decides which allocator takes the string back. The text has been copied
    // into `out` by now.
    if (control.hostType) {
        void* block = reinterpret_cast<void*>(value);
        KVFREEMEMORY(&block, 0);
    } else {
        HostFreeString(0, value);
    }
    return true;
}

}  // namespace

CPictureBoxControl::CPictureBoxControl() {
    kindCode = kVcPictureBox;
    SetTypeText(VisualControlKindTag(kVcPictureBox));
    // The column must be a CPictureColumn: ShowColumn and ReadColumn ignore a column of another
    // type.
    AddColumn(new CPictureColumn(this, 1));
}

void CPictureBoxControl::Destroy() {
    // The bitmap belongs to this control. Once it is deleted the host is given the address of a
    // zero handle in its place.
    if (bitmap) {
        DeleteObject(bitmap);
        bitmap = 0;
        noBitmap = 0;
        HostSetPropertyByName(hostObject, "BitMapHandle", reinterpret_cast<intptr_t>(&noBitmap), hostType, true);
    }
    ControlWindowDetach(controlWindow);
    ReleaseWindow();
    delete this;
}

void CPictureBoxControl::Dump(std::ostream* stream, int16_t mode) { DumpControl(stream, mode, kPictureTitle); }

int16_t CPictureBoxControl::ShowColumn(CColumn* column) {
    auto* picture = dynamic_cast<CPictureColumn*>(column);
    if (!picture) return 0;
    if (picture->sqlType == kSqlLongBinary) {
        // The host is told to let go of the picture before the bitmap behind it is deleted.
        HostSendControlMessage(hostType, hostObject, KVHOSTMSG_RELEASEPICTURE, 0, 0);
        if (bitmap) DeleteObject(bitmap);
        bitmap = 0;
        // A value spilled to a file is taken from there, otherwise from memory if it is longer
        // than 14 bytes. With neither, the handle stays 0 and is still sent, which replaces the
        // former picture.
        if (picture->spilled && picture->spillFile >= 0) {
            bitmap = KVMAKEBITMAPHANDLE(picture->spillFile, nullptr, nullptr);
        } else if (picture->binaryBlock && picture->heldLength > kSmallestPicture) {
            bitmap = KVMAKEBITMAPHANDLE(-1, nullptr, picture->binaryBlock);
        }
        HostSetPropertyByName(hostObject, "WallPaper.Handle", reinterpret_cast<intptr_t>(&bitmap), hostType, true);
        return 0;
    }
    std::string names[2];
    bool twoState = picture->displayKind == kTwoStatePicture;
    if (twoState) {
        // With "on.bmp,off.bmp" a value of "true" picks on.bmp and anything else, null included,
        // picks off.bmp. Without a comma the second name is empty.
        std::string values = picture->twoStateValues.c_str();
        size_t comma = values.find(',');
        names[0] = values.substr(0, comma);
        if (comma != std::string::npos) names[1] = values.substr(comma + 1);
    }
    ApplyInExpression(picture);
    const char* value = picture->GetValue(false);
    std::string name = value ? value : "";
    if (twoState) name = names[kv::EqualNoCase(name, "true") ? 0 : 1];
    HostSetPropertyByName(hostObject, "WallPaper.BitmapName", reinterpret_cast<intptr_t>(name.c_str()), hostType, true);
    return 0;
}

int16_t CPictureBoxControl::ReadColumn(CColumn* column) {
    auto* picture = dynamic_cast<CPictureColumn*>(column);
    if (!picture) return 0;
    // Closes the file left from an earlier value, and resets the handle so that it is not closed
    // twice.
    if (picture->longDataFile >= 0) {
        _lclose(picture->longDataFile);
        picture->longDataFile = -1;
    }
    picture->SetPictureValue("", 0, 0);
    std::string name;
    if (!HostText(*this, "FileName", &name) || name.empty()) return kNoFileName;
    // A column that is not long binary keeps the file's name, not its contents.
    if (picture->sqlType != kSqlLongBinary) {
        picture->SetPictureValue(name.c_str(), 0, -1);
        return 0;
    }
    OFSTRUCT of{};
    HFILE file = OpenFile(name.c_str(), &of, OF_READ);
    if (file == HFILE_ERROR) return 0;
    char chunk[4096];
    // The first chunk replaces the value and later ones extend it: a 10000-byte file arrives as
    // 4096, 4096 and 1808 bytes. A failed store ends the loop early, and the file is closed either
    // way.
    int16_t append = 0;
    for (;;) {
        auto got = static_cast<int32_t>(_lread(file, chunk, sizeof chunk));
        if (got <= 0) break;
        if (picture->SetPictureValue(chunk, append, got) < 0) break;
        append = 1;
    }
    _lclose(file);
    return 0;
}
