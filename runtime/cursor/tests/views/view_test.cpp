// Views over a select cursor on SQLite through ODBC. The rows a view shows are
// compared with the equivalent SQL over the same table; changes are checked in
// the database through a second connection.
#include <sstream>
#include <string>
#include <vector>

#include "cursor_changes.h"
#include "kvlib/streams.h"
#include "kvrttest/cursor_db.h"
#include "signals.h"
#include "view_stream.h"

namespace cursortest {
namespace {

// Builds a parent cursor and views over a small table, drives both through the same action codes
// and compares the rows they show with SQL run on the same data. The tests open the parent first,
// then build a view that finds it by name. Rows and RowText turn a stream into joined strings, and
// Sql gives database rows the same form, so the two sides compare as plain vectors. Changes are
// made on the parent, on the view or behind both through direct_, and the test then checks that
// the others follow. Reading moves the current record, so a test that needs a position fetches it
// explicitly.
constexpr uint32_t kAll = kAccUpdate | kAccInsert | kAccDelete | kAccBrowse;

class ViewTest : public CursorDbTest {
protected:
    // The rows go in before Attach and are the same for each test. A test that needs other data
    // changes the table afterwards.
    void SetUp() override {
        CursorDbTest::SetUp();
        // In SQLite an INTEGER PRIMARY KEY is the row's own key, so a plain scan returns the rows
        // by id. The tests rely on this: record 3 of the unfiltered parent is the row with id 3,
        // fig.
        ASSERT_TRUE(direct_->Exec("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(40), amount INTEGER)"));
        const char* rows[] = {"1,'pear',70",   "2,'apple',20", "3,'fig',90",  "4,'banana',55",
                              "5,'cherry',10", "6,'kiwi',65",  "7,'date',40", "8,'mango',80"};
        for (const char* r : rows) ASSERT_TRUE(direct_->Exec(std::string("INSERT INTO items VALUES (") + r + ")"));
        Attach();
    }

    // The parent: a browse cursor over the table, opened.
    CSqlCursor* Parent(uint32_t access = kAll, const char* name = "p") {
        CSqlCursor* c = NewCursor(name);
        // The select has no ORDER BY, so its order is that of the table scan. Column numbers used
        // on the parent follow this list: 1 is id, 2 is name, 3 is amount.
        EXPECT_EQ(c->BuildCursor("select id, name, amount from items", kCursorSelect, "main", access, nullptr, nullptr),
                  0);
        int16_t opened = Act(c, KVACT_OPEN);
        // An open over an empty table reports kEndOfData, which is accepted because two tests work
        // with a parent that has no rows.
        EXPECT_TRUE(opened == 0 || opened == kEndOfData) << opened;
        return c;
    }
    CCursorView* NewView(const char* name = "v") {
        auto* v = dynamic_cast<CCursorView*>(NewStream(name, kStreamCursorView));
        // A helper that returns a value can't use the ASSERT macros, which need a void function. A
        // failure is recorded here and the pointer goes back to the test as it is.
        EXPECT_NE(v, nullptr);
        return v;
    }
    // A view built over "p" with `columns` and opened with `openText`.
    CCursorView* View(const char* columns, const char* openText, const char* name = "v", uint32_t access = kAll) {
        // Build must come before the open, which needs the column list and the parent. A null
        // `openText` opens the view without filter, sort or synchronising.
        CCursorView* v = NewView(name);
        EXPECT_EQ(v->Build(columns, 0, "p", access, nullptr, nullptr), 0);
        EXPECT_EQ(Act(v, KVACT_OPEN, openText), 0);
        return v;
    }
    // The row files of `streams` put on disk (a row file is made when its
    // first bytes have to reach it), so that they can be counted there.
    static void OnDisk(std::initializer_list<CSqlCursor*> streams) {
        for (CSqlCursor* s : streams) EXPECT_EQ(s->RowFile()->FlushFiles(), 0);
    }
    // What lParam and wParam carry depends on the action. A fetch takes the record in lParam and
    // the direction in wParam, so (3, kFetchAbsolute) goes to record 3; a set-value takes the
    // column in wParam, so (0, 2) sets column 2.
    static int16_t Act(CSqlCursor* s, int16_t code, const char* text = nullptr, int32_t lParam = 0, int16_t wParam = 0,
                       int32_t* result = nullptr) {
        int32_t local = 0;
        // The stream takes its result pointer in third place while this helper has it last, so
        // that most callers can leave it out and get the local one.
        return s->Act(code, text, result ? result : &local, lParam, wParam);
    }
    static std::string RowText(CSqlCursor* s) {
        std::string row;
        // Columns count from 1. A view row with the values figs and 91 becomes "figs|91".
        for (int16_t i = 1; i <= s->GetColumnCount(); ++i) row += (i > 1 ? "|" : "") + Value(s, i);
        return row;
    }
    // Every row of the stream, from the first.
    static std::vector<std::string> Rows(CSqlCursor* s) {
        std::vector<std::string> out;
        // Any negative code ends the walk, an error as well as the end of the data. An error
        // midway therefore shows up as missing rows in the comparison, not as a failure here.
        for (int16_t rc = Act(s, KVACT_FETCH, nullptr, 0, kFetchFirst); rc >= 0;
             rc = Act(s, KVACT_FETCH, nullptr, 0, kFetchNext)) {
            out.push_back(RowText(s));
        }
        return out;
    }
    std::vector<std::string> Sql(const std::string& query) {
        std::vector<std::string> out;
        for (const kvtest::Row& r : direct_->Query(query)) {
            std::string row;
            // A database NULL becomes an empty string, so this comparison can't tell it from ''.
            // That suits own view columns, which are compared with a selected ''.
            for (size_t i = 0; i < r.size(); ++i) row += (i ? "|" : "") + r[i].value_or("");
            out.push_back(row);
        }
        return out;
    }
    static std::vector<std::string> Names(CSqlCursor* s) {
        std::vector<std::string> out;
        for (int16_t i = 1; i <= s->GetColumnCount(); ++i) out.push_back(s->GetColumn(i)->name);
        return out;
    }
};

using Strings = std::vector<std::string>;

TEST_F(ViewTest, StarOrAnEmptyListGivesTheParentsColumns) {
    CSqlCursor* p = Parent();
    // Each pass deletes its view at the end, which lets the next pass use the name "v" again.
    for (const char* list : {"*", "", "   "}) {
        CCursorView* v = View(list, nullptr, "v");
        EXPECT_EQ(Names(v), Strings({"id", "name", "amount"})) << '"' << list << '"';
        for (int16_t i = 1; i <= 3; ++i) {
            CColumn* mine = v->GetColumn(i);
            CColumn* theirs = p->GetColumn(i);
            EXPECT_EQ(mine->sqlType, theirs->sqlType);
            EXPECT_EQ(mine->precision, theirs->precision);
            EXPECT_EQ(mine->bufferSize, theirs->bufferSize);
            EXPECT_EQ(mine->displaySize, theirs->displaySize);
            // The mapping is the identity here because the view takes the parent's columns in
            // their order.
            EXPECT_EQ(v->SourceColumnOf(i), i);
        }
        EXPECT_EQ(v->ownColumnCount, 0);
        EXPECT_EQ(v->cursorKind, kCursorMemory);
        EXPECT_EQ(v->kindCode, kStreamCursorView);
        EXPECT_EQ(std::string(v->typeText, 5), "ODcAV");
        EXPECT_EQ(v->IsViewObject(), 0);
        EXPECT_EQ(Rows(v), Sql("SELECT id, name, amount FROM items ORDER BY id"));
        ASSERT_EQ(app_->DeleteDataStream(v), 0);
    }
}

TEST_F(ViewTest, NamesNumbersAndOwnColumns) {
    Parent();
    // The list mixes the three kinds of entry: amount is a parent column by name, note is unknown
    // to the parent and becomes an own column, and 2 picks the parent's second column, name. The
    // sources are therefore 3, 0 and 2, where 0 marks an own column.
    CCursorView* v = View("amount, note, 2", nullptr);
    EXPECT_EQ(Names(v), Strings({"amount", "note", "name"}));
    EXPECT_EQ(v->SourceColumnOf(1), 3);
    EXPECT_EQ(v->SourceColumnOf(2), 0);
    EXPECT_EQ(v->SourceColumnOf(3), 2);
    EXPECT_EQ(v->ownColumnCount, 1);
    CColumn* own = v->GetColumn(2);
    EXPECT_EQ(own->precision, 63u);
    EXPECT_EQ(own->displaySize, 63);
    EXPECT_EQ(own->scale, 0);
    EXPECT_EQ(own->bufferSize, 80);
    // The own column reads as empty in each row, which the constant '' stands for on the SQL side.
    EXPECT_EQ(Rows(v), Sql("SELECT amount, '', name FROM items ORDER BY id"));
    // An own column's value lives only in the record buffer: read back, it is empty.
    ASSERT_EQ(Act(v, KVACT_SET_VALUE, "remark", 0, 2), 0);
    ASSERT_EQ(Act(v, KVACT_FETCH, nullptr, 1, kFetchAbsolute), 0);
    EXPECT_EQ(Value(v, 2), "");
    OnDisk({v});
    EXPECT_EQ(TempFiles("VwD").size(), 1u) << "own columns give the view a delta file";
    // The delta file lives as long as the view is open, so closing must remove it.
    ASSERT_EQ(Act(v, KVACT_CLOSE), 0);
    EXPECT_TRUE(TempFiles("VwD").empty());
}

TEST_F(ViewTest, BuildErrors) {
    CSqlCursor* p = Parent();
    // This cursor is built without browse access and is not opened. It serves as a parent that has
    // to be refused.
    NewCursor("nobrowse")->BuildCursor("select id from items", kCursorSelect, "main", 0, nullptr, nullptr);
    // An open view, used below to show that a view can't be the parent of another view.
    View("*", nullptr, "inner");
    struct Case {
        const char* columns;
        const char* parent;
        int16_t expected;
    };
    // Names are compared without regard to case, for own columns too, as "note, Note" shows. A
    // number counts as the column it picks: "2, name" repeats name. The parent has three columns,
    // so 4 is already out of range.
    const Case cases[] = {
        {"name, name", "p", kErrViewNameRepeated},
        {"name, NAME", "p", kErrViewNameRepeated},
        {"note, Note", "p", kErrViewNameRepeated},
        {"2, name", "p", kErrViewNameRepeated},
        {",name", "p", kErrViewNameIllegal},
        {"name,,amount", "p", kErrViewNameIllegal},
        {"''", "p", kErrViewNameEmpty},
        {"name, \"   \"", "p", kErrViewNameEmpty},
        {"4", "p", kErrViewNumberRange},
        {"name, 99999999", "p", kErrViewNumberRange},
        {"name amount", "p", kErrViewNoComma},
        {"name", "", kErrEmptyStatement},
        {"name", nullptr, kErrEmptyStatement},
        {"name", "nosuch", kErrEmptyStatement},
        {"name", "nobrowse", kErrEmptyStatement},
        {"name", "inner", kErrEmptyStatement},
    };
    // One view object goes through all the cases, so each build also has to cope with what the
    // failed one before it left behind.
    CCursorView* v = NewView("b");
    for (const Case& k : cases) {
        EXPECT_EQ(v->Build(k.columns, 0, k.parent, kAll, nullptr, nullptr), k.expected)
            << k.columns << " over " << (k.parent ? k.parent : "(null)");
        // The test doesn't fix whether a failed build leaves an earlier one in force. It requires
        // that the open agrees with preparedFlag: success when it is set, otherwise
        // kErrBeforeBuild.
        EXPECT_EQ(Act(v, KVACT_OPEN), v->preparedFlag ? 0 : kErrBeforeBuild);
    }
    // The last good build is usable.
    ASSERT_EQ(v->Build("3, 1", 0, "p", kAll, nullptr, nullptr), 0);
    EXPECT_EQ(Names(v), Strings({"amount", "id"}));
    EXPECT_EQ(v->parent, p);
}

TEST_F(ViewTest, AViewHasNoAccessItsParentLacks) {
    // The parent allows insert but neither update nor delete, and has no query events. The view
    // asks for all of these, so insert is the one change right both sides share.
    Parent(kAccBrowse | kAccInsert);
    CCursorView* v = NewView();
    ASSERT_EQ(v->Build("*", 0, "p", kAccUpdate | kAccInsert | kAccDelete | kAccQueryEvents, nullptr, nullptr), 0);
    EXPECT_EQ(v->accessMode & kAccChangeBits, kAccInsert);
    EXPECT_TRUE(v->accessMode & kAccBrowse) << "a view always browses";
    EXPECT_FALSE(v->accessMode & kAccQueryEvents) << "nor has high bits its parent lacks";
    ASSERT_EQ(Act(v, KVACT_OPEN), 0);
    // The view is put on a record first, so the refused update is down to access and not to a
    // missing position.
    ASSERT_EQ(Act(v, KVACT_FETCH, nullptr, 0, kFetchFirst), 0);
    EXPECT_EQ(Act(v, KVACT_UPDATE), kErrNoUpdateAccess);
    EXPECT_EQ(v->synchronise, 0);
    // The build's bit 0x40 asks for synchronising.
    ASSERT_EQ(v->Build("*", 0, "p", kAccSynchronise, nullptr, nullptr), 0);
    EXPECT_EQ(v->synchronise, 1);
}

TEST_F(ViewTest, TheOpenTextFiltersAndSortsLikeSql) {
    Parent();
    struct Case {
        const char* openText;
        const char* sql;
    };
    // Outer braces group filter and sort into the first item of the text; without them the first
    // item is the filter alone. In a sort entry, d after the name means descending and a number
    // limits the compared length: {name,3} sorts by the first three characters. No two of the
    // names share those, so there are no ties to order.
    const Case cases[] = {
        {"{{amount > 50},{name}}", "WHERE amount > 50 ORDER BY name"},
        {"{amount > 50}", "WHERE amount > 50 ORDER BY id"},
        // The second item of the open text is the synchronise switch, not a sort list.
        {"{amount > 50},{name}", "WHERE amount > 50 ORDER BY id"},
        {"amount <= 40", "WHERE amount <= 40 ORDER BY id"},
        {"{{},{amount,d}}", "ORDER BY amount DESC"},
        {"{{amount > 10},{name,3}}", "WHERE amount > 10 ORDER BY substr(name, 1, 3)"},
        {"", "ORDER BY id"},
    };
    int n = 0;
    for (const Case& k : cases) {
        // The views of earlier cases stay open, so each case needs a name of its own.
        CCursorView* v = View("id, name, amount", k.openText, ("v" + std::to_string(++n)).c_str());
        EXPECT_EQ(Rows(v), Sql(std::string("SELECT id, name, amount FROM items ") + k.sql)) << k.openText;
        // Checked after Rows has read to the end. The count covers the rows that passed the
        // filter, not the parent records looked at: 5 of 8 for amount > 50.
        EXPECT_EQ(v->recordsRead, static_cast<int32_t>(Sql(std::string("SELECT id FROM items ") + k.sql).size()));
    }
    CCursorView* v = NewView("bad");
    ASSERT_EQ(v->Build("*", 0, "p", kAll, nullptr, nullptr), 0);
    // An open takes everything from its text, so a nonzero parameter is refused.
    EXPECT_EQ(Act(v, KVACT_OPEN, "", 1, 0), kErrOpenParams);
    // An unknown sort column makes the open fail, and the view must then be closed with no sort
    // file left over.
    EXPECT_EQ(Act(v, KVACT_OPEN, "{{},{nosuch}}"), kErrSortColumnNotFound);
    EXPECT_FALSE(v->IsOpen());
    EXPECT_TRUE(TempFiles("srt").empty());
}

TEST_F(ViewTest, ASortedViewOverAnEmptyParentDoesNotOpen) {
    ASSERT_TRUE(direct_->Exec("DELETE FROM items"));
    Parent();
    CCursorView* v = NewView();
    ASSERT_EQ(v->Build("*", 0, "p", kAll, nullptr, nullptr), 0);
    // The sort pass finds no record, and the open passes on kEndOfData. View() would count that as
    // a failure, which is why the test builds and opens by hand.
    EXPECT_EQ(Act(v, KVACT_OPEN, "{{},{name}}"), kEndOfData);
    EXPECT_EQ(Act(v, KVACT_OPEN, "{amount > 1}"), 0) << "an unsorted one opens without rows";
    EXPECT_EQ(Rows(v), Strings{});
}

TEST_F(ViewTest, TSynchronisesWithTheParentsCurrentRecord) {
    CSqlCursor* p = Parent();
    ASSERT_EQ(Act(p, KVACT_FETCH, nullptr, 3, kFetchAbsolute), 0);
    // The first item is empty, so there is no filter, and the second switches synchronising on.
    // The view starts on record 3, where the parent stands, instead of its first row.
    CCursorView* v = View("name", ",T");
    EXPECT_EQ(v->synchronise, 1);
    EXPECT_EQ(v->currentRecord, 3);
    EXPECT_EQ(Value(v, 1), "fig");
    // The view moves the parent with it ...
    ASSERT_EQ(Act(v, KVACT_FETCH, nullptr, 0, kFetchNext), 0);
    EXPECT_EQ(p->currentRecord, 4);
    EXPECT_EQ(Value(p, 2), "banana");
    // ... and follows the parent.
    ASSERT_EQ(Act(p, KVACT_FETCH, nullptr, 7, kFetchAbsolute), 0);
    EXPECT_EQ(v->currentRecord, 7);
    EXPECT_EQ(Value(v, 1), "date");

    // A sorted view moves the parent to the record its row came from.
    CCursorView* sorted = View("name", "{{},{name}},t", "sorted");
    ASSERT_EQ(Act(sorted, KVACT_FETCH, nullptr, 1, kFetchAbsolute), 0);
    EXPECT_EQ(Value(sorted, 1), "apple");
    EXPECT_EQ(p->currentRecord, 2);

    // Any other second item leaves it off.
    CCursorView* plain = View("name", "{},X", "plain");
    EXPECT_EQ(plain->synchronise, 0);
    // The parent stands on record 2 at this point, yet the view starts on its own first row.
    EXPECT_EQ(plain->currentRecord, 1);
}

TEST_F(ViewTest, DeleteThroughTheViewDeletesTheParentsRecordAndTheRow) {
    CSqlCursor* p = Parent();
    CCursorView* v = View("id, name", "{{amount > 50},{name}}");
    // The filter and sort give banana, fig, kiwi, mango, pear, so row 2 is fig with id 3.
    ASSERT_EQ(Act(v, KVACT_FETCH, nullptr, 2, kFetchAbsolute), 0);
    EXPECT_EQ(Value(v, 2), "fig");
    ASSERT_EQ(Act(v, KVACT_DELETE), 0);
    EXPECT_EQ(Sql("SELECT id FROM items WHERE id = 3"), Strings{}) << "the database row is gone";
    EXPECT_EQ(Rows(p), Sql("SELECT id, name, amount FROM items ORDER BY id"));
    EXPECT_EQ(Rows(v), Sql("SELECT id, name FROM items WHERE amount > 50 ORDER BY name"));

    // The parent refuses: the view keeps its row and returns the parent's error.
    ASSERT_TRUE(direct_->Exec(
        "CREATE TRIGGER keep BEFORE DELETE ON items WHEN old.id = 8 BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    // With fig gone the view holds banana, kiwi, mango, pear. Row 3 is now mango, id 8, the one
    // row the trigger protects.
    ASSERT_EQ(Act(v, KVACT_FETCH, nullptr, 3, kFetchAbsolute), 0);
    EXPECT_EQ(Value(v, 2), "mango");
    // The exact code comes from the driver's failure, so any negative value will do. What matters
    // is that the database, the view and the parent all still have the row.
    EXPECT_LT(Act(v, KVACT_DELETE), 0);
    EXPECT_EQ(Sql("SELECT name FROM items WHERE id = 8"), Strings{"mango"});
    EXPECT_EQ(Rows(v), Sql("SELECT id, name FROM items WHERE amount > 50 ORDER BY name"));
    EXPECT_EQ(Rows(p), Sql("SELECT id, name, amount FROM items ORDER BY id"));
}

TEST_F(ViewTest, ADeleteOnTheParentRemovesTheViewsRow) {
    CSqlCursor* p = Parent();
    CCursorView* v = View("name, amount", "{amount > 50}");
    // Record 6 is kiwi with amount 65, which passes the view's filter. Its deletion takes the view
    // from five rows to four.
    ASSERT_EQ(Act(p, KVACT_FETCH, nullptr, 6, kFetchAbsolute), 0);
    ASSERT_EQ(Act(p, KVACT_DELETE), 0);
    EXPECT_EQ(Rows(v), Sql("SELECT name, amount FROM items WHERE amount > 50 ORDER BY id"));
    EXPECT_EQ(v->recordsRead, 4);
}

TEST_F(ViewTest, AnUpdateOfTheParentUpdatesTheViewsRow) {
    CSqlCursor* p = Parent();
    CCursorView* v = View("name, amount", "{{amount > 50},{name}}");
    // Reads the view to the end first, so that it already holds a row for banana when the parent
    // changes it.
    ASSERT_EQ(Rows(v).size(), 5u);
    ASSERT_EQ(Act(p, KVACT_FETCH, nullptr, 4, kFetchAbsolute), 0);
    // A longer value moves the parent's row within its data file.
    ASSERT_EQ(Act(p, KVACT_SET_VALUE, "banana split with cream", 0, 2), 0);
    ASSERT_EQ(Act(p, KVACT_UPDATE_CURRENT), 0);
    EXPECT_EQ(Sql("SELECT name FROM items WHERE id = 4"), Strings{"banana split with cream"});
    // The new name still sorts before fig, so the changed row stays the view's first.
    ASSERT_EQ(Act(v, KVACT_FETCH, nullptr, 1, kFetchAbsolute), 0);
    EXPECT_EQ(RowText(v), "banana split with cream|55");

    // And an update through the view reaches the parent and the database.
    ASSERT_EQ(Act(v, KVACT_FETCH, nullptr, 2, kFetchAbsolute), 0);
    EXPECT_EQ(Value(v, 1), "fig");
    // Column numbers are those of the view: 1 and 2 here are the parent's columns 2 and 3. The new
    // name figs still sorts between banana and kiwi, so the same row is found at 2 again below.
    ASSERT_EQ(Act(v, KVACT_SET_VALUE, "figs", 0, 1), 0);
    ASSERT_EQ(Act(v, KVACT_SET_VALUE, "91", 0, 2), 0);
    ASSERT_EQ(Act(v, KVACT_UPDATE_CURRENT), 0);
    EXPECT_EQ(Sql("SELECT name, amount FROM items WHERE id = 3"), Strings{"figs|91"});
    EXPECT_EQ(Rows(p), Sql("SELECT id, name, amount FROM items ORDER BY id"));
    ASSERT_EQ(Act(v, KVACT_FETCH, nullptr, 2, kFetchAbsolute), 0);
    EXPECT_EQ(RowText(v), "figs|91");
}

TEST_F(ViewTest, AnInsertOnTheParentReachesAViewThatReadAllItsRows) {
    CSqlCursor* p = Parent();
    CCursorView* v = View("id, name, amount", "{amount > 50}");
    // The view has to reach its end before the insert, as this test covers a view that has no more
    // parent records to read.
    ASSERT_EQ(Rows(v).size(), 5u);
    ASSERT_EQ(Act(p, KVACT_SET_VALUE, "9", 0, 1), 0);
    ASSERT_EQ(Act(p, KVACT_SET_VALUE, "quince", 0, 2), 0);
    ASSERT_EQ(Act(p, KVACT_SET_VALUE, "75", 0, 3), 0);
    ASSERT_EQ(Act(p, KVACT_INSERT_CURRENT), 0);
    EXPECT_EQ(Sql("SELECT name FROM items WHERE id = 9"), Strings{"quince"});
    // Quince has 75 and passes the filter, and its id 9 is the highest, so it belongs at the end
    // in both lists.
    EXPECT_EQ(Rows(v), Sql("SELECT id, name, amount FROM items WHERE amount > 50 ORDER BY id"));

    // And an insert through the view inserts into the parent and the database.
    ASSERT_EQ(Act(v, KVACT_SET_VALUE, "10", 0, 1), 0);
    ASSERT_EQ(Act(v, KVACT_SET_VALUE, "rowan", 0, 2), 0);
    ASSERT_EQ(Act(v, KVACT_SET_VALUE, "12", 0, 3), 0);
    ASSERT_EQ(Act(v, KVACT_INSERT_CURRENT), 0);
    EXPECT_EQ(Sql("SELECT id, name, amount FROM items WHERE id = 10"), Strings{"10|rowan|12"});
    EXPECT_EQ(Rows(p), Sql("SELECT id, name, amount FROM items ORDER BY id"));
    // The view shows the row it inserted, though its filter would not pass it.
    EXPECT_EQ(Rows(v).back(), "10|rowan|12");
}

TEST_F(ViewTest, ReopeningTheParentReopensTheView) {
    CSqlCursor* p = Parent();
    CCursorView* v = View("id, name", "{{amount > 50},{name}}");
    ASSERT_EQ(Act(v, KVACT_FETCH, nullptr, 3, kFetchAbsolute), 0);
    int16_t opened = v->openCount;
    // Both changes bypass the parent, which sees them when it runs its select again. Elder with 60
    // comes into the filtered set and kiwi, now at 5, drops out of it.
    ASSERT_TRUE(direct_->Exec("INSERT INTO items VALUES (11, 'elder', 60)"));
    ASSERT_TRUE(direct_->Exec("UPDATE items SET amount = 5 WHERE id = 6"));
    ASSERT_EQ(Act(p, KVACT_CLOSE), 0);
    ASSERT_EQ(Act(p, KVACT_OPEN), 0);
    EXPECT_TRUE(v->IsOpen());
    // The close and open of the parent count as a single new open of the view.
    EXPECT_EQ(v->openCount, opened + 1);
    EXPECT_EQ(v->currentRecord, 1) << "the view starts again at its first row";
    EXPECT_EQ(Value(v, 2), "banana");
    EXPECT_EQ(Rows(v), Sql("SELECT id, name FROM items WHERE amount > 50 ORDER BY name"));
    OnDisk({p, v});
    EXPECT_EQ(TempFiles("dat").size(), 1u);
    // One index file belongs to the parent and one to the view. A higher count would mean that the
    // first open left files behind.
    EXPECT_EQ(TempFiles("idx").size(), 2u);
}

TEST_F(ViewTest, ASortedViewWhoseParentReopensEmptyCloses) {
    CSqlCursor* p = Parent();
    CCursorView* v = View("name", "{{},{name}}");
    ASSERT_TRUE(direct_->Exec("DELETE FROM items"));
    ASSERT_EQ(Act(p, KVACT_CLOSE), 0);
    EXPECT_EQ(Act(p, KVACT_OPEN), kEndOfData);
    EXPECT_FALSE(v->IsOpen()) << "the sort pass found no record";
    OnDisk({p, v});
    // The file left is the parent's, which stays open without rows. The view that closed must have
    // given up its own.
    EXPECT_EQ(TempFiles("idx").size(), 1u);
    EXPECT_EQ(Act(v, KVACT_FETCH, nullptr, 0, kFetchFirst), kErrNotOpen);
}

// The callback is a plain function with no place for test data, so it finds its list here. While
// this is null, events are dropped.
std::vector<std::pair<int16_t, intptr_t>>* gEvents = nullptr;

void RecordEvent(int16_t event, int32_t, int32_t, KVGENEVENT* record) {
    // The first argument is reached through a pointer into the event record, so its value is
    // copied while the callback runs.
    if (gEvents) gEvents->push_back({event, static_cast<intptr_t>(*static_cast<int32_t*>(record->argument1))});
}

TEST_F(ViewTest, QueryEventsOfOpenLastRecordAndClose) {
    // The parent needs the query-event bit as well, since a view loses high access bits that its
    // parent doesn't have.
    Parent(kAll | kAccQueryEvents);
    CCursorView* v = NewView();
    ASSERT_EQ(v->Build("name", 0, "p", kAll | kAccQueryEvents, nullptr, nullptr), 0);
    std::vector<std::pair<int16_t, intptr_t>> events;
    gEvents = &events;
    // Set before the open so that the pre-open event is caught.
    v->eventCallback = RecordEvent;
    ASSERT_EQ(Act(v, KVACT_OPEN, "{amount > 50}"), 0);
    // The rows themselves don't matter here. Reading past the last one is what raises the
    // last-record event.
    Rows(v);
    ASSERT_EQ(Act(v, KVACT_CLOSE), 0);
    // Cleared so that events raised after this point no longer go into the local list.
    gEvents = nullptr;
    // Counts the events that match in both code and first argument. For kEvAfterAction that
    // argument is the action, so the open is told apart from the fetches and the close.
    auto count = [&](int16_t event, intptr_t first) {
        int n = 0;
        for (const auto& e : events) n += e.first == event && e.second == first;
        return n;
    };
    EXPECT_EQ(count(kEvPreOpen, 100), 1);
    EXPECT_EQ(count(kEvLastRecord, 102), 1) << "once, though the dispatcher also sees the end";
    EXPECT_EQ(count(kEvClose, 101), 1);
    EXPECT_EQ(count(kEvAfterAction, KVACT_OPEN), 1);
}

TEST_F(ViewTest, EachViewAddsOneIndexFileOverTheSharedDataFile) {
    CSqlCursor* p = Parent();
    OnDisk({p});
    EXPECT_EQ(TempFiles("dat").size(), 1u);
    EXPECT_EQ(TempFiles("idx").size(), 1u);
    CCursorView* a = View("*", "{{},{name}}", "a");
    // The name mine is unknown to the parent and becomes an own column. That gives this view a
    // delta file, while the view "a" has none.
    CCursorView* b = View("name, mine", "{amount > 50}", "b");
    Rows(a);
    Rows(b);
    OnDisk({p, a, b});
    EXPECT_EQ(TempFiles("dat").size(), 1u) << "the views share the parent's data file";
    // One index each for the parent and the two views.
    EXPECT_EQ(TempFiles("idx").size(), 3u);
    EXPECT_EQ(TempFiles("VwD").size(), 1u);
    EXPECT_EQ(a->viewFile.dataFile, p->rowFilePtr->dataFile);
    // A sorted view closed before it read all its rows frees its sort file.
    CCursorView* c = View("*", "{{},{amount}}", "c");
    ASSERT_EQ(Act(a, KVACT_CLOSE), 0);
    ASSERT_EQ(Act(b, KVACT_CLOSE), 0);
    ASSERT_EQ(Act(c, KVACT_CLOSE), 0);
    // All three views are closed, so the remaining index is the parent's.
    EXPECT_EQ(TempFiles("idx").size(), 1u);
    EXPECT_TRUE(TempFiles("VwD").empty());
    EXPECT_TRUE(TempFiles("srt").empty());
    ASSERT_EQ(Act(p, KVACT_CLOSE), 0);
    for (const char* prefix : {"dat", "idx", "VwD", "srt"}) EXPECT_EQ(TempFiles(prefix), Strings{}) << prefix;
    // A view whose parent closed does not read through the closed file.
    EXPECT_EQ(Act(a, KVACT_OPEN), kErrFetchClosed);
}

TEST_F(ViewTest, ResetDestroyDumpAndPriority) {
    CSqlCursor* p = Parent();
    CCursorView* v = View("name, amount", "{amount > 50}");
    EXPECT_EQ(v->IsView(), 1);
    EXPECT_EQ(p->IsView(), 0);
    // Equal bind counts on both streams leave the kind of stream as the difference behind the two
    // priorities.
    p->bindCount = v->bindCount = 2;
    EXPECT_EQ(KVGETCURSPRIOR(p->handle), 30);
    EXPECT_EQ(KVGETCURSPRIOR(v->handle), 20);
    std::ostringstream dump;
    v->Dump(&dump, 1);
    EXPECT_NE(dump.str().find("------------- VIEW Data Stream ---- "), std::string::npos) << dump.str();
    EXPECT_NE(dump.str().find("\n filter = amount > 50\n sort = \n records, currency , curpos = 1 , 1 , 1"),
              std::string::npos)
        << dump.str();

    // Rebuilding the parent resets it, and the view with it.
    ASSERT_EQ(p->BuildCursor("select id from items", kCursorSelect, "main", kAll, nullptr, nullptr), 0);
    EXPECT_EQ(v->parent, nullptr);
    EXPECT_EQ(v->columnCount, 0);
    EXPECT_FALSE(v->IsOpen());
    EXPECT_EQ(Act(v, KVACT_OPEN), kErrBeforeBuild);
    EXPECT_EQ(TempFiles("idx").size(), 0u) << "the parent is not open; the view's index is gone";

    // The handle is copied first because the view object is gone after the delete. Looking it up
    // must then find nothing.
    RtHandle handle = v->handle;
    ASSERT_EQ(app_->DeleteDataStream(v), 0);
    EXPECT_EQ(RtHandleLookup(handle, kKindStream), nullptr);

    // Deleting the parent leaves its views without one.
    ASSERT_EQ(Act(p, KVACT_OPEN), 0);
    // The view takes its columns from the parent's new select, which has id alone.
    CCursorView* w = View("*", nullptr, "w");
    ASSERT_EQ(app_->DeleteDataStream(p), 0);
    EXPECT_EQ(w->parent, nullptr);
    EXPECT_FALSE(w->IsOpen());
    // The delete is made with both streams open, so it must close the view as well as the parent
    // for no file to remain.
    for (const char* prefix : {"dat", "idx"}) EXPECT_EQ(TempFiles(prefix), Strings{}) << prefix;
}

}  // namespace
}  // namespace cursortest
