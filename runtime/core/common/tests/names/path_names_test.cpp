// Path names: parsing into drive, directory mark, name and extension; replacing
// the extension; existence of a file.
#include <gtest/gtest.h>

#include <string>

#include "kvcommon/path_names.h"
#include "kvtest/env.h"

namespace {

// Parses path texts and checks the positions of their parts, then changes extensions and asks for
// files on disk. PathNameParse fills a PathName and returns the trimmed length, or -1 for a
// refused text. The getters take that parsed object and leave their text in its result member,
// each call replacing what the previous one left. Positions count from 0 in the trimmed text, and
// -1 means that the part is absent.
struct PathCase {
    const char* text;
    int16_t result;  // trimmed length or -1
    int16_t drive;
    int16_t directoryMark;
    int16_t nameStart;
    int16_t extensionStart;
    const char* extension;  // null: none
};

class PathParse : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathParse, Parts) {
    const PathCase& c = GetParam();
    PathName p;
    ASSERT_EQ(PathNameParse(&p, c.text), c.result) << (c.text ? c.text : "(null)");
    // A refused text has no parts, so the zeros in those rows are not compared.
    if (c.result < 0) return;
    EXPECT_EQ(p.drive, c.drive) << c.text;
    EXPECT_EQ(p.directoryMark, c.directoryMark) << c.text;
    EXPECT_EQ(p.nameStart, c.nameStart) << c.text;
    EXPECT_EQ(p.extensionStart, c.extensionStart) << c.text;
    // An empty extension differs from none. "name." has its extension at position 5, the end of
    // the text, and reading it succeeds with ""; without a dot the getter returns -1 and empties
    // the result.
    if (c.extension) {
        EXPECT_EQ(PathNameGetExtension(&p), 0);
        EXPECT_STREQ(p.result.c_str(), c.extension);
    } else {
        EXPECT_EQ(PathNameGetExtension(&p), -1);
        EXPECT_STREQ(p.result.c_str(), "");
    }
}

// In "C:\DIR\NAME.EXT" the directory mark is at 2, the name at 7 and the extension at 12, just
// after the dot. A file directly under the root has no directory mark. Leading blanks are not
// counted: "  plain.txt" has its extension at 6. A name may hold one dot only and not begin with
// it, while directories may do both.
INSTANTIATE_TEST_SUITE_P(
    Table, PathParse,
    ::testing::Values(PathCase{"C:\\DIR\\NAME.EXT", 15, 0, 2, 7, 12, "EXT"},
                      PathCase{"C:\\NAME.EXT", 11, 0, -1, 3, 8, "EXT"},
                      PathCase{"C:DIR\\NAME", 10, 0, 2, 6, -1, nullptr},
                      PathCase{"/home/user/a.txt", 16, -1, 0, 11, 13, "txt"},
                      PathCase{"/a.vtp", 6, -1, -1, 1, 3, "vtp"}, PathCase{"dir/sub\\name", 12, -1, 3, 8, -1, nullptr},
                      PathCase{"name.", 5, -1, -1, 0, 5, ""}, PathCase{"  plain.txt \t", 9, -1, -1, 0, 6, "txt"},
                      PathCase{".profile", -1, 0, 0, 0, 0, nullptr},  // name begins with "."
                      PathCase{"/x/.hidden", -1, 0, 0, 0, 0, nullptr},
                      PathCase{"/a.b/c", 6, -1, 0, 5, -1, nullptr},  // dots in directories are fine
                      PathCase{"/home/u/.config/kv/quvo.ini", 27, -1, 0, 19, 24, "ini"},
                      PathCase{"./a.b/.x/p.q", 12, -1, 1, 9, 11, "q"}, PathCase{"a.b.c", -1, 0, 0, 0, 0, nullptr},
                      PathCase{"C:NAME", -1, 0, 0, 0, 0, nullptr},  // drive directly followed by a name
                      PathCase{"dir/", -1, 0, 0, 0, 0, nullptr},    // no file name
                      PathCase{"a:b:c", -1, 0, 0, 0, 0, nullptr}, PathCase{"ab:c", -1, 0, 0, 0, 0, nullptr},
                      PathCase{"", -1, 0, 0, 0, 0, nullptr}, PathCase{nullptr, -1, 0, 0, 0, 0, nullptr}));

// A null extension asks for removal, and the dot goes with it.
struct ExtensionCase {
    const char* path;
    const char* extension;
    const char* full;
};

class PathSetExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(PathSetExtension, Replaces) {
    const ExtensionCase& c = GetParam();
    PathName p;
    ASSERT_GE(PathNameParse(&p, c.path), 0);
    EXPECT_EQ(PathNameSetExtension(&p, c.extension), 0);
    // The full path has to be compared before the extension is fetched, because both getters write
    // to p.result.
    EXPECT_EQ(PathNameGetFull(&p), 0);
    EXPECT_STREQ(p.result.c_str(), c.full);
    EXPECT_EQ(PathNameGetExtension(&p), c.extension ? 0 : -1);
    EXPECT_STREQ(p.result.c_str(), c.extension ? c.extension : "");
}

INSTANTIATE_TEST_SUITE_P(Table, PathSetExtension,
                         ::testing::Values(ExtensionCase{"dir/name", "vtp", "dir/name.vtp"},
                                           ExtensionCase{"dir/name.old", "new", "dir/name.new"},
                                           ExtensionCase{"C:\\DIR\\NAME.EXT", nullptr, "C:\\DIR\\NAME"},
                                           ExtensionCase{"name", nullptr, "name"}));

class PathExists : public kvtest::SandboxTest {};

// Existence is asked of the path as it now stands, not of the text first parsed.
TEST_F(PathExists, RealAndMissingFiles) {
    std::string real = (tmp() / "present.vtp").string();
    kvtest::WriteFile(real, "x");
    PathName p;
    ASSERT_GT(PathNameParse(&p, real.c_str()), 0);
    EXPECT_EQ(PathNameExists(&p), 1);
    // This turns present.vtp into present.bak, which was never written, so the same object now
    // reports 0.
    PathNameSetExtension(&p, "bak");
    EXPECT_EQ(PathNameExists(&p), 0);
    std::string missing = (tmp() / "missing.vtp").string();
    // Parsing again into the same object replaces its former path.
    ASSERT_GT(PathNameParse(&p, missing.c_str()), 0);
    EXPECT_EQ(PathNameExists(&p), 0);
}

}  // namespace
