// The properties window's rows on a fixture class: which properties are
// listed and where "Events" stands, expanding with the ids the dictionary
// gives, the letter jump, the cell texts and the help keyword.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "property_rows.h"

namespace {

// ---------------------------------------------------------------- the fixture class
const char kStyleText[] = "0 - Opaque,1 - Transparent";
const char kFromText[] = "0 - Self,1 - Folder,2 - Form";

const PrsPropertyDef kFrom = {"From", kPrsTypeEnum, 0, 0, 0, 0, 0, nullptr, nullptr, kFromText};
const PrsBitFieldDef kFromField = {0, 3, &kFrom};
const PrsBitFieldDef* const kColorFields[] = {&kFromField, nullptr};
const PrsPropertyDef kColorFlags = {"Flags", kPrsTypeBitMask, 0, 0, 0, 0, 0, nullptr, nullptr, kColorFields};
const PrsPropertyDef kColorColor = {"Color", kPrsTypeULong, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr};
const PrsPropertyDef* const kColorSubs[] = {&kColorFlags, &kColorColor, nullptr};

// In dictionary order, which is not name order.
const PrsPropertyDef kProperties[] = {
    {"Name", kPrsTypeName, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
    {"OnClicked", kPrsTypeString, kPrsPropEvent, 0, 0, 0, 0, nullptr, nullptr, nullptr},
    {"Caption", kPrsTypeString, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
    {"hWnd", kPrsTypeShort, kPrsPropWindowHint, 0, 0, 0, 0, nullptr, nullptr, nullptr},
    {"FontName", kPrsTypeName, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
    {"BackColor", kPrsTypeColor, 0, 0, 0, 0, 0, nullptr, nullptr, kColorSubs},
    {"Enabled", kPrsTypeBoolean, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
    {"Handle", kPrsTypeLong, kPrsPropRunTimeOnly, 0, 0, 0, 0, nullptr, nullptr, nullptr},
    {"BackStyle", kPrsTypeEnum, 0, 0, 0, 0, 0, nullptr, nullptr, kStyleText},
    {"broken", kPrsTypeString, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
    {"OnDblClicked", kPrsTypeString, kPrsPropEvent, 0, 0, 0, 0, nullptr, nullptr, nullptr},
};
constexpr int16_t kPropertyCount = sizeof kProperties / sizeof kProperties[0];

// The sub-property ids of the fixture dictionary.
const std::map<std::string, std::pair<int16_t, const PrsPropertyDef*>> kSubIds = {
    {"BackColor.Flags", {2007, &kColorFlags}},
    {"BackColor.Flags.From", {2008, &kFrom}},
    {"BackColor.Color", {2009, &kColorColor}},
};

class FixtureSource : public PrsPropertySource {
public:
    bool Find(int16_t* id, const char* name, PrsPropertyDef* def, std::string* fullName) override {
        if (name) {
            for (int16_t i = 0; i < kPropertyCount; ++i)
                if (name == std::string(kProperties[i].name)) return Give(i, kProperties[i], name, id, def, fullName);
            auto it = kSubIds.find(name);
            if (it == kSubIds.end()) return false;
            return Give(it->second.first, *it->second.second, name, id, def, fullName);
        }
        if (*id >= 0 && *id < kPropertyCount)
            return Give(*id, kProperties[*id], kProperties[*id].name, id, def, fullName);
        for (const auto& [dotted, entry] : kSubIds)
            if (entry.first == *id) return Give(*id, *entry.second, dotted, id, def, fullName);
        return false;
    }
    bool ReadText(int16_t id, std::string* text) override {
        reads.push_back(id);
        if (id == 9) return false;  // "broken"
        *text = "value " + std::to_string(id);
        return true;
    }
    std::vector<int16_t> reads;

private:
    static bool Give(int16_t found, const PrsPropertyDef& d, const std::string& dotted, int16_t* id,
                     PrsPropertyDef* def, std::string* fullName) {
        *id = found;
        if (def) *def = d;
        if (fullName) *fullName = dotted;
        return true;
    }
};

std::vector<std::string> Names(const PrsPropertyRows& rows) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < rows.Count(); ++i) names.push_back(rows.NameCell(i));
    return names;
}

class PropertyRowsTest : public ::testing::Test {
protected:
    void SetUp() override { rows.Load(&source); }
    FixtureSource source;
    PrsPropertyRows rows;
};

TEST_F(PropertyRowsTest, HiddenPropertiesNeverAppearAndEventsStandAmongThePropertiesByName) {
    // hWnd (0x200) and Handle (0x008) are not listed; the two events wait
    // behind "Events", which sorts between Enabled and FontName.
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"+BackColor", " BackStyle", " broken", " Caption", " Enabled",
                                                     "+Events", " FontName", " Name"}));
    EXPECT_EQ(rows.EventCount(), 2);
    EXPECT_EQ(rows.Row(rows.Find("Events")).id, kPrsEventsRowId);
    EXPECT_EQ(rows.Row(rows.Find("caption")).id, 2);
}

TEST_F(PropertyRowsTest, ExpandingInsertsSubPropertiesWithTheDictionarysIdsAndCollapsingRemovesThem) {
    ASSERT_TRUE(rows.Expand(0));
    EXPECT_EQ(Names(rows)[0], "-BackColor");
    ASSERT_EQ(rows.Count(), 10);
    EXPECT_EQ(rows.Row(1).id, 2007);
    EXPECT_EQ(rows.Row(1).depth, 1);
    EXPECT_EQ(rows.NameCell(1), "  +Flags");
    EXPECT_EQ(rows.Row(2).id, 2009);
    EXPECT_EQ(rows.NameCell(2), "   Color");
    EXPECT_EQ(rows.FullName(2), "BackColor.Color");
    // A sub-property with fields of its own expands one level deeper.
    ASSERT_TRUE(rows.Expand(1));
    EXPECT_EQ(rows.Row(2).id, 2008);
    EXPECT_EQ(rows.NameCell(2), "     From");
    EXPECT_FALSE(rows.Expand(1));
    // Collapsing the top row takes every deeper row with it.
    ASSERT_TRUE(rows.Collapse(0));
    EXPECT_EQ(rows.Count(), 8);
    EXPECT_EQ(rows.NameCell(0), "+BackColor");
    EXPECT_FALSE(rows.Collapse(3));
}

TEST_F(PropertyRowsTest, ExpandingEventsShowsThemAndShowingTheObjectAgainCollapses) {
    int32_t events = rows.Find("Events");
    ASSERT_TRUE(rows.Toggle(events));
    EXPECT_EQ(rows.NameCell(events), "-Events");
    EXPECT_EQ(rows.NameCell(events + 1), "   OnClicked");
    EXPECT_EQ(rows.NameCell(events + 2), "   OnDblClicked");
    EXPECT_EQ(rows.Row(events + 1).id, 1);
    EXPECT_EQ(rows.Count(), 10);
    rows.Load(&source);
    EXPECT_EQ(rows.Count(), 8);
    EXPECT_EQ(rows.NameCell(rows.Find("Events")), "+Events");
}

TEST_F(PropertyRowsTest, RepeatingALetterWalksItsRunAndStartsAgainFromTheTop) {
    rows.Remember('C');  // Caption (3) is shown
    struct Step {
        char letter;
        int32_t current;
        int32_t expected;
    };
    const Step kSteps[] = {
        {'b', 3, 0},   // another letter: the first row from the top
        {'B', 0, 1},   // the same letter: the next row while it begins with it
        {'b', 1, 2},   // broken
        {'B', 2, 0},   // after the run: the first again
        {'Z', 0, -1},  // none: nothing moves, but Z is remembered
        {'b', 0, 0},   // so B is another letter again
        {'e', 0, 4},   // Enabled
        {'E', 4, 5},   // Events
        {'E', 5, 4},
    };
    for (const Step& s : kSteps) EXPECT_EQ(rows.Jump(s.letter, s.current), s.expected) << s.letter << s.current;
}

TEST_F(PropertyRowsTest, CellTextsShowValuesErrorsAndTheDialogHint) {
    struct Case {
        const char* row;
        std::string value;
    };
    const Case kCases[] = {
        {"Caption", "value 2"},
        {"broken", kPrsReadErrorText},
        {"BackColor", kPrsInvokeDialogText},  // a Color has its editor
        {"Events", ""},
    };
    for (const Case& c : kCases) EXPECT_EQ(rows.ValueCell(rows.Find(c.row)), c.value) << c.row;
    // The structured rows are never read; a sub-property without an editor shows nothing.
    rows.Expand(0);
    EXPECT_EQ(rows.ValueCell(1), "");  // Flags
    EXPECT_EQ(rows.ValueCell(2), "value 2009");
    for (int16_t id : source.reads) EXPECT_NE(id, 5);
}

TEST_F(PropertyRowsTest, TheHelpKeywordNamesThePropertyTheEventOrTheEventsRow) {
    int32_t events = rows.Find("Events");
    rows.Toggle(events);
    rows.Expand(0);
    EXPECT_EQ(rows.HelpKeyword(rows.Find("Caption")), "Caption Property");
    EXPECT_EQ(rows.HelpKeyword(1), "BackColor Property");  // BackColor.Flags
    EXPECT_EQ(rows.HelpKeyword(2), "BackColor Property");  // BackColor.Color
    events = rows.Find("Events");
    EXPECT_EQ(rows.HelpKeyword(events), "Events");
    EXPECT_EQ(rows.HelpKeyword(events, true), "Events Property");
    EXPECT_EQ(rows.HelpKeyword(events + 1), "OnClicked Event");
    EXPECT_EQ(rows.HelpKeyword(-1), "");
    EXPECT_EQ(rows.HelpKeyword(rows.Count()), "");
}

}  // namespace
