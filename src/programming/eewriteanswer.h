// The modem's answer to "EEWRITE": the modem commits its EEPROM and answers
// "ACK" twice; "BAD RF EEPROM CHECKSUM" asks for the write again, which goes
// out at most three more times before the write has failed. The windows that
// write a unit's EEPROM (read/write, production test, RSSI calibration) each
// decide when a repeat goes out and what each outcome does to their own state
// and timers.
#pragma once

#include <cstdint>
#include <string_view>

namespace zelt {

class EeWriteAnswer {
public:
    enum Outcome {
        kOtherLine,  // no line of the answer (the window may look at it itself)
        kFirstAck,   // one "ACK": the second is awaited
        kWritten,    // the second "ACK": the write is complete
        kRepeatDue,  // a bad checksum with repeats left: "EEWRITE" again at the window's time-out
        kFailed,     // a bad checksum with the repeats used up
    };

    static constexpr int16_t kMaxRepeats = 3;
    // What the window tells the technician at kFailed (critical icon).
    static constexpr const char* kFailureMessage = "RF EEPROM Checksum Failure";

    // No write under way: no acknowledgement counted and three repeats left.
    void Reset()
    {
        acks_ = 0;
        repeats_ = 0;
    }
    // A new write: sends "EEWRITE" with three repeats left.
    void Send();
    // Sends it again after a bad checksum, using up one repeat.
    void Repeat();
    // One reply line while the write is in flight.
    Outcome Line(std::string_view line);

    // The repeats sent since the write began.
    int16_t Repeats() const { return repeats_; }

private:
    int16_t acks_ = 0;
    int16_t repeats_ = 0;
};

} // namespace zelt
