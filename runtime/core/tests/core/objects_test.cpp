// The object base: names, properties, containers, unregistration; the exports
// KVGETNAME, KVSETCUSTOMPROP, KVGETCUSTOMPROP and KVDESTROYOBJECT with live
// controls; unique names, data-stream creation and the destroy order.
#include <cstring>
#include <sstream>
#include <string>

#include "core_fixture.h"
#include "data_stream.h"
#include "kv/rt_errors.h"
#include "kvlib/objects.h"
#include "object_reference.h"

namespace rttest {
namespace {

using ObjectsTest = CoreTest;

// These tests follow objects from their name to their destruction, first on single objects and
// containers and then through a connected application. MakeObjectName turns a given name into the
// upper-case key under which forms and streams are found. The exports take a kind number that
// decides how the object is looked up: 100 for forms, 101 for controls, 102 for streams and 107
// for the application. Streams live either in the application's map or in that of a form and also
// join signal lists, so destroying one must clear several places. TestForm, TestStream and
// TestControl stand for the real objects, and Destroyed() tells how many of them are gone.
struct NameCase {
    const char* name;
    int16_t expected;
    const char* key;
};

TEST(ObjectNames, MakeObjectNameTable) {
    const std::string n32(32, 'a'), n33(33, 'a'), n32Key(32, 'A');
    // Outer blanks are dropped and 32 characters are the limit. The last row holds two bytes above
    // 0x7F, which are accepted and stay as they are while the letters around them become upper
    // case.
    const NameCase cases[] = {
        {"  abc  ", 0, "ABC"},
        {n32.c_str(), 0, n32Key.c_str()},
        {n33.c_str(), kRtErrNameTooLong, ""},
        {"1abc", kRtErrNameIllegal, ""},
        {"ab cd", kRtErrNameIllegal, ""},
        {"ab-cd", kRtErrNameIllegal, ""},
        {"", kRtErrNameIllegal, ""},
        {"   ", kRtErrNameIllegal, ""},
        {"$var", 0, "$VAR"},
        {"#tmp", 0, "#TMP"},
        {"_x9", 0, "_X9"},
        {"a\xC4\xE9z", 0, "A\xC4\xE9Z"},
    };
    for (const NameCase& c : cases) {
        char key[kObjectKeySize];
        // The fill shows that the terminator, or the empty key after an illegal name, comes from
        // the call itself.
        std::memset(key, 'x', sizeof key);
        EXPECT_EQ(MakeObjectName(key, c.name, "F"), c.expected) << c.name;
        // After a name that is too long nothing is checked about the key, so callers should not
        // count on its content.
        if (c.expected == 0) {
            EXPECT_STREQ(key, c.key) << c.name;
        } else if (c.expected != kRtErrNameTooLong) {
            EXPECT_EQ(key[0], 0) << c.name;
        }
    }
    char key[kObjectKeySize];
    EXPECT_EQ(MakeObjectName(key, nullptr, "F"), kRtErrNameNull);
    EXPECT_EQ(MakeObjectName(nullptr, "a", "F"), kRtErrNameNull);
    EXPECT_EQ(MakeObjectName(key, "a", ""), kRtErrNameNull);
    EXPECT_EQ(MakeObjectName(key, "a", nullptr), kRtErrNameNull);
    // The signature may have two characters but not three, and an empty or null one counts as a
    // missing name.
    EXPECT_EQ(MakeObjectName(key, "abc", "XBZ"), kRtErrNameSignature);
    EXPECT_EQ(MakeObjectName(key, "abc", "XB"), 0);
}

TEST(ObjectNames, IdentifierAndStartChar) {
    EXPECT_EQ(IsObjectIdentifier(nullptr), -1);
    EXPECT_EQ(IsObjectIdentifier("a1"), 0);
    EXPECT_EQ(IsObjectIdentifier("a\t"), -1);
    EXPECT_EQ(IsNameStartChar("x1"), 0);
    EXPECT_EQ(IsNameStartChar("_"), 0);
    EXPECT_EQ(IsNameStartChar("$"), 0);
    // The character # is no start character here, although MakeObjectName accepts #tmp.
    EXPECT_EQ(IsNameStartChar("#"), -1);
    EXPECT_EQ(IsNameStartChar("9"), -1);
    EXPECT_EQ(IsNameStartChar(nullptr), -1);
}

TEST(ObjectProperties, GetAndSet) {
    TestStream* object = new TestStream();
    char buf[64];
    EXPECT_EQ(object->GetProperty("none", buf, 10), kRtErrPropertyMissing);
    // A missing property still writes an empty string, so the caller never reads an old value.
    EXPECT_STREQ(buf, "");
    ASSERT_EQ(object->SetProperty("Ten", "0123456789"), 0);
    EXPECT_EQ(object->GetProperty("Ten", buf, 1), kRtErrPropertyBuffer);
    EXPECT_STREQ(buf, "");
    // The value is cut to four characters and a terminator, and the error reports the cut. Eleven
    // bytes below fit the ten digits exactly.
    EXPECT_EQ(object->GetProperty("Ten", buf, 5), kRtErrPropertyBuffer);
    EXPECT_STREQ(buf, "0123");
    EXPECT_EQ(object->GetProperty("Ten", buf, 11), 0);
    EXPECT_STREQ(buf, "0123456789");
    EXPECT_EQ(object->GetProperty("ten", buf, 11), kRtErrPropertyMissing);  // names are exact
    EXPECT_EQ(object->SetProperty("Long", std::string(400, 'v').c_str()), 0);
    EXPECT_EQ(object->SetProperty("Long", std::string(401, 'v').c_str()), kRtErrPropertyTooLong);
    EXPECT_EQ(object->properties["Long"].size(), 400u);  // unchanged after a failed set

    // The start value 5 makes it visible that a text which is no number sets the result to 0
    // besides returning -1.
    int32_t value = 5;
    object->SetProperty("N", "-42");
    EXPECT_EQ(object->GetPropertyLong("N", &value), 0);
    EXPECT_EQ(value, -42);
    object->SetProperty("T", "text");
    EXPECT_EQ(object->GetPropertyLong("T", &value), -1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(object->GetPropertyLong("none", &value), -1);

    char name[16], val[16];
    // The 400-character value goes first, so the walk below meets only values that fit the 16-byte
    // buffers.
    object->RemoveProperty("Long");
    std::vector<std::string> seen;
    // Passing 0 starts the walk and 1 goes on from the last property. The properties come in name
    // order, so T precedes Ten although it was set later.
    for (int16_t next = 0; object->EnumProperties(next, name, val, sizeof name) == 0; next = 1)
        seen.push_back(std::string(name) + "=" + val);
    EXPECT_EQ(seen, (std::vector<std::string>{"N=-42", "T=text", "Ten=0123456789"}));
    EXPECT_EQ(object->EnumProperties(1, name, val, sizeof name), -1);
    EXPECT_STREQ(name, "");

    std::ostringstream out;
    object->DumpProperties(&out, 1, "TITLE");
    EXPECT_EQ(out.str(), "TITLE\n nameID - OD      \n PROPERTIES............. \nN  -42\nT  text\nTen  0123456789");
    object->Destroy();
}

TEST(ObjectContainers, ReferencesAndRemovalDuringAWalk) {
    TestStream a, b, c;
    RtObjList list;
    EXPECT_TRUE(list.AddUnique(&a));
    EXPECT_FALSE(list.AddUnique(&a));
    list.AddUnique(&b);
    list.AddUnique(&c);
    // The refused second add must not take another reference, or the object could never get back
    // to 0.
    EXPECT_EQ(a.refCount, 1);
    std::vector<CRtObject*> walked;
    for (CRtObject* o = list.Iterate(true); o; o = list.Iterate(false)) {
        walked.push_back(o);
        // Removing the current entry must not make the walk lose its place; b and c still have to
        // follow.
        if (o == &a) list.Remove(o);
    }
    EXPECT_EQ(walked, (std::vector<CRtObject*>{&a, &b, &c}));
    EXPECT_EQ(a.refCount, 0);
    EXPECT_EQ(list.IterateFrom(&c), &c);
    list.RemoveAll();
    EXPECT_EQ(b.refCount, 0);

    RtNameMap map;
    map.Add("B", &b);
    map.Add("A", &a);
    EXPECT_EQ(map.Lookup("A"), &a);
    // The map walks in key order, not in the order of adding, so A comes before B.
    EXPECT_EQ(map.Iterate(true), &a);
    EXPECT_EQ(map.Iterate(false), &b);
    EXPECT_EQ(map.Iterate(false), nullptr);
    EXPECT_EQ(map.Remove("A"), &a);
    // The containers give back their reference but do not destroy the object at 0; the objects
    // here live on the stack.
    EXPECT_EQ(a.refCount, 0);
    map.RemoveAll();
    EXPECT_EQ(b.refCount, 0);
}

TEST_F(ObjectsTest, UnregisterTellsTheHostAndTheRunningEvent) {
    // The two hooks below capture nothing, so they pass on what they saw through static variables,
    // which are reset for each run.
    static int fired = 0, cleared = 0;
    static KVGENEVENT seen{};
    fired = cleared = 0;
    // The host learns of the event through its dispatch message, and its
    // record's back reference is cleared.
    ControlServices().hostSendControlMessage = [](int16_t, void*, uint16_t message, uint16_t event,
                                                  intptr_t lParam) -> intptr_t {
        EXPECT_EQ(message, KVHOSTMSG_DISPATCHEVENT);
        EXPECT_EQ(event, 7061);
        // The record arrives as an address in lParam. It is copied for the checks after the call,
        // while the values behind its pointers are checked here during the call.
        auto* record = reinterpret_cast<KVGENEVENT*>(lParam);
        EXPECT_EQ(*record->result, 0);
        EXPECT_EQ(*record->handle, 0);
        seen = *record;
        ++fired;
        return 0;
    };
    ControlServices().setHostBackReference = [](void*, intptr_t value) {
        EXPECT_EQ(value, 0);
        ++cleared;
    };
    int host = 0;
    auto* hosted = new TestStream();
    hosted->hostObject = &host;
    hosted->hostType = 1;
    // The object gets a pointer to this flag and sets it to 1 when it is destroyed, so code that
    // is running an event can learn that its object is gone.
    int16_t destroyedFlag = 0;
    hosted->eventInProgress = &destroyedFlag;
    RtHandle h = RtHandleRegister(hosted);
    hosted->Destroy();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(seen.hostRecord, &host);
    // The stream belongs to no form, so both form fields of the record must be null.
    EXPECT_EQ(seen.formHostRecord, nullptr);
    EXPECT_EQ(seen.formObject, nullptr);
    EXPECT_EQ(destroyedFlag, 1);
    EXPECT_EQ(RtHandleLookup(h, kKindStream), nullptr);

    auto* vbControl = new TestStream();  // host type 0: no event
    vbControl->hostObject = &host;
    vbControl->Destroy();
    // The count stays at 1, so the host type alone decides about the event; the host object was
    // set both times.
    EXPECT_EQ(fired, 1);
}

// An integer that is no live control is never read as one.
TEST_F(ObjectsTest, DestroyObjectTakesOnlyLiveControls) {
    Connect();
    int notAnObject[16] = {};
    // The values are zero, an arbitrary number and the address of readable memory that holds no
    // object. All are ignored with result 0 and not treated as errors.
    for (RtObjectRef bogus : {RtObjectRef{0}, RtObjectRef{0x1234}, reinterpret_cast<RtObjectRef>(notAnObject)}) {
        EXPECT_EQ(KVDESTROYOBJECT(bogus, 101), 0);
        EXPECT_EQ(RtObjectFromHandle(bogus, 101), nullptr);
    }
    auto* control = new TestControl(9);
    auto ref = reinterpret_cast<RtObjectRef>(control);
    EXPECT_EQ(RtObjectFromHandle(ref, 101), control);
    // The kind has to fit as well: a live control is not found when a stream is asked for.
    EXPECT_EQ(RtObjectFromHandle(ref, 102), nullptr);
    EXPECT_EQ(KVDESTROYOBJECT(ref, 101), 0);
    EXPECT_EQ(Destroyed(), 1);
    EXPECT_EQ(RtObjectFromHandle(ref, 101), nullptr);  // its address is stale now
    EXPECT_EQ(KVDESTROYOBJECT(ref, 101), 0);
    // The second destroy with the same value changes nothing, as the control is no longer among
    // the live ones.
    EXPECT_EQ(Destroyed(), 1);

    // A live object whose kind is not "OC" is no control either.
    auto* notControl = new TestControl(0);
    notControl->SetTypeText("OD");
    EXPECT_EQ(RtObjectFromHandle(reinterpret_cast<RtObjectRef>(notControl), 101), nullptr);
    // The object is deleted directly because the lookup behind KVDESTROYOBJECT does not accept it
    // as a control.
    delete notControl;
}

TEST_F(ObjectsTest, DestroyObjectByKind) {
    RtHandle h = 0;
    CRtApplication* app = Connect(&h);
    TestForm* form = AddForm(app, "Orders", 0x51);
    // An unknown handle, a kind that does not fit the object and an unknown kind all return 0 and
    // destroy nothing.
    EXPECT_EQ(KVDESTROYOBJECT(h + 1000, 100), 0);
    EXPECT_EQ(KVDESTROYOBJECT(form->handle, 102), 0);  // wrong kind: nothing
    EXPECT_EQ(KVDESTROYOBJECT(form->handle, 55), 0);
    EXPECT_EQ(Destroyed(), 0);
    // The form is taken out of the application's map first, so that the map does not keep an entry
    // for a destroyed form.
    app->forms.Remove(form->name);
    EXPECT_EQ(KVDESTROYOBJECT(form->handle, 100), 0);
    EXPECT_EQ(Destroyed(), 1);
    // The extra references must not keep the application alive: destroying it by kind 107 ends it
    // at once, and no application handle is left.
    KVADDREF();
    KVADDREF();
    EXPECT_EQ(KVDESTROYOBJECT(h, 107), 0);
    EXPECT_EQ(KVGETAPPHAND(), 0);
}

TEST_F(ObjectsTest, GetNameByKind) {
    RtHandle h = 0;
    CRtApplication* app = Connect(&h);
    TestForm* form = AddForm(app, "frmOrders", 0x51);
    AddControl(form, "txtName", 0x61);
    auto* stream = new TestStream();
    stream->owner = app;
    stream->SetName("QRYORDERS");
    RtHandle sh = RtHandleRegister(stream);
    // The stream is entered by hand, both under a handle and in the application's map, because
    // this test does not go through DataStreamCreate.
    app->streams.Add(stream->name, stream);

    char buf[100];
    // Forms and controls are looked up by their window number, streams by their handle. The names
    // come back in upper case.
    EXPECT_EQ(KVGETNAME(h, buf, 40, 100, 0x51), 0);
    EXPECT_STREQ(buf, "FRMORDERS");
    EXPECT_EQ(KVGETNAME(h, buf, 40, 100, 0x99), kRtErrFormNotFound);
    EXPECT_EQ(KVGETNAME(h, buf, 65, 101, 0x10061), 0);  // the low word is the window
    EXPECT_STREQ(buf, "FRMORDERS:TXTNAME");
    // A control name needs a buffer of at least 65 bytes, as it consists of the form name, a colon
    // and the control name.
    EXPECT_EQ(KVGETNAME(h, buf, 64, 101, 0x61), kRtErrGetNameControlShort);
    EXPECT_EQ(KVGETNAME(h, buf, 65, 101, 0x62), kRtErrControlNotFound);
    EXPECT_EQ(KVGETNAME(h, buf, 40, 102, sh), 0);
    EXPECT_STREQ(buf, "QRYORDERS");
    EXPECT_EQ(KVGETNAME(h, buf, 40, 102, sh + 1), kRtErrBadHandleGetNameStream);
    EXPECT_EQ(KVGETNAME(h, buf, 40, 103, 0), kRtErrGetNameKind);
    // None of the errors above opens a box; they are only returned.
    EXPECT_TRUE(win::ShownBoxes().empty());
}

// The longest control name, "form:control" of 32 + 1 + 32 characters, is cut
// to the 65 bytes the caller gave.
TEST_F(ObjectsTest, GetNameStaysInsideTheCallersBuffer) {
    CRtApplication* app = Connect();
    TestForm* form = AddForm(app, std::string(32, 'f').c_str(), 0x51);
    AddControl(form, std::string(32, 'c').c_str(), 0x61);
    char buf[80];
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(KVGETNAME(app->handle, buf, 65, 101, 0x61), 0);
    // The result has 32 + 1 + 31 = 64 characters, which with the terminator fill the 65 bytes, so
    // the last C is lost.
    EXPECT_EQ(std::string(buf), std::string(32, 'F') + ":" + std::string(31, 'C'));
    for (size_t i = 65; i < sizeof buf; ++i) EXPECT_EQ(buf[i], '#') << i;
}

TEST_F(ObjectsTest, GetNameShortBufferIsReported) {
    RtHandle h = 0;
    Connect(&h);
    char buf[40];
    // Unlike the errors in GetNameByKind, the short buffer is reported in a box, so an answer must
    // be waiting.
    win::QueueAnswer(IDOK);
    EXPECT_EQ(KVGETNAME(h, buf, 32, 102, 0), kRtErrGetNameShort);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_EQ(win::ShownBoxes()[0].caption, "BVN Error");
    EXPECT_EQ(win::ShownBoxes()[0].text,
              "Error No -10203 - Bad Argument\n\rGet name - namelength is less than 32\n\r " + AllocatorErrorLine());
}

TEST_F(ObjectsTest, CustomPropertiesAreUnimplemented) {
    RtHandle h = 0;
    CRtApplication* app = Connect(&h);
    AddForm(app, "frmA", 0x51);
    win::QueueAnswer(IDOK);
    // The form exists, so the call gets as far as the unimplemented part and reports it in a box.
    // For the unknown form frmB below the result is a different code.
    EXPECT_EQ(KVSETCUSTOMPROP(h, "frmA", 1, 2, 3, 4, 5, 100), kRtErrSetCustomProp);
    ASSERT_EQ(win::ShownBoxes().size(), 1u);
    EXPECT_NE(win::ShownBoxes()[0].text.find("Internal Error\n\rUnimplemented function\n\r"), std::string::npos);
    win::ClearShownBoxes();

    app->env.Flags = 0;  // no boxes from here on
    EXPECT_EQ(KVSETCUSTOMPROP(h, "frmB", 1, 2, 3, 4, 5, 100), kRtErrCustomPropNotSet);
    // The text and the number start with values so that the test can see the failing read clear
    // both.
    char text[8] = "xyz";
    int32_t value = 9;
    EXPECT_EQ(KVGETCUSTOMPROP(h, "frmA", 1, text, sizeof text, &value, 100), kRtErrUnimplemented);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(value, 0);
    EXPECT_EQ(KVGETCUSTOMPROP(h, "frmB", 1, text, sizeof text, &value, 100), kRtErrCustomPropNotRead);
    // The form frmA exists, but kind 102 asks for a stream, so the result is the same as for an
    // unknown name.
    EXPECT_EQ(KVGETCUSTOMPROP(h, "frmA", 1, text, sizeof text, &value, 102), kRtErrCustomPropNotRead);
    EXPECT_TRUE(win::ShownBoxes().empty());
}

TEST_F(ObjectsTest, UniqueNames) {
    CRtApplication* app = Connect();
    // The state is raised to 0x1C first and then written as eight hex digits with the letters A to
    // P for 0 to 15. The digits 1 and C become B and M, after six leading A.
    app->majorState = 0x1B;
    std::string name = "Qry*";
    // The result is the length of the new name: 3 for Qry, 1 for the underscore and 8 for the
    // digits.
    EXPECT_EQ(app->MakeUniqueName(&name), 12);
    EXPECT_EQ(name, "Qry_AAAAAABM");
    EXPECT_EQ(app->majorState, 0x1C);
    name = std::string(24, 'n') + "*";
    // Raising -1 gives 0 and so eight times A. The 24 characters before the star are cut to 18,
    // which makes 18 + 1 + 8 = 27.
    app->majorState = -1;
    EXPECT_EQ(app->MakeUniqueName(&name), 27);
    EXPECT_EQ(name, std::string(18, 'n') + "_AAAAAAAA");
    name = "NoStar";
    // Without a star at the end the name stays as it is and the result is 0.
    EXPECT_EQ(app->MakeUniqueName(&name), 0);
    EXPECT_EQ(name, "NoStar");
}

// The null for types other than 1 lets CreateDataStream reach the case in which a type is known
// but no object comes back.
CRtObject* NewTestStream(CRtApplication&, int16_t type) {
    if (type != 1) return nullptr;
    return new TestStream();
}

TEST_F(ObjectsTest, CreateDataStream) {
    CRtApplication* app = Connect();
    // The start value 7 shows that a failed creation sets the handle to 0.
    RtHandle out = 7;
    EXPECT_EQ(DataStreamCreate(*app, "q1", 9, 0, &out), kRtErrStreamType);  // a type the factory refuses
    EXPECT_EQ(out, 0);

    rttest::StreamMakerHook() = NewTestStream;
    EXPECT_EQ(DataStreamCreate(*app, "q1", 1, 0, &out), 0);
    EXPECT_NE(out, 0);
    CRtObject* stream = RtStreamFromHandle(out);
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(stream->name, "Q1");
    EXPECT_EQ(stream->owner, app);
    // A new stream joins the connection and data lists, but not the grid list.
    EXPECT_TRUE(app->signalLists[kSignalListConnection].Contains(stream));
    EXPECT_TRUE(app->signalLists[kSignalListData].Contains(stream));
    EXPECT_FALSE(app->signalLists[kSignalListGrids].Contains(stream));
    EXPECT_EQ(app->FindDataStream("Q1", nullptr), stream);
    // Q1 and q1 give the same key, so this is a duplicate. It is answered with kRtEndOfData and no
    // handle, not with the existing stream.
    EXPECT_EQ(DataStreamCreate(*app, "Q1", 1, 0, &out), kRtEndOfData);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(DataStreamCreate(*app, "bad name", 1, 0, &out), kRtErrNameIllegal);
    // With creationError at 0, the null that the factory returns for type 2 is reported as missing
    // memory.
    app->creationError = 0;
    EXPECT_EQ(DataStreamCreate(*app, "q2", 2, 0, &out), kRtErrNoMemoryObject);

    TestForm* form = AddForm(app, "frm", 0x51);
    // A name starting with $ belongs to the application, so naming a form along with it is
    // refused. Below it goes to the application's map even though a form is current.
    EXPECT_EQ(DataStreamCreate(*app, "$glob", 1, form->handle, &out), kRtErrStreamExists);
    app->currentForm = form;
    EXPECT_EQ(DataStreamCreate(*app, "$glob", 1, 0, &out), 0);
    EXPECT_NE(app->streams.Lookup("$GLOB"), nullptr);
    EXPECT_EQ(DataStreamCreate(*app, "local", 1, 0, &out), 0);  // the current form's
    EXPECT_NE(form->streams.Lookup("LOCAL"), nullptr);
    EXPECT_EQ(app->FindDataStream("local", form), form->streams.Lookup("LOCAL"));
    // Without a form only the application's own streams are searched, so a form's stream is not
    // found.
    EXPECT_EQ(app->FindDataStream("local", nullptr), nullptr);
    CRtObject* local = form->streams.Lookup("LOCAL");
    EXPECT_EQ(local->Form(), form);
    // Looking a form's stream up makes its form current.
    app->currentForm = nullptr;
    // The variable out still holds the handle of the stream local, which was the last one created.
    EXPECT_EQ(RtStreamFromHandle(out), local);
    EXPECT_EQ(app->currentForm, form);
    EXPECT_STREQ(app->currentObject.c_str(), "LOCAL");

    int before = Destroyed();
    // Deleting has to undo all that creation did: the stream leaves its form's map and the signal
    // lists and is destroyed once.
    EXPECT_EQ(app->DeleteDataStream(local), 0);
    EXPECT_EQ(Destroyed(), before + 1);
    EXPECT_EQ(form->streams.Lookup("LOCAL"), nullptr);
    EXPECT_FALSE(app->signalLists[kSignalListConnection].Contains(local));
}

TEST_F(ObjectsTest, ResolveNameForms) {
    CRtApplication* app = Connect();
    TestForm* form = AddForm(app, "frmMain", 0x51);
    // The form was added as frmMain, so the lookup ignores case.
    EXPECT_EQ(ObjRefResolveName(*app, "FRMMAIN", 100), form);
    EXPECT_EQ(ObjRefResolveName(*app, "frmOther", 100), nullptr);
    // A name that was looked for in vain stays as the current object, spelled as given, and that
    // is the name an error report prints.
    EXPECT_STREQ(app->currentObject.c_str(), "frmOther");
    EXPECT_EQ(ObjRefResolveName(*app, "frmMain", 102), nullptr);  // no stream of that name
    EXPECT_EQ(ObjRefResolveName(*app, nullptr, 100), nullptr);
}

TEST_F(ObjectsTest, DestroyRemovesEverythingTheApplicationOwns) {
    RtHandle h = 0;
    CRtApplication* app = Connect(&h);
    rttest::StreamMakerHook() = NewTestStream;
    std::vector<RtHandle> handles;
    for (const char* name : {"frmA", "frmB"}) {
        TestForm* form = AddForm(app, name, 0x51);
        handles.push_back(form->handle);
        RtHandle s = 0;
        // Both forms get a stream named q, which works because stream names need to be unique only
        // within their form.
        ASSERT_EQ(DataStreamCreate(*app, "q", 1, form->handle, &s), 0);
        handles.push_back(s);
    }
    RtHandle appStream = 0;
    // The $ name and the form handle 0 put this stream into the application's own map.
    ASSERT_EQ(DataStreamCreate(*app, "$top", 1, 0, &appStream), 0);
    handles.push_back(appStream);
    auto* step = new TestStream();
    step->SetTypeText("HC");
    // The step has no handle and is in no name map, so only the walk over keptSteps can reach it.
    app->keptSteps.AddUnique(step);
    EXPECT_EQ(KVDISCONNECT(h), 0);
    EXPECT_EQ(Destroyed(), 6);  // two forms, three streams, one step
    for (RtHandle handle : handles) {
        // The list mixes form and stream handles, so each one is tried as both kinds, and neither
        // may find an object any more.
        EXPECT_EQ(RtHandleLookup(handle, kKindForm), nullptr);
        EXPECT_EQ(RtHandleLookup(handle, kKindStream), nullptr);
    }
}

}  // namespace
}  // namespace rttest
