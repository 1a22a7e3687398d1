// The terminal windows' text work, plain code: the hex transmit line's
// regrouping and Backspace rule, the typed line read as hex bytes or as an
// S-record, the packet numbers, and the lines shown for sent VKP frames and
// for received VKP messages and S-records.
#pragma once

#include "comm/rxtables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelt {

// The most bytes a typed hex or S-record line is read into.
inline constexpr int kTerminalTxBufferSize = 32769;

// The ruler F12 puts into the transmit line (48 characters).
inline constexpr std::string_view kHexRuler = "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF ";

// A transmit line and its caret (0 before the first character).
struct HexLineEdit {
    std::string text;
    long caret = 0;
    bool operator==(const HexLineEdit&) const = default;
};

// One regrouping pass over a hex line: double blanks closed up, a blank put
// after each pair of digits that runs into a third, one after a last pair,
// the caret moved with the changes (to the end when it was at the end).
HexLineEdit RegroupHexLine(std::string_view text, long caret);
// Passes until the line no longer changes (each change of the box runs one).
HexLineEdit RegroupHexLineFully(std::string_view text, long caret);

// Backspace in a hex line: at the end after a blank, the blank and the digit
// before it go; just after a blank elsewhere, the character before that blank
// goes and the caret stays before it. No answer where Backspace works as usual.
std::optional<HexLineEdit> HexBackspace(std::string_view text, long caret);

// The hex key filter: the upper-cased character when it may stand in a hex
// line (digit, A to F or blank), none for any other key.
std::optional<char> FilterHexKey(char typed);

// The bytes of a typed hex line (pairs of digits, blank or comma between
// them), at most kTerminalTxBufferSize of them.
std::vector<int16_t> HexLineBytes(std::string_view text);

// "000 " to "999 ".
std::string PacketNumberText(int32_t counter);
// The bytes at 0, 16, 32, ... overwritten with the counter (its low byte),
// which steps as (counter + 1) And 255 after each.
void NumberHexBlocks(std::vector<int16_t>& bytes, int32_t& counter);

// A typed S-record line: four hex digits of address followed directly by
// pairs of data digits. The line to send is the record letter and type ("S1",
// or "S2" when the address needs three bytes) and the body; a line with more
// data than one record carries gives a refusal instead.
struct SRecordSend {
    std::string line;    // without CR LF; empty when refused
    std::string refusal; // the message shown instead of sending
};
SRecordSend BuildTypedSRecord(std::string_view typed);

// The text shown for a VKP function code in the echo of a sent frame
// (`received` false) or in the receive display.
std::string VkpFunctionText(int command, bool received);
// The echo of a sent VKP frame: station letters right-aligned in 8, the
// device, the function text, then the line.
std::string VkpEchoLine(double id, int device, int command, std::string_view line);
// A received VKP message as the receive display shows it; the numbered form
// steps the counter modulo 1000.
std::string VkpReceiveLine(const RxVkpMessage& message, bool numbered, int32_t& rxCounter);
// A received S-record: letter, type, count, address and the data bytes in hex
// (no line break).
std::string SRecordReceiveLine(const RxSRecord& record);

} // namespace zelt
