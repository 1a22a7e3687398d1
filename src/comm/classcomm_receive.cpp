// The receive dispatch: the raw chunk, then the decoders in their fixed order,
// and the callbacks of the windows that subscribed for each kind.
#include "comm/classcomm.h"

#include "comm/commclient.h"
#include "comm/rxtables.h"

#include <algorithm>
#include <vector>

namespace zelt {

namespace {

constexpr char kAck = 6;

// A frame's fields with only the data values it holds, cheap to keep for a batch.
struct SavedFrame {
    int16_t rxLength;
    int16_t rxOpCode;
    int32_t dstAddr;
    int32_t srcAddr;
    std::vector<int16_t> data;
};

template <typename Frame>
std::vector<int16_t> StoredData(const Frame& frame)
{
    const size_t stored = static_cast<size_t>(std::clamp<int>(frame.rxLength, 0, kRxMessageDataSize));
    return std::vector<int16_t>(frame.rxData.begin(), frame.rxData.begin() + static_cast<std::ptrdiff_t>(stored));
}

SavedFrame Save(const RxMessage& m) { return {m.rxLength, m.rxOpCode, 0, 0, StoredData(m)}; }
SavedFrame Save(const RxMessageRS485& m) { return {m.rxLength, m.rxOpCode, m.dstAddr, m.srcAddr, StoredData(m)}; }
RxVkpMessage Save(const RxVkpMessage& m) { return m; }
RxSRecord Save(const RxSRecord& r) { return r; }

template <typename Frame>
void RestoreFrame(const SavedFrame& saved, Frame& frame)
{
    frame.rxLength = saved.rxLength;
    frame.rxOpCode = saved.rxOpCode;
    std::copy(saved.data.begin(), saved.data.end(), frame.rxData.begin());
}

void Restore(const SavedFrame& saved, RxMessage& m) { RestoreFrame(saved, m); }
void Restore(const SavedFrame& saved, RxMessageRS485& m)
{
    RestoreFrame(saved, m);
    m.dstAddr = saved.dstAddr;
    m.srcAddr = saved.srcAddr;
}
void Restore(const RxVkpMessage& saved, RxVkpMessage& m) { m = saved; }
void Restore(const RxSRecord& saved, RxSRecord& r) { r = saved; }

// VKP functions that the port acknowledges before any window sees the message:
// "q", "s", "t", "g" and ENQ.
bool WantsAck(int16_t func) { return func == 'q' || func == 's' || func == 't' || func == 'g' || func == 5; }

} // namespace

void classComm::ProcessRx(const std::string& text)
{
    if (text.empty()) return;
    ForEachSubscriber(CommSubscription::RawData, [&](CommClient& w) { w.RxRawData(text); });

    // The decoders, in this order, each only while its kind has a subscriber
    // (bytes that arrive meanwhile never reach it).
    struct Slot {
        CommSubscription kind;
        Decoder decode;
        Delivery deliver;
    };
    static constexpr Slot kDecoders[] = {
        {CommSubscription::DecodedData, &classComm::DecodeSyncEsc, &classComm::DeliverDecodedData},
        {CommSubscription::DecodedDataRS485, &classComm::DecodeSyncEscRS485, &classComm::DeliverDecodedDataRS485},
        {CommSubscription::VkpData, &classComm::DecodeVkp, &classComm::DeliverVkpData},
        {CommSubscription::RxCrLf, &classComm::DecodeCrLf, &classComm::DeliverCrLfLines},
        {CommSubscription::SRecord, &classComm::DecodeSRecord, &classComm::DeliverSRecords},
    };
    for (const Slot& slot : kDecoders) {
        if (!Subscribers(slot.kind).empty()) RunDecoder(text, slot.decode, slot.deliver);
    }
}

void classComm::RunDecoder(std::string_view text, Decoder decode, Delivery deliver)
{
    size_t offset = 0;
    while (offset < text.size()) {
        size_t used = 0;
        const int result = (this->*decode)(text.substr(offset), used);
        const int count = (result >> 8) & 255;
        if (count > 0) (this->*deliver)(result & 255, count);
        if (used == 0) return;
        offset += used;
    }
}

namespace {

// Copies the batch of records, then for each record and each subscriber puts
// the copy back in its slot and calls the window.
template <typename Record, typename Call>
void DeliverBatch(std::array<Record, kRxTableSize>& table, int slotBase, int first, int count, Call call)
{
    auto slotOf = [&](int k) { return slotBase + ((first + k) & (kRxRingSize - 1)); };
    using Saved = decltype(Save(table[0]));
    std::vector<Saved> batch;
    batch.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) batch.push_back(Save(table[static_cast<size_t>(slotOf(k))]));
    for (int k = 0; k < count; ++k) {
        const int slot = slotOf(k);
        Record& record = table[static_cast<size_t>(slot)];
        call(slot, record, [&] { Restore(batch[static_cast<size_t>(k)], record); });
    }
}

} // namespace

void classComm::DeliverDecodedData(int first, int count)
{
    DeliverBatch(RxMessageTable, slotBase, first, count,
                 [this](int, RxMessage& m, auto restore) {
                     ForEachSubscriber(CommSubscription::DecodedData, [&](CommClient& w) {
                         restore();
                         w.RxDecodedData(m.rxOpCode, m.rxLength, m.rxData);
                     });
                 });
}

void classComm::DeliverDecodedDataRS485(int first, int count)
{
    DeliverBatch(RxMessageRS485Table, slotBase, first, count,
                 [this](int, RxMessageRS485& m, auto restore) {
                     restore();
                     // Frames from this station, or to another station, reach no window.
                     if (m.srcAddr == kOwnRs485Address ||
                         (m.dstAddr != kOwnRs485Address && m.dstAddr != kAllStationsAddress)) {
                         return;
                     }
                     ForEachSubscriber(CommSubscription::DecodedDataRS485, [&](CommClient& w) {
                         restore();
                         w.RxDecodedDataRS485(m.rxOpCode, m.rxLength, m.rxData, m.srcAddr);
                     });
                 });
}

void classComm::DeliverVkpData(int first, int count)
{
    DeliverBatch(RxVkpMessageTable, slotBase, first, count,
                 [this](int slot, RxVkpMessage& m, auto restore) {
                     restore();
                     if (WantsAck(m.func) && !simulatedVkpProtocol) SendCharacter(kAck, workingTxMode);
                     ForEachSubscriber(CommSubscription::VkpData, [&](CommClient& w) {
                         restore();
                         w.RxVkpData(static_cast<int16_t>(slot));
                     });
                 });
}

void classComm::DeliverSRecords(int first, int count)
{
    DeliverBatch(RxSRecordTable, slotBase, first, count,
                 [this](int slot, RxSRecord&, auto restore) {
                     ForEachSubscriber(CommSubscription::SRecord, [&](CommClient& w) {
                         restore();
                         w.RxSRecordData(static_cast<int16_t>(slot));
                     });
                 });
}

void classComm::DeliverCrLfLines(int first, int count)
{
    // The lines are the port's own ring; each goes out as a copy with CR LF.
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) lines.push_back(crLfSplitter.Line(first + k) + "\r\n");
    for (const std::string& line : lines) {
        ForEachSubscriber(CommSubscription::RxCrLf, [&](CommClient& w) { w.RxCrLfData(line); });
    }
}

} // namespace zelt
