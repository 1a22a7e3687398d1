/*
 * Ties two comm controls and their polling timers to the program-wide port objects and moves the
 * ports' settings between those objects and a settings file. Bind attaches the controls and timers
 * first and restores the settings after that; the destructor detaches them again. Forcing the
 * primary port open and saving work on the port objects alone, through static methods.
 */
#include "platform/portbinding.h"

#include "comm/classcomm.h"
#include "core/numtext.h"
#include "core/profile.h"
#include "platform/serialcommcontrol.h"

namespace zelt {

namespace {

constexpr const char* kPrimarySection = "Primary Port Settings";
constexpr const char* kSecondarySection = "Secondary Port Settings";

} // namespace

PortBinding::PortBinding() : PortBinding(nullptr, nullptr) {}

// Neither pointer is left null, since Bind dereferences both.
PortBinding::PortBinding(std::unique_ptr<CommControl> primary, std::unique_ptr<CommControl> secondary)
    : commPrimary(primary ? std::move(primary) : std::make_unique<SerialCommControl>()),
      commSecondary(secondary ? std::move(secondary) : std::make_unique<SerialCommControl>())
{
}

PortBinding::~PortBinding()
{
    // Without a Bind the port objects never received these controls, so they are left alone.
    if (!bound_) return;
    for (classComm* port : {&PrimaryPort(), &SecondaryPort()}) {
        port->ResetCommState();
        port->ReleaseCommCtrl();
    }
}

std::string PortBinding::Bind(const std::string& settingsFile)
{
    PrimaryPort().InitCommCtrl(*commPrimary, 0, 1, timerPrimaryPolling);
    SecondaryPort().InitCommCtrl(*commSecondary, 1, 2, timerSecondaryPolling);
    bound_ = true;
    std::string note;
    const std::pair<classComm*, const char*> ports[] = {{&PrimaryPort(), kPrimarySection},
                                                         {&SecondaryPort(), kSecondarySection}};
    for (const auto& [port, section] : ports) {
        if (port->RestoreClassParameters(settingsFile, section)) continue;
        if (!note.empty()) note += "  ";
        // Quotes the setting as read back from the file, beside the number the port holds after
        // the refusal.
        note += std::string(section) + ": Comm Port=" + ReadProfileString(section, "Comm Port", "", settingsFile) +
                " is no port 1 to 255, Com" + FormatWholeNumber(port->portNumber) + " is used.";
    }
    return note;
}

void PortBinding::ForcePrimaryPortOpen() { PrimaryPort().ForceCommPortOpen(7, 9600, 8, 1, "n"); }

void PortBinding::Save(const std::string& settingsFile)
{
    PrimaryPort().SaveClassParameters(settingsFile, kPrimarySection);
    SecondaryPort().SaveClassParameters(settingsFile, kSecondarySection);
}

} // namespace zelt
