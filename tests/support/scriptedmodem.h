// A modem that answers the program's text commands as a ZELT modem does, for
// tests of the windows that talk to one. It takes the bytes the program sends
// (FromPc), cuts them into CR-ended commands and queues the reply of each; the
// replies go out through `sink` a few milliseconds later (a Qt timer), or at
// once when a test calls Flush. It answers
//   "?"                 the banner line,
//   "MEMREAD aaa nnn"   "REPLY MEMREAD aaa nn xx .." lines of 24 bytes of `image`
//                       (or "REPLY EEREAD " lines with `eeReadForm`),
//   "GET *"             the lines of `listing`,
//   SET, SAVE, MEMWRITE, MEMRESTORE  "ACK"; EEWRITE two "ACK" lines,
//   the production test's commands (RXT, TXT, SELCHAN, OFFSET, ADJ..., K, U,
//   AR), INITRSSI, FILLRSSI  "ACK"; "AS" a "REPLY AS " line of the 31
//   `statusBytes`, or with `statusRecordForm` the 42 `recordStatusBytes` as R1
//   records at 4000, 4016 and 6000, then the end record "R9030000FC" and
//   "R80200FD",
//   "SAMPLERSSI sddd"   "REPLY SAMPLERSSI sddd hhhh", hhhh 4 per dB above -130,
//   "CARRIERnn", "TONEnn" "ACK"; "CSWITCH" the record "R8" at address 0 with the
//                       one data byte `switchChannel` (0 to 7),
//   "DE", "DA"          the 384 bytes of `image` or the 2048 of `ram` as R1
//                       records of 24 or 16 bytes, then the end record
//                       "R9030000FC" and the final record "R80200FD",
//   "RSSI"              "rssi voltage: vvv" with the reading of the receive
//                       frequency last set ("SET RX_FREQ1 "), or with
//                       `rssiRecordForm` that reading as the data byte of an R8
//                       record (minus dBm).
// A command that starts with one of `refused` gets "PNACK" instead.
// With `running` set (1 boot, 2 application, 3 test-and-tune code) it also
// switches codes: "?" gives the running code's banner, "go 6"/"go" and
// "go config" start the application or test-and-tune code from the boot code
// ("OK"), "RESET!" restarts it, and a line of "a" characters during the
// restart holds it in the boot code, which then shows its banner. Whatever
// code runs, it answers the other commands as above.
// Each code hears only commands sent at its own rate (`codeRates`, 0 any).
// A test can make it silent, slow (`delayMs`), later than the program's
// response time (`held`, Release), or answer one command differently
// (AnswerOnce). After "zmodem " it takes the ZMODEM start header
// up to its XON as the boot code's receiver does. Usable on the fake comm control
// (ScriptedModemControl) and on the far end of a pseudo-terminal.
#pragma once

#include "support/fakecommcontrol.h"

#include <QTimer>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::test {

class ScriptedModem {
public:
    ScriptedModem();

    std::string banner = "$$Quarvonix ZELT App (v36)";
    std::array<uint8_t, 384> image{};
    std::vector<std::string> listing;
    bool eeReadForm = false;
    // The 31 values of the status reply: readings of the sets Current, Low and
    // High, then the status byte.
    std::vector<uint8_t> statusBytes = {1, 2, 125, 4, 5, 6, 20, 85, 9, 10, 11, 12, 113, 14, 15, 16,
                                        17,  18, 19, 20, 21, 22, 123, 24, 25, 26, 27, 28, 29, 30, 3};
    // The 42 values of the status reply's record form: the three sets, then
    // the preamble good, total and DCD counts, each 32 bits high byte first.
    std::vector<uint8_t> recordStatusBytes = {1,  2,  125, 4,  5,  6,  20, 85, 9,  10, 11, 12, 113, 14,
                                              15, 16, 17,  18, 19, 20, 21, 22, 123, 24, 25, 26, 27,  28,
                                              29, 30, 0,   0,  1,  2,  0,  0,  3,  4,  0,  0,  0,   5};
    bool statusRecordForm = false;
    // The channel the DIP switches select, as "CSWITCH" reports it.
    uint8_t switchChannel = 0;
    // The RAM that "DA" dumps.
    std::array<uint8_t, 2048> ram{};
    // The receiver's reading by the frequency text of "SET RX_FREQ1 "
    // ("150.002500"); `rssiReading` at any other frequency. In hundredths of
    // volts for the text reply, minus dBm for the record form.
    std::vector<std::pair<std::string, int>> rssiAt;
    int rssiReading = 40;
    bool rssiRecordForm = false;
    // The frequency text of the last "SET RX_FREQ1 ".
    std::string rxFrequency;
    // Commands that start with one of these are refused: "PNACK".
    std::vector<std::string> refused;
    bool silent = false;
    int delayMs = 3;

    // Code switching (see above); 0 answers "?" with `banner` alone.
    int running = 0;
    std::array<std::string, 4> banners = {"", "Quarvonix ZELT Bootcode (v03)", "$$Quarvonix ZELT App (v36)",
                                          "$$Quarvonix ZELT Tune (v36)"};
    std::array<int32_t, 4> codeRates = {0, 115200, 9600, 9600};
    // The baud rate at which the bytes now arriving were sent (0 unknown).
    int32_t lineRate = 0;
    // True between "RESET!" and the "a" characters.
    bool restarting = false;

    // Where the replies go (each a run of lines ending in CR LF).
    std::function<void(const std::string&)> sink;

    // The next command that starts with `command` gets these lines (none: no
    // answer) instead of its usual reply.
    void AnswerOnce(const std::string& command, std::vector<std::string> lines);

    // Bytes from the program.
    void FromPc(std::string_view bytes);
    // Drops the start of a command not yet ended (the line was someone
    // else's for a while, as during a file transfer).
    void ForgetPartialCommand()
    {
        partial_.clear();
        dropThroughXon_ = false;
    }
    // Sends every queued reply now, also those that the replies bring about.
    void Flush();

    // The answers to commands that start with `held` are kept back, each until
    // a Release, as from a modem that answers after the program has given up
    // waiting and sent the command again.
    std::string held;
    // Queues the oldest answer kept back, behind the replies already waiting.
    void Release();

    // The commands received, in order, without their CR.
    std::vector<std::string> commands;
    // The line rate at which each command arrived.
    std::vector<int32_t> commandRates;
    // How many replies are waiting.
    size_t Pending() const { return pending_.size(); }

private:
    std::vector<std::string> Answer(const std::string& command);
    std::vector<std::string> SwitchAnswer(const std::string& command);
    std::vector<std::string> CommandAnswer(const std::string& command);
    std::vector<std::string> DumpAnswer(std::span<const uint8_t> memory, size_t bytesPerRecord) const;
    std::vector<std::string> RssiAnswer() const;
    void DeliverOne();

    std::string partial_;
    bool dropThroughXon_ = false;
    std::deque<std::string> pending_;
    std::deque<std::string> held_;
    std::vector<std::pair<std::string, std::vector<std::string>>> once_;
    QTimer timer_;
};

// A reply record line as the modem sends it: "R", the type digit, then in
// upper-case hex the count (address bytes + data bytes + 1), the address (one
// byte for type 8, else two), the data and the checksum 255 - (count +
// address bytes + data) modulo 256. ReplyRecordLine(8, 0, {}) is "R80200FD".
std::string ReplyRecordLine(int type, int32_t address, const std::vector<uint8_t>& data);

// The fake comm control with a scripted modem on its line.
class ScriptedModemControl : public FakeCommControl {
public:
    ScriptedModemControl();
    CommStatus SetOutputData(std::string_view data) override;

    ScriptedModem modem;
};

} // namespace zelt::test
