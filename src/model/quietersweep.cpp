/*
 * Turns the raw values of a sweep into numbers and report text, with no device, file or clock
 * access of its own. RssiVoltsReading relies on LeadingNumberValue to read a reply's digits, while
 * the frequency and progress functions are plain arithmetic. QuietersReportText joins
 * ModelSerialLines and TestTimeLine with the caller's entries, which it takes as finished lines.
 * Nothing is kept between calls.
 */
#include "model/quietersweep.h"

#include "model/conversions.h"

#include <algorithm>
#include <cmath>

namespace zelt {

namespace {
constexpr std::string_view kRssiVoltage = "rssi voltage:";
constexpr size_t kSerialColumn = 55;
constexpr std::string_view kCrLf = "\r\n";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number between blanks, the minus sign taking the place of the first blank.
std::string Spaced(int64_t value)
{
    // DecimalText brings the minus sign itself, so -5 gives "-5 " and 5 gives " 5 ".
    return (value < 0 ? "" : " ") + DecimalText(value) + " ";
}
} // namespace

double LeadingNumberValue(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    double value = 0;
    while (i < text.size() && IsDigit(text[i])) value = value * 10 + (text[i++] - '0');
    // Each further digit counts a tenth of the one before: "2.45" adds 4 x 0.1 and 5 x 0.01 to 2.
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && IsDigit(text[i]); ++i, scale /= 10) value += (text[i] - '0') * scale;
    }
    return negative ? -value : value;
}

std::optional<float> RssiVoltsReading(std::string_view line)
{
    if (line.find(kRssiVoltage) == std::string_view::npos) return std::nullopt;
    // A reply that ends at the colon leaves "ge:" here, which reads as 0 volts and not as no
    // reading.
    const std::string_view last = line.substr(line.size() - std::min<size_t>(3, line.size()));
    return static_cast<float>(LeadingNumberValue(last) / 100);
}

int64_t NextSweepFrequency(int64_t current, float step)
{
    // The sum is formed in double because a float near 406 MHz can only step by 32 hertz.
    return static_cast<int64_t>(std::nearbyint(static_cast<double>(current) + static_cast<double>(step)));
}

std::optional<int32_t> SweepPercent(int64_t current, int64_t start, int64_t span)
{
    if (span == 0) return std::nullopt;
    // A downward sweep works too, as both differences are then negative.
    const double percent = static_cast<double>(current - start) / static_cast<double>(span) * 100;
    return static_cast<int32_t>(std::nearbyint(std::clamp(percent, 0.0, 100.0)));
}

std::string ModelSerialLines(std::string_view modelNumber, std::string_view serialNumber)
{
    std::string model = "Model Number: " + std::string(modelNumber);
    const std::string serial = "Serial Number: " + std::string(serialNumber);
    // The label takes 14 characters, so a model number of up to 40 stays on the serial number's
    // line.
    if (model.size() < kSerialColumn) {
        model.resize(kSerialColumn - 1, ' ');
        return model + serial + std::string(kCrLf);
    }
    return model + std::string(kCrLf) + std::string(kSerialColumn - 1, ' ') + serial + std::string(kCrLf);
}

std::string TestTimeLine(int64_t elapsedSeconds)
{
    const int64_t hours = elapsedSeconds / 3600;
    const int64_t rest = elapsedSeconds % 3600;
    const int64_t minutes = rest / 60;
    const int64_t seconds = rest % 60;
    std::string line = "Total test time was ";
    // 3725 seconds split into 1, 2 and 5; zero minutes are still written once there are hours.
    if (hours != 0) {
        line += Spaced(hours) + "hours" + Spaced(minutes) + "minutes";
    } else if (minutes != 0) {
        line += Spaced(minutes) + "minutes";
    }
    return line + Spaced(seconds) + "seconds";
}

std::string QuietersReportText(const QuietersReport& report)
{
    std::string text(kCrLf);
    text += "Test Started at " + report.startTimeText + std::string(kCrLf);
    text += ModelSerialLines(report.modelNumber, report.serialNumber);
    text += "Rx Frequency" + std::string(7, ' ') + "Receiver Self Quieters" + std::string(kCrLf);
    if (report.results.empty()) {
        text += "No self quieters were found on the receiver" + std::string(kCrLf);
    } else {
        for (const std::string& entry : report.results) text += entry + std::string(kCrLf);
    }
    text += std::string(kCrLf) + std::string(kCrLf);
    return text + TestTimeLine(report.elapsedSeconds) + std::string(kCrLf);
}

} // namespace zelt
