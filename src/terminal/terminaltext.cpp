/*
 * Turns typed lines into regrouped hex text, bytes or S-records, and sent or received frames into
 * display text. Nothing is remembered between calls: the packet counters belong to the caller and
 * are passed by reference, and NumberHexBlocks and VkpReceiveLine step them. The regrouping and
 * HexBackspace depend on each other, because a blank deleted alone after a pair would be put back
 * by the next pass.
 */
#include "terminal/terminaltext.h"

#include "comm/srecord.h"
#include "core/corehelpers.h"
#include "core/hexcodec.h"
#include "core/textutil.h"

#include <algorithm>

namespace zelt {

namespace {

bool Blank(char c) { return c == ' '; }

std::string Digits3(int32_t value)
{
    // The second remainder lifts a negative value into 0 to 999, so that each digit is a real one:
    // 1000 gives "000" and -1 gives "999".
    const int32_t v = ((value % 1000) + 1000) % 1000;
    std::string out(3, '0');
    out[0] = static_cast<char>('0' + v / 100);
    out[1] = static_cast<char>('0' + v / 10 % 10);
    out[2] = static_cast<char>('0' + v % 10);
    return out;
}

// Each character's code as three decimal digits and a blank.
std::string DecimalCodes(std::string_view data)
{
    std::string out;
    out.reserve(data.size() * 4);
    for (char c : data) out += Digits3(static_cast<unsigned char>(c)) + ' ';
    return out;
}

// A negative id has no letters; the receive display then pads the empty text to its full column.
std::string StationLetters(double id) { return id < 0 ? std::string() : IdToLetters(id); }

} // namespace

// The line is edited in place while i moves on, so a long run of blanks loses only part of its
// surplus in one pass. "1234" becomes "12 34" in the loop and "12 34 " by the blank for the last
// pair.
HexLineEdit RegroupHexLine(std::string_view text, long caret)
{
    const long before = static_cast<long>(text.size());
    caret = std::clamp<long>(caret, 0, before);
    std::string s(text);
    // Positions count from 0 here: the pass looks at i, i + 1 and i + 2.
    for (size_t i = 0; s.size() >= 2 && i + 2 < s.size(); ++i) {
        if (Blank(s[i]) && Blank(s[i + 1])) {
            s.erase(i + 1, 1);
            --caret;
        } else if (!Blank(s[i]) && !Blank(s[i + 1]) && !Blank(s[i + 2])) {
            s.insert(i + 2, 1, ' ');
            ++caret;
        }
    }
    if (s.size() > 1 && !Blank(s[s.size() - 1]) && !Blank(s[s.size() - 2])) {
        s += ' ';
        ++caret;
    }
    if (caret == before) caret = static_cast<long>(s.size());
    // Edits before and after the caret both move it, so it is held within the new line at the end.
    caret = std::clamp<long>(caret, 0, static_cast<long>(s.size()));
    return {std::move(s), caret};
}

// Four blanks and a 1 show why one pass may not do: the first leaves two blanks before the 1, the
// second leaves one, and the third finds nothing to change.
HexLineEdit RegroupHexLineFully(std::string_view text, long caret)
{
    HexLineEdit line{std::string(text), caret};
    // Every changing pass leaves fewer places to change; the bound only
    // guards the loop.
    for (size_t pass = 0; pass <= text.size() + 2; ++pass) {
        HexLineEdit next = RegroupHexLine(line.text, line.caret);
        if (next.text == line.text) {
            line.caret = next.caret;
            break;
        }
        line = std::move(next);
    }
    return line;
}

// With "12 34 " and the caret at the end the answer is "12 3"; with the caret at 3, just after the
// first blank, it is "1 34 " with the caret at 1.
std::optional<HexLineEdit> HexBackspace(std::string_view text, long caret)
{
    const long length = static_cast<long>(text.size());
    caret = std::clamp<long>(caret, 0, length);
    if (length > 0 && caret == length && Blank(text.back())) {
        std::string s(text.substr(0, text.size() - std::min<size_t>(2, text.size())));
        const long end = static_cast<long>(s.size());
        return HexLineEdit{std::move(s), end};
    }
    if (caret >= 2 && Blank(text[static_cast<size_t>(caret - 1)])) {
        std::string s(text);
        s.erase(static_cast<size_t>(caret - 2), 1);
        return HexLineEdit{std::move(s), caret - 2};
    }
    return std::nullopt;
}

std::optional<char> FilterHexKey(char typed)
{
    const char c = (typed >= 'a' && typed <= 'z') ? static_cast<char>(typed - 'a' + 'A') : typed;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == ' ') return c;
    return std::nullopt;
}

std::vector<int16_t> HexLineBytes(std::string_view text)
{
    // The buffer has its full size before the conversion fills it and is then cut to the count
    // found; a negative count gives no bytes.
    std::vector<int16_t> bytes(kTerminalTxBufferSize);
    const int32_t found = HexTextToBytes(bytes, text, 0);
    bytes.resize(static_cast<size_t>(std::clamp<int32_t>(found, 0, kTerminalTxBufferSize)));
    return bytes;
}

std::string PacketNumberText(int32_t counter) { return Digits3(counter) + ' '; }

void NumberHexBlocks(std::vector<int16_t>& bytes, int32_t& counter)
{
    // The block's first byte is replaced, not pushed along. With 40 bytes and the counter at 254,
    // positions 0, 16 and 32 get 254, 255 and 0, and the caller's counter is left at 1.
    for (size_t k = 0; k < bytes.size(); k += 16) {
        bytes[k] = static_cast<int16_t>(counter & 255);
        counter = (counter + 1) & 255;
    }
}

SRecordSend BuildTypedSRecord(std::string_view typed)
{
    // The address, then one byte for each started pair from the fifth character.
    const int32_t address = HexWordValue(typed.substr(0, std::min<size_t>(4, typed.size())));
    // A single last digit counts as a byte of its own: "12345" and "123456" both give one byte,
    // "1234567" gives two.
    const size_t count = typed.size() > 4 ? (typed.size() - 3) / 2 : 0;
    // The count is tested first, so the address question is asked only for a count an S1 record
    // could carry; a longer line is refused against the narrow limit.
    const bool wide = count <= static_cast<size_t>(kSRecordMaxData) &&
                      SRecordNeedsWideAddress(address, static_cast<int>(count));
    const size_t most = static_cast<size_t>(wide ? kSRecordMaxDataWide : kSRecordMaxData);
    if (count > most) {
        return {{},
                "The line holds " + std::to_string(count) + " data bytes; one S-record carries at most " +
                    std::to_string(most) + " from this address."};
    }
    std::vector<int16_t> bytes(count);
    for (size_t k = 0; k < count; ++k) bytes[k] = static_cast<int16_t>(HexByteValue(typed.substr(4 + 2 * k, 2)));
    return {(wide ? "S2" : "S1") + BuildSRecordBody(address, bytes, static_cast<int16_t>(count)), {}};
}

std::string VkpFunctionText(int command, bool received)
{
    switch (command) {
    case 6: return "A ";
    case 21: return "N ";
    case 19: return "W ";
    case 5: return "E ";
    case 103: return received ? "G " : "g ";
    case 114: return received ? "!ReStart! " : "r ";
    // Any other code shows as the character of its low byte, so 65 reads "A " just as 6 does.
    default: return std::string(1, static_cast<char>(command & 255)) + ' ';
    }
}

std::string VkpEchoLine(double id, int device, int command, std::string_view line)
{
    return RightAligned(IdToLetters(id), 8) + ' ' + std::to_string(device) + ' ' + VkpFunctionText(command, false) +
           std::string(line);
}

// The numbered form puts a full prefix before every message, while the plain form heads only
// functions 103 and 114. The data is then shown by the first case that fits, so function 103 is
// listed as decimal codes in both forms.
std::string VkpReceiveLine(const RxVkpMessage& message, bool numbered, int32_t& rxCounter)
{
    std::string line;
    if (numbered) {
        line = Digits3(rxCounter) + " -> ";
        // The counter steps even when the message has no data; 999 is followed by 0.
        rxCounter = (rxCounter + 1) % 1000;
        line += RightAligned(StationLetters(message.id), 8) + ' ';
        // Two blanks keep the columns in line with a one-digit port.
        line += message.port >= 0 ? std::to_string(message.port) + ' ' : std::string("  ");
        line += VkpFunctionText(message.func, true);
    } else if (message.func == 103) {
        line = RightAligned(StationLetters(message.id), 8) + " Online Diags = ";
    } else if (message.func == 114) {
        line = "!ReStart! ";
    }
    if (message.data.empty()) {
        line += "\r\n";
    } else if (message.func == 103) {
        line += DecimalCodes(message.data) + "\r\n";
    } else if (numbered && message.transparent) {
        // Only printable ASCII is kept, so control characters in the data cannot break the
        // numbered line.
        for (char c : message.data) {
            if (c >= ' ' && c <= '~') line += c;
        }
        line += "\r\n";
    } else {
        // The data goes out as it came, with no line break added.
        line += message.data;
    }
    return line;
}

std::string SRecordReceiveLine(const RxSRecord& record)
{
    std::string line(1, static_cast<char>(record.letter & 255));
    line += std::to_string(record.type) + ' ' + ByteToHex2(record.count) + ' ';
    if (record.type == 2) {
        line += ToHex6(record.address);
    } else if (record.type == 8) {
        line += ByteToHex2(record.address);
    } else {
        line += ToHex4(record.address);
    }
    line += ' ';
    // The count shown above is the record's own; the bytes listed are limited to what the data
    // array holds, and a negative count lists none.
    const int held = std::clamp<int>(record.count, 0, kRxSRecordDataSize);
    for (int k = 0; k < held; ++k) line += ' ' + ByteToHex2(record.data[static_cast<size_t>(k)]);
    return line;
}

} // namespace zelt
