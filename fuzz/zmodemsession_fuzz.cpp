// A whole ZMODEM session, our sender against our receiver, over a line that
// damages the bytes at fuzzer-chosen places (a bit flipped, a byte lost, a
// byte added, in either direction):
// - both sides end by themselves;
// - the receiver saves at most the one file, under the sent name, and
//   nothing else is left in the folder;
// - a file the receiver saved has the sent name. Its bytes are not held to
//   the sent ones on a damaged line: a CRC catches every flipped bit of a
//   short burst, but not every byte added or lost, and here the fuzzer
//   chooses both the file and the damage, so it steers the CRC register to a
//   value that an added zero byte leaves unchanged (with 16-bit CRCs a zero
//   lost at the start of a subpacket is enough, that CRC starting from 0).
//   That is ZMODEM's own limit, not the receiver's;
// - on an undamaged line both finish and the file arrives.
//
// Input: a flag byte (bit 0: the receiver offers CRC-32; bit 1: it asks for
// control characters escaped; bit 2: it announces a buffer; bit 3: the
// sender escapes control characters), the block size (1 byte), the window
// (1 byte), the number of damages (1 byte, low three bits) and each damage
// (2 bytes: the distance in bytes from the one before; 1 byte: bit 7 the
// direction, receiver to sender, bits 0 and 1 the kind, the rest the bit
// or byte), then the file's contents.
#include "fuzzsupport.h"
#include "platform/zmodemengine.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace zelt;
using namespace zelt::fuzz;
using namespace zelt::zmodem;

class MemoryLink : public Link {
public:
    void Write(std::string_view bytes) override { queued.append(bytes); }
    size_t Queued() const override { return queued.size(); }
    void DiscardQueued() override { queued.clear(); }
    void StartTimer(int) override { timing = true; }
    void StopTimer() override { timing = false; }

    std::string Take()
    {
        std::string taken;
        taken.swap(queued);
        return taken;
    }

    std::string queued;
    bool timing = false;
};

struct Damage {
    uint64_t at; // offset in the direction's stream
    uint8_t what;
};

// Applies the damages that fall into a chunk of a direction's stream that
// starts at `offset`.
std::string Damaged(std::string chunk, uint64_t offset, const std::vector<Damage>& damages)
{
    std::string out;
    for (size_t i = 0; i < chunk.size(); ++i) {
        char c = chunk[i];
        bool keep = true;
        for (const Damage& d : damages) {
            if (d.at != offset + i) continue;
            switch (d.what & 3) {
            case 0: c = static_cast<char>(c ^ (1 << ((d.what >> 2) & 7))); break;
            case 1: keep = false; break;
            default: out += static_cast<char>(d.what >> 2); break;
            }
        }
        if (keep) out += c;
    }
    return out;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    const uint8_t flags = in.Byte();
    Options receiverOptions;
    receiverOptions.crc32 = (flags & 1) != 0;
    receiverOptions.escapeControls = (flags & 2) != 0;
    receiverOptions.receiverBuffer = (flags & 4) != 0 ? 1024 : 0;
    Options senderOptions;
    senderOptions.escapeControls = (flags & 8) != 0;
    senderOptions.blockSize = size_t{32} << (in.Byte() % 9);
    senderOptions.window = size_t{64} << (in.Byte() % 9);
    std::vector<Damage> toReceiver, toSender;
    const int damages = in.Byte() & 7;
    uint64_t at[2] = {0, 0};
    for (int k = 0; k < damages; ++k) {
        const uint16_t step = in.Word();
        const uint8_t what = in.Byte();
        const int direction = what >> 7;
        at[direction] += step;
        (direction == 0 ? toReceiver : toSender).push_back({at[direction], static_cast<uint8_t>(what & 0x7F)});
    }
    const std::string contents(in.Rest());

    const std::string source = WriteScratchFile("data.bin", contents);
    // The file offer carries the modification time: a fixed one keeps the
    // bytes on the line, and so the places the damages fall on, the same
    // from run to run.
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, source.c_str(), times, 0);
    const std::string folder = ScratchFolder() + "/received";
    mkdir(folder.c_str(), 0700);
    ClearFolder(folder);

    auto file = std::make_unique<SourceFile>();
    std::string error;
    FUZZ_CHECK(file->Open(source, error));
    MemoryLink senderLink, receiverLink;
    std::vector<std::string> saved;
    int16_t senderStatus = 0, receiverStatus = 0;
    {
        Sender sender(senderLink, senderOptions, std::move(file));
        Receiver receiver(receiverLink, receiverOptions, folder);
        receiver.Start();
        sender.Start();
        uint64_t sent[2] = {0, 0};
        for (int round = 0; round < 100000 && (sender.running() || receiver.running()); ++round) {
            const std::string fromSender = senderLink.Take();
            const std::string fromReceiver = receiverLink.Take();
            if (fromSender.empty() && fromReceiver.empty()) {
                if (senderLink.timing) sender.Timeout();
                if (receiverLink.timing) receiver.Timeout();
                if (!senderLink.timing && !receiverLink.timing) break;
                continue;
            }
            receiver.Receive(Damaged(fromSender, sent[0], toReceiver));
            sent[0] += fromSender.size();
            if (!fromSender.empty()) sender.Writable();
            sender.Receive(Damaged(fromReceiver, sent[1], toSender));
            sent[1] += fromReceiver.size();
        }
        FUZZ_CHECK(!sender.running() && !receiver.running());
        senderStatus = sender.status();
        receiverStatus = receiver.status();
        saved = receiver.savedFiles();
    }

    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    FUZZ_CHECK(files == saved.size());
    FUZZ_CHECK(saved.size() <= 1);
    for (const std::string& name : saved) {
        FUZZ_CHECK(name == "data.bin");
    }
    if (toReceiver.empty() && toSender.empty()) {
        FUZZ_CHECK(senderStatus == kStatusFinished && receiverStatus == kStatusFinished);
        FUZZ_CHECK(saved == std::vector<std::string>{"data.bin"});
        FUZZ_CHECK(ReadFile(folder + "/data.bin") == contents);
    }
    return 0;
}
