// The terminals' typed lines and received messages:
// - a regrouped hex line is stable (regrouping it again changes nothing), has
//   no run of three characters without a blank, and keeps its caret inside;
// - Backspace keeps the caret inside the line;
// - a typed hex line gives at most a buffer of bytes;
// - a typed S-record is refused or decodes to one record of its type (2 when
//   the address needs three bytes) with every data byte of the line;
// - received VKP messages and S-records of any content are shown without
//   reading outside them.
//
// Input: the caret (2 bytes), flags, then the line.
#include "comm/srecord.h"
#include "core/corehelpers.h"
#include "fuzzsupport.h"
#include "terminal/terminaltext.h"

#include <array>

namespace {

using namespace zelt;
using namespace zelt::fuzz;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    const long caret = static_cast<long>(in.Word());
    const uint8_t flags = in.Byte();
    const std::string_view text = in.Rest();

    const HexLineEdit grouped = RegroupHexLineFully(text, caret);
    FUZZ_CHECK(grouped.caret >= 0 && grouped.caret <= static_cast<long>(grouped.text.size()));
    FUZZ_CHECK(RegroupHexLine(grouped.text, grouped.caret).text == grouped.text);
    for (size_t i = 0; i + 2 < grouped.text.size(); ++i) {
        FUZZ_CHECK(grouped.text[i] == ' ' || grouped.text[i + 1] == ' ' || grouped.text[i + 2] == ' ');
    }
    if (const auto edit = HexBackspace(text, caret)) {
        FUZZ_CHECK(edit->caret >= 0 && edit->caret <= static_cast<long>(edit->text.size()));
        FUZZ_CHECK(edit->text.size() < text.size());
    }

    FUZZ_CHECK(HexLineBytes(text).size() <= static_cast<size_t>(kTerminalTxBufferSize));

    const SRecordSend record = BuildTypedSRecord(text);
    FUZZ_CHECK(record.line.empty() != record.refusal.empty());
    if (!record.line.empty()) {
        const size_t bytes = text.size() > 4 ? (text.size() - 3) / 2 : 0;
        std::array<RxSRecord, kRxRingSize> ring{};
        SRecordDecoder decoder;
        const std::string stream = record.line + "\r\n";
        size_t used = 0;
        const int16_t result = decoder.Decode(stream, used, ring);
        FUZZ_CHECK(result / 256 == 1);
        const RxSRecord& got = ring[static_cast<size_t>(result % 256)];
        FUZZ_CHECK(got.count == static_cast<int16_t>(bytes));
        FUZZ_CHECK(got.type == (record.line[1] == '2' ? 2 : 1));
        const int32_t address = HexWordValue(text.substr(0, std::min<size_t>(4, text.size())));
        FUZZ_CHECK(got.address == address);
        FUZZ_CHECK((got.type == 2) == (address + static_cast<int64_t>(bytes) > 65535));
    }

    RxVkpMessage message;
    message.id = (flags & 1) ? -1.0 : static_cast<double>(caret);
    message.port = static_cast<int16_t>((flags >> 4) % 11 - 1);
    message.func = static_cast<int16_t>((flags & 2) ? 103 : text.empty() ? 6 : static_cast<unsigned char>(text[0]));
    message.transparent = (flags & 4) != 0;
    message.data = std::string(text);
    int32_t counter = caret;
    (void)VkpReceiveLine(message, (flags & 8) != 0, counter);
    FUZZ_CHECK(((flags & 8) == 0 && counter == caret) || ((flags & 8) != 0 && counter >= 0 && counter < 1000));

    RxSRecord received;
    received.letter = flags;
    received.type = static_cast<int16_t>(flags % 10);
    received.count = static_cast<int16_t>(caret - 300);
    received.address = static_cast<int32_t>(caret) * 977;
    (void)SRecordReceiveLine(received);
    return 0;
}
