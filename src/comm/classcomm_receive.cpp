// The receive dispatch: the raw chunk, then the decoded messages in the order
// in which they end in it, and the callbacks of the windows that subscribed
// for each kind.
#include "comm/classcomm.h"

#include "comm/commclient.h"
#include "comm/rxtables.h"

#include <algorithm>
#include <array>
#include <span>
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

// A batch of one kind, copied when it was decoded; only the kind's own
// copies are filled.
struct classComm::RxBatch {
    int first = 0;
    int count = 0;
    std::vector<SavedFrame> frames;
    std::vector<RxVkpMessage> vkpMessages;
    std::vector<RxSRecord> records;
    std::vector<std::string> lines;
};

namespace {

template <typename Record, typename Saved>
void KeepCopies(const std::array<Record, kRxTableSize>& table, int slotBase, int first, int count,
                std::vector<Saved>& copies)
{
    copies.clear();
    copies.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        copies.push_back(Save(table[static_cast<size_t>(slotBase + ((first + k) & (kRxRingSize - 1)))]));
}

} // namespace

void classComm::ProcessRx(const std::string& text)
{
    if (text.empty()) return;
    ForEachSubscriber(CommSubscription::RawData, [&](CommClient& w) { w.RxRawData(text); });

    // Each decoder runs only while its kind has a subscriber (bytes that
    // arrive meanwhile never reach it).
    static constexpr std::array<CommSubscription, kRxKinds> kSubscriptionOf = {
        CommSubscription::DecodedData, CommSubscription::DecodedDataRS485, CommSubscription::VkpData,
        CommSubscription::RxCrLf, CommSubscription::SRecord,
    };
    std::array<RxKind, kRxKinds> kinds{};
    size_t active = 0;
    for (int kind = 0; kind < kRxKinds; ++kind) {
        if (!Subscribers(kSubscriptionOf[static_cast<size_t>(kind)]).empty()) kinds[active++] = static_cast<RxKind>(kind);
    }
    if (active == 1) {
        RunDecoder(kinds[0], text);
    } else if (active > 1) {
        RunDecodersInOrder(std::span<const RxKind>(kinds.data(), active), text);
    }
}

int16_t classComm::Decode(RxKind kind, std::string_view chunk, size_t& used, MessageEnds* ends)
{
    switch (kind) {
    case kRxSyncEsc: return DecodeSyncEsc(chunk, used, ends);
    case kRxSyncEscRS485: return DecodeSyncEscRS485(chunk, used, ends);
    case kRxVkp: return DecodeVkp(chunk, used, ends);
    case kRxCrLf: return DecodeCrLf(chunk, used, ends);
    case kRxSRecord: return DecodeSRecord(chunk, used, ends);
    case kRxKinds: break;
    }
    used = chunk.size();
    return 0;
}

void classComm::RunDecoder(RxKind kind, std::string_view text)
{
    size_t offset = 0;
    while (offset < text.size()) {
        size_t used = 0;
        const int result = Decode(kind, text.substr(offset), used, nullptr);
        const int count = (result >> 8) & 255;
        if (count > 0) DeliverBatch(kind, result & 255, count);
        if (used == 0) return;
        offset += used;
    }
}

void classComm::RunDecodersInOrder(std::span<const RxKind> kinds, std::string_view text)
{
    // One kind's progress through the chunk: its batch under way, where its
    // messages end in the chunk, the next one to deliver and how far its
    // decoder has read.
    struct Progress {
        RxKind kind = kRxKinds;
        RxBatch batch;
        MessageEnds ends{};
        int next = 0;
        size_t read = 0;
    };
    std::array<Progress, kRxKinds> all;
    const size_t n = kinds.size();
    // Feeds the decoder on from where it stopped until it completes a batch
    // or the chunk ends (an empty batch: the kind has nothing more).
    auto refill = [&](Progress& p) {
        p.batch.count = 0;
        p.next = 0;
        while (p.read < text.size()) {
            size_t used = 0;
            const int result = Decode(p.kind, text.substr(p.read), used, &p.ends);
            const int count = (result >> 8) & 255;
            if (count > 0) {
                for (int k = 0; k < count; ++k) p.ends[static_cast<size_t>(k)] += p.read;
                KeepBatch(p.kind, result & 255, count, p.batch);
            }
            p.read = used == 0 ? text.size() : p.read + used;
            if (count > 0) return;
        }
    };
    for (size_t j = 0; j < n; ++j) {
        all[j].kind = kinds[j];
        refill(all[j]);
    }
    auto pending = [](const Progress& p) { return p.next < p.batch.count; };
    auto nextEnd = [](const Progress& p) { return p.ends[static_cast<size_t>(p.next)]; };
    for (;;) {
        // The message that ends first, on the same character the earlier
        // kind's; then that kind's messages go on until another kind's ends
        // first.
        Progress* earliest = nullptr;
        for (size_t j = 0; j < n; ++j) {
            if (pending(all[j]) && (earliest == nullptr || nextEnd(all[j]) < nextEnd(*earliest))) earliest = &all[j];
        }
        if (earliest == nullptr) return;
        // Up to where the others' next message ends; the earlier kinds' first
        // where they end on the same character.
        size_t until = text.size();
        for (size_t j = 0; j < n; ++j) {
            const Progress& other = all[j];
            if (&other == earliest || !pending(other)) continue;
            const size_t end = other.kind < earliest->kind ? nextEnd(other) : nextEnd(other) + 1;
            until = std::min(until, end);
        }
        do {
            DeliverKept(earliest->kind, earliest->batch, earliest->next);
        } while (++earliest->next < earliest->batch.count && nextEnd(*earliest) < until);
        if (earliest->next == earliest->batch.count) refill(*earliest);
    }
}

void classComm::KeepBatch(RxKind kind, int first, int count, RxBatch& batch)
{
    batch.first = first;
    batch.count = count;
    switch (kind) {
    case kRxSyncEsc: KeepCopies(RxMessageTable, slotBase, first, count, batch.frames); break;
    case kRxSyncEscRS485: KeepCopies(RxMessageRS485Table, slotBase, first, count, batch.frames); break;
    case kRxVkp: KeepCopies(RxVkpMessageTable, slotBase, first, count, batch.vkpMessages); break;
    case kRxSRecord: KeepCopies(RxSRecordTable, slotBase, first, count, batch.records); break;
    case kRxCrLf:
        // The lines are the port's own ring; each goes out as a copy with CR LF.
        batch.lines.clear();
        batch.lines.reserve(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) batch.lines.push_back(crLfSplitter.Line(first + k) + "\r\n");
        break;
    case kRxKinds: batch.count = 0; break;
    }
}

void classComm::DeliverKept(RxKind kind, RxBatch& batch, int k)
{
    const size_t index = static_cast<size_t>(k);
    const int slot = slotBase + ((batch.first + k) & (kRxRingSize - 1));
    const size_t at = static_cast<size_t>(slot);
    switch (kind) {
    case kRxSyncEsc: {
        RxMessage& m = RxMessageTable[at];
        ForEachSubscriber(CommSubscription::DecodedData, [&](CommClient& w) {
            Restore(batch.frames[index], m);
            w.RxDecodedData(m.rxOpCode, m.rxLength, m.rxData);
        });
        break;
    }
    case kRxSyncEscRS485: {
        RxMessageRS485& m = RxMessageRS485Table[at];
        const SavedFrame& saved = batch.frames[index];
        // Frames from this station, or to another station, reach no window.
        if (saved.srcAddr == kOwnRs485Address ||
            (saved.dstAddr != kOwnRs485Address && saved.dstAddr != kAllStationsAddress)) {
            return;
        }
        ForEachSubscriber(CommSubscription::DecodedDataRS485, [&](CommClient& w) {
            Restore(batch.frames[index], m);
            w.RxDecodedDataRS485(m.rxOpCode, m.rxLength, m.rxData, m.srcAddr);
        });
        break;
    }
    case kRxVkp: {
        RxVkpMessage& m = RxVkpMessageTable[at];
        if (WantsAck(batch.vkpMessages[index].func) && !simulatedVkpProtocol) SendCharacter(kAck, workingTxMode);
        ForEachSubscriber(CommSubscription::VkpData, [&](CommClient& w) {
            Restore(batch.vkpMessages[index], m);
            w.RxVkpData(static_cast<int16_t>(slot));
        });
        break;
    }
    case kRxCrLf: {
        const std::string& line = batch.lines[index];
        ForEachSubscriber(CommSubscription::RxCrLf, [&](CommClient& w) { w.RxCrLfData(line); });
        break;
    }
    case kRxSRecord: {
        RxSRecord& r = RxSRecordTable[at];
        ForEachSubscriber(CommSubscription::SRecord, [&](CommClient& w) {
            Restore(batch.records[index], r);
            w.RxSRecordData(static_cast<int16_t>(slot));
        });
        break;
    }
    case kRxKinds: break;
    }
}

void classComm::DeliverBatch(RxKind kind, int first, int count)
{
    RxBatch batch;
    KeepBatch(kind, first, count, batch);
    for (int k = 0; k < count; ++k) DeliverKept(kind, batch, k);
}

} // namespace zelt
