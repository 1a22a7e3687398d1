// How the INI layer treats the files it reads: only ordinary files of a
// bounded size, each parsed once while it stays the same; and how it saves
// them: clearing away what killed saves left behind, one save after the other
// with other copies of the program, whole on a full disk.
#include "core/appfolders.h"
#include "core/filesave.h"
#include "core/profile.h"
#include "core/settingsfile.h"
#include "support/holdingprocess.h"
#include "support/recordingmessages.h"
#include "support/runtimefolder.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iostream>
#include <grp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelt {

namespace {

using test::HoldingProcess;
using test::RecordingMessageService;
using test::SavingCopy;
using test::TempDir;

std::string Read(const std::string& section, const std::string& key, const std::string& path)
{
    return ReadProfileString(section, key, "<default>", path);
}

std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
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

// A file there that cannot be read (a folder, a loop of links, a file the
// user may not read) reads as defaults and is named once with its reason,
// as a refused file is.
TEST_F(ProfileFiles, FilesThatCannotBeReadAreNamedOnceWithTheReason)
{
    struct Unreadable {
        const char* name;
        const char* reason;
        void (*make)(const std::string& path);
    };
    std::vector<Unreadable> cases = {
        {"folder.ini", "it could not be read: Is a directory",
         [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }},
        {"loop.ini", "it could not be read: Too many levels of symbolic links",
         [](const std::string& p) { ASSERT_EQ(symlink(p.c_str(), p.c_str()), 0); }},
    };
    // The superuser reads a file of any mode.
    if (geteuid() != 0) {
        cases.push_back({"mode000.ini", "it could not be read: Permission denied", [](const std::string& p) {
                             TempDir::WriteFile(p, "[A]\r\nk=v\r\n");
                             ASSERT_EQ(chmod(p.c_str(), 0), 0);
                         }});
    }
    for (const Unreadable& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        c.make(path);
        EXPECT_EQ(Read("A", "k", path), "<default>");
        EXPECT_EQ(TakeRefusedFiles(), (std::vector<FileRefusal>{{path, c.reason}}));
        EXPECT_EQ(Read("A", "k", path), "<default>");
        EXPECT_EQ(ProfileFileKindOf(path), ProfileFileKind::Refused);
        EXPECT_TRUE(TakeRefusedFiles().empty()) << "named once while it stays as it is";
    }
    // A file that is not there is no refusal.
    EXPECT_EQ(Read("A", "k", dir.file("missing.ini")), "<default>");
    EXPECT_EQ(ProfileFileKindOf(dir.file("missing.ini")), ProfileFileKind::Missing);
    EXPECT_TRUE(TakeRefusedFiles().empty());
}

// A save that would make the file larger than the reader takes fails with
// that reason before anything is written: the old file stays, and reads.
TEST_F(ProfileFiles, ASaveTheReaderWouldRefuseFailsAndLeavesTheFile)
{
    const std::string path = dir.file("zelt.ini");
    const std::string head = "[A]\r\nk=v\r\npad=";
    const std::string full = head + std::string(kProfileFileLimit - head.size() - 2, 'x') + "\r\n";
    ASSERT_EQ(full.size(), kProfileFileLimit);
    TempDir::WriteFile(path, full);
    EXPECT_EQ(Read("A", "k", path), "v");

    SaveFailureLog log;
    EXPECT_FALSE(WriteProfileString("A", "k", "vv", path));
    EXPECT_FALSE(WriteProfileString("B", "j", "1", path));
    IniWriter writer(path);
    writer.Write("A", "k", "vw");
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(log.Failures(), (std::vector<SaveFailure>{{path, "it would be larger than 1 MiB"}}));
    EXPECT_EQ(TempDir::ReadFile(path), full);
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"zelt.ini"});
    // A save that keeps it within the bound is written.
    EXPECT_TRUE(WriteProfileString("A", "k", "w", path));
    EXPECT_EQ(Read("A", "k", path), "w");
    EXPECT_TRUE(TakeRefusedFiles().empty());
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

// Within one reading, a write through the layer is seen under every name of
// the file: a link to it, another spelling of its path.
TEST_F(ProfileFiles, AWriteIsSeenUnderEveryNameOfTheFileWithinAReading)
{
    const std::string path = dir.file("unit.ini");
    ASSERT_EQ(symlink("unit.ini", dir.file("link.ini").c_str()), 0);
    const std::vector<std::string> names = {path, dir.file("link.ini"), dir.path() + "/./unit.ini",
                                            dir.path() + "//link.ini"};
    for (const std::string& written : names) {
        SCOPED_TRACE(written);
        TempDir::WriteFile(path, "[A]\r\nk=1\r\n");
        const ProfileReading reading;
        for (const std::string& name : names) EXPECT_EQ(Read("A", "k", name), "1") << name;
        ASSERT_TRUE(WriteProfileString("A", "k", "2", written));
        for (const std::string& name : names) EXPECT_EQ(Read("A", "k", name), "2") << name;
    }
    // A name that was missing when the reading first looked, and that a write
    // then makes.
    const std::string later = dir.file("later.ini");
    ASSERT_EQ(symlink("made.ini", later.c_str()), 0);
    const ProfileReading reading;
    EXPECT_EQ(Read("A", "k", later), "<default>");
    ASSERT_TRUE(WriteProfileString("A", "k", "3", dir.file("made.ini")));
    EXPECT_EQ(Read("A", "k", later), "3");
}

void MakeOld(const std::string& path)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {{now.tv_sec - 120, 0}, {now.tv_sec - 120, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Another process holding a lockf lock on a file while it lives.
class LockingProcess : public HoldingProcess {
public:
    explicit LockingProcess(const std::string& path)
        : HoldingProcess([&path] {
              const int fd = open(path.c_str(), O_RDWR);
              return fd >= 0 && lockf(fd, F_LOCK, 0) == 0;
          })
    {
    }
};

// A save removes only the temporary files of its own that killed saves left:
// named with the program's mark, the user's own, linked nowhere else, an
// ordinary file, locked by no one, and a minute old. Everything else stays.
TEST_F(ProfileFiles, ASaveRemovesOnlyTheTemporaryFilesKilledSavesLeft)
{
    const std::string path = dir.file("unit.dat");
    TempDir::WriteFile(path, "[A]\r\nk=v\r\n");
    const std::string left = ".unit.dat.zelt-tmp-a1B2c3";
    const std::string mark = ".unit.dat.zelt-tmp-";
    std::vector<std::string> kept = {
        // Names a person or another program may choose, however old.
        ".unit.dat.backup", ".unit.dat.BACKUP", ".unit.dat.orig01", ".unit.dat.a1B2c3", mark + "abc",
        mark + "abc1234", ".other.dat.zelt-tmp-a1B2c3", "unit.dat.zelt-tmp-a1B2c3",
        // Of the mark, but young: a live save may own it.
        mark + "Young1",
        // Of the mark, but held: by flock, by an open file lock, by lockf in another process.
        mark + "Flock1", mark + "OfdLk1", mark + "Lockf1",
        // Of the mark, but a link to a file outside the folder.
        mark + "Linked",
    };
    for (const std::string& name : kept) TempDir::WriteFile(dir.file(name), "x");
    TempDir::WriteFile(dir.file(left), "half");
    ASSERT_EQ(mkdir(dir.file("outside").c_str(), 0700), 0);
    TempDir::WriteFile(dir.file("outside/file"), "outside");
    ASSERT_EQ(unlink(dir.file(mark + "Linked").c_str()), 0);
    ASSERT_EQ(link(dir.file("outside/file").c_str(), dir.file(mark + "Linked").c_str()), 0);
    ASSERT_EQ(symlink("outside/file", dir.file(mark + "Symlnk").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file(mark + "Folder").c_str(), 0700), 0);
    kept.push_back(mark + "Symlnk");
    kept.push_back(mark + "Folder");
    if (geteuid() == 0) {
        // Another user's file of the mark.
        TempDir::WriteFile(dir.file(mark + "Others"), "x");
        ASSERT_EQ(chown(dir.file(mark + "Others").c_str(), 65534, 65534), 0);
        kept.push_back(mark + "Others");
    }
    for (const std::string& name : kept) {
        if (name != mark + "Young1") MakeOld(dir.file(name));
    }
    MakeOld(dir.file(left));

    const int flocked = open(dir.file(mark + "Flock1").c_str(), O_RDONLY);
    ASSERT_EQ(flock(flocked, LOCK_EX), 0);
    const int ofdLocked = open(dir.file(mark + "OfdLk1").c_str(), O_RDONLY);
    struct flock shared {};
    shared.l_type = F_RDLCK;
    shared.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(ofdLocked, F_OFD_SETLK, &shared), 0);
    {
        const LockingProcess lockf(dir.file(mark + "Lockf1"));
        ASSERT_TRUE(lockf.Locked());
        ASSERT_TRUE(WriteProfileString("A", "k", "w", path));
    }
    close(flocked);
    close(ofdLocked);

    std::vector<std::string> expected = kept;
    expected.push_back("unit.dat");
    expected.push_back("outside");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(NamesIn(dir.path()), expected);
    EXPECT_EQ(Read("A", "k", path), "w");
    struct stat outside {};
    ASSERT_EQ(stat(dir.file("outside/file").c_str(), &outside), 0);
    EXPECT_EQ(outside.st_nlink, 2u);
    for (const std::string& name : kept) {
        struct stat st {};
        if (lstat(dir.file(name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            EXPECT_EQ(TempDir::ReadFile(dir.file(name)), name.ends_with("Linked") ? "outside" : "x") << name;
        }
    }

    // A file whose name is as long as a name may be saves too, and leaves nothing.
    TempDir other;
    const std::string longest = other.file(std::string(255, 'n'));
    ASSERT_TRUE(WriteProfileString("A", "k", "w", longest));
    EXPECT_EQ(Read("A", "k", longest), "w");
    EXPECT_EQ(NamesIn(other.path()), std::vector<std::string>{std::string(255, 'n')});
}

// What saver `writer` writes in its save `n`: a section whose every line
// names the save, about the size of a settings file.
std::string SaveEntries(char writer, int n)
{
    const std::string id = std::string(1, writer) + std::to_string(n);
    std::string entries = "Save=" + id + '\0';
    for (int line = 0; line < 60; ++line) entries += "Line" + std::to_string(line) + "=" + id + std::string(40, writer) + '\0';
    return entries + "End=" + id + '\0';
}

std::string SaveFile(char writer, int n)
{
    std::string file = "[Saves]\r\n";
    const std::string entries = SaveEntries(writer, n);
    for (size_t at = 0; at < entries.size();) {
        const size_t nul = entries.find('\0', at);
        file += entries.substr(at, nul - at) + "\r\n";
        at = nul + 1;
    }
    return file;
}

// Runs `work(copy)` in two forked processes, copy 0 and 1, started together
// (a copy of the program each), and returns what each handed back. Each must
// end normally and hand back its whole figures.
template <typename Figures, typename Work>
std::array<Figures, 2> InTwoCopies(Work work)
{
    std::array<Figures, 2> figures{};
    int go[2];
    if (pipe(go) != 0) {
        ADD_FAILURE() << "no pipe";
        return figures;
    }
    pid_t pids[2] = {-1, -1};
    int results[2] = {-1, -1};
    for (int copy = 0; copy < 2; ++copy) {
        int result[2];
        if (pipe(result) != 0) break;
        pids[copy] = fork();
        if (pids[copy] == 0) {
            close(go[1]);
            close(result[0]);
            char started = 0;
            [[maybe_unused]] const ssize_t waited = read(go[0], &started, 1);
            const Figures own = work(copy);
            [[maybe_unused]] const ssize_t told = write(result[1], &own, sizeof own);
            _exit(0);
        }
        close(result[1]);
        results[copy] = result[0];
    }
    close(go[0]);
    close(go[1]); // both start together
    for (int copy = 0; copy < 2; ++copy) {
        if (pids[copy] <= 0) {
            ADD_FAILURE() << "copy " << copy << " was not started";
            continue;
        }
        EXPECT_EQ(read(results[copy], &figures[copy], sizeof(Figures)), static_cast<ssize_t>(sizeof(Figures)));
        close(results[copy]);
        int status = 0;
        EXPECT_EQ(waitpid(pids[copy], &status, 0), pids[copy]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return figures;
}

struct SaverFigures {
    int saves = 0;
    int failed = 0;
    int reads = 0;
    int torn = 0;
    char firstReason[120] = {};
};

// Saves the file `count` times, reading it whole after each save: each read
// must be exactly one save of one of the savers.
SaverFigures SaveAndRead(const std::string& path, char writer, int count)
{
    SaverFigures figures;
    for (int n = 0; n < count; ++n) {
        SaveFailureLog log;
        ++figures.saves;
        if (!WriteProfileSection("Saves", SaveEntries(writer, n), path)) {
            if (figures.failed++ == 0 && !log.Failures().empty())
                log.Failures()[0].reason.copy(figures.firstReason, sizeof figures.firstReason - 1);
        }
        const std::string bytes = TempDir::ReadFile(path);
        ++figures.reads;
        const size_t at = bytes.find("Save=");
        const size_t end = bytes.find('\r', at);
        bool whole = false;
        if (at != std::string::npos && end != std::string::npos && end > at + 6) {
            int saved = -1;
            const char* first = bytes.data() + at + 6;
            const auto [ptr, ec] = std::from_chars(first, bytes.data() + end, saved);
            whole = ec == std::errc() && ptr == bytes.data() + end && bytes == SaveFile(bytes[at + 5], saved);
        }
        if (!whole) ++figures.torn;
    }
    return figures;
}

// Two copies of the program saving one file, over and over: no save fails,
// and every read between their saves sees one whole save.
TEST_F(ProfileFiles, TwoProcessesSavingOneFileNeitherFailNorTearIt)
{
    constexpr int kSaves = 3000;
    // In memory where the system offers it: each save waits for the disk.
    const TempDir shared = access("/dev/shm", W_OK) == 0 ? TempDir("/dev/shm") : TempDir();
    const std::string path = shared.file("zelt.ini");
    TempDir::WriteFile(path, SaveFile('A', 0));
    SaverFigures total;
    for (const SaverFigures& figures : InTwoCopies<SaverFigures>([&](int copy) {
             return SaveAndRead(path, static_cast<char>('A' + copy), kSaves);
         })) {
        EXPECT_EQ(figures.failed, 0) << "first failure: " << figures.firstReason;
        total.saves += figures.saves;
        total.failed += figures.failed;
        total.reads += figures.reads;
        total.torn += figures.torn;
    }
    std::cout << "[ figures  ] saves " << total.saves << ", failed " << total.failed << ", reads checked "
              << total.reads << ", torn " << total.torn << "\n";
    EXPECT_EQ(total.saves, 2 * kSaves);
    EXPECT_EQ(total.reads, 2 * kSaves);
    EXPECT_EQ(total.torn, 0);
    EXPECT_EQ(NamesIn(shared.path()), std::vector<std::string>{"zelt.ini"}) << "no temporary left";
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


std::string OwnKey(int writer, int n) { return "K" + std::to_string(writer) + "_" + std::to_string(n); }

struct KeyFigures {
    int saves = 0;
    int failed = 0;
    int readBackOlder = 0;
    char firstReason[120] = {};
};

// Saver `writer` saves `count` times, each time setting its counter and adding
// a key of its own (writer 0 in one save of two writes, writer 1 in two saves
// of one write each), and reads both back right after the save.
KeyFigures SaveOwnKeys(const std::string& path, int writer, int count)
{
    KeyFigures figures;
    const std::string counter = "Writer" + std::to_string(writer);
    for (int n = 0; n < count; ++n) {
        const std::string value = std::to_string(n);
        const std::string key = OwnKey(writer, n);
        SaveFailureLog log;
        bool saved = false;
        if (writer == 0) {
            IniWriter edit(path);
            edit.Write("Keys", key, value);
            edit.Write("Counters", counter, value);
            saved = edit.Commit();
        } else {
            saved = WriteProfileString("Keys", key, value, path) && WriteProfileString("Counters", counter, value, path);
        }
        ++figures.saves;
        if (!saved) {
            if (figures.failed++ == 0 && !log.Failures().empty())
                log.Failures()[0].reason.copy(figures.firstReason, sizeof figures.firstReason - 1);
            continue;
        }
        const ProfileReading reading;
        if (Read("Keys", key, path) != value || Read("Counters", counter, path) != value) ++figures.readBackOlder;
    }
    return figures;
}

// Two copies of the program saving keys of their own in one file: each save
// applies to the file as the other copy left it, so every key reads back as
// saved right after its save, and no key is lost.
TEST_F(ProfileFiles, TwoProcessesSavingTheirOwnKeysKeepEachOthers)
{
    constexpr int kSaves = 1000;
    const TempDir shared = access("/dev/shm", W_OK) == 0 ? TempDir("/dev/shm") : TempDir();
    const std::string path = shared.file("zelt.ini");
    TempDir::WriteFile(path, "[Other]\r\nkept=yes\r\n");
    KeyFigures total;
    for (const KeyFigures& figures :
         InTwoCopies<KeyFigures>([&](int copy) { return SaveOwnKeys(path, copy, kSaves); })) {
        EXPECT_EQ(figures.failed, 0) << "first failure: " << figures.firstReason;
        total.saves += figures.saves;
        total.failed += figures.failed;
        total.readBackOlder += figures.readBackOlder;
    }
    int kept = 0;
    {
        const ProfileReading reading;
        for (int s = 0; s < 2; ++s)
            for (int n = 0; n < kSaves; ++n) kept += Read("Keys", OwnKey(s, n), path) == std::to_string(n) ? 1 : 0;
        EXPECT_EQ(Read("Counters", "Writer0", path), std::to_string(kSaves - 1));
        EXPECT_EQ(Read("Counters", "Writer1", path), std::to_string(kSaves - 1));
        EXPECT_EQ(Read("Other", "kept", path), "yes");
    }
    std::cout << "[ figures  ] saves " << total.saves << ", failed " << total.failed << ", read back older "
              << total.readBackOlder << ", keys kept " << kept << " of " << 2 * kSaves << "\n";
    EXPECT_EQ(total.saves, 2 * kSaves);
    EXPECT_EQ(total.readBackOlder, 0);
    EXPECT_EQ(kept, 2 * kSaves);
    EXPECT_EQ(NamesIn(shared.path()), std::vector<std::string>{"zelt.ini"}) << "nothing else left in the folder";
}

// A save waits for another copy's save in the file's folder and applies its
// writes to the file as that save left it; a copy that hangs in its save
// holds it up for 5 seconds at most, after which the save fails with the
// reason and the file as it was. Reading never waits.
TEST_F(ProfileFiles, ASaveWaitsForAnotherCopysSaveButNotForOneThatHangs)
{
    // The lock files the other copies leave as they end go with it.
    const test::ScopedRuntimeFolder runtime;
    const std::string path = dir.file("zelt.ini");
    TempDir::WriteFile(path, "[A]\r\nold=1\r\n");
    {
        const std::string theirs = "[A]\r\nold=1\r\ntheirs=2\r\n";
        SavingCopy copy(path, &theirs);
        ASSERT_TRUE(copy.Locked());
        SaveFailureLog log;
        EXPECT_TRUE(WriteProfileString("A", "mine", "3", path)) << log.Text("");
        EXPECT_TRUE(copy.End());
        EXPECT_EQ(TempDir::ReadFile(path), "[A]\r\nold=1\r\ntheirs=2\r\nmine=3\r\n");
    }
    const std::string before = TempDir::ReadFile(path);
    {
        SavingCopy hung(path, nullptr);
        ASSERT_TRUE(hung.Locked());
        EXPECT_EQ(Read("A", "theirs", path), "2");
        SaveFailureLog log;
        EXPECT_FALSE(WriteProfileString("A", "mine", "4", path));
        EXPECT_EQ(log.Failures(),
                  (std::vector<SaveFailure>{{path, "another save in its folder did not end within 5 seconds"}}));
        EXPECT_EQ(TempDir::ReadFile(path), before);
        EXPECT_EQ(Read("A", "mine", path), "3");
        EXPECT_TRUE(hung.End());
    }
    EXPECT_TRUE(WriteProfileString("A", "mine", "6", path));
    EXPECT_EQ(Read("A", "mine", path), "6");
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"zelt.ini"});
}

constexpr uid_t kOtherUser = 65534;

// Makes this process user 65534; false when the system does not let it.
bool BecomeOtherUser() { return setgroups(0, nullptr) == 0 && setgid(kOtherUser) == 0 && setuid(kOtherUser) == 0; }

// Why user 65534 cannot read the folder, or "" when it can.
std::string WhyOtherUserCannotRead(const std::string& folder)
{
    const pid_t child = fork();
    if (child == 0) _exit(!BecomeOtherUser() ? 1 : access(folder.c_str(), R_OK | X_OK) != 0 ? 2 : 0);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return "no process of its own";
    if (WEXITSTATUS(status) == 1) return "the system lets no process become user 65534";
    if (WEXITSTATUS(status) == 2) return "user 65534 cannot read " + folder;
    return {};
}

// Takes every lock this process can take on the folder and on each file in
// it that it may open: flock, and record locks of the process and of an open
// file description (exclusive where the file opens for writing). True when it
// holds the folder's flock and a flock on each file it opened.
bool LockEverythingIn(const std::string& folder)
{
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (folderFd < 0 || flock(folderFd, LOCK_EX | LOCK_NB) != 0) return false;
    auto record = [](int fd, short type, int command) {
        struct flock whole {};
        whole.l_type = type;
        whole.l_whence = SEEK_SET;
        return fcntl(fd, command, &whole) == 0;
    };
    record(folderFd, F_RDLCK, F_SETLK);
    bool all = true;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string path = entry.path();
        int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW);
        const bool writable = fd >= 0;
        if (!writable) fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) continue;
        all = flock(fd, LOCK_EX | LOCK_NB) == 0 && all;
        record(fd, writable ? F_WRLCK : F_RDLCK, F_SETLK);
        record(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW), F_RDLCK, F_OFD_SETLK);
    }
    return all;
}

// Another user who may read a folder holds every lock it can take on it and
// on every file in it, and where it can, takes what the user's saves lock
// with: the fallback runtime folder before the user made it, a lock file of
// its own where the user's lock file belongs. The user's saves there go on at
// once and keep every key.
TEST_F(ProfileFiles, AnotherUserWhoMayReadTheFolderNeverHoldsASaveBack)
{
    if (geteuid() != 0) GTEST_SKIP() << "the other user's process changes its user id: that needs the superuser";
    test::ScopedRuntimeFolder runtime;
    // The temporary folder open to all, as /tmp is; the file's folder in it, 0755.
    ASSERT_EQ(chmod(runtime.temp.path().c_str(), 01777), 0);
    const TempDir shared(runtime.temp.path());
    ASSERT_EQ(chmod(shared.path().c_str(), 0755), 0);
    if (const std::string why = WhyOtherUserCannotRead(shared.path()); !why.empty()) GTEST_SKIP() << why;
    const std::string path = shared.file("zelt.ini");
    TempDir::WriteFile(shared.file("open.ini"), "[A]\r\n");
    ASSERT_EQ(chmod(shared.file("open.ini").c_str(), 0666), 0);
    struct stat folder {};
    ASSERT_EQ(stat(shared.path().c_str(), &folder), 0);
    const std::string lockName = std::to_string(folder.st_dev) + "-" + std::to_string(folder.st_ino);
    const std::string userLocks = runtime.folder.file("zelt-save-locks");
    const std::string fallbackLocks = runtime.temp.file("zelt-save-locks-" + std::to_string(geteuid()));

    struct Row {
        const char* what;
        bool noRuntimeFolder; // the other user made the fallback folder of the locks first
        bool theirLockFile;   // the lock file in the user's runtime folder is the other user's
    };
    for (const Row& row : {Row{"the folder and its files locked", false, false},
                           Row{"the fallback folder of the locks taken", true, false},
                           Row{"a lock file of the other user's", false, true}}) {
        SCOPED_TRACE(row.what);
        TempDir::WriteFile(path, "[Other]\r\nkept=yes\r\n");
        std::filesystem::remove_all(fallbackLocks);
        if (row.noRuntimeFolder) unsetenv("XDG_RUNTIME_DIR");
        const std::string theirs = userLocks + "/" + lockName;
        if (row.theirLockFile) {
            ASSERT_TRUE(std::filesystem::create_directories(userLocks) || std::filesystem::is_directory(userLocks));
            ASSERT_EQ(chmod(userLocks.c_str(), 0700), 0);
            TempDir::WriteFile(theirs, "");
            ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
        }
        HoldingProcess other([&] {
            const int theirsFd = row.theirLockFile ? open(theirs.c_str(), O_RDWR) : -1;
            if (!BecomeOtherUser()) return false;
            if (theirsFd >= 0 && flock(theirsFd, LOCK_EX) != 0) return false;
            if (row.noRuntimeFolder) {
                if (mkdir(fallbackLocks.c_str(), 0700) != 0) return false;
                const int fd = open((fallbackLocks + "/" + lockName).c_str(), O_CREAT | O_RDWR, 0600);
                if (fd < 0 || flock(fd, LOCK_EX) != 0) return false;
            }
            return LockEverythingIn(shared.path());
        });
        ASSERT_TRUE(other.Locked());

        const auto start = std::chrono::steady_clock::now();
        SaveFailureLog log;
        EXPECT_TRUE(WriteProfileString("Mine", "one", "1", path)) << log.Text("");
        IniWriter writer(path);
        writer.Write("Mine", "two", "2");
        writer.Write("Mine", "three", "3");
        EXPECT_TRUE(writer.Commit()) << log.Text("");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(kSaveWaitSeconds)) << "not at once";
        EXPECT_EQ(TempDir::ReadFile(path), "[Other]\r\nkept=yes\r\n[Mine]\r\none=1\r\ntwo=2\r\nthree=3\r\n");
        EXPECT_TRUE(other.End());
        setenv("XDG_RUNTIME_DIR", runtime.folder.path().c_str(), 1);
        std::filesystem::remove(theirs);
    }
    EXPECT_EQ(NamesIn(shared.path()), (std::vector<std::string>{"open.ini", "zelt.ini"}));
}

// What a child process of the full-disk test found, as text.
std::string InPlaceOnAFullDisk(const std::string& folder)
{
    // A file system of its own, seen only by this process, gone with it.
    if (unshare(CLONE_NEWNS) != 0) return "skip: unshare: " + std::string(strerror(errno));
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0)
        return "skip: mount: " + std::string(strerror(errno));
    const std::string path = folder + "/unit.dat";
    std::string original = "[Parameters]\r\n";
    for (int k = 0; k < 116; ++k) original += "Param" + std::to_string(k) + "=" + std::string(90, static_cast<char>('a' + k % 26)) + "\r\n";
    TempDir::WriteFile(path, original);
    if (chown(path.c_str(), kOtherUser, kOtherUser) != 0) return "skip: chown";
    // The rest of the disk taken.
    const int filler = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
    const std::string block(4096, 'f');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    while (write(filler, block.data(), 1) > 0) {
    }
    const bool full = errno == ENOSPC;
    close(filler);
    if (!full) return "skip: the disk did not fill";
    // The user's own runtime folder, for the save locks, beside the test's folder.
    const std::string runtime = folder + "-run";
    if (mkdir(runtime.c_str(), 0700) != 0 || chown(runtime.c_str(), kOtherUser, kOtherUser) != 0) return "skip: runtime folder";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // A user for whom the folder refuses new files, but who may write the file.
    if (!BecomeOtherUser()) return "skip: setuid";

    std::string report;
    {
        SaveFailureLog log;
        IniWriter writer(path);
        for (int k = 0; k < 60; ++k) writer.Write("Parameters", "New" + std::to_string(k), std::string(90, 'n'));
        const bool saved = writer.Commit();
        report += "grown: saved " + std::to_string(saved) + ", " +
                  (log.Failures().empty() ? std::string("no reason") : log.Failures()[0].reason) + ", file " +
                  (TempDir::ReadFile(path) == original
                       ? std::string("as it was")
                       : "changed to " + std::to_string(TempDir::ReadFile(path).size()) + " bytes of " +
                             std::to_string(original.size())) +
                  "\n";
    }
    {
        // A save that needs no more room is written in place.
        struct stat before {}, after {};
        stat(path.c_str(), &before);
        const bool saved = WriteProfileSection("Parameters", std::string("Param0=b") + '\0', path);
        stat(path.c_str(), &after);
        report += "shrunk: saved " + std::to_string(saved) + ", file " +
                  (TempDir::ReadFile(path) == "[Parameters]\r\nParam0=b\r\n" ? "as saved" : "otherwise") +
                  (after.st_ino == before.st_ino ? ", in place" : ", replaced") + "\n";
    }
    {
        // Another copy's in-place save under way: this one waits for it and
        // keeps its key.
        const std::string theirs = "[Parameters]\r\nParam0=b\r\nTheirs=2\r\n";
        FileSave* save = nullptr;
        HoldingProcess copy([&] { return (save = new FileSave(path))->Ready(); },
                                  [&] {
                                      usleep(300'000);
                                      return save->Replace(theirs, nullptr);
                                  });
        const bool saved = copy.Locked() && WriteProfileString("Parameters", "Mine", "3", path);
        report += "two copies: saved " + std::to_string(saved) + ", other copy " + std::to_string(copy.End()) +
                  ", file " + (TempDir::ReadFile(path) == theirs + "Mine=3\r\n" ? "holds both" : "otherwise") + "\n";
    }
    std::vector<std::string> names = NamesIn(folder);
    for (const std::string& name : names) report += name + "\n";
    std::filesystem::remove_all(runtime);
    return report;
}

// Where the folder refuses new files but the file is writable, a save
// rewrites the file in place; on a full disk, one that needs more room fails
// before it changes a byte, and the file stays whole.
TEST_F(ProfileFiles, AnInPlaceSaveOnAFullDiskFailsWithTheFileAsItWas)
{
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs the superuser";
    int result[2];
    ASSERT_EQ(pipe(result), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(result[0]);
        const std::string report = InPlaceOnAFullDisk(dir.path());
        [[maybe_unused]] const ssize_t told = write(result[1], report.data(), report.size());
        _exit(0);
    }
    close(result[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(result[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    close(result[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (report.starts_with("skip: ")) GTEST_SKIP() << report;
    EXPECT_EQ(report, "grown: saved 0, No space left on device, file as it was\n"
                      "shrunk: saved 1, file as saved, in place\n"
                      "two copies: saved 1, other copy 1, file holds both\n"
                      "filler\n"
                      "unit.dat\n");
}

} // namespace

} // namespace zelt
