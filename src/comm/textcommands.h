// The modem's text commands: each builder assembles one command line, ends it
// with CR and hands it to PrimaryPort. Local commands go in transmit mode 1,
// remote ones ("REM" + the unit id in eight hex digits + the local line) in
// mode 7. Numbers are written with "." as the decimal separator, whatever the
// PC's regional settings.
//
// Every builder answers whether the port accepted its line: handed it to the
// control or holds it for the line. A closed port, a control that refuses the
// text or a failed key answers false. Arguments are outside input: one that
// holds CR or LF would smuggle a second command line to the modem, so the
// builder then sends nothing and answers false.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelt {

inline constexpr int32_t kLocalCommandTxMode = 1;
inline constexpr int32_t kRemoteCommandTxMode = 7;

// The text that every line of a modem's block test answer ("PSUDO") carries:
// the 26 capitals, a blank, the 26 small letters, a blank and the ten digits,
// 64 characters. A received line that contains it counts as one block.
inline constexpr std::string_view BlockTestPattern = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789";

bool SendModemCommand(const std::string& text);
bool SendRemoteCommand(double unitId, const std::string& text);
bool SendCommandByte(const std::string& text, int16_t value);
bool SendRemoteCommandByte(double unitId, const std::string& text, int16_t value);
bool SendGetAllCommand();
bool SendSaveCommand();
bool SendMemReadCommand(int32_t address, int32_t count);
bool SendDwcCommand(int32_t address, int32_t count);
bool SendSelChanCommand(int16_t channel);
// n is first limited to 99, in the caller's variable too.
bool SendCarrierCommand(int16_t& n);
bool SendToneCommand(int16_t& n);
bool SendTxOnCommand();
bool SendTxOffCommand();
// With the transmit flag set, a test transmit mode of 2 or more becomes 3, in
// the caller's variable too.
bool SendRxTxTestCommand(int16_t frequencyPair, bool transmit, int16_t& testTxMode, int16_t toneFrequency);
bool SendAdjPwrCommand(int16_t value);
bool SendAdjModBalCommand(int16_t value);
bool SendAdjFrontCommand(int16_t value);
bool SendAdjDevCommand(int16_t value);
bool SendSetParameterCommand(const std::string& name, const std::string& value);
bool SendResetCommand();
bool SendToneFreqCommand(int16_t frequency);
// The offset in thousandths, e.g. 1500 -> "OFFSET +001.500", -250 -> "OFFSET -000.250".
bool SendOffsetCommand(int32_t offset);
bool SendGetEsnCommand();
bool SendSetEsnCommand(const std::string& value);

// A whole number padded with zeros to at least `digits` digits, "-" in front
// when negative (-5 with 3 digits gives "-005").
std::string PatternNumber(int64_t value, int digits);

} // namespace zelt
