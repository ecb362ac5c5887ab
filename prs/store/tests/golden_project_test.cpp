// A project made through the exports only, with values of every data type the
// dictionary uses, set raw and as text, saved under a test clock and a fixed
// UID: it equals its golden file byte for byte, a reader that knows only the
// record format and the value directory finds every record sound, and the
// project reads back with every value equal.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kvlib/memory.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "tree_fixture.h"

namespace {

using GoldenProjectTest = TreeTest;

// The check does not stop the test, because an ASSERT cannot be used in a function that returns a
// value. After a failure null is returned, and the name in the message tells which object was not
// made.
PrsObPtr Create(PrsObPtr parent, const char* name, uint16_t cls) {
    PrsObPtr made = nullptr;
    EXPECT_EQ(PRSCREATEOBJECT(parent, name, cls, nullptr, 0, nullptr, &made), 0) << name;
    return made;
}

// The id of -1 means that the property is found by its name, and type 2 marks the value as text to
// be parsed.
void SetText(PrsObPtr ob, const char* property, const char* text) {
    EXPECT_EQ(PRSSETPROPERTY(ob, -1, 0, property, 2, text), 0) << property << "=" << text;
}

// Type 0 hands over the address of the value as it is stored, so T must have the property's own
// type: a plain 3 would be an int where a short is wanted, hence the int16_t{3} below. A string
// literal arrives as a character array, whose address is that of its first character.
template <typename T>
void SetRaw(PrsObPtr ob, const char* property, const T& value) {
    EXPECT_EQ(PRSSETPROPERTY(ob, -1, 0, property, 0, &value), 0) << property;
}

// Every value of every object as text, by object path and property name.
void AllValues(PrsObPtr ob, const std::string& path, std::map<std::string, std::string>* out) {
    ASSERT_EQ(PRSOPENOBJECT(ob, 0), 0);
    PrsClassInfo info{};
    PRSGETCLASSDEF(ob, &info);
    // Ids start at 1 because 0 stands for the name, which is already part of the path. Properties
    // that exist just at run time are skipped, as a file could not give them back.
    for (int16_t id = 1; id < static_cast<int16_t>(info.propertyCount); ++id) {
        PrsPropertyDef def{};
        // The call takes the id by pointer and may change it, so it gets a copy and the loop
        // counter stays as it is.
        int16_t probe = id;
        if (PRSENUMPROPERTYDEF(ob, &probe, nullptr, &def, nullptr, 0) != 0 || (def.flags & kPrsPropRunTimeOnly))
            continue;
        void* text = nullptr;
        int16_t rc = PRSGETPROPERTY(ob, id, 0, nullptr, 2, &text, 2);
        (*out)[path + "." + def.name] = rc == 0 ? static_cast<char*>(text) : "error " + std::to_string(rc);
        // The text is allocated by the library and belongs to the caller. The release depends on
        // the pointer and not on the result code, so a buffer returned along with an error is
        // freed as well.
        if (text) KVFREEMEMORY(&text, 0);
    }
    PrsObPtr child = nullptr;
    PRSGETOBJECT(ob, kPrsNavFirstChild, &child);
    while (child) {
        PrsRecordHeader h{};
        PRSDEREFHDR(child, &h, nullptr);
        AllValues(child, path + "/" + h.Name, out);
        // The sibling is looked up from the child just finished; child must keep its value until
        // then, or the walk would lose its place.
        PrsObPtr next = nullptr;
        PRSGETOBJECT(child, kPrsNavNextSibling, &next);
        child = next;
    }
}

TEST_F(GoldenProjectTest, AProjectMadeThroughTheExportsEqualsItsGoldenFile) {
    PrsObPtr project = nullptr;
    ASSERT_EQ(PRSBUILD(set_, nullptr, 0, 0, 0x20, 0, 0, &project), 0);
    PrsObPtr root = nullptr;
    // The build returns the Project record, but new folders go under the root, so that is reached
    // as its parent.
    ASSERT_EQ(PRSGETOBJECT(project, kPrsNavParent, &root), 0);
    PrsObPtr folder = Create(root, "Customers", kPrsClassFolder);
    PrsObPtr form = Create(folder, "CustForm", kPrsClassForm);
    PrsObPtr text = Create(form, "CustName", kPrsClassTextBox);
    PrsObPtr check = Create(form, "Active", kPrsClassCheckBox);
    PrsObPtr button = Create(form, "Save", kPrsClassPushButton);
    PrsObPtr grid = Create(form, "Orders", kPrsClassKVGrid);
    PrsObPtr combo = Create(form, "Country", kPrsClassKVCombo);
    PrsObPtr query = Create(form, "CustQuery", kPrsClassQuery);
    PrsObPtr section = Create(form, "Header", kPrsClassSection);
    PrsObPtr panel = Create(form, "Frame3D", kPrsClassPanel);
    PrsObPtr resource = nullptr;
    // The bitmap resource is not created here: a new project already brings it, and the test just
    // adds a piece to it.
    ASSERT_EQ(PRSLOCATEOBJECT(project, "YESBitMap", &resource), 0);
    PrsObPtr extent = Create(resource, "Piece1", kPrsClassExtent);

    SetRaw(text, "TabIndex", int16_t{3});                                  // Short
    SetText(panel, "Inner3DWidth", "4");                                   // UShort
    SetRaw(check, "Enabled", int16_t{0});                                  // Boolean
    SetText(text, "TextAlign", "2 - Right");                               // Enum
    SetRaw(folder, "HotKey", int32_t{0x70011});                            // Long
    SetText(query, "AccessMode", "0X00000007");                            // BitMask
    SetText(combo, "DataSource", "{Flags={Flags=5},RowNum=12,ColNum=3}");  // DataSource
    SetRaw(form, "Layout", PrsLayoutValue{100, 200, 9000, 5000});          // Layout
    SetText(form, "BackColor", "BackColor=(Color){{0},0X0080FFFF}");       // Color
    SetText(grid, "PrintMask", "{{1,True,False,True}}");                   // PrintMask
    SetText(button, "CaptionAttr", "{{0,1,2,3,4},{{0},0X00FFFFFF}}");      // Caption
    PrsPageValue page{};
    // Two bytes far apart are set in an otherwise zero value, so a page that is cut short or
    // shifted would show in the file.
    page.bytes[0] = 1;
    page.bytes[47] = 0x7F;
    SetRaw(form, "Page", page);                                                                       // Page
    SetText(text, "TextFont", "{{0,True,False,False,True,10},Arial}");                                // Font
    SetText(section, "WallPaper", "{{0,4},YESBitMap}");                                               // BitMap
    SetText(panel, "ThreeD", "{{0,1,3,True,2},{{0},0X00FFFFFF},{{0},0X00808080},{{0},0X00000000}}");  // ThreeD
    SetText(text, "Caption", "Customer's name");                                                      // String
    SetRaw(text, "BindList", "CUSTNAME");                                                             // String, raw
    SetText(form, "MasterQuery", "CustQuery");                                                        // Name
    SetText(extent, "BlobData", "{9,0X0102030405}");                                                  // Blob
    SetText(query, "Statement", "select name, country from customers where active = 1");
    SetText(grid, "ColAttr", "1,Name,15");
    SetRaw(grid, "hFont", int32_t{11});
    SetRaw(grid, "HdrFont", int32_t{22});
    SetRaw(combo, "DisplayRows", int16_t{7});

    const std::string path = Path("golden.vtp");
    ASSERT_EQ(PRSCLOSE(set_, kPrsCloseSaveAs, reinterpret_cast<intptr_t>(path.c_str())), 0);
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    std::string golden = std::string(KV_PRS_GOLDEN_DIR) + "/project.vtp";
    // With the variable set, the golden file is rewritten from this run and the comparison below
    // then holds by itself. A change of format is tested by a run without it. The fixed clock and
    // UID keep the bytes equal from one run to the next.
    if (std::getenv("KV_UPDATE_GOLDEN")) WriteFileBytes(golden, bytes);
    EXPECT_EQ(bytes, ReadFileBytes(golden)) << "the project differs from its golden file";

    // The reader of the record format: headers, lengths, counts, directories.
    std::vector<FileRecord> records;
    ASSERT_TRUE(WalkRecords(bytes, 0, 0, &records));
    for (const FileRecord& r : records) {
        SCOPED_TRACE(r.header.Name);
        const PrsRecordHeader& h = r.header;
        EXPECT_EQ(std::memcmp(h.Signature, "BJX", 4), 0);
        EXPECT_EQ(std::memcmp(h.Trailer, "PD1", 4), 0);
        EXPECT_EQ(+h.FileOffset, r.offset);
        EXPECT_EQ(+h.ValidityMark, 1);
        EXPECT_EQ(+h.UserId, kUid);
        EXPECT_EQ(+h.Created, static_cast<int32_t>(kCreated));
        EXPECT_GE(+h.RecordLength, kPrsHeaderSize);
        EXPECT_LT(+h.RecordLength, 32768);
        // Each child needs at least one header, so two children mean 210 bytes or more; values and
        // deeper levels make the block longer, hence a lower bound and not an equality.
        EXPECT_GE(+h.BlockLength, (+h.ChildCount + 1) * kPrsHeaderSize);
        const uint8_t* data = bytes.data() + r.offset + kPrsHeaderSize;
        int32_t length = h.RecordLength - kPrsHeaderSize;
        // The directory has four bytes for each value. This has to stop the test on failure, since
        // the loop below would otherwise read past the record.
        ASSERT_LE(+h.ValueCount * 4, length);
        int32_t lastId = 0;
        for (int16_t e = 0; e < h.ValueCount; ++e) {
            const uint8_t* entry = data + e * 4;
            // Starting from 0, a strictly rising id also rules out duplicates within a record.
            EXPECT_GT(entry[0], lastId) << "ids ascend";
            EXPECT_NE(entry[0], 0) << "the name is not in the directory";
            lastId = entry[0];
            EXPECT_LE(entry[1], 1) << "only the inline flag";
            if (!(entry[1] & 1)) {
                // Bytes 2 and 3 hold the offset with the low byte first, counted from the end of
                // the header: 0x2C, 0x01 gives 300. It must lie behind the directory, so with
                // three values the lowest valid offset is 12. For an inline entry these bytes are
                // not an offset and are not checked.
                int32_t offset = entry[2] | (entry[3] << 8);
                EXPECT_GE(offset, +h.ValueCount * 4);
                EXPECT_LT(offset, length) << "an offset inside the record";
            }
        }
    }
    // The root's block covers everything but the closing EndofFile record, so the file is one
    // header longer, as in a new project with 140 + 70 = 210. The closing record therefore starts
    // at the root's block length.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(+records.front().header.BlockLength + kPrsHeaderSize));
    PrsRecordHeader end;
    std::memcpy(&end, bytes.data() + records.front().header.BlockLength, sizeof end);
    EXPECT_STREQ(end.Name, "EndofFile");

    // Read back for editing and run only: every value equal.
    std::map<std::string, std::string> made;
    // The values come from the tree in memory after it was saved under the new name, so saving
    // must leave that tree open and readable.
    AllValues(root, "", &made);
    for (uint16_t flags : {uint16_t{0x01}, uint16_t{0x04}}) {
        SCOPED_TRACE(flags);
        // Each reading gets a handle of its own, so the file is read into a separate tree while
        // the first one stays open.
        HPRS other = 0;
        ASSERT_EQ(PRSALLOCHANDLE(app_, "Reader", &other), 0);
        PrsObPtr readProject = nullptr;
        ASSERT_EQ(PRSBUILD(other, path.c_str(), 0, 0, flags, 0, 0, &readProject), 0);
        PrsObPtr readRoot = nullptr;
        PRSGETOBJECT(readProject, kPrsNavParent, &readRoot);
        std::map<std::string, std::string> read;
        AllValues(readRoot, "", &read);
        EXPECT_EQ(read, made);
        PRSFREEHANDLE(other);
    }
    if (std::getenv("KV_DUMP_TEXT"))
        for (const auto& [k, v] : made) std::fprintf(stderr, "%s = %s\n", k.c_str(), v.c_str());
    // As text, a string is put in quotes and a quote inside it is doubled. These lookups come
    // after the maps were compared, because operator[] would add an empty entry for a path that is
    // missing.
    EXPECT_EQ(made["/Customers/CustForm/CustName.Caption"], "'Customer''s name'");
    EXPECT_EQ(made["/Customers/CustForm/Country.DisplayRows"], "7");
    EXPECT_EQ(made["/Customers/CustForm/Orders.hFont"], "11");
    EXPECT_EQ(made["/Project/YESBitMap/Piece1.BlobData"], "{9,0X0102030405}");
}

}  // namespace
