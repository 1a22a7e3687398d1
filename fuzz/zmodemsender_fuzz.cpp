// The ZMODEM sender, driven by fuzzed bytes from the receiver's side, sending
// a scratch file, with the line taking its output after every piece and
// fuzzer-chosen time-outs between the pieces:
// - what it puts on the line reads back cleanly: every header and subpacket
//   is well formed, the data of every ZDATA frame are the file's bytes at the
//   position the frame names, the file offer names the file and its length,
//   and ZEOF gives the file's length;
// - once the input is spent, time-outs alone end the transfer: it never waits
//   for ever.
//
// Input: a flag byte (bit 0: CRC-32 allowed; bit 1: control characters
// escaped), the window (1 byte), the block size (1 byte), the retry limit
// (1 byte, low four bits), the file's length (2 bytes, modulo 8193), the
// time-outs (2 bytes: bit k, a time-out after piece k), the cut plan, then the
// bytes from the receiver.
#include "fuzzsupport.h"
#include "platform/zmodemengine.h"

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace zelt;
using namespace zelt::fuzz;
using namespace zelt::zmodem;

// The line: what is written waits in a queue until the line takes it. A
// discard drops the queue; each stretch of output between discards is kept
// apart, since a discard may cut what was queued anywhere.
class LineLink : public Link {
public:
    LineLink() : stretches(1) {}
    void Write(std::string_view bytes) override
    {
        queued_ += bytes.size();
        stretches.back().append(bytes);
    }
    size_t Queued() const override { return queued_; }
    void DiscardQueued() override
    {
        queued_ = 0;
        stretches.emplace_back();
    }
    void StartTimer(int) override {}
    void StopTimer() override {}
    void Take() { queued_ = 0; }

    std::vector<std::string> stretches;

private:
    size_t queued_ = 0;
};

std::string FileContents(size_t size)
{
    std::string contents(size, '\0');
    // Every byte value, the ones ZMODEM escapes among them.
    for (size_t i = 0; i < size; ++i) contents[i] = static_cast<char>((i * 7 + i / 256) & 255);
    return contents;
}

// Reads a stretch of the sender's output and checks it against the file.
void CheckOutput(std::string_view wire, const std::string& name, const std::string& contents)
{
    Reader reader;
    uint8_t frame = 0;
    uint64_t position = 0;
    while (!wire.empty()) {
        size_t used = 0;
        const Reader::Event event = reader.Read(wire, used);
        wire.remove_prefix(used);
        switch (event) {
        case Reader::Event::None: break;
        case Reader::Event::BadHeader:
        case Reader::Event::BadData: FUZZ_CHECK(!"the sender's output does not read back"); break;
        case Reader::Event::Cancel: return; // the transfer failed: nothing follows that counts
        case Reader::Event::Header:
            frame = reader.header().type;
            position = reader.header().Position();
            if (frame == ZEOF) FUZZ_CHECK(position == contents.size());
            if (frame == ZDATA) FUZZ_CHECK(position <= contents.size());
            break;
        case Reader::Event::Data:
            if (frame == ZFILE) {
                const std::string expected = name + '\0' + std::to_string(contents.size()) + ' ';
                FUZZ_CHECK(reader.data().compare(0, expected.size(), expected) == 0);
            } else {
                FUZZ_CHECK(frame == ZDATA);
                FUZZ_CHECK(position + reader.data().size() <= contents.size());
                FUZZ_CHECK(contents.compare(position, reader.data().size(), reader.data()) == 0);
                position += reader.data().size();
            }
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    const uint8_t flags = in.Byte();
    Options options;
    options.crc32 = (flags & 1) != 0;
    options.escapeControls = (flags & 2) != 0;
    options.window = size_t{64} << (in.Byte() % 9);
    options.blockSize = size_t{32} << (in.Byte() % 9);
    options.retries = in.Byte() & 15;
    const size_t fileSize = in.Word() % 8193;
    const uint16_t timeouts = in.Word();
    const CutPlan plan = ReadCutPlan(in);
    const std::string_view stream = in.Rest();

    const std::string contents = FileContents(fileSize);
    const std::string path = WriteScratchFile("send.bin", contents);
    // The file offer carries the modification time: a fixed one keeps runs alike.
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
    auto file = std::make_unique<SourceFile>();
    std::string error;
    FUZZ_CHECK(file->Open(path, error));

    LineLink link;
    {
        Sender sender(link, options, std::move(file));
        sender.Start();
        const std::vector<std::string_view> pieces = Pieces(stream, plan);
        for (size_t k = 0; k < pieces.size(); ++k) {
            sender.Receive(pieces[k]);
            link.Take();
            sender.Writable();
            if (k < 16 && (timeouts >> k & 1) != 0) sender.Timeout();
        }
        for (int k = 0; k < 100 && sender.running(); ++k) sender.Timeout();
        FUZZ_CHECK(!sender.running());
        FUZZ_CHECK(sender.progress().bytesDone <= static_cast<int64_t>(fileSize));
    }
    for (const std::string& stretch : link.stretches) CheckOutput(stretch, "send.bin", contents);
    return 0;
}
