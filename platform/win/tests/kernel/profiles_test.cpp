// Profiles on real INI files in the settings folder, with Windows semantics.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kvtest/env.h"
#include "win/kernel.h"

namespace {

// The tests write settings through the profile calls, or put raw text into a file, and then
// compare both the values read and the exact bytes on disk. A bare file name such as this one
// lands in the sandbox's home folder, while a name with a directory is used as given. Section, key
// and file names match in any case, but the spelling already in the file is kept. Most reads go
// through one helper that also checks the returned length; lists and zero-sized buffers call the
// API directly.
constexpr const char* kIni = "kvdsn30.ini";

// The names of a NUL-separated list that ends with a second NUL.
std::vector<std::string> SplitList(const char* buf, int n) {
    // n counts the NUL after each name but not the one that ends the list: "alpha", NUL, "beta",
    // NUL is 11, and i goes 0, 6, 11. The buffer must be terminated, since each name is read up to
    // its NUL.
    std::vector<std::string> out;
    for (int i = 0; i < n;) {
        std::string s(buf + i);
        out.push_back(s);
        i += static_cast<int>(s.size()) + 1;
    }
    return out;
}

class ProfilesTest : public kvtest::SandboxTest {
protected:
    // Needs a size of at least 1: with 0 the call writes nothing, and the length check would run
    // over filler without a NUL.
    std::string Get(LPCSTR section, LPCSTR key, LPCSTR def = "", int size = 256, LPCSTR file = kIni) {
        // The filler makes a missing NUL visible, and the extra byte lies beyond the size that the
        // call is told.
        std::vector<char> buf(static_cast<size_t>(size) + 1, '#');
        int n = GetPrivateProfileString(section, key, def, buf.data(), size, file);
        EXPECT_EQ(n, static_cast<int>(std::strlen(buf.data())));
        return buf.data();
    }
};

TEST_F(ProfilesTest, WritesAndReadsBackWithCaseInsensitiveNames) {
    ASSERT_TRUE(WritePrivateProfileString("General", "HelpFilePath", "/opt/kv/help", kIni));
    ASSERT_TRUE(WritePrivateProfileString("General", "Mode", "2", kIni));
    ASSERT_TRUE(WritePrivateProfileString("Database", "LastDSN", "sales", kIni));
    // The whole file is compared: keys stay in the order written, and a blank line separates the
    // sections.
    EXPECT_EQ(kvtest::ReadFile(home() / kIni),
              "[General]\nHelpFilePath=/opt/kv/help\nMode=2\n\n[Database]\nLastDSN=sales\n");
    EXPECT_EQ(Get("general", "HELPFILEPATH"), "/opt/kv/help");
    EXPECT_EQ(Get("GENERAL", "mode"), "2");
    EXPECT_EQ(GetPrivateProfileInt("General", "MODE", 7, kIni), 2);
    // Replacing keeps the file's spelling of the key and its place.
    ASSERT_TRUE(WritePrivateProfileString("GENERAL", "helpfilepath", "/usr/help", kIni));
    EXPECT_EQ(kvtest::ReadFile(home() / kIni),
              "[General]\nHelpFilePath=/usr/help\nMode=2\n\n[Database]\nLastDSN=sales\n");
    // The file name itself is found whatever its case, as on Windows.
    EXPECT_EQ(Get("Database", "LastDSN", "", 256, "KVDSN30.INI"), "sales");
}

TEST_F(ProfilesTest, ValuesAreTrimmedAndUnquoted) {
    // Written as raw text, because the blanks, quotes and comment have to reach the parser exactly
    // as they stand.
    WriteSettingsFile(kIni,
                      "; settings of the run-time\n"
                      "[Values]\n"
                      "  Padded  =   some text   \n"
                      "Quoted=\"  kept blanks \"\n"
                      "Single='x'\n"
                      "Half=\"open\n"
                      "Empty=\n"
                      "Number=  42abc\n"
                      "Negative=-5\n");
    EXPECT_EQ(Get("Values", "Padded"), "some text");
    // Quotes protect the blanks inside them; only the outer pair is removed.
    EXPECT_EQ(Get("Values", "Quoted"), "  kept blanks ");
    EXPECT_EQ(Get("Values", "Single"), "x");
    // A quote without its partner is part of the value and stays.
    EXPECT_EQ(Get("Values", "Half"), "\"open");
    // A key that is present but empty wins over the default; as a number, below, the same key
    // gives the default.
    EXPECT_EQ(Get("Values", "Empty", "dflt"), "");
    // Digits are read up to the first other character, so 42abc gives 42.
    EXPECT_EQ(GetPrivateProfileInt("Values", "Number", 1, kIni), 42);
    // The minus sign is not a digit, so the number ends before it begins and the result is 0.
    EXPECT_EQ(GetPrivateProfileInt("Values", "Negative", 1, kIni), 0);
    EXPECT_EQ(GetPrivateProfileInt("Values", "Empty", 9, kIni), 9);
    // Text without leading digits gives 0, not the default; that is kept for missing or empty
    // values.
    EXPECT_EQ(GetPrivateProfileInt("Values", "Padded", 9, kIni), 0);
    EXPECT_EQ(GetPrivateProfileInt("Values", "Missing", 9, kIni), 9);
}

TEST_F(ProfilesTest, DefaultsWhenAbsent) {
    struct Row {
        LPCSTR section, key, def, want;
    } rows[] = {
        {"Intl", "sShortDate", "MM/DD/YY", "MM/DD/YY"},  // no file at all
        {"Intl", "sShortDate", "abc   ", "abc"},         // trailing blanks of a default go
        {"Intl", "sShortDate", nullptr, ""},
    };
    // A null default is printed as a word, since streaming a null char pointer is undefined.
    for (const Row& r : rows) EXPECT_EQ(Get(r.section, r.key, r.def), r.want) << (r.def ? r.def : "null");
    WriteSettingsFile(kIni, "[Intl]\nsTime=:\n");
    // The file and the section now exist, so this reaches the missing key, and the next line a
    // missing section.
    EXPECT_EQ(Get("Intl", "sShortDate", "MM/DD/YY"), "MM/DD/YY");
    EXPECT_EQ(Get("Other", "sTime", "none"), "none");
}

TEST_F(ProfilesTest, ValuesAreCutToTheBuffer) {
    WriteSettingsFile(kIni, "[S]\nKey=abcdefgh\n");
    struct Row {
        int size;
        const char* want;
    } rows[] = {{1, ""}, {2, "a"}, {4, "abc"}, {8, "abcdefg"}, {9, "abcdefgh"}, {64, "abcdefgh"}};
    // The size includes the closing NUL: 4 keeps "abc", 8 loses the last letter, and 9 is the
    // first that holds all eight.
    for (const Row& r : rows) EXPECT_EQ(Get("S", "Key", "", r.size), r.want) << r.size;
    char untouched = '#';
    // With size 0 there is no room even for a NUL, so the byte must stay as it was.
    EXPECT_EQ(GetPrivateProfileString("S", "Key", "", &untouched, 0, kIni), 0);
    EXPECT_EQ(untouched, '#');
}

TEST_F(ProfilesTest, NullKeyListsKeysAndNullSectionListsSections) {
    WriteSettingsFile(kIni, "[First]\nalpha=1\n; comment=no\nbeta=2\n\n[Second]\ngamma=3\n[first]\nlate=4\n");
    char buf[256];
    int n = GetPrivateProfileString("FIRST", nullptr, "", buf, sizeof buf, kIni);
    // The key list comes from the first matching section only: "late" in the second [first] is
    // missing, and so is the comment that looks like a key.
    EXPECT_EQ(SplitList(buf, n), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(n, 11);
    EXPECT_EQ(buf[n], '\0');
    n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, kIni);
    // The section list shows both spellings, as it reports headers as they stand and does not
    // merge them.
    EXPECT_EQ(SplitList(buf, n), (std::vector<std::string>{"First", "Second", "first"}));
    EXPECT_EQ(buf[n], '\0');
    n = GetPrivateProfileString("None", nullptr, "x", buf, sizeof buf, kIni);
    // The default "x" is not used for a list; an unknown section gives an empty list that still
    // ends with two NULs.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], '\0');

    // A list that does not fit is cut, still ends with two NULs, and answers size - 2.
    char small[9];
    n = GetPrivateProfileString("First", nullptr, "", small, sizeof small, kIni);
    // Of 9 bytes two are kept for the closing NULs, which leaves 7: "alpha", its NUL and the "b"
    // of "beta".
    EXPECT_EQ(n, 7);
    // The length is given explicitly, because the expected text contains NULs and would otherwise
    // end after "alpha".
    EXPECT_EQ(std::string(small, 9), std::string("alpha\0b\0\0", 9));
}

TEST_F(ProfilesTest, NullValueDeletesAKeyAndNullKeyASection) {
    WriteSettingsFile(kIni, "; head comment\n[Keep]\na=1\n\n[Drop]\nx=1\ny=2\n\n[Tail]\n; tail comment\nz=3\n");
    // Deleting the only key leaves the section header in place.
    ASSERT_TRUE(WritePrivateProfileString("keep", "A", nullptr, kIni));
    EXPECT_EQ(Get("Keep", "a", "gone"), "gone");
    ASSERT_TRUE(WritePrivateProfileString("DROP", nullptr, nullptr, kIni));
    EXPECT_EQ(Get("Drop", "x", "gone"), "gone");
    // The dropped section took its header, its keys and one blank line with it, so a single blank
    // line still separates the other two.
    EXPECT_EQ(kvtest::ReadFile(home() / kIni), "; head comment\n[Keep]\n\n[Tail]\n; tail comment\nz=3\n");
    // Deleting what is not there succeeds and changes nothing.
    EXPECT_TRUE(WritePrivateProfileString("Nowhere", "k", nullptr, kIni));
    EXPECT_TRUE(WritePrivateProfileString("Nowhere", nullptr, nullptr, kIni));
    EXPECT_EQ(kvtest::ReadFile(home() / kIni), "; head comment\n[Keep]\n\n[Tail]\n; tail comment\nz=3\n");
}

TEST_F(ProfilesTest, NewKeysGoAtTheEndOfTheirSectionAndOtherLinesStay) {
    WriteSettingsFile(kIni, "[A]\r\n; note\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "w", "new", kIni));
    // The new key goes after the last key, before the blank line, and takes over the file's CR LF
    // line ends.
    EXPECT_EQ(kvtest::ReadFile(home() / kIni), "[A]\r\n; note\r\nx=1\r\nw=new\r\n\r\n[B]\r\ny=2\r\n");
    // The write went through a temporary file that is gone again.
    std::vector<std::string> files;
    // The folder is listed after the write; a leftover temporary file would appear as a second
    // name.
    for (const auto& e : std::filesystem::directory_iterator(home())) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{kIni});
}

TEST_F(ProfilesTest, WinIniAndPathsWithADirectory) {
    ASSERT_TRUE(WriteProfileString("Intl", "sShortDate", "dd.MM.yyyy"));
    // The calls without a file name use win.ini in the same home folder.
    EXPECT_EQ(kvtest::ReadFile(home() / "win.ini"), "[Intl]\nsShortDate=dd.MM.yyyy\n");
    char buf[32];
    EXPECT_EQ(GetProfileString("intl", "SSHORTDATE", "", buf, sizeof buf), 10);
    EXPECT_STREQ(buf, "dd.MM.yyyy");
    EXPECT_EQ(GetProfileInt("Intl", "iDate", 3), 3);
    ASSERT_TRUE(WriteProfileString("Intl", "iDate", "1"));
    EXPECT_EQ(GetProfileInt("Intl", "iDate", 3), 1);

    std::string elsewhere = (tmp() / "app.ini").string();
    // A path with a directory bypasses the home folder, which the check for a second app.ini
    // confirms.
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", elsewhere.c_str()));
    EXPECT_EQ(kvtest::ReadFile(elsewhere), "[S]\nk=v\n");
    EXPECT_FALSE(std::filesystem::exists(home() / "app.ini"));
    std::string noDir = (tmp() / "missing/app.ini").string();
    // A missing directory is not created; the write fails.
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", noDir.c_str()));
    // A value without a section has no place to go, so this is refused.
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", kIni));
}

}  // namespace
