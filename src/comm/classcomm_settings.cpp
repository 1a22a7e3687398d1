// The port object's section of the settings file.
#include "core/appmodes.h"
#include "comm/classcomm.h"
#include "core/settingsfile.h"

#include <cmath>

namespace zelt {

namespace {

// A line format whose byte rate is not a positive number is one no port can
// have: a value that would make it so counts as one that does not convert.
bool UsableFormat(int32_t baud, int16_t data, int16_t stop, const std::string& parity)
{
    const double rate = classComm::BytesPerSecondOf(baud, data, stop, parity);
    // The finite test turns away infinity and NaN, the comparison zero and negative rates.
    return std::isfinite(rate) && rate > 0;
}

} // namespace

bool classComm::RestoreClassParameters(const std::string& Filename, const std::string& sectionName)
{
    auto read = [&](const char* key, const IniValue& current) {
        return GetIniValue(Filename, sectionName, key, current);
    };

    // Values are converted into locals, so one that converts but fails its check leaves the member
    // as it was.
    int16_t port = portNumber;
    const bool portUsable = ConvertToInt16(read("Comm Port", portNumber), port) && port >= kLowestPortNumber &&
                            port <= kHighestPortNumber;
    if (portUsable) portNumber = port;

    int32_t baud = baudRate;
    // Each format value is tested together with the members as they stand at that moment: the baud
    // rate with the old data bits, the data bits with the baud rate just accepted. The order of
    // these blocks therefore decides which value of a bad combination is dropped.
    if (ConvertToInt32(read("Baud Rate", baudRate), baud) && UsableFormat(baud, dataBits, stopBits, parityStr)) {
        baudRate = baud;
    }
    int16_t bits = dataBits;
    if (ConvertToInt16(read("Data Bits", dataBits), bits) && UsableFormat(baudRate, bits, stopBits, parityStr)) {
        dataBits = bits;
    }
    bits = stopBits;
    if (ConvertToInt16(read("Stop Bits", stopBits), bits) && UsableFormat(baudRate, dataBits, bits, parityStr)) {
        stopBits = bits;
    }
    const std::string parity = read("Parity", parityStr);
    if (!parity.empty()) {
        // Just the first character counts, with A to Z lowered, so "Even" becomes "e".
        const char first = parity[0];
        const std::string letter(1, first >= 'A' && first <= 'Z' ? static_cast<char>(first - 'A' + 'a') : first);
        if (UsableFormat(baudRate, dataBits, stopBits, letter)) parityStr = letter;
    }
    ConvertToFlag(read("DTR Enabled", dtrEnabled), dtrEnabled);
    ConvertToInt32(read("Mode Value", txModeValue), txModeValue);

    // The result tells of the port number alone; a rejected baud rate or parity does not make it
    // false. Outside engineer mode the members below keep their values.
    if (!EngineerMode) return portUsable;
    ConvertToFlag(read("Ignore DCD", ignoreDCD), ignoreDCD);
    ConvertToDouble(read("DCD Timeout", dcdTimeoutTime), dcdTimeoutTime);
    ConvertToInt16(read("Sync Char", syncChar), syncChar);
    ConvertToInt16(read("Esc Char", escChar), escChar);
    ConvertToDouble(read("CTS Timeout", ctsTimeoutTime), ctsTimeoutTime);
    ConvertToInt16(read("IP Response Interval", ipResponseInterval), ipResponseInterval);
    // The floor holds for the value already in the member too, so an interval of 250 becomes 1000
    // even if the entry did not convert.
    if (ipResponseInterval < 1000) ipResponseInterval = 1000;
    ConvertToInt32(read("VKP Baud Rate", vkpBaudRate), vkpBaudRate);
    return portUsable;
}

void classComm::SaveClassParameters(const std::string& Filename, const std::string& sectionName)
{
    auto write = [&](const char* key, const IniValue& value) { WriteIniValue(Filename, sectionName, key, value); };

    write("Comm Port", portNumber);
    write("Baud Rate", baudRate);
    write("Data Bits", dataBits);
    write("Stop Bits", stopBits);
    write("Parity", parityStr);
    write("DTR Enabled", dtrEnabled);
    write("Mode Value", txModeValue);

    // The same condition as in RestoreClassParameters: outside engineer mode these entries are not
    // written, so what the file holds for them stays.
    if (!EngineerMode) return;
    write("Ignore DCD", ignoreDCD);
    write("DCD Timeout", dcdTimeoutTime);
    write("Sync Char", syncChar);
    write("Esc Char", escChar);
    write("CTS Timeout", ctsTimeoutTime);
    write("IP Response Interval", ipResponseInterval);
    write("VKP Baud Rate", vkpBaudRate);
}

} // namespace zelt
