// The self-quieter sweep's reply and report texts:
// - a reply line gives a reading exactly when it holds "rssi voltage:", and
//   the reading of three characters lies between -0.99 and 9.99 volts;
// - "Serial Number: " begins in column 55 of its line, after the model
//   number's line or on a line of its own after 54 blanks;
// - the test time line reads "Total test time was" ... "seconds" for any
//   count of seconds.
//
// Input: the lengths of the model and serial numbers (a byte each), the
// elapsed seconds (4 bytes, signed), the two numbers, then the reply line.
#include "fuzzsupport.h"
#include "model/quietersweep.h"

#include <cmath>
#include <string>

namespace {

using namespace zelt;
using namespace zelt::fuzz;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReader in(data, size);
    const uint8_t modelLength = in.Byte();
    const uint8_t serialLength = in.Byte();
    const auto seconds = static_cast<int32_t>(in.Long());
    const std::string model(in.Take(modelLength));
    const std::string serial(in.Take(serialLength));
    const std::string_view line = in.Rest();

    const std::optional<float> volts = RssiVoltsReading(line);
    FUZZ_CHECK(volts.has_value() == (line.find("rssi voltage:") != std::string_view::npos));
    if (volts) FUZZ_CHECK(std::isfinite(*volts) && *volts >= -0.991f && *volts <= 9.991f);
    (void)LeadingNumberValue(line);

    const std::string lines = ModelSerialLines(model, serial);
    const std::string head = "Model Number: " + model;
    const std::string tail = "Serial Number: " + serial + "\r\n";
    FUZZ_CHECK(lines.starts_with(head) && lines.ends_with(tail));
    const size_t at = lines.size() - tail.size();
    if (head.size() <= 54) {
        FUZZ_CHECK(at == 54 && lines.find_first_not_of(' ', head.size()) == at);
    } else {
        FUZZ_CHECK(at == head.size() + 2 + 54 && lines.compare(head.size(), 2, "\r\n") == 0);
        FUZZ_CHECK(lines.find_first_not_of(' ', head.size() + 2) == at);
    }

    const std::string time = TestTimeLine(seconds);
    FUZZ_CHECK(time.starts_with("Total test time was ") && time.ends_with(" seconds"));

    QuietersReport report{std::string(line), model, serial, {}, seconds};
    const std::string block = QuietersReportText(report);
    FUZZ_CHECK(block.starts_with("\r\nTest Started at ") && block.ends_with(time + "\r\n"));
    FUZZ_CHECK(block.find("No self quieters were found on the receiver\r\n") != std::string::npos);
    return 0;
}
