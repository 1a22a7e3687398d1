/*
 * Exercises the storage of settings in text files of bracketed sections and key=value lines, from
 * single lookups up to typed values that survive a change of decimal separator. Lookups, rewrites
 * and refusals run on files in a temporary folder and are judged by the exact bytes left behind.
 * The config folder, locale separators, mode flags and program name are shared state set through
 * free functions, so a test that changes them has to put them back, by the fixture's teardown or
 * by its own last lines. Failed saves are checked through a log that collects them while it is in
 * scope.
 */
#include "core/appfolders.h"
#include "core/appmodes.h"
#include "core/localeinfo.h"
#include "core/profile.h"
#include "core/settingsfile.h"
#include "support/freshaccount.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace zelt {

// googletest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the namespace of SaveFailure and outside the unnamed one below.
void PrintTo(const SaveFailure& failure, std::ostream* out) { *out << failure.file << ": " << failure.reason; }

namespace {

using test::TempDir;

// googletest builds a new fixture object for each test, so files left by one test are not seen by
// the next.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetConfigFolder(dir.file("config"));
        SetLocaleSeparators(".", "-");
    }
    void TearDown() override
    {
        // These settings outlive the fixture object, so a comma separator or a mode flag left
        // behind would change the results of later tests. The program folder and file name are not
        // reset here; tests that set them restore them themselves.
        SetConfigFolder("");
        SetLocaleSeparators(".", "-");
        SetModeFlags(false, false, false);
    }
    std::string Read(const std::string& section, const std::string& key, const std::string& path)
    {
        // The marker tells a key that is absent from one that is present but empty: "empty=" reads
        // as "", while a missing key reads as "<default>".
        return ReadProfileString(section, key, "<default>", path);
    }

    TempDir dir;
};

// Names match without regard to case or surrounding blanks, and the first match wins for keys as
// well as sections: "low" gives 406.1, not the later "second".
TEST_F(ProfileTest, LookupRules)
{
    const std::string path = dir.file("unit.dat");
    // Line ends are mixed on purpose. The lone \r after "empty=" must end that line, or the
    // "quoted" key behind it would be swallowed into its value.
    TempDir::WriteFile(path,
                       "; a comment\n"
                       "[Radio]\r\n"
                       "  Low  = 406.1 \r\n"
                       "empty=\r"
                       "quoted=\"a b\"\n"
                       "single='x'\n"
                       "half=\"open\n"
                       "not a key line\n"
                       "LOW=second\n"
                       "[radio]\n"
                       "other=from the second section\n"
                       "[Long]\n"
                       "v=" + std::string(1500, 'z') + "\n"
                       "bytes=\xe9\xff\n");
    struct Case { const char* section; const char* key; std::string expected; };
    // Quotes are stripped only as a matching pair, so the unclosed "open keeps its quote. The
    // value of 1500 characters comes back cut to 1023, and bytes above 0x7f pass through
    // unchanged.
    const Case cases[] = {
        {"radio", "low", "406.1"},
        {" RADIO ", "Low  ", "406.1"},
        {"Radio", "empty", ""},
        {"Radio", "quoted", "a b"},
        {"Radio", "single", "x"},
        {"Radio", "half", "\"open"},
        {"Radio", "not a key line", "<default>"},
        {"Radio", "other", "<default>"}, // the first matching section wins
        {"Radio", "a comment", "<default>"},
        {"Missing", "low", "<default>"},
        {"Long", "v", std::string(1023, 'z')},
        {"Long", "bytes", "\xe9\xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(Read(c.section, c.key, path), c.expected);
    }
    EXPECT_EQ(Read("Radio", "low", dir.file("missing.dat")), "<default>");
    // The limit holds for the default too: 2000 characters go in and 1023 come back.
    EXPECT_EQ(ReadProfileString("a", "b", std::string(2000, 'd'), dir.file("missing.dat")).size(), 1023u);
}

TEST_F(ProfileTest, WritesKeepEveryOtherLineAndItsOrder)
{
    const std::string path = dir.file("unit.dat");
    const std::string original = "; header comment\n"
                                 "[A]\n"
                                 "  Low  =1\n"
                                 "junk line kept\n"
                                 "b=2\n"
                                 "\n"
                                 "; comment in B\n"
                                 "[B]\r\n"
                                 "c=3";
    TempDir::WriteFile(path, original);
    // Only the value is replaced. The key keeps its own spelling and blanks, and the line keeps
    // its bare \n, giving "  Low  =10".
    ASSERT_TRUE(WriteProfileString("a", "low", "10", path));
    // A new key goes right after b=2, ahead of the blank line and the comment that introduce [B],
    // and gets a \r\n end whatever its neighbours use.
    ASSERT_TRUE(WriteProfileString("A", "new", "", path));
    // The last line, c=3, has no line end, so one must be added first or the result would read
    // "c=3d=4".
    ASSERT_TRUE(WriteProfileString("B", "d", "4", path));
    ASSERT_TRUE(WriteProfileString("C", "e", "5", path));
    EXPECT_EQ(TempDir::ReadFile(path), "; header comment\n"
                                       "[A]\n"
                                       "  Low  =10\n"
                                       "junk line kept\n"
                                       "b=2\n"
                                       "new=\r\n"
                                       "\n"
                                       "; comment in B\n"
                                       "[B]\r\n"
                                       "c=3\r\n"
                                       "d=4\r\n"
                                       "[C]\r\n"
                                       "e=5\r\n");
    EXPECT_EQ(Read("A", "new", path), "");

    // The entries are separated by NUL, so the length is given explicitly; a plain literal would
    // stop after x=1. The 10 counts the literal's own terminator. The section's old keys c and d
    // are replaced, not merged.
    ASSERT_TRUE(WriteProfileSection("B", std::string("x=1\0y=2\0\0", 10), path));
    EXPECT_EQ(Read("B", "c", path), "<default>");
    EXPECT_EQ(Read("B", "y", path), "2");
    // An empty list clears the body but keeps the header. The body reaches to the next header, so
    // the blank line and the comment above [B] go with it.
    ASSERT_TRUE(WriteProfileSection("A", "", path));
    EXPECT_EQ(TempDir::ReadFile(path), "; header comment\n"
                                       "[A]\n"
                                       "[B]\r\n"
                                       "x=1\r\n"
                                       "y=2\r\n"
                                       "[C]\r\n"
                                       "e=5\r\n");
}

// A line break in a section, key or value, an = in a key or a [ at its start would be read back as
// different lines or names, so such writes return false before the file changes.
TEST_F(ProfileTest, RefusedWritesLeaveTheFileByteIdentical)
{
    const std::string path = dir.file("unit.dat");
    const std::string original = "[A]\nk=v\n";
    TempDir::WriteFile(path, original);
    EXPECT_FALSE(WriteProfileString("A", "k", "x\r\n[Evil]", path));
    EXPECT_FALSE(WriteProfileString("A", "k\n", "x", path));
    EXPECT_FALSE(WriteProfileString("A\n[B]", "k", "x", path));
    EXPECT_FALSE(WriteProfileString("A", "k=j", "x", path));
    EXPECT_FALSE(WriteProfileString("A", "[B]", "x", path));
    EXPECT_FALSE(WriteProfileSection("A", "x=1\r\n[B]", path));
    EXPECT_EQ(TempDir::ReadFile(path), original);

    // Replacing a file by rename needs write permission on its folder, not on the file, so a
    // read-only file must be respected explicitly.
    chmod(path.c_str(), 0444);
    EXPECT_FALSE(WriteProfileString("A", "k", "changed", path));
    EXPECT_EQ(TempDir::ReadFile(path), original);

    // Parent folders of an explicit path are not created, unlike the config folder used for bare
    // names.
    EXPECT_FALSE(WriteProfileString("A", "k", "v", dir.file("no/such/folder/x.ini")));
}

TEST_F(ProfileTest, AtomicRewriteKeepsPermissionsAndLeavesNoTempFiles)
{
    const std::string path = dir.file("unit.dat");
    TempDir::WriteFile(path, "[A]\nk=v\n");
    // chmod is not subject to the umask, so the starting mode is exactly 0640 and a rewritten file
    // with default permissions would show up.
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(WriteProfileString("A", "k", "w", path));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The one entry is unit.dat. A leftover temporary file would raise the count, and so would the
    // config folder, which SetUp names but which must not appear until something is saved in it.
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(ProfileTest, BareNamesLandInTheConfigFolder)
{
    // The config folder does not exist yet, so this write also has to create it.
    ASSERT_TRUE(WriteProfileString("S", "k", "v", "bare.ini"));
    EXPECT_EQ(TempDir::ReadFile(dir.file("config/bare.ini")), "[S]\r\nk=v\r\n");
    EXPECT_EQ(Read("S", "k", "bare.ini"), "v");
}

TEST_F(ProfileTest, SettingsFileLocationByMode)
{
    SetProgramFolder("/opt/zelt");
    SetProgramFileName("zelt");
    EXPECT_EQ(GetIniFileName(), "/opt/zelt/zelt.ini");
    // With the second flag alone the name is bare, which sends the file to the config folder.
    // Setting the first flag as well brings back the path beside the program.
    SetModeFlags(false, true, false);
    EXPECT_EQ(GetIniFileName(), "zelt.ini");
    SetModeFlags(true, true, false);
    EXPECT_EQ(GetIniFileName(), "/opt/zelt/zelt.ini");
    SetProgramFolder("");
    SetProgramFileName("");
}

TEST_F(ProfileTest, AFileThatCannotBeSavedIsNotedOnceWithItsReason)
{
    const std::string readOnly = dir.file("read-only.ini");
    TempDir::WriteFile(readOnly, "[A]\nk=v\n");
    chmod(readOnly.c_str(), 0444);
    std::filesystem::create_directories(dir.file("folder.ini"));
    TempDir::WriteFile(dir.file("plain"), "x");
    SetConfigFolder(dir.file("plain") + "/zelt"); // beneath a file: it cannot be made

    // The noted path is the resolved one: "bare.ini" is logged with its full path under the config
    // folder.
    struct Case {
        std::string file;
        SaveFailure noted;
    };
    const Case cases[] = {
        {readOnly, {readOnly, "the file is read-only"}},
        {dir.file("folder.ini"), {dir.file("folder.ini"), "it could not be read: Is a directory"}},
        {dir.file("missing/x.ini"), {dir.file("missing/x.ini"), "No such file or directory"}},
        {"bare.ini",
         {dir.file("plain/zelt/bare.ini"),
          "the folder " + dir.file("plain/zelt") + " could not be made: Not a directory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The log must exist before the writes, as nothing hands it to them. A new one each round
        // keeps the cases apart.
        SaveFailureLog log;
        EXPECT_FALSE(WriteProfileString("A", "k", "w", c.file));
        // This is a second failure on the same file, by the other writing route. The log must
        // still hold a single entry.
        IniWriter writer(c.file);
        writer.Write("A", "j", "x");
        EXPECT_FALSE(writer.Commit());
        EXPECT_EQ(log.Failures(), std::vector<SaveFailure>{c.noted});
    }
    EXPECT_EQ(TempDir::ReadFile(readOnly), "[A]\nk=v\n");

    // A refused value is no failure to save the file.
    SaveFailureLog log;
    EXPECT_FALSE(WriteProfileString("A", "k", "x\ny", dir.file("fine.ini")));
    EXPECT_FALSE(WriteProfileString("A", "k", "w", dir.file("folder.ini")));
    EXPECT_FALSE(WriteProfileString("A", "k", "w", readOnly));
    // Entries come in the order they failed, joined by \r\n with none after the last.
    EXPECT_EQ(log.Text("Not saved: "), "Not saved: " + dir.file("folder.ini") +
                                           ": it could not be read: Is a directory.\r\n"
                                           "Not saved: " + readOnly + ": the file is read-only.");
}

// Gives 0 when the path cannot be examined, so a folder that was not made fails the comparison
// with 0700.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Uses no fixture, because the config folder set in SetUp would take the place of the one derived
// from the home folder.
TEST(UserFolders, AreMadeWithEveryMissingFolderAboveThemOwnerOnly)
{
    test::FreshAccount account;
    const std::string& home = account.home();
    // A mode other than 0700 makes it visible if creating the folders below were to alter the home
    // folder itself.
    chmod(home.c_str(), 0755);
    SetProgramFileName("zelt");
    SetModeFlags(false, true, false);
    EXPECT_EQ(ConfigFolder(), home + "/.config/zelt");
    EXPECT_EQ(DataFolder(), home + "/.local/share/zelt");
    EXPECT_TRUE(WriteIniValue(GetIniFileName(), "Main Window", "Maximized", true));
    EXPECT_EQ(TempDir::ReadFile(home + "/.config/zelt/zelt.ini"), "[Main Window]\r\nMaximized=True\r\n");
    std::string reason;
    EXPECT_TRUE(MakeDataFolder(reason)) << reason;
    for (const char* folder : {"/.config", "/.config/zelt", "/.local", "/.local/share", "/.local/share/zelt"})
        EXPECT_EQ(ModeOf(home + folder), 0700u) << folder;
    EXPECT_EQ(ModeOf(home), 0755u) << "a folder that is there stays as it is";
    SetModeFlags(false, false, false);
    SetProgramFileName("");
}

TEST(UserFolders, WithoutAHomeNothingIsSavedAndTheReasonSaysSo)
{
    test::FreshAccount account;
    account.WithoutHome();
    EXPECT_EQ(ConfigFolder(), "");
    EXPECT_EQ(DataFolder(), "");
    SaveFailureLog log;
    EXPECT_FALSE(WriteProfileString("S", "k", "v", "zelt.ini"));
    // With no folder to resolve against, the failure is noted under the bare name. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(log.Failures(), (std::vector<SaveFailure>{{"zelt.ini", "neither $HOME nor $XDG_CONFIG_HOME is set"}}));
    EXPECT_EQ(ReadProfileString("S", "k", "none", "zelt.ini"), "none");
    std::string reason;
    EXPECT_FALSE(MakeDataFolder(reason));
    EXPECT_EQ(reason, "neither $HOME nor $XDG_DATA_HOME is set");
}

// A leading sign stays, and either . or , becomes the current separator. A + further in is
// replaced as well, so 1E+20 turns into 1E,20 and exponent text does not survive.
TEST_F(ProfileTest, LocaliseNumberText)
{
    SetLocaleSeparators(",", "-");
    EXPECT_EQ(LocaliseNumberText("-12.5"), "-12,5");
    EXPECT_EQ(LocaliseNumberText("12,5"), "12,5");
    EXPECT_EQ(LocaliseNumberText("+5"), "+5");
    EXPECT_EQ(LocaliseNumberText(".5"), ",5");
    EXPECT_EQ(LocaliseNumberText("1E+20"), "1E,20");
    SetLocaleSeparators(".", "-");
    EXPECT_EQ(LocaliseNumberText("12,5"), "12.5");
}

// Each round writes under one separator and reads under another, so what is stored must not depend
// on the locale of the writer. The text 1.5.2 must come back without its dots being localised.
TEST_F(ProfileTest, ValuesRoundTripAcrossLocales)
{
    const std::string path = dir.file("s.ini");
    const struct { const char* writeSep; const char* readSep; } locales[] = {{",", "."}, {".", ","}, {",", ","}};
    for (const auto& l : locales) {
        SCOPED_TRACE(std::string(l.writeSep) + " -> " + l.readSep);
        SetLocaleSeparators(l.writeSep, "-");
        ASSERT_TRUE(WriteIniValue(path, "S", "i16", int16_t{-32768}));
        ASSERT_TRUE(WriteIniValue(path, "S", "i32", int32_t{2147483647}));
        ASSERT_TRUE(WriteIniValue(path, "S", "single", 0.1f));
        ASSERT_TRUE(WriteIniValue(path, "S", "double", -0.000123456789012345));
        ASSERT_TRUE(WriteIniValue(path, "S", "big", 1e20));
        ASSERT_TRUE(WriteIniValue(path, "S", "flag", true));
        ASSERT_TRUE(WriteIniValue(path, "S", "text", "1.5.2"));
        SetLocaleSeparators(l.readSep, "-");
        int16_t i16 = 0;
        int32_t i32 = 0;
        float single = 0;
        double dbl = 0, big = 0;
        bool flag = false;
        EXPECT_TRUE(ConvertToInt16(GetIniValue(path, "S", "i16", int16_t{0}), i16));
        EXPECT_TRUE(ConvertToInt32(GetIniValue(path, "S", "i32", int32_t{0}), i32));
        EXPECT_TRUE(ConvertToSingle(GetIniValue(path, "S", "single", 0.0f), single));
        EXPECT_TRUE(ConvertToDouble(GetIniValue(path, "S", "double", 0.0), dbl));
        EXPECT_TRUE(ConvertToDouble(GetIniValue(path, "S", "big", 0.0), big));
        EXPECT_TRUE(ConvertToFlag(GetIniValue(path, "S", "flag", false), flag));
        EXPECT_EQ(i16, -32768);
        EXPECT_EQ(i32, 2147483647);
        EXPECT_EQ(single, 0.1f);
        EXPECT_EQ(dbl, -0.000123456789012345);
        EXPECT_EQ(big, 1e20);
        EXPECT_TRUE(flag);
        EXPECT_EQ(GetIniValue(path, "S", "text", ""), "1.5.2");
    }
    // The capital E can only come from an exponent, since no key or section here contains one; a
    // search for the small letter would hit "True". It means 1e20 has to be written out in digits.
    EXPECT_EQ(TempDir::ReadFile(path).find('E'), std::string::npos) << "never exponent form";
}

TEST_F(ProfileTest, NumericReadsOfTheEdgeCases)
{
    const std::string path = dir.file("s.ini");
    TempDir::WriteFile(path, "[S]\nempty=\nneg=-0.25\nplus=+5\nexp=1E+20\nhalf=2.5\nodd=3.5\nhuge=99999\nflag=fAlSe\n");
    SetLocaleSeparators(",", "-");
    // A numeric default is localised like a stored value, so 2.5 comes back as "2,5".
    EXPECT_EQ(GetIniValue(path, "S", "missing", 2.5), "2,5");
    EXPECT_EQ(GetIniValue(path, "S", "neg", 0.0), "-0,25");

    // The field is both default and target. The empty key yields its empty text rather than the
    // default 7, so the conversion fails, and a failed conversion must leave the target alone.
    // 99999 fails because int16_t ends at 32767.
    int16_t field = 7;
    EXPECT_FALSE(ConvertToInt16(GetIniValue(path, "S", "empty", field), field));
    EXPECT_FALSE(ConvertToInt16(GetIniValue(path, "S", "exp", field), field));
    EXPECT_FALSE(ConvertToInt16(GetIniValue(path, "S", "huge", field), field));
    EXPECT_EQ(field, 7);
    EXPECT_TRUE(ConvertToInt16(GetIniValue(path, "S", "plus", field), field));
    EXPECT_EQ(field, 5);
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_TRUE(ConvertToInt16(GetIniValue(path, "S", "half", field), field));
    EXPECT_EQ(field, 2);
    EXPECT_TRUE(ConvertToInt16(GetIniValue(path, "S", "odd", field), field));
    EXPECT_EQ(field, 4);

    bool flag = true;
    EXPECT_TRUE(ConvertToFlag(GetIniValue(path, "S", "flag", flag), flag));
    EXPECT_FALSE(flag);
    // Numeric text is accepted for a flag, with -1 as true, but a word such as "yes" is refused.
    EXPECT_TRUE(ConvertToFlag("-1", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(ConvertToFlag("yes", flag));
}

} // namespace
} // namespace zelt
