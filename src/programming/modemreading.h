// Pieces shared by the windows that read a modem's EEPROM image and its named
// parameters over the primary port.
#pragma once

#include "model/eepromimage.h"
#include "shell/formtimer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QProgressBar;

namespace zelt {

// Every step of the programming windows sends its command again up to this
// many times before it counts the unit as silent.
inline constexpr int kMaxResends = 3;
// The read/write window's response time-out.
inline constexpr int kResponseMs = 1000;

// The modem's acknowledgement of a command: the whole line "ACK".
inline bool IsAck(std::string_view line) { return line == "ACK"; }

// An image read from a unit whose stored checksum does not match its bytes.
inline constexpr const char* kChecksumMismatchMessage = "The EEPROM checksum of the unit does not match its contents!";
// Tells the technician so (exclamation icon, the program's title).
void ReportChecksumMismatch();

// A "GET *" listing that ended by time-out before its last parameter.
inline constexpr const char* kPartialListingMessage = "The expected number of parameters were not received!";

// Forces the primary port to transmit mode 7, 9600 baud 8N1.
void ForcePrimaryPortFormat();
// Forces the primary port to 8N1 at the rate (the boot code talks at 115200).
void SetPrimaryRate(int32_t rate);
// Blanks (false) or steps (true) the main window's test number.
void StepTestNumber(bool step);
// The progress panel at count out of total, rounded half to even, 0 to 100.
void SetPercent(QProgressBar& panel, int32_t count, int32_t total);

// Stores the bytes of a "REPLY MEMREAD " or "REPLY EEREAD " line in the image,
// only those whose address falls inside it; false (nothing stored) for a line
// without either prefix.
bool StoreImageReplyLine(std::string_view line, EepromImage& image);

// A reply line of the modem ("REPLY MEMREAD ...", "REPLY AS ..."): it begins
// with "REPLY " and is never a line of the parameter listing, though a late
// answer to an earlier command may arrive while the listing runs.
inline bool IsReplyLine(std::string_view line) { return line.starts_with("REPLY "); }

// Stores one line of the "GET *" listing (a name, a blank, the value and an
// optional remark in parentheses) in ModemParameterTable. True when the table
// knows the name; an unknown name is appended to unknownNames with a blank. A
// line without a name, or a reply line, is no parameter: nothing is stored or
// named. A stored name is added to `listedNames` when one is given.
bool StoreListedParameter(const std::string& line, std::string& unknownNames,
                          std::vector<std::string>* listedNames = nullptr);

// The data file becomes "upload.dat" in the folder of the current one, and
// the main window shows it.
void TakeUploadFileName();

} // namespace zelt
