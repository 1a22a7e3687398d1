// The ZMODEM receiver: ZRINIT until a file is offered, then the data taken in
// order, a ZRPOS for the first byte missing whenever something went wrong,
// ZRINIT again after each complete file, and ZFIN to end the session.
#include "platform/zmodemengine.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zelt::zmodem {

int FinishWaitMs(double bytesPerSecond)
{
    constexpr double kFinAndOO = 22;  // a ZFIN hex header is 20 bytes
    constexpr double kAnswerMs = 100; // the sender reads our ZFIN and answers
    constexpr double kMostMs = 1000;
    if (!(bytesPerSecond > 0)) return static_cast<int>(kMostMs);
    const double ms = kAnswerMs + std::ceil(1000 * kFinAndOO / bytesPerSecond);
    return static_cast<int>(std::min(ms, kMostMs));
}

Receiver::Receiver(Link& link, const Options& options, std::string folder)
    : Transfer(link, options), folderPath_(std::move(folder))
{
}

void Receiver::Start()
{
    std::string error;
    if (!folder_.Open(folderPath_, error)) {
        Fail(error, true);
        return;
    }
    encoder_.SetEscapeControls(options_.escapeControls);
    SendInit();
}

void Receiver::SendInit()
{
    uint8_t flags = CANFDX | CANOVIO;
    if (options_.crc32) flags |= CANFC32;
    if (options_.escapeControls) flags |= ESCCTL;
    const uint16_t buffer = options_.receiverBuffer;
    SendHex(Header{ZRINIT, {static_cast<uint8_t>(buffer), static_cast<uint8_t>(buffer >> 8), 0, flags}});
    Arm();
}

void Receiver::AskPosition()
{
    accepting_ = false;
    SendHex(Header::WithPosition(ZRPOS, position_));
    Arm();
}

void Receiver::BeginFile(std::string_view info)
{
    // The name up to its NUL, then the length in decimal (the rest is not used).
    const size_t nul = info.find('\0');
    const std::string_view sentName = info.substr(0, nul);
    // Every sender names its file. An offer without a name was damaged on the
    // line in the one way a CRC-16 cannot see: zeros added ahead of the
    // subpacket leave its register, which starts from 0, at 0. Ask for the
    // offer again rather than save the file as "download".
    if (sentName.empty()) {
        OnBadFrame(true);
        return;
    }
    int64_t length = -1;
    if (nul != std::string_view::npos) {
        const std::string_view rest = info.substr(nul + 1);
        int64_t value = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
        if (ec == std::errc() && end != rest.data() && value >= 0) length = value;
    }
    const std::string name = SafeBaseName(sentName);
    std::string error;
    if (!file_.Create(folder_, name, error)) {
        Fail(error, true);
        return;
    }
    progress_ = Progress{name, length, 0};
    position_ = 0;
    state_ = State::Receiving;
    ResetErrors();
    AskPosition();
}

void Receiver::EndFile()
{
    std::string saved;
    std::string error;
    if (!file_.Commit(saved, error)) {
        Fail(error, true);
        return;
    }
    saved_.push_back(saved);
    progress_.fileName = saved;
    state_ = State::WaitFile;
    accepting_ = false;
    ResetErrors();
    SendInit();
}

void Receiver::OnHeader(const Header& header)
{
    frameType_ = header.type;
    switch (header.type) {
    case ZRQINIT:
        if (state_ == State::WaitFile) SendInit();
        return;
    case ZSINIT:
        if (header.Flag(0) & TESCCTL) encoder_.SetEscapeControls(true);
        return; // its subpacket follows
    case ZDATA:
        if (state_ != State::Receiving) return;
        if (header.Position() == position_) {
            accepting_ = true;
            Arm();
            return;
        }
        // Data from elsewhere in the file: skip it, looking for the next header.
        reader_.Reset();
        if (CountError("The sender does not resend the data asked for")) AskPosition();
        return;
    case ZEOF:
        if (state_ == State::WaitFile) {
            SendInit(); // the ZRINIT that confirmed the file went astray
        } else if (state_ == State::Receiving && header.Position() == position_) {
            EndFile();
        }
        // An end at another place came before the sender saw our ZRPOS:
        // the data it resends follows.
        return;
    case ZFIN:
        if (state_ == State::Receiving) {
            Fail("The sender ended the session before the file was complete", false);
            return;
        }
        SendHex(Header::WithPosition(ZFIN, 0));
        state_ = State::WaitOO;
        oCount_ = 0;
        Arm(options_.finishMs);
        return;
    case ZNAK:
        if (state_ == State::Receiving) {
            AskPosition();
        } else if (state_ == State::WaitFile) {
            SendInit();
        }
        return;
    case ZABORT:
    case ZCAN: Fail("The sender aborted the transfer", false); return;
    default: return; // ZFILE and ZCOMMAND: their subpackets follow
    }
}

void Receiver::OnData(std::string_view data, uint8_t end)
{
    switch (frameType_) {
    case ZFILE:
        if (state_ == State::WaitFile) {
            BeginFile(data);
        } else if (state_ == State::Receiving) {
            AskPosition(); // the sender missed our ZRPOS
        }
        return;
    case ZSINIT: SendHex(Header::WithPosition(ZACK, 1)); return;
    case ZDATA:
        if (state_ != State::Receiving || !accepting_) return;
        {
            std::string error;
            if (!file_.Write(data, error)) {
                Fail(error, true);
                return;
            }
        }
        position_ += static_cast<uint32_t>(data.size());
        progress_.bytesDone = position_;
        ResetErrors();
        Arm();
        if (end == ZCRCQ || end == ZCRCW) SendHex(Header::WithPosition(ZACK, position_));
        if (end == ZCRCE || end == ZCRCW) accepting_ = false;
        return;
    default: return; // commands are never run
    }
}

void Receiver::OnBadFrame(bool inData)
{
    if (state_ == State::Receiving) {
        // Damaged data already asked for again (or a repeated offer) needs no
        // new request: the sender is already resending.
        if (inData && !accepting_) return;
        accepting_ = false;
        if (CountError("Too many errors on the line")) AskPosition();
    } else if (state_ == State::WaitFile) {
        if (!CountError("Too many errors on the line")) return;
        SendHex(Header::WithPosition(ZNAK, 0));
        Arm();
    }
}

void Receiver::OnTimeout()
{
    switch (state_) {
    case State::WaitFile:
        if (CountError("The sender does not answer")) SendInit();
        return;
    case State::Receiving:
        if (CountError("The sender stopped sending")) AskPosition();
        return;
    case State::WaitOO: Finish(); return;
    }
}

void Receiver::OnRawBytes(std::string_view bytes)
{
    for (char c : bytes) {
        if (c == 'O' && ++oCount_ >= 2) {
            Finish();
            return;
        }
    }
}

} // namespace zelt::zmodem
