// ZMODEM framing: the frame types and flags, the 16- and 32-bit CRCs, ZDLE
// escaping, hex and binary headers, data subpackets, and an incremental reader
// that cuts a received byte stream into headers and subpackets. Plain code: no
// I/O, no clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelt::zmodem {

// Frame types.
enum FrameType : uint8_t {
    ZRQINIT = 0,
    ZRINIT = 1,
    ZSINIT = 2,
    ZACK = 3,
    ZFILE = 4,
    ZSKIP = 5,
    ZNAK = 6,
    ZABORT = 7,
    ZFIN = 8,
    ZRPOS = 9,
    ZDATA = 10,
    ZEOF = 11,
    ZFERR = 12,
    ZCRC = 13,
    ZCHALLENGE = 14,
    ZCOMPL = 15,
    ZCAN = 16,
    ZFREECNT = 17,
    ZCOMMAND = 18,
};

// Special characters.
inline constexpr uint8_t kZPad = '*';
inline constexpr uint8_t kZDle = 0x18; // also CAN
inline constexpr uint8_t kZBin = 'A';
inline constexpr uint8_t kZHex = 'B';
inline constexpr uint8_t kZBin32 = 'C';
inline constexpr uint8_t kXon = 0x11;
inline constexpr uint8_t kXoff = 0x13;

// Subpacket ends (after a ZDLE).
inline constexpr uint8_t ZCRCE = 'h'; // frame ends, a header follows
inline constexpr uint8_t ZCRCG = 'i'; // frame goes on
inline constexpr uint8_t ZCRCQ = 'j'; // frame goes on, ZACK expected
inline constexpr uint8_t ZCRCW = 'k'; // frame ends, ZACK expected

// ZRINIT capabilities (ZF0).
inline constexpr uint8_t CANFDX = 0x01;
inline constexpr uint8_t CANOVIO = 0x02;
inline constexpr uint8_t CANFC32 = 0x20;
inline constexpr uint8_t ESCCTL = 0x40;
// ZSINIT flags (ZF0).
inline constexpr uint8_t TESCCTL = 0x40;
// ZFILE conversion option (ZF0).
inline constexpr uint8_t ZCBIN = 1;

// The longest subpacket the reader takes (8 KiB, the largest any sender uses).
inline constexpr size_t kMaxSubpacket = 8192;

// CRC-16/XMODEM (polynomial 0x1021, MSB first, from 0).
uint16_t Crc16(std::string_view bytes, uint16_t crc = 0);
// CRC-32 as ZMODEM sends it (the IEEE polynomial, reflected): the register
// starts at 0xFFFFFFFF, the value sent is its complement.
uint32_t Crc32Update(uint32_t reg, std::string_view bytes);
inline uint32_t Crc32(std::string_view bytes) { return ~Crc32Update(0xFFFFFFFFu, bytes); }

// A header: the type and four bytes as sent (P0..P3, or F3..F0).
struct Header {
    uint8_t type = 0;
    std::array<uint8_t, 4> bytes{};

    // The file position or count the four bytes hold (P0 least significant).
    uint32_t Position() const;
    // Flag byte ZF0..ZF3.
    uint8_t Flag(int n) const { return bytes[static_cast<size_t>(3 - n)]; }

    static Header WithPosition(uint8_t type, uint32_t position);
    static Header WithFlags(uint8_t type, uint8_t f0, uint8_t f1 = 0, uint8_t f2 = 0, uint8_t f3 = 0);
};

// Builds what goes on the wire. Escaping always covers ZDLE, DLE, XON and XOFF
// (with and without bit 7) and a CR that follows "@"; with the control option
// every control character (0x00-0x1F, 0x80-0x9F) is escaped too.
class Encoder {
public:
    Encoder() { SetEscapeControls(false); }
    void SetEscapeControls(bool on);
    bool EscapeControls() const { return escapeControls_; }

    // "**" ZDLE "B", the type, the four bytes and the CRC-16 in lower-case hex,
    // CR, LF with bit 7, and XON except after ZACK and ZFIN.
    void AppendHexHeader(std::string& out, const Header& header);
    // "*" ZDLE "A" (CRC-16) or "C" (CRC-32), then the escaped type, bytes and CRC.
    void AppendBinaryHeader(std::string& out, const Header& header, bool crc32);
    // The escaped data, ZDLE and the end, and the escaped CRC of data and end;
    // an XON follows ZCRCW.
    void AppendSubpacket(std::string& out, std::string_view data, uint8_t end, bool crc32);

private:
    void AppendEscaped(std::string& out, std::string_view bytes);
    void AppendEscaped(std::string& out, uint8_t byte);

    bool escapeControls_ = false;
    std::array<uint8_t, 256> escape_{}; // 1: always, 2: CR, escaped after "@"
    uint8_t last_ = 0;
};

// Cuts received bytes into frames. It hunts for a header ("*" ZDLE and the
// format letter), skipping anything else; after a header of a type that carries
// data (ZSINIT, ZFILE, ZDATA, ZCOMMAND) it reads subpackets, with the CRC of
// the header's form, until one ends the frame. Unescaped XON and XOFF are
// dropped everywhere; five CANs in a row are a cancel wherever they come.
class Reader {
public:
    enum class Event {
        None,       // every byte given was taken without an event
        Header,     // header() holds it
        Data,       // data() and end() hold the subpacket
        BadHeader,  // a header (after "*" ZDLE and a format letter) failed its CRC or was malformed
        BadData,    // a subpacket failed its CRC, was malformed or too long
        Cancel,     // five CANs
    };

    // Takes bytes up to and including the next event; `used` tells how many.
    Event Read(std::string_view bytes, size_t& used);
    // Back to hunting for a header.
    void Reset();

    const Header& header() const { return header_; }
    // The header was binary with a 32-bit CRC.
    bool headerCrc32() const { return headerCrc32_; }
    const std::string& data() const { return data_; }
    uint8_t end() const { return end_; }

private:
    enum class State { Hunt, Pad, PadDle, HexHeader, BinHeader, HexTail, Data, DataCrc };

    Event Step(uint8_t c);
    Event HeaderDone(bool hex);
    Event DataDone();
    Event Fail(Event event);
    // Undoes ZDLE escaping, one received byte at a time.
    enum class Unescaped { Pending, Byte, End, Bad };
    Unescaped Unescape(uint8_t c, uint8_t& out);

    State state_ = State::Hunt;
    int cans_ = 0;
    bool escaped_ = false;
    bool sawCr_ = false;       // the CR that ends a hex header
    bool crc32_ = false;       // of the frame being read
    bool headerCrc32_ = false; // of the last header
    std::string raw_;          // header bytes or CRC bytes being collected
    size_t need_ = 0;
    Header header_;
    std::string data_;
    bool clearData_ = false; // the last subpacket was handed out
    uint8_t end_ = 0;
};

} // namespace zelt::zmodem
