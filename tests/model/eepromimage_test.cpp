/*
 * Checks the packing of a transceiver record into the EEPROM image, the unpacking of an image into
 * the unit's parameters, and the checksum that guards it. Bytes 0 to 381 are summed and the result
 * is stored high byte first in 382 and 383, so a test that edits an image must write the checksum
 * again before expecting a match. Packing also writes defaults back into the record it is given.
 * The tests share the global default transceiver, which supplies the band tables, and the globals
 * that hold the decoded unit.
 */
#include "model/eepromimage.h"

#include "model/rangetables.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace zelt {
namespace {

// Gives a test a zeroed image and a freshly filled default transceiver. The global copy is reset
// first so that nothing from an earlier test remains, and again at the end for later ones.
class EepromImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DefaultTransceiverCopy = TransceiverRecord{};
        InitInfo7204(DefaultTransceiverCopy);
        InitInfo7214(DefaultTransceiverCopy);
        image.fill(0);
    }
    void TearDown() override { DefaultTransceiverCopy = TransceiverRecord{}; }

    // The start-up default transceiver.
    static TransceiverRecord StartUpDefault()
    {
        TransceiverRecord r = DefaultTransceiverCopy;
        r.SerialNumber = "0";
        r.RadioType = 0;
        r.RadioRange = 5;
        r.FrontEndAdj = {74, 127, 190};
        r.ModAdj = {65, 90, 165};
        r.PowerAdj = {65, 90, 165};
        r.RssiTempTableId = 9000;
        return r;
    }

    // Takes a start and a count, unlike ByteSum below, whose second argument is the last index and
    // is included in the sum.
    std::vector<int> Bytes(int first, int count) const
    {
        return std::vector<int>(image.begin() + first, image.begin() + first + count);
    }
    int ByteSum(int first, int last) const { return std::accumulate(image.begin() + first, image.begin() + last + 1, 0); }

    EepromImage image{};
};

TEST_F(EepromImageTest, StartUpDefaultPacksByteExact)
{
    TransceiverRecord record = StartUpDefault();
    PackEepromV1(image, record);

    // The stored checksum is 65535 minus this sum: 65535 - 3840 = 61695, which is 240 * 256 + 255.
    EXPECT_EQ(ByteSum(0, 381), 3840);
    EXPECT_EQ(Bytes(382, 2), (std::vector<int>{240, 255}));
    EXPECT_EQ(Bytes(12, 6), (std::vector<int>{0, 5, 0, 0, 0, 0}));
    // Three four-byte frequencies in Hz, high byte first: 450, 460 and 470 MHz. The transmit
    // points that follow are the same, and the band edges after them repeat the first and last.
    EXPECT_EQ(Bytes(20, 12), (std::vector<int>{26, 210, 116, 128, 27, 107, 11, 0, 28, 3, 161, 128}));
    EXPECT_EQ(Bytes(32, 12), Bytes(20, 12));
    EXPECT_EQ(Bytes(44, 8), (std::vector<int>{26, 210, 116, 128, 28, 3, 161, 128}));
    // A hundreds setting is stored as value / 100 - 1, so the defaults 1600, 1600, 600 and 500
    // become 15, 15, 5 and 4.
    EXPECT_EQ(Bytes(52, 4), (std::vector<int>{15, 15, 5, 4}));
    EXPECT_EQ(Bytes(56, 9), (std::vector<int>{74, 127, 190, 65, 90, 165, 65, 90, 165}));
    // The temporary table's ID: 35 * 256 + 40 = 9000.
    EXPECT_EQ(Bytes(160, 2), (std::vector<int>{35, 40}));

    // Band edges and hundreds defaults are stored back into the record.
    EXPECT_EQ(record.MinFrequency, 450000000);
    EXPECT_EQ(record.MaxFrequency, 470000000);
    EXPECT_EQ(record.HundredsSettings, (std::array<int16_t, 4>{1600, 1600, 600, 500}));
}

TEST_F(EepromImageTest, PackingLeavesTheBytesItDoesNotOwn)
{
    image.fill(91); // a value no packed byte has
    TransceiverRecord record = StartUpDefault();
    PackEepromV1(image, record);
    std::vector<int> untouched;
    for (int i = 0; i < 382; ++i) {
        if (image[i] == 91) untouched.push_back(i);
    }
    // The bytes packing must leave alone include the serial number and factory words in 0 to 11
    // and the RSSI flags and table ID in 92 to 95. A new field in the packed layout has to be
    // taken off this list.
    std::vector<int> expected;
    for (int i = 0; i <= 11; ++i) expected.push_back(i);
    expected.insert(expected.end(), {18, 19});
    for (int i = 65; i <= 79; ++i) expected.push_back(i);
    expected.insert(expected.end(), {92, 93, 94, 95});
    for (int i = 226; i <= 381; ++i) expected.push_back(i);
    EXPECT_EQ(untouched, expected);
    // The bytes left alone still count towards the checksum, so the image must hold its final
    // content in them before it is packed.
    EXPECT_EQ(ImageChecksum(image, 0, 381), image[382] * 256 + image[383]);
}

TEST_F(EepromImageTest, BandEdgesComeFromTheDefaultsWhenEitherIsMissing)
{
    TransceiverRecord record = StartUpDefault();
    record.RadioType = 1;
    record.RadioRange = 7;
    // Only the upper edge is set, so both are replaced: 160 MHz gives way to the table's 162 MHz
    // instead of being paired with a default lower edge.
    record.MaxFrequency = 160000000;
    PackEepromV1(image, record);
    EXPECT_EQ(record.MinFrequency, 137000000);
    EXPECT_EQ(record.MaxFrequency, 162000000);
    EXPECT_EQ(GetLongBE(image, 44), 137000000);
    EXPECT_EQ(GetLongBE(image, 48), 162000000);

    // Both set: kept.
    record.MinFrequency = 140000000;
    record.MaxFrequency = 160000000;
    PackEepromV1(image, record);
    EXPECT_EQ(GetLongBE(image, 44), 140000000);

    // A board outside the tables: no frequency points, no edge defaults.
    image.fill(0);
    record.RadioType = 2;
    record.MinFrequency = 0;
    PackEepromV1(image, record);
    EXPECT_EQ(record.MinFrequency, 0);
    EXPECT_EQ(record.MaxFrequency, 160000000);
    EXPECT_EQ(ByteSum(20, 43), 0);
    EXPECT_EQ(image[12], 2);
}

TEST_F(EepromImageTest, FieldEncodings)
{
    struct Hundreds { int32_t radioType; int16_t value; int16_t stored; int byte; };
    // The first four rows use board type 1 and show that a zero takes a default depending on
    // position and board. The last four show the rounding: 150 gives 0.5 and 250 gives 1.5 after
    // the subtraction of 1, and halves go to the even 0 and 2. The record keeps 150 and 250 as
    // given.
    const Hundreds hundreds[] = {
        {1, 0, 1600, 15}, {1, 0, 1600, 15}, {1, 0, 400, 3}, {1, 0, 300, 2},
        {0, 150, 150, 0}, {0, 250, 250, 2}, {0, 100, 100, 0}, {0, 1600, 1600, 15},
    };
    for (int group = 0; group < 2; ++group) {
        TransceiverRecord record = StartUpDefault();
        record.RadioType = hundreds[group * 4].radioType;
        for (int e = 0; e < 4; ++e) record.HundredsSettings[e] = hundreds[group * 4 + e].value;
        PackEepromV1(image, record);
        for (int e = 0; e < 4; ++e) {
            EXPECT_EQ(record.HundredsSettings[e], hundreds[group * 4 + e].stored) << group << "/" << e;
            EXPECT_EQ(image[52 + e], hundreds[group * 4 + e].byte) << group << "/" << e;
        }
    }

    // Deviation: the adjust value times 128 in two bytes, limited to 0..511.
    struct Deviation { int32_t adj; int32_t freq; std::vector<int> bytes; };
    // 300 * 128 = 38400 is stored as 150, 0. An adjust value of 512 is limited to 511, giving
    // 65408 or 255, 128. The frequency is not limited but cut to 16 bits: 70000 - 65536 = 4464 is
    // stored as 17, 112.
    const Deviation deviations[] = {
        {300, 1000, {150, 0, 3, 232}},
        {511, 65535, {255, 128, 255, 255}},
        {512, 0, {255, 128, 0, 0}},
        {-5, 70000, {0, 0, 17, 112}},
    };
    for (const Deviation& d : deviations) {
        TransceiverRecord record = StartUpDefault();
        record.Deviation[1] = {d.adj, d.freq};
        PackEepromV1(image, record);
        EXPECT_EQ(Bytes(84, 4), d.bytes) << d.adj;
        // The limit applies to the image; the record keeps the value it was given, even when out
        // of range.
        EXPECT_EQ(record.Deviation[1].DeviationAdj, d.adj);
    }

    // One-byte fields keep their low byte only, so the checksum covers what is sent.
    TransceiverRecord record = StartUpDefault();
    record.BoardRevision = 257;
    record.FrontEndAdj[0] = -1;
    record.RssiLookup[0] = 300;
    record.RssiTempTable[63] = 511;
    record.RssiTempTableId = 70000;
    PackEepromV1(image, record);
    EXPECT_EQ(image[15], 1);
    EXPECT_EQ(image[56], 255);
    // 300 - 256 = 44.
    EXPECT_EQ(image[96], 44);
    EXPECT_EQ(image[225], 255);
    EXPECT_EQ(Bytes(160, 2), (std::vector<int>{17, 112}));
    for (int i = 0; i < kEepromImageSize; ++i) EXPECT_TRUE(image[i] >= 0 && image[i] <= 255) << i;
    EXPECT_EQ(ImageChecksum(image, 0, 381), 65535 - ByteSum(0, 381));
}

TEST_F(EepromImageTest, ChecksumSkipsWhatWouldPass32767)
{
    EXPECT_EQ(ImageChecksum(image, 0, 381), 65535);
    image.fill(255);
    // 128 bytes of 255 make 32640, and one more would pass 32767, so the rest are skipped: 65535 -
    // 32640 = 32895.
    EXPECT_EQ(ImageChecksum(image, 0, 381), 32895);
    PutWordBE(image, ImageChecksum(image, 0, 381), 382);
    EXPECT_EQ(Bytes(382, 2), (std::vector<int>{128, 127}));

    // After a skipped element, smaller ones are still added.
    std::vector<int16_t> bytes(128, 255); // 32640
    bytes.push_back(200);                 // would pass 32767: skipped
    bytes.push_back(100);                 // 32740
    bytes.push_back(27);                  // 32767 exactly
    bytes.push_back(1);                   // skipped
    EXPECT_EQ(ImageChecksum(bytes, 0, static_cast<int32_t>(bytes.size()) - 1), 65535 - 32767);
    // Indexes outside the image are skipped.
    EXPECT_EQ(ImageChecksum(bytes, -5, 0), 65535 - 255);
    // Of this range only elements 130 and 131 exist, holding 27 and 1. The running sum starts
    // afresh with each call, so the 1 skipped above is counted here.
    EXPECT_EQ(ImageChecksum(bytes, 130, 1000), 65535 - 28);
}

TEST_F(EepromImageTest, UnpackRestoresEveryField)
{
    // Start index and the bytes from there on; anything not listed stays zero. Several entries lie
    // outside what packing would write, to show how unpacking limits or masks them.
    const std::vector<std::pair<int, std::vector<int>>> bytes = {
        {0, {0, 0, 0, 1, 0, 0}},        // serial number 65536
        {6, {1, 2, 255, 255, 0, 7}},    // factory words
        {12, {1, 7, 1, 3, 2, 15}},      // type, range, map revision, board revision, synthesizer, overvoltage
        {20, {200, 0, 0, 0, 8, 187, 45, 80, 8, 240, 209, 128}},  // Rx points, top bit dropped
        {32, {8, 42, 116, 64, 8, 240, 209, 128, 9, 167, 236, 128}}, // Tx points
        {44, {8, 42, 116, 64, 137, 167, 236, 128}},                 // band edges, top bit dropped
        {52, {0, 2, 15, 20}},           // hundreds
        {56, {74, 127, 190, 65, 90, 165, 66, 91, 166}},
        {80, {150, 0, 3, 232, 0, 192, 0, 0, 1, 64, 255, 255}},  // deviation 300, 1.5 -> 2, 2.5 -> 2
        {92, {2, 0, 1, 44}},            // flags, reserved, RSSI table ID 300
        {96, {10, 20}},
        {158, {30, 40}},
        {160, {17, 112, 5}},
        {225, {255}},
    };
    for (const auto& [index, values] : bytes) {
        for (size_t i = 0; i < values.size(); ++i) image[index + i] = static_cast<int16_t>(values[i]);
    }
    // This has to follow the last byte written above, or the decode below would report a mismatch.
    PutWordBE(image, ImageChecksum(image, 0, 381), 382);

    ConfigRecord record;
    // Marks the flash half of the record, which decoding an EEPROM image must leave untouched.
    record.Flash.Comment = "kept";
    record.Flash.LongId = 42;
    ASSERT_TRUE(DecodeEepromImage(record, image));
    const EepromParmsRecord& u = record.Eeprom;
    EXPECT_EQ(u.SerialNumber, "65536");
    EXPECT_EQ(u.FactoryWord1, 258);
    EXPECT_EQ(u.FactoryWord2, 65535);
    EXPECT_EQ(u.FactoryWord3, 7);
    EXPECT_EQ(u.RadioType, 1);
    EXPECT_EQ(u.RadioRange, 7);
    EXPECT_EQ(u.EepromMapRevision, 1);
    EXPECT_EQ(u.BoardRevision, 3);
    EXPECT_EQ(u.SynthesizerType, 2);
    EXPECT_EQ(u.OvervoltageSet, 15);
    // The first point is 200, 0, 0, 0: without its top bit 200 becomes 72, and 72 * 16777216 =
    // 1207959552.
    EXPECT_EQ(u.RxFrequency, (std::array<int32_t, 3>{1207959552, 146484560, 150000000}));
    EXPECT_EQ(u.TxFrequency, (std::array<int32_t, 3>{137000000, 150000000, 162000000}));
    EXPECT_EQ(u.MinFrequency, 137000000);
    EXPECT_EQ(u.MaxFrequency, 162000000);
    // The inverse of packing, (byte + 1) * 100, with a ceiling of 1600: byte 20 would give 2100
    // and is limited.
    EXPECT_EQ(u.HundredsSettings, (std::array<int16_t, 4>{100, 300, 1600, 1600}));
    EXPECT_EQ(u.FrontEndAdj, (std::array<int16_t, 3>{74, 127, 190}));
    EXPECT_EQ(u.ModAdj, (std::array<int16_t, 3>{65, 90, 165}));
    EXPECT_EQ(u.PowerAdj, (std::array<int16_t, 3>{66, 91, 166}));
    EXPECT_EQ(u.DeviationAdj, (std::array<int16_t, 3>{300, 2, 2}));
    EXPECT_EQ(u.DeviationFreq, (std::array<int32_t, 3>{1000, 0, 65535}));
    EXPECT_FALSE(u.RssiTableValid);
    EXPECT_TRUE(u.RssiTempTableValid);
    EXPECT_EQ(u.RssiTableId, 300);
    EXPECT_EQ(u.RssiLookup[0], 10);
    EXPECT_EQ(u.RssiLookup[1], 20);
    EXPECT_EQ(u.RssiLookup[63], 40);
    EXPECT_EQ(u.RssiTempTableId, 4464);
    EXPECT_EQ(u.RssiTempTable[0], 5);
    EXPECT_EQ(u.RssiTempTable[63], 255);
    EXPECT_EQ(record.Flash.Comment, "kept");
    EXPECT_EQ(record.Flash.LongId, 42u);

    struct Flags { int byte; bool table; bool temp; };
    // Bit 0 marks the main table valid and bit 1 the temporary one. A set top bit overrides both,
    // so 131 = 128 + 2 + 1 gives two invalid tables.
    for (const Flags f : {Flags{131, false, false}, Flags{3, true, true}, Flags{2, false, true}, Flags{1, true, false}}) {
        image[92] = static_cast<int16_t>(f.byte);
        UnpackEepromV1(record.Eeprom, image);
        EXPECT_EQ(record.Eeprom.RssiTableValid, f.table) << f.byte;
        EXPECT_EQ(record.Eeprom.RssiTempTableValid, f.temp) << f.byte;
    }

    // A garbled image is still unpacked in full, and the caller is told.
    image[92] = 2;
    image[200] = 1;
    record.Eeprom = EepromParmsRecord{};
    EXPECT_FALSE(DecodeEepromImage(record, image));
    EXPECT_EQ(record.Eeprom.SerialNumber, "65536");
}

TEST_F(EepromImageTest, UnitImageCheckTellsGoodDamagedAndBlank)
{
    // The pattern varies from byte to byte and stays below 251, so it cannot be mistaken for a
    // blank image of 255s.
    for (int i = 0; i < 382; ++i) image[i] = static_cast<int16_t>((i * 7 + 3) % 251);
    PutWordBE(image, ImageChecksum(image, 0, 381), 382);
    EepromImage damaged = image;
    damaged[10] ^= 0x55;
    const EepromImage zeros{};
    EepromImage blank{};
    blank.fill(255);
    // One written byte is enough for a unit not to be blank; its checksum
    // still fails.
    EepromImage nearlyBlank = blank;
    nearlyBlank[13] = 4;
    struct Case {
        const char* name;
        const EepromImage& unit;
        EepromImageCheck check;
    };
    // Zeros fail because their sum calls for 65535 while 0 is stored. A blank image would fail as
    // well, with 65535 stored and 32895 calculated, but it is reported separately as blank.
    for (const Case& c : {Case{"good", image, EepromImageCheck::Matched},
                          Case{"damaged", damaged, EepromImageCheck::Mismatched},
                          Case{"zeros", zeros, EepromImageCheck::Mismatched},
                          Case{"blank", blank, EepromImageCheck::Blank},
                          Case{"nearly blank", nearlyBlank, EepromImageCheck::Mismatched}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckEepromImage(c.unit), c.check);
        // Both globals are reset so that the checks below see this case's result and not the
        // previous one's.
        UnitParms = ConfigRecord{};
        UnitImageCheck = EepromImageCheck::Matched;
        EXPECT_EQ(DecodeUnitImage(c.unit), c.check);
        EXPECT_EQ(UnitImageCheck, c.check);
        // The parameters are filled in whatever the check says, so callers have to look at the
        // result before relying on them.
        EXPECT_EQ(UnitParms.Eeprom.RadioRange, c.unit[13]);
    }
}

TEST_F(EepromImageTest, PackThenUnpack)
{
    TransceiverRecord record = StartUpDefault();
    record.EepromMapRevision = 1;
    // The adjust values are whole numbers within 0 to 511, so neither the limit nor the rounding
    // alters them on the way through.
    record.Deviation = {{{300, 1200}, {255, 2400}, {511, 4800}}};
    record.RssiLookup[5] = 77;
    PackEepromV1(image, record);
    EepromParmsRecord unit;
    EXPECT_TRUE(UnpackEepromV1(unit, image));
    EXPECT_EQ(unit.RadioRange, 5);
    EXPECT_EQ(unit.RxFrequency, (std::array<int32_t, 3>{450000000, 460000000, 470000000}));
    EXPECT_EQ(unit.MaxFrequency, 470000000);
    // Packing has already written the defaults into the record, so this compares 1600, 1600, 600
    // and 500 rather than the zeros it started with.
    EXPECT_EQ(unit.HundredsSettings, record.HundredsSettings);
    EXPECT_EQ(unit.FrontEndAdj, record.FrontEndAdj);
    EXPECT_EQ(unit.DeviationAdj, (std::array<int16_t, 3>{300, 255, 511}));
    EXPECT_EQ(unit.DeviationFreq, (std::array<int32_t, 3>{1200, 2400, 4800}));
    EXPECT_EQ(unit.RssiLookup, record.RssiLookup);
    EXPECT_EQ(unit.RssiTempTableId, 9000);
    // Packing does not write the serial number; the "0" comes from the image bytes that SetUp
    // cleared.
    EXPECT_EQ(unit.SerialNumber, "0");
}

} // namespace
} // namespace zelt
