// What the program's start-up decides once: the operating mode from the
// command line, and the part number with its mode suffix.
#pragma once

#include <string>
#include <string_view>

namespace zelt {

struct ModeFlags {
    bool engineer = false;
    bool production = false;
    bool debug = false;

    bool operator==(const ModeFlags&) const = default;
};

// The mode switches of an argument text, handled word by word from left to
// right (words split at blanks), compared exactly: "/EngineerTest" sets
// engineering and production mode, "/DebugTest" sets debug mode when
// engineering mode is set at that moment, "/FieldTest" clears all three,
// "/ProductionTest" clears engineering mode (keeping production mode) when it
// is set at that moment. Each switch may start with "/" or "-"; other words
// are ignored.
ModeFlags ParseModeSwitches(std::string_view arguments);

// The program's argument text without its own name (set by the entry routine).
const std::string& CommandLine();
void SetCommandLine(std::string arguments);

// The part number from the version information with "#" (engineering mode),
// "1" (production mode) or "0" (field mode); set by the main window's load step.
extern std::string PartNumberText;
std::string MakePartNumberText(const ModeFlags& modes);

// "Revision " with the major version, the minor version and the revision,
// the last two in two digits at least ("Revision 3.01.00").
std::string RevisionText(int major, int minor, int revision);

} // namespace zelt
