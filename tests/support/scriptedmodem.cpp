/*
 * Cuts incoming bytes into commands, picks a reply for each and hands the replies to `sink` one at
 * a time. FromPc does the cutting; Answer tries the one-time answers first, then the
 * code-switching rules if `running` is set, then the plain command table. Replies wait in
 * `pending_`, which the timer drains through DeliverOne, or in `held_` until Release moves them
 * over. The timer needs a running Qt event loop; Flush does not.
 */
#include "support/scriptedmodem.h"

#include "core/hexcodec.h"

#include <algorithm>
#include <charconv>

namespace zelt::test {

namespace {
constexpr size_t kBytesPerLine = 24;

std::string Hex2(int value)
{
    // Keeps the low eight bits only, so a larger value loses its upper digits.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[(value >> 4) & 15], kDigits[value & 15]};
}
} // namespace

// Type 8, address 0 and one data byte 5 give count 1 + 1 + 1 = 3, sum 3 + 0 + 5 = 8 and checksum
// 247, so the line is "R8030005F7".
std::string ReplyRecordLine(int type, int32_t address, const std::vector<uint8_t>& data)
{
    const int addressBytes = type == 8 ? 1 : 2;
    const int count = addressBytes + static_cast<int>(data.size()) + 1;
    std::string line = "R" + std::to_string(type) + Hex2(count);
    int sum = count;
    // High byte first: address 4016 goes out as 0F, then B0.
    for (int shift = 8 * (addressBytes - 1); shift >= 0; shift -= 8) {
        const int byte = (address >> shift) & 255;
        line += Hex2(byte);
        sum += byte;
    }
    for (const uint8_t value : data) {
        line += Hex2(value);
        sum += value;
    }
    return line + Hex2(255 - sum % 256);
}

ScriptedModem::ScriptedModem()
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { DeliverOne(); });
}

void ScriptedModem::AnswerOnce(const std::string& command, std::vector<std::string> lines)
{
    once_.emplace_back(command, std::move(lines));
}

void ScriptedModem::FromPc(std::string_view bytes)
{
    if (dropThroughXon_) {
        // The ZMODEM start header after "zmodem ": the boot code's receiver
        // takes it, up to its closing XON.
        const size_t xon = bytes.find('\x11');
        // The header may span several calls; the flag stays set until the XON turns up.
        if (xon == std::string_view::npos) return;
        dropThroughXon_ = false;
        bytes.remove_prefix(xon + 1);
    }
    partial_ += bytes;
    size_t cr;
    while ((cr = partial_.find('\r')) != std::string::npos) {
        std::string command = partial_.substr(0, cr);
        partial_.erase(0, cr + 1);
        // The LF of a CR LF ending belongs to the command before.
        if (command.starts_with('\n')) command.erase(0, 1);
        commands.push_back(command);
        // Commands are logged before the checks below, so a test also sees those that get no
        // answer.
        commandRates.push_back(lineRate);
        if (command.starts_with("zmodem ")) {
            const size_t xon = partial_.find('\x11');
            // Without an XON in what has arrived, all of it belongs to the header and the next
            // call goes on dropping; otherwise the bytes after the XON are read as commands.
            dropThroughXon_ = xon == std::string::npos;
            partial_.erase(0, dropThroughXon_ ? std::string::npos : xon + 1);
        }
        if (silent) continue;
        std::vector<std::string> lines = Answer(command);
        if (lines.empty()) continue;
        std::string reply;
        for (const std::string& line : lines) reply += line + "\r\n";
        // An empty `held` must be ruled out, since each command starts with the empty string.
        if (!held.empty() && command.starts_with(held)) {
            held_.push_back(std::move(reply));
            continue;
        }
        pending_.push_back(std::move(reply));
        // A timer already running is left alone, or a steady stream of commands would keep putting
        // the first reply off.
        if (!timer_.isActive()) timer_.start(delayMs);
    }
}

std::vector<std::string> ScriptedModem::Answer(const std::string& command)
{
    // The first entry whose prefix matches wins and is used up, ahead of `refused` and the rate
    // check. The lines are moved out before the erase destroys them.
    for (auto it = once_.begin(); it != once_.end(); ++it) {
        if (command.starts_with(it->first)) {
            std::vector<std::string> lines = std::move(it->second);
            once_.erase(it);
            return lines;
        }
    }
    if (running != 0) return SwitchAnswer(command);
    if (command == "?") return {banner};
    return CommandAnswer(command);
}

std::vector<std::string> ScriptedModem::CommandAnswer(const std::string& command)
{
    for (const std::string& prefix : refused) {
        if (command.starts_with(prefix)) return {"PNACK"};
    }
    if (command == "GET *") return listing;
    // 15 characters is the full length with two three-digit fields, so both substr calls find
    // their digits. A count of 30 bytes gives one line of 24 and one of 6.
    if (command.starts_with("MEMREAD ") && command.size() >= 15) {
        const int32_t start = HexWordValue("0" + command.substr(8, 3));
        const int32_t count = HexWordValue("0" + command.substr(12, 3));
        const std::string prefix = eeReadForm ? "REPLY EEREAD " : "REPLY MEMREAD ";
        std::vector<std::string> lines;
        for (int32_t at = start; at < start + count; at += static_cast<int32_t>(kBytesPerLine)) {
            const int32_t n = std::min<int32_t>(kBytesPerLine, start + count - at);
            std::string line = prefix + ToHex3(at) + " " + Hex2(n);
            for (int32_t i = 0; i < n; ++i) {
                const size_t index = static_cast<size_t>(at + i);
                // Addresses past the end of `image` read as 0.
                line += " " + Hex2(index < image.size() ? image[index] : 0);
            }
            lines.push_back(line);
        }
        return lines;
    }
    if (command == "EEWRITE") return {"ACK", "ACK"};
    if (command == "DE") return DumpAnswer(image, 24);
    if (command == "DA") return DumpAnswer(ram, 16);
    if (command == "RSSI") return RssiAnswer();
    // No return here: the "SET " prefix below acknowledges the command.
    if (command.starts_with("SET RX_FREQ1 ")) rxFrequency = command.substr(13);
    if (command.starts_with("SAMPLERSSI ")) {
        // The converter's value grows with the level: 4 per dB above -130.
        const std::string level = command.substr(11);
        int32_t dbm = 0;
        // from_chars does not accept a plus sign, so it is skipped. "-090" gives 4 * 40 = 160;
        // levels below -130 are clamped to 0.
        std::from_chars(level.data() + (level.starts_with("+") ? 1 : 0), level.data() + level.size(), dbm);
        return {"REPLY SAMPLERSSI " + level + " " + ToHex4(std::clamp(4 * (dbm + 130), 0, 65535))};
    }
    for (const char* acknowledged : {"SET ", "SAVE", "MEMWRITE ", "MEMRESTORE", "INITRSSI", "FILLRSSI", "RXT", "TXT",
                                     "SELCHAN ", "OFFSET ", "ADJPWR ", "ADJMODBAL ", "ADJFRONT ", "ADJDEV "}) {
        if (command.starts_with(acknowledged)) return {"ACK"};
    }
    if (command == "K" || command == "U" || command == "AR") return {"ACK"};
    if (command.starts_with("CARRIER") || command.starts_with("TONE")) return {"ACK"};
    if (command == "CSWITCH") return {ReplyRecordLine(8, 0, {switchChannel})};
    if (command == "AS" && statusRecordForm) {
        auto part = [this](size_t from, size_t to) {
            std::vector<uint8_t> bytes(recordStatusBytes.begin() + static_cast<std::ptrdiff_t>(from),
                                       recordStatusBytes.begin() + static_cast<std::ptrdiff_t>(to));
            return bytes;
        };
        // Must come before the calls of `part`, whose fixed ranges would run past a shorter
        // vector.
        if (recordStatusBytes.size() != 42) return {};
        return {ReplyRecordLine(1, 4000, part(0, 16)), ReplyRecordLine(1, 4016, part(16, 30)),
                ReplyRecordLine(1, 6000, part(30, 42)), ReplyRecordLine(9, 0, {}), ReplyRecordLine(8, 0, {})};
    }
    if (command == "AS") {
        std::string line = "REPLY AS";
        for (const uint8_t value : statusBytes) line += " " + Hex2(value);
        return {line};
    }
    return {};
}

std::vector<std::string> ScriptedModem::SwitchAnswer(const std::string& command)
{
    // Keeps the index within `banners` and `codeRates` whatever a test puts in `running`.
    const size_t code = static_cast<size_t>(std::clamp(running, 1, 3));
    if (codeRates[code] != 0 && lineRate != codeRates[code]) return {}; // noise to the modem
    if (command == "RESET!") {
        restarting = true;
        // From here on the boot code's rate applies, so the "a" line must arrive at that rate to
        // be heard.
        running = 1;
        return {};
    }
    if (restarting) {
        // Until that line comes, everything else goes unanswered, "?" included. The empty command
        // needs its own test because it contains no character other than "a" either.
        if (command.empty() || command.find_first_not_of('a') != std::string::npos) return {};
        restarting = false;
        return {banners[1]};
    }
    if (command == "?") return {banners[code]};
    if (running == 1 && (command == "go 6" || command == "go")) {
        // The "OK" answers a command sent at the boot code's rate; the next command is checked
        // against the new code's rate.
        running = 2;
        return {"OK"};
    }
    if (running == 1 && command == "go config") {
        running = 3;
        return {"OK"};
    }
    return CommandAnswer(command);
}

std::vector<std::string> ScriptedModem::DumpAnswer(std::span<const uint8_t> memory, size_t bytesPerRecord) const
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < memory.size(); at += bytesPerRecord) {
        // The last record is shorter when the size is not a multiple of `bytesPerRecord`.
        const std::span<const uint8_t> part = memory.subspan(at, std::min(bytesPerRecord, memory.size() - at));
        lines.push_back(ReplyRecordLine(1, static_cast<int32_t>(at), std::vector<uint8_t>(part.begin(), part.end())));
    }
    lines.push_back(ReplyRecordLine(9, 0, {}));
    lines.push_back(ReplyRecordLine(8, 0, {}));
    return lines;
}

std::vector<std::string> ScriptedModem::RssiAnswer() const
{
    int reading = rssiReading;
    for (const auto& [frequency, value] : rssiAt) {
        // The loop runs to the end, so the last of several entries for one frequency counts.
        if (frequency == rxFrequency) reading = value;
    }
    if (rssiRecordForm) return {ReplyRecordLine(8, 0, {static_cast<uint8_t>(reading)})};
    std::string digits = std::to_string(std::clamp(reading, 0, 999));
    // Pads to three digits, 40 becoming "040"; the clamp keeps the subtraction from going below
    // zero.
    digits.insert(0, 3 - digits.size(), '0');
    return {"rssi voltage: " + digits};
}

void ScriptedModem::DeliverOne()
{
    if (pending_.empty()) return;
    std::string reply = std::move(pending_.front());
    pending_.pop_front();
    // The queue and timer are settled before `sink` runs, because the sink may send a new command
    // that comes back through FromPc and queues another reply.
    if (!pending_.empty()) timer_.start(delayMs);
    if (sink) sink(reply);
}

void ScriptedModem::Release()
{
    if (held_.empty()) return;
    pending_.push_back(std::move(held_.front()));
    held_.pop_front();
    if (!timer_.isActive()) timer_.start(delayMs);
}

void ScriptedModem::Flush()
{
    timer_.stop();
    while (!pending_.empty()) DeliverOne();
    // DeliverOne starts the timer again while replies remain, so it is stopped once more. Answers
    // in `held_` stay there.
    timer_.stop();
}

ScriptedModemControl::ScriptedModemControl()
{
    modem.sink = [this](const std::string& reply) { Receive(reply); };
}

CommStatus ScriptedModemControl::SetOutputData(std::string_view data)
{
    // The rate of the bytes: the first figure of the line settings.
    int32_t rate = 0;
    // Parsing stops at the first non-digit, so "9600,N,8,1" gives 9600; with no leading figure the
    // rate stays 0.
    std::from_chars(settings.data(), settings.data() + settings.size(), rate);
    // Set before FromPc, which stamps each command with it and checks it against the running
    // code's rate.
    modem.lineRate = rate;
    CommStatus status = FakeCommControl::SetOutputData(data);
    if (status) modem.FromPc(data);
    return status;
}

} // namespace zelt::test
