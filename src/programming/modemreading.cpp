/*
 * Sets the primary port's line format and turns a modem's reply lines into stored data. Image
 * lines are cut at fixed columns into an image the caller owns, while listing lines are split at
 * the first blank and stored in the shared ModemParameterTable. Both parsers take one line per
 * call and hold nothing between calls.
 */
#include "programming/modemreading.h"

#include "comm/classcomm.h"
#include "core/hexcodec.h"
#include "core/messageservice.h"
#include "core/textutil.h"
#include "model/conversions.h"
#include "model/modemparameters.h"
#include "shell/programshell.h"

#include <QProgressBar>

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {
// Part of a line by 0-based position; empty past its end.
std::string_view Column(std::string_view line, size_t position, size_t length)
{
    // substr throws when the position is past the end, so a line cut short yields empty text here
    // instead.
    return position < line.size() ? line.substr(position, length) : std::string_view();
}
} // namespace

void ForcePrimaryPortFormat()
{
    PrimaryPort().OverrideHandshaking(7, false, 0);
    SetPrimaryRate(9600);
}

void SetPrimaryRate(int32_t rate) { PrimaryPort().OverrideSettings(rate, false, 8, 1, "n"); }

void StepTestNumber(bool step)
{
    if (ProgramShell* shell = Shell()) shell->IncrementTestNumber(step);
}

void SetPercent(QProgressBar& panel, int32_t count, int32_t total)
{
    if (total <= 0) return;
    // 100.0 makes the arithmetic floating point: 1 of 8 gives 12.5, shown as 12.
    const double percent = std::nearbyint(100.0 * count / total);
    panel.setValue(static_cast<int>(std::clamp(percent, 0.0, 100.0)));
}

bool StoreImageReplyLine(std::string_view line, EepromImage& image)
{
    size_t prefix = 0;
    if (line.find("REPLY MEMREAD ") != std::string_view::npos)
        prefix = 14;
    else if (line.find("REPLY EEREAD ") != std::string_view::npos)
        prefix = 13;
    else
        return false;

    const int32_t address = HexWordValue("0" + std::string(Column(line, prefix, 3)));
    const int count = HexByteValue(Column(line, prefix + 4, 2));
    for (int i = 0; i < count; ++i) {
        // Only bytes that fall inside the image are stored.
        const int32_t at = address + i;
        if (at < 0 || at >= kEepromImageSize) continue;
        // Each byte takes three columns, two digits and a separator: after "REPLY MEMREAD ", byte
        // 2 is at 14 + 7 + 6 = 27.
        image[static_cast<size_t>(at)] =
            static_cast<int16_t>(HexByteValue(Column(line, prefix + 7 + 3 * static_cast<size_t>(i), 2)));
    }
    return true;
}

bool StoreListedParameter(const std::string& line, std::string& unknownNames, std::vector<std::string>* listedNames)
{
    if (IsReplyLine(line)) return false;
    const size_t blank = line.find(' ');
    // A line with no blank gives an empty name and is turned away below, so blank + 1 is always a
    // real position.
    const std::string name(TrimBlanks(std::string_view(line).substr(0, blank == std::string::npos ? 0 : blank)));
    // A line without a name is no parameter (it would land in the spare slot).
    if (name.empty()) return false;
    const size_t s = blank + 1;
    const size_t paren = line.find('(', s);
    ModemParameter parameter;
    parameter.Name = name;
    // The remark is cut off but the blank before it stays: "ABC 12 (x)" gives "12 ".
    parameter.Text = line.substr(s, paren == std::string::npos ? std::string::npos : paren - s);
    if (!ReadModemNumber(parameter.Text, parameter.Value)) parameter.Value = 0;
    if (SetModemParameter(ModemParameterTable, parameter, false)) {
        if (listedNames != nullptr) listedNames->push_back(name);
        return true;
    }
    unknownNames += name + " ";
    return false;
}

void ReportChecksumMismatch() { ShowMessage(kChecksumMismatchMessage, MessageIcon::Exclamation); }

void TakeUploadFileName()
{
    ProgramShell* shell = Shell();
    if (shell == nullptr) return;
    // A reference, so the assignment changes the shell's own name before it is displayed.
    std::string& dataFile = shell->FileName(ProgramFile::Data);
    dataFile = GetFolderPath(dataFile) + "/upload.dat";
    shell->DisplayFilenames();
}

} // namespace zelt
