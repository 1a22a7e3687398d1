// The ZMODEM receiver, driven by fuzzed bytes from the line, saving into a
// scratch folder that is emptied for every input:
// - the input fed whole and cut into pieces gives the same answers on the
//   line, the same end and the same saved files, byte for byte;
// - with time-outs between the pieces too, it never fails a check of the
//   sanitizers, and once the input is spent, time-outs alone end it;
// - however a run ends, the folder holds exactly the files the receiver says
//   it saved, under plain names, and nothing unfinished.
//
// Input: a flag byte (bit 0: CRC-32 offered; bit 1: control characters
// escaped; bit 2: a receiver buffer announced), the retry limit (1 byte, low
// four bits), the time-outs (2 bytes: bit k, a time-out after piece k), the
// cut plan, then the bytes from the line.
#include "fuzzsupport.h"
#include "platform/zmodemengine.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {

using namespace zelt;
using namespace zelt::fuzz;
using namespace zelt::zmodem;

class RecordingLink : public Link {
public:
    void Write(std::string_view bytes) override
    {
        queued_ += bytes.size();
        wire.append(bytes);
    }
    size_t Queued() const override { return queued_; }
    void DiscardQueued() override
    {
        queued_ = 0;
        wire += "<discard>";
    }
    void StartTimer(int) override {}
    void StopTimer() override {}

    std::string wire;

private:
    size_t queued_ = 0;
};

struct Outcome {
    std::string wire;
    int16_t status = 0;
    std::string error;
    std::vector<std::string> saved;
    std::map<std::string, std::string> files; // name: contents
    bool operator==(const Outcome&) const = default;
};

std::map<std::string, std::string> FolderFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        FUZZ_CHECK(entry.is_regular_file());
        std::ifstream f(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    return files;
}

Outcome Run(const std::string& folder, const Options& options, const std::vector<std::string_view>& pieces,
            uint16_t timeouts)
{
    mkdir(folder.c_str(), 0700);
    ClearFolder(folder);
    Outcome outcome;
    {
        RecordingLink link;
        Receiver receiver(link, options, folder);
        receiver.Start();
        for (size_t k = 0; k < pieces.size(); ++k) {
            receiver.Receive(pieces[k]);
            if (k < 16 && (timeouts >> k & 1) != 0) receiver.Timeout();
        }
        if (timeouts != 0) {
            for (int k = 0; k < 100 && receiver.running(); ++k) receiver.Timeout();
            FUZZ_CHECK(!receiver.running());
        }
        outcome.wire = link.wire;
        outcome.status = receiver.status();
        outcome.error = receiver.error();
        outcome.saved = receiver.savedFiles();
        FUZZ_CHECK(receiver.running() == (receiver.status() == kStatusRunning));
        FUZZ_CHECK(receiver.running() || !receiver.error().empty() || receiver.status() == kStatusFinished);
    }
    // The receiver is gone: what it had not finished must be gone too.
    outcome.files = FolderFiles(folder);
    FUZZ_CHECK(outcome.files.size() == outcome.saved.size());
    for (const std::string& name : outcome.saved) {
        FUZZ_CHECK(outcome.files.count(name) == 1);
        FUZZ_CHECK(!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos);
        FUZZ_CHECK(name.size() <= 255);
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    const uint8_t flags = in.Byte();
    Options options;
    options.crc32 = (flags & 1) != 0;
    options.escapeControls = (flags & 2) != 0;
    options.receiverBuffer = (flags & 4) != 0 ? 2048 : 0;
    options.retries = in.Byte() & 15;
    const uint16_t timeouts = in.Word();
    const CutPlan plan = ReadCutPlan(in);
    const std::string_view stream = in.Rest();

    const std::vector<std::string_view> pieces = Pieces(stream, plan);
    const Outcome whole = Run(ScratchFolder() + "/whole", options, {stream}, 0);
    const Outcome inPieces = Run(ScratchFolder() + "/pieces", options, pieces, 0);
    FUZZ_CHECK(whole == inPieces);
    if (timeouts != 0) Run(ScratchFolder() + "/timeouts", options, pieces, timeouts);
    return 0;
}
