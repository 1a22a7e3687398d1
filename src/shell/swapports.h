// Exchanging the roles of the two serial ports.
#pragma once

namespace zelt {

// Exchanges the seven configured line settings (port number, baud rate, data
// bits, parity, stop bits, DTR, transmit mode) between PrimaryPort and
// SecondaryPort, closing both first and reopening each that was open (a port
// whose device went away is sought again, classComm::ReopenAfterChange). The
// other settings, the registrations and a forced-open state stay with their
// object. Then refreshes the port settings window and the status bar and
// runs Form_Activate of the active child window, so that a window that
// overrides port settings applies them to the swapped ports.
void SwapPorts();

} // namespace zelt
