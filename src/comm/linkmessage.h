// The messages of the local link between programs (a window's topic served to
// another program, a label linked to another program's item), their frames on
// a byte stream, the names the link accepts, and the words of an execute
// string. Plain code: the transports in platform/ carry the frames.
//
// A frame is a four-byte big-endian body length, then the body: the kind (one
// byte), the name's length (two bytes, big-endian), the name, and the text,
// which runs to the end of the body. Names are topics or items; texts are
// execute strings, item values and reasons, in UTF-8 (the frames carry any
// bytes; the windows that take a text say what they do with one that is not
// UTF-8).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelt {

enum class LinkOp : uint8_t {
    Initiate = 1,   // client: name = the topic
    Request = 2,    // client: name = the item; answered Reply with its text
    Advise = 3,     // client: name = the item; answered Reply with its text now, Data at every change
    Unadvise = 4,   // client: name = the item
    Execute = 5,    // client: text = the execute string; answered Reply (accepted) or Refuse
    Reply = 6,      // server: the request succeeded; text = the item's text where there is one
    Refuse = 7,     // server: the request failed; text = the reason
    Data = 8,       // server, unasked: name = the item, text = its new text
    Terminate = 9,  // either side: the conversation ends
};

struct LinkMessage {
    LinkOp op = LinkOp::Terminate;
    std::string name;
    std::string text;

    bool operator==(const LinkMessage&) const = default;
};

// The longest frame body either side accepts, and the longest name.
inline constexpr size_t kMaxLinkBody = 1 << 20;
inline constexpr size_t kMaxLinkName = 64;

// The frame of a message (an empty text when the body would be too long).
std::string EncodeLinkMessage(const LinkMessage& message);

// Cuts frames out of a byte stream. A malformed frame (a body longer than the
// limit or shorter than its header, a name longer than its body, a kind the
// link does not know) puts the reader into its failed state for good: the
// connection is then dropped.
class LinkFrameReader {
public:
    void Append(std::string_view bytes);
    // The next whole message; nullopt while none is whole or once failed.
    std::optional<LinkMessage> Next();
    bool Failed() const { return failed_; }
    // Bytes of a frame not yet taken are held: a frame has been started.
    bool Pending() const { return !failed_ && buffer_.size() > start_; }
    // The next frame has been started and its bytes have not all come; false
    // while a whole frame waits to be taken.
    bool PartFrame() const;
    // The bytes held and not yet taken.
    size_t Held() const { return buffer_.size() - start_; }

private:
    std::string buffer_;
    size_t start_ = 0;
    bool failed_ = false;
};

// Application, topic and item names: 1 to 64 letters, digits, "_", "-", ".".
bool IsValidLinkName(std::string_view name);

// The words of an execute string, split at blanks.
// The rest of the first word that begins with `key` (e.g. "Freq=" in
// "Freq=151.625"); nullopt when no word begins with it.
std::optional<std::string> LinkWordValue(std::string_view text, std::string_view key);
// True when a word is `word` exactly.
bool HasLinkWord(std::string_view text, std::string_view word);
// The word after the first word that is `word` exactly; empty when there is none.
std::string LinkWordAfter(std::string_view text, std::string_view word);

} // namespace zelt
