// How the INI layer treats the files it reads: only ordinary files of a
// bounded size, each parsed once while it stays the same, and saves that
// clear away what killed saves left behind.
#include "core/appfolders.h"
#include "core/profile.h"
#include "core/settingsfile.h"
#include "support/recordingmessages.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelt {

namespace {

using test::RecordingMessageService;
using test::TempDir;

std::string Read(const std::string& section, const std::string& key, const std::string& path)
{
    return ReadProfileString(section, key, "<default>", path);
}

struct Refused {
    const char* name;
    const char* reason;
    void (*make)(const std::string& path);
};

void MakeZeroLink(const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }
void MakeFifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }
// A file one byte over the bound, sparse, that starts as a good file would.
void MakeOversize(const std::string& path)
{
    TempDir::WriteFile(path, "[A]\r\nk=v\r\n");
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(kProfileFileLimit) + 1), 0);
}

const Refused kRefused[] = {
    {"zero.ini", "it is not an ordinary file", MakeZeroLink},
    {"pipe.ini", "it is not an ordinary file", MakeFifo},
    {"large.ini", "it is larger than 1 MiB", MakeOversize},
};

class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override { TakeRefusedFiles(); }
    void TearDown() override { TakeRefusedFiles(); }
    TempDir dir;
};

// A device, a pipe or an oversized file reads as unreadable without being
// read, is named once with its reason, and is never written over.
TEST_F(ProfileFiles, FilesThatAreNotOrdinaryOrTooLargeReadAsDefaultsAndAreNamedOnce)
{
    for (const Refused& c : kRefused) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        c.make(path);
        struct stat before {};
        ASSERT_EQ(lstat(path.c_str(), &before), 0);

        EXPECT_EQ(Read("A", "k", path), "<default>");
        EXPECT_EQ(GetIniValue(path, "A", "k", int16_t{7}), "7");
        EXPECT_FALSE(ProfileHoldsAnySection({"A"}, path));
        EXPECT_EQ(ProfileFileKindOf(path), ProfileFileKind::Refused);
        EXPECT_EQ(TakeRefusedFiles(), (std::vector<FileRefusal>{{path, c.reason}}));

        SaveFailureLog log;
        EXPECT_FALSE(WriteProfileString("A", "k", "w", path));
        EXPECT_EQ(log.Failures(), (std::vector<SaveFailure>{{path, c.reason}}));
        EXPECT_TRUE(TakeRefusedFiles().empty()) << "named once while it stays as it is";
        struct stat after {};
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    // The bound itself is read.
    const std::string atLimit = dir.file("limit.ini");
    TempDir::WriteFile(atLimit, "[A]\r\nk=v\r\n");
    ASSERT_EQ(truncate(atLimit.c_str(), static_cast<off_t>(kProfileFileLimit)), 0);
    EXPECT_EQ(Read("A", "k", atLimit), "v");
    EXPECT_EQ(ProfileFileKindOf(atLimit), ProfileFileKind::Ordinary);
    EXPECT_TRUE(TakeRefusedFiles().empty());
}

TEST_F(ProfileFiles, RefusedFilesAreToldInOneMessage)
{
    RecordingMessageService messages;
    EXPECT_FALSE(TellRefusedFiles());
    const std::string zero = dir.file("zero.ini");
    const std::string large = dir.file("large.ini");
    MakeZeroLink(zero);
    MakeOversize(large);
    Read("A", "k", zero);
    Read("A", "k", large);
    Read("A", "j", zero);
    EXPECT_TRUE(TellRefusedFiles());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The program did not read " + zero +
                                                         ": it is not an ordinary file.\r\n"
                                                         "The program did not read " + large +
                                                         ": it is larger than 1 MiB."});
    EXPECT_FALSE(TellRefusedFiles());
}

// Every key of a file is read from one parse of it.
TEST_F(ProfileFiles, AFileIsParsedOnceForAllItsKeys)
{
    const std::string path = dir.file("unit.dat");
    std::string text;
    for (int s = 0; s < 10; ++s) {
        text += "[S" + std::to_string(s) + "]\r\n";
        for (int k = 0; k < 20; ++k) text += "K" + std::to_string(k) + "=" + std::to_string(s * 100 + k) + "\r\n";
    }
    TempDir::WriteFile(path, text);
    const size_t parses = ProfileFileParses();
    for (int s = 0; s < 10; ++s)
        for (int k = 0; k < 20; ++k)
            EXPECT_EQ(Read("S" + std::to_string(s), "k" + std::to_string(k), path), std::to_string(s * 100 + k));
    EXPECT_EQ(ProfileFileParses() - parses, 1u);
}

void SetModified(const std::string& path, const timespec& when)
{
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A file changed by another program between two reads reads back as changed,
// however it was changed, even when its size and modification time stay.
TEST_F(ProfileFiles, AChangedFileReadsBackChanged)
{
    const std::string path = dir.file("unit.ini");
    const timespec past{1'000'000'000, 0};
    struct Change {
        const char* how;
        void (*apply)(const std::string& path, const std::string& bytes);
    };
    const Change changes[] = {
        {"replaced by another file", [](const std::string& p, const std::string& bytes) {
             TempDir::WriteFile(p + ".new", bytes);
             ASSERT_EQ(rename((p + ".new").c_str(), p.c_str()), 0);
         }},
        {"rewritten in place", [](const std::string& p, const std::string& bytes) { TempDir::WriteFile(p, bytes); }},
        {"rewritten in place, its time put back", [](const std::string& p, const std::string& bytes) {
             TempDir::WriteFile(p, bytes);
             SetModified(p, timespec{1'000'000'000, 0});
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.how);
        TempDir::WriteFile(path, "[A]\r\nk=1\r\n");
        SetModified(path, past);
        EXPECT_EQ(Read("A", "k", path), "1");
        c.apply(path, "[A]\r\nk=2\r\n");
        EXPECT_EQ(Read("A", "k", path), "2");
        // A write through the layer reads back at once.
        ASSERT_TRUE(WriteProfileString("A", "k", "3", path));
        EXPECT_EQ(Read("A", "k", path), "3");
        std::filesystem::remove(path);
        EXPECT_EQ(Read("A", "k", path), "<default>");
    }
    // One reading reads every key from one look at the file; the next sees the change.
    TempDir::WriteFile(path, "[A]\r\nk=1\r\nj=1\r\n");
    {
        const ProfileReading reading;
        EXPECT_EQ(Read("A", "k", path), "1");
        TempDir::WriteFile(path, "[A]\r\nk=2\r\nj=2\r\n");
        EXPECT_EQ(Read("A", "j", path), "1");
    }
    EXPECT_EQ(Read("A", "j", path), "2");
}

// A save removes the temporary files that killed saves of the same file left
// behind, and nothing else; one still held by a save in progress stays.
TEST_F(ProfileFiles, ASaveRemovesTheTemporaryFilesKilledSavesLeft)
{
    const std::string path = dir.file("unit.dat");
    TempDir::WriteFile(path, "[A]\r\nk=v\r\n");
    for (const char* left : {".unit.dat.a1B2c3", ".unit.dat.ZZZZZZ"}) TempDir::WriteFile(dir.file(left), "half");
    const std::vector<std::string> kept = {".unit.dat.held00", ".unit.dat.abc", ".unit.dat.abc1234",
                                           ".other.dat.a1B2c3", "unit.dat.a1B2c3"};
    for (const std::string& name : kept) TempDir::WriteFile(dir.file(name), "x");
    const int held = open(dir.file(".unit.dat.held00").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    ASSERT_TRUE(WriteProfileString("A", "k", "w", path));
    close(held);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = kept;
    expected.push_back("unit.dat");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Read("A", "k", path), "w");
}

// A save through a link to a file, or through a linked folder, writes the
// file it names there and leaves the links as they are.
TEST_F(ProfileFiles, ASaveThroughALinkWritesTheFileItNames)
{
    ASSERT_EQ(mkdir(dir.file("real").c_str(), 0700), 0);
    const std::string target = dir.file("real/unit.dat");
    TempDir::WriteFile(target, "[A]\r\nk=v\r\n");
    ASSERT_EQ(symlink("real/unit.dat", dir.file("unit.dat").c_str()), 0);
    ASSERT_EQ(symlink("real", dir.file("folder").c_str()), 0);

    for (const char* named : {"unit.dat", "folder/unit.dat"}) {
        SCOPED_TRACE(named);
        ASSERT_TRUE(WriteProfileString("A", "k", named, dir.file(named)));
        EXPECT_EQ(Read("A", "k", target), named);
        struct stat st {};
        ASSERT_EQ(lstat(dir.file("unit.dat").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_EQ(lstat(dir.file("folder").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        ASSERT_EQ(lstat(target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("real"))) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"unit.dat"});
}

} // namespace

} // namespace zelt
