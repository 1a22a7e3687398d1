// What the sender and the receiver share: reading frames off the line, the
// retry count, the ways a transfer ends, and sending frames.
#include "platform/zmodemengine.h"

#include "core/numtext.h"

namespace zelt::zmodem {

namespace {

// Eight CANs end the peer's transfer (five are enough); the backspaces clear
// them from a terminal that shows them.
const std::string kCancelSequence = std::string(8, '\x18') + std::string(8, '\b');

} // namespace

Transfer::Transfer(Link& link, const Options& options) : link_(link), options_(options) {}

// Feeds line bytes to reader_ until they are used up or the transfer ends. running() is tested
// again before each frame because a handler may call Fail or Finish; the bytes after that point
// are dropped.
void Transfer::Receive(std::string_view bytes)
{
    while (!bytes.empty() && running()) {
        // Asked on every pass, since a frame handled just before may have switched the transfer to
        // raw bytes. The whole rest of the buffer then goes to OnRawBytes, and reader_ sees none
        // of it.
        if (TakesRawBytes()) {
            OnRawBytes(bytes);
            return;
        }
        size_t used = 0;
        const Reader::Event event = reader_.Read(bytes, used);
        bytes.remove_prefix(used);
        switch (event) {
        case Reader::Event::None: break;
        case Reader::Event::Header: OnHeader(reader_.header()); break;
        case Reader::Event::Data: OnData(reader_.data(), reader_.end()); break;
        case Reader::Event::BadHeader: OnBadFrame(false); break;
        case Reader::Event::BadData: OnBadFrame(true); break;
        case Reader::Event::Cancel: Fail("The other side cancelled the transfer", false); break;
        }
    }
}

void Transfer::Timeout()
{
    if (running()) OnTimeout();
}

void Transfer::Cancel()
{
    if (running()) Fail("The transfer was cancelled", true);
}

void Transfer::Abandon(const std::string& why)
{
    if (running()) Fail(why, false);
}

void Transfer::SendHex(const Header& header)
{
    std::string out;
    encoder_.AppendHexHeader(out, header);
    link_.Write(out);
}

void Transfer::SendBinary(const Header& header)
{
    std::string out;
    encoder_.AppendBinaryHeader(out, header, crc32_);
    link_.Write(out);
}

void Transfer::SendSubpacket(std::string_view data, uint8_t end)
{
    std::string out;
    encoder_.AppendSubpacket(out, data, end, crc32_);
    link_.Write(out);
}

// Returns true while the transfer may go on. With options_.retries at 3 and errors_ counted from
// 0, errors one to three return true and the fourth calls Fail, so a caller must stop on false.
bool Transfer::CountError(const std::string& what)
{
    if (++errors_ <= options_.retries) return true;
    Fail(what + " (" + FormatWholeNumber(options_.retries) + " retries)", true);
    return false;
}

// The first ending wins: once running() is false, a later Fail or Finish changes nothing. The
// status and the error text are set before OnEnd, which can therefore read them.
void Transfer::Fail(const std::string& why, bool tellPeer)
{
    if (!running()) return;
    if (tellPeer) link_.Write(kCancelSequence);
    status_ = kStatusFailed;
    error_ = why;
    link_.StopTimer();
    OnEnd();
}

void Transfer::Finish()
{
    if (!running()) return;
    status_ = kStatusFinished;
    link_.StopTimer();
    OnEnd();
}

} // namespace zelt::zmodem
