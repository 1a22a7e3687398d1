/*
 * Runs the ZMODEM sender and receiver against each other, or one of them against bytes built by
 * hand, with no port and no clock. Each side writes into its own MemoryLink; Exchange takes those
 * bytes, may damage the sender's, and hands them to the other side. Timers are only noted by the
 * link, so time passes when a test calls Timeout, and retries can be counted exactly. The tests
 * then compare status, error text, the files in the target folder and the bytes sent.
 */
#include "platform/zmodemengine.h"
#include "support/tempdir.h"
#include "zmodemtestdata.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <unistd.h>

namespace zelt::zmodem {
namespace {

using test::FolderNames;
using test::RandomBytes;
using test::SameBytes;
using test::TempDir;

// A line in memory: what a side writes waits here until the test moves it.
class MemoryLink : public Link {
public:
    // Bytes count as queued until Take removes them. A test that does not call Take can therefore
    // find everything the side wrote, and did not discard, in queued.
    void Write(std::string_view bytes) override { queued.append(bytes); }
    size_t Queued() const override { return queued.size(); }
    // Discarded bytes do not reach wire, which holds just what was taken for delivery.
    void DiscardQueued() override { queued.clear(); }
    // Records the wait without starting a clock. A value of zero or more means a timer is running,
    // and the test decides when it expires.
    void StartTimer(int milliseconds) override { timerMs = milliseconds; }
    void StopTimer() override { timerMs = -1; }

    // The swap empties the queue before the bytes are delivered, so a reply written during
    // delivery waits for the next call. The log gets its copy here, before Exchange damages the
    // returned string, so wire shows what the side really sent.
    std::string Take()
    {
        std::string taken;
        taken.swap(queued);
        wire += taken;
        return taken;
    }

    std::string queued;
    std::string wire; // everything taken so far
    int timerMs = -1;
};

// Damages the sender's stream: the byte at each offset has its low bit flipped.
using Damage = std::set<size_t>;

// Moves bytes both ways until both sides end; a round in which nothing moves
// lets the running timers run out.
void Exchange(Transfer& sender, MemoryLink& senderLink, Transfer& receiver, MemoryLink& receiverLink,
         const Damage& damage = {}, int rounds = 10000)
{
    // Position of the current batch in the whole sender stream, so damage offsets count from the
    // first byte sent and not from the start of a batch.
    size_t offset = 0;
    // The limit on rounds keeps two sides that wait for each other without end from hanging the
    // test run; the status checks fail instead.
    for (int round = 0; round < rounds && (sender.running() || receiver.running()); ++round) {
        // Both directions are taken before either is delivered, so what the receiver answers in
        // this round reaches the sender in the next.
        std::string toReceiver = senderLink.Take();
        const std::string toSender = receiverLink.Take();
        if (toReceiver.empty() && toSender.empty()) {
            // A timer expires only when the line is quiet both ways; otherwise a side would retry
            // while its answer was still on the way.
            if (senderLink.timerMs >= 0) sender.Timeout();
            if (receiverLink.timerMs >= 0) receiver.Timeout();
            continue;
        }
        for (size_t at : damage) {
            // With a batch starting at 4096 and 2048 bytes long, damage at 5000 hits index 904.
            // The offset only grows, so each place is hit once and the repeated data passes
            // unharmed.
            if (at >= offset && at < offset + toReceiver.size()) toReceiver[at - offset] ^= 1;
        }
        offset += toReceiver.size();
        receiver.Receive(toReceiver);
        // The queue was drained by Take above, so the sender is told that it may write more.
        // Without this call it would get no sign that there is room again.
        if (!toReceiver.empty()) sender.Writable();
        sender.Receive(toSender);
    }
}

int CountOf(const std::string& wire, const std::string& what)
{
    int count = 0;
    // The search resumes one byte after each hit, so overlapping matches count too.
    for (size_t at = wire.find(what); at != std::string::npos; at = wire.find(what, at + 1)) ++count;
    return count;
}

// Headers of a type in what a side sent.
int HeadersOf(const std::string& wire, uint8_t type)
{
    // Parsing instead of searching for a pattern counts hex and binary headers alike, and does not
    // mistake file data for a header.
    Reader reader;
    int count = 0;
    for (std::string_view rest = wire; !rest.empty();) {
        size_t used = 0;
        if (reader.Read(rest, used) == Reader::Event::Header && reader.header().type == type) ++count;
        // Read may stop after an event with input left over, so only the used part is removed. The
        // loop relies on Read using at least one byte each time.
        rest.remove_prefix(used);
    }
    return count;
}

// One case of the round trip. Only the receiver's options vary; the sender runs on defaults and
// must adopt what the receiver announces.
struct RoundTrip {
    const char* name;
    size_t size;
    Options receiverOptions;
    Damage damage;
};

// Changes one option inside an initializer and leaves the rest at their defaults, which the table
// of cases below needs.
Options With(std::function<void(Options&)> change)
{
    Options options;
    change(options);
    return options;
}

class ZmodemRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(ZmodemRoundTrip, TheFileArrivesByteForByte)
{
    const RoundTrip& param = GetParam();
    TempDir source;
    TempDir target;
    const std::string contents = RandomBytes(param.size, 7);
    TempDir::WriteFile(source.file("image.ldr"), contents);

    auto file = std::make_unique<SourceFile>();
    std::string error;
    ASSERT_TRUE(file->Open(source.file("image.ldr"), error)) << error;
    MemoryLink senderLink;
    MemoryLink receiverLink;
    // The sender takes ownership of the opened file; file is empty after this line.
    Sender sender(senderLink, Options{}, std::move(file));
    Receiver receiver(receiverLink, param.receiverOptions, target.path());
    receiver.Start();
    sender.Start();
    Exchange(sender, senderLink, receiver, receiverLink, param.damage);

    EXPECT_EQ(sender.status(), kStatusFinished) << sender.error();
    EXPECT_EQ(receiver.status(), kStatusFinished) << receiver.error();
    EXPECT_EQ(receiver.savedFiles(), std::vector<std::string>{"image.ldr"});
    EXPECT_TRUE(SameBytes(TempDir::ReadFile(target.file("image.ldr")), contents));
    // Exactly one name, so no partial or temporary file may stay beside the result.
    EXPECT_EQ(FolderNames(target.path()), std::set<std::string>{"image.ldr"});
    // Holds for the damaged runs too: data sent again must not be counted twice.
    EXPECT_EQ(sender.progress().bytesDone, static_cast<int64_t>(param.size));
    EXPECT_EQ(receiver.progress().bytesDone, static_cast<int64_t>(param.size));
    EXPECT_EQ(receiver.progress().fileSize, static_cast<int64_t>(param.size));
    // The receiver used the sender's CRC and escaping as negotiated.
    if (param.receiverOptions.escapeControls) {
        const std::string& wire = senderLink.wire;
        // \x18 followed by C opens a binary header with a CRC-32. The literal is split because C
        // would otherwise be read as part of the hex escape.
        const size_t data = wire.find("\x18" "C");
        const size_t fin = wire.find("**\x18" "B08"); // hex headers are never escaped
        for (size_t i = data + 2; i < fin; ++i) {
            const auto c = static_cast<uint8_t>(wire[i]);
            // The mask 0x60 is zero for 0x00-0x1F and 0x80-0x9F: 0x0D and 0x8D would fail, 0x4D
            // passes. Allowed bare are 0x18, the escape itself, and 0x11, the XON that follows a
            // subpacket ending in ZCRCW.
            ASSERT_FALSE((c & 0x60) == 0 && c != 0x18 && c != 0x11) << i;
        }
    }
    // The pair could also be an escaped 0x03, since 0x03 ^ 0x40 is C, but that needs
    // escapeControls, and the cases that turn CRC-32 off leave it off.
    EXPECT_EQ(senderLink.wire.find("\x18" "C") != std::string::npos, param.receiverOptions.crc32);
    // The receiver announced itself and answered the ZRQINIT too: the file
    // was offered once all the same.
    if (param.damage.empty()) {
        // Checked on clean lines only, because damage may force the offer to be repeated.
        EXPECT_EQ(HeadersOf(senderLink.wire, ZFILE), 1);
    }
}

// The damage offsets are all below the file size of their case. The stream is at least as long as
// the file, so each flip is sure to land. The last argument names the tests, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZmodemRoundTrip,
    ::testing::Values(RoundTrip{"Empty", 0, {}, {}}, RoundTrip{"OneByte", 1, {}, {}},
                      RoundTrip{"OneKiB", 1024, {}, {}}, RoundTrip{"Large", 300000, {}, {}},
                      RoundTrip{"Crc16", 100000, With([](Options& o) { o.crc32 = false; }), {}},
                      RoundTrip{"EscapedControls", 100000, With([](Options& o) { o.escapeControls = true; }), {}},
                      RoundTrip{"ReceiverBuffer", 100000, With([](Options& o) { o.receiverBuffer = 4096; }), {}},
                      RoundTrip{"LineErrors", 300000, {}, {200, 5000, 5001, 70000, 150000, 299000}},
                      RoundTrip{"LineErrorsCrc16", 100000, With([](Options& o) { o.crc32 = false; }),
                                {3000, 40000, 90000}},
                      RoundTrip{"LineErrorsWithBuffer", 100000, With([](Options& o) { o.receiverBuffer = 8192; }),
                                {3000, 40000, 90000}}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

// Five CANs in a row are enough for the reader, so eight leave room for loss. The backspaces wipe
// them out if a command prompt receives them instead.
const std::string kCancel = std::string(8, '\x18') + std::string(8, '\b');

TEST(ZmodemEnd, SilentPeersEndTheTransferAfterTheRetries)
{
    Options options;
    options.retries = 3;
    TempDir dir;
    TempDir::WriteFile(dir.file("a.bin"), RandomBytes(200000, 1));
    // Each sender owns its file, so each gets a fresh one. EXPECT is used because ASSERT cannot
    // stand in a lambda that returns a value.
    auto openFile = [&] {
        auto file = std::make_unique<SourceFile>();
        std::string error;
        EXPECT_TRUE(file->Open(dir.file("a.bin"), error)) << error;
        return file;
    };

    { // nobody answers the sender: ZRQINIT once and three repeats
        MemoryLink link;
        Sender sender(link, options, openFile());
        sender.Start();
        // Ten calls are more than the three retries need; the limit ends the loop if the sender
        // does not give up.
        for (int i = 0; i < 10 && sender.running(); ++i) sender.Timeout();
        EXPECT_EQ(sender.status(), kStatusFailed);
        // Nothing is taken from this link, so queued holds the first header and its three repeats,
        // and after them the cancel sequence.
        EXPECT_EQ(CountOf(link.queued, "**\x18" "B00000000000000"), 4);
        EXPECT_EQ(link.queued.substr(link.queued.size() - kCancel.size()), kCancel);
        EXPECT_EQ(sender.error(), "The receiver does not answer (3 retries)");
        EXPECT_EQ(link.timerMs, -1);
    }
    { // nobody offers the receiver a file
        MemoryLink link;
        Receiver receiver(link, options, dir.path());
        receiver.Start();
        for (int i = 0; i < 10 && receiver.running(); ++i) receiver.Timeout();
        EXPECT_EQ(receiver.status(), kStatusFailed);
        // The receiver's own announcement, a hex header of type 01, follows the same count: once
        // and three repeats.
        EXPECT_EQ(CountOf(link.queued, "**\x18" "B01"), 4);
    }
    for (bool receiverVanishes : {true, false}) { // one side goes silent mid-file
        TempDir target;
        MemoryLink senderLink;
        MemoryLink receiverLink;
        Sender sender(senderLink, options, openFile());
        Receiver receiver(receiverLink, options, target.path());
        receiver.Start();
        sender.Start();
        // Six rounds bring the transfer into the file data but not to its end; the two assertions
        // below confirm that.
        Exchange(sender, senderLink, receiver, receiverLink, {}, 6);
        ASSERT_TRUE(sender.running() && receiver.running());
        ASSERT_GT(receiver.progress().bytesDone, 0);
        // The cast gives both branches the common base type; Sender and Receiver do not convert to
        // each other.
        Transfer& left = receiverVanishes ? static_cast<Transfer&>(sender) : receiver;
        for (int i = 0; i < 10 && left.running(); ++i) left.Timeout();
        EXPECT_EQ(left.status(), kStatusFailed);
        // When the receiver is the one that vanished, it still holds a partial file, and this call
        // ends it. In the other case it has already failed by its timeouts, and the call must do
        // no harm.
        receiver.Abandon("gone");
        // Nothing of the unfinished file is left behind.
        EXPECT_TRUE(FolderNames(target.path()).empty());
    }
}

// Builds an answer as a peer would send it, so a test can lead one side through a session step by
// step.
std::string Hex(const Header& header)
{
    Encoder encoder;
    std::string out;
    encoder.AppendHexHeader(out, header);
    return out;
}

TEST(ZmodemEnd, AnUnansweredGoodbyeAfterAConfirmedFileStillFinishes)
{
    TempDir dir;
    TempDir::WriteFile(dir.file("a.bin"), "0123456789");
    auto file = std::make_unique<SourceFile>();
    std::string error;
    ASSERT_TRUE(file->Open(dir.file("a.bin"), error));
    MemoryLink link;
    Sender sender(link, Options{}, std::move(file));
    sender.Start();
    // The answers play the receiver's part: ZRINIT brings the offer, ZRPOS 0 asks for the data
    // from the start, and the second ZRINIT accepts the end of the file.
    sender.Receive(Hex(Header::WithFlags(ZRINIT, CANFDX | CANOVIO | CANFC32)));
    sender.Receive(Hex(Header::WithPosition(ZRPOS, 0)));
    sender.Receive(Hex(Header::WithFlags(ZRINIT, CANFDX | CANOVIO | CANFC32))); // the file is confirmed
    const std::string fin = Hex(Header::WithPosition(ZFIN, 0));
    EXPECT_EQ(CountOf(link.queued, fin), 1);
    for (int i = 0; i < 10 && sender.running(); ++i) sender.Timeout();
    // The file was confirmed before the silence began, so running out of repeats here means
    // finished and not failed as it does earlier in a session.
    EXPECT_EQ(sender.status(), kStatusFinished);
    EXPECT_EQ(CountOf(link.queued, fin), 3); // and two repeats
}

TEST(ZmodemEnd, CancelsEndBothSides)
{
    TempDir dir;
    TempDir target;
    TempDir::WriteFile(dir.file("a.bin"), RandomBytes(100000, 2));
    auto file = std::make_unique<SourceFile>();
    std::string error;
    ASSERT_TRUE(file->Open(dir.file("a.bin"), error));
    MemoryLink senderLink;
    MemoryLink receiverLink;
    Sender sender(senderLink, Options{}, std::move(file));
    Receiver receiver(receiverLink, Options{}, target.path());
    receiver.Start();
    sender.Start();
    // Stops in the middle of the file, so that there is partial data for the cancel to clean up.
    Exchange(sender, senderLink, receiver, receiverLink, {}, 5);
    ASSERT_TRUE(receiver.running());

    sender.Cancel(); // the technician gives up
    EXPECT_EQ(sender.status(), kStatusFailed);
    EXPECT_EQ(sender.error(), "The transfer was cancelled");
    EXPECT_EQ(senderLink.queued.substr(senderLink.queued.size() - kCancel.size()), kCancel);
    // The receiver learns of the cancel only from these bytes. It must report the other side as
    // the cause and remove what it had written.
    receiver.Receive(senderLink.Take());
    EXPECT_EQ(receiver.status(), kStatusFailed);
    EXPECT_EQ(receiver.error(), "The other side cancelled the transfer");
    EXPECT_TRUE(FolderNames(target.path()).empty());
}

// What a sender offering one file sends, all at once.
std::string Offer(const std::string& sentName, const std::string& contents)
{
    Encoder encoder;
    std::string out;
    // Follows the order of a real session but does not wait for the receiver's ZRPOS between the
    // offer and the data.
    encoder.AppendBinaryHeader(out, Header::WithFlags(ZFILE, ZCBIN), true);
    // The file information is the name, a zero byte, then the length and further fields as text.
    // The zeros are added as characters, because a "\0" literal would append nothing.
    encoder.AppendSubpacket(out, sentName + '\0' + std::to_string(contents.size()) + " 0 0 0 1" + '\0', ZCRCW, true);
    encoder.AppendBinaryHeader(out, Header::WithPosition(ZDATA, 0), true);
    // ZCRCE closes the data frame, so a header can follow directly. The ZEOF position must equal
    // the number of bytes sent, or the file would not count as complete.
    encoder.AppendSubpacket(out, contents, ZCRCE, true);
    encoder.AppendBinaryHeader(out, Header::WithPosition(ZEOF, static_cast<uint32_t>(contents.size())), true);
    return out;
}

std::string Fin()
{
    Encoder encoder;
    std::string out;
    encoder.AppendHexHeader(out, Header::WithPosition(ZFIN, 0));
    return out + "OO";
}

TEST(ZmodemReceiver, FilesLandUnderTheirBaseNameAndNeverReplaceAnything)
{
    TempDir outside;
    TempDir target;
    TempDir::WriteFile(target.file("taken.ldr"), "old");
    TempDir::WriteFile(outside.file("victim"), "keep");
    // The link sits inside the target and points outside it. Opening link.bin for writing would
    // follow it and overwrite the victim.
    ASSERT_EQ(::symlink(outside.file("victim").c_str(), target.file("link.bin").c_str()), 0);

    MemoryLink link;
    Receiver receiver(link, Options{}, target.path());
    receiver.Start();
    const std::vector<std::pair<std::string, std::string>> offers = {
        {"../../escape.bin", "1"}, {"/etc/absolute.cfg", "2"}, {"C:\\dos\\path.txt", "3"},
        {"..", "4"},               {"taken.ldr", "5"},         {"taken.ldr", "6"},
        {"link.bin", "7"},         {"bad\x01name", "8"},
    };
    // All eight offers arrive in one session, so the second taken.ldr also meets the copy saved
    // for the first and must move on to number 2.
    for (const auto& [name, contents] : offers) receiver.Receive(Offer(name, contents));
    receiver.Receive(Fin());

    EXPECT_EQ(receiver.status(), kStatusFinished) << receiver.error();
    // Folders are cut off at either kind of slash, a name with nothing usable left becomes
    // "download", and the control character is replaced by an underscore.
    EXPECT_EQ(receiver.savedFiles(),
              (std::vector<std::string>{"escape.bin", "absolute.cfg", "path.txt", "download", "taken (1).ldr",
                                        "taken (2).ldr", "link (1).bin", "bad_name"}));
    EXPECT_EQ(TempDir::ReadFile(target.file("escape.bin")), "1");
    EXPECT_EQ(TempDir::ReadFile(target.file("download")), "4");
    EXPECT_EQ(TempDir::ReadFile(target.file("taken.ldr")), "old");
    EXPECT_EQ(TempDir::ReadFile(target.file("taken (2).ldr")), "6");
    EXPECT_EQ(TempDir::ReadFile(target.file("link (1).bin")), "7");
    EXPECT_EQ(TempDir::ReadFile(outside.file("victim")), "keep");
    EXPECT_EQ(FolderNames(outside.path()), std::set<std::string>{"victim"});
    EXPECT_EQ(FolderNames(target.path()).size(), 10u); // the eight, the old file and the link
}

TEST(ZmodemReceiver, AnOfferWhoseNameWasLostOnTheLineIsAskedForAgain)
{
    TempDir target;
    MemoryLink link;
    Receiver receiver(link, Options{}, target.path());
    receiver.Start();
    // Throws away the receiver's opening header, so the count below covers only its reply to the
    // damaged offer.
    link.Take();

    // A zero the line added ahead of the file information: the CRC-16 does
    // not see it, and the name reads as empty.
    Encoder encoder;
    std::string damaged;
    encoder.AppendBinaryHeader(damaged, Header::WithFlags(ZFILE, ZCBIN), false);
    damaged += '\0';
    // CRC-16 is chosen on purpose: it starts from zero, so a leading zero byte leaves it
    // unchanged. CRC-32 starts from all ones and would notice the extra byte.
    encoder.AppendSubpacket(damaged, std::string("data.bin") + '\0' + "1 0 0 0 1" + '\0', ZCRCW, false);
    receiver.Receive(damaged);
    EXPECT_EQ(HeadersOf(link.Take(), ZNAK), 1);

    receiver.Receive(Offer("data.bin", "1"));
    receiver.Receive(Fin());
    EXPECT_EQ(receiver.status(), kStatusFinished) << receiver.error();
    EXPECT_EQ(receiver.savedFiles(), std::vector<std::string>{"data.bin"});
    EXPECT_EQ(FolderNames(target.path()), std::set<std::string>{"data.bin"});
}

// The sender's closing "OO" ends the session as soon as it is in, in one
// read or two; without it the session ends when the wait runs out. Either
// way the file is saved.
TEST(ZmodemReceiver, EndsAtTheClosingOOOrAfterTheWaitForIt)
{
    // The first goodbye has an extra line end ahead of the letters, the second comes in two reads,
    // and the third is missing altogether.
    for (const std::vector<std::string>& goodbye : {std::vector<std::string>{"\r\x8aOO"},
                                                    std::vector<std::string>{"O", "O"}, std::vector<std::string>{}}) {
        TempDir target;
        MemoryLink link;
        Options options;
        // An unusual value, so that finding it in timerMs shows that this wait was started and not
        // another.
        options.finishMs = 123;
        Receiver receiver(link, options, target.path());
        receiver.Start();
        receiver.Receive(Offer("data.bin", "1"));
        std::string fin = Fin();
        fin.resize(fin.size() - 2); // without its "OO"
        receiver.Receive(fin);
        ASSERT_TRUE(receiver.running());
        EXPECT_EQ(link.timerMs, 123);
        for (const std::string& bytes : goodbye) receiver.Receive(bytes);
        // A silent sender at this point is no error, since the file was already complete before
        // ZFIN.
        if (goodbye.empty()) receiver.Timeout();
        EXPECT_EQ(receiver.status(), kStatusFinished) << receiver.error();
        EXPECT_EQ(link.timerMs, -1);
        EXPECT_EQ(TempDir::ReadFile(target.file("data.bin")), "1");
    }
}

// The wait for the "OO": our ZFIN out and the "OO" back at the line's speed,
// and a tenth of a second for the sender to answer, never more than a second.
TEST(ZmodemReceiver, TheWaitForTheClosingOOFollowsTheLine)
{
    const std::vector<std::pair<double, int>> cases = {
        {11520, 102}, {960, 123}, {120, 284}, {30, 834}, {11, 1000}, {0, 1000}, {-5, 1000},
    };
    // ZFIN takes 20 bytes and the reply 2. At 960 bytes per second that is 22.9 ms plus 100,
    // rounded up to 123; at 11 it would be 2100, so the limit applies. A speed of zero or less
    // also gets the limit.
    for (const auto& [bytesPerSecond, ms] : cases) EXPECT_EQ(FinishWaitMs(bytesPerSecond), ms) << bytesPerSecond;
}

TEST(ZmodemReceiver, AFolderThatCannotBeOpenedFailsAtOnce)
{
    MemoryLink link;
    Receiver receiver(link, Options{}, "/nonexistent/folder");
    receiver.Start();
    // No bytes are exchanged and no timer expires: Start itself must find the folder unusable, and
    // the error must name it.
    EXPECT_EQ(receiver.status(), kStatusFailed);
    EXPECT_NE(receiver.error().find("/nonexistent/folder"), std::string::npos);
}

TEST(ZmodemNames, BaseNamesAndNumberedNames)
{
    EXPECT_EQ(SafeBaseName("a/b\\c.txt"), "c.txt");
    // Nothing is left after the slash, so the fallback name is used.
    EXPECT_EQ(SafeBaseName("dir/"), "download");
    EXPECT_EQ(SafeBaseName("."), "download");
    EXPECT_EQ(SafeBaseName(std::string(300, 'x')).size(), 200u);
    EXPECT_EQ(NumberedName("firmware.ldr", 1), "firmware (1).ldr");
    // A dot at the very start does not begin an extension, so the number goes to the end and not
    // in front of the name.
    EXPECT_EQ(NumberedName(".profile", 2), ".profile (2)");
    EXPECT_EQ(NumberedName("plain", 12), "plain (12)");
}

} // namespace
} // namespace zelt::zmodem
