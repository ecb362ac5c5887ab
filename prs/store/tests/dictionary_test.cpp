// The class and property dictionary: the classes as the exports enumerate
// them, lookups by id and dotted name, the storage places of every class, and
// the dump.
#include <cstring>
#include <string>
#include <vector>

#include "data_types.h"
#include "store_fixture.h"

namespace {

using DictionaryTest = StoreTest;

// The set keeps a cursor between calls: selector 0 starts at the first class and 1 moves to the
// next. The rows must therefore stand in table order, and one missing row shifts all that follow.
TEST_F(DictionaryTest, ClassesEnumerateInTableOrderWithTheirPropertyCounts) {
    struct Row {
        const char* name;
        uint16_t baseId;
        uint16_t count;
    };
    const Row kRows[] = {
        {"Form", 0x3C00, 43},       {"Report", 0x4000, 43},     {"StaticText", 0x6088, 19},  {"TextBox", 0x6050, 40},
        {"Frame", 0x4800, 24},      {"PushButton", 0x6068, 36}, {"RadioButton", 0x6060, 28}, {"CheckBox", 0x6058, 28},
        {"KVCombo", 0x6078, 59},    {"KVList", 0x6080, 72},     {"KVGrid", 0x6070, 91},      {"Panel", 0x4850, 26},
        {"PictureBox", 0x6090, 27}, {"Line", 0x6098, 12},       {"Shape", 0x60A0, 16},       {"Query", 0x5800, 47},
        {"Section", 0x4400, 30},    {"Folder", 0x2400, 26},     {"Project", 0x2000, 6},      {"Resource", 0x5000, 10},
        {"Extent", 0x5050, 4},      {"Dummy", 0x60A8, 6},       {"MasterBlock", 0x1C00, 0},  {"EndOfFile", 0x1000, 0},
    };
    int16_t selector = 0;
    for (const Row& row : kRows) {
        PrsClassInfo info{};
        EXPECT_EQ(PRSGETNEXTCLASS(set_, &info, selector), row.baseId) << row.name;
        EXPECT_STREQ(info.name, row.name);
        EXPECT_EQ(info.propertyCount, row.count) << row.name;
        selector = 1;
    }
    // Asked twice, because the end must hold: a cursor that wrapped round would give Form again on
    // the second call.
    EXPECT_EQ(PRSGETNEXTCLASS(set_, nullptr, 1), kPrsEndOfData);
    EXPECT_EQ(PRSGETNEXTCLASS(set_, nullptr, 1), kPrsEndOfData);
}

// A selector other than 0 or 1 is taken as a class id. The base id and the base plus one both find
// the class, and the base comes back: 0x3C01 gives 0x3C00, while 0x3C02 already belongs to no
// class.
TEST_F(DictionaryTest, ClassLookupTakesBaseAndExactIds) {
    struct Case {
        int16_t selector;
        int16_t result;
    };
    const Case kCases[] = {
        {0x3C00, 0x3C00}, {0x3C01, 0x3C00}, {0x6051, 0x6050}, {0x3C02, kPrsEndOfData}, {0x7000, kPrsEndOfData}};
    for (const Case& c : kCases) EXPECT_EQ(PRSGETNEXTCLASS(set_, nullptr, c.selector), c.result) << c.selector;
}

// Walks the cursor over the children of one parent: 0 for the first call, 1 for the later ones,
// until a negative result ends the list. Class ids stay below 0x8000, so none of them reads as
// negative.
std::vector<std::string> Children(HPRS set, uint16_t parent) {
    std::vector<std::string> names;
    int16_t next = 0;
    for (;;) {
        PrsClassInfo info;
        // Filled anew on each pass with a pattern, so that a write beyond the part the call should
        // fill shows up in the instance field.
        std::memset(&info, 0x5A, sizeof info);
        int16_t id = PRSGETNEXTCHILD(set, &info, parent, next);
        if (id < 0) break;
        EXPECT_EQ(info.instance, 0x5A5A) << "only the first 44 bytes are filled";
        names.push_back(info.name);
        next = 1;
    }
    return names;
}

TEST_F(DictionaryTest, ChildClassesFollowTheParentsLists) {
    EXPECT_EQ(Children(set_, kPrsClassFolder), (std::vector<std::string>{"Form", "Report"}));
    EXPECT_EQ(Children(set_, kPrsClassForm),
              (std::vector<std::string>{"StaticText", "TextBox", "Frame", "PushButton", "RadioButton", "CheckBox",
                                        "KVCombo", "KVList", "KVGrid", "Panel", "PictureBox", "Line", "Shape", "Query",
                                        "Section", "Dummy"}));
    // Folder is listed under MasterBlock and again under Project; a class may have more than one
    // parent.
    EXPECT_EQ(Children(set_, kPrsClassMasterBlock), (std::vector<std::string>{"Folder", "Project"}));
    EXPECT_EQ(Children(set_, kPrsClassProject), (std::vector<std::string>{"Folder", "Resource"}));
    // An unknown parent leaves the cursor where it was.
    EXPECT_EQ(PRSGETNEXTCHILD(set_, nullptr, kPrsClassFolder, 0), kPrsClassForm);
    // Form was the last child given, so the Report that follows proves that the refused call
    // neither reset nor advanced the cursor.
    EXPECT_EQ(PRSGETNEXTCHILD(set_, nullptr, 0x7000, 0), kPrsEndOfData);
    EXPECT_EQ(PRSGETNEXTCHILD(set_, nullptr, kPrsClassFolder, 1), kPrsClassReport);
}

// The id goes in and comes out: zero or more looks up by number, -1 by name. Names match without
// regard to case, and a Flags level may be left out, so "ForeColor.From" finds
// "ForeColor.Flags.From". Form has 43 properties of its own, ids 0 to 42, hence 43 is refused;
// 2000 is the first of its dotted parts, and 1999 and 4000 fall outside them.
TEST_F(DictionaryTest, PropertiesAreFoundByIdAndDottedName) {
    struct Case {
        uint16_t classId;
        int16_t id;
        const char* name;
        int16_t result;
        // The id expected back, or -2 where the table does not fix it.
        int16_t subId;
        const char* fullName;
        // Where a dotted part lies within the value of its property; bits is nonzero only in the
        // rows that end below a Flags level.
        int16_t offset;
        int16_t bits;
    };
    const Case kCases[] = {
        {kPrsClassForm, 2000, nullptr, 0, 2000, "Layout.Left", 0, 0},
        {kPrsClassForm, 0, nullptr, 0, 0, "Name", 0, 0},
        {kPrsClassForm, 1, "", 0, 1, "Layout", 0, 0},
        {kPrsClassForm, -1, "CaptionFont.Flags.FontSize", 0, -2, "CaptionFont.Flags.FontSize", 0, 807},
        {kPrsClassForm, -1, "backcolor.color", 0, -2, "BackColor.Color", 14, 0},
        {kPrsClassForm, -1, "ForeColor.From", 0, -2, "ForeColor.Flags.From", 0, 300},
        {kPrsClassForm, -1, "ThreeD.3DStyle", 0, -2, "ThreeD.Flags.3DStyle", 0, 403},
        {kPrsClassForm, -1, "ThreeD.ShadowColor.Color", 0, -2, "ThreeD.ShadowColor.Color", 72, 0},
        {kPrsClassForm, -1, "CaptionAttr.3DHighLight.Flags.From", 0, -2, "CaptionAttr.3DHighLight.Flags.From", 20, 300},
        {kPrsClassForm, -1, "Name.X", kPrsErrBadProperty, -1, nullptr, 0, 0},
        {kPrsClassForm, -1, "NoSuchProperty", kPrsErrBadProperty, -1, nullptr, 0, 0},
        {kPrsClassForm, 43, nullptr, kPrsErrBadProperty, 43, nullptr, 0, 0},
        {kPrsClassForm, -5, nullptr, kPrsErrBadProperty, -5, nullptr, 0, 0},
        {kPrsClassForm, 1999, nullptr, kPrsErrBadProperty, 1999, nullptr, 0, 0},
        {kPrsClassForm, 4000, nullptr, kPrsErrBadProperty, 4000, nullptr, 0, 0},
        {0x3C01, 2000, nullptr, 0, 2000, "Layout.Left", 0, 0},
        {0x7000, 0, nullptr, kPrsErrBadProperty, 0, nullptr, 0, 0},
        {kPrsClassKVGrid, -1, "OnGridClicked", 0, -2, "OnGridClicked", 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name ? c.name : std::to_string(c.id));
        // Both start at -1, so an expected 0 must have been written by the call.
        int16_t id = c.id, offset = -1, bits = -1;
        PrsPropertyDef def;
        // The pattern makes sure that the zeros expected after a refusal were written and not
        // simply left over.
        std::memset(&def, 0x77, sizeof def);
        char fullName[64] = "";
        EXPECT_EQ(PRSGETPROPERTYDEF(set_, c.classId, &id, c.name, &def, &offset, &bits, fullName, sizeof fullName),
                  c.result);
        // A refused lookup clears the definition but leaves the id as the caller gave it, so a
        // caller can still report what was asked for.
        if (c.result < 0) {
            PrsPropertyDef zero{};
            EXPECT_EQ(std::memcmp(&def, &zero, sizeof def), 0);
            EXPECT_EQ(id, c.id);
            continue;
        }
        if (c.subId != -2) {
            EXPECT_EQ(id, c.subId);
        }
        EXPECT_STREQ(fullName, c.fullName);
        EXPECT_EQ(offset, c.offset);
        EXPECT_EQ(bits, c.bits);
        // The id that came back finds the same entry.
        int16_t again = id;
        char fullAgain[64] = "";
        // Covers the ids the table leaves open: whatever number a name lookup returned must lead
        // back to the same full name. The outputs not wanted are passed as null.
        EXPECT_EQ(PRSGETPROPERTYDEF(set_, c.classId, &again, nullptr, nullptr, nullptr, nullptr, fullAgain, 64), 0);
        EXPECT_STREQ(fullAgain, c.fullName);
    }
}

TEST_F(DictionaryTest, AHandleThatDoesNotResolveFindsNoProperty) {
    int16_t id = 0;
    // Handle 0 gives the same code as an unknown property; there is no separate result for a bad
    // handle.
    EXPECT_EQ(PRSGETPROPERTYDEF(0, kPrsClassForm, &id, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
              kPrsErrBadProperty);
}

TEST_F(DictionaryTest, TheNameHashFoldsCase) {
    EXPECT_EQ(PrsNameHash("BackColor.Color"), PrsNameHash("backcolor.color"));
    // (n x (character n / 2 AND 0x1F)) mod 47: "Name" is 4 x ('m' & 0x1F) = 52 -> 5.
    EXPECT_EQ(PrsNameHash("Name"), 5);
}

// The bytes a value takes in its slot: strings, blobs and the values kept in
// the reserved part are pointers; everything else lies in place.
int32_t SlotSize(const PrsPropertyDef* def) {
    // The flag is tested before the type, because a reserved value takes a pointer whatever its
    // type is.
    if ((def->flags & kPrsPropReservedSpace) || def->type == kPrsTypeString || def->type == kPrsTypeBlob ||
        def->type == kPrsTypeDataSource)
        return static_cast<int32_t>(sizeof(void*));
    // A name lies in the slot as a buffer of fixed size, so its size comes from the constant and
    // not from the type table.
    if (def->type == kPrsTypeName) return kPrsNameSize;
    return PrsDataTypeSize(nullptr, def->type);
}

// Turns each property into a byte range and compares the ranges of a class in pairs. Two
// properties with common bytes would overwrite each other without any call failing, so this is the
// check to run after changing an offset, a type or an extra size.
TEST_F(DictionaryTest, StoredPropertiesNeverShareBytesAndStayInsideTheirArea) {
    for (int32_t i = 0; i < kPrsClassCount; ++i) {
        const PrsClassDef* cls = PrsClassAt(i);
        SCOPED_TRACE(cls->name);
        struct Slot {
            const PrsPropertyDef* def;
            bool runBlock;
            // Counted from the start of the slot's own area; end is the first byte after it.
            int32_t begin, end;
        };
        std::vector<Slot> slots;
        // The list of a class ends with a null pointer.
        for (const PrsPropertyDef* const* p = cls->properties; *p; ++p) {
            const PrsPropertyDef* def = *p;
            if (def->offset == offsetof(PrsRunBlock, Name) && (def->flags & kPrsPropInRunBlock) &&
                def->type == kPrsTypeName)
                continue;  // the name lives in the header, the slot is its copy
            bool runBlock = def->flags & kPrsPropInRunBlock;
            int32_t size = SlotSize(def);
            // A type without a known size would give an empty range that overlaps nothing, so it
            // stops the test.
            ASSERT_GT(size, 0) << def->name;
            // The run block has one layout for all classes, whereas the extra area is as long as
            // the class says.
            int32_t area = runBlock ? static_cast<int32_t>(sizeof(PrsRunBlock)) : cls->extraSize;
            EXPECT_LE(def->offset + size, area) << def->name << " lies outside its area";
            slots.push_back({def, runBlock, def->offset, def->offset + size});
        }
        for (size_t a = 0; a < slots.size(); ++a) {
            for (size_t b = a + 1; b < slots.size(); ++b) {
                const Slot& x = slots[a];
                const Slot& y = slots[b];
                // Offsets in different areas have different bases and cannot clash. Ranges that
                // only touch are fine: bytes 0 to 4 and 4 to 6 share nothing.
                if (x.runBlock != y.runBlock || x.end <= y.begin || y.end <= x.begin) continue;
                // Run-time values of one moment each may share a slot.
                bool overlay = (x.def->flags & kPrsPropRunTimeOnly) && (y.def->flags & kPrsPropRunTimeOnly);
                EXPECT_TRUE(overlay) << x.def->name << " and " << y.def->name << " share bytes";
            }
        }
    }
}

// Writes through the offsets in the property table and reads through the members of PrsGridExtra,
// so the table and the structure must agree on each place.
TEST_F(DictionaryTest, GridFontsAndDisplayRowsHaveSlotsOfTheirOwn) {
    for (uint16_t cls : {kPrsClassKVCombo, kPrsClassKVList, kPrsClassKVGrid}) {
        PrsPropertyFound font, header, rows;
        ASSERT_TRUE(Dictionary()->FindProperty(cls, -1, "hFont", &font));
        ASSERT_TRUE(Dictionary()->FindProperty(cls, -1, "HdrFont", &header));
        PrsGridExtra extra{};
        // Two different patterns, so a shared or swapped slot changes at least one of the values
        // read back.
        int32_t f = 0x11111111, h = 0x22222222;
        std::memcpy(reinterpret_cast<char*>(&extra) + font.definition->offset, &f, sizeof f);
        std::memcpy(reinterpret_cast<char*>(&extra) + header.definition->offset, &h, sizeof h);
        EXPECT_EQ(extra.hFont, f);
        EXPECT_EQ(extra.HdrFont, h);
        // Asked rather than asserted, so a class without this property passes. The header font is
        // read again after the write, as rows placed over it would spoil it.
        if (Dictionary()->FindProperty(cls, -1, "DisplayRows", &rows)) {
            int16_t r = 7;
            std::memcpy(reinterpret_cast<char*>(&extra) + rows.definition->offset, &r, sizeof r);
            EXPECT_EQ(extra.HdrFont, h);
            EXPECT_EQ(extra.DisplayRows, 7);
        }
    }
}

TEST_F(DictionaryTest, SetsOfOneApplicationShareTheDictionary) {
    UserContext* context = Dictionary();
    // The one user is the set that the fixture opened.
    EXPECT_EQ(context->userCount, 1);
    HPRS second = 0;
    ASSERT_EQ(PRSALLOCHANDLE(app_, " second ", &second), 0);
    EXPECT_EQ(PrsDbFromHandle(second)->Dictionary(), context);
    // The object name is trimmed and put in upper case when the handle is made.
    EXPECT_STREQ(PrsDbFromHandle(second)->objectName, "SECOND");
    EXPECT_EQ(context->userCount, 2);

    HPRS found = 0;
    // The index counts the sets of the application from 0, in the order they were allocated here.
    // Past the last one the handle is cleared, so the old value of found cannot be taken for a
    // result.
    EXPECT_EQ(PRSENUMHANDLE(app_, 0, &found), 0);
    EXPECT_EQ(found, set_);
    EXPECT_EQ(PRSENUMHANDLE(app_, 1, &found), 0);
    EXPECT_EQ(found, second);
    EXPECT_EQ(PRSENUMHANDLE(app_, 2, &found), kPrsEndOfData);
    EXPECT_EQ(found, 0);

    EXPECT_EQ(PRSFREEHANDLE(second), 0);
    // Reading the context is still valid, because the fixture's set holds the remaining use.
    EXPECT_EQ(context->userCount, 1);
}

TEST_F(DictionaryTest, TheDumpEqualsItsGoldenText) {
    std::string dump = Dictionary()->DumpText();
    // A search limited to position 0 tests only the start of the text. The id 15361 is 0x3C01, the
    // exact id of Form, not the base 0x3C00 that the enumeration returns.
    EXPECT_EQ(dump.rfind("\n Dictionary Information:\n Class = Form ,ID = 15361PropCnt = 43", 0), 0u);
    ExpectGolden("dictionary_dump.txt", dump);
}

}  // namespace
