/*
 * Sets the primary port's format, steps the main window's test number when that window exists, and
 * restarts timers for the command windows.
 */
#include "programming/commandwindow.h"

#include "comm/classcomm.h"
#include "shell/mdimain.h"

namespace zelt {

void ForcePrimaryPortFormat()
{
    PrimaryPort().OverrideHandshaking(7, false, 0);
    PrimaryPort().OverrideSettings(9600, false, 8, 1, "n");
}

void StepTestNumber(bool step)
{
    if (MDIMain* main = MainWindow()) main->IncrementTestNumber(step);
}

void RestartTimer(FormTimer& timer)
{
    timer.SetEnabled(false);
    timer.SetEnabled(true);
}

} // namespace zelt
