#include "comm/srecord.h"

#include "core/corehelpers.h"
#include "core/hexcodec.h"

#include <algorithm>
#include <array>

namespace zelt {

namespace {

constexpr unsigned char kNotHex = 255;

// Per byte value: its hex digit value (either case), else kNotHex.
constexpr std::array<unsigned char, 256> MakeHexValues()
{
    std::array<unsigned char, 256> values{};
    values.fill(kNotHex);
    for (int c = '0'; c <= '9'; ++c) values[static_cast<size_t>(c)] = static_cast<unsigned char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) values[static_cast<size_t>(c)] = static_cast<unsigned char>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) values[static_cast<size_t>(c)] = static_cast<unsigned char>(c - 'a' + 10);
    return values;
}

constexpr std::array<unsigned char, 256> kHexValues = MakeHexValues();

// " " to "~", CR and LF: the characters that may stand in and around records.
bool IsRecordText(unsigned char c) { return (c >= ' ' && c <= '~') || c == '\r' || c == '\n'; }

bool IsCapital(unsigned char c) { return static_cast<unsigned char>(c - 'A') < 26; }
bool IsDigit(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The first capital letter at or after `from` that a digit follows (or that
// ends the chunk), else the chunk's size: a capital that something else
// follows starts no record. Blocks of text without one are passed over whole.
size_t FindRecordStart(std::string_view chunk, size_t from)
{
    constexpr size_t kBlock = 32;
    const auto* text = reinterpret_cast<const unsigned char*>(chunk.data());
    const size_t size = chunk.size();
    size_t k = from;
    while (k + kBlock < size) {
        // Written without branches so that the compiler can test the block in
        // a few vector steps.
        unsigned char any = 0;
        for (size_t j = 0; j < kBlock; ++j) {
            any |= static_cast<unsigned char>(IsCapital(text[k + j])) & static_cast<unsigned char>(IsDigit(text[k + j + 1]));
        }
        if (any != 0) break;
        k += kBlock;
    }
    for (; k < size; ++k) {
        if (IsCapital(text[k]) && (k + 1 == size || IsDigit(text[k + 1]))) return k;
    }
    return size;
}

} // namespace

bool SRecordNeedsWideAddress(int32_t tmpAddr, int messLen)
{
    return int64_t{tmpAddr} + std::max(messLen, 0) > 65535;
}

std::string BuildSRecordBody(int32_t tmpAddr, std::span<const int16_t> dataBuf, int16_t messLen)
{
    // A negative length carries no data; elements beyond the buffer count as 0.
    const int length = std::max<int>(messLen, 0);
    const bool wideAddress = SRecordNeedsWideAddress(tmpAddr, length);
    const int overhead = wideAddress ? 4 : 3; // address bytes and the checksum
    const int n = std::min(length + overhead, 255);
    std::string record = ByteToHex2(n);
    record += wideAddress ? ToHex6(tmpAddr) : ToHex4(tmpAddr);
    int sum = 255 - n;
    for (size_t k = 2; k < record.size(); k += 2) sum -= HexByteValue(std::string_view(record).substr(k, 2));
    for (int k = 0; k < n - overhead; ++k) {
        const int value = ImageElement(dataBuf, k) & 255;
        record += ByteToHex2(value);
        sum -= value;
    }
    record += ByteToHex2(sum & 255);
    return record;
}

int16_t SRecordDecoder::Decode(std::string_view chunk, size_t& used, Ring ring, MessageEnds* ends)
{
    const int16_t first = ringPosition_;
    int done = 0;
    size_t i = 0;
    const size_t size = chunk.size();
    while (i < size && done < kRingSize) {
        RxSRecord& record = ring[static_cast<size_t>(ringPosition_)];
        if (state_ == kIdle) {
            auto begin = [&](char letter) {
                record.letter = static_cast<int16_t>(letter);
                record.type = 0;
                record.count = 0;
                record.address = 0;
                dataIndex_ = 0;
                sum_ = 1;
            };
            // Between records everything up to the next capital letter and
            // digit is skipped. A capital passed over still leaves its letter
            // in the slot, as the start of a record that broke at once.
            const size_t start = FindRecordStart(chunk, i);
            if (start == size) {
                size_t last = size;
                while (last > i && !IsCapital(static_cast<unsigned char>(chunk[last - 1]))) --last;
                if (last > i) begin(chunk[last - 1]);
                i = size;
                break;
            }
            begin(chunk[start]);
            state_ = kType;
            i = start + 1;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(chunk[i]);
        if (!IsRecordText(c)) {
            state_ = kIdle;
            ++i;
            continue;
        }
        if (state_ == kType) {
            if (c < '0' || c > '9') {
                state_ = kIdle; // looked at again
                continue;
            }
            record.type = static_cast<int16_t>(c - '0');
            addressLeft_ = c == '2' ? 3 : c == '8' ? 1 : 2;
            weight_ = c == '2' ? 65536 : c == '8' ? 1 : 256;
            overhead_ = addressLeft_ + 1;
            state_ = kCountHigh;
            ++i;
            continue;
        }
        const unsigned char digit = kHexValues[c];
        if (digit == kNotHex) {
            state_ = kIdle; // looked at again
            continue;
        }
        ++i;
        if (state_ == kCountHigh || state_ == kAddressHigh || state_ == kDataHigh) {
            highDigit_ = digit;
            state_ = static_cast<State>(state_ + 1);
            continue;
        }
        const int byte = highDigit_ * 16 + digit;
        sum_ = (sum_ + static_cast<unsigned>(byte)) & 255;
        switch (state_) {
        case kCountLow:
            bytesLeft_ = byte;
            record.count = static_cast<int16_t>(byte - overhead_);
            state_ = kAddressHigh;
            break;
        case kAddressLow:
            record.address += weight_ * byte;
            --bytesLeft_;
            if (--addressLeft_ > 0) {
                weight_ /= 256;
                state_ = kAddressHigh;
            } else {
                state_ = kDataHigh;
            }
            break;
        default: // kDataLow
            if (--bytesLeft_ > 0) {
                if (dataIndex_ < kRxSRecordDataSize) record.data[static_cast<size_t>(dataIndex_)] = static_cast<int16_t>(byte);
                ++dataIndex_;
                state_ = kDataHigh;
            } else {
                // That was the checksum.
                if (sum_ == 0) {
                    ringPosition_ = static_cast<int16_t>((ringPosition_ + 1) & (kRingSize - 1));
                    if (ends != nullptr) (*ends)[static_cast<size_t>(done)] = i - 1;
                    ++done;
                }
                state_ = kIdle;
            }
            break;
        }
    }
    used = i;
    return done == 0 ? int16_t{0} : static_cast<int16_t>(256 * done + first);
}

} // namespace zelt
