/*
 * Covers the two jobs around ConfigV1Record: moving its four header words to and from a 16-bit
 * image, and merging one record into another. For the merges, Filled() builds two records that
 * differ in every listed field, and kMatrix states for each merge when a field is copied. One test
 * walks that table through every combination of merge, production mode and equal or unequal EEPROM
 * version. Further tests fix the alert text the merges return, which is worked out before anything
 * is copied. The mode flags are global, so the fixture resets them after each test.
 */
#include "core/appmodes.h"
#include "model/configv1record.h"
#include "support/recordingmessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

namespace zelt {
namespace {

using R = ConfigV1Record;
using test::RecordingMessageService;

// Shown by packing and by unpacking alike when version and model do not form a known pair.
const Message kModelMessage{"Modem Type is not correct!", kDefaultMessageTitle, MessageIcon::Exclamation,
                            MessageButtons::Ok, 0};

class ConfigV1Test : public ::testing::Test {
protected:
    // Tests switch production mode on through the second flag; without this reset it would leak
    // into the next test.
    void TearDown() override { SetModeFlags(false, false, false); }
    RecordingMessageService messages;
};

// ---- image header and model check ----

TEST_F(ConfigV1Test, ModelCheckAcceptsOnlyTheKnownPairs)
{
    struct Case {
        int16_t version;
        int16_t model;
        bool known;
    };
    // Model 4 goes with versions 2 and 3 only. Models 6 and 12 need version 6 or higher, with no
    // upper limit up to the largest 16-bit value. Both sides of each boundary are listed, such as
    // 5 and 6 for model 12.
    const Case cases[] = {
        {2, 4, true},   {3, 4, true},    {1, 4, false},  {4, 4, false},   {6, 4, false},
        {6, 6, true},   {7, 6, true},    {32767, 6, true}, {5, 6, false},  {-1, 6, false},
        {6, 12, true},  {300, 12, true}, {5, 12, false}, {6, 5, false},    {0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << "," << c.model);
        EXPECT_EQ(IsKnownConfigV1Model(c.version, c.model), c.known);
        R record;
        record.EepromVersion = c.version;
        record.ProductModel = c.model;
        std::vector<int16_t> image(kConfigV1ImageSize, 0);
        messages.messages.clear();
        PackConfigV1Image(image, record);
        UnpackConfigV1Image(record, image);
        // An unknown pair is reported twice, once for packing and once for unpacking, since the
        // image hands the same two words back.
        const std::vector<Message> expected = c.known ? std::vector<Message>{} : std::vector<Message>{kModelMessage, kModelMessage};
        EXPECT_EQ(messages.messages, expected);
    }
}

TEST_F(ConfigV1Test, PackWritesTheHeaderUnmaskedAndClearsTheRest)
{
    R record;
    record.EepromVersion = 7;
    record.ProductModel = 12;
    record.CodeVersionMajor = 3;
    record.CodeVersionMinor = 1200; // above 255: stored as it stands
    record.RadioType = 1;           // nothing else goes into the image
    record.Channels[0].TxHz = 450000000;
    // Filled with a nonzero pattern, so words that packing fails to clear stand out.
    std::vector<int16_t> image(kConfigV1ImageSize, 0x55);
    PackConfigV1Image(image, record);
    std::vector<int16_t> expected(kConfigV1ImageSize, 0);
    expected[0] = 7;
    expected[1] = 12;
    expected[2] = 3;
    expected[3] = 1200;
    EXPECT_EQ(image, expected);
    EXPECT_TRUE(messages.messages.empty());

    // An unknown model is still packed, then reported.
    record.ProductModel = 4;
    // The earlier pack with (7, 12) was silent, so the single message found below comes from this
    // call with (7, 4).
    PackConfigV1Image(image, record);
    EXPECT_EQ(image[1], 4);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Modem Type is not correct!"});
}

TEST_F(ConfigV1Test, ImagesOfOtherSizesAreFilledAsFarAsTheyReach)
{
    R record;
    record.EepromVersion = 3;
    record.ProductModel = 4;
    record.CodeVersionMajor = 2;
    std::vector<int16_t> shortImage(3, 9);
    // Three words have room for version, model and major code version; the minor one is dropped
    // without any message.
    PackConfigV1Image(shortImage, record);
    EXPECT_EQ(shortImage, (std::vector<int16_t>{3, 4, 2}));
    std::vector<int16_t> longImage(kConfigV1ImageSize + 2, 9);
    PackConfigV1Image(longImage, record);
    EXPECT_EQ(longImage[kConfigV1ImageSize - 1], 0);
    // Packing clears up to the nominal image size and leaves words beyond it alone.
    EXPECT_EQ(longImage[kConfigV1ImageSize], 9);

    R unpacked;
    // A header word the image is too short to supply must leave the field as it was, not turn it
    // into 0.
    unpacked.CodeVersionMinor = 77;
    UnpackConfigV1Image(unpacked, std::vector<int16_t>{3, 4});
    EXPECT_EQ(unpacked.EepromVersion, 3);
    EXPECT_EQ(unpacked.ProductModel, 4);
    EXPECT_EQ(unpacked.CodeVersionMinor, 77);
    UnpackConfigV1Image(unpacked, {}); // (0, 0) stays as it was: (3, 4) is known
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(ConfigV1Test, UnpackSetsOnlyTheHeader)
{
    R record;
    record.RadioType = 1;
    record.Comment = "kept";
    record.TailBlock[403] = 5;
    R expected = record;
    std::vector<int16_t> image(kConfigV1ImageSize, 0);
    // The words after the header must hold something other than zero, otherwise a stray read into
    // another field could go unnoticed.
    std::iota(image.begin(), image.end(), int16_t{0});
    image[0] = 3;
    image[1] = 4;
    image[2] = 2;
    image[3] = 500;
    UnpackConfigV1Image(record, image);
    expected.EepromVersion = 3;
    expected.ProductModel = 4;
    expected.CodeVersionMajor = 2;
    expected.CodeVersionMinor = 500;
    EXPECT_EQ(record, expected);
    EXPECT_TRUE(messages.messages.empty());
}

// ---- merges ----

// A record in which every field holds a value derived from seed, so that two
// seeds give records that differ in every field.
R Filled(int seed)
{
    R r;
    int next = seed * 1000;
    // Counts up from seed times 1000, so the first value drawn is 1001 for seed 1 and 2001 for
    // seed 2. The draws come in the same order for both seeds, so a given field differs by 1000.
    auto v = [&next] { return static_cast<int16_t>(++next); };
    auto fill = [&](auto& array) {
        // The cast takes the element type of whichever array is passed in. A difference of 1000
        // survives even narrowing to a byte, since 1000 modulo 256 is 232.
        for (auto& e : array) e = static_cast<std::remove_reference_t<decltype(e)>>(v());
    };
    // Every flag follows the parity of the seed: all are set for seed 1 and all are clear for seed
    // 2.
    const bool odd = seed % 2 != 0;
    r.HalfChannel = seed % 3;
    r.LowestFreqAboveRange = odd;
    r.EepromVersion = v();
    r.ProductModel = v();
    r.CodeVersionMajor = v();
    r.CodeVersionMinor = v();
    r.EepromWrites = v();
    // The fraction would be lost if a merge passed the value through an integer.
    r.IdNumber = v() + 0.5;
    r.RadioExtra1 = v();
    fill(r.RadioBlock);
    r.RadioExtra2 = v();
    r.RadioExtra3 = v();
    r.RadioExtra4 = v();
    r.RadioType = seed % 2;
    r.RadioExtra5 = v();
    r.RadioExtra6 = v();
    r.RadioRange = seed % 10;
    r.RadioExtra7 = v();
    r.RadioExtra8 = v();
    fill(r.PointValuesA);
    fill(r.PointValuesB);
    fill(r.PointValuesC);
    r.CompatMode = v();
    r.DataBaudCode = v();
    r.BtFilterHalf = r.NineDataBits = r.RepeaterMode = r.PttWatchdog = r.DiagnosticGateway = odd;
    r.DataExtra1 = v();
    r.ExtendedTurnoff = r.DataLevelChanged = r.TwoStopBits = r.DynamicRssi = r.XtalCompatibility = odd;
    r.TransmitterDisabled = r.ReceiverDisabled = odd;
    r.PttTimeoutSec = v() + 0.25f;
    fill(r.T1Time);
    fill(r.ExtendedT1Time);
    fill(r.T2Time);
    fill(r.ExtendedT2Time);
    fill(r.ClampingTime);
    fill(r.RateExtra);
    // Multiplied by 1000 to exceed 16 bits. The braces guarantee that the three draws happen from
    // left to right.
    for (ChannelV1& c : r.Channels) c = {v() * 1000, v() * 1000, v()};
    fill(r.ChannelExtraA);
    fill(r.TxPower);
    fill(r.ChannelExtraB);
    fill(r.RateExtraA);
    fill(r.RateExtraB);
    r.K58SHBaseConfig = r.K58SBackCompat = odd;
    r.DataExtra2 = v();
    r.DataExtra3 = v();
    // Far beyond 16 bits but still within int: for a draw near 2000 the product is about 200
    // million.
    r.DataExtra4 = v() * 100000;
    fill(r.ChannelExtraC);
    fill(r.ChannelExtraD);
    r.RssiLowRaw = v();
    r.RssiHighRaw = v();
    r.SetupDate = {static_cast<int16_t>(2000 + seed), 3, static_cast<int16_t>(seed + 1)};
    r.Comment = "comment " + std::to_string(seed);
    fill(r.TailBlock);
    return r;
}

// When a merge copies a field: always, never, only in production mode, only
// with equal EEPROM versions, or only when both hold.
enum class Rule { Yes, No, PM, EV, PMEV };

// One line of the merge table: a label for failure messages, a comparison of that field in two
// records, and one rule for each of the three merges.
struct FieldRow {
    const char* name;
    std::function<bool(const R&, const R&)> same;
    Rule parms, current, all;
};

// Each macro expands to two initialisers, the label and the comparison, which fill the first two
// members of FieldRow. Only the rules remain to be written in the table.
#define WHOLE(m) #m, [](const R& a, const R& b) { return a.m == b.m; }
// Compares the first n elements only, for arrays whose last element follows another rule.
#define FIRST(m, n) #m "[0.." #n ")", [](const R& a, const R& b) { return std::equal(a.m.begin(), a.m.begin() + n, b.m.begin()); }
#define AT(m, i) #m "[" #i "]", [](const R& a, const R& b) { return a.m[i] == b.m[i]; }

// Columns are the rules for MergeCopyParms, MergeCopyCurrentParms and MergeCopyAllParms. Arrays
// with an index that is never copied take two rows, one for the leading elements and one for that
// index. A new record field needs a row here; without one, this table does not check it.
const FieldRow kMatrix[] = {
    {WHOLE(HalfChannel), Rule::PM, Rule::Yes, Rule::Yes},
    {WHOLE(LowestFreqAboveRange), Rule::PM, Rule::Yes, Rule::Yes},
    {WHOLE(RadioExtra2), Rule::PM, Rule::Yes, Rule::Yes},
    {WHOLE(EepromVersion), Rule::No, Rule::No, Rule::No},
    {WHOLE(ProductModel), Rule::No, Rule::No, Rule::No},
    {WHOLE(CodeVersionMajor), Rule::No, Rule::No, Rule::No},
    {WHOLE(CodeVersionMinor), Rule::No, Rule::No, Rule::No},
    {WHOLE(EepromWrites), Rule::PM, Rule::No, Rule::Yes},
    {WHOLE(IdNumber), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(RadioExtra1), Rule::No, Rule::No, Rule::Yes},
    {WHOLE(RadioExtra3), Rule::No, Rule::No, Rule::Yes},
    {WHOLE(RadioBlock), Rule::No, Rule::Yes, Rule::Yes},
    {WHOLE(RadioExtra4), Rule::No, Rule::Yes, Rule::Yes},
    {WHOLE(RadioExtra5), Rule::No, Rule::Yes, Rule::Yes},
    {WHOLE(RadioExtra6), Rule::No, Rule::Yes, Rule::Yes},
    {WHOLE(RadioExtra8), Rule::No, Rule::Yes, Rule::Yes},
    {WHOLE(RadioType), Rule::PM, Rule::Yes, Rule::Yes},
    {WHOLE(RadioRange), Rule::PM, Rule::Yes, Rule::Yes},
    {WHOLE(RadioExtra7), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(PointValuesA), Rule::No, Rule::Yes, Rule::Yes},
    {WHOLE(PointValuesB), Rule::No, Rule::Yes, Rule::Yes},
    {WHOLE(PointValuesC), Rule::No, Rule::Yes, Rule::Yes},
    {WHOLE(CompatMode), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(DataBaudCode), Rule::EV, Rule::No, Rule::EV},
    {WHOLE(BtFilterHalf), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(NineDataBits), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(RepeaterMode), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(PttWatchdog), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(DiagnosticGateway), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(DataExtra1), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(ExtendedTurnoff), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(DataLevelChanged), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(TwoStopBits), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(DynamicRssi), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(XtalCompatibility), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(TransmitterDisabled), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(ReceiverDisabled), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(PttTimeoutSec), Rule::Yes, Rule::No, Rule::Yes},
    {FIRST(T1Time, 4), Rule::PMEV, Rule::No, Rule::EV},
    {FIRST(ExtendedT1Time, 4), Rule::PMEV, Rule::No, Rule::EV},
    {FIRST(T2Time, 4), Rule::PMEV, Rule::No, Rule::EV},
    {FIRST(ExtendedT2Time, 4), Rule::PMEV, Rule::No, Rule::EV},
    {FIRST(ClampingTime, 4), Rule::PMEV, Rule::No, Rule::EV},
    {AT(T1Time, 4), Rule::No, Rule::No, Rule::No},
    {AT(ExtendedT1Time, 4), Rule::No, Rule::No, Rule::No},
    {AT(T2Time, 4), Rule::No, Rule::No, Rule::No},
    {AT(ExtendedT2Time, 4), Rule::No, Rule::No, Rule::No},
    {AT(ClampingTime, 4), Rule::No, Rule::No, Rule::No},
    {FIRST(RateExtra, 10), Rule::No, Rule::No, Rule::Yes},
    {AT(RateExtra, 10), Rule::No, Rule::No, Rule::No},
    {WHOLE(Channels), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(ChannelExtraA), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(TxPower), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(ChannelExtraB), Rule::Yes, Rule::No, Rule::Yes},
    {FIRST(RateExtraA, 4), Rule::No, Rule::No, Rule::Yes},
    {FIRST(RateExtraB, 4), Rule::No, Rule::No, Rule::Yes},
    {AT(RateExtraA, 4), Rule::No, Rule::No, Rule::No},
    {AT(RateExtraB, 4), Rule::No, Rule::No, Rule::No},
    {WHOLE(K58SHBaseConfig), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(K58SBackCompat), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(DataExtra2), Rule::No, Rule::No, Rule::Yes},
    {WHOLE(DataExtra3), Rule::No, Rule::No, Rule::Yes},
    {WHOLE(DataExtra4), Rule::No, Rule::No, Rule::Yes},
    {WHOLE(ChannelExtraC), Rule::No, Rule::No, Rule::Yes},
    {WHOLE(ChannelExtraD), Rule::No, Rule::No, Rule::Yes},
    {WHOLE(RssiLowRaw), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(RssiHighRaw), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(SetupDate), Rule::No, Rule::No, Rule::No},
    {WHOLE(Comment), Rule::Yes, Rule::No, Rule::Yes},
    {WHOLE(TailBlock), Rule::No, Rule::Yes, Rule::Yes},
};

#undef WHOLE
#undef FIRST
#undef AT

// Turns a rule into the expected outcome for one combination of mode and version. PMEV needs both
// conditions, so it copies in one of the four combinations.
bool Copies(Rule rule, bool production, bool sameVersion)
{
    switch (rule) {
    case Rule::Yes: return true;
    case Rule::No: return false;
    case Rule::PM: return production;
    case Rule::EV: return sameVersion;
    case Rule::PMEV: return production && sameVersion;
    }
    // Reached only by a value that is none of the enumerators. Leaving out a default label lets
    // compilers warn when a new rule is not handled above.
    return false;
}

using MergeFn = std::string (*)(R&, const R&);

// Ties a merge function to its column of the table.
struct Merge {
    const char* name;
    MergeFn fn;
    // A pointer to member, so one loop can read a different column for each merge.
    Rule FieldRow::*rule;
};

const Merge kMerges[] = {
    {"MergeCopyParms", &MergeCopyParms, &FieldRow::parms},
    {"MergeCopyCurrentParms", &MergeCopyCurrentParms, &FieldRow::current},
    {"MergeCopyAllParms", &MergeCopyAllParms, &FieldRow::all},
};

TEST_F(ConfigV1Test, MergesCopyTheirFieldsByModeAndEepromVersion)
{
    for (const Merge& merge : kMerges) {
        for (bool production : {false, true}) {
            for (bool sameVersion : {true, false}) {
                SCOPED_TRACE(testing::Message() << merge.name << " production " << production << " same version "
                                                << sameVersion);
                SetModeFlags(false, production, false);
                const R original = Filled(1);
                R source = Filled(2);
                // Filled(2) has version 2001 against 1001 in the target, so equality has to be
                // forced for this half of the combinations.
                if (sameVersion) source.EepromVersion = original.EepromVersion;
                // Kept to show that a merge leaves its source untouched.
                const R sourceBefore = source;
                R target = original;
                merge.fn(target, source);
                EXPECT_EQ(source, sourceBefore);
                for (const FieldRow& row : kMatrix) {
                    // Compared with a fresh Filled(2), not with source, whose version may just
                    // have been made equal. If a field were the same in both fixtures, the check
                    // below would pass whether or not it was copied.
                    ASSERT_FALSE(row.same(original, Filled(2))) << row.name << ": the fixture must differ";
                    // The member access binds tighter than the pointer-to-member operator, so this
                    // reads the column of row that merge.rule points to.
                    const bool copied = Copies(row.*merge.rule, production, sameVersion);
                    // A copied field must match the source and a kept one the original target, so
                    // partial or swapped copies fail too.
                    EXPECT_TRUE(row.same(target, copied ? source : original))
                        << row.name << (copied ? " should be copied" : " should be kept");
                }
            }
        }
    }
}

// The matrix names every field: a merge of everything leaves exactly the
// fields it calls never-copied.
TEST_F(ConfigV1Test, CopyAllTakesEverythingButHeaderDateAndLastIndices)
{
    const R original = Filled(1);
    const R source = Filled(2);
    R target = original;
    MergeCopyAllParms(target, source);
    // Starts from the source and puts back what must be kept. Comparing whole records then also
    // catches a field that has no row in the table.
    R expected = source;
    expected.EepromVersion = original.EepromVersion;
    expected.ProductModel = original.ProductModel;
    expected.CodeVersionMajor = original.CodeVersionMajor;
    expected.CodeVersionMinor = original.CodeVersionMinor;
    expected.SetupDate = original.SetupDate;
    expected.DataBaudCode = original.DataBaudCode; // versions differ
    // The five timing arrays stay whole: their first four elements need equal versions, and the
    // last one is not copied in any case.
    expected.T1Time = original.T1Time;
    expected.ExtendedT1Time = original.ExtendedT1Time;
    expected.T2Time = original.T2Time;
    expected.ExtendedT2Time = original.ExtendedT2Time;
    expected.ClampingTime = original.ClampingTime;
    expected.RateExtra[10] = original.RateExtra[10];
    expected.RateExtraA[4] = original.RateExtraA[4];
    expected.RateExtraB[4] = original.RateExtraB[4];
    EXPECT_EQ(target, expected);
}

TEST_F(ConfigV1Test, AlertNamesEachFindingInTheModesWording)
{
    // The four findings can be switched on independently, and their lines appear in a fixed order:
    // half channel, type, range, both options set. Production mode rewords the first three and
    // leaves the last as it is.
    struct Case {
        bool production;
        bool half, type, range, bothDisabled;
        const char* alert;
    };
    const Case cases[] = {
        {false, false, false, false, false, ""},
        {true, false, false, false, false, ""},
        {false, false, true, false, false, "Radio Type Settings are NOT Compatible.\r\n"},
        {true, false, true, false, false, "Radio Type Setting is to be changed.\r\n"},
        {false, true, false, true, false,
         "Half Channel Settings are NOT Compatible.\r\nRadio Range Settings are NOT Compatible.\r\n"},
        {false, false, false, false, true, "Rx Only and Tx Only Options are both Set.\r\n"},
        {true, false, false, false, true, "Rx Only and Tx Only Options are both Set.\r\n"},
        {false, true, true, true, true,
         "Half Channel Settings are NOT Compatible.\r\nRadio Type Settings are NOT Compatible.\r\n"
         "Radio Range Settings are NOT Compatible.\r\nRx Only and Tx Only Options are both Set.\r\n"},
        {true, true, true, true, true,
         "Half Channel Setting is to be changed.\r\nRadio Type Setting is to be changed.\r\n"
         "Radio Range Setting is to be changed.\r\nRx Only and Tx Only Options are both Set.\r\n"},
    };
    for (const Case& c : cases) {
        SetModeFlags(false, c.production, false);
        R target;
        target.HalfChannel = 1;
        target.RadioRange = 5;
        // Starting from an exact copy means that only the differences named by the case can
        // produce a line.
        R source = target;
        if (c.half) source.HalfChannel = 2;
        if (c.type) source.RadioType = 1;
        if (c.range) source.RadioRange = 6;
        source.TransmitterDisabled = source.ReceiverDisabled = c.bothDisabled;
        // All three merges must return the same text, even where they do not copy the field
        // concerned: MergeCopyCurrentParms leaves the two disable flags alone but still reports
        // them.
        for (const Merge& merge : kMerges) {
            SCOPED_TRACE(testing::Message() << merge.name << " " << c.alert);
            // A fresh target for each merge, because the previous one may already have removed the
            // differences.
            R copy = target;
            EXPECT_EQ(merge.fn(copy, source), c.alert);
        }
    }
    // Only one of the two disable flags is no finding; nor are they on the target.
    R target;
    // Both flags are set on the side being overwritten, which must not count; the source sets just
    // one of them.
    target.TransmitterDisabled = target.ReceiverDisabled = true;
    R source;
    source.TransmitterDisabled = true;
    EXPECT_EQ(MergeCopyAllParms(target, source), "");
}

TEST_F(ConfigV1Test, AlertReflectsTheTargetBeforeTheCopy)
{
    // Production mode lets MergeCopyParms copy the half channel, type and range as well as report
    // them.
    SetModeFlags(false, true, false);
    R target;
    R source;
    source.RadioType = 1;
    source.RadioRange = 7;
    source.HalfChannel = 2;
    EXPECT_EQ(MergeCopyParms(target, source),
              "Half Channel Setting is to be changed.\r\nRadio Type Setting is to be changed.\r\n"
              "Radio Range Setting is to be changed.\r\n");
    // The first call has made the three settings equal, so the same merge now finds nothing to
    // report.
    EXPECT_EQ(MergeCopyParms(target, source), "");

    // Outside production mode the user merge keeps the unit's board, so it
    // reports the difference every time.
    SetModeFlags(false, false, false);
    R unit;
    // Equal texts from two calls on the same unit show that the first call did not take over the
    // source's settings, as it did in production mode above.
    EXPECT_EQ(MergeCopyParms(unit, source), MergeCopyParms(unit, source));
    EXPECT_EQ(unit.RadioType, 0);
}

TEST_F(ConfigV1Test, MergingAnIdenticalRecordChangesNothing)
{
    for (bool production : {false, true}) {
        SetModeFlags(false, production, false);
        R source = Filled(2);
        // With both disable flags set the alert would not be empty even for identical records,
        // because that finding looks at the source alone.
        source.TransmitterDisabled = false;
        for (const Merge& merge : kMerges) {
            R target = source;
            EXPECT_EQ(merge.fn(target, source), "") << merge.name;
            // Also holds for fields that depend on mode or version, since both sides have the same
            // value whether or not it is copied.
            EXPECT_EQ(target, source) << merge.name;
        }
    }
}

} // namespace
} // namespace zelt
