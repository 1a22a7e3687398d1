// The modem's memory dumps: "DE" has it send its EEPROM (384 bytes) and "DA"
// its RAM (2048 bytes), each as data records ("R1"), an end record ("R9") and
// a final record ("R8" at address 0). One read takes both in turn; the state
// machine here decides what each record does, the window runs the timer and
// sends the commands.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zelt {

inline constexpr int32_t kEepromDumpSize = 384;
inline constexpr int32_t kRamDumpSize = 2048;
// Data records that complete each dump.
inline constexpr int32_t kEepromDumpRecords = 16;
inline constexpr int32_t kRamDumpRecords = 128;

enum MemReadState : int32_t {
    kMemIdle = 0,
    kMemEeprom = 1,       // receiving EEPROM data
    kMemEepromData = 2,   // EEPROM data complete, waiting for its end record
    kMemEepromFinal = 3,  // waiting for the EEPROM final record
    kMemRam = 4,          // receiving RAM data
    kMemRamData = 5,      // RAM data complete, waiting for its end record
    kMemRamFinal = 6,     // waiting for the RAM final record
};

// What a record asks of the window.
enum class DumpStep {
    None,       // nothing: the state and the timer stay as they are
    Restart,    // restart the response timer
    SendRam,    // the EEPROM is in: send "DA" and restart the timer
    Complete,   // both are in: stop the timer, show the value, Update again
};

// One decoded reply record: its letter, type, data count, address and data.
struct DumpRecord {
    int16_t letter = 0;
    int16_t type = 0;
    int16_t count = 0;
    int32_t address = 0;
    std::span<const int16_t> data;
};

class MemoryDumpRead {
public:
    using EepromDump = std::array<uint8_t, kEepromDumpSize>;
    using RamDump = std::array<uint8_t, kRamDumpSize>;

    // Both dumps back to zeros and the state idle.
    void Clear();
    // "DE" has been sent: the EEPROM's records are awaited.
    void Begin();
    DumpStep Take(const DumpRecord& record);
    // The response time ran out: back to idle; true when a read was under way.
    bool TimedOut();

    int32_t State() const { return state_; }
    int32_t ExpectedRecords() const { return expected_; }
    int32_t ReceivedRecords() const { return received_; }
    const EepromDump& Eeprom() const { return eeprom_; }
    const RamDump& Ram() const { return ram_; }

private:
    // Copies a data record into the dump; true when the dump is complete.
    bool Store(const DumpRecord& record, std::span<uint8_t> dump);

    int32_t state_ = kMemIdle;
    int32_t expected_ = 0;
    int32_t received_ = 0;
    EepromDump eeprom_{};
    RamDump ram_{};
};

// The address shown for a dump of `size` bytes: one at or past its end becomes
// 0 up to 32768 (a step past the last byte) and the last address from 32769 on
// (a step below 0, which the 16-bit address box gives as 65535 and the like).
int32_t WrapDumpAddress(int32_t address, int32_t size);
// The address box's value moved by a step, modulo 65536.
int32_t StepDumpAddress(int32_t address, int32_t step);

} // namespace zelt
