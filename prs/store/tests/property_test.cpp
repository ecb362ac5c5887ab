// Property access through the exports on objects of the data block: raw and
// text stores and reads, sub-properties by offset and by bit field, renames
// with their checks, and the refusals.
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "class_services.h"
#include "kvlib/memory.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "kvryx/standin.h"
#include "tree_fixture.h"
#include "value_text.h"

namespace {

using PropertyTest = TreeTest;

// Reads a property by name in a text format. The call hands back a block through the pointer,
// which is copied into the string and then freed here. A failure comes back as "error" and the
// code, so a failed comparison shows the reason.
std::string GetText(PrsOb* ob, const char* name, uint16_t format = 2) {
    void* text = nullptr;
    int16_t rc = PRSGETPROPERTY(ob, -1, 0, name, format, &text, 2);
    std::string s = rc < 0 ? "error " + std::to_string(rc) : static_cast<char*>(text);
    if (text) KVFREEMEMORY(&text, 0);
    return s;
}

// Checks both directions of access: format 2 carries text, format 0 the raw bytes of the value.
TEST_F(PropertyTest, ValuesGoInRawAndAsTextAndComeBack) {
    BuildFixture();
    struct Case {
        const char* name;
        const char* text;
        const char* readBack;
    };
    // The cases run in order on one object. BackColor.Color changes a part of the value stored
    // just before it, and the False left by the last case is what the Boolean check further down
    // removes. Text read back is in full form: quotes are doubled and an enumeration gets its
    // number.
    const Case kCases[] = {
        {"TabIndex", "7", "7"},
        {"Caption", "it's here", "'it''s here'"},
        {"BackColor", "BackColor=(Color){0,0X00FF0000}", "{\r\n \t{\r\n \t\t0 - Self\r\n \t},\r\n \t0X00FF0000\r\n}"},
        {"BackColor.Color", "0X00112233", "0X00112233"},
        {"TextAlign", "Center", "1 - Center"},
        {"Enabled", "False", "False"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PRSSETPROPERTY(text1_, -1, 0, c.name, 2, c.text), 0);
        EXPECT_EQ(GetText(text1_, c.name), c.readBack);
    }
    int16_t tab = 0;
    EXPECT_EQ(PRSGETPROPERTY(text1_, -1, 0, "TabIndex", 0, &tab, sizeof tab), 0);
    EXPECT_EQ(tab, 7);
    int16_t nine = 9;
    // A raw store takes the address of the value, not the value itself.
    EXPECT_EQ(PRSSETPROPERTY(text1_, -1, 0, "TabIndex", 0, &nine), 0);
    EXPECT_EQ(PRSGETPROPERTY(text1_, -1, 0, "TabIndex", 0, &tab, sizeof tab), 0);
    EXPECT_EQ(tab, 9);
    // A Boolean read as 32767 equals the default 1: nothing is stored.
    int16_t before = text1_->data.Count();
    EXPECT_EQ(PRSSETPROPERTY(text1_, -1, 0, "Enabled", 2, "True"), 0);
    // The loop stored False, which differs from the default and so has an entry in the data. Going
    // back to the default removes that entry, hence one less.
    EXPECT_EQ(text1_->data.Count(), before - 1);
    EXPECT_EQ(GetText(text1_, "Enabled"), "True");
    // The record length in the header must follow each change of the data, here a shrinking one.
    EXPECT_EQ(+text1_->header.RecordLength, kPrsHeaderSize + text1_->data.Length());
}

// The enumerations are listed by the numbers the class procedures carry
// out: a new query selects, a button's 8 fetches the next row.
TEST_F(PropertyTest, EnumerationsNameWhatTheirNumbersDo) {
    BuildFixture();
    EXPECT_EQ(GetText(query_, "StatementType"), "0 - SQL SELECT");
    PrsOb* button = Make(form1_, "Next1", kPrsClassPushButton);
    int16_t next = 8;
    ASSERT_EQ(PRSSETPROPERTY(button, -1, 0, "Operation", 0, &next), 0);
    EXPECT_EQ(GetText(button, "Operation"), "8 - Fetch Next Record");
    ASSERT_EQ(PRSSETPROPERTY(button, -1, 0, "Operation", 2, "21 - Report Preview"), 0);
    EXPECT_EQ(GetText(button, "Operation"), "21 - Report Preview");
}

// 3DStyle shares the Flags word with other settings, so a store must replace its own bits and keep
// the others. The whole word is read before and after to compare them.
TEST_F(PropertyTest, ABitFieldChangesOnlyItsBits) {
    BuildFixture();
    uint32_t flags = 0, after = 0;
    ASSERT_EQ(PRSGETPROPERTY(text1_, -1, 0, "ThreeD.Flags", 0, &flags, sizeof flags), 0);
    int16_t raised = 1;
    ASSERT_EQ(PRSSETPROPERTY(text1_, -1, 0, "ThreeD.3DStyle", 0, &raised), 0);
    ASSERT_EQ(PRSGETPROPERTY(text1_, -1, 0, "ThreeD.Flags", 0, &after, sizeof after), 0);
    // The field takes bits 3 to 6, mask 0x78. Raised is 1 and so appears as 0x08 in the word; with
    // the mask taken out, both words must be equal.
    EXPECT_EQ(after & ~0x78u, flags & ~0x78u);
    EXPECT_EQ((after >> 3) & 0xF, 1u);
    EXPECT_EQ(GetText(text1_, "ThreeD.3DStyle"), "1 - Raised");
    int16_t size = 0;
    // A part of a structured value can be read raw by its dotted name, into a buffer of the part's
    // own size.
    ASSERT_EQ(PRSGETPROPERTY(text1_, -1, 0, "CaptionFont.FontSize", 0, &size, sizeof size), 0);
    EXPECT_EQ(size, 8);
}

TEST_F(PropertyTest, RenamesAndRefusals) {
    BuildFixture();
    // A name of 32 characters is already too long.
    std::string tooLong(32, 'r');
    struct Case {
        const char* name;
        int16_t result;
    };
    // The order matters, since each accepted name is the object's name for the next case. TEXT1
    // differs from the object's own name only in case and is no clash. The refused names after
    // Renamed must leave that name standing, which is checked behind the loop.
    const Case kCases[] = {
        {"TEXT1", 0},
        {"Renamed", 0},
        {tooLong.c_str(), kPrsErrRenameInvalid},
        {"1st", kPrsErrRenameInvalid},
        {"Caption", kPrsErrRenameProperty},
        {"Text2", kPrsErrRenameExists},
        {"Check1", kPrsErrRenameExists},
    };
    for (const Case& c : kCases) {
        // Property id 0 without a property name addresses the name of the object, so this store is
        // a rename.
        EXPECT_EQ(PRSSETPROPERTY(text1_, 0, 0, nullptr, 0, c.name), c.result) << c.name;
    }
    EXPECT_EQ(text1_->Name(), "Renamed");
    EXPECT_EQ(GetText(text1_, "Name", 2), "Renamed");
    char name[40] = "";
    EXPECT_EQ(PRSGETPROPERTY(text1_, 0, 0, nullptr, 0, name, sizeof name), 0);
    EXPECT_STREQ(name, "Renamed");

    struct Refusal {
        const char* what;
        int16_t result;
        int16_t expected;
    };
    // Declared ahead of the table because the calls run while the table is being built; its last
    // entry puts a text block here, which has to be freed below.
    void* block = nullptr;
    // Each result is taken as its row is initialized, in the order written, and compared only
    // afterwards. The last row is no refusal: the hex form is refused for writing but works for
    // reading.
    const Refusal kRefusals[] = {
        {"no such name", PRSGETPROPERTY(text1_, -1, 0, "Bogus", 0, name, 8), kPrsErrPropertyNotFound},
        {"no such id", PRSGETPROPERTY(text1_, 400, 0, nullptr, 0, name, 8), kPrsErrPropertyNotFound},
        {"null buffer", PRSGETPROPERTY(text1_, -1, 0, "Caption", 0, nullptr, 8), kPrsErrGetNullBuffer},
        {"null value", PRSSETPROPERTY(text1_, -1, 0, "Caption", 0, nullptr), kPrsErrSetNullValue},
        {"empty name", PRSSETPROPERTY(text1_, 5, 0, "", 0, "x"), kPrsErrPropertyNotFound},
        {"copy form on write", PRSSETPROPERTY(text1_, -1, 0, "Caption", 1, "x"), kPrsErrFormatConversion},
        {"hex form on write", PRSSETPROPERTY(text1_, -1, 0, "Caption", 4, "x"), kPrsErrFormatConversion},
        {"bad text", PRSSETPROPERTY(text1_, -1, 0, "TabIndex", 2, "abc"), kPrsErrReadShort},
        {"hex form on read", PRSGETPROPERTY(text1_, -1, 0, "TabIndex", 4, &block, 2), 0},
    };
    for (const Refusal& r : kRefusals) EXPECT_EQ(r.result, r.expected) << r.what;
    ASSERT_NE(block, nullptr);
    // Only the start of the hex text is compared, which is the label and the offset of the first
    // line.
    EXPECT_EQ(std::string(static_cast<char*>(block)).rfind("(Hex)0000:", 0), 0u);
    KVFREEMEMORY(&block, 0);

    // The mode is switched last because the renames above need design mode.
    db_->mode = kPrsModeRun;
    EXPECT_EQ(PRSSETPROPERTY(text1_, 0, 0, nullptr, 0, "Again"), kPrsErrRenameAtRun);
}

// The error box appears only with its flag set in the application's environment. The box must name
// the object, the property and the text that could not be converted.
TEST_F(PropertyTest, AFailedStoreNamesObjectPropertyAndValue) {
    BuildFixture();
    AppEnvBlock env{};
    // The block is read first and written back whole, so that only the one flag changes.
    KVGETAPPENV(app_, &env);
    env.Flags |= kAppFlagErrorBoxes;
    KVSETAPPENV(app_, &env);
    // Boxes recorded earlier would spoil the count below.
    win::ClearShownBoxes();
    EXPECT_EQ(PRSSETPROPERTY(text1_, -1, 0, "TabIndex", 2, "abc"), kPrsErrReadShort);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_NE(win::ShownBoxes().back().text.find("Error Info: Text1,TabIndex,abc,"), std::string::npos)
        << win::ShownBoxes().back().text;
    EXPECT_EQ(win::ShownBoxes().back().caption, "Orvanta Error");
}

}  // namespace

namespace {

// One call of the event handler. The arguments are kept as values, because the record holds only
// pointers to them.
struct Raised {
    int16_t event;
    intptr_t argument1, argument2;
    void* user;
    int32_t value;
};
// The handler is a plain function and reaches its list through this global. Tests clear it before
// they count.
std::vector<Raised> gRaised;

// Notes the event together with the user pointer and number given at registration. The result 42
// is an arbitrary mark by which the test sees that the handler's answer travels back to whoever
// raised the event.
int32_t Record(int16_t event, void* userPointer, int32_t userValue, KVGENEVENT* record) {
    gRaised.push_back({event, *static_cast<int32_t*>(record->argument1), *static_cast<int32_t*>(record->argument2),
                       userPointer, userValue});
    *record->result = 42;
    return 0;
}

// Follows one prepared Folder through design mode and then run mode. In design mode a store
// changes data and run block and raises an event; with a window the engine is told as well. In run
// mode the stored data stays as it was.
TEST_F(PropertyTest, PreparedObjectsKeepRunValuesAndRaisePropertyEvents) {
    BuildFixture();
    gRaised.clear();
    ASSERT_TRUE(folder_->IsPrepared()) << "a Folder is prepared when it is made";
    EXPECT_FALSE(form1_->IsPrepared());
    int marker = 0;
    // The handler is set at the root, yet it receives the events of the Folder below it. The
    // address of marker and the 77 must come back unchanged.
    ASSERT_EQ(PRSSETEVENTHANDLER(db_->root, reinterpret_cast<void*>(&Record), &marker, 77), 0);
    ASSERT_EQ(PRSSETPROPERTY(folder_, -1, 0, "Caption", 2, "Sales"), 0);
    ASSERT_EQ(gRaised.size(), 1u);
    EXPECT_EQ(gRaised[0].event, kPrsEventPropChanged);
    EXPECT_EQ(gRaised[0].argument1, 8) << "Caption is the Folder's property 8";
    EXPECT_EQ(gRaised[0].argument2, kPrsRefreshCaption);
    EXPECT_EQ(gRaised[0].user, &marker);
    EXPECT_EQ(gRaised[0].value, 77);
    EXPECT_STREQ(folder_->runBlock.Caption, "Sales");
    EXPECT_EQ(GetText(folder_, "Caption"), "'Sales'");

    // A structured value lives in the reserved part of the extra area.
    ASSERT_EQ(PRSSETPROPERTY(folder_, -1, 0, "BackColor", 2, "{{0},0X00ABCDEF}"), 0);
    ASSERT_NE(folder_->runBlock.BackColor, nullptr);
    EXPECT_EQ(+folder_->runBlock.BackColor->Color, 0xABCDEFu);
    auto* extra = static_cast<uint8_t*>(folder_->runBlock.extra);
    // The first extraSize bytes of the area are not for such values, so the colour may start at
    // that distance at the earliest.
    EXPECT_GE(reinterpret_cast<uint8_t*>(folder_->runBlock.BackColor), extra + folder_->classDef->extraSize);
    // An event raised directly returns what the handler wrote into the result.
    EXPECT_EQ(PrsRaiseObjectEvent(&folder_->runBlock, 7001, 1, 2, nullptr), 42);

    // The engine hears of changed properties of an object with a window.
    ASSERT_EQ(db_->LoadEngine(), 0);
    // Creating the form gives the Folder its window. The log is cleared afterwards, so that it
    // holds only what the store causes.
    ASSERT_EQ(db_->engine->RyxCreateForm(&folder_->runBlock, 0, 0, 0), 0);
    ryx::ClearCallLog();
    // The raw value is the content of marker, which is 0, so the colour becomes 0.
    ASSERT_EQ(PRSSETPROPERTY(folder_, -1, 0, "BackColor.Color", 0, &marker), 0);
    bool heard = false;
    for (const std::string& line : ryx::CallLog())
        if (line.find(",3843,3,8006)") != std::string::npos) heard = true;
    EXPECT_TRUE(heard);
    // A rename: 3843 (0, 8000) to the engine and, for a Folder, 7205 (0, 8000).
    ryx::ClearCallLog();
    gRaised.clear();
    ASSERT_EQ(PRSSETPROPERTY(folder_, 0, 0, nullptr, 2, "Sales Folder"), 0);
    EXPECT_EQ(folder_->Name(), "Sales Folder");
    ASSERT_FALSE(ryx::CallLog().empty());
    EXPECT_EQ(ryx::CallLog().back(), "RyxSendMessage(Sales Folder,3843,0,8000)");
    ASSERT_EQ(gRaised.size(), 1u);
    EXPECT_EQ(gRaised[0].argument1, 0);
    EXPECT_EQ(gRaised[0].argument2, kPrsRefreshRename);
    db_->engine->RyxDestroyObject(&folder_->runBlock);

    // At run time the engine sees a change before it is stored.
    db_->mode = kPrsModeRun;
    // The window is made anew in run mode, and the log is cleared again so that its first line
    // belongs to the store.
    ASSERT_EQ(db_->engine->RyxCreateForm(&folder_->runBlock, 0, 0, 0), 0);
    ryx::ClearCallLog();
    ASSERT_EQ(PRSSETPROPERTY(folder_, -1, 0, "HotKey", 2, "5"), 0);
    // The front of the log is compared, not just any line, because the order is the point. The
    // test for an empty log comes first, since front needs an element.
    EXPECT_TRUE(!ryx::CallLog().empty() && ryx::CallLog().front().rfind("RyxSendMessage(Sales Folder,3848,0", 0) == 0)
        << (ryx::CallLog().empty() ? "" : ryx::CallLog().front());
    db_->engine->RyxDestroyObject(&folder_->runBlock);
    // A property read-only at run time is refused while the set runs.
    int16_t reports = 2;
    EXPECT_EQ(PRSSETPROPERTY(folder_, -1, 0, "FolderType", 0, &reports), kPrsErrRunWrite);
    EXPECT_EQ(PRSSETPROPERTY(folder_, -1, 0, "Caption", 2, "Run"), 0);
    EXPECT_STREQ(folder_->runBlock.Caption, "Run");
    uint8_t scratch[kPrsInlineLimit];
    // LocateValue looks in the stored data, where Sales from design mode is still found, while the
    // run block and PRSGETPROPERTY already give Run.
    EXPECT_STREQ(static_cast<const char*>(folder_->LocateValue("Caption", scratch)), "Sales")
        << "at run time only the run slot changes";
    EXPECT_EQ(GetText(folder_, "Caption"), "'Run'");
}

}  // namespace

namespace {

// Compares whole lines, so the object's name, the message number and both arguments must all
// agree.
bool Logged(const std::string& text) {
    for (const std::string& line : ryx::CallLog())
        if (line == text) return true;
    return false;
}

// A colour has a stored value and an effective one, which depends on its From. The test changes
// the source and looks at the effective colours of objects that follow it and of one that does
// not.
TEST_F(PropertyTest, AFoldersBackColorReachesAFormThatTakesItFromTheFolder) {
    BuildFixture();
    ASSERT_EQ(db_->LoadEngine(), 0);
    // Taken before the forms are prepared; the count must return to this number when all run
    // blocks are freed.
    int32_t liveBefore = ryx::LiveValueCount();
    ASSERT_EQ(form1_->PrepareRunBlock(), 0);
    ASSERT_EQ(db_->engine->RyxCreateForm(&form1_->runBlock, 0, 0, 0), 0);
    ASSERT_EQ(form2_->PrepareRunBlock(), 0);
    ASSERT_EQ(db_->engine->RyxCreateForm(&form2_->runBlock, 0, 0, 0), 0);
    ASSERT_EQ(text1_->PrepareRunBlock(), 0);
    // The parent must have its window first, so Form1 is created before its TextBox.
    ASSERT_EQ(db_->engine->RyxCreateChildWindow(&text1_->runBlock, &form1_->runBlock), 0);
    ryx::ClearCallLog();

    ASSERT_EQ(PRSSETPROPERTY(folder_, -1, 0, "BackColor", 2, "{{0},0X00123456}"), 0);
    EXPECT_EQ(+folder_->runBlock.BackColor->head.Effective, 0x123456u);
    EXPECT_EQ(+form2_->runBlock.BackColor->head.Effective, 0x123456u) << "the Form's From is Folder";
    EXPECT_EQ(+form1_->runBlock.BackColor->head.Effective, 0x00FF00u) << "a colour of its own stays";
    // The form that follows the Folder gets a message about the new colour, the one with its own
    // colour gets none.
    EXPECT_TRUE(Logged("RyxSendMessage(Form2,3841,10,8006)"));
    EXPECT_FALSE(Logged("RyxSendMessage(Form1,3841,10,8006)"));

    // The Color parts of a ThreeD take the source's parts.
    ASSERT_EQ(PRSSETPROPERTY(folder_, -1, 0, "ThreeD", 2, "{{0,1,2,False,0},{{0},0X00AA0000},{{0},0},{{0},0}}"), 0);
    EXPECT_EQ(+form2_->runBlock.ThreeD->HLColor.head.Effective, 0xAA0000u);
    // The low three bits of the flags hold the From.
    EXPECT_EQ(form2_->runBlock.ThreeD->HLColor.head.Flags & 7u, 1u) << "the part takes the value's From";
    EXPECT_EQ(+form2_->runBlock.ThreeD->Style3D, 1) << "unpacked from the Folder's flags";
    EXPECT_GT(ryx::LiveValueCount(), liveBefore);

    // From = Form: cleared in a Form, kept in a TextBox.
    ASSERT_EQ(PRSSETPROPERTY(form1_, -1, 0, "ForeColor", 2, "{{2},0X00000001}"), 0);
    EXPECT_EQ(form1_->runBlock.ForeColor->head.Flags & 7u, 0u);
    ASSERT_EQ(PRSSETPROPERTY(text1_, -1, 0, "ForeColor", 2, "{{2},0X00000002}"), 0);
    EXPECT_EQ(text1_->runBlock.ForeColor->head.Flags & 7u, 2u);
    // The TextBox has 2 as its own colour but shows 1, the value just stored in the Form.
    EXPECT_EQ(+text1_->runBlock.ForeColor->head.Effective, 1u) << "the TextBox takes the Form's colour";

    // Freeing the run blocks releases every value made live.
    text1_->FreeRunBlock();
    form1_->FreeRunBlock();
    form2_->FreeRunBlock();
    for (PrsOb* o : {folder_, project_, resource_}) o->FreeRunBlock();
    // The loop runs over a copy of the list, so it does not depend on the children staying in
    // place while they are freed.
    for (PrsOb* c : std::list<PrsOb*>(project_->children)) c->FreeRunBlock();
    EXPECT_EQ(ryx::LiveValueCount(), liveBefore);
    EXPECT_EQ(db_->liveValues, 0);
}

}  // namespace

namespace {

// A changed caption and a deletion are undone by one roll back, called on the parent form rather
// than on the deleted object.
TEST_F(PropertyTest, RollBackRestoresValuesAndTheWindow) {
    BuildFixture();
    // The commit fixes the state to which the roll back returns: the TextBox exists and its
    // caption is Customer name.
    ASSERT_EQ(db_->Commit(), 0);
    ASSERT_EQ(db_->LoadEngine(), 0);
    ASSERT_EQ(form1_->PrepareRunBlock(), 0);
    ASSERT_EQ(db_->engine->RyxCreateForm(&form1_->runBlock, 0, 0, 0), 0);
    ASSERT_EQ(text1_->PrepareRunBlock(), 0);
    ASSERT_EQ(db_->engine->RyxCreateChildWindow(&text1_->runBlock, &form1_->runBlock), 0);
    ASSERT_EQ(PRSSETPROPERTY(text1_, -1, 0, "Caption", 2, "Changed"), 0);
    EXPECT_STREQ(text1_->runBlock.Caption, "Changed");
    ASSERT_EQ(PRSDELETEOBJECT(text1_), 0);
    EXPECT_EQ(text1_->runBlock.engineObject, nullptr) << "a deleted object loses its window";
    ASSERT_EQ(PRSROLLBACK(form1_), 0);
    EXPECT_FALSE(text1_->IsDeleted());
    // The run block must follow the restored data, since the changed caption had been copied there
    // too.
    EXPECT_STREQ(text1_->runBlock.Caption, "Customer name");
    EXPECT_NE(text1_->runBlock.engineObject, nullptr) << "the engine gave the window back";
    // The child's window is destroyed before that of its form.
    db_->engine->RyxDestroyObject(&text1_->runBlock);
    db_->engine->RyxDestroyObject(&form1_->runBlock);
}

}  // namespace

namespace {

// The messages received, as pairs of number and argument. Its length also tells the procedure
// which call of a pair it is in, so it has to be empty before each read.
std::vector<std::pair<uint16_t, intptr_t>> gProcCalls;
// Has static storage, so the pointer handed out by the procedure stays valid after it returns.
const char kComputedText[] = "from the procedure";

int32_t ComputingProc(PrsRunBlock*, uint16_t, uint16_t message, uint16_t, intptr_t lParam) {
    // Each read sends 4099 twice: first with the refresh code, then with the
    // address of the value pointer, which the procedure may replace.
    bool second = message == 4099 && gProcCalls.size() % 2 == 1;
    // With an empty list the first call finds length 0 and the second finds length 1. The second
    // argument is an address that differs from run to run, so -1 is noted in its place.
    gProcCalls.push_back({message, second ? -1 : lParam});
    if (second) *reinterpret_cast<const void**>(lParam) = kComputedText;
    return 0;
}

// Text and Caption are read from the same object to show the difference: one asks the class
// procedure first, the other takes the value as it is.
TEST_F(PropertyTest, AComputedPropertyIsRefreshedBeforeItIsRead) {
    BuildFixture();
    ASSERT_EQ(text1_->PrepareRunBlock(), 0);
    text1_->runBlock.classProc = ComputingProc;
    gProcCalls.clear();
    // Text is computed (flag 0x02) with refresh code 8010.
    EXPECT_EQ(GetText(text1_, "Text"), "'from the procedure'");
    ASSERT_EQ(gProcCalls.size(), 2u);
    EXPECT_EQ(gProcCalls[0], (std::pair<uint16_t, intptr_t>{4099, kPrsRefreshText}));
    EXPECT_EQ(gProcCalls[1].first, 4099);
    gProcCalls.clear();
    EXPECT_EQ(GetText(text1_, "Caption"), "'Customer name'");
    EXPECT_TRUE(gProcCalls.empty()) << "only computed properties ask";
    // Taken out again, so that nothing after the test calls the procedure.
    text1_->runBlock.classProc = nullptr;
}

// The run slot and the stored data are two places. StoreRunValue fills only the first, and
// PrsStoreRunValueToData carries the value over to the second.
TEST_F(PropertyTest, ARunValueGoesIntoTheDataInDesignModeOnly) {
    BuildFixture();
    ASSERT_TRUE(folder_->IsPrepared());
    auto* context = db_->Dictionary();
    int16_t id = context->PropertyIdFromName(folder_->classId, "HotKey");
    // The id must be above 0, because 0 stands for the object's name.
    ASSERT_GT(id, 0);
    PrsPropertyFound found;
    ASSERT_TRUE(context->FindProperty(folder_->classId, id, nullptr, &found));
    int32_t key = 0x4711;
    ASSERT_EQ(folder_->StoreRunValue(id, found.definition, &key), 0);
    uint8_t scratch[kPrsInlineLimit];
    const void* stored = folder_->LocateValue("HotKey", scratch);
    int32_t before = 0;
    // Without a stored value before stays 0, which also differs from 0x4711, so the check below
    // holds either way.
    if (stored) std::memcpy(&before, stored, sizeof before);
    EXPECT_NE(before, key) << "only the run slot has it";
    ASSERT_EQ(PrsStoreRunValueToData(folder_, id), 0);
    int32_t after = 0;
    // The bytes are copied out, so the place of the value in the data needs no particular
    // alignment.
    std::memcpy(&after, folder_->LocateValue("HotKey", scratch), sizeof after);
    EXPECT_EQ(after, key);
    EXPECT_TRUE(folder_->flags & kPrsObModified);

    // Id 0: the name the run block holds.
    std::strcpy(folder_->runBlock.Name, "Renamed");
    ASSERT_EQ(PrsStoreRunValueToData(folder_, 0), 0);
    EXPECT_EQ(folder_->Name(), "Renamed");
    std::strcpy(folder_->runBlock.Name, "1bad");
    EXPECT_EQ(PrsStoreRunValueToData(folder_, 0), kPrsErrRenameInvalid);

    db_->mode = kPrsModeRun;
    int32_t later = 0x0815;
    // In run mode the call succeeds without effect: the run slot has 0x0815 while the data keeps
    // 0x4711.
    ASSERT_EQ(folder_->StoreRunValue(id, found.definition, &later), 0);
    EXPECT_EQ(PrsStoreRunValueToData(folder_, id), 0);
    std::memcpy(&after, folder_->LocateValue("HotKey", scratch), sizeof after);
    EXPECT_EQ(after, key) << "at run time nothing is stored";
}

}  // namespace
