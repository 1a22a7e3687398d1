/*
 * Turns modem commands into single lines of text and sends them through the primary port. All of
 * them pass through SendLine, which adds the closing CR; remote ones first get "REM" and the unit
 * id, and go out in another transmit mode. Functions that take free text refuse CR and LF in it
 * beforehand, because a break inside would end the line early. The result is false for such text,
 * otherwise what the port's SendStringAccepted returns.
 */
#include "comm/textcommands.h"

#include "comm/classcomm.h"
#include "core/corehelpers.h"
#include "core/hexcodec.h"

#include <initializer_list>
#include <string_view>

namespace zelt {

namespace {

bool HoldsLineBreak(std::initializer_list<std::string_view> arguments)
{
    for (std::string_view argument : arguments) {
        if (argument.find_first_of("\r\n") != std::string_view::npos) return true;
    }
    return false;
}

bool SendLine(const std::string& line, int32_t txMode)
{
    return PrimaryPort().SendStringAccepted(line + "\r", txMode);
}

bool SendLocal(const std::string& line) { return SendLine(line, kLocalCommandTxMode); }

bool SendRemote(double unitId, const std::string& line)
{
    return SendLine("REM" + DoubleToHex8(unitId) + line, kRemoteCommandTxMode);
}

} // namespace

// Decimal text with at least `digits` digits, the sign not counted: -5 with 3 digits gives "-005",
// and 12345 with 4 stays whole.
std::string PatternNumber(int64_t value, int digits)
{
    const bool negative = value < 0;
    // Magnitude as unsigned, so the smallest value has one too.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string text;
    // Runs at least once, so that 0 yields a digit.
    do {
        text.insert(text.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<size_t>(digits) - text.size(), '0');
    return negative ? "-" + text : text;
}

bool SendModemCommand(const std::string& text)
{
    if (HoldsLineBreak({text})) return false;
    return SendLocal(text);
}

bool SendRemoteCommand(double unitId, const std::string& text)
{
    if (HoldsLineBreak({text})) return false;
    return SendRemote(unitId, text);
}

bool SendCommandByte(const std::string& text, int16_t value)
{
    if (HoldsLineBreak({text})) return false;
    return SendLocal(text + ByteToHex2(value));
}

bool SendRemoteCommandByte(double unitId, const std::string& text, int16_t value)
{
    if (HoldsLineBreak({text})) return false;
    return SendRemote(unitId, text + ByteToHex2(value));
}

bool SendGetAllCommand() { return SendLocal("GET *"); }

bool SendSaveCommand() { return SendLocal("SAVE"); }

bool SendMemReadCommand(int32_t address, int32_t count)
{
    return SendLocal("MEMREAD " + ToHex3(address) + " " + ToHex3(count));
}

bool SendDwcCommand(int32_t address, int32_t count) { return SendLocal("DWC " + ToHex3(address) + " " + ToHex3(count)); }

bool SendSelChanCommand(int16_t channel) { return SendLocal("SELCHAN " + PatternNumber(channel, 1)); }

// Limits the caller's own variable to 99, even if the port then refuses the line. 7 is sent as
// "CARRIER07".
bool SendCarrierCommand(int16_t& n)
{
    if (n > 99) n = 99;
    return SendLocal("CARRIER" + PatternNumber(n, 2));
}

bool SendToneCommand(int16_t& n)
{
    if (n > 99) n = 99;
    return SendLocal("TONE" + PatternNumber(n, 2));
}

bool SendTxOnCommand() { return SendLocal("K"); }

bool SendTxOffCommand() { return SendLocal("U"); }

// The receive test sends the frequency pair alone and leaves testTxMode untouched; the transmit
// test adds mode and tone.
bool SendRxTxTestCommand(int16_t frequencyPair, bool transmit, int16_t& testTxMode, int16_t toneFrequency)
{
    if (!transmit) return SendLocal("RXT" + PatternNumber(frequencyPair, 1));
    // Modes from 2 up become 3, and the caller sees the change; lower ones stay.
    if (testTxMode >= 2) testTxMode = 3;
    return SendLocal("TXT" + PatternNumber(frequencyPair, 1) + " " + ByteToHex2(testTxMode) + " " +
                     PatternNumber(toneFrequency, 4));
}

// Three digits at least, as in the other adjust commands: 7 gives "ADJPWR 007".
bool SendAdjPwrCommand(int16_t value) { return SendLocal("ADJPWR " + PatternNumber(value, 3)); }

bool SendAdjModBalCommand(int16_t value) { return SendLocal("ADJMODBAL " + PatternNumber(value, 3)); }

bool SendAdjFrontCommand(int16_t value) { return SendLocal("ADJFRONT " + PatternNumber(value, 3)); }

bool SendAdjDevCommand(int16_t value) { return SendLocal("ADJDEV " + PatternNumber(value, 3)); }

// Both parts are checked, since either could break the line.
bool SendSetParameterCommand(const std::string& name, const std::string& value)
{
    if (HoldsLineBreak({name, value})) return false;
    return SendLocal("SET " + name + " " + value);
}

bool SendResetCommand() { return SendLocal("RESET!"); }

// Sent as an ordinary parameter: 50 gives "SET TT_FREQ 0050".
bool SendToneFreqCommand(int16_t frequency) { return SendSetParameterCommand("TT_FREQ", PatternNumber(frequency, 4)); }

bool SendOffsetCommand(int32_t offset)
{
    // offset / 1000 with three decimals is exact in whole thousandths.
    const int64_t value = offset;
    // The 64-bit copy lets even the smallest 32-bit offset be negated.
    const int64_t magnitude = value < 0 ? -value : value;
    // Built from the magnitude, with the sign added afterwards: -5 / 1000 is 0 and would lose it.
    // So -5 gives "OFFSET -000.005", and 12345 gives "OFFSET +012.345".
    const std::string number = PatternNumber(magnitude / 1000, 3) + "." + PatternNumber(magnitude % 1000, 3);
    return SendLocal("OFFSET " + std::string(value < 0 ? "-" : "+") + number);
}

bool SendGetEsnCommand() { return SendLocal("getesn"); }

bool SendSetEsnCommand(const std::string& value)
{
    if (HoldsLineBreak({value})) return false;
    return SendLocal("setesn " + value);
}

} // namespace zelt
