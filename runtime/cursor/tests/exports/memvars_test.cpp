// The memory-variable exports over a minimal table of variables installed
// through the core's seam: which table a name goes to, the arguments each
// export hands it, values set in one type and read in another, and the
// handle checks.
#include <cstring>
#include <map>
#include <tuple>

#include "exports_fixture.h"
#include "kv/ascii.h"

namespace exporttest {
namespace {

// Replaces the factory for variable tables with one that makes a small text-based table, then
// drives the create, set, get and delete exports against it. The swap has to come before the base
// fixture's setup, because the application gets its table during that setup; forms added by a test
// have tables of their own. The tests reach into those tables to see what an export stored or
// passed on. Missing names answer kNoVariable, which the exports hand back unchanged. A second
// fixture removes the factory, leaving the application without a table.
constexpr int16_t kNoVariable = -2;

// Variables as text; values convert from and to the host types the exports
// pass (character, long and short integers).
class TextVarTable : public RtMemVarTable {
public:
    struct Var {
        int16_t type = 0;
        std::string value;
    };
    static std::vector<TextVarTable*>& All() {
        static std::vector<TextVarTable*> all;
        return all;
    }
    TextVarTable() { All().push_back(this); }
    ~TextVarTable() override { std::erase(All(), this); }

    void DefineSystemVariables(int16_t enable) override { systemEnabled = enable; }
    int16_t CreateVar(const char* name, int16_t type, const char* initial, const char* expression, int16_t flag1,
                      int16_t flag2) override {
        // Kept for the tests: whether both the initial value and the expression were null, then
        // the two flags as received. KVCREATEMEMVAR is expected to give (true, 0, 0).
        lastCreate = {initial == nullptr && expression == nullptr, flag1, flag2};
        // Creating an existing name again overwrites its type and empties its value.
        vars[Key(name)] = {type, ""};
        return 0;
    }
    // Stores the value as text. A missing name is added only when create is non-zero and takes the
    // type of this first value; later calls replace the text but leave the type alone.
    int16_t SetVar(const char* name, const void* value, int16_t type, int16_t size, int16_t create) override {
        lastCreateFlag = create;
        auto it = vars.find(Key(name));
        if (it == vars.end()) {
            if (!create) return kNoVariable;
            it = vars.emplace(Key(name), Var{type, ""}).first;
        }
        switch (type) {
        case kBindLong: {
            int32_t v = 0;
            std::memcpy(&v, value, sizeof v);
            it->second.value = std::to_string(v);
            break;
        }
        case kBindShort: {
            int16_t v = 0;
            std::memcpy(&v, value, sizeof v);
            it->second.value = std::to_string(v);
            break;
        }
        default:
            // The copy ends at the terminator or after size characters, whichever comes first, so
            // "-7" passed with size 3 is stored as two characters.
            it->second.value.assign(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), size));
            break;
        }
        return 0;
    }
    int16_t GetVar(const char* name, void* buffer, int16_t type, int16_t size) override {
        auto it = vars.find(Key(name));
        if (it == vars.end()) return kNoVariable;
        const std::string& v = it->second.value;
        switch (type) {
        case kBindLong: {
            // CreateVar leaves the text empty and std::stol throws on an empty string, so an empty
            // value is read as 0.
            auto n = static_cast<int32_t>(std::stol(v.empty() ? "0" : v));
            std::memcpy(buffer, &n, sizeof n);
            break;
        }
        case kBindShort: {
            auto n = static_cast<int16_t>(std::stoi(v.empty() ? "0" : v));
            std::memcpy(buffer, &n, sizeof n);
            break;
        }
        default:
            StrCopyN(static_cast<char*>(buffer), v.c_str(), size);
            break;
        }
        return 0;
    }
    // The map's erase returns how many entries went, 1 or 0, so deleting the same name twice gives
    // 0 and then kNoVariable.
    int16_t DeleteVar(const char* name) override { return vars.erase(Key(name)) ? 0 : kNoVariable; }
    CRtObject* FindVar(const char*) override { return nullptr; }

    // Upper-cases the name so that "$total" and "$TOTAL" meet in one entry. Tests that look into
    // vars directly must use the upper-case form.
    static std::string Key(const char* name) {
        std::string key = name;
        for (char& ch : key) ch = kv::ToUpperAscii(ch);
        return key;
    }

    std::map<std::string, Var> vars;
    int16_t systemEnabled = 0;
    // Starts at -1, a value distinct from the 0 and 1 of a create flag, so a table that was never
    // set can be told apart.
    int16_t lastCreateFlag = -1;
    std::tuple<bool, int16_t, int16_t> lastCreate{false, -1, -1};
};

class MemVarExportTest : public ExportTest {
protected:
    void SetUp() override {
        // Saved and replaced before ExportTest::SetUp, since the application's table is made
        // there; swapped afterwards, app_->memVars would not be a TextVarTable.
        saved_ = ActionServices().newMemVarTable;
        ActionServices().newMemVarTable = []() -> std::unique_ptr<RtMemVarTable> {
            return std::make_unique<TextVarTable>();
        };
        ExportTest::SetUp();
    }
    void TearDown() override {
        ExportTest::TearDown();
        // Put back after the base teardown so that later tests find the factory they expect.
        ActionServices().newMemVarTable = saved_;
    }
    static TextVarTable* Table(const std::unique_ptr<RtMemVarTable>& t) { return dynamic_cast<TextVarTable*>(t.get()); }

    std::unique_ptr<RtMemVarTable> (*saved_)() = nullptr;
};

TEST_F(MemVarExportTest, ApplicationVariablesNeedNoForm) {
    TextVarTable* table = Table(app_->memVars);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->systemEnabled, 1);
    // With no current form and no form handle, the calls below can succeed only if "$" names never
    // need a form.
    ASSERT_EQ(app_->currentForm, nullptr);
    int32_t total = 42;
    EXPECT_EQ(KVSETMEMVAR(appHandle_, 0, "$total", &total, kBindLong, sizeof total), 0);
    EXPECT_EQ(table->lastCreateFlag, 1);
    ASSERT_EQ(table->vars.count("$TOTAL"), 1u);
    char text[8] = "";
    EXPECT_EQ(KVGETMEMVAR(appHandle_, 0, "$TOTAL", text, kBindChar, sizeof text), 0);
    EXPECT_STREQ(text, "42");
    int16_t small = 0;
    EXPECT_EQ(KVGETMEMVAR(0, 0, "$total", &small, kBindShort, sizeof small), 0);  // the calling task's
    EXPECT_EQ(small, 42);
    // Written as characters, size 3 counting the terminator, and read back below as a long: the
    // text "-7" becomes the number -7.
    EXPECT_EQ(KVSETMEMVAR(0, 0, "$total", "-7", kBindChar, 3), 0);
    int32_t back = 0;
    EXPECT_EQ(KVGETMEMVAR(appHandle_, 0, "$total", &back, kBindLong, sizeof back), 0);
    EXPECT_EQ(back, -7);
    EXPECT_EQ(KVDELETEMEMVAR(appHandle_, 0, "$total"), 0);
    EXPECT_EQ(KVGETMEMVAR(appHandle_, 0, "$total", &back, kBindLong, sizeof back), kNoVariable);
    EXPECT_EQ(KVDELETEMEMVAR(appHandle_, 0, "$total"), kNoVariable);
}

TEST_F(MemVarExportTest, OtherNamesLiveInTheForm) {
    TestForm* form = AddForm("frm");
    TestForm* other = AddForm("other");
    TextVarTable* formTable = Table(form->memVars);
    TextVarTable* appTable = Table(app_->memVars);
    ASSERT_NE(formTable, nullptr);
    // A form variable named without any form has no table.
    EXPECT_EQ(KVCREATEMEMVAR(appHandle_, 0, "qty", kBindShort), kRtErrFormNotFound);
    EXPECT_EQ(KVCREATEMEMVAR(appHandle_, form->handle, "qty", kBindShort), 0);
    EXPECT_EQ(formTable->vars.count("QTY"), 1u);
    EXPECT_EQ(formTable->vars["QTY"].type, kBindShort);
    EXPECT_EQ(formTable->lastCreate, std::make_tuple(true, int16_t{0}, int16_t{0}));
    EXPECT_TRUE(appTable->vars.empty());
    // Without a form handle the current form's table is used.
    app_->currentForm = form;
    int16_t seven = 7;
    EXPECT_EQ(KVSETMEMVAR(appHandle_, 0, "qty", &seven, kBindShort, sizeof seven), 0);
    char text[8] = "";
    EXPECT_EQ(KVGETMEMVAR(appHandle_, form->handle, "qty", text, kBindChar, sizeof text), 0);
    EXPECT_STREQ(text, "7");
    // Each form has its own table, so the "qty" set in one form is unknown in the other.
    EXPECT_EQ(KVGETMEMVAR(appHandle_, other->handle, "qty", text, kBindChar, sizeof text), kNoVariable);
    // "$" names go to the application whatever the form.
    EXPECT_EQ(KVCREATEMEMVAR(appHandle_, form->handle, "$shared", kBindChar), 0);
    EXPECT_EQ(appTable->vars.count("$SHARED"), 1u);
    EXPECT_EQ(formTable->vars.count("$SHARED"), 0u);
}

TEST_F(MemVarExportTest, HandlesAndNamesAreChecked) {
    TestForm* form = AddForm("frm");
    int32_t v = 1;
    char buffer[8];
    struct Case {
        RtHandle app;
        RtHandle form;
        const char* name;
        int16_t expected;
    };
    // A live handle of the wrong kind. Used as application or as form it must be refused just like
    // a handle that does not exist.
    RtHandle stream = Create("s");
    // The form handle is checked even for a "$" name, which would go to the application anyway; a
    // null name gives -1 with or without a form.
    const Case cases[] = {
        {appHandle_ + 1, 0, "$x", kRtErrBadAppHandle},
        {stream, 0, "$x", kRtErrBadAppHandle},
        {appHandle_, form->handle + 1, "$x", kRtErrBadHandleSetCurrentForm},
        {appHandle_, stream, "x", kRtErrBadHandleSetCurrentForm},
        {appHandle_, 0, nullptr, -1},
        {appHandle_, form->handle, nullptr, -1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(KVCREATEMEMVAR(k.app, k.form, k.name, kBindLong), k.expected);
        EXPECT_EQ(KVSETMEMVAR(k.app, k.form, k.name, &v, kBindLong, sizeof v), k.expected);
        EXPECT_EQ(KVGETMEMVAR(k.app, k.form, k.name, buffer, kBindChar, sizeof buffer), k.expected);
        EXPECT_EQ(KVDELETEMEMVAR(k.app, k.form, k.name), k.expected);
    }
    // A refused call must not leave a variable behind in either table.
    EXPECT_TRUE(Table(app_->memVars)->vars.empty());
    EXPECT_TRUE(Table(form->memVars)->vars.empty());
    // No application for the calling task at all.
    ASSERT_EQ(KVDISCONNECT(appHandle_), 0);
    // Application handle 0 stands for the calling task's application, and after the disconnect
    // there is none to find.
    EXPECT_EQ(KVSETMEMVAR(0, 0, "$x", &v, kBindLong, sizeof v), kRtErrBadAppHandle);
}

// Without the action lists' tables in the seam, the exports have nowhere to work.
class NoMemVarTableTest : public ExportTest {
protected:
    void SetUp() override {
        saved_ = ActionServices().newMemVarTable;
        // With no factory during setup the application ends up with a null memVars, which the test
        // asserts before it calls the exports.
        ActionServices().newMemVarTable = nullptr;
        ExportTest::SetUp();
    }
    void TearDown() override {
        ExportTest::TearDown();
        ActionServices().newMemVarTable = saved_;
    }
    std::unique_ptr<RtMemVarTable> (*saved_)() = nullptr;
};

TEST_F(NoMemVarTableTest, MemVarsWithoutAVariableTableAreUnimplemented) {
    ASSERT_EQ(app_->memVars, nullptr);
    int32_t v = 1;
    EXPECT_EQ(KVSETMEMVAR(appHandle_, 0, "$x", &v, kBindLong, sizeof v), kRtErrUnimplemented);
    // Handle 0 still finds the task's application here, so the answer is the unimplemented code
    // and not a bad-handle one.
    EXPECT_EQ(KVCREATEMEMVAR(0, 0, "$x", kBindLong), kRtErrUnimplemented);
}

}  // namespace
}  // namespace exporttest
