// The ZMODEM sender: ZRQINIT until the receiver tells its capabilities, ZFILE
// until it names the position to start from, then the data streamed in ZDATA
// frames (or in pieces the size of the receiver's buffer, each acknowledged),
// restarting wherever the receiver asks, ZEOF until the receiver confirms the
// file, and ZFIN until it ends the session, answered with "OO".
#include "platform/zmodemengine.h"

#include "core/numtext.h"

#include <algorithm>

namespace zelt::zmodem {

namespace {

constexpr size_t kCrcBlock = 65536;
// ZFIN repeats before the session counts as ended anyway: the receiver has
// confirmed the file by then.
constexpr int kFinRepeats = 2;

std::string Octal(int64_t value)
{
    if (value <= 0) return "0";
    std::string digits;
    for (; value > 0; value /= 8) digits.insert(digits.begin(), static_cast<char>('0' + value % 8));
    return digits;
}

} // namespace

Sender::Sender(Link& link, const Options& options, std::unique_ptr<SourceFile> file)
    : Transfer(link, options), file_(std::move(file))
{
    size_ = static_cast<uint32_t>(file_->size());
    progress_.fileName = file_->name();
    progress_.fileSize = size_;
    encoder_.SetEscapeControls(options_.escapeControls);
}

void Sender::Start()
{
    state_ = State::WaitInit;
    SendHex(Header::WithPosition(ZRQINIT, 0));
    Arm();
}

void Sender::SendFileHeader()
{
    SendBinary(Header::WithFlags(ZFILE, ZCBIN));
    // Name, then length, modification time (octal), mode (0: none), serial
    // number, files left and bytes left.
    const std::string length = FormatWholeNumber(static_cast<double>(size_));
    const std::string info = file_->name() + '\0' + length + ' ' + Octal(file_->modified()) + " 0 0 1 " + length;
    SendSubpacket(info + '\0', ZCRCW);
    state_ = State::WaitPosition;
    Arm();
}

void Sender::SendEof()
{
    SendBinary(Header::WithPosition(ZEOF, size_));
    state_ = State::WaitEofAck;
    Arm();
}

void Sender::SendFin()
{
    SendHex(Header::WithPosition(ZFIN, 0));
    state_ = State::WaitFin;
    Arm();
}

void Sender::Repeat()
{
    if (state_ == State::WaitFin) {
        if (++finRepeats_ <= kFinRepeats) {
            SendFin();
        } else {
            Finish();
        }
        return;
    }
    if (!CountError(RepeatReason())) return;
    switch (state_) {
    case State::WaitInit:
        SendHex(Header::WithPosition(ZRQINIT, 0));
        Arm();
        break;
    case State::WaitPosition: SendFileHeader(); break;
    case State::WaitEofAck: SendEof(); break;
    case State::WaitFin:
    case State::Streaming:
    case State::WaitAck: break;
    }
}

std::string Sender::RepeatReason() const
{
    switch (state_) {
    case State::WaitInit: return "The receiver does not answer";
    case State::WaitPosition: return "The receiver does not take the file";
    case State::WaitEofAck: return "The receiver does not confirm the end of the file";
    default: return "The receiver does not answer";
    }
}

void Sender::Writable()
{
    // The line moves: a stall is over.
    if (state_ == State::Streaming) ResetErrors();
    Pump();
}

void Sender::StreamFrom(uint32_t position)
{
    link_.DiscardQueued();
    position_ = std::min(position, size_);
    acked_ = position_;
    lastRequest_ = position_;
    frameOpen_ = false;
    state_ = State::Streaming;
    Pump();
}

void Sender::Pump()
{
    if (!running() || state_ != State::Streaming) return;
    while (link_.Queued() < options_.window) {
        if (!frameOpen_) {
            SendBinary(Header::WithPosition(ZDATA, position_));
            frameOpen_ = true;
        }
        size_t count = std::min<size_t>(options_.blockSize, size_ - position_);
        if (receiverBuffer_ > 0) count = std::min<size_t>(count, acked_ + receiverBuffer_ - position_);
        std::string error;
        if (!file_->Read(position_, count, block_, error)) {
            Fail(error, true);
            return;
        }
        if (block_.size() < count) {
            Fail("\"" + file_->name() + "\" changed while it was sent", true);
            return;
        }
        position_ += static_cast<uint32_t>(count);
        progress_.bytesDone = position_;
        uint8_t end = ZCRCG;
        if (position_ >= size_) {
            end = ZCRCE;
        } else if (receiverBuffer_ > 0 && position_ >= acked_ + receiverBuffer_) {
            end = ZCRCW;
        }
        SendSubpacket(block_, end);
        if (end == ZCRCE) {
            frameOpen_ = false;
            SendEof();
            return;
        }
        if (end == ZCRCW) {
            frameOpen_ = false;
            state_ = State::WaitAck;
            Arm();
            return;
        }
    }
    // The line must take the queue within the time-out.
    Arm();
}

void Sender::AnswerCrcRequest(uint32_t count)
{
    const int64_t total = count == 0 ? file_->size() : std::min<int64_t>(count, file_->size());
    uint32_t reg = 0xFFFFFFFFu;
    std::string error;
    for (int64_t offset = 0; offset < total; offset += kCrcBlock) {
        const size_t size = static_cast<size_t>(std::min<int64_t>(kCrcBlock, total - offset));
        if (!file_->Read(offset, size, block_, error)) {
            Fail(error, true);
            return;
        }
        reg = Crc32Update(reg, block_);
    }
    SendHex(Header::WithPosition(ZCRC, ~reg));
    Arm();
}

void Sender::OnHeader(const Header& header)
{
    switch (header.type) {
    case ZRINIT:
        if (state_ == State::WaitInit) {
            const uint8_t flags = header.Flag(0);
            crc32_ = options_.crc32 && (flags & CANFC32) != 0;
            if (flags & ESCCTL) encoder_.SetEscapeControls(true);
            receiverBuffer_ = static_cast<uint16_t>(header.bytes[0] | header.bytes[1] << 8);
            ResetErrors();
            SendFileHeader();
        } else if (state_ == State::WaitEofAck) {
            ResetErrors();
            SendFin();
        }
        // Elsewhere a ZRINIT is a late answer to a ZRQINIT (a receiver that
        // announced itself answers each one again): acting on it would offer
        // the file twice. A lost offer or ZFIN is repeated on the time-out.
        return;
    case ZRPOS:
        if (state_ == State::WaitInit || state_ == State::WaitFin) return;
        if (state_ == State::WaitPosition || header.Position() > lastRequest_) {
            sameRequests_ = 0;
        } else if (++sameRequests_ > options_.retries) {
            Fail("The receiver keeps asking for the same data", true);
            return;
        }
        ResetErrors();
        StreamFrom(header.Position());
        return;
    case ZACK:
        if (state_ == State::WaitAck && header.Position() == position_) {
            acked_ = position_;
            ResetErrors();
            state_ = State::Streaming;
            Pump();
        }
        return;
    case ZNAK:
        if (state_ != State::Streaming && state_ != State::WaitAck) Repeat();
        return;
    case ZCRC:
        if (state_ == State::WaitPosition) AnswerCrcRequest(header.Position());
        return;
    case ZCHALLENGE:
        SendHex(Header{ZACK, header.bytes});
        return;
    case ZFIN:
        if (state_ == State::WaitFin) {
            link_.Write("OO");
            Finish();
        } else if (state_ != State::WaitInit) { // before that, the end of an earlier session
            Fail("The receiver ended the session before the file was sent", false);
        }
        return;
    case ZSKIP: Fail("The receiver refused the file", false); return;
    case ZABORT:
    case ZCAN: Fail("The receiver aborted the transfer", false); return;
    case ZFERR: Fail("The receiver could not save the file", false); return;
    default: return;
    }
}

void Sender::OnBadFrame(bool)
{
    // A garbled answer: repeat what it answered. While streaming the receiver
    // repeats its own requests.
    if (state_ != State::Streaming && state_ != State::WaitAck) Repeat();
}

void Sender::OnTimeout()
{
    switch (state_) {
    case State::Streaming:
        if (CountError("The line does not take any data")) Arm();
        return;
    case State::WaitAck:
        if (CountError("The receiver does not acknowledge the data")) StreamFrom(acked_);
        return;
    default: Repeat(); return;
    }
}

} // namespace zelt::zmodem
