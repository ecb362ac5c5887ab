// The handle table shared by all tasks, and the declaration of columns.
#include <string>
#include <vector>

#include "impexp_test_util.h"
#include "win/kernel.h"

namespace {
using namespace impexp_test;

// Checks the handle numbers that opens give out and the status codes for wrong arguments or calls
// out of order. Handles are slots of one table, numbered from 0, and tests that expect a certain
// number rely on the fixture's destructor having freed the slots of earlier tests. An export must
// be opened, given columns and then a value before a record can be written.
class ImpExpHandles : public ImpExpTest {};

TEST_F(ImpExpHandles, ThirtyOpensAndTheThirtyFirstFails) {
    std::vector<ImpExpHandle> handles;
    for (int i = 0; i < kImpExpMaxHandles; ++i) {
        ImpExpHandle h = 99;
        // The lowest free slot is taken, so the handle equals the loop count.
        ASSERT_EQ(CEXP_OPEN(Path("f" + std::to_string(i) + ".txt").c_str(), &h, IMPEXP_CDF, nullptr), 0) << i;
        EXPECT_EQ(h, i);
        handles.push_back(h);
    }
    ImpExpHandle h = 99;
    EXPECT_EQ(CEXP_OPEN(Path("extra.txt").c_str(), &h, IMPEXP_CDF, nullptr), IMPEXP_NO_HANDLE);
    // A failed open sets the handle to 0, which is also the first valid one, so only the return
    // code tells them apart.
    EXPECT_EQ(h, 0);
    // A freed slot is taken again by the next open.
    ASSERT_EQ(CIMPEXP_CLOSE(handles[7]), 0);
    EXPECT_EQ(CEXP_OPEN(Path("again.txt").c_str(), &h, IMPEXP_SDF, nullptr), 0);
    EXPECT_EQ(h, 7);
}

TEST_F(ImpExpHandles, ATaskSeesTheSlotsOfAnother) {
    ImpExpHandle h = 99;
    ASSERT_EQ(CEXP_OPEN(Path("a.txt").c_str(), &h, IMPEXP_CDF, nullptr), 0);
    {
        // The other task's open gets the next number instead of starting at 0, and it can declare
        // a column on the first task's handle.
        win::ScopedTask other(static_cast<HTASK>(win::DefaultTask() + 1));
        ImpExpHandle second = 99;
        ASSERT_EQ(CEXP_OPEN(Path("b.txt").c_str(), &second, IMPEXP_CDF, nullptr), 0);
        EXPECT_EQ(second, h + 1);
        EXPECT_EQ(CEXP_DESCRIBECOL(h, 1, "A", nullptr, IMP_SQL_CHAR, 5, 0, 1), 0);
    }
}

TEST_F(ImpExpHandles, BadAndFreedHandles) {
    ImpExpHandle h = 99;
    ASSERT_EQ(CEXP_OPEN(Path("x.txt").c_str(), &h, IMPEXP_CDF, nullptr), 0);
    ASSERT_EQ(CIMPEXP_CLOSE(h), 0);
    char buf[8];
    uint16_t length = 0;
    int16_t null = 0, cols = 0, percent = 0;
    int32_t recs = 0;
    // One handle already closed, the first number past the table, and the largest 16-bit value.
    for (ImpExpHandle bad : {h, ImpExpHandle{kImpExpMaxHandles}, ImpExpHandle{0xFFFF}}) {
        EXPECT_EQ(CIMPEXP_CLOSE(bad), IMPEXP_BAD_ARGUMENT);
        EXPECT_EQ(CIMP_GETRECINFO(bad, &cols, &recs), IMPEXP_BAD_ARGUMENT);
        // null and recs are passed for several outputs at once, as nothing reads them after a
        // refusal.
        EXPECT_EQ(CIMP_DESCRIBECOL(bad, 1, buf, sizeof buf, &null, &null, &recs, &null, &null, &recs),
                  IMPEXP_BAD_ARGUMENT);
        EXPECT_EQ(CEXP_DESCRIBECOL(bad, 1, "A", nullptr, IMP_SQL_CHAR, 5, 0, 1), IMPEXP_BAD_ARGUMENT);
        EXPECT_EQ(CIMP_FETCH(bad, &percent), IMPEXP_BAD_ARGUMENT);
        EXPECT_EQ(CIMP_GETDATA(bad, 1, buf, sizeof buf, &length, 0, &null), IMPEXP_BAD_ARGUMENT);
        EXPECT_EQ(CEXP_PUTDATA(bad, 1, "a", 1, 0, 0), IMPEXP_BAD_ARGUMENT);
        EXPECT_EQ(CEXP_WRITE(bad), IMPEXP_BAD_ARGUMENT);
    }
}

TEST_F(ImpExpHandles, OpenFailures) {
    ImpExpHandle h = 99;
    EXPECT_EQ(CEXP_OPEN(Path("x").c_str(), &h, 5, nullptr), IMPEXP_BAD_ARGUMENT);
    EXPECT_EQ(h, 0);
    h = 99;
    EXPECT_EQ(CEXP_OPEN(Path("x").c_str(), &h, 0, nullptr), IMPEXP_BAD_ARGUMENT);
    EXPECT_EQ(CEXP_OPEN(nullptr, &h, IMPEXP_CDF, nullptr), IMPEXP_BAD_ARGUMENT);
    EXPECT_EQ(CIMP_OPEN(nullptr, &h, IMPEXP_DBF, nullptr), IMPEXP_BAD_ARGUMENT);
    // A missing file gives the platform's error code.
    h = 99;
    int16_t rc = CIMP_OPEN(Path("missing.txt").c_str(), &h, IMPEXP_CDF, nullptr);
    // This code is positive, so success has to be tested as equal to 0, not as not negative.
    EXPECT_GT(rc, 0);
    EXPECT_LT(rc, 256);
    EXPECT_EQ(h, 0);
    // Separator and quote may not be the same character.
    ImpExpOptions same{';', ';'};
    // Name and format are fine, so the options alone cause the refusal.
    EXPECT_EQ(CEXP_OPEN(Path("y.txt").c_str(), &h, IMPEXP_CDF, &same), IMPEXP_BAD_ARGUMENT);
}

TEST_F(ImpExpHandles, FileNamesUpTo127Characters) {
    ImpExpHandle h = 99;
    // 127 characters are the limit, the forced extension included.
    std::string dir = tmp().string() + "/";
    if (dir.size() > 100) GTEST_SKIP() << "the temporary folder's name is too long for 127-character names";
    // A folder part of 40 characters is followed by 87 times n. IMPEXP_CDF adds no extension, so
    // the name counts as given.
    std::string name127 = dir + std::string(127 - dir.size(), 'n');
    EXPECT_EQ(CEXP_OPEN(name127.c_str(), &h, IMPEXP_CDF, nullptr), 0);
    EXPECT_EQ(CIMPEXP_CLOSE(h), 0);
    EXPECT_EQ(CEXP_OPEN((name127 + "n").c_str(), &h, IMPEXP_CDF, nullptr), IMPEXP_BAD_ARGUMENT);
    // Four places are kept for ".DBF": 123 + 4 = 127 passes, and one more n makes 128 and fails.
    std::string base = dir + std::string(127 - dir.size() - 4, 'n');
    EXPECT_EQ(CEXP_OPEN(base.c_str(), &h, IMPEXP_DBF, nullptr), 0);
    EXPECT_EQ(CIMPEXP_CLOSE(h), 0);
    EXPECT_EQ(CEXP_OPEN((base + "n").c_str(), &h, IMPEXP_DBF, nullptr), IMPEXP_BAD_ARGUMENT);
}

TEST_F(ImpExpHandles, DeclaringColumns) {
    ImpExpHandle h = Export(Path("t"), IMPEXP_DBF, {{"A", IMP_SQL_CHAR, 5}, {"B", IMP_SQL_CHAR, 5}});
    // Two columns exist, so 3 is next: 5 would leave a gap and 1 is taken.
    EXPECT_EQ(CEXP_DESCRIBECOL(h, 5, "C", nullptr, IMP_SQL_CHAR, 5, 0, 1), IMPEXP_BAD_ARGUMENT);
    EXPECT_EQ(CEXP_DESCRIBECOL(h, 1, "C", nullptr, IMP_SQL_CHAR, 5, 0, 1), IMPEXP_BAD_ARGUMENT);
    EXPECT_EQ(CEXP_DESCRIBECOL(h, 2, "C", nullptr, IMP_SQL_CHAR, 5, 0, 1), 0);  // appended as column 3
    EXPECT_EQ(CEXP_DESCRIBECOL(h, 4, "D", nullptr, IMP_SQL_NUMERIC, 3, 2, 1), 0);
    const std::string name29(29, 'x'), name30(30, 'x');
    EXPECT_EQ(CEXP_DESCRIBECOL(h, 5, name30.c_str(), nullptr, IMP_SQL_CHAR, 5, 0, 1), IMPEXP_BAD_NAME);
    EXPECT_EQ(CEXP_DESCRIBECOL(h, 5, name29.c_str(), nullptr, IMP_SQL_CHAR, 5, 0, 1), 0);
    // 6 is the right next number, so these three calls fail for their types, 13 and -8, and for a
    // default of 7 characters in a width of 5.
    EXPECT_EQ(CEXP_DESCRIBECOL(h, 6, "E", nullptr, 13, 5, 0, 1), IMPEXP_BAD_ARGUMENT);
    EXPECT_EQ(CEXP_DESCRIBECOL(h, 6, "E", nullptr, -8, 5, 0, 1), IMPEXP_BAD_ARGUMENT);
    EXPECT_EQ(CEXP_DESCRIBECOL(h, 6, "E", "toolong", IMP_SQL_CHAR, 5, 0, 1), IMPEXP_BAD_ARGUMENT);

    char name[40];
    int16_t nameLength = 0, type = 0, scale = 0, nullable = 0;
    int32_t precision = 0, display = 0;
    ASSERT_EQ(CIMP_DESCRIBECOL(h, 3, name, sizeof name, &nameLength, &type, &precision, &scale, &nullable, &display),
              0);
    EXPECT_STREQ(name, "C");
    // The length counts the terminating zero.
    EXPECT_EQ(nameLength, 2);
    // NUMERIC width 3 scale 2 is kept with room for the decimal point.
    ASSERT_EQ(CIMP_DESCRIBECOL(h, 4, name, sizeof name, &nameLength, &type, &precision, &scale, &nullable, &display),
              0);
    EXPECT_EQ(precision, 4);
    EXPECT_EQ(scale, 2);
    // The name is bounded by the buffer.
    ASSERT_EQ(CIMP_DESCRIBECOL(h, 5, name, 4, &nameLength, &type, &precision, &scale, &nullable, &display), 0);
    EXPECT_STREQ(name, "xxx");
    // The length is that of the whole name, 29 + 1, though the buffer took only three characters,
    // so a caller can see that it was cut.
    EXPECT_EQ(nameLength, 30);
    // The refused declarations added nothing, so column 6 does not exist.
    EXPECT_EQ(CIMP_DESCRIBECOL(h, 6, name, 4, &nameLength, &type, &precision, &scale, &nullable, &display),
              IMPEXP_BAD_ARGUMENT);
    ASSERT_EQ(CIMPEXP_CLOSE(h), IMPEXP_BAD_NAME);  // "xxx...x" is no dBASE field name
}

TEST_F(ImpExpHandles, NoDeclarationAfterTheFirstPut) {
    ImpExpHandle h = Export(Path("t.txt"), IMPEXP_CDF, {{"A", IMP_SQL_CHAR, 5}});
    ASSERT_EQ(CEXP_PUTDATA(h, 1, "a", 1, 0, 0), 0);
    // The first put fixes the set of columns, even though 2 would be the next number.
    EXPECT_EQ(CEXP_DESCRIBECOL(h, 2, "B", nullptr, IMP_SQL_CHAR, 5, 0, 1), IMPEXP_WRONG_STATE);
    EXPECT_EQ(CEXP_PUTDATA(h, 1, nullptr, 1, 0, 0), IMPEXP_BAD_VALUE);  // data required
    EXPECT_EQ(CEXP_PUTDATA(h, 1, "a", 1, 1, 0), IMPEXP_BAD_ARGUMENT);   // reserved not 0
    EXPECT_EQ(CEXP_PUTDATA(h, 2, "a", 1, 0, 0), IMPEXP_BAD_ARGUMENT);   // no such column
    // Only dBASE files describe their columns.
    char name[8];
    int16_t s = 0;
    int32_t l = 0;
    // Column 1 exists, so the format is what causes the refusal.
    EXPECT_EQ(CIMP_DESCRIBECOL(h, 1, name, sizeof name, &s, &s, &l, &s, &s, &l), IMPEXP_BAD_ARGUMENT);
}

TEST_F(ImpExpHandles, StateChecks) {
    ImpExpHandle h = 99;
    ASSERT_EQ(CEXP_OPEN(Path("t.txt").c_str(), &h, IMPEXP_CDF, nullptr), 0);
    EXPECT_EQ(CEXP_PUTDATA(h, 1, "a", 1, 0, 0), IMPEXP_WRONG_STATE);  // no columns yet
    EXPECT_EQ(CEXP_WRITE(h), IMPEXP_WRONG_STATE);
    Declare(h, {{"A", IMP_SQL_CHAR, 5}});
    EXPECT_EQ(CEXP_WRITE(h), IMPEXP_WRONG_STATE);  // no record yet
    int16_t percent = 0;
    // The pointer is checked before the kind of handle: the next call differs only in the pointer
    // and gets IMPEXP_WRONG_STATE.
    EXPECT_EQ(CIMP_FETCH(h, nullptr), IMPEXP_BAD_ARGUMENT);
    EXPECT_EQ(CIMP_FETCH(h, &percent), IMPEXP_WRONG_STATE);  // an export handle
    int16_t cols = 0;
    EXPECT_EQ(CIMP_GETRECINFO(h, &cols, nullptr), IMPEXP_BAD_ARGUMENT);
}

}  // namespace
