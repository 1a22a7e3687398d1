// The port object's sync/escape frames: building, decoding into the port's half
// of the shared tables, and the framed-message senders.
#include "comm/classcomm.h"

#include "core/hexcodec.h"
#include "core/saturate.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace zelt {

namespace {

// The message buffers of the senders: 17 values for the fixed-size messages,
// 10240 for a run of data.
constexpr int kShortMessageSize = 17;
// Counts the head as well as the data: SendOpcodeAndDataMessage takes at most 10239 data values
// for a plain message and 10235 for RS-485.
constexpr int kDataMessageSize = 10240;
// The message elements before the data: the opcode, and for RS-485 the four
// address placeholders.
constexpr int kPlainHead = 1;
constexpr int kRs485Head = 5;

// A negative address selects the plain frame; 0 already counts as an RS-485 address.
// SendFramedMessage makes the same test, and the two must agree or the data would sit at the wrong
// offset for the frame built.
int HeadOf(int32_t dstAddr) { return dstAddr < 0 ? kPlainHead : kRs485Head; }

// The message of `messLen` values; none when the buffer holds fewer.
std::span<const int16_t> MessageOf(std::span<const int16_t> srcBuf, int16_t messLen)
{
    const size_t n = messLen > 0 ? static_cast<size_t>(messLen) : 0;
    // A length beyond the buffer gives an empty message, not a shortened one: 20 asked of 17
    // values yields none. A negative length counts as 0.
    return n <= srcBuf.size() ? srcBuf.first(n) : std::span<const int16_t>();
}

} // namespace

int16_t classComm::MessSyncEsc(std::span<int16_t> dstBuf, std::span<const int16_t> srcBuf, int16_t messLen) const
{
    return static_cast<int16_t>(BuildSyncEscFrame(FrameFormat(), dstBuf, MessageOf(srcBuf, messLen), false, 0));
}

int16_t classComm::MessSyncEscRS485(std::span<int16_t> dstBuf, int32_t dstAddr, std::span<const int16_t> srcBuf,
                                    int16_t messLen) const
{
    return static_cast<int16_t>(BuildSyncEscFrame(FrameFormat(), dstBuf, MessageOf(srcBuf, messLen), true, dstAddr));
}

// Shared by both frame kinds, which differ in record type and table. The result passes through
// unchanged, with the batch's message count in the high byte and its first ring index in the low
// byte: 0x0302 means three messages from index 2. The index is relative to this port's half, so
// readers add slotBase.
template <typename Record>
int16_t classComm::RunSyncEscDecoder(SyncEscDecoder<Record>& decoder, std::array<Record, kRxTableSize>& table,
                                     std::string_view chunk, size_t& used, MessageEnds* ends)
{
    size_t dribble = 0;
    const std::span<Record, kRxRingSize> ring(table.data() + slotBase, kRxRingSize);
    const int16_t result = decoder.Decode(chunk, used, FrameFormat(), ring, dribble, ends);
    // The dribble count is a size_t but the counter's argument is 32-bit, so it is capped before
    // the cast to keep it from turning negative.
    constexpr size_t kMostAdded = std::numeric_limits<int32_t>::max();
    if (dribble > 0) AddDribbleBytes(static_cast<int32_t>(std::min(dribble, kMostAdded)));
    return result;
}

int16_t classComm::DecodeSyncEsc(std::string_view chunk, size_t& used, MessageEnds* ends)
{
    return RunSyncEscDecoder(syncEscDecoder, RxMessageTable, chunk, used, ends);
}

int16_t classComm::DecodeSyncEscRS485(std::string_view chunk, size_t& used, MessageEnds* ends)
{
    return RunSyncEscDecoder(syncEscRS485Decoder, RxMessageRS485Table, chunk, used, ends);
}

// Returns what SendString handed to the control at once. That can be 0 for text held until the
// line is free, and can include older pending text, so it does not tell whether this message was
// accepted.
int32_t classComm::SendFramedMessage(std::span<const int16_t> message, int32_t tmpTxMode, int32_t dstAddr)
{
    std::vector<int16_t> frame(SyncEscFrameCapacity(static_cast<int>(message.size())));
    const int length = BuildSyncEscFrame(FrameFormat(), frame, message, dstAddr >= 0, dstAddr);
    return SendBuffer(frame, length, tmpTxMode);
}

void classComm::SendOpcodeOnlyMessage(int16_t tmpOpCode, int32_t tmpTxMode, int32_t dstAddr)
{
    // The rest of the array starts as zero, which fills the RS-485 address placeholders.
    std::array<int16_t, kShortMessageSize> message{tmpOpCode};
    SendFramedMessage(std::span(message).first(static_cast<size_t>(HeadOf(dstAddr))), tmpTxMode, dstAddr);
}

void classComm::SendOpcodeAndByteMessage(int16_t tmpOpCode, int16_t tmpData, int32_t tmpTxMode, int32_t dstAddr)
{
    std::array<int16_t, kShortMessageSize> message{tmpOpCode};
    const int head = HeadOf(dstAddr);
    // The byte lands at index 1 in a plain message and at index 5 in an RS-485 one.
    message[static_cast<size_t>(head)] = tmpData;
    SendFramedMessage(std::span(message).first(static_cast<size_t>(head + 1)), tmpTxMode, dstAddr);
}

void classComm::SendOpcodeAndIntegerMessage(int16_t tmpOpCode, int32_t tmpData, int32_t tmpTxMode, int32_t dstAddr)
{
    std::array<int16_t, kShortMessageSize> message{tmpOpCode};
    // The position returned after the word serves as the message length, so the unused tail of the
    // array is not sent.
    const int end = PutWordBE(message, tmpData, HeadOf(dstAddr));
    SendFramedMessage(std::span(message).first(static_cast<size_t>(end)), tmpTxMode, dstAddr);
}

void classComm::SendOpcodeAndLongMessage(int16_t tmpOpCode, double tmpData, int32_t tmpTxMode, int32_t dstAddr)
{
    std::array<int16_t, kShortMessageSize> message{tmpOpCode};
    const int end = PutLongBE(message, tmpData, HeadOf(dstAddr));
    SendFramedMessage(std::span(message).first(static_cast<size_t>(end)), tmpTxMode, dstAddr);
}

int16_t classComm::SendOpcodeAndDataMessage(int16_t tmpOpCode, std::span<const int16_t> tmpData, int16_t dataLen,
                                            int32_t tmpTxMode, int32_t dstAddr)
{
    const int head = HeadOf(dstAddr);
    // Refused before anything is built or sent; the size test keeps the copy below from reading
    // past the caller's data. A length of 0 passes and sends the head alone.
    if (dataLen < 0 || dataLen > kDataMessageSize - head || static_cast<size_t>(dataLen) > tmpData.size()) return 0;
    std::vector<int16_t> message(static_cast<size_t>(head + dataLen));
    message[0] = tmpOpCode;
    std::copy_n(tmpData.begin(), dataLen, message.begin() + head);
    // The 32-bit count is limited to the int16_t range instead of wrapping: 40000 comes back as
    // 32767.
    return SaturatingCast<int16_t>(SendFramedMessage(message, tmpTxMode, dstAddr));
}

} // namespace zelt
