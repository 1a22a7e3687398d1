/*
 * Builds link frames, cuts them back out of a byte stream that may arrive in pieces of any size,
 * checks names and searches the words of an execute string. On the receiving side Append adds
 * bytes to a buffer and Next takes one whole message at a time, moving an offset past it. When
 * Next gives nothing, Failed tells a broken stream from one that is only short of bytes.
 */
#include "comm/linkmessage.h"

#include <vector>

namespace zelt {

namespace {

constexpr size_t kLengthBytes = 4;
constexpr size_t kHeaderBytes = 3; // kind, name length

// Relies on the LinkOp values running without gaps from Initiate to Terminate; a kind numbered
// outside them would be refused.
bool KnownOp(uint8_t op) { return op >= static_cast<uint8_t>(LinkOp::Initiate) && op <= static_cast<uint8_t>(LinkOp::Terminate); }

// Only the blank separates, and runs of blanks give no empty words. The words are views into the
// text.
std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < text.size()) {
        const size_t begin = text.find_first_not_of(' ', at);
        if (begin == std::string_view::npos) break;
        size_t end = text.find(' ', begin);
        if (end == std::string_view::npos) end = text.size();
        words.push_back(text.substr(begin, end - begin));
        at = end;
    }
    return words;
}

} // namespace

std::string EncodeLinkMessage(const LinkMessage& message)
{
    const size_t nameLength = message.name.size();
    const size_t body = kHeaderBytes + nameLength + message.text.size();
    // The name's length has two bytes in the frame, and the body limit is the one Next applies.
    if (nameLength > 0xFFFF || body > kMaxLinkBody) return {};
    std::string frame;
    frame.reserve(kLengthBytes + body);
    // Highest byte first: a body of 300 goes out as 0, 0, 1, 44.
    for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>((body >> shift) & 0xFF);
    frame += static_cast<char>(message.op);
    frame += static_cast<char>((nameLength >> 8) & 0xFF);
    frame += static_cast<char>(nameLength & 0xFF);
    frame += message.name;
    frame += message.text;
    return frame;
}

void LinkFrameReader::Append(std::string_view bytes)
{
    if (failed_) return;
    // What was taken already goes before the buffer grows again.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

bool LinkFrameReader::PartFrame() const
{
    if (!Pending()) return false;
    const size_t available = buffer_.size() - start_;
    if (available < kLengthBytes) return true;
    size_t body = 0;
    // The length is not judged here; an oversized one counts as a started frame until Next rejects
    // it.
    for (size_t i = 0; i < kLengthBytes; ++i) body = (body << 8) | static_cast<uint8_t>(buffer_[start_ + i]);
    return available < kLengthBytes + body;
}

std::optional<LinkMessage> LinkFrameReader::Next()
{
    if (failed_) return std::nullopt;
    const size_t available = buffer_.size() - start_;
    if (available < kLengthBytes) return std::nullopt;
    const auto byteAt = [this](size_t offset) { return static_cast<uint8_t>(buffer_[start_ + offset]); };
    size_t body = 0;
    for (size_t i = 0; i < kLengthBytes; ++i) body = (body << 8) | byteAt(i);
    // Each header check runs as soon as its bytes are there, so a bad frame fails without waiting
    // for its body. The lower bound also keeps the unsigned body - kHeaderBytes below from
    // wrapping round.
    if (body < kHeaderBytes || body > kMaxLinkBody) {
        failed_ = true;
        return std::nullopt;
    }
    if (available < kLengthBytes + kHeaderBytes) return std::nullopt;
    const uint8_t op = byteAt(kLengthBytes);
    if (!KnownOp(op)) {
        failed_ = true;
        return std::nullopt;
    }
    const size_t nameLength = (static_cast<size_t>(byteAt(kLengthBytes + 1)) << 8) | byteAt(kLengthBytes + 2);
    if (nameLength > body - kHeaderBytes) {
        failed_ = true;
        return std::nullopt;
    }
    if (available < kLengthBytes + body) return std::nullopt;
    LinkMessage message;
    message.op = static_cast<LinkOp>(op);
    const size_t nameAt = start_ + kLengthBytes + kHeaderBytes;
    message.name = buffer_.substr(nameAt, nameLength);
    // The text is what the name leaves: a body of 12 with a name of 4 gives 5 bytes.
    message.text = buffer_.substr(nameAt + nameLength, body - kHeaderBytes - nameLength);
    start_ += kLengthBytes + body;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return message;
}

bool IsValidLinkName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxLinkName) return false;
    for (const char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '-' && c != '.') return false;
    }
    return true;
}

std::optional<std::string> LinkWordValue(std::string_view text, std::string_view key)
{
    // A word that is the key alone gives an empty value, not nullopt.
    for (const std::string_view word : Words(text))
        if (word.substr(0, key.size()) == key) return std::string(word.substr(key.size()));
    return std::nullopt;
}

bool HasLinkWord(std::string_view text, std::string_view word)
{
    for (const std::string_view each : Words(text))
        if (each == word) return true;
    return false;
}

std::string LinkWordAfter(std::string_view text, std::string_view word)
{
    const std::vector<std::string_view> words = Words(text);
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == word) return std::string(words[i + 1]);
    return {};
}

} // namespace zelt
