/*
 * Turns a COM port number into a device path; COM1 falls back to /dev/ttyS0.
 */
#include "platform/comportdevice.h"

#include "core/numtext.h"
#include "core/settingsfile.h"

namespace zelt {

std::string ComPortDeviceName(int portNumber)
{
    if (portNumber < 1) return {};
    const std::string fallback = "/dev/ttyS" + FormatWholeNumber(portNumber - 1);
    const std::string device =
        GetIniValue(GetIniFileName(), "Port Devices", "Com" + FormatWholeNumber(portNumber), fallback);
    // Keeps an empty result for port numbers below 1.
    return device.empty() ? fallback : device;
}

} // namespace zelt
