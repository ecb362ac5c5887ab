// The mapping of generic type names onto a data source's types, the CREATE
// TABLE rewrite and the identifier helpers.
#include <gtest/gtest.h>

#include "type_map.h"

using namespace narvel;

namespace {

// A source with CHAR (254, one parameter), VARCHAR (2000), SMALLINT (5),
// INTEGER (10), DECIMAL with two parameters and a TIMESTAMP.
CTypeMap Source() {
    // The sizes set the points where the mapping moves on: a number of 4 digits finds SMALLINT,
    // one of 5 to 10 INTEGER and one of 11 to 15 DECIMAL.
    CTypeMap map;
    map.Add("CHAR", 1, 254, "length");
    map.Add("VARCHAR", 12, 2000, "max length");
    map.Add("SMALLINT", 5, 5, "");
    map.Add("INTEGER", 4, 10, "");
    map.Add("DECIMAL", 3, 15, "precision,scale");
    map.Add("TIMESTAMP", 11, 19, "");
    return map;
}

TEST(TypeMapTest, RecordsAndLookups) {
    CTypeMap map = Source();
    CTypeInfo t;
    // Names are matched without regard to case, and the record holds the generic name beside the
    // source's own: "character" finds CHAR.
    ASSERT_TRUE(map.FindByGenericName("character", &t));
    EXPECT_EQ(t.typeName, "CHAR");
    // The kind is 2 for a single parameter, 1 for precision with scale and 0 for none, as the
    // three records checked here show.
    EXPECT_EQ(t.paramKind, 2);
    EXPECT_EQ(t.size, 254);
    EXPECT_EQ(t.genericName, "Character");
    ASSERT_TRUE(map.FindByName("decimal", &t));
    EXPECT_EQ(t.paramKind, 1);
    ASSERT_TRUE(map.FindBySqlType(4, &t));
    EXPECT_EQ(t.typeName, "INTEGER");
    EXPECT_EQ(t.paramKind, 0);
    CTypeInfo untouched;
    untouched.typeName = "keep";
    // A lookup that finds nothing returns false and leaves the caller's record as it was.
    EXPECT_FALSE(map.FindByName("VARCHAR2", &untouched));
    EXPECT_FALSE(map.FindBySqlType(-4, &untouched));
    EXPECT_EQ(untouched.typeName, "keep");
    // Only the first ten characters of the parameters count.
    CTypeMap cut;
    // "precisions" already fills the ten characters, so the comma is not seen and the type counts
    // as having one parameter. With "precision,scale" the comma is the tenth character and the
    // kind is 1.
    cut.Add("X", 3, 10, "precisions,scale");
    ASSERT_TRUE(cut.FindByName("X", &t));
    EXPECT_EQ(t.paramKind, 2);
    map.RemoveAll();
    EXPECT_TRUE(map.Types().empty());
}

TEST(TypeMapTest, MapTypeTriesTheCandidatesInOrder) {
    CTypeMap map = Source();
    // With neither character nor integer types, this source shows the later candidates: Integer
    // falls to DOUBLE, while Character finds nothing.
    CTypeMap numericOnly;
    numericOnly.Add("DOUBLE", 8, 15, "");
    numericOnly.Add("NUMBER", 2, 38, "precision,scale");
    struct Case {
        const CTypeMap* map;
        const char* generic;
        int32_t size;
        int16_t scale;
        const char* expected;  // null: -1
    };
    // A character size equal to the limit still fits: 254 stays CHAR, 300 needs VARCHAR, and 3000
    // exceeds both and fails. The last candidate for a number may be taken whatever its size, as
    // with 40 digits, which are too many for NUMBER's 38 and end at DOUBLE's 15.
    const Case cases[] = {
        {&map, "Character", 300, 0, "VARCHAR"},
        {&map, "Character", 254, 0, "CHAR"},
        {&map, "Character", 3000, 0, nullptr},
        {&map, "Varchar", 40, 0, "VARCHAR"},
        {&map, "Numeric", 4, 0, "SMALLINT"},
        {&map, "Numeric", 5, 0, "INTEGER"},  // SMALLINT's 5 is not greater than 5
        {&map, "Numeric", 10, 0, "INTEGER"},
        {&map, "Numeric", 11, 0, "DECIMAL"},
        {&map, "Numeric", 4, 2, "DECIMAL"},  // with a scale no integer type is tried
        {&map, "decimal", 16, 2, "CHAR"},
        {&map, "Integer", 0, 0, "INTEGER"},
        {&map, "Smallint", 0, 0, "SMALLINT"},
        {&map, "Float", 0, 0, "DECIMAL"},
        {&map, "Date", 0, 0, "TIMESTAMP"},
        {&map, "Time", 0, 0, "CHAR"},
        {&map, "Bit", 0, 0, "CHAR"},
        {&map, "BigInt", 0, 0, nullptr},
        {&map, "VARCHAR2", 10, 0, nullptr},
        {&numericOnly, "Integer", 0, 0, "DOUBLE"},
        {&numericOnly, "Smallint", 0, 0, "DOUBLE"},
        {&numericOnly, "Numeric", 4, 0, "NUMBER"},
        {&numericOnly, "Numeric", 40, 0, "DOUBLE"},
        {&numericOnly, "Character", 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        CTypeInfo t;
        int16_t rc = c.map->MapType(c.generic, c.size, c.scale, &t);
        if (c.expected) {
            // Any value from 0 up counts as success; the type chosen comes back in t.
            EXPECT_GE(rc, 0) << c.generic << " " << c.size;
            EXPECT_EQ(t.typeName, c.expected) << c.generic << " " << c.size << "," << c.scale;
        } else {
            EXPECT_EQ(rc, -1) << c.generic << " " << c.size;
        }
    }
}

TEST(TypeMapTest, CreateTableRewrites) {
    CTypeMap map = Source();
    CTypeMap withNumeric = Source();
    // Gives the source a type with Numeric's own SQL type, which is then preferred: Numeric(4)
    // stays NUMERIC(4) instead of becoming SMALLINT.
    withNumeric.Add("NUMERIC", 2, 30, "precision,scale");
    CreateTableContext plain{&map, "", "psqlodbcw.so", true};
    // Differs from plain in the driver's name alone. For this driver NOT NULL is dropped, the
    // blanks before commas and the closing bracket go, and a statement without its closing bracket
    // is refused.
    CreateTableContext simba{&map, "", "simba.dll", true};
    // With a quote character the name "My Table" is kept in quotes; with none, as in plain, it is
    // turned into My_Table.
    CreateTableContext quoted{&map, "\"", "sqlite3odbc.so", true};
    CreateTableContext numeric{&withNumeric, "", "x", true};
    CreateTableContext off{&map, "", "x", false};
    struct Case {
        const CreateTableContext* context;
        const char* statement;
        const char* expected;  // null: sent as written
    };
    // The rewrite is all or nothing: one unknown type, a parameter that is not a number or a table
    // name with a dot or an underscore leaves the whole statement as written.
    const Case cases[] = {
        {&plain, "CREATE TABLE t (a Integer, b Character(10))", "CREATE TABLE t ( a INTEGER ,b CHAR(10) )"},
        {&simba, "CREATE TABLE t (a Integer, b Character(10))", "CREATE TABLE t ( a INTEGER,b CHAR(10))"},
        {&simba, "create table t (a Integer NOT NULL, b Character(10) not null)",
         "CREATE TABLE t ( a INTEGER,b CHAR(10))"},
        {&simba, "CREATE TABLE t (a Integer", nullptr},
        {&plain, "CREATE TABLE t (a Integer", "CREATE TABLE t ( a INTEGER"},
        {&plain, "CREATE TABLE t (a Integer NOT NULL, b Varchar(40))",
         "CREATE TABLE t ( a INTEGER NOT NULL ,b VARCHAR(40) )"},
        // A native type of the generic type's own SQL type is taken without a size test.
        {&plain, "CREATE TABLE t (c Character(300))", "CREATE TABLE t ( c CHAR(300) )"},
        {&plain, "CREATE TABLE t (n Numeric(4))", "CREATE TABLE t ( n SMALLINT )"},
        {&numeric, "CREATE TABLE t (n Numeric(4))", "CREATE TABLE t ( n NUMERIC(4) )"},
        {&numeric, "CREATE TABLE t (n Numeric(8,2), d Decimal)", "CREATE TABLE t ( n NUMERIC(8,2) ,d DECIMAL )"},
        {&quoted, "CREATE TABLE \"My Table\" (\"a b\" Integer)", "CREATE TABLE \"My Table\" ( \"a b\" INTEGER )"},
        {&plain, "CREATE TABLE \"My Table\" (a Integer)", "CREATE TABLE My_Table ( a INTEGER )"},
        {&plain, "CREATE TABLE t (a VARCHAR2(10))", nullptr},
        {&plain, "CREATE TABLE owner.t (a Integer)", nullptr},
        {&plain, "CREATE TABLE my_t (a Integer)", nullptr},
        {&plain, "CREATE TABLE t (a Character(x))", nullptr},
        {&plain, "CREATE TABLE t (a Character(10)", "CREATE TABLE t ( a CHAR(10)"},
        {&plain, "CREATE TABLE t (a Character(10 x))", nullptr},
        {&plain, "CREATE TABLE t (a BigInt)", nullptr},
        {&plain, "CREATE VIEW v AS SELECT 1", nullptr},
        {&plain, "CREATE TABLE t (table Integer)", nullptr},
        {&off, "CREATE TABLE t (a Integer)", nullptr},
    };
    for (const Case& c : cases) {
        std::string out;
        int16_t rc = BuildCreateTable(*c.context, c.statement, &out);
        // 1 means that out holds the new statement, -1 that the original is to be sent. On an
        // unexpected rewrite the message shows what was produced.
        if (c.expected) {
            EXPECT_EQ(rc, 1) << c.statement;
            EXPECT_EQ(out, c.expected) << c.statement;
        } else {
            EXPECT_EQ(rc, -1) << c.statement << " gave " << out;
        }
    }
}

TEST(TypeMapTest, IdentifierHelpers) {
    // The name is split at the dot and each part quoted by itself, since quotes around the whole
    // would make a single name with a dot in it.
    EXPECT_EQ(QuoteQualifiedName("a.b", "\""), "\"a\".\"b\"");
    EXPECT_EQ(QuoteQualifiedName("t", "`"), "`t`");
    EXPECT_EQ(QuoteQualifiedName("a.b", ""), "a.b");
    EXPECT_EQ(MakeIdentifier("My Table-1.x"), "My_Table_1_x");
    // A byte above 127 becomes an underscore like a blank or a dash does. The escape ends before
    // the t, which is not a hexadecimal digit.
    EXPECT_EQ(MakeIdentifier("\xe4t"), "_t");
    std::string text = "CHAR   ";
    TrimTrailingBlanks(&text);
    EXPECT_EQ(text, "CHAR");
    text = "   ";
    // With nothing but blanks the trimming has to stop at the start of the string and leave it
    // empty.
    TrimTrailingBlanks(&text);
    EXPECT_EQ(text, "");
}

}  // namespace
