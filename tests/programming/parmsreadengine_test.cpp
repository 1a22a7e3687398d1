#include "programming/parmsreadengine.h"

#include "comm/textcommands.h"
#include "core/corehelpers.h"
#include "programming/modemreading.h"
#include "modemfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zelt {
namespace {

// Logs what the engine tells its owner, one entry a call.
struct RecordingOwner : ParmsReadOwner {
    void ReadProgress(int32_t count, int32_t total) override
    {
        log.push_back(std::to_string(count) + "/" + std::to_string(total));
    }
    void RestartReadTimeOut() override { log.push_back("restart"); }
    void ImageRead() override { log.push_back("image"); }
    void ListingRead() override { log.push_back("listing"); }

    long Count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }

    std::vector<std::string> log;
};

// One image line of a single byte at the address.
std::string ReplyLine(int address, int value)
{
    return "REPLY MEMREAD " + ToHex3(address) + " 01 " + ToHex3(value).substr(1);
}

class ParmsReadEngineTest : public test::ModemWindowTest {
protected:
    void SetUp() override
    {
        ModemWindowTest::SetUp();
        ForcePrimaryPortFormat();
        ASSERT_TRUE(PrimaryPort().OpenCommPort());
    }

    EepromImage image{};
    RecordingOwner owner;
    ParmsReadEngine reading{image, owner};
};

TEST_F(ParmsReadEngineTest, ImageIsReportedFromTheSixteenthCountedLineOn)
{
    struct Case {
        const char* what;
        int replyLines;
        int otherLines; // counted by the owner without storing
        long imageReports;
    };
    const Case cases[] = {
        {"one short", 15, 0, 0},
        {"sixteen", 16, 0, 1},
        {"a late line after them is reported again", 17, 0, 2},
        {"lines that store nothing make up the sixteen", 12, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owner.log.clear();
        reading.StartImageRead();
        EXPECT_EQ(owner.log, (std::vector<std::string>{"0/16", "restart"}));
        for (int n = 0; n < c.replyLines; ++n) EXPECT_TRUE(reading.ImageLine(ReplyLine(n, 0x40 + n)));
        for (int n = 0; n < c.otherLines; ++n) reading.CountImageLine();
        EXPECT_EQ(owner.Count("image"), c.imageReports);
        EXPECT_EQ(owner.Count("restart"), 1 + c.replyLines); // only stored lines restart the time-out
        EXPECT_EQ(reading.LineCount(), c.replyLines + c.otherLines);
        EXPECT_EQ(image[0], 0x40);
        EXPECT_EQ(image[static_cast<size_t>(c.replyLines - 1)], 0x40 + c.replyLines - 1);
    }
    // A line that is no image reply is neither stored nor counted.
    owner.log.clear();
    EXPECT_FALSE(reading.ImageLine("MEMREAD 000 180"));
    EXPECT_TRUE(owner.log.empty());
}

TEST_F(ParmsReadEngineTest, EachStepHasThreeResendsAndAStoredLineGivesThemBack)
{
    reading.StartImageRead();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(reading.ResendImageRead());
    EXPECT_FALSE(reading.ResendsLeft());
    EXPECT_TRUE(reading.ImageLine(ReplyLine(0, 1)));
    EXPECT_EQ(reading.Retries(), 0);
    EXPECT_TRUE(reading.ResendImageRead());

    // Starting the listing anew on a resend keeps counting the resends.
    reading.StartListing();
    EXPECT_EQ(reading.Retries(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(reading.ResendListing());
    EXPECT_EQ(reading.Retries(), 3);
    EXPECT_FALSE(reading.ResendListing());
    EXPECT_FALSE(reading.Resend([] { SendDwcCommand(0, 0x130); }));

    line.modem.Flush();
    EXPECT_EQ(line.modem.commands, (std::vector<std::string>{
                                       "MEMREAD 000 180", "MEMREAD 000 180", "MEMREAD 000 180", "MEMREAD 000 180",
                                       "MEMREAD 000 180", "GET *", "GET *", "GET *", "GET *"}));
    EXPECT_EQ(main->PanelText(1), "1"); // each new listing blanks the test number before its resend is counted
}

TEST_F(ParmsReadEngineTest, ListingLinesUntilUseAutodev)
{
    reading.StartListing();
    owner.log.clear();
    reading.ListingLine("");
    reading.ListingLine(ReplyLine(0, 1)); // a late answer to MEMREAD
    EXPECT_FALSE(reading.LineHeard());
    EXPECT_EQ(owner.log, (std::vector<std::string>{"restart", "restart"}));

    owner.log.clear();
    reading.ListingLine("BOGUS 1");
    reading.ListingLine("LONG_ID 5");
    reading.ListingLine("USE_AUTODEV 1");
    EXPECT_TRUE(reading.LineHeard());
    // The last line is stored and counted before it ends the listing, and the
    // time-out is left to the owner.
    EXPECT_EQ(owner.log, (std::vector<std::string>{"restart", "1/94", "restart", "2/94", "listing"}));
    EXPECT_EQ(reading.UnknownNames(), "BOGUS ");
    EXPECT_EQ(reading.ListedNames(), (std::vector<std::string>{"LONG_ID", "USE_AUTODEV"}));
    EXPECT_EQ(GetModemParameterText(ModemParameterTable, "LONG_ID"), "5");

    reading.StartListing();
    EXPECT_FALSE(reading.LineHeard());
    EXPECT_TRUE(reading.UnknownNames().empty());
    EXPECT_TRUE(reading.ListedNames().empty());
}

} // namespace
} // namespace zelt
