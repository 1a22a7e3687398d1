// The main window's two comm controls and their 50 ms polling timers, bound to
// PrimaryPort and SecondaryPort for the whole run.
#pragma once

#include "comm/commcontrol.h"
#include "platform/qtticktimer.h"

#include <memory>
#include <string>

namespace zelt {

class PortBinding {
public:
    // The serial port controls.
    PortBinding();
    // Other controls (tests); a missing one is a serial port control.
    PortBinding(std::unique_ptr<CommControl> primary, std::unique_ptr<CommControl> secondary);
    // Ends both port objects (port closed, nothing pending) and releases the
    // controls before they go.
    ~PortBinding();
    PortBinding(const PortBinding&) = delete;
    PortBinding& operator=(const PortBinding&) = delete;

    // The load step: binds the primary port (id 0, COM1) and the secondary port
    // (id 1, COM2) and restores their settings. Opens no port. Answers a note
    // for the technician on each section whose port number was not taken (the
    // port keeps its default), or the empty text.
    std::string Bind(const std::string& settingsFile);
    // The first activation: the primary port forced open in mode 7 at 9600 8N1.
    static void ForcePrimaryPortOpen();
    // The unload step: both ports' settings written back.
    static void Save(const std::string& settingsFile);

    std::unique_ptr<CommControl> commPrimary;
    std::unique_ptr<CommControl> commSecondary;
    QtTickTimer timerPrimaryPolling{50};
    QtTickTimer timerSecondaryPolling{50};

private:
    bool bound_ = false;
};

} // namespace zelt
