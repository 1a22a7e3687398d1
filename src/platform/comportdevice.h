// COM port numbers as the program names its ports, and the serial devices
// that stand for them.
#pragma once

#include <string>

namespace zelt {

// The device that stands for COM port n: the settings file's section
// "Port Devices", key "Com<n>" when present and not empty, else /dev/ttyS<n-1>.
// Empty for a port number below 1. Read from the settings file at each call:
// the port asks once per opening.
std::string ComPortDeviceName(int portNumber);

} // namespace zelt
