// Validation and normalisation of object names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kvcommon/object_names.h"

namespace {

// Two tables and a boundary test fix which object names are accepted and which key each one
// becomes. Validator and normaliser both return 0 for an accepted name and -1 for a refused one,
// and a null name is refused like any other bad one. The validator looks at the name as it stands,
// so " Order" fails there, while the normaliser first trims blanks and then writes the key into
// the caller's buffer.
TEST(ObjectNames, Validation) {
    const struct {
        const char* name;
        int16_t noBlanks;
        int16_t result;
    } cases[] = {
        {"Order Total", 0, 0}, {"Order Total", 1, -1}, {" Order", 0, -1},   {"9lives", 0, -1},
        {"a-b", 0, -1},        {"A9_#$", 0, 0},        {"\xe9t\xe9", 1, 0}, {"_x", 1, 0},
        {"", 0, -1},           {nullptr, 0, -1},       {"a.b", 0, -1},      {"x\ty", 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidObjectIdentifier(c.name, c.noBlanks), c.result) << (c.name ? c.name : "(null)");
    // The limit is inclusive: 32 characters pass, 33 fail.
    EXPECT_EQ(IsValidObjectIdentifier(std::string(32, 'a').c_str(), 1), 0);
    EXPECT_EQ(IsValidObjectIdentifier(std::string(33, 'a').c_str(), 1), -1);
}

// Blanks at both ends go and inner runs shrink to one. Upper-casing touches ASCII letters only, so
// \xe9 stays as it is.
TEST(ObjectNames, Normalisation) {
    const struct {
        const char* name;
        int16_t upper;
        int16_t result;
        const char* key;
    } cases[] = {
        {"  my   form ", 1, 0, "MY FORM"},
        {"  my   form ", 0, 0, "my form"},
        {"Order$Total#1", 1, 0, "ORDER$TOTAL#1"},
        {"\xe9t\xe9 a", 1, 0, "\xe9T\xe9 A"},
        {"bad-name", 1, -1, ""},
        {"   ", 1, -1, ""},
        {nullptr, 1, -1, ""},
    };
    for (const auto& c : cases) {
        char key[kObjectKeySize];
        // Filling with 'z' gives the check of the last byte its meaning, as a leftover zero could
        // otherwise satisfy it.
        std::memset(key, 'z', sizeof key);
        int16_t rc = NormalizeObjectName(key, c.name, c.upper);
        EXPECT_EQ(rc, c.result) << (c.name ? c.name : "(null)");
        if (rc == 0) {
            EXPECT_STREQ(key, c.key);
            EXPECT_EQ(key[kObjectKeySize - 1], '\0');  // the key is cleared first
        }
    }
}

TEST(ObjectNames, LengthLimitCountsBeforeTrimming) {
    char key[kObjectKeySize];
    std::string full(32, 'n');
    EXPECT_EQ(NormalizeObjectName(key, full.c_str(), 0), 0);
    EXPECT_EQ(std::string(key), full);  // all 32 characters, still terminated
    // One blank plus 32 letters is 33 characters, refused although trimming would leave 32.
    EXPECT_EQ(NormalizeObjectName(key, (" " + full).c_str(), 0), -1);
}

}  // namespace
