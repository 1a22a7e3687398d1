/*
 * Checks the frame layer by itself: what an Encoder writes must match fixed byte strings and must
 * come back unchanged from a Reader. ReadAll drives the Reader and records its state after each
 * event; most tests feed it in small pieces, so that headers, escapes and CRCs are split between
 * calls. The later tests damage the bytes and check that the Reader reports it, finds the next
 * frame and still notices a cancel.
 */
#include "platform/zmodemframes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelt::zmodem {
namespace {

// A snapshot of the reader taken right after an event, before the next Read can change it. For a
// header event the data and end fields carry no meaning of their own.
struct Event {
    Reader::Event kind;
    Header header;
    std::string data;
    uint8_t end;
};

// Feeds the bytes in pieces of `piece` and collects every event.
std::vector<Event> ReadAll(Reader& reader, std::string_view bytes, size_t piece = 1 << 20)
{
    std::vector<Event> events;
    while (!bytes.empty()) {
        std::string_view chunk = bytes.substr(0, piece);
        bytes.remove_prefix(chunk.size());
        // Read can return an event before the chunk is used up, so it is called again on the rest.
        // None means that more input is needed.
        while (!chunk.empty()) {
            size_t used = 0;
            const Reader::Event kind = reader.Read(chunk, used);
            chunk.remove_prefix(used);
            if (kind != Reader::Event::None) events.push_back({kind, reader.header(), reader.data(), reader.end()});
        }
    }
    return events;
}

std::string AllByteValues()
{
    std::string bytes;
    for (int round = 0; round < 3; ++round) {
        // Three rounds also put 0xFF next to 0x00, so that each value is seen with a neighbour on
        // both sides.
        for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
    }
    bytes += "@\r@\x8d\x18\x18\x18\x18"; // CR after "@", and ZDLEs in a row
    return bytes;
}

TEST(ZmodemCrc, CheckValues)
{
    EXPECT_EQ(Crc16("123456789"), 0x31C3);
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    // The CRC-16 starts at zero, so zero bytes in front of the data do not change it.
    EXPECT_EQ(Crc16(""), 0);
}

TEST(ZmodemHeaders, HexHeadersAreExactlyWhatPeersSend)
{
    Encoder encoder;
    std::string out;
    encoder.AppendHexHeader(out, Header::WithPosition(ZRQINIT, 0));
    // The start header the firmware window sends ahead of an upload.
    EXPECT_EQ(out, std::string("**\x18" "B00000000000000\r\x8a\x11", 21));

    out.clear();
    encoder.AppendHexHeader(out, Header::WithPosition(ZFIN, 0));
    EXPECT_EQ(out, std::string("**\x18" "B0800000000022d\r\x8a")); // no XON after ZFIN

    out.clear();
    encoder.AppendHexHeader(out, Header::WithFlags(ZRINIT, CANFDX | CANOVIO | CANFC32));
    // Skips the four bytes of prefix. Then come type 01 and four flag bytes, the last of which is
    // 0x01 + 0x02 + 0x20 = 0x23.
    EXPECT_EQ(out.substr(4, 10), "0100000023");

    const Header position = Header::WithPosition(ZRPOS, 0x12345678);
    // Positions are stored with the low byte first.
    EXPECT_EQ(position.bytes, (std::array<uint8_t, 4>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(position.Position(), 0x12345678u);
    EXPECT_EQ(Header::WithFlags(ZFILE, 1, 2, 3, 4).Flag(0), 1);
    // Flags run the other way: flag 0 sits in the last byte and flag 3 in the first, so the fourth
    // argument is found in bytes[0].
    EXPECT_EQ(Header::WithFlags(ZFILE, 1, 2, 3, 4).bytes[0], 4);
}

TEST(ZmodemHeaders, EveryFormReadsBack)
{
    const std::vector<Header> headers = {
        Header::WithPosition(ZRPOS, 0x18111391), // bytes that need escaping
        Header::WithFlags(ZRINIT, CANFDX | CANOVIO | ESCCTL),
        Header::WithPosition(ZEOF, 4194304),
    };
    for (int form = 0; form < 3; ++form) {
        for (const Header& header : headers) {
            Encoder encoder;
            // The noise ends in a star, so the header starts with one star too many, and the
            // reader must not lose its place over that.
            std::string out = "noise\r\n*";
            if (form == 0) encoder.AppendHexHeader(out, header);
            // Form 1 is binary with CRC-16, form 2 binary with CRC-32.
            if (form > 0) encoder.AppendBinaryHeader(out, header, form == 2);
            Reader reader;
            const std::vector<Event> events = ReadAll(reader, out, 3);
            ASSERT_EQ(events.size(), 1u) << form;
            EXPECT_EQ(events[0].kind, Reader::Event::Header);
            EXPECT_EQ(events[0].header.type, header.type);
            EXPECT_EQ(events[0].header.bytes, header.bytes);
            EXPECT_EQ(reader.headerCrc32(), form == 2);
        }
    }
}

TEST(ZmodemHeaders, AHexHeadersLineEndComesBeforeItsSubpacket)
{
    // ZSINIT as sz sends it when it escapes control characters: a hex header,
    // CR and LF, and an empty attention string in a CRC-16 subpacket.
    const std::string zsinit("**\x18" "B02000000400c47\r\x8a\x18@\x18k\xdd\xcd", 27);
    Encoder encoder;
    std::string bareLf;
    encoder.AppendHexHeader(bareLf, Header::WithFlags(ZSINIT, TESCCTL));
    // The first 18 bytes are the 4 of the prefix and 14 hex digits. What is cut is the usual line
    // end, replaced here by a lone line feed.
    bareLf = bareLf.substr(0, 18) + "\x8a" + "\x18@\x18k\xdd\xcd";
    for (const std::string& bytes : {zsinit, bareLf}) {
        Reader reader;
        const std::vector<Event> events = ReadAll(reader, bytes, 1);
        // If the line end were taken for the subpacket's first bytes, its CRC would fail and the
        // second event would be BadData.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].header.type, ZSINIT);
        EXPECT_EQ(events[0].header.Flag(0), TESCCTL);
        EXPECT_EQ(events[1].kind, Reader::Event::Data);
        // \x18@ stands for 0x40 ^ 0x40 = 0, the zero byte that ends the empty string.
        EXPECT_EQ(events[1].data, std::string(1, '\0'));
        EXPECT_EQ(events[1].end, ZCRCW);
    }
}

TEST(ZmodemSubpackets, AllByteValuesSurviveEveryEscapingAndCrc)
{
    const std::string data = AllByteValues();
    for (bool controls : {false, true}) {
        for (bool crc32 : {false, true}) {
            Encoder encoder;
            encoder.SetEscapeControls(controls);
            std::string out;
            encoder.AppendBinaryHeader(out, Header::WithPosition(ZDATA, 0), crc32);
            // ZCRCG and ZCRCQ let the frame go on, so more subpackets may follow without a new
            // header. ZCRCE ends it and therefore has to come last.
            encoder.AppendSubpacket(out, data, ZCRCG, crc32);
            encoder.AppendSubpacket(out, "", ZCRCQ, crc32);
            encoder.AppendSubpacket(out, data.substr(0, 100), ZCRCE, crc32);

            // Nothing that flow control or the escape could eat goes out bare.
            for (size_t i = 0; i < out.size(); ++i) {
                const auto c = static_cast<uint8_t>(out[i]);
                // Masking with 0x7F treats both halves of the byte range alike: 0x91 & 0x7F is
                // 0x11, so XON with the high bit set has to be escaped as well.
                EXPECT_TRUE((c & 0x7F) != 0x11 && (c & 0x7F) != 0x13 && (c & 0x7F) != 0x10) << i;
                if (controls) {
                    EXPECT_FALSE((c & 0x60) == 0 && c != 0x18) << "control " << int(c) << " at " << i;
                }
                if (c == '\r' && i > 0) {
                    // A carriage return after "@" is a command escape on some networks, so that
                    // pair must not appear even when other control characters go out bare.
                    EXPECT_NE(out[i - 1] & 0x7F, '@') << i;
                }
            }

            Reader reader;
            const std::vector<Event> events = ReadAll(reader, out, 7);
            // One header and three subpackets, the empty one included.
            ASSERT_EQ(events.size(), 4u);
            EXPECT_EQ(events[1].kind, Reader::Event::Data);
            EXPECT_EQ(events[1].data, data);
            EXPECT_EQ(events[1].end, ZCRCG);
            EXPECT_EQ(events[2].data, "");
            EXPECT_EQ(events[2].end, ZCRCQ);
            EXPECT_EQ(events[3].data, data.substr(0, 100));
            EXPECT_EQ(events[3].end, ZCRCE);
        }
    }
}

TEST(ZmodemReader, DamageIsReportedAndTheNextFrameIsFound)
{
    Encoder encoder;
    std::string good;
    encoder.AppendBinaryHeader(good, Header::WithPosition(ZDATA, 0), true);
    encoder.AppendSubpacket(good, "hello", ZCRCE, true);

    std::string damaged = good;
    damaged[good.size() - 3] ^= 0x01; // in the CRC
    std::string badHeader;
    encoder.AppendBinaryHeader(badHeader, Header::WithPosition(ZRPOS, 5), true);
    // A binary header is star, escape, C, type and then the position, so index 5 is the position's
    // second byte.
    badHeader[5] ^= 0x01;
    std::string badHex;
    encoder.AppendHexHeader(badHex, Header::WithPosition(ZRPOS, 5));
    // Index 6 is the first digit after the type. An x is no hex digit, so the header fails before
    // its CRC matters.
    badHex[6] = 'x';

    Reader reader;
    // The "*\x18x" looks like the start of a header but is none; it must produce no event and must
    // not swallow the good frame after it.
    const std::vector<Event> events = ReadAll(reader, damaged + badHeader + badHex + "*\x18x" + good);
    std::vector<Reader::Event> kinds;
    for (const Event& e : events) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<Reader::Event>{Reader::Event::Header, Reader::Event::BadData,
                                                 Reader::Event::BadHeader, Reader::Event::BadHeader,
                                                 Reader::Event::Header, Reader::Event::Data}));
    EXPECT_EQ(events.back().data, "hello");

    // A subpacket that never ends is cut off.
    std::string endless;
    encoder.AppendBinaryHeader(endless, Header::WithPosition(ZDATA, 0), false);
    endless += std::string(kMaxSubpacket + 10, 'a');
    const std::vector<Event> cut = ReadAll(reader, endless);
    // The header and one report. The bytes after the cut are skipped as noise and do not raise a
    // second error.
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1].kind, Reader::Event::BadData);
}

TEST(ZmodemReader, FiveCansCancelAnywhere)
{
    Encoder encoder;
    std::string header;
    encoder.AppendBinaryHeader(header, Header::WithPosition(ZDATA, 0), false);
    // The cancel arrives between frames, in the middle of a subpacket and in the middle of a
    // header. In the last case the 0x18 already read must not confuse the count.
    for (const std::string& before : {std::string(), header + "abc", std::string("**\x18")}) {
        Reader reader;
        const std::vector<Event> events = ReadAll(reader, before + std::string(5, '\x18'));
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().kind, Reader::Event::Cancel);
    }
    Reader reader;
    // The x breaks the run, so the single 0x18 after it counts as the first of a new one and not
    // as the fifth.
    EXPECT_TRUE(ReadAll(reader, "\x18\x18\x18\x18x\x18").empty()); // four are not enough
}

} // namespace
} // namespace zelt::zmodem
