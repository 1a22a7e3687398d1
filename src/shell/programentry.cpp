/*
 * Turns the argument text into mode flags and formats the part number and revision texts. The
 * argument text and the part number live in variables of this file that other code sets.
 */
#include "shell/programentry.h"

#include "core/numtext.h"
#include "programversion.h"

namespace zelt {

namespace {

std::string commandLine;

// The switch without its leading "/" or "-", or "" for another word.
std::string_view SwitchName(std::string_view word)
{
    if (word.size() < 2 || (word[0] != '/' && word[0] != '-')) return {};
    return word.substr(1);
}

std::string TwoDigits(int value)
{
    std::string text = FormatWholeNumber(value);
    // 5 becomes "05", while 12 and negative numbers stay as they are.
    if (value >= 0 && text.size() < 2) text.insert(0, 1, '0');
    return text;
}

} // namespace

std::string PartNumberText;

// Order matters: "/EngineerTest /ProductionTest" ends in production mode alone, but
// "/ProductionTest" by itself changes nothing.
ModeFlags ParseModeSwitches(std::string_view arguments)
{
    ModeFlags modes;
    size_t pos = 0;
    while (pos < arguments.size()) {
        // Without a further blank, find gives npos and min cuts it to the text's end. Two blanks
        // in a row give an empty word, which matches no switch.
        const size_t end = std::min(arguments.find(' ', pos), arguments.size());
        const std::string_view name = SwitchName(arguments.substr(pos, end - pos));
        pos = end + 1;
        if (name == "EngineerTest") {
            modes.engineer = true;
            modes.production = true;
        } else if (name == "DebugTest") {
            if (modes.engineer) modes.debug = true;
        } else if (name == "FieldTest") {
            modes = ModeFlags{};
        } else if (name == "ProductionTest") {
            if (modes.engineer) {
                modes.engineer = false;
                modes.production = true;
            }
        }
    }
    return modes;
}

const std::string& CommandLine() { return commandLine; }

void SetCommandLine(std::string arguments) { commandLine = std::move(arguments); }

std::string MakePartNumberText(const ModeFlags& modes)
{
    // Engineering is tested first because "/EngineerTest" sets the production flag too.
    const char* suffix = modes.engineer ? "#" : modes.production ? "1" : "0";
    return std::string(ProgramVersion.Comments) + suffix;
}

std::string RevisionText(int major, int minor, int revision)
{
    return "Revision " + FormatWholeNumber(major) + "." + TwoDigits(minor) + "." + TwoDigits(revision);
}

} // namespace zelt
