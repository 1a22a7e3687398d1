// Pieces shared by the windows that send text commands to the modem on the
// primary port.
#pragma once

#include "platform/formtimer.h"

namespace zelt {

// Transmit mode 7 and 9600 baud 8N1 on the primary port, as every command
// window sets them when it becomes active.
void ForcePrimaryPortFormat();

// Steps the main window's test number (a resend), or blanks it (false).
void StepTestNumber(bool step);

// Stops and starts a timer, so that its interval counts from now.
void RestartTimer(FormTimer& timer);

} // namespace zelt
