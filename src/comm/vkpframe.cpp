#include "comm/vkpframe.h"

#include "core/nextofchars.h"
#include "core/corehelpers.h"

namespace zelt {

namespace {

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

bool IsStationLetter(char c) { return c >= 'A' && c <= 'P'; }
bool IsFunctionLetter(char c) { return c >= 'a' && c <= 'z'; }

// Data characters that a transparent frame puts behind a DLE.
bool NeedsDle(char c)
{
    using namespace vkp;
    return c == 0 || c == kSoh || c == kStx || c == kEnq || c == kAck || c == kDle || c == kDc3 || c == kNak;
}

// SOH, or a control character that is a message by itself.
constexpr uint32_t kStartMask = 1u << vkp::kSoh | 1u << vkp::kAck | 1u << vkp::kNak | 1u << vkp::kDc3 | 1u << vkp::kEnq;
bool StartsMessage(char c)
{
    const unsigned char b = Byte(c);
    return b < 32 && ((kStartMask >> b) & 1u) != 0;
}

} // namespace

std::string BuildVkpFrame(const std::string& srcStr, double srcID, int16_t srcFunc, int16_t srcPort)
{
    using namespace vkp;
    // Data holding EOT or DLE can only travel in a transparent frame: a bare
    // DLE in a plain frame breaks it at the receiver.
    const bool transparent = srcStr.find_first_of(std::string_view("\x04\x10", 2)) != std::string::npos;
    const char func = static_cast<char>(srcFunc & 0xFF);
    std::string frame;
    frame.reserve(srcStr.size() * (transparent ? 2 : 1) + 24);
    unsigned char bcc = 0;
    auto put = [&](char c) {
        frame += c;
        bcc ^= Byte(c);
    };

    put(kSoh);
    for (char letter : IdToLetters(srcID)) put(letter);
    if (srcPort >= 0 && srcPort <= 9) {
        put('.');
        put(static_cast<char>('0' + srcPort));
        put(func);
        if (transparent) frame += kDle;
        put(kStx);
    } else {
        put(func);
    }
    for (char c : srcStr) {
        if (transparent && NeedsDle(c)) frame += kDle;
        put(c);
    }
    if (transparent) {
        frame += kDle;
    } else if (func != 'r') {
        put(kCr);
    }
    put(kEot);
    frame += static_cast<char>(bcc);
    return frame;
}

RxVkpMessage& VkpDecoder::Store(Ring ring, double id, int16_t port, int16_t func, bool transparent)
{
    RxVkpMessage& m = ring[static_cast<size_t>(ringPosition_)];
    m.id = id;
    m.port = port;
    m.func = func;
    m.transparent = transparent;
    ringPosition_ = static_cast<int16_t>((ringPosition_ + 1) & (kRingSize - 1));
    return m;
}

bool VkpDecoder::AppendData(std::string_view run)
{
    if (run.size() > kMaxData - data_.size()) return false;
    data_.append(run);
    return true;
}

int16_t VkpDecoder::TakeWholeChunk(std::string_view chunk, size_t& used, Ring ring, int16_t func,
                                   MessageEnds* ends)
{
    if (ends != nullptr) (*ends)[0] = chunk.empty() ? 0 : chunk.size() - 1;
    const int16_t first = ringPosition_;
    Store(ring, 1, 1, func, false).data.assign(chunk);
    used = chunk.size();
    return static_cast<int16_t>(256 + first);
}

int16_t VkpDecoder::Decode(std::string_view chunk, size_t& used, Ring ring, MessageEnds* ends)
{
    using namespace vkp;
    const int16_t first = ringPosition_;
    int done = 0;
    size_t i = 0;
    const size_t size = chunk.size();
    // SOH, or a control character that is a message by itself.
    NextOfChars<5> starts(chunk, {kSoh, kAck, kNak, kDc3, kEnq});
    while (i < size && done < kRingSize) {
        if (state_ == kIdle && !StartsMessage(chunk[i])) {
            // Between frames only the start of a message counts.
            i = starts.From(i);
            if (i == size) break;
        }
        const char c = chunk[i];
        // Where a frame breaks, the character is looked at again in the idle
        // state, so a frame that starts right there is not lost.
        bool again = false;
        switch (state_) {
        case kIdle:
            if (c == kSoh) {
                bcc_ = Byte(kSoh);
                port_ = -1;
                func_ = -1;
                letters_.clear();
                data_.clear();
                transparent_ = false;
                state_ = kStation;
            } else {
                // A run of bare control characters, each a message of its own.
                do {
                    Store(ring, -1, -1, chunk[i], false).data.clear();
                    if (ends != nullptr) (*ends)[static_cast<size_t>(done)] = i;
                    ++done;
                    ++i;
                } while (i < size && done < kRingSize && StartsMessage(chunk[i]) && chunk[i] != kSoh);
                continue;
            }
            break;
        case kStation:
            bcc_ ^= Byte(c);
            if (IsStationLetter(c) && letters_.size() < kMaxLetters) {
                letters_ += c;
            } else if (IsFunctionLetter(c)) {
                func_ = c;
                state_ = kAfterFunction;
            } else if (c == '.') {
                state_ = kPortDigit;
            } else {
                again = true;
            }
            break;
        case kPortDigit:
            bcc_ ^= Byte(c);
            if (c >= '0' && c <= '9') {
                port_ = static_cast<int16_t>(c - '0');
                state_ = kFunctionAfterDigit;
            } else {
                again = true;
            }
            break;
        case kFunctionAfterDigit:
            bcc_ ^= Byte(c);
            if (IsFunctionLetter(c)) {
                func_ = c;
                state_ = kAfterFunction;
            } else {
                again = true;
            }
            break;
        case kAfterFunction:
            if (c == kStx) {
                bcc_ ^= Byte(c);
                state_ = kData;
            } else if (c == kEot) {
                bcc_ ^= Byte(c);
                state_ = kBlockCheck;
            } else if (c == kDle) {
                transparent_ = true;
            } else {
                again = true;
            }
            break;
        case kData: {
            // The run of plain data characters up to the next DLE, or EOT
            // outside transparency, goes in at once.
            size_t end = i;
            unsigned char bcc = bcc_;
            while (end < size && chunk[end] != kDle && (transparent_ || chunk[end] != kEot)) {
                bcc ^= Byte(chunk[end]);
                ++end;
            }
            if (!AppendData(chunk.substr(i, end - i))) {
                // The first character beyond the limit breaks the frame.
                i += kMaxData - data_.size();
                state_ = kIdle;
                continue;
            }
            bcc_ = bcc;
            i = end;
            if (i == size) continue;
            if (chunk[i] == kEot) {
                bcc_ ^= Byte(kEot);
                state_ = kBlockCheck;
            } else if (transparent_) {
                state_ = kAfterDle;
            } else {
                again = true; // a DLE without transparency
            }
            break;
        }
        case kAfterDle:
            bcc_ ^= Byte(c);
            if (c == kEot) {
                state_ = kBlockCheck;
            } else if (AppendData(chunk.substr(i, 1))) {
                state_ = kData;
            } else {
                again = true;
            }
            break;
        case kBlockCheck:
            if ((bcc_ ^ Byte(c)) == 0) {
                // The slot's old buffer comes back for the next frame's data.
                Store(ring, LettersToId(letters_), port_, func_, transparent_).data.swap(data_);
                data_.clear();
                if (ends != nullptr) (*ends)[static_cast<size_t>(done)] = i;
                ++done;
            }
            state_ = kIdle;
            break;
        }
        if (again) {
            state_ = kIdle;
        } else {
            ++i;
        }
    }
    used = i;
    return done == 0 ? int16_t{0} : static_cast<int16_t>(256 * done + first);
}

} // namespace zelt
