// Pieces shared by the windows that read a modem's EEPROM image and its named
// parameters over the primary port.
#pragma once

#include "model/eepromimage.h"
#include "platform/formtimer.h"

#include <cstdint>
#include <string>
#include <string_view>

class QProgressBar;

namespace zelt {

// Forces the primary port to transmit mode 7, 9600 baud 8N1.
void ForcePrimaryPortFormat();
// Blanks (false) or steps (true) the main window's test number.
void StepTestNumber(bool step);
// Stops and starts a timer, so that its interval counts from now.
void RestartTimer(FormTimer& timer);
// The progress panel at count out of total, rounded half to even, 0 to 100.
void SetPercent(QProgressBar& panel, int32_t count, int32_t total);

// Stores the bytes of a "REPLY MEMREAD " or "REPLY EEREAD " line in the image,
// only those whose address falls inside it; false (nothing stored) for a line
// without either prefix.
bool StoreImageReplyLine(std::string_view line, EepromImage& image);

// Stores one line of the "GET *" listing (a name, a blank, the value and an
// optional remark in parentheses) in ModemParameterTable. True when the table
// knows the name; an unknown name is appended to unknownNames with a blank. A
// line without a name is no parameter: nothing is stored or named.
bool StoreListedParameter(const std::string& line, std::string& unknownNames);

// The data file becomes "upload.dat" in the folder of the current one, and
// the main window shows it.
void TakeUploadFileName();

} // namespace zelt
