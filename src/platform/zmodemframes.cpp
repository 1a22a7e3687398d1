/*
 * Turns headers and data into escaped, checksummed wire bytes, and turns received bytes back into
 * headers and subpackets. The sending side appends to a string the caller owns and remembers the
 * last wire byte between calls, because one escape rule depends on it. The receiving side is a
 * state machine: bytes pass through Read, mostly one at a time through Step, and collect until a
 * CRC can be checked. Both sides use the same two CRC tables, and the CRC width of a subpacket
 * follows the header before it. The caller calls Read again with the unused rest after each event,
 * and must take the data before that call.
 */
#include "platform/zmodemframes.h"

namespace zelt::zmodem {

namespace {

constexpr std::array<uint16_t, 256> MakeCrc16Table()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        // Bits shifted past bit 15 stay in the wider variable and are cut off by the cast below.
        // For i = 1, seven shifts give 0x8000 and the eighth gives 0x11021, stored as 0x1021.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        table[i] = static_cast<uint16_t>(crc);
    }
    return table;
}

constexpr std::array<uint32_t, 256> MakeCrc32Table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        // The reflected form takes the lowest bit first, so this shifts right where the 16-bit
        // table shifts left.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kCrc16Table = MakeCrc16Table();
constexpr std::array<uint32_t, 256> kCrc32Table = MakeCrc32Table();

constexpr char kHexDigits[] = "0123456789abcdef";

constexpr uint8_t kRub0 = 'l'; // ZDLE "l" is 0x7F
constexpr uint8_t kRub1 = 'm'; // ZDLE "m" is 0xFF

// Bit 7 is masked off, so 0x91 and 0x93 count as XON and XOFF too.
bool IsFlowControl(uint8_t c) { return (c & 0x7F) == kXon || (c & 0x7F) == kXoff; }

// The range test relies on the four end codes being consecutive letters, "h" to "k".
bool IsFrameEnd(uint8_t c) { return c >= ZCRCE && c <= ZCRCW; }

bool CarriesData(uint8_t type) { return type == ZSINIT || type == ZFILE || type == ZDATA || type == ZCOMMAND; }

// Bytes the reader cannot take as they come inside a subpacket.
constexpr std::array<bool, 256> MakeSpecials()
{
    std::array<bool, 256> special{};
    special[kZDle] = true;
    // This set must cover every byte that Unescape does not hand back unchanged when no escape is
    // open, since Read copies all others straight into the data. 0x98 is left out because only the
    // plain ZDLE starts an escape.
    for (uint8_t c : {kXon, kXoff}) special[c] = special[c | 0x80] = true;
    return special;
}
constexpr std::array<bool, 256> kSpecial = MakeSpecials();

std::string_view Bytes(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

std::array<uint8_t, 5> HeaderBytes(const Header& header)
{
    return {header.type, header.bytes[0], header.bytes[1], header.bytes[2], header.bytes[3]};
}

void AppendHex(std::string& out, uint8_t byte)
{
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 15];
}

int HexValue(uint8_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint32_t LittleEndian32(std::string_view bytes)
{
    // Needs at least four bytes. Going through uint8_t first keeps a char above 0x7F from being
    // sign-extended over the other bytes.
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[3])) << 24;
}

uint16_t BigEndian16(std::string_view bytes)
{
    // A CRC-16 travels high byte first, while a CRC-32 travels low byte first.
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) << 8 | static_cast<uint8_t>(bytes[1]));
}

} // namespace

// Passing an earlier result as crc continues it, so a subpacket's data and its end byte can be
// checked as one run without joining them.
uint16_t Crc16(std::string_view bytes, uint16_t crc)
{
    for (char c : bytes) {
        crc = static_cast<uint16_t>((crc << 8) ^ kCrc16Table[((crc >> 8) ^ static_cast<uint8_t>(c)) & 0xFF]);
    }
    return crc;
}

// Works on the bare register. The caller supplies the start value and takes the complement once,
// after the last piece.
uint32_t Crc32Update(uint32_t reg, std::string_view bytes)
{
    for (char c : bytes) reg = (reg >> 8) ^ kCrc32Table[(reg ^ static_cast<uint8_t>(c)) & 0xFF];
    return reg;
}

uint32_t Header::Position() const
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

Header Header::WithPosition(uint8_t type, uint32_t position)
{
    // Low byte first, the reverse of Position: 0x01020304 is stored as 04 03 02 01.
    return {type,
            {static_cast<uint8_t>(position), static_cast<uint8_t>(position >> 8), static_cast<uint8_t>(position >> 16),
             static_cast<uint8_t>(position >> 24)}};
}

Header Header::WithFlags(uint8_t type, uint8_t f0, uint8_t f1, uint8_t f2, uint8_t f3)
{
    // Flags are stored backwards, so f0 lands in bytes[3], where Flag(0) looks for it.
    return {type, {f3, f2, f1, f0}};
}

// ---- Encoder ----

void Encoder::SetEscapeControls(bool on)
{
    escapeControls_ = on;
    // The table is rebuilt from nothing, so switching the option off also drops the rules it had
    // added.
    escape_.fill(0);
    if (on) {
        for (unsigned c = 0; c < 0x20; ++c) escape_[c] = escape_[c | 0x80] = 1;
    }
    for (uint8_t c : {kZDle, uint8_t{0x10}, kXon, kXoff}) escape_[c] = escape_[c | 0x80] = 1;
    // Only with the option off: with it on, CR already has rule 1, and rule 2 would weaken that to
    // the case after "@".
    if (!on) escape_[0x0D] = escape_[0x8D] = 2;
}

void Encoder::AppendEscaped(std::string& out, uint8_t c)
{
    const uint8_t rule = escape_[c];
    // A CR after "a" goes out as it is, but after "@" it becomes ZDLE "M" (0x0D ^ 0x40 = 0x4D).
    // Masking makes 0xC0 count as "@" too.
    if (rule == 0 || (rule == 2 && (last_ & 0x7F) != '@')) {
        out += static_cast<char>(c);
        last_ = c;
        return;
    }
    out += static_cast<char>(kZDle);
    // The byte remembered is the one on the wire, not the one before escaping.
    last_ = static_cast<uint8_t>(c ^ 0x40);
    out += static_cast<char>(last_);
}

void Encoder::AppendEscaped(std::string& out, std::string_view bytes)
{
    for (char c : bytes) AppendEscaped(out, static_cast<uint8_t>(c));
}

void Encoder::AppendHexHeader(std::string& out, const Header& header)
{
    const std::array<uint8_t, 5> raw = HeaderBytes(header);
    out += "**";
    out += static_cast<char>(kZDle);
    out += static_cast<char>(kZHex);
    // Hex digits are never in the escape table, so they are written directly.
    for (uint8_t b : raw) AppendHex(out, b);
    const uint16_t crc = Crc16(Bytes(raw.data(), raw.size()));
    AppendHex(out, static_cast<uint8_t>(crc >> 8));
    AppendHex(out, static_cast<uint8_t>(crc));
    out += '\r';
    out += static_cast<char>('\n' | 0x80);
    if (header.type != ZACK && header.type != ZFIN) out += static_cast<char>(kXon);
    // What was just written does not end in "@", so a CR that comes next needs no escape on its
    // account.
    last_ = 0;
}

void Encoder::AppendBinaryHeader(std::string& out, const Header& header, bool crc32)
{
    const std::array<uint8_t, 5> raw = HeaderBytes(header);
    const std::string_view bytes = Bytes(raw.data(), raw.size());
    out += static_cast<char>(kZPad);
    out += static_cast<char>(kZDle);
    out += static_cast<char>(crc32 ? kZBin32 : kZBin);
    last_ = 0;
    AppendEscaped(out, bytes);
    if (crc32) {
        const uint32_t crc = Crc32(bytes);
        // Low byte first, as LittleEndian32 reads it back. CRC bytes can be control characters as
        // well, so they are escaped like data.
        for (int shift = 0; shift < 32; shift += 8) AppendEscaped(out, static_cast<uint8_t>(crc >> shift));
    } else {
        const uint16_t crc = Crc16(bytes);
        AppendEscaped(out, static_cast<uint8_t>(crc >> 8));
        AppendEscaped(out, static_cast<uint8_t>(crc));
    }
}

void Encoder::AppendSubpacket(std::string& out, std::string_view data, uint8_t end, bool crc32)
{
    // Room for one escape in eight bytes. The 16 covers the worst trailer: ZDLE and end, four
    // escaped CRC bytes and an XON, 11 in all. More escapes only cost a reallocation.
    out.reserve(out.size() + data.size() + data.size() / 8 + 16);
    AppendEscaped(out, data);
    // The end code bypasses the escape table: a ZDLE before one of these letters is what tells the
    // reader that the data is over.
    out += static_cast<char>(kZDle);
    out += static_cast<char>(end);
    last_ = end;
    const std::string_view endByte(reinterpret_cast<const char*>(&end), 1);
    if (crc32) {
        // The CRC covers the data before escaping, plus the end code but not its ZDLE. DataDone
        // repeats the same sum over the unescaped bytes.
        const uint32_t crc = ~Crc32Update(Crc32Update(0xFFFFFFFFu, data), endByte);
        for (int shift = 0; shift < 32; shift += 8) AppendEscaped(out, static_cast<uint8_t>(crc >> shift));
    } else {
        const uint16_t crc = Crc16(endByte, Crc16(data));
        AppendEscaped(out, static_cast<uint8_t>(crc >> 8));
        AppendEscaped(out, static_cast<uint8_t>(crc));
    }
    if (end == ZCRCW) {
        out += static_cast<char>(kXon);
        last_ = kXon;
    }
}

// ---- Reader ----

void Reader::Reset()
{
    // The CAN count is left alone, so a cancel that breaks off a frame is still recognised when
    // its remaining CANs arrive.
    state_ = State::Hunt;
    escaped_ = false;
    raw_.clear();
}

Reader::Event Reader::Fail(Event event)
{
    Reset();
    return event;
}

Reader::Unescaped Reader::Unescape(uint8_t c, uint8_t& out)
{
    if (escaped_) {
        // The escape stays open, so the run does not fail as a bad sequence before Step has
        // counted five.
        if (c == kZDle) return Unescaped::Pending; // a run of CANs
        escaped_ = false;
        if (IsFrameEnd(c)) {
            out = c;
            return Unescaped::End;
        }
        if (c == kRub0) {
            out = 0x7F;
            return Unescaped::Byte;
        }
        if (c == kRub1) {
            out = 0xFF;
            return Unescaped::Byte;
        }
        // Accepts 0x40-0x5F and 0xC0-0xDF, which turn back into 0x00-0x1F and 0x80-0x9F. The end
        // codes and the two special letters lie outside these ranges and were handled above.
        if ((c & 0x60) == 0x40) {
            out = static_cast<uint8_t>(c ^ 0x40);
            return Unescaped::Byte;
        }
        return Unescaped::Bad;
    }
    if (c == kZDle) {
        escaped_ = true;
        return Unescaped::Pending;
    }
    if (IsFlowControl(c)) return Unescaped::Pending;
    out = c;
    return Unescaped::Byte;
}

// Expects raw_ to hold decoded bytes whose CRC has already matched, the type first.
Reader::Event Reader::HeaderDone(bool hex)
{
    header_.type = static_cast<uint8_t>(raw_[0]);
    for (size_t i = 0; i < 4; ++i) header_.bytes[i] = static_cast<uint8_t>(raw_[i + 1]);
    // Kept apart because crc32_ changes at the next format letter, before that header has proved
    // good.
    headerCrc32_ = crc32_;
    raw_.clear();
    escaped_ = false;
    if (CarriesData(header_.type)) {
        // A hex header's CR and LF come before its subpacket.
        state_ = hex ? State::HexTail : State::Data;
        sawCr_ = false;
        data_.clear();
    } else {
        // The line end after a hex header without data is simply skipped while hunting.
        state_ = State::Hunt;
    }
    return Event::Header;
}

Reader::Event Reader::DataDone()
{
    const std::string_view endByte(reinterpret_cast<const char*>(&end_), 1);
    bool good;
    if (crc32_) {
        good = ~Crc32Update(Crc32Update(0xFFFFFFFFu, data_), endByte) == LittleEndian32(raw_);
    } else {
        good = Crc16(endByte, Crc16(data_)) == BigEndian16(raw_);
    }
    if (!good) return Fail(Event::BadData);
    raw_.clear();
    // After ZCRCG or ZCRCQ another subpacket follows directly. After ZCRCE or ZCRCW only a new
    // header can.
    state_ = (end_ == ZCRCG || end_ == ZCRCQ) ? State::Data : State::Hunt;
    // The caller still has to read the data, so clearing it waits for the next Read.
    clearData_ = true;
    return Event::Data;
}

Reader::Event Reader::Step(uint8_t c)
{
    if (c == kZDle) {
        // Counted before the state is looked at, so it works in the middle of a frame. Encoded
        // data cannot trigger it, since each 0x18 in it is sent as 0x18 0x58.
        if (++cans_ >= 5) {
            cans_ = 0;
            return Fail(Event::Cancel);
        }
    } else {
        cans_ = 0;
    }

    uint8_t b = 0;
    switch (state_) {
    case State::Hunt:
        if ((c & 0x7F) == kZPad) state_ = State::Pad;
        return Event::None;

    case State::Pad:
        if ((c & 0x7F) == kZPad || IsFlowControl(c)) return Event::None;
        state_ = c == kZDle ? State::PadDle : State::Hunt;
        return Event::None;

    case State::PadDle:
        if (c == kZDle || IsFlowControl(c)) return Event::None;
        raw_.clear();
        escaped_ = false;
        switch (c) {
        // need_ is the five header bytes plus the CRC: 5 + 2 = 7, 5 + 4 = 9, and for hex 7 * 2 =
        // 14 digits.
        case kZBin: crc32_ = false; need_ = 7; state_ = State::BinHeader; return Event::None;
        case kZBin32: crc32_ = true; need_ = 9; state_ = State::BinHeader; return Event::None;
        case kZHex: crc32_ = false; need_ = 14; state_ = State::HexHeader; return Event::None;
        default: state_ = State::Hunt; return Event::None; // not a header after all
        }

    case State::HexHeader: {
        c &= 0x7F;
        if (c == kXon || c == kXoff) return Event::None;
        const int value = HexValue(c);
        if (value < 0) return Fail(Event::BadHeader);
        // Stores the digit's value, not its character, so that two can be joined below: "0" and
        // "9" give 0x09, a ZRPOS.
        raw_ += static_cast<char>(value);
        if (raw_.size() < need_) return Event::None;
        std::string bytes;
        for (size_t i = 0; i < raw_.size(); i += 2) bytes += static_cast<char>(raw_[i] << 4 | raw_[i + 1]);
        if (Crc16(std::string_view(bytes).substr(0, 5)) != BigEndian16(std::string_view(bytes).substr(5))) {
            return Fail(Event::BadHeader);
        }
        raw_ = bytes;
        return HeaderDone(true);
    }

    case State::BinHeader:
        switch (Unescape(c, b)) {
        case Unescaped::Pending: return Event::None;
        case Unescaped::End:
        case Unescaped::Bad: return Fail(Event::BadHeader);
        case Unescaped::Byte: break;
        }
        raw_ += static_cast<char>(b);
        if (raw_.size() < need_) return Event::None;
        {
            const std::string_view bytes = std::string_view(raw_).substr(0, 5);
            const bool good = crc32_ ? Crc32(bytes) == LittleEndian32(std::string_view(raw_).substr(5))
                                     : Crc16(bytes) == BigEndian16(std::string_view(raw_).substr(5));
            if (!good) return Fail(Event::BadHeader);
        }
        return HeaderDone(false);

    case State::HexTail:
        // At least one of CR and LF, both when the first is CR.
        if (!sawCr_ && (c & 0x7F) == '\r') {
            sawCr_ = true;
            return Event::None;
        }
        // Set before the test below, so a byte that falls through is already handled as data.
        state_ = State::Data;
        if (sawCr_ || (c & 0x7F) == '\n') return Event::None;
        [[fallthrough]]; // no line end: the subpacket starts here
    case State::Data:
        switch (Unescape(c, b)) {
        case Unescaped::Pending: return Event::None;
        case Unescaped::Bad: return Fail(Event::BadData);
        case Unescaped::End:
            end_ = b;
            // The same buffer now collects the CRC; the header bytes it held were copied out in
            // HeaderDone.
            raw_.clear();
            need_ = crc32_ ? 4 : 2;
            state_ = State::DataCrc;
            return Event::None;
        case Unescaped::Byte: break;
        }
        // Checked before adding, so exactly kMaxSubpacket bytes are accepted and one more fails.
        if (data_.size() >= kMaxSubpacket) return Fail(Event::BadData);
        data_ += static_cast<char>(b);
        return Event::None;

    case State::DataCrc:
        switch (Unescape(c, b)) {
        case Unescaped::Pending: return Event::None;
        case Unescaped::End:
        case Unescaped::Bad: return Fail(Event::BadData);
        case Unescaped::Byte: break;
        }
        raw_ += static_cast<char>(b);
        return raw_.size() < need_ ? Event::None : DataDone();
    }
    return Event::None;
}

Reader::Event Reader::Read(std::string_view bytes, size_t& used)
{
    if (clearData_) {
        data_.clear();
        clearData_ = false;
    }
    size_t i = 0;
    while (i < bytes.size()) {
        // With an escape open the next byte belongs to it, even if it looks plain, and must go
        // through Step.
        if (state_ == State::Data && !escaped_) {
            // A run of plain bytes goes in at once.
            const size_t room = kMaxSubpacket - data_.size();
            size_t j = i;
            while (j < bytes.size() && j - i < room && !kSpecial[static_cast<uint8_t>(bytes[j])]) ++j;
            // Nothing is copied when the next byte is special or the buffer is full. Step then
            // decides, and reports the overflow.
            if (j > i) {
                data_.append(bytes, i, j - i);
                // These bytes skip Step, so the CAN run they interrupt has to be ended here.
                cans_ = 0;
                i = j;
                continue;
            }
        }
        // i moves on before the event is returned, so used includes the byte that completed it.
        const Event event = Step(static_cast<uint8_t>(bytes[i++]));
        if (event != Event::None) {
            used = i;
            return event;
        }
    }
    used = i;
    return Event::None;
}

} // namespace zelt::zmodem
